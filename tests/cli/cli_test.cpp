// grossup-cli run as a user runs it: a process with its own data folder, its exit code, its
// standard output and standard error, and what it leaves in the data folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/case_table.h"
#include "calc/calculator_io.h"
#include "store/report_store.h"
#include "store/settings_store.h"

namespace fs = std::filesystem;
using gx::cases::Case;
using json = nlohmann::json;

namespace {

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "grossup-cli-XXXXXX").string();
        char* p = ::mkdtemp(t.data());
        if (p)
            path_ = p;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    bool empty() const { return fs::is_empty(path_); }
    std::string listing() const {
        std::string s;
        for (const auto& e : fs::directory_iterator(path_))
            s += e.path().filename().string() + " ";
        return s;
    }

private:
    fs::path path_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a program with standard input from `input`, GROSSUP_DATA_DIR set to dataDir.
Outcome runProgram(const std::vector<std::string>& args, const std::string& input,
                   const std::string& dataDir) {
    TempDir io;
    const std::string in = io.file("stdin"), out = io.file("stdout"), err = io.file("stderr");
    writeFile(in, input);
    pid_t pid = ::fork();
    if (pid == 0) {
        int fi = ::open(in.c_str(), O_RDONLY);
        int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fi, 0);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        if (dataDir.empty())
            ::unsetenv("GROSSUP_DATA_DIR");
        else
            ::setenv("GROSSUP_DATA_DIR", dataDir.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

Outcome cli(std::vector<std::string> args, const std::string& input, const TempDir& data) {
    args.insert(args.begin(), GROSSUP_CLI);
    return runProgram(args, input, data.path().string());
}

// Exactly one line, ending in a newline.
bool oneLine(const std::string& s) {
    return !s.empty() && s.back() == '\n' && s.find('\n') == s.size() - 1;
}

// The expectations every usage error shares: code 2, one line naming `key` on standard error,
// nothing on standard output, nothing in the data folder.
void expectUsage(const Outcome& r, const TempDir& data, const std::string& key) {
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_TRUE(oneLine(r.err)) << "stderr: [" << r.err << "]";
    EXPECT_EQ(r.err.rfind(key + ":", 0), 0u) << "stderr does not begin with the key " << key << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(data.empty()) << "written: " << data.listing();
}

// A CSV parser for the tests' own outputs (quotes, doubled quotes, LF or CRLF).
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !row.empty()) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// ---- every case of every table, through the binary ----

const std::vector<Case>& allCases() {
    static const std::vector<Case> cases = gx::cases::loadCases(GROSSUP_CASES_DIR);
    return cases;
}

class CliCaseTable : public testing::TestWithParam<std::size_t> {};

TEST_P(CliCaseTable, CalcGivesTheListedResult) {
    const Case& c = allCases()[GetParam()];
    SCOPED_TRACE(gx::cases::describe(c));
    ASSERT_TRUE(c.problem.empty()) << c.problem;
    TempDir data, work;
    const std::string input = work.file("input.json");
    writeFile(input, c.input.dump());
    Outcome r = cli({"calc", c.calculator, "--input", input}, "", data);

    if (c.usage) {
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(data.empty()) << "written: " << data.listing();
        // The line names a key of the input (or a key inside one of its objects).
        const std::string named = r.err.substr(0, r.err.find(':'));
        const std::string top = named.substr(0, named.find('.'));
        EXPECT_TRUE(c.input.contains(top)) << "names no key of the input: " << r.err;
        return;
    }
    json out = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << "stdout is not JSON: " << r.out << r.err;
    if (c.error) {
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(out, json({{"error", *c.error}}));
        return;
    }
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const std::string diff = gx::cases::compare(*c.output, out, c.tolerance);
    EXPECT_TRUE(diff.empty()) << diff;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliCaseTable, testing::Range<std::size_t>(0, allCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return gx::cases::testName(allCases()[info.param], info.param);
                         });

// ---- bad input: exit 2, one line naming the key, nothing written ----

struct BadInput {
    const char* what;
    const char* calculator;
    const char* input;
    const char* key;   // the line begins with this key
    const char* shows; // and shows this value
};

class CliBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(CliBadInput, RefusedBeforeAnythingIsWritten) {
    const BadInput& b = GetParam();
    TempDir data;
    Outcome r = cli({"calc", b.calculator}, b.input, data);
    expectUsage(r, data, b.key);
    EXPECT_NE(r.err.find(std::string("'") + b.shows + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("allowed: "), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Usage, CliBadInput,
    testing::Values(
        BadInput{"malformed JSON", "rozuzeze", "{\"taxableIncome\": 1", "input", "{\"taxableIncome\": 1"},
        BadInput{"not an object", "tax", "[1, 2]", "input", "[1,2]"},
        BadInput{"empty input", "tax", "", "input", ""},
        BadInput{"unknown key", "rozuzeze", "{\"income\": 5}", "income", "5"},
        BadInput{"wrong type", "rozuzeze", "{\"age\": \"forty\"}", "age", "forty"},
        BadInput{"above the edit's range", "rozuzeze", "{\"age\": 120}", "age", "120"},
        BadInput{"below the edit's range", "rozuzeze", "{\"taxableIncome\": -5}", "taxableIncome", "-5"},
        BadInput{"decimals in a whole-number edit", "rozuzeze", "{\"age\": 40.5}", "age", "40.5"},
        BadInput{"settings key out of range", "monthly", "{\"employeeUIF\": 100.5}", "employeeUIF", "100.5"},
        BadInput{"inclusion rate other than 0.8 or 0.2", "monthly", "{\"travelInclusionRate\": 0.5}",
                 "travelInclusionRate", "0.5"},
        BadInput{"not a calendar date", "monthly", "{\"startDate\": \"31/02/2024\"}", "startDate",
                 "31/02/2024"},
        BadInput{"date after the tax year", "monthly", "{\"endDate\": \"01/03/2025\"}", "endDate",
                 "01/03/2025"},
        BadInput{"date in another form", "monthly", "{\"startDate\": \"2024-03-01\"}", "startDate",
                 "2024-03-01"},
        BadInput{"date as a number", "monthly", "{\"startDate\": 45352}", "startDate", "45352"}),
    [](const testing::TestParamInfo<BadInput>& info) {
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

struct BadCall {
    const char* what;
    std::vector<std::string> args;
    const char* key;
};

TEST(CliUsage, BadCommandLinesAreRefusedWithOneLine) {
    const std::vector<BadCall> calls = {
        {"no command", {}, "command"},
        {"unknown command", {"compute", "tax"}, "command"},
        {"unknown calculator", {"calc", "hourly"}, "NAME"},
        {"no calculator", {"calc"}, "NAME"},
        {"missing input file", {"calc", "tax", "--input", "/nonexistent/in.json"}, "--input"},
        {"--input without a file", {"calc", "tax", "--input"}, "--input"},
        {"unknown option", {"calc", "tax", "--fast"}, "argument"},
        {"second calculator", {"batch", "tax", "rozuzeze"}, "argument"},
        {"unknown language", {"print", "rozuzeze", "--language", "fr", "--pdf", "x.pdf"}, "--language"},
        {"print without --pdf", {"print", "rozuzeze", "--language", "en"}, "--pdf"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        TempDir data;
        Outcome r = cli(c.args, "{}", data);
        expectUsage(r, data, c.key);
    }
}

// ---- the stores ----

TEST(CliSettings, KeysLeftOutComeFromTheSetupRow) {
    TempDir data, work;
    gx::Settings s;
    s.UIFLimit = 5000;
    s.EmployeeUIF = 2;
    ASSERT_TRUE(gx::saveSettings(data.file("Settings.db"), s, gx::taxWindowColumns()).ok);

    // The store's limit and rate apply when the keys are left out, and the keys override them.
    Outcome fromStore = cli({"calc", "monthly"}, R"({"age": 40, "salary": 30000})", data);
    ASSERT_EQ(fromStore.code, 0) << fromStore.err;
    Outcome given =
        cli({"calc", "monthly"}, R"({"age": 40, "salary": 30000, "uifLimit": 5000, "employeeUIF": 2})", data);
    ASSERT_EQ(given.code, 0) << given.err;
    Outcome delivered = cli({"calc", "monthly"},
                            R"({"age": 40, "salary": 30000, "uifLimit": 17712, "employeeUIF": 1})", data);
    ASSERT_EQ(delivered.code, 0) << delivered.err;
    EXPECT_EQ(json::parse(fromStore.out), json::parse(given.out));
    EXPECT_NE(json::parse(fromStore.out)["uifEmployee"], json::parse(delivered.out)["uifEmployee"]);
    EXPECT_DOUBLE_EQ(json::parse(fromStore.out)["uifEmployee"].get<double>(), 5000 * 2 / 100.0);
}

TEST(CliSettings, StoreNoticeGoesToStandardErrorOnly) {
    TempDir data;
    Outcome r = cli({"calc", "tax"}, R"({"taxableIncome": 370500})", data);
    ASSERT_EQ(r.code, 0);
    EXPECT_FALSE(json::parse(r.out, nullptr, false).is_discarded()) << r.out;
    EXPECT_NE(r.err.find("Settings.db"), std::string::npos) << "a new store is announced: " << r.err;
    EXPECT_TRUE(fs::exists(data.file("Settings.db")));
}

// ---- print ----

#ifndef GROSSUP_NO_PRINT
TEST(CliPrint, RozuzezeWritesItsRowAndAOnePagePdf) {
    TempDir data, work;
    const std::string pdf = work.file("rozuzeze.pdf");
    Outcome r = cli({"print", "rozuzeze", "--language", "af", "--pdf", pdf},
                    R"({"taxableIncome": 370500, "age": 40})", data);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");

    std::string error;
    auto table = gx::readReportTable(data.file("Crysprin.db"), "darorud", &error);
    ASSERT_TRUE(table.has_value()) << error;
    ASSERT_EQ(table->rows.size(), 1u);
    auto column = [&](const std::string& name) -> double {
        for (std::size_t i = 0; i < table->columns.size(); ++i)
            if (table->columns[i] == name) {
                const auto& v = table->rows[0][i];
                if (auto* d = std::get_if<double>(&v))
                    return *d;
                if (auto* n = std::get_if<std::int64_t>(&v))
                    return static_cast<double>(*n);
            }
        ADD_FAILURE() << "no number in column " << name;
        return -1;
    };
    EXPECT_EQ(column("AGE"), 40);
    EXPECT_EQ(column("TAXINCOME"), 370500);
    EXPECT_EQ(column("TAXTOPAY"), 42678);
    EXPECT_EQ(column("MARGRATE"), 26);
    EXPECT_EQ(column("PORTION"), 34684);
    EXPECT_EQ(column("TOTTAX"), 77362);
    EXPECT_EQ(column("REBATE"), 17235);
    EXPECT_EQ(column("TAXCOM4"), 60127);
    EXPECT_DOUBLE_EQ(column("TAXCOM4/2"), 60127.0 / 12);

    Outcome info = runProgram({"/usr/bin/pdfinfo", pdf}, "", "");
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
    ASSERT_EQ(text.code, 0) << text.err;
    for (const char* figure : {"370 500.00", "42 678.00", "34 684.00", "77 362.00", "17 235.00", "60 127.00",
                               "5 010.58", "20.9", "16.2"})
        EXPECT_NE(text.out.find(figure), std::string::npos) << figure << " not in:\n" << text.out;
}

// The printouts whose Print button writes their row first: each row as the model holds it,
// and the figures on the page.
struct FinancePrintCase {
    const char* calculator;
    const char* input;
    const char* table;
    std::vector<std::pair<const char*, double>> columns;
    std::vector<const char*> figures;
};

class CliFinancePrint : public testing::TestWithParam<FinancePrintCase> {};

TEST_P(CliFinancePrint, WritesItsRowAndAOnePagePdf) {
    const FinancePrintCase& c = GetParam();
    TempDir data, work;
    const std::string pdf = work.file("out.pdf");
    Outcome r = cli({"print", c.calculator, "--language", "af", "--pdf", pdf}, c.input, data);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string error;
    auto table = gx::readReportTable(data.file("Crysprin.db"), c.table, &error);
    ASSERT_TRUE(table.has_value()) << error;
    ASSERT_EQ(table->rows.size(), 1u);
    for (const auto& [name, expected] : c.columns) {
        bool found = false;
        for (std::size_t i = 0; i < table->columns.size(); ++i) {
            if (table->columns[i] != name)
                continue;
            found = true;
            const auto& v = table->rows[0][i];
            const double got = std::holds_alternative<double>(v) ? std::get<double>(v)
                               : std::holds_alternative<std::int64_t>(v)
                                   ? static_cast<double>(std::get<std::int64_t>(v))
                                   : -1e300;
            EXPECT_EQ(got, expected) << name;
        }
        EXPECT_TRUE(found) << "no column " << name;
    }
    Outcome info = runProgram({"/usr/bin/pdfinfo", pdf}, "", "");
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
    ASSERT_EQ(text.code, 0) << text.err;
    for (const char* figure : c.figures)
        EXPECT_NE(text.out.find(figure), std::string::npos) << figure << " not in:\n" << text.out;
}

INSTANTIATE_TEST_SUITE_P(
    Finance, CliFinancePrint,
    testing::Values(
        FinancePrintCase{"loan-comparison",
                         R"({"amount": 100000, "rate": 10})",
                         "BondComp",
                         {{"PAmt", 100000}, {"IntRate", 10}, {"MonRep4", 965.021645074009},
                          {"IntPaid4", 131605.19481776218}, {"Total4", 231605.19481776218},
                          {"MonRep1", 2124.704471126833}, {"Total6", 315925.7652319677}},
                         {"Loan Comparison", "100 000.00", "10.000", "20 yrs.", "965.02", "131 605.19", "231 605.19",
                          "2 124.70", "877.57", "315 925.77"}},
        FinancePrintCase{"inflation",
                         R"({"presentCost": 1000, "period": 10, "rate": 6})",
                         "Inflation",
                         {{"PresCost", 1000}, {"Period", 10}, {"InflaRate", 6}, {"Ans1", 1790.8476965428536},
                          {"ANS2", 558.3947769151182}},
                         {"Projections", "1 000", "6.000", "1 791", "558"}},
        FinancePrintCase{"daily-balance",
                         R"({"capital": 100000, "startDate": "01/03/2024", "endDate": "31/03/2024", "rate": 12})",
                         "DailyBal",
                         {{"CapAmount", 100000}, {"StartDate", 45352}, {"EndDate", 45382}, {"IntRate", 12},
                          {"ANS1", 986.3013916015625}, {"ANS2", 30}},
                         {"Daily Balance Calculation", "100 000.00", "01/03/2024", "31/03/2024", "12.000", "986.30",
                          "30"}}),
    [](const testing::TestParamInfo<FinancePrintCase>& info) {
        std::string n = info.param.calculator;
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

// Where the window's Print button does nothing, the command line refuses silently and writes
// no PDF.
TEST(CliPrint, NothingToPrintIsASilentRefusal) {
    const char* const cases[][2] = {
        {"loan-comparison", R"({"amount": 100000, "rate": 0})"},
        {"inflation", R"({"presentCost": 1000000, "period": 40, "rate": 40})"},
        {"inflation", R"({"presentCost": 0, "period": 10, "rate": 6})"},
        {"daily-balance", R"({"capital": -5000, "startDate": "01/03/2024", "endDate": "31/03/2024", "rate": 12})"},
        {"daily-balance", R"({"capital": 5000, "startDate": "01/03/2024", "endDate": "01/03/2024", "rate": 12})"},
        {"daily-balance", R"({"capital": 5000, "startDate": "01/03/2024", "rate": 12})"},
    };
    for (const auto& c : cases) {
        TempDir data, work;
        const std::string pdf = work.file("out.pdf");
        Outcome r = cli({"print", c[0], "--pdf", pdf}, c[1], data);
        EXPECT_EQ(r.code, 1) << c[0] << " " << c[1] << ": " << r.out << r.err;
        EXPECT_EQ(json::parse(r.out, nullptr, false), json::parse(R"({"error": {"title": "", "message": ""}})"))
            << c[1] << ": " << r.out;
        EXPECT_FALSE(fs::exists(pdf)) << c[1];
    }
}

TEST(CliPrint, BadInputWritesNeitherStoreNorPdf) {
    TempDir data, work;
    const std::string pdf = work.file("out.pdf");
    Outcome r =
        cli({"print", "rozuzeze", "--language", "en", "--pdf", pdf}, R"({"taxableIncome": 1.5})", data);
    expectUsage(r, data, "taxableIncome");
    EXPECT_FALSE(fs::exists(pdf));

    Outcome folder = cli({"print", "rozuzeze", "--pdf", work.file("no/such/folder/out.pdf")}, "{}", data);
    expectUsage(folder, data, "--pdf");
}

TEST(CliPrint, CalculatorWithoutNameBoxRefusesAName) {
    TempDir data, work;
    Outcome r = cli({"print", "rozuzeze", "--pdf", work.file("x.pdf")}, R"({"name": "A. Person"})", data);
    expectUsage(r, data, "name");
}

// Reads one table of the store as column -> value per row.
std::vector<std::map<std::string, gx::sql::Value>> tableRows(const TempDir& data, const std::string& table) {
    std::string error;
    auto t = gx::readReportTable(data.file("Crysprin.db"), table, &error);
    EXPECT_TRUE(t.has_value()) << error;
    std::vector<std::map<std::string, gx::sql::Value>> rows;
    if (!t)
        return rows;
    for (const auto& r : t->rows) {
        std::map<std::string, gx::sql::Value> m;
        for (std::size_t i = 0; i < t->columns.size(); ++i)
            m[t->columns[i]] = r[i];
        rows.push_back(m);
    }
    return rows;
}

// A figure that is not a number: "nan", "-nan", "inf" as words, or the engine's "*".
bool showsNotANumber(const std::string& text) {
    for (const char* bad : {" nan", "-nan", "nan ", " inf", "-inf", "*"})
        if (text.find(bad) != std::string::npos)
            return true;
    return false;
}

std::string pdfText(const std::string& pdf) {
    Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
    EXPECT_EQ(text.code, 0) << text.err;
    return text.out;
}

TEST(CliPrint, CompanyCarWritesOneRowPerCarAndShowsEachCar) {
    TempDir data, work;
    const std::string pdf = work.file("compcar.pdf");
    const std::string input = R"({"actual3802": 60000, "cars": [
        {"regNumber": "CA 123", "make": "Toyota", "price": 300000, "maintenancePlan": true, "totalDistance": 30000,
         "businessDistance": 12000, "logBook": true, "sarsFuelTable": true},
        {"regNumber": "CY 99", "make": "Volkswagen", "totalDistance": 10000, "businessDistance": 4000, "logBook": true,
         "actualFuelEmployee": 9000},
        {"regNumber": "ND 7", "make": "Ford", "price": 550000, "startDate": "01/09/2024", "totalDistance": 8000}]})";
    Outcome r = cli({"print", "company-car", "--pdf", pdf}, input, data);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const auto rows = tableRows(data, "compcar");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(std::get<std::int64_t>(rows[i].at("CarNum")), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(std::get<std::int64_t>(rows[i].at("CMVMaxNum")), 3);
        EXPECT_EQ(std::get<double>(rows[i].at("Actual3802")), 60000);
    }
    EXPECT_EQ(std::get<std::string>(rows[2].at("CCStartDate")), "01/09/2024");
    EXPECT_EQ(std::get<double>(rows[2].at("CCMonths")), 181);
    // The car of price 0 prints its SARS claim as the adjustment and no true inclusion.
    EXPECT_EQ(std::get<double>(rows[1].at("TrueInclusion")), 0);
    EXPECT_EQ(std::get<double>(rows[1].at("AdjustTaxableInc")), std::get<double>(rows[1].at("SARSDeductionClaim")));
    const std::string text = pdfText(pdf);
    for (const char* shown : {"Vehicle 1 of 3", "CA 123", "Toyota", "Vehicle 2 of 3", "CY 99", "Volkswagen",
                              "Vehicle 3 of 3", "ND 7", "Ford", "117 000", "7 800.00"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " not in:\n" << text;
    EXPECT_FALSE(showsNotANumber(text)) << text;

    // A second print with one car replaces the rows.
    Outcome again = cli({"print", "company-car", "--pdf", pdf}, R"({"cars": [{"regNumber": "Z"}]})", data);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(tableRows(data, "compcar").size(), 1u);
}

TEST(CliPrint, ZeroDistanceCarsPrintNoNaN) {
    TempDir data, work;
    const std::string pdf = work.file("zero.pdf");
    Outcome r = cli({"print", "company-car", "--pdf", pdf},
                    R"({"actual3802": 5000, "cars": [{"regNumber": "Z1", "price": 300000, "logBook": true,
                        "sarsFuelTable": true, "insuranceEmployee": 100},
                       {"regNumber": "Z2", "endMileage": 10, "startMileage": 10, "businessDistance": 5}]})",
                    data);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = pdfText(pdf);
    EXPECT_FALSE(showsNotANumber(text)) << text;
}

TEST(CliPrint, CarAllowanceKeepsTheOtherMethodsColumns) {
    TempDir data, work;
    const std::string pdf = work.file("car.pdf");
    Outcome deemed = cli({"print", "car-allowance", "--pdf", pdf},
                         R"({"name": "A. Employee", "car": "Golf", "vehicleValue": 250000, "allowance": 120000,
                             "closeKm": 30000, "businessKm": 12000, "includeFuel": false})",
                         data);
    ASSERT_EQ(deemed.code, 0) << deemed.err;
    auto row = tableRows(data, "traveldeduction");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::get<std::string>(row[0].at("TPName")), "A. Employee");
    EXPECT_EQ(std::get<std::string>(row[0].at("FCDet")), "Fuel costs not included");
    EXPECT_EQ(std::get<double>(row[0].at("fc")), 0);
    EXPECT_DOUBLE_EQ(std::get<double>(row[0].at("tatc")), 360.6);
    const std::string deemedText = pdfText(pdf);
    for (const char* shown : {"Fuel costs not included", "360.6", "Golf", "A. Employee", "43 267.60"})
        EXPECT_NE(deemedText.find(shown), std::string::npos) << shown << " not in:\n" << deemedText;

    Outcome actual = cli({"print", "car-allowance", "--pdf", pdf},
                         R"({"recordKept": true, "car": "Golf", "allowance": 30000, "closeKm": 40000,
                             "openKm": 10000, "businessKm": 18000, "fuelOil": 25000, "repairs": 8000})",
                         data);
    ASSERT_EQ(actual.code, 0) << actual.err;
    row = tableRows(data, "traveldeduction");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::get<double>(row[0].at("mta08")), 25000);
    EXPECT_EQ(std::get<double>(row[0].at("totcost")), 33000);
    EXPECT_DOUBLE_EQ(std::get<double>(row[0].at("tadeduction")), 19800);
    EXPECT_EQ(std::get<std::string>(row[0].at("TPName")), "");
    // The deemed-cost columns are as the first print left them.
    EXPECT_EQ(std::get<std::string>(row[0].at("FCDet")), "Fuel costs not included");
    EXPECT_DOUBLE_EQ(std::get<double>(row[0].at("tatc")), 360.6);
    EXPECT_EQ(std::get<double>(row[0].at("mta03")), 250000);
    const std::string actualText = pdfText(pdf);
    for (const char* shown : {"Actual cost", "33 000.00", "19 800.00"})
        EXPECT_NE(actualText.find(shown), std::string::npos) << shown << " not in:\n" << actualText;
}
#else
TEST(CliPrint, NotAvailableInThisBuild) {
    TempDir data, work;
    Outcome r = cli({"print", "rozuzeze", "--language", "en", "--pdf", work.file("x.pdf")}, "{}", data);
    expectUsage(r, data, "print");
    EXPECT_NE(r.err.find("not available"), std::string::npos) << r.err;
}
#endif

// ---- batch ----

// The end date's range follows the start date: a row outside it is found before any row is
// written, like any other bad cell.
TEST(CliBatch, DailyBalanceSpanIsCheckedBeforeTheFirstRow) {
    TempDir data;
    Outcome r = cli({"batch", "daily-balance"},
                    "capital,startDate,endDate,rate\n"
                    "1000,01/03/2024,04/03/2054,10\n"
                    "1000,01/03/2024,05/03/2054,10\n",
                    data);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(oneLine(r.err)) << r.err;
    EXPECT_EQ(r.err.rfind("line 3: endDate:", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("04/03/2054"), std::string::npos) << r.err;
}

TEST(CliBatch, EachRowMatchesCalcAndEmptyCellsAreLeftOut) {
    TempDir data, work;
    const std::string csv = "taxableIncome,age\n370500,40\n0,64\n500000,75\n2000000,\n,65\n";
    writeFile(work.file("in.csv"), csv);
    Outcome r = cli({"batch", "rozuzeze", "--input", work.file("in.csv")}, "", data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 6u) << r.out;

    const gx::io::Calculator* calc = gx::io::findCalculator("rozuzeze");
    ASSERT_NE(calc, nullptr);
    std::vector<std::string> header = {"taxableIncome", "age"};
    header.insert(header.end(), calc->outputs.begin(), calc->outputs.end());
    header.push_back("errorTitle");
    header.push_back("errorMessage");
    EXPECT_EQ(rows[0], header);

    auto inputs = parseCsv(csv);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(rows[i].size(), header.size());
        EXPECT_EQ(rows[i][0], inputs[i][0]);
        EXPECT_EQ(rows[i][1], inputs[i][1]);
        json in = json::object();
        if (!inputs[i][0].empty())
            in["taxableIncome"] = std::stod(inputs[i][0]);
        if (!inputs[i][1].empty())
            in["age"] = std::stoi(inputs[i][1]);
        Outcome one = cli({"calc", "rozuzeze"}, in.dump(), data);
        ASSERT_EQ(one.code, 0) << one.err;
        json expected = json::parse(one.out);
        for (std::size_t k = 0; k < calc->outputs.size(); ++k) {
            // Shortest round-trip text on both sides: the same double reads back exactly.
            EXPECT_EQ(std::stod(rows[i][2 + k]), expected[calc->outputs[k]].get<double>())
                << calc->outputs[k];
        }
        EXPECT_EQ(rows[i][header.size() - 2], "");
        EXPECT_EQ(rows[i][header.size() - 1], "");
    }
    // Known figures: 370500 at 40 commits 60127; age 65 with no income still has its rebate.
    EXPECT_EQ(rows[1][2 + 5], "60127");
    EXPECT_EQ(rows[5][2 + 4], "26679");
}

TEST(CliBatch, RefusedRowsCarryTheWindowsMessageAndTheRunGoesOn) {
    TempDir data, work;
    writeFile(work.file("in.csv"),
              "salary,startDate,endDate\n20000,01/03/2024,30/04/2024\n20000,01/04/2024,30/04/2024\n");
    Outcome r = cli({"batch", "monthly", "--input", work.file("in.csv")}, "", data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    const std::size_t n = rows[0].size();
    ASSERT_EQ(rows[0][n - 2], "errorTitle");
    ASSERT_EQ(rows[0][n - 1], "errorMessage");

    Outcome refused = cli({"calc", "monthly"},
                          R"({"salary": 20000, "startDate": "01/03/2024", "endDate": "30/04/2024"})", data);
    ASSERT_EQ(refused.code, 1);
    json error = json::parse(refused.out)["error"];
    EXPECT_EQ(rows[1][n - 2], error["title"].get<std::string>());
    EXPECT_EQ(rows[1][n - 1], error["message"].get<std::string>());
    EXPECT_FALSE(error["title"].get<std::string>().empty());
    for (std::size_t k = 3; k < n - 2; ++k)
        EXPECT_EQ(rows[1][k], "") << "no results on a refused row: " << rows[0][k];
    EXPECT_EQ(rows[2][n - 2], "");
    EXPECT_EQ(rows[2][3], "30") << "the next row is calculated (days of April)";
}

TEST(CliBatch, ReadsQuotesCrlfAndAByteOrderMark) {
    TempDir data;
    Outcome r =
        cli({"batch", "tax"}, "\xEF\xBB\xBF\"taxableIncome\"\r\n\"370500\"\r\n\r\n237100.01\r\n", data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[0][0], "taxableIncome");
    EXPECT_EQ(rows[1][0], "370500");
    EXPECT_EQ(rows[1][6], "77362"); // totalTax
    EXPECT_EQ(rows[2][1], "26");    // bandRate just above the first boundary
}

TEST(CliBatch, BadCsvIsRefusedBeforeAnyOutput) {
    struct Bad {
        const char* what;
        const char* csv;
        const char* key;
        const char* mentions;
    };
    const std::vector<Bad> bad = {
        {"unclosed quote", "taxableIncome,age\n1,2\n\"3,4\n", "input", "line 3"},
        {"too many cells", "taxableIncome,age\n1,2\n3,4,5\n", "input", "line 3"},
        {"quote inside a cell", "taxableIncome,age\n1,2\n3\"x,4\n", "input", "line 3"},
        {"unknown column", "taxableIncome,income\n1,2\n", "income", "income"},
        {"column twice", "age,age\n1,2\n", "age", "age"},
        {"empty column name", "age,\n1,2\n", "header", "cell 2"},
        {"no header", "", "input", "header"},
        {"bad value on a later line", "taxableIncome,age\n1,2\n3,4\n5,4.5\n", "line 4: age", "'4.5'"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        TempDir data, work;
        writeFile(work.file("in.csv"), b.csv);
        Outcome r = cli({"batch", "rozuzeze", "--input", work.file("in.csv")}, "", data);
        expectUsage(r, data, b.key);
        EXPECT_NE(r.err.find(b.mentions), std::string::npos) << r.err;
    }
}

// A pipe is read once; batch holds it aside so that bad input still leaves nothing behind.
TEST(CliBatch, PipedInputIsCheckedWholeBeforeAnythingIsWritten) {
    TempDir work;
    writeFile(work.file("good.csv"), "taxableIncome,age\n370500,40\n90000,70\n");
    writeFile(work.file("bad.csv"), "taxableIncome,age\n370500,40\n90000,70\n1,x\n");
    auto piped = [&](const std::string& file, const TempDir& data) {
        return runProgram(
            {"/bin/sh", "-c", "cat '" + work.file(file) + "' | '" GROSSUP_CLI "' batch rozuzeze"}, "",
            data.path().string());
    };
    TempDir badData;
    expectUsage(piped("bad.csv", badData), badData, "line 4: age");

    TempDir goodData, fileData;
    Outcome fromPipe = piped("good.csv", goodData);
    Outcome fromFile = cli({"batch", "rozuzeze", "--input", work.file("good.csv")}, "", fileData);
    ASSERT_EQ(fromPipe.code, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, fromFile.out);
    EXPECT_EQ(parseCsv(fromPipe.out).size(), 3u);
}

// ---- help ----

TEST(CliHelp, ListsEveryCalculatorAndEachKey) {
    TempDir data;
    Outcome r = cli({"--help"}, "", data);
    ASSERT_EQ(r.code, 0);
    for (const auto& c : gx::io::calculators())
        EXPECT_NE(r.out.find("  " + c.name + " "), std::string::npos) << c.name;
    EXPECT_TRUE(data.empty());

    for (const auto& c : gx::io::calculators()) {
        Outcome one = cli({"calc", "--help", c.name}, "", data);
        ASSERT_EQ(one.code, 0) << c.name;
        for (const auto& f : c.inputs)
            EXPECT_NE(one.out.find("  " + f.key + " "), std::string::npos) << c.name << " " << f.key;
        for (const auto& o : c.outputs)
            EXPECT_NE(one.out.find("  " + o + "\n"), std::string::npos) << c.name << " " << o;
    }
}

} // namespace
