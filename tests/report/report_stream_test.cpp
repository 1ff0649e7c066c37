// A printout of many pages is laid out and written one page at a time: the pages counted first
// (for "Page N of M"), then each laid out again from where it begins, painted and let go of.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "report/report.h"
#include "report/report_internal.h"
#include "store/report_store.h"

using namespace gx;
using gx::report::LaidOutPage;
using gx::report::Report;

namespace {

class Folder {
public:
    Folder() {
        EXPECT_TRUE(dir_.isValid());
        auto r = ensureReportStore(store());
        EXPECT_TRUE(r.ok) << r.error;
    }
    std::string path() const { return dir_.path().toStdString(); }
    std::string store() const { return dir_.filePath(QStringLiteral("Crysprin.db")).toStdString(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void copyTemplate(const QString& name) {
        const QString from = QStringLiteral(GROSSUP_DATA_DIR "/") + name;
        ASSERT_TRUE(QFile::copy(from, dir_.filePath(name))) << from.toStdString();
    }
    void writeTemplate(const QString& name, const QByteArray& text) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private:
    QTemporaryDir dir_;
};

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList pdfPageTexts(const QString& pdf) {
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

Report loadOrFail(const Folder& folder, const std::string& name) {
    auto loaded = Report::load(folder.path(), name, folder.store());
    if (auto* e = std::get_if<report::Error>(&loaded))
        ADD_FAILURE() << e->message;
    return std::get<Report>(std::move(loaded));
}

// A register of `cars` cars as the company-car printout writes it.
void writeRegister(const Folder& folder, int cars) {
    std::vector<ReportRow> rows;
    for (int i = 1; i <= cars; ++i)
        rows.push_back({{"CarNum", sql::Value{std::int64_t{i}}},
                        {"CMVMaxNum", sql::Value{std::int64_t{cars}}},
                        {"CCRegNumber", sql::Value{"CA " + std::to_string(i)}},
                        {"CCPrice", sql::Value{100000.0 + i}},
                        {"Actual3802", sql::Value{1000.0}},
                        {"AdjustTaxableInc", sql::Value{-1.0}}});
    auto r = replaceRows(folder.store(), "compcar", rows);
    ASSERT_TRUE(r.ok) << r.error;
    // The register's heading, one row above the cars.
    r = overwriteFirstRow(folder.store(), "compcarhead",
                          {{"TaxYearPeriod", sql::Value{std::string("1 March 2024 to 28 February 2025")}},
                           {"CMVMaxNum", sql::Value{std::int64_t{cars}}},
                           {"Actual3802", sql::Value{1000.0}}});
    ASSERT_TRUE(r.ok) << r.error;
}

} // namespace

// Every page is numbered against the right count, every car shows once and in order, and the
// writer never holds more than the one page it is on, however many there are.
TEST(ReportStream, AManyPageRegisterIsWrittenOnePageAtATime) {
    Folder folder;
    folder.copyTemplate(QStringLiteral("compcar.rpt"));
    const int cars = 400;
    writeRegister(folder, cars);
    Report report = loadOrFail(folder, "compcar.rpt");
    const int pages = report.pageCount();
    ASSERT_GT(pages, 100);
    EXPECT_EQ(LaidOutPage::alive(), 0) << "counting the pages keeps none of them";

    LaidOutPage::resetMostAlive();
    const QString pdf = folder.file(QStringLiteral("register.pdf"));
    auto err = report.writePdf(pdf);
    ASSERT_FALSE(err) << err->message;
    EXPECT_EQ(LaidOutPage::mostAlive(), 1);
    EXPECT_EQ(LaidOutPage::alive(), 0);

    ASSERT_EQ(pdfPages(pdf), pages);
    const QStringList texts = pdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), pages);
    int nextCar = 1;
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(texts[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages))) << "page " << p + 1;
        for (const auto& m : QRegularExpression(QStringLiteral("Vehicle (\\d+) of (\\d+)")).globalMatch(texts[p])) {
            EXPECT_EQ(m.captured(1).toInt(), nextCar) << "page " << p + 1;
            EXPECT_EQ(m.captured(2).toInt(), cars);
            nextCar = m.captured(1).toInt() + 1;
        }
    }
    EXPECT_EQ(nextCar, cars + 1);
    // The register's total stands once, on the last page: -1 a car.
    EXPECT_TRUE(texts.last().contains(QStringLiteral("-400"))) << texts.last().toStdString();

    // The preview paints any page on its own, in any order, and keeps none.
    QImage image(210, 297, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int p : {pages - 1, 0, pages / 2})
        report.paintPage(painter, p, QRectF(0, 0, 210, 297));
    painter.end();
    EXPECT_EQ(LaidOutPage::alive(), 0);
}

// Pages broken every way the body can break them (a line that no longer fits, a space that runs
// past the bottom, a page break, carried headings taken up and let go) come out the same laid
// out one by one as the page count says: each page starts where the last one stopped.
TEST(ReportStream, EveryKindOfPageBreakResumesWhereThePageBegan) {
    Folder folder;
    auto r = overwriteFirstRow(folder.store(), "Loans", {{"Heading", sql::Value{std::string("Schedule")}}});
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<ReportRow> rows;
    const int count = 90;
    for (int i = 1; i <= count; ++i)
        rows.push_back({{"Year", sql::Value{std::int64_t{i}}}, {"Capital", sql::Value{10.0 * i}}});
    ASSERT_TRUE(replaceRows(folder.store(), "Amort", rows).ok);
    folder.writeTemplate(QStringLiteral("Breaks.rpt"), "table Loans\n"
                                                       "font bold \"DejaVu Sans\" 10 bold\n"
                                                       "tabs 10r 60r\n"
                                                       "carry\n"
                                                       "row bold \"No.\" \"Capital\"\n"
                                                       "end\n"
                                                       "repeat Amort\n"
                                                       "row normal \"item {Year:0}\" \"{Capital:0.00}\"\n"
                                                       "space 9\n"
                                                       "end\n"
                                                       "release\n"
                                                       "newpage\n"
                                                       "text normal left \"closing {Heading}\"\n"
                                                       "space 300\n"
                                                       "text normal left \"after the gap\"\n"
                                                       "footer normal right \"{page}/{pages}\"\n");
    Report report = loadOrFail(folder, "Breaks.rpt");
    const int pages = report.pageCount();
    ASSERT_GT(pages, 4);
    const QString pdf = folder.file(QStringLiteral("breaks.pdf"));
    auto err = report.writePdf(pdf);
    ASSERT_FALSE(err) << err->message;
    const QStringList texts = pdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), pages);
    int next = 1;
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(texts[p].contains(QStringLiteral("%1/%2").arg(p + 1).arg(pages))) << "page " << p + 1;
        const auto items = QRegularExpression(QStringLiteral("item (\\d+)")).globalMatch(texts[p]);
        bool any = false;
        for (const auto& m : items) {
            EXPECT_EQ(m.captured(1).toInt(), next) << "page " << p + 1;
            next = m.captured(1).toInt() + 1;
            any = true;
        }
        // The headings are carried onto every page of the list.
        if (any)
            EXPECT_TRUE(texts[p].contains(QStringLiteral("Capital"))) << "page " << p + 1;
    }
    EXPECT_EQ(next, count + 1);
    // After the list (on a page of its own: a page break on a page still empty does nothing), the
    // space taller than the page leaves the last line alone on a fresh page, with the headings
    // let go of.
    EXPECT_TRUE(texts[pages - 2].contains(QStringLiteral("closing Schedule")));
    EXPECT_FALSE(texts[pages - 2].contains(QStringLiteral("item")));
    EXPECT_FALSE(texts[pages - 2].contains(QStringLiteral("after the gap")));
    EXPECT_TRUE(texts[pages - 1].contains(QStringLiteral("after the gap")));
    EXPECT_FALSE(texts[pages - 1].contains(QStringLiteral("Capital")));
}
