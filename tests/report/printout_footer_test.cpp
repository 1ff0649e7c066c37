// The seven payroll templates print the year of their row in the footer: "2024/2025" for the
// default year exactly as the footer always read, "2026/2027" for a 2027 printout.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "report/report.h"
#include "store/report_store.h"

using namespace gx;
using gx::report::Report;

namespace {

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The last line that holds the text (the footer is at the foot of the page).
QString lastLineWith(const QString& text, const QString& what) {
    QString found;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(what))
            found = line.simplified();
    return found;
}

} // namespace

TEST(PrintoutFooter, NamesTheYearOfTheRow) {
    const struct {
        const char* file;
        const char* table;
    } templates[] = {
        {"Annual.rpt", "IRP5Ann"},     {"Monthly.rpt", "IRP5Mon"},     {"FortNightly.rpt", "IRP5Week"},
        {"Weekly.rpt", "IRP5Week"},    {"Daily.rpt", "IRP5Day"},       {"Grossup.rpt", "SalPackage"},
        {"FrwrdTax.rpt", "SalPackage"},
    };
    for (const char* span : {"2024/2025", "2026/2027"}) {
        for (const auto& t : templates) {
            SCOPED_TRACE(std::string(t.file) + " " + span);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString name = QString::fromLatin1(t.file);
            ASSERT_TRUE(QFile::copy(QStringLiteral(GROSSUP_DATA_DIR "/") + name, dir.filePath(name)));
            const std::string store = dir.filePath(QStringLiteral("Crysprin.db")).toStdString();
            ASSERT_TRUE(ensureReportStore(store).ok);
            auto written = overwriteFirstRow(store, t.table, {{"TaxYear", sql::Value{std::string(span)}}});
            ASSERT_TRUE(written.ok) << written.error;
            auto loaded = Report::load(dir.path().toStdString(), t.file, store);
            if (auto* e = std::get_if<report::Error>(&loaded))
                FAIL() << e->message;
            const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
            ASSERT_FALSE(std::get<Report>(loaded).writePdf(pdf));
            // As the fixed footer read, with the row's year in its place (pdftotext gives the
            // gap as one space).
            EXPECT_EQ(lastLineWith(pdfText(pdf), QStringLiteral("Grossup 2025")).toStdString(),
                      std::string("Grossup 2025 ") + span);
        }
    }
}
