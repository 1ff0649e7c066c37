// The report engine: a template (*.rpt) read, checked against the store's tables, laid out into
// pages and painted. Input starting with byte 1 instead feeds the number pictures: 8 bytes of a
// double, then the picture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <variant>

#include <QGuiApplication>
#include <QPainter>
#include <QPicture>

#include "fuzz/fuzz_support.h"
#include "report/report.h"
#include "store/report_store.h"

using namespace gx;

namespace {

// Every table of the store with rows of awkward values: negatives, halves, huge and infinite
// numbers, texts that read as numbers, and empty cells.
void fillStore(const std::string& path) {
    const sql::Value samples[] = {sql::Value{1234567.125},
                                  sql::Value{-0.5},
                                  sql::Value{std::string("01/03/2024")},
                                  sql::Value{std::int64_t{45352}},
                                  sql::Value{std::numeric_limits<double>::infinity()},
                                  sql::Value{std::string("12.5")},
                                  sql::Value{},
                                  sql::Value{1e300},
                                  sql::Value{std::string("Name with {braces} and \"quotes\"")}};
    const std::size_t n = std::size(samples);
    if (!ensureReportStore(path).ok)
        fuzz::fail("no report store");
    // The counter runs on across columns, rows and tables, so samples rotate instead of
    // restarting. If the first table were a list of two columns, its three rows would take samples
    // 0 and 1, 2 and 3, then 4 and 5.
    std::size_t k = 0;
    for (const ReportTable& t : reportSchema()) {
        std::vector<ReportRow> rows;
        for (int r = 0; r < (t.listTable ? 3 : 1); ++r) {
            ReportRow row;
            for (const auto& c : t.columns)
                row.emplace_back(c.name, samples[k++ % n]);
            rows.push_back(row);
        }
        ReportStoreResult w = t.listTable ? replaceRows(path, t.name, rows) : overwriteFirstRow(path, t.name, rows[0]);
        if (!w.ok)
            fuzz::fail("cannot fill " + std::string(t.name) + ": " + w.error);
    }
}

// Both paths are set once at start-up and then read for every template input.
std::string folder;
std::string store;

// Nine bytes are the least that work: the selector byte and the eight of the double. Exactly nine
// means an empty picture. The double is copied out with memcpy because data + 1 need not be
// aligned for one.
void fuzzPicture(const std::uint8_t* data, std::size_t size) {
    if (size < 9)
        return;
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    const QString picture = QString::fromUtf8(reinterpret_cast<const char*>(data + 9), static_cast<int>(size - 9));
    const QString shown = report::formatNumber(value, picture);
    // A picture that itself contains "nan" or "inf" is left out, since those letters in the result
    // could come from the picture and not from the number.
    if (!picture.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
        !picture.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        fuzz::check(!fuzz::looksNonFinite(shown.toStdString()) &&
                        !shown.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
                        !shown.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                    "picture '" + picture.toStdString() + "' shows '" + shown.toStdString() + "'");
}

} // namespace

// The platform variable has to be set before the application object is built, because Qt reads it
// there; offscreen needs no display. The object is static so that it outlives this function and
// serves every later input. The store is filled once here, not for each input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    folder = fuzz::privateDataFolder();
    store = folder + "/Crysprin.db";
    fillStore(store);
    return 0;
}

// Only a first byte of 1 selects the number pictures. Any other input, including an empty one, is
// written out whole as the template, first byte included.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == 1) {
        fuzzPicture(data, size);
        return 0;
    }
    {
        // The inner block closes the stream, so the bytes are flushed to the file before load
        // opens it. Truncating drops the tail of a longer earlier input.
        std::ofstream f(folder + "/fuzz.rpt", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto loaded = report::Report::load(folder, "fuzz.rpt", store);
    if (auto* e = std::get_if<report::Error>(&loaded)) {
        fuzz::check(!e->message.empty(), "a refused template without a message");
        return 0;
    }
    const report::Report& r = std::get<report::Report>(loaded);
    fuzz::check(r.pageCount() >= 1, "a template laid out into no page");
    const QSizeF page = r.pageSizePoints();
    fuzz::check(std::isfinite(page.width()) && std::isfinite(page.height()) && page.width() > 0 && page.height() > 0,
                "a page size that is not a positive finite size");
    // Painting walks every laid-out item; a recording keeps it cheap.
    for (int i = 0; i < r.pageCount() && i < 4; ++i) {
        // Each page gets its own recording. The painter is declared after the picture, so it is
        // destroyed first and ends its painting while the picture still exists.
        QPicture picture;
        QPainter painter(&picture);
        r.paintPage(painter, i, QRectF(0, 0, 595, 842));
    }
    return 0;
}
