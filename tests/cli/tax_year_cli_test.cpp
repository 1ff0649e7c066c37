// --year and `years` on the command line: the published cases per year as a user runs them, a
// year without its cost scale refused with exit 1, and a malformed year file in the user's data
// folder named (exit 2 when asked for) while the other years keep working.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// The code stays -1 unless the run ended with an ordinary exit. No test expects -1, so a run that
// was cut short cannot pass for a refusal.
struct CliRun {
    int code = -1;
    std::string out, err;
};

// A temporary directory that lasts as long as the object. Hand it on by reference: the destructor
// of a copy would remove the directory while the first object still uses it.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp writes the unique name over the six X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/gx-cli-years-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~Folder() {
        // The error_code overload keeps remove_all from throwing out of a destructor, which would
        // end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A file that cannot be opened reads as an empty string, so a run that wrote nothing shows up as a
// failed search in the test and not as an error here.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// grossup-cli (the built one, or a copy at `exe`) with `args`, `input` on standard input, the
// stores in `data`.
CliRun cli(const std::string& args, const std::string& input, const Folder& data, const std::string& exe = GROSSUP_CLI) {
    // The redirected streams get a folder of their own, so a test that looks into `data` finds no
    // stray files there. The folder goes on return, which is why both outputs are read into
    // strings first.
    Folder io;
    // The unnamed stream closes at the end of this statement, so the input is fully written before
    // the shell opens it.
    std::ofstream(io.path / "in") << input;
    // Paths are in single quotes, but `args` goes to the shell bare, so that it splits into words
    // and may carry quoted paths of its own, as the --pdf and --svg calls do. A path with a single
    // quote in it would break the command.
    const std::string cmd = "GROSSUP_DATA_DIR='" + data.path.string() + "' '" + exe + "' " + args + " <'" +
                            (io.path / "in").string() + "' >'" + (io.path / "out").string() + "' 2>'" +
                            (io.path / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    CliRun r;
    // std::system returns a wait status, not the exit code, so the code has to be unpacked before
    // a test can compare it with 0, 1 or 2.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(io.path / "out");
    r.err = slurp(io.path / "err");
    return r;
}

} // namespace

TEST(TaxYearCli, PublishedCasesPerYear) {
    Folder data;
    struct Case {
        const char* args;
        const char* input;
        const char* wanted;
    };
    // The wanted text is searched for in the raw output, so the space after the colon and the ".0"
    // count too. In 2027 the same 500000 gives 98417 at age 40, 88652 at 70 and 85403 at 80. For
    // age 40 the 2026 year and the default year give the same 100272.
    const Case cases[] = {
        {"calc rozuzeze --year 2027", R"({"taxableIncome": 500000, "age": 40})", "\"taxCommitment\": 98417.0"},
        {"calc rozuzeze --year 2027", R"({"taxableIncome": 500000, "age": 70})", "\"taxCommitment\": 88652.0"},
        {"calc rozuzeze --year 2027", R"({"taxableIncome": 500000, "age": 80})", "\"taxCommitment\": 85403.0"},
        {"calc rozuzeze --year 2026", R"({"taxableIncome": 500000, "age": 40})", "\"taxCommitment\": 100272.0"},
        {"calc rozuzeze", R"({"taxableIncome": 500000, "age": 40})", "\"taxCommitment\": 100272.0"},
        {"calc monthly --year 2027", R"({"age": 40, "salary": 30000})", "\"totalTaxDeduction\": 4681.0"},
        {"calc monthly --year 2026", R"({"age": 40, "salary": 30000})", "\"totalTaxDeduction\": 4783.08"},
        {"calc car-allowance --year 2026",
         R"({"vehicleValue": 250000, "allowance": 120000, "closeKm": 30000, "businessKm": 12000})",
         "\"fixedCost\": 87497.0"},
        // A date of the 2027 year is inside the 2027 edits' range.
        {"calc monthly --year 2027", R"({"age": 40, "salary": 30000, "startDate": "01/02/2027", "endDate": "28/02/2027"})",
         "\"days\": 28"},
    };
    for (const Case& c : cases) {
        CliRun r = cli(c.args, c.input, data);
        EXPECT_EQ(r.code, 0) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find(c.wanted), std::string::npos) << c.args << " " << c.input << ":\n" << r.out;
    }
    // The same 2027 date is outside the default year.
    CliRun outside = cli("calc monthly", R"({"startDate": "01/02/2027"})", data);
    // Without --year the range is that of the default year, which ends on 28/02/2025, so February
    // 2027 is refused as a bad input and the message names the field.
    EXPECT_EQ(outside.code, 2);
    EXPECT_NE(outside.err.find("startDate"), std::string::npos) << outside.err;
}

TEST(TaxYearCli, VehicleFiguresOfTheYearOrARefusal) {
    Folder data;
    const std::string allowance = R"({"vehicleValue": 950000, "allowance": 120000, "closeKm": 30000, "businessKm": 12000})";
    CliRun y2027 = cli("calc car-allowance --year 2027", allowance, data);
    EXPECT_EQ(y2027.code, 0) << y2027.out << y2027.err;
    // With exceptions turned off, bad JSON comes back as a discarded value. That is not an object,
    // so the next assertion stops the test before value() is called, which throws on anything but
    // an object.
    const auto shown = nlohmann::json::parse(y2027.out, nullptr, false);
    ASSERT_TRUE(shown.is_object()) << y2027.out;
    // The fallback 0.0 makes a missing key fail the comparison.
    EXPECT_EQ(shown.value("fixedCost", 0.0), 237679) << y2027.out;
    EXPECT_NEAR(shown.value("maintenanceRate", 0.0), 126.9, 1e-9) << y2027.out; // the open top band's

    // A user's year whose vehicle figures are not published yet refuses the deemed-cost method.
    std::string text = slurp(fs::path(GROSSUP_CLI).parent_path() / "taxyears" / "2027.json");
    // Everything from the companyCar key to the end of the file is cut off and the object is
    // closed again with the two placeholder texts. The edit relies on these vehicle figures
    // standing last: a key placed after them in 2027.json would be lost from the copy.
    text = text.substr(0, text.find("\"companyCar\"")) +
           "\"companyCar\": \"not published\", \"vehicleCostScale\": \"not published\"}\n";
    // The copy becomes a year of its own by moving its number and both its dates on by three
    // years. Only the first occurrence of each text is changed, and if one is missing, replace
    // throws on the npos position, so a new layout of the file fails the test here.
    for (auto [from, to] : {std::pair{"\"year\": 2027", "\"year\": 2030"}, {"01/03/2026", "01/03/2029"},
                            {"28/02/2027", "28/02/2030"}})
        text.replace(text.find(from), std::string(from).size(), to);
    fs::create_directory(data.path / "taxyears");
    std::ofstream(data.path / "taxyears" / "2030.json") << text;
    CliRun r = cli("calc car-allowance --year 2030", allowance, data);
    // This refusal is exit 1 with its message on standard output, unlike the exit 2 and standard
    // error of a year that is unknown or unreadable.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("2030.json"), std::string::npos) << r.out;
    // The year is still listed with its dates, since its file can be read and just lacks the
    // vehicle figures.
    CliRun years = cli("years", "", data);
    EXPECT_NE(years.out.find("2030  01/03/2029 - 28/02/2030"), std::string::npos) << years.out;
}

// The delivered default year's file damaged or gone, with a fresh data folder: the other years
// still work and the settings store is made from the first year that could be read; a run
// refused for want of its year leaves no store behind.
TEST(TaxYearCli, ADamagedDefaultYearFileLeavesTheOthersUsable) {
    // The delivered year files lie in taxyears/ beside the program, so a copied program with its
    // own taxyears/ can be given damaged files without touching the built ones.
    const fs::path built = fs::path(GROSSUP_CLI).parent_path();
    struct Case {
        const char* what;
        const char* file2025; // nullptr: no file
        bool others;          // 2026 and 2027 delivered
    };
    const Case cases[] = {
        {"2025 broken", R"({"year": 2025, "rateTable": [)", true},
        {"2025 missing", nullptr, true},
        {"no year readable", R"({"year": 2025)", false},
    };
    for (const Case& c : cases) {
        Folder program, data;
        fs::copy_file(GROSSUP_CLI, program.path / "grossup-cli");
        fs::create_directory(program.path / "taxyears");
        if (c.file2025)
            std::ofstream(program.path / "taxyears" / "2025.json") << c.file2025;
        if (c.others)
            for (const char* y : {"2026.json", "2027.json"})
                fs::copy_file(built / "taxyears" / y, program.path / "taxyears" / y);
        // Each case asks for 2026, never for the damaged year itself. What is tested is whether
        // 2025 being unreadable gets in the way of another year.
        const CliRun r = cli("calc monthly --year 2026", R"({"age": 40, "salary": 30000})", data,
                             (program.path / "grossup-cli").string());
        if (c.others) {
            EXPECT_EQ(r.code, 0) << c.what << ": " << r.out << r.err;
            EXPECT_NE(r.out.find("\"uifEmployee\": 177.12"), std::string::npos) << c.what << ": " << r.out;
            // file_size throws when the file does not exist, so this line checks both that the
            // store was made and that something was written to it.
            EXPECT_GT(fs::file_size(data.path / "Settings.db"), 0u) << c.what;
        } else {
            EXPECT_EQ(r.code, 2) << c.what << ": " << r.out << r.err;
            // The message has to name the year that was asked for, although the one file present
            // is that of 2025.
            EXPECT_NE(r.err.find("2026"), std::string::npos) << c.what << ": " << r.err;
            EXPECT_FALSE(fs::exists(data.path / "Settings.db")) << c.what;
        }
    }
}

TEST(TaxYearCli, UnknownYearAndMalformedYearFile) {
    Folder data;
    CliRun unknown = cli("calc monthly --year 2024", "{}", data);
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("--year: value '2024'"), std::string::npos) << unknown.err;
    // The refusal also lists the years that can be chosen, so adding a delivered year may change
    // this text.
    EXPECT_NE(unknown.err.find("2025, 2026, 2027"), std::string::npos) << unknown.err;

    // The JSON breaks off inside an array, so the file fails at parsing, before any of its figures
    // could be looked at.
    fs::create_directory(data.path / "taxyears");
    std::ofstream(data.path / "taxyears" / "2030.json") << R"({"year": 2030, "rateTable": [)";
    CliRun years = cli("years", "", data);
    // The listing does both: the good years go to standard output as usual, while the bad file is
    // reported on standard error and turns the exit code into 2.
    EXPECT_EQ(years.code, 2);
    EXPECT_NE(years.out.find("2027  01/03/2026 - 28/02/2027"), std::string::npos) << years.out;
    EXPECT_EQ(years.out.find("not published"), std::string::npos) << years.out;
    EXPECT_NE(years.err.find("2030.json: file: not JSON"), std::string::npos) << years.err;

    CliRun asked = cli("calc monthly --year 2030", "{}", data);
    EXPECT_EQ(asked.code, 2);
    EXPECT_NE(asked.err.find("2030.json: file: not JSON"), std::string::npos) << asked.err;
    // The other years work as before.
    CliRun other = cli("calc monthly --year 2027", R"({"age": 40, "salary": 30000})", data);
    EXPECT_EQ(other.code, 0) << other.err;
    EXPECT_NE(other.out.find("4681.0"), std::string::npos) << other.out;
}

// A year with a 29 February added as a user adds a year (its file in taxyears/ of the data
// folder): the test year of tests/taxyears, the 2027 figures under the dates of the 2028 tax year.
TEST(TaxYearCli, AYearWith29FebruaryCountsItsOwnDays) {
    Folder data;
    fs::create_directory(data.path / "taxyears");
    fs::copy_file(GROSSUP_TEST_YEARS_DIR "/2028.json", data.path / "taxyears" / "2028.json");
    struct Case {
        const char* args;
        // A std::string and not a const char*, because some rows build their input by adding to
        // `allowance`.
        std::string input;
        const char* key; // a JSON pointer into the output
        double wanted;
    };
    const char* const car = R"({"actual3802": 117000, "cars": [{"regNumber": "CA 1", "price": 300000, "maintenancePlan": true}]})";
    // The closing brace is left off on purpose: a row adds either "}" or a start date and then the
    // brace.
    const std::string allowance = R"({"vehicleValue": 250000, "allowance": 120000, "closeKm": 30000, "businessKm": 12000)";
    // From 15 to 29 February is 15 days with both ends counted, so the full-month 4421 becomes
    // 4421 × 15 / 29, about 2286.72. The fixed rate is in cents per kilometre: 98689 over 30000 km
    // is 328.9633. From 1 September 182 of the 366 days are left, which brings the cost to about
    // 49074.86 and the rate to 163.58.
    const Case cases[] = {
        {"calc monthly --year 2028", R"({"age": 40, "salary": 30000, "startDate": "01/02/2028", "endDate": "29/02/2028"})",
         "/days", 29},
        {"calc monthly --year 2028", R"({"age": 40, "salary": 30000, "startDate": "01/02/2028", "endDate": "29/02/2028"})",
         "/totalTaxDeduction", 4681},
        {"calc monthly --year 2028", R"({"age": 40, "salary": 15000, "startDate": "15/02/2028", "endDate": "29/02/2028"})",
         "/taxLiability", 4421.0 * 15 / 29},
        {"calc annual --year 2028", R"({"age": 40, "salary": 360000})", "/days", 366},
        {"calc annual --year 2028", R"({"age": 40, "salary": 360000})", "/taxLiability", 56172},
        {"calc company-car --year 2028", car, "/cars/0/daysOfUse", 366},
        {"calc company-car --year 2028", car, "/cars/0/irp53802", 117000},
        {"calc company-car --year 2028", car, "/cars/0/trueInclusion", 117000},
        {"calc car-allowance --year 2028", allowance + "}", "/days", 366},
        {"calc car-allowance --year 2028", allowance + "}", "/fixedCost", 98689},
        {"calc car-allowance --year 2028", allowance + "}", "/fixedRate", 328.9633},
        {"calc car-allowance --year 2028", allowance + R"(, "startDate": "01/09/2027"})",
         "/fixedRate", 163.5828},
    };
    for (const Case& c : cases) {
        CliRun r = cli(c.args, c.input, data);
        ASSERT_EQ(r.code, 0) << c.args << " " << c.input << ": " << r.out << r.err;
        const nlohmann::json out = nlohmann::json::parse(r.out, nullptr, false);
        const nlohmann::json::json_pointer at(c.key);
        // The pointer is checked first because operator[] on a const value must be given an
        // element that exists.
        ASSERT_TRUE(!out.is_discarded() && out.contains(at)) << c.args << ": " << r.out;
        EXPECT_NEAR(out[at].get<double>(), c.wanted, 1e-6) << c.args << " " << c.input << " " << c.key;
    }

    // The command line's dates end where the year does.
    CliRun years = cli("years", "", data);
    EXPECT_NE(years.out.find("2028  01/03/2027 - 29/02/2028"), std::string::npos) << years.out;
    // 1 March 2028 is the first day after the year, so this pins the upper end of the range.
    CliRun after = cli("calc monthly --year 2028", R"({"endDate": "01/03/2028"})", data);
    EXPECT_EQ(after.code, 2);
    EXPECT_NE(after.err.find("endDate"), std::string::npos) << after.err;
    // 29/02/2028 is a real date, but it lies outside the 2027 year and is refused there even
    // though the added 2028 file is in the folder.
    CliRun otherYear = cli("calc monthly --year 2027", R"({"endDate": "29/02/2028"})", data);
    EXPECT_EQ(otherYear.code, 2);
    EXPECT_NE(otherYear.err.find("endDate"), std::string::npos) << otherYear.err;
}
#ifndef GROSSUP_NO_PRINT
namespace {

// The text of a PDF as pdftotext gives it, one run of spaces kept as one.
std::string pdfText(const fs::path& pdf) {
    Folder io;
    const std::string cmd =
        "pdftotext '" + pdf.string() + "' '" + (io.path / "text").string() + "' 2>/dev/null";
    // A failed conversion gives an empty text. That would satisfy any list of absent texts, so
    // each printout case also names texts that must be shown.
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::string text = slurp(io.path / "text"), squeezed;
    // A newline becomes a space, so the last word of one line and the first of the next stay
    // apart.
    for (char c : text)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' '))
            squeezed += c == '\n' ? ' ' : c;
    return squeezed;
}

} // namespace

// Each printout worked in a year shows that year in its title lines and dates, never the
// default year's heading; the default year's printouts are as they always were.
TEST(TaxYearCli, EveryPrintoutNamesItsYear) {
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    struct Case {
        const char* args;
        const char* input;
        std::vector<const char*> shown, absent;
    };
    const char* rozuzeze = R"({"taxableIncome": 500000, "age": 40})";
    const char* car = R"({"actual3802": 117000, "cars": [{"regNumber": "CA 1", "price": 300000, "maintenancePlan": true}]})";
    const char* allowance = R"({"vehicleValue": 250000, "allowance": 120000, "closeKm": 30000, "businessKm": 12000})";
    const char* package = R"({"age": 40, "target": 20000})";
    // The absent "2024" catches a heading or date left over from the default year. Without --year,
    // rozuzeze and company-car still print a "Tax year" line, while car-allowance and
    // grossup-monthly must not.
    const Case cases[] = {
        {"print rozuzeze --year 2027", rozuzeze, {"Tax year 1 March 2026 to 28 February 2027", "98 417.00"}, {"2024"}},
        {"print rozuzeze", rozuzeze, {"Tax year 1 March 2024 to 28 February 2025", "100 272.00"}, {"2026", "2027"}},
        {"print company-car --year 2026", car,
         {"Tax year 1 March 2025 to 28 February 2026", "01/03/2025", "28/02/2026", "117 000"}, {"2024"}},
        {"print company-car --year 2026", R"({"cars": []})",
         {"Tax year 1 March 2025 to 28 February 2026", "The register holds no car."}, {"2024"}},
        {"print company-car", car, {"Tax year 1 March 2024 to 28 February 2025", "01/03/2024"}, {"2026"}},
        {"print car-allowance --year 2026", allowance,
         {"Tax year 1 March 2025 to 28 February 2026", "01/03/2025", "87 497.00"}, {"2024"}},
        {"print car-allowance", allowance, {"Travel allowance: deduction claim", "01/03/2024"}, {"Tax year"}},
        {"print grossup-monthly --year 2027", package,
         {"Grossup Salary Package Calculation : Monthly", "Tax year 1 March 2026 to 28 February 2027", "2026/2027"},
         {"2024"}},
        {"print forward-annual --year 2026", R"({"age": 40, "target": 360000})",
         {"ZidurevAva Salary Package Calculation : Annual", "Tax year 1 March 2025 to 28 February 2026", "2025/2026"},
         {"2024"}},
        {"print grossup-monthly", package, {"Grossup Salary Package Calculation : Monthly", "2024/2025"}, {"Tax year"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " " + c.input);
        Folder data;
        const fs::path pdf = data.path / "out.pdf";
        CliRun r = cli(std::string(c.args) + " --pdf '" + pdf.string() + "'", c.input, data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        const std::string text = pdfText(pdf);
        for (const char* s : c.shown)
            EXPECT_NE(text.find(s), std::string::npos) << s << " not in:\n" << text;
        for (const char* s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << s << " in:\n" << text;
    }
}

// chart takes --year as calc and print do: the salary-package and RozuzEze pictures are worked in
// that year and name it; the default year's pictures are as they were.
TEST(TaxYearCli, ChartTakesTheYear) {
    struct Case {
        const char* args;
        const char* input;
        std::vector<const char*> shown, absent;
        int code;
    };
    const char* rozuzeze = R"({"taxableIncome": 500000, "age": 40})";
    // The picture's amount is not the taxCommitment of calc: for this input in 2027 it is 116 237
    // against 98 417. The option may also stand before the picture's name. In the last row --year
    // has no value of its own, and the word that follows it is the --svg added below.
    const Case cases[] = {
        {"chart rozuzeze --year 2027", rozuzeze, {"RozuzEze - 2027 tax year", "R 116 237.00"}, {"117 507"}, 0},
        {"chart --year 2026 rozuzeze", rozuzeze, {"RozuzEze - 2026 tax year", "R 117 507.00"}, {}, 0},
        {"chart rozuzeze", rozuzeze, {"RozuzEze", "R 117 507.00"}, {"tax year"}, 0},
        {"chart grossup-monthly --year 2027", R"({"age": 40, "target": 20000})",
         {"Grossup : Monthly Calculation - 2027 tax year"}, {}, 0},
        {"chart rozuzeze --year 2024", rozuzeze, {}, {}, 2},
        {"chart rozuzeze --year", rozuzeze, {}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Folder data;
        const fs::path svg = data.path / "picture.svg";
        CliRun r = cli(std::string(c.args) + " --svg '" + svg.string() + "'", c.input, data);
        ASSERT_EQ(r.code, c.code) << r.out << r.err;
        // A refused call has to name the option and leave no picture behind, and there is then no
        // file to search.
        if (c.code != 0) {
            EXPECT_NE(r.err.find("--year"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(svg));
            continue;
        }
        const std::string text = slurp(svg);
        for (const char* s : c.shown)
            EXPECT_NE(text.find(s), std::string::npos) << s;
        for (const char* s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << s;
    }
}
#endif
