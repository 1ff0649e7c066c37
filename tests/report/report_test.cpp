/*
 * Checks number pictures, template lookup, load errors, and the pages a report lays out, paints,
 * prints and writes. A rendering test makes a temporary folder, adds a report store and a
 * template, puts rows into the store and only then loads the report; after changing the rows it
 * loads again. Written PDFs are mostly judged from outside: pdftotext turns them into text, one
 * line is found by its label, and the end of that line is compared with the expected figure. The
 * program therefore needs pdftotext and pdfinfo on the path, and it brings its own main to set Qt
 * up without a display.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <limits>

#include "report/report.h"
#include "store/report_store.h"
#include "store/sqlite_db.h"

using namespace gx;
using gx::report::Report;

namespace {

// Kept as a QString because formatNumber takes one; the table of cases spells its pictures as
// plain strings and converts them in the loop.
const QString kAmount = QStringLiteral("# ### ### ##0.00");

// A program folder of its own: the templates under test and a fresh report store.
class Folder {
public:
    // EXPECT and not ASSERT: a fatal assertion returns from its function with a value, which a
    // constructor cannot do. The store is left unmade, so that a test can begin without one.
    Folder() { EXPECT_TRUE(dir_.isValid()); }
    std::string path() const { return dir_.path().toStdString(); }
    std::string store() const { return dir_.filePath(QStringLiteral("Crysprin.db")).toStdString(); }

    // A fatal failure in this and the other void helpers leaves only the helper; the test goes on
    // with the failure recorded.
    void ensureStore() {
        auto r = ensureReportStore(store());
        ASSERT_TRUE(r.ok) << r.error;
    }
    // QFile::copy does not overwrite, so copying the same name into one folder twice fails the
    // test.
    void copyTemplate(const QString& name) {
        const QString from = QStringLiteral(GROSSUP_DATA_DIR "/") + name;
        ASSERT_TRUE(QFile::copy(from, dir_.filePath(name))) << from.toStdString();
    }
    // WriteOnly empties a file already there. The text is flushed when f goes out of scope, so it
    // is complete on disk before the caller loads it.
    void writeTemplate(const QString& name, const QByteArray& text) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void overwrite(const std::string& table, const ReportRow& row) {
        auto r = overwriteFirstRow(store(), table, row);
        ASSERT_TRUE(r.ok) << r.error;
    }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    // Removes the folder and all it holds when the Folder goes. It cannot be copied, so neither
    // can Folder, and the helpers take it by reference.
    QTemporaryDir dir_;
};

// A function that returns a value cannot use ASSERT, so the failure is added by hand and an empty
// optional handed back. Callers follow with ASSERT_TRUE(loaded), which stops the test before the
// report is touched.
std::optional<Report> loadOrFail(const Folder& folder, const std::string& name) {
    auto loaded = Report::load(folder.path(), name, folder.store());
    if (auto* e = std::get_if<report::Error>(&loaded)) {
        ADD_FAILURE() << e->message;
        return std::nullopt;
    }
    return std::get<Report>(loaded);
}

// The opposite of loadOrFail: here a load that succeeds is the surprise. It is not reported at
// once; the text returned instead holds none of the parts the callers look for, so their checks
// fail and show it.
std::string errorOf(const Folder& folder, const std::string& name) {
    auto loaded = Report::load(folder.path(), name, folder.store());
    if (auto* e = std::get_if<report::Error>(&loaded))
        return e->message;
    return "(loaded without error)";
}

// The PDF's text as pdftotext reads it, laid out in lines; pages are separated by form feeds.
QString pdfText(const QString& pdf) {
    QProcess p;
    // The layout option keeps a label and the figure far to its right on one line, which lineWith
    // depends on; the last "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a machine without
    // pdftotext ends up here too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << pdf.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The one line of the text that holds `label`; empty when there is none.
QString lineWith(const QString& text, const QString& label) {
    // The first match wins and the match minds case, so a label must not occur in an earlier line.
    // simplified() trims the ends and turns each run of spaces into one, which is why the expected
    // strings hold single spaces.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(label))
            return line.simplified();
    return {};
}

// A full row for the monthly template. Only the label columns change with the language; the
// figures stay the same, so both printouts must show the same amounts. BonusNum and
// Taxliabilitynum carry a third decimal to be rounded away (1234567.891 shows as 1 234 567.89),
// and TotalNum is an integer that still has to come out as 0.00.
ReportRow monthlyRow(bool afrikaans) {
    auto t = [](const char* s) { return sql::Value{std::string(s)}; };
    return {
        {"TypeAM", t(afrikaans ? "Maandelikse Inkomste" : "Monthly Check")},
        {"Employee", t(afrikaans ? "Vir : Jan Smit" : " For : Jan Smit")},
        {"Age", t(afrikaans ? "Ouderdom : " : "Age : ")},
        {"AgeNum", sql::Value{std::int64_t{40}}},
        {"Sal", t(afrikaans ? "Besoldiging" : "Remuneration/salary")},
        {"SalNum", sql::Value{25000.0}},
        {"DirFees", t(afrikaans ? "Kommissie" : "Commissions")},
        {"DirFeesNum", sql::Value{0.0}},
        {"Bonus", t("Bonus")},
        {"BonusNum", sql::Value{1234567.891}},
        {"TravAll", t(afrikaans ? "Reistoelae " : "Travel allowance ")},
        {"TravOne", sql::Value{5000.0}},
        {"TravTwo", sql::Value{4000.0}},
        {"TravTaxable", t(afrikaans ? "belasbaar" : "taxable")},
        {"SDate", t(afrikaans ? "Begin datum" : "Start date")},
        {"SDateNum", t("01/03/2024")},
        {"EDate", t(afrikaans ? "Eind datum" : "End date")},
        {"EDateNum", t("31/03/2024")},
        {"Taxliability", t(afrikaans ? "Belasting verpligting" : "Tax liability")},
        {"Taxliabilitynum", sql::Value{3456.784}},
        {"TOTAL", t(afrikaans ? "Totaal belasting" : "Total tax deduction")},
        {"TotalNum", sql::Value{std::int64_t{0}}},
        {"EOE", t(afrikaans ? "(B.& F.W.)" : "(E.& O.E.)")},
    };
}

} // namespace

// Half a cent away from zero, half a rand to even: the rule the result fields show by.
TEST(FormatNumber, PicturesRoundByTheDisplayRuleAndGroupBySpaces) {
    struct Case {
        const char* pattern;
        double value;
        const char* expected;
    };
    // Pictures with decimals take a half away from zero: 12.25 under 0.0 gives 12.3, where half to
    // even would give 12.2. Pictures without decimals take it to even: 2.5 gives 2 and 3.5 gives
    // 4, while 500.50000000000006 lies above the half and gives 501. A # shows no digit for a
    // leading zero, so 0.5 under ###.00 is ".50" and 0 under ## is nothing at all. Text around the
    // digits, such as "R " or " %", is kept as it stands.
    const Case cases[] = {
        {"# ### ### ##0.00", 1234567.891, "1 234 567.89"},
        {"# ### ### ##0.00", 0, "0.00"},
        {"# ### ### ##0.00", -1234.5, "-1 234.50"},
        {"# ### ### ##0.00", 999.999, "1 000.00"},
        {"# ### ### ##0.00", 999999.995, "1 000 000.00"},
        {"# ### ### ##0.00", 0.005, "0.01"},
        {"# ### ### ##0.00", -0.005, "-0.01"},
        {"# ### ### ##0.00", 1.005, "1.01"},  // the decimal half, though the double lies below it
        {"# ### ### ##0.00", -0.004, "0.00"}, // no minus before a zero
        {"# ### ### ##0.00", 5010.583333333, "5 010.58"},
        {"# ### ### ##0.00", 123456789012.345, "123 456 789 012.35"},
        {"# ### ### ##0.00 ", 100, "100.00 "},
        {"# ### ### ###.00", 0.5, ".50"},
        {"# ### ### ##0.00", 123.125, "123.13"},
        {"0", 2.5, "2"},
        {"0", -2.5, "-2"},
        {"0", 3.5, "4"},
        {"0", -3.5, "-4"},
        {"# ### ### ##0", 2500.5, "2 500"},
        {"# ### ### ##0", -500.5, "-500"},
        {"# ### ### ##0", 500.50000000000006, "501"},
        {"0", 0.49, "0"},
        {"0", 1234567, "1234567"},
        {"##", 0, ""},
        {"0.0", 12.25, "12.3"},
        {"0.0", 20.8804, "20.9"},
        {"#0.00 %", 20.8796, "20.88 %"},
        {"#0.0 %", 0, "0.0 %"},
        {"R # ##0.00", -12, "R -12.00"},
        {"#,##0.00", 1234567, "1,234,567.00"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.256, "1.26"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::formatNumber(c.value, QString::fromLatin1(c.pattern)).toStdString(), c.expected)
            << c.pattern << " / " << c.value;
    // Neither value has digits to fill the picture with, so a single star stands in place of a
    // figure.
    EXPECT_EQ(report::formatNumber(std::numeric_limits<double>::quiet_NaN(), kAmount).toStdString(), "*");
    EXPECT_EQ(report::formatNumber(std::numeric_limits<double>::infinity(), kAmount).toStdString(), "*");
}

TEST(FindFileNoCase, MatchesWithoutRegardToCaseAndStaysInTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough, since the lookup goes by name and does not need the contents.
    QFile f(dir.filePath(QStringLiteral("FrwrdTax.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A folder whose name matches exactly must still not be found: only files count.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The answer is the path as the file is spelled on disk, not as it was asked for; otherwise
    // opening it would fail where file names mind case.
    const QString expected = dir.filePath(QStringLiteral("FrwrdTax.rpt"));
    EXPECT_EQ(report::findFileNoCase(dir.path(), QStringLiteral("FrwrdTax.rpt")), expected);
    EXPECT_EQ(report::findFileNoCase(dir.path(), QStringLiteral("Frwrdtax.rpt")), expected);
    // A leading backslash is dropped before the names are compared.
    EXPECT_EQ(report::findFileNoCase(dir.path(), QStringLiteral("\\FRWRDTAX.RPT")), expected);
    EXPECT_EQ(report::findFileNoCase(dir.path(), QStringLiteral("Grossup.rpt")), QString());
    EXPECT_EQ(report::findFileNoCase(dir.path(), QStringLiteral("sub")), QString());
    // A name that climbs out of the folder gives the empty string, as does a folder that does not
    // exist; neither is an error of its own.
    EXPECT_EQ(report::findFileNoCase(dir.path(), QStringLiteral("../FrwrdTax.rpt")), QString());
    EXPECT_EQ(report::findFileNoCase(dir.path() + QStringLiteral("/nowhere"), QStringLiteral("FrwrdTax.rpt")),
              QString());
}

TEST(ReportLoad, ErrorsNameTheMissingFileTableOrColumn) {
    Folder folder;
    // The store has to be there first, or the load could complain of the store and not of the
    // template.
    folder.ensureStore();
    struct Case {
        const char* name;
        QByteArray text; // empty: no file is written
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"Absent.rpt", {}, {"Absent.rpt", "not found"}},
        {"NoSuchTable.rpt", "table IRP5Year\ntext normal left \"x\"\n", {"NoSuchTable.rpt", "IRP5Year"}},
        {"NoSuchColumn.rpt",
         "table IRP5Mon\ntabs 0 100r\nrow normal \"{Sal}\" \"{SalaryNum:0}\"\n",
         {"NoSuchColumn.rpt", "line 3", "IRP5Mon", "SalaryNum"}},
        {"NoSuchRepeatColumn.rpt",
         "table Loans\ntabs 0\nrepeat Amort\nrow normal \"{Balance}\"\nend\n",
         {"Amort", "Balance"}},
        {"BadDirective.rpt", "table darorud\n\nbox 1 2\n", {"BadDirective.rpt", "line 3", "box"}},
        {"TooManyCells.rpt", "table darorud\ntabs 0\nrow normal \"a\" \"b\"\n", {"line 3", "tab stops"}},
        {"Unclosed.rpt", "table darorud\nrepeat Amort\n", {"line 2", "end"}},
        {"NoTable.rpt", "text normal left \"x\"\n", {"NoTable.rpt", "no table"}},
        {"BadBrace.rpt", "table darorud\ntext normal left \"{AGE\"\n", {"line 2", "not closed"}},
        {"NoSuchSumColumn.rpt", "table Loans\nrepeat Amort\nend\ntext normal left \"{sum:Balance:0}\"\n",
         {"line 4", "Amort or Loans", "Balance"}},
        {"SumOfNothing.rpt", "table darorud\ntext normal left \"{sum: :0}\"\n", {"line 2", "names no column"}},
    };
    for (const auto& c : cases) {
        // Each case has a file name of its own, so the templates can share one folder; the case
        // with no text leaves its file unwritten on purpose.
        if (!c.text.isEmpty())
            folder.writeTemplate(QString::fromLatin1(c.name), c.text);
        const std::string message = errorOf(folder, c.name);
        // The parts are looked for one by one, so the wording between them may change without
        // breaking the test.
        for (const auto& part : c.named)
            EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
    }
}

TEST(ReportLoad, AMissingStoreOrTableIsNamed) {
    // ensureStore is deliberately not called: the first load must fail for want of the store file.
    Folder folder;
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    std::string message = errorOf(folder, "kwiktep.rpt");
    EXPECT_NE(message.find("Crysprin.db"), std::string::npos) << message;

    {
        // A store that exists but holds another table only. The inner block closes the database
        // before the report opens it. open and exec hand back an error, so ASSERT_FALSE here means
        // success.
        sql::Db db;
        ASSERT_FALSE(db.open(folder.store(), sql::Db::Mode::ReadWriteCreate));
        ASSERT_FALSE(db.exec("CREATE TABLE IRP5Mon (Sal TEXT)"));
    }
    // The upper-case name must still find kwiktep.rpt; if it did not, the message would name the
    // template and not the table darorud.
    message = errorOf(folder, "KWIKTEP.RPT");
    EXPECT_NE(message.find("darorud"), std::string::npos) << message;
}

TEST(ReportLoad, EveryDeliveredTemplateLoadsOverAFreshStore) {
    Folder folder;
    folder.ensureStore();
    const QStringList templates =
        QDir(QStringLiteral(GROSSUP_DATA_DIR)).entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
    // Without this a wrong data folder would give an empty list, and the loop would pass having
    // checked nothing.
    ASSERT_FALSE(templates.isEmpty());
    for (const QString& name : templates) {
        folder.copyTemplate(name);
        // Loaded directly and not through loadOrFail, so that a failure names its template and the
        // loop goes on to the others.
        auto loaded = Report::load(folder.path(), name.toStdString(), folder.store());
        if (auto* e = std::get_if<report::Error>(&loaded)) {
            ADD_FAILURE() << name.toStdString() << ": " << e->message;
            continue;
        }
        // With no rows put in by the test, each template must still come out as exactly one page:
        // neither none nor a second, empty one.
        EXPECT_EQ(std::get<Report>(loaded).pageCount(), 1) << name.toStdString();
    }
}

TEST(ReportRender, RozuzEzeRowGivesAOnePagePdfWithTheFormattedFigures) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    // The rates and the monthly figure are stored unrounded, so the rounding seen in the PDF is
    // the template's: 77362 / 370500 * 100 is 20.8804 and shows as 20.9 %, 60127 / 370500 * 100 is
    // 16.2286 and shows as 16.2 %, and 60127 / 12 is 5010.5833 and shows as 5 010.58. The column
    // TAXCOM4/2 is given a twelfth of TAXCOM4.
    folder.overwrite("darorud", {{"AGE", sql::Value{std::int64_t{40}}},
                                 {"TAXINCOME", sql::Value{370500.0}},
                                 {"TAXTOPAY", sql::Value{42678.0}},
                                 {"MARGRATE", sql::Value{26.0}},
                                 {"PORTION", sql::Value{34684.0}},
                                 {"TOTTAX", sql::Value{77362.0}},
                                 {"REBATE", sql::Value{17235.0}},
                                 {"TAXCOM4", sql::Value{60127.0}},
                                 {"AVRATE", sql::Value{77362.0 / 370500 * 100}},
                                 {"AVRATEAFT", sql::Value{60127.0 / 370500 * 100}},
                                 {"TAXCOM4/2", sql::Value{60127.0 / 12}}});
    auto loaded = loadOrFail(folder, "kwiktep.rpt");
    ASSERT_TRUE(loaded);
    Report& report = *loaded;
    ASSERT_EQ(report.pageCount(), 1);
    // A4, 210 by 297 mm, in points of 1/72 inch.
    EXPECT_NEAR(report.pageSizePoints().width(), 595.28, 0.1);
    EXPECT_NEAR(report.pageSizePoints().height(), 841.89, 0.1);

    const QString pdf = folder.file(QStringLiteral("kwiktep.pdf"));
    auto err = report.writePdf(pdf);
    ASSERT_FALSE(err) << err->message;
    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed, so one form feed means one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << text.toStdString();
    EXPECT_NE(lineWith(text, QStringLiteral("RozuzEze")), QString());
    struct Line {
        const char* label;
        const char* figure;
    };
    // Since lineWith minds case and takes the first match, "Taxable income" does not catch "Tax on
    // taxable income", and "Age" does not catch the "Average rate" lines. Keep this in mind when
    // adding a label.
    const Line lines[] = {
        {"Taxable income", "R 370 500.00"},
        {"Age", "40"},
        {"Tax on taxable income", "R 42 678.00"},
        {"+ Portion @ M/Rate (26%)", "R 34 684.00"},
        {"Total tax", "R 77 362.00"},
        {"Less rebates", "R 17 235.00"},
        {"Tax commitment", "R 60 127.00"},
        {"Monthly commitment", "R 5 010.58"},
        {"Average rate before rebates", "20.9 %"},
        {"Average rate after rebates", "16.2 %"},
    };
    for (const auto& l : lines) {
        const QString line = lineWith(text, QString::fromLatin1(l.label));
        EXPECT_TRUE(line.endsWith(QString::fromLatin1(l.figure)))
            << l.label << " -> '" << line.toStdString() << "'";
    }
}

// The template is copied once and only the row changes between the two rounds, so the language
// must come from the row's label columns.
TEST(ReportRender, OnePayrollTemplateServesEnglishAndAfrikaans) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("Monthly.rpt"));
    struct Language {
        bool afrikaans;
        std::vector<std::pair<const char*, const char*>> lines; // label, what the line ends with
        // A label of the other language, which must be nowhere in the text: it would show if the
        // template held fixed wording or the earlier row were still in use.
        const char* absent;
    };
    // The travel line draws on four columns: the label, the word for taxable, TravTwo in the
    // brackets (4 000.00) and TravOne at the end (5 000.00).
    const Language languages[] = {
        {false,
         {{"Monthly Check", "Monthly Check"},
          {"For : Jan Smit", "For : Jan Smit"},
          {"Age :", "40"},
          {"Remuneration/salary", "R 25 000.00"},
          {"Bonus", "R 1 234 567.89"},
          {"Travel allowance", "(taxable R 4 000.00) R 5 000.00"},
          {"Start date", "01/03/2024"},
          {"Tax liability", "R 3 456.78"},
          {"Total tax deduction", "R 0.00"},
          {"(E.& O.E.)", "(E.& O.E.)"}},
         "Besoldiging"},
        {true,
         {{"Maandelikse Inkomste", "Maandelikse Inkomste"},
          {"Vir : Jan Smit", "Vir : Jan Smit"},
          {"Ouderdom :", "40"},
          {"Besoldiging", "R 25 000.00"},
          {"Bonus", "R 1 234 567.89"},
          {"Reistoelae", "(belasbaar R 4 000.00) R 5 000.00"},
          {"Begin datum", "01/03/2024"},
          {"Belasting verpligting", "R 3 456.78"},
          {"Totaal belasting", "R 0.00"},
          {"(B.& F.W.)", "(B.& F.W.)"}},
         "Remuneration"},
    };
    for (const auto& lang : languages) {
        folder.overwrite("IRP5Mon", monthlyRow(lang.afrikaans));
        // Asked for in another case than the file has, as a caller may spell it.
        auto loaded = loadOrFail(folder, "monthly.RPT");
        ASSERT_TRUE(loaded);
        Report& report = *loaded;
        // The title follows the row as well: it equals the row's TypeAM text.
        EXPECT_EQ(report.title().toStdString(), lang.afrikaans ? "Maandelikse Inkomste" : "Monthly Check");
        const QString pdf = folder.file(lang.afrikaans ? QStringLiteral("af.pdf") : QStringLiteral("en.pdf"));
        auto err = report.writePdf(pdf);
        ASSERT_FALSE(err) << err->message;
        const QString text = pdfText(pdf);
        EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
        for (const auto& [label, end] : lang.lines) {
            const QString line = lineWith(text, QString::fromLatin1(label));
            EXPECT_TRUE(line.endsWith(QString::fromLatin1(end)))
                << label << " -> '" << line.toStdString() << "'";
        }
        EXPECT_FALSE(text.contains(QString::fromLatin1(lang.absent))) << lang.absent;
    }
}

TEST(ReportRender, WeeklyDayCountShowsAlikeAsTextOrNumber) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("Weekly.rpt"));
    // The same count once as text and once as an integer; the printout must not tell them apart.
    const sql::Value values[] = {sql::Value{std::string("5")}, sql::Value{std::int64_t{5}}};
    for (const auto& v : values) {
        folder.overwrite("IRP5Week", {{"EDate", sql::Value{std::string("This work week")}}, {"EDateNum", v}});
        auto loaded = loadOrFail(folder, "Weekly.rpt");
        ASSERT_TRUE(loaded);
        Report& report = *loaded;
        const QString pdf = folder.file(QStringLiteral("week.pdf"));
        ASSERT_FALSE(report.writePdf(pdf));
        // The space before the 5 matters: it rules out endings such as "15" or "5.05". The second
        // round writes over the week.pdf of the first, so writePdf must also replace a file that
        // is there.
        EXPECT_TRUE(lineWith(pdfText(pdf), QStringLiteral("This work week")).endsWith(QStringLiteral(" 5")));
    }
}

TEST(ReportRender, ListRowsRunOverPagesWithTheCarriedHeadingOnEach) {
    Folder folder;
    folder.ensureStore();
    folder.overwrite("Loans", {{"Heading", sql::Value{std::string("Monthly repayment")}}});
    std::vector<ReportRow> rows;
    // Capital rises and Required falls by 1000 a row, so each row can be told by its figures; row
    // 150 reads 150, 150 000.00 and 850 000.00.
    for (int i = 1; i <= 150; ++i)
        rows.push_back({{"Year", sql::Value{std::int64_t{i}}},
                        {"Capital", sql::Value{1000.0 * i}},
                        {"Required", sql::Value{1e6 - 1000.0 * i}}});
    ASSERT_TRUE(replaceRows(folder.store(), "Amort", rows).ok);
    // The lines between carry and end are drawn again at the top of each further page, while the
    // heading text above them is not carried. The footer needs the total page count, which is
    // known only once the whole list has been laid out.
    folder.writeTemplate(QStringLiteral("Sched.rpt"), "table Loans\n"
                                                      "font bold \"DejaVu Sans\" 10 bold\n"
                                                      "text normal left \"{Heading}\"\n"
                                                      "tabs 10r 60r 110r\n"
                                                      "carry\n"
                                                      "row bold \"No.\" \"Capital\" \"Balance\"\n"
                                                      "end\n"
                                                      "if FinText1 text normal left \"hidden {Heading}\"\n"
                                                      "ifnot FinText1 text normal left \"shown {Heading}\"\n"
                                                      "repeat Amort\n"
                                                      "row normal \"{Year:0}\" \"{Capital:# ##0.00}\" "
                                                      "\"{Required:# ### ##0.00}\"\n"
                                                      "end\n"
                                                      "footer normal right \"{page}/{pages}\"\n");
    auto loaded = loadOrFail(folder, "Sched.rpt");
    ASSERT_TRUE(loaded);
    Report& report = *loaded;
    // More than two pages, so that there is at least one page between the first and the last.
    ASSERT_GT(report.pageCount(), 2);
    const QString pdf = folder.file(QStringLiteral("sched.pdf"));
    ASSERT_FALSE(report.writePdf(pdf));
    // The last page ends with a form feed too; the empty piece after it must not count as a page.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), report.pageCount());
    int rowsSeen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        // The rows hold figures only, so the word Capital on a page can come only from the carried
        // heading.
        EXPECT_NE(lineWith(pages[p], QStringLiteral("Capital")), QString()) << "page " << p + 1;
        EXPECT_NE(lineWith(pages[p], QStringLiteral("%1/%2").arg(p + 1).arg(pages.size())), QString());
        // Only the list's rows end in ".00"; the headings end in a word and the footer in a page
        // count. A row lost or drawn twice at a page break would change the total of 150.
        for (const QString& line : pages[p].split(QLatin1Char('\n')))
            if (line.simplified().endsWith(QStringLiteral(".00")))
                ++rowsSeen;
    }
    EXPECT_EQ(rowsSeen, 150);
    // FinText1 of the Loans row is empty: the "if" line is left out, the "ifnot" line shown.
    EXPECT_FALSE(pages.first().contains(QStringLiteral("hidden")));
    EXPECT_NE(lineWith(pages.first(), QStringLiteral("shown Monthly repayment")), QString());
    EXPECT_NE(lineWith(pages.last(), QStringLiteral("150")).indexOf(QStringLiteral("850 000.00")), -1);
}

TEST(ReportRender, SumFieldsAddUpAColumnOverEveryRowOfItsTable) {
    Folder folder;
    folder.ensureStore();
    // Num1 is a column of Loans and not of Amort, for the sum that has to fall back on the
    // template's own table.
    folder.overwrite("Loans", {{"Heading", sql::Value{std::string("Schedule")}}, {"Num1", sql::Value{7.0}}});
    // Stored values of every kind: doubles with fractions, integers, a figure kept as text, a label,
    // an empty cell and a negative amount.
    std::vector<ReportRow> rows = {
        {{"Capital", sql::Value{1000.25}}, {"Year", sql::Value{std::int64_t{1}}}, {"Interest", sql::Value{std::string("12.5")}}},
        {{"Capital", sql::Value{2000.5}}, {"Year", sql::Value{std::int64_t{2}}}, {"Interest", sql::Value{std::string("n/a")}}},
        {{"Capital", sql::Value{-500.0}}, {"Year", sql::Value{std::int64_t{3}}}, {"Interest", sql::Value{}}},
    };
    ASSERT_TRUE(replaceRows(folder.store(), "Amort", rows).ok);
    // The sum is asked for in the title, before the list, inside it and after it, once with the
    // column in small letters and once with no picture. Inside the repeat it must be the whole
    // total on each row, not a running one.
    folder.writeTemplate(QStringLiteral("Sum.rpt"), "table Loans\n"
                                                    "title \"Total {sum:Capital:0.00}\"\n"
                                                    "text normal left \"before {sum:Capital:# ##0.00} {sum:Year}\"\n"
                                                    "repeat Amort\n"
                                                    "text normal left \"row {Year:0}: {sum:capital:0.00}\"\n"
                                                    "end\n"
                                                    "text normal left \"after {sum:Interest:0.00} {sum:Num1:0}\"\n");
    auto loaded = loadOrFail(folder, "Sum.rpt");
    ASSERT_TRUE(loaded);
    // 1000.25 + 2000.5 - 500 = 2500.75. The title is checked before any PDF is written, so the sum
    // is known from the load.
    EXPECT_EQ(loaded->title(), QStringLiteral("Total 2500.75"));
    const QString pdf = folder.file(QStringLiteral("sum.pdf"));
    ASSERT_FALSE(loaded->writePdf(pdf));
    const QString text = pdfText(pdf);
    // The total is the same wherever it stands; a column only the template's table has sums its row.
    EXPECT_NE(lineWith(text, QStringLiteral("before")), QString());
    // 1 + 2 + 3 = 6, shown without decimals although no picture was given.
    EXPECT_EQ(lineWith(text, QStringLiteral("before")), QStringLiteral("before 2 500.75 6"));
    EXPECT_EQ(lineWith(text, QStringLiteral("row 3")), QStringLiteral("row 3: 2500.75"));
    // Interest adds the text "12.5" as a number and passes over "n/a" and the empty cell, giving
    // 12.50; Num1 gives the 7 of its single row.
    EXPECT_EQ(lineWith(text, QStringLiteral("after")), QStringLiteral("after 12.50 7"));

    // An empty list adds up to nothing, shown as a zero.
    ASSERT_TRUE(replaceRows(folder.store(), "Amort", {}).ok);
    // The rows changed in the store, so the report is loaded again.
    loaded = loadOrFail(folder, "Sum.rpt");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title(), QStringLiteral("Total 0.00"));
}

TEST(ReportRender, PaintPageScalesThePageIntoTheTarget) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    auto loaded = loadOrFail(folder, "kwiktep.rpt");
    ASSERT_TRUE(loaded);
    Report& report = *loaded;
    QImage image(500, 600, QImage::Format_RGB32);
    // A colour the page does not have, so that what paintPage leaves alone can be told from the
    // white paper.
    image.fill(Qt::darkGray);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        report.paintPage(painter, 0, QRectF(0, 0, 500, 600));
        report.paintPage(painter, 5, QRectF(0, 0, 500, 600)); // no such page: nothing happens
    }
    // The target is wider than A4 in proportion: the page fills the height and is centred across.
    const int pageWidth = static_cast<int>(std::lround(600 * 595.28 / 841.89));
    // 600 * 595.28 / 841.89 is 424 pixels of page width, which leaves (500 - 424) / 2 = 38 on each
    // side. The first point checked (x 19) lies outside the page and keeps the grey; the second (x
    // 43, y 595) lies just inside its lower left corner and is white.
    const int margin = (500 - pageWidth) / 2;
    EXPECT_EQ(image.pixelColor(margin / 2, 300), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(margin + 5, 595), QColor(Qt::white));
    // Looks for one dark pixel in the top fifth of the page, between the margins. This shows that
    // the text is painted, and at the right end, without tying the test to a font's exact shapes.
    bool ink = false;
    for (int y = 0; y < 120 && !ink; ++y)
        for (int x = margin; x < 500 - margin && !ink; ++x)
            ink = image.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink) << "the heading is drawn near the top of the page";
}

TEST(ReportRender, PrintingUsesTheTemplatesPageWhateverThePrinterHad) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    folder.overwrite("darorud", {{"TAXINCOME", sql::Value{370500.0}}, {"TOTTAX", sql::Value{77362.0}}});
    auto loaded = loadOrFail(folder, "kwiktep.rpt");
    ASSERT_TRUE(loaded);
    // A printer that writes a PDF stands in for a real one; it starts out on Letter paper.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = folder.file(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    // Set on purpose to a size that is not the template's, so that the A4 found below can only
    // come from print().
    printer.setPageSize(QPageSize(QPageSize::Letter));
    auto err = loaded->print(printer);
    ASSERT_FALSE(err) << err->message;
    // The printer object is still alive here, so print() must have finished the document itself
    // for the file to be readable.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(lineWith(text, QStringLiteral("Taxable income")).endsWith(QStringLiteral("R 370 500.00")));
    EXPECT_TRUE(lineWith(text, QStringLiteral("Total tax")).endsWith(QStringLiteral("R 77 362.00")));

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The line is simplified to "Pages: 1", hence the single space before the figure.
    EXPECT_NE(lineWith(out, QStringLiteral("Pages:")).indexOf(QStringLiteral(" 1")), -1) << out.toStdString();
    EXPECT_NE(lineWith(out, QStringLiteral("Page size:")).indexOf(QStringLiteral("A4")), -1)
        << out.toStdString();
}

TEST(ReportRender, WritingToAnUnwritablePathIsAnError) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    auto loaded = loadOrFail(folder, "kwiktep.rpt");
    ASSERT_TRUE(loaded);
    Report& report = *loaded;
    // None of the folders on the way exist. The failure must come back as an error naming the
    // file, not as a silent success.
    auto err = report.writePdf(folder.file(QStringLiteral("no/such/folder/out.pdf")));
    ASSERT_TRUE(err);
    EXPECT_NE(err->message.find("out.pdf"), std::string::npos) << err->message;
}

// A write cut short by a file-size limit leaves neither a half PDF under the name nor a
// temporary file beside it, and an old file under the name stays as it was.
TEST(ReportRender, APdfCutShortLeavesNoHalfFile) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    // Loaded before the fork, so the child has only the writing left to do under the limit.
    auto loaded = loadOrFail(folder, "kwiktep.rpt");
    ASSERT_TRUE(loaded);
    // A second folder holding nothing but the PDFs, so that the listing at the end shows exactly
    // what the writes left behind.
    QTemporaryDir out;
    const QString fresh = out.filePath(QStringLiteral("fresh.pdf"));
    const QString old = out.filePath(QStringLiteral("old.pdf"));
    {
        // The block closes the file, so the old text is on disk before the child starts.
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the old file");
    }
    // In a child, so the limit binds no other test.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default this signal kills a process that writes past its limit. Ignored, it lets the
        // write fail with an error instead, which is what writePdf has to notice.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit in bytes, set low enough that the report's PDF cannot be finished.
        rlimit limit{2048, 2048};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto a = loaded->writePdf(fresh);
        const auto b = loaded->writePdf(old);
        // Both writes must report an error, and the first must name its file. The child then
        // leaves through _exit, which runs no destructors: a normal exit from here could remove
        // the temporary folders the parent still has to look at, or carry on with the other tests
        // in a second process.
        const bool said = a && b && a->message.find("fresh.pdf") != std::string::npos &&
                          a->message.find("could not be written") != std::string::npos;
        ::_exit(said ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Failures recorded by the child would be lost with it, so its exit status is the only word
    // the parent gets; a child that was killed fails the check as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed writes were not reported";
    // Hidden files are listed too, since a leftover temporary file may have a name that starts
    // with a dot.
    const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("old.pdf")});
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the old file"));
}

TEST(ReportLoad, ATemplateThatIsNotARegularFileIsRefusedAtOnce) {
    Folder folder;
    folder.ensureStore();
    // Reading /dev/zero never comes to an end, so the file's kind must be checked before its
    // contents are read; otherwise this test would hang and not fail.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.file(QStringLiteral("Endless.rpt"))));
    const std::string message = errorOf(folder, "Endless.rpt");
    EXPECT_NE(message.find("Endless.rpt"), std::string::npos) << message;
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
}

// The page is laid out from the rows this print wrote, read while the store is still held: a
// second writer waits and cannot slip its row in between.
TEST(ReportLoad, APrintLaysOutTheRowItWroteWhileHoldingTheStore) {
    Folder folder;
    folder.ensureStore();
    folder.copyTemplate(QStringLiteral("kwiktep.rpt"));
    PrintJob job{"darorud", {{{"AGE", sql::Value{std::int64_t{41}}}, {"TAXINCOME", sql::Value{123456.0}}}},
                 "kwiktep.rpt", "title"};
    // The outer optional tells a callback that never ran from a load that gave an error.
    std::optional<std::variant<Report, report::Error>> loaded;
    ReportStoreResult other;
    // Runs inside writePrintJob, after the rows are written and before they are committed. An
    // ASSERT in here leaves only the callback, so the results are checked again after the call.
    auto result = writePrintJob(folder.store(), job, [&](const ReportTableReader& read) {
        // Another print trying to write now finds the store held.
        sql::Db db;
        ASSERT_FALSE(db.open(folder.store(), sql::Db::Mode::ReadWrite));
        // A tenth of a second is enough to see that the store is held, and keeps the test from
        // waiting on a lock that is not let go until this callback returns.
        db.setBusyTimeout(100);
        // BEGIN IMMEDIATE asks for the write lock at once and does not wait for the first write.
        // exec hands back an error, so EXPECT_TRUE means that the lock was refused.
        EXPECT_TRUE(db.exec("BEGIN IMMEDIATE")) << "the store was not held";
        // Loads through the reader it was given and not by the store's path, so it sees the rows
        // this print has just written.
        loaded = Report::load(folder.path(), job.templateName, read);
        std::string error;
        auto rows = read("darorud", &error);
        ASSERT_TRUE(rows) << error;
        ASSERT_EQ(rows->rows.size(), 1u);
        // The cells are in the order of the table's columns; the second is the TAXINCOME the job
        // wrote.
        EXPECT_EQ(std::get<double>(rows->rows[0][1]), 123456.0);
    });
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(loaded && std::holds_alternative<Report>(*loaded));
    // Read afresh by path once the job is over, to show that the row was kept and not rolled back.
    auto after = readReportTable(folder.store(), "darorud");
    ASSERT_TRUE(after);
    EXPECT_EQ(std::get<double>(after->rows[0][1]), 123456.0) << "committed after the layout";
}

int main(int argc, char** argv) {
    // The build lists the tests by running this program, with no display and no environment set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and painting need this object, so it has to outlive the tests; the platform must be
    // chosen before it is made, and one already set in the environment is respected. It comes
    // before GoogleTest reads the arguments and takes its own options out of argc and argv.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
