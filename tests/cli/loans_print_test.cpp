// grossup-cli print for the loans and the loan buster: the Loans row, the Amort list emptied and
// refilled, the BondBust row, and PDFs whose every schedule page carries the column headings.
#ifndef GROSSUP_NO_PRINT
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "store/report_store.h"

namespace fs = std::filesystem;

namespace {

// A data folder of its own for one test, removed afterwards.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp rewrites the six X's in place, so the template has to be a writable string; path
        // is set only once the folder exists.
        std::string t = (fs::temp_directory_path() / "grossup-loans-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Folder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const char* name) const { return (path / name).string(); }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command line; returns its exit code and standard output.
int run(const std::string& command, std::string& out, const Folder& scratch) {
    // Each run overwrites the same "stdout" file in the scratch folder, so out holds the latest
    // command's text and nothing from earlier ones. Standard error is dropped, and a command that
    // did not exit normally gives -1.
    const std::string file = scratch.file("stdout");
    const int status = std::system((command + " > '" + file + "' 2>/dev/null").c_str());
    out = slurp(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int print(const char* calculator, const std::string& json, const std::string& pdf, const Folder& data,
          std::string& out) {
    // The unnamed stream is closed at the end of this statement, so the JSON is completely on disk
    // before the program starts. The folder is also the program's data folder: calls sharing one
    // Folder work on the same Crysprin.db, which lets a test look at what a second print does to
    // the rows of the first.
    std::ofstream(data.file("in.json")) << json;
    return run("GROSSUP_DATA_DIR='" + data.path.string() + "' " GROSSUP_CLI " print " + calculator +
                   " --language en --pdf '" + pdf + "' --input '" + data.file("in.json") + "'",
               out, data);
}

gx::sql::Value cell(const gx::ReportTableData& t, std::size_t row, const std::string& column) {
    // Looks the column up by its name, so the tests do not depend on column order. A row past the
    // end throws from at(), while an unknown column is recorded as a failure and gives an empty
    // Value.
    for (std::size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i] == column)
            return t.rows.at(row)[i];
    ADD_FAILURE() << "no column " << column;
    return {};
}

// Takes a stored figure as either a double or an integer, so a whole amount compares the same
// whichever way it is held. Anything else, text included, is recorded as a failure and gives -1.
double number(const gx::sql::Value& v) {
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* n = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*n);
    ADD_FAILURE() << "not a number";
    return -1;
}

// Returns -1 when pdfinfo fails or prints no page count, so a missing or broken PDF cannot pass
// for a page count. The 6 steps over "Pages:", and atoi then skips the blanks before the number.
int pages(const std::string& pdf, const Folder& scratch) {
    std::string info;
    if (run("pdfinfo '" + pdf + "'", info, scratch) != 0)
        return -1;
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The closing "-" sends the text to standard output, where run picks it up. The exit code is not
// looked at: a failed pdftotext shows as text that lacks what the caller searches for.
std::string pageText(const std::string& pdf, int page, const Folder& scratch) {
    std::string text;
    run("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -",
        text, scratch);
    return text;
}

TEST(LoansPrint, ScheduleRowsAreReplacedAndEveryPageHasTheHeadings) {
    Folder data;
    std::string out;
    const std::string yearly = data.file("yearly.pdf"), monthly = data.file("monthly.pdf");
    ASSERT_EQ(print("loans",
                    R"({"mode": "Repayment period", "principal": 10000, "rate": 12, "repayment": 1000,
                        "schedule": "annual"})",
                    yearly, data, out),
              0)
        << out;
    auto loans = gx::readReportTable(data.file("Crysprin.db"), "Loans");
    ASSERT_TRUE(loans && loans->rows.size() == 1);
    EXPECT_EQ(std::get<std::string>(cell(*loans, 0, "Heading")), "Repayment period");
    EXPECT_EQ(std::get<std::string>(cell(*loans, 0, "YearMon")), "Year");
    EXPECT_EQ(number(cell(*loans, 0, "Num2")), 10);
    // At 1 % a month, 1000 would take about 10.59 months; for the 10 whole months in Num2 the
    // repayment has to be about 1055.82. Going up from 999.99 in steps of 0.01 reaches 1055.83
    // after 5584 steps, and the rounding error gathered on the way is part of the expected value,
    // so the comparison is exact on purpose.
    EXPECT_EQ(number(cell(*loans, 0, "Num4")), 1055.8299999999492); // 1000 - 0.01 raised by added cents
    auto amort = gx::readReportTable(data.file("Crysprin.db"), "Amort");
    ASSERT_TRUE(amort.has_value());
    ASSERT_EQ(amort->rows.size(), 1u); // 10 months: one part year, printed though the grid needs 13
    EXPECT_EQ(number(cell(*amort, 0, "Year")), 1);
    EXPECT_DOUBLE_EQ(number(cell(*amort, 0, "Capital")), 10000);
    EXPECT_EQ(pages(yearly, data), 1);
    EXPECT_NE(pageText(yearly, 1, data).find("Amortisation by Year"), std::string::npos);

    ASSERT_EQ(print("loans", R"({"principal": 100000, "period": 120, "rate": 10, "schedule": "monthly"})",
                    monthly, data, out),
              0)
        << out;
    amort = gx::readReportTable(data.file("Crysprin.db"), "Amort");
    ASSERT_TRUE(amort.has_value());
    ASSERT_EQ(amort->rows.size(), 120u); // the year's row went first
    // The Year column numbers the months here, running 1 to 120 without starting again after 12.
    for (std::size_t i = 0; i < amort->rows.size(); ++i)
        EXPECT_EQ(number(cell(*amort, i, "Year")), static_cast<double>(i + 1));
    EXPECT_NEAR(number(cell(*amort, 119, "Required")), 0, 1e-6);
    const int count = pages(monthly, data);
    // At least three pages are required so that the heading check below really covers continuation
    // pages, not just the first.
    ASSERT_GE(count, 3);
    for (int p = 1; p <= count; ++p) {
        const std::string text = pageText(monthly, p, data);
        for (const char* heading : {"Amortisation by Month", "Capital", "Interest", "Balance"})
            EXPECT_NE(text.find(heading), std::string::npos) << "page " << p << " lacks " << heading;
    }
    EXPECT_NE(pageText(monthly, 1, data).find("1 321.51"), std::string::npos); // the repayment
    EXPECT_NE(pageText(monthly, count, data).find("120"), std::string::npos);

    // Without the schedule the Amort rows and the Loans row's YearMon stay as they were.
    ASSERT_EQ(print("loans", R"({"principal": 5000, "period": 12, "rate": 10, "schedule": "none"})",
                    data.file("plain.pdf"), data, out),
              0);
    loans = gx::readReportTable(data.file("Crysprin.db"), "Loans");
    EXPECT_EQ(std::get<std::string>(cell(*loans, 0, "YearMon")), "Month");
    // The new principal proves that this print did rewrite the Loans row, so the "Month" above was
    // kept through a write.
    EXPECT_EQ(number(cell(*loans, 0, "Num1")), 5000);
    EXPECT_EQ(gx::readReportTable(data.file("Crysprin.db"), "Amort")->rows.size(), 120u);

    // A zero among the four values: nothing printed.
    EXPECT_EQ(
        print("loans", R"({"principal": 5000, "period": 12, "rate": 0})", data.file("none.pdf"), data, out),
        1);
    EXPECT_FALSE(fs::exists(data.file("none.pdf")));
}

TEST(LoansPrint, EveryModeWithAndWithoutTheSchedule) {
    Folder data;
    std::string out;
    // One loan seen from four sides: 100000 over 24 months at 10 % is repaid at 4614.49 a month,
    // and each entry leaves out the value its mode solves for. The braces are missing so that the
    // schedule can be added below, and the order must match modes.
    const char* const loans[] = {
        R"("mode": "Monthly repayment", "principal": 100000, "period": 24, "rate": 10)",
        R"("mode": "Principal amount", "period": 24, "rate": 10, "repayment": 4614.49)",
        R"("mode": "Repayment period", "principal": 100000, "rate": 10, "repayment": 4614.49)",
        R"("mode": "Interest rate", "principal": 100000, "period": 24, "repayment": 4614.49)",
    };
    const char* const modes[] = {"Monthly repayment", "Principal amount", "Repayment period", "Interest rate"};
    for (int i = 0; i < 4; ++i)
        for (const char* schedule : {"none", "annual"}) {
            SCOPED_TRACE(std::string(modes[i]) + ", schedule " + schedule);
            const std::string pdf = data.file("mode.pdf");
            // The rounds share one file name; without this, a print that wrote nothing would be
            // judged by the PDF of the round before.
            fs::remove(pdf);
            ASSERT_EQ(print("loans", std::string("{") + loans[i] + ", \"schedule\": \"" + schedule + "\"}", pdf,
                            data, out),
                      0)
                << out;
            const std::string text = pageText(pdf, 1, data);
            EXPECT_NE(text.find(std::string("Calculate mode: ") + modes[i]), std::string::npos) << text;
            EXPECT_NE(text.find("Principal amount"), std::string::npos) << text;
            // Compares two truths, so the heading must be there for "annual" and absent for
            // "none". Empty text would satisfy the second case, but the two checks above already
            // fail on it.
            EXPECT_EQ(text.find("Amortisation by Year") != std::string::npos, std::string(schedule) == "annual")
                << text;
        }
}

TEST(LoansPrint, LoanBusterRowAndPdf) {
    Folder data;
    std::string out;
    const std::string pdf = data.file("buster.pdf");
    ASSERT_EQ(print("loan-buster", R"({"principal": 100000, "period": 240, "rate": 10, "extra": 100})", pdf,
                    data, out),
              0)
        << out;
    auto t = gx::readReportTable(data.file("Crysprin.db"), "BondBust");
    ASSERT_TRUE(t && t->rows.size() == 1);
    EXPECT_EQ(number(cell(*t, 0, "Period")), 240);
    // Adding 100 to the repayment of 965.02 would clear the loan in about 183.8 months. The row
    // holds 183 whole months, which takes 1067.01 a month, so the extra comes out as 101.99 and
    // not the 100 asked for.
    EXPECT_EQ(number(cell(*t, 0, "Xper")), 183);
    EXPECT_NEAR(number(cell(*t, 0, "XtraPay")), 101.99, 1e-9);
    EXPECT_NEAR(number(cell(*t, 0, "MonRep")), 965.021645074009, 1e-9);
    // The saving is the total paid over 240 months less the total over 183, about 231605.19 -
    // 195263.13 = 36342.06, the figure looked for on the page below. Both sides are large
    // products, hence the wider tolerance.
    EXPECT_NEAR(number(cell(*t, 0, "XTotSavings")),
                240 * number(cell(*t, 0, "MonRep")) - 183 * number(cell(*t, 0, "XMonRep")), 1e-6);
    EXPECT_EQ(pages(pdf, data), 1);
    const std::string text = pageText(pdf, 1, data);
    for (const char* figure : {"183 months", "240 months", "101.99", "965.02", "1 067.01", "36 342.06"})
        EXPECT_NE(text.find(figure), std::string::npos) << figure << " not in:\n" << text;

    // No principal: nothing printed.
    EXPECT_EQ(print("loan-buster", R"({"period": 240, "rate": 10})", data.file("none.pdf"), data, out), 1);
    EXPECT_FALSE(fs::exists(data.file("none.pdf")));
}

} // namespace
#endif
