// grossup-cli's command line and its stores, run as a user runs it: dotted keys in JSON, refusals
// that say why, the company-car mileage and register totals, the package that cannot hold its
// allowances, the settings store seen by several runs, C1 control characters, batch cells of the
// company-car register, and the smaller output rules (no -0, batch output columns of their own,
// a full register within the input cap).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "calc/calculator_io.h"
#include "store/report_store.h"
#include "store/settings_store.h"
#include "../support/damaged_store.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

class TempDir {
public:
    TempDir() {
        std::string t = (fs::temp_directory_path() / "grossup-cli-stores-XXXXXX").string();
        if (char* p = ::mkdtemp(t.data()))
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

// Starts grossup-cli with standard input from `input` and the data folder `dataDir`.
pid_t start(const std::vector<std::string>& args, const std::string& input, const std::string& dataDir,
            const std::string& ioDir) {
    const std::string in = ioDir + "/stdin", out = ioDir + "/stdout", err = ioDir + "/stderr";
    writeFile(in, input);
    pid_t pid = ::fork();
    if (pid == 0) {
        int fi = ::open(in.c_str(), O_RDONLY);
        int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fi, 0);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        ::setenv("GROSSUP_DATA_DIR", dataDir.c_str(), 1);
        std::vector<std::string> full = args;
        full.insert(full.begin(), GROSSUP_CLI);
        std::vector<char*> argv;
        for (auto& a : full)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

Outcome finish(pid_t pid, const std::string& ioDir) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(ioDir + "/stdout");
    r.err = readFile(ioDir + "/stderr");
    return r;
}

Outcome cli(const std::vector<std::string>& args, const std::string& input, const TempDir& data) {
    TempDir io;
    return finish(start(args, input, data.path().string(), io.path().string()), io.path().string());
}

bool oneLine(const std::string& s) {
    return !s.empty() && s.back() == '\n' && s.find('\n') == s.size() - 1;
}

std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            row.push_back(cell);
            cell.clear();
            rows.push_back(row);
            row.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

std::string column(const std::vector<std::vector<std::string>>& rows, std::size_t row, const std::string& name) {
    const auto at = std::find(rows[0].begin(), rows[0].end(), name);
    if (at == rows[0].end() || row >= rows.size())
        return "<no column " + name + ">";
    return rows[row][static_cast<std::size_t>(at - rows[0].begin())];
}

// ---- 21: dotted keys belong to batch headers; in JSON they name no key ----

struct DottedCase {
    const char* calculator;
    const char* input;
    const char* key;
};

class DottedJsonKeys : public testing::TestWithParam<DottedCase> {};

TEST_P(DottedJsonKeys, AreUnknownKeysInCalcAndPrint) {
    const DottedCase& c = GetParam();
#ifdef GROSSUP_NO_PRINT
    const std::vector<const char*> commands = {"calc"}; // a build without printing hands print nowhere
#else
    const std::vector<const char*> commands = {"calc", "print"};
#endif
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        TempDir data, work;
        std::vector<std::string> args = {command, c.calculator};
        if (std::string(command) == "print")
            args.insert(args.end(), {"--pdf", work.file("out.pdf")});
        Outcome r = cli(args, c.input, data);
        EXPECT_EQ(r.code, 2) << r.out << r.err;
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        EXPECT_EQ(r.err.rfind(std::string(c.key) + ":", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(data.empty());
        EXPECT_FALSE(fs::exists(work.file("out.pdf")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, DottedJsonKeys,
    testing::Values(
        DottedCase{"annual", R"({"age": 40, "salary": 300000, "employeeMedical": 30000, "beneficiaries.Jan": 3})",
                   "beneficiaries.Jan"},
        DottedCase{"forward-monthly", R"({"target": 30000, "otherExpenses.0.amount": 5000})",
                   "otherExpenses.0.amount"},
        DottedCase{"forward-monthly", R"({"target": 30000, "otherExpenses": [{"description": "x"}],
                                          "otherExpenses.0.amount": 5000})",
                   "otherExpenses.0.amount"},
        DottedCase{"company-car", R"({"cars": [{"regNumber": "CA 1"}], "cars.0.price": 300000})", "cars.0.price"}));

// The nested form still works (the check above is not a refusal of every nested key).
TEST(DottedJsonKeysNested, NestedFormsAreRead) {
    TempDir data;
    Outcome r = cli({"calc", "annual"},
                    R"({"age": 40, "salary": 300000, "employeeMedical": 30000, "beneficiaries": {"Jan": 3}})", data);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(json::parse(r.out)["medicalCredit"].get<double>(), 0);
}

// ---- 22: a refusal on the command line and in batch always says in one line why ----

struct SilentCase {
    const char* calculator;
    const char* input;
};

class RefusalsSayWhy : public testing::TestWithParam<SilentCase> {};

TEST_P(RefusalsSayWhy, InCalc) {
    const SilentCase& c = GetParam();
    TempDir data;
    Outcome r = cli({"calc", c.calculator}, c.input, data);
    ASSERT_EQ(r.code, 1) << r.out << r.err;
    const json out = json::parse(r.out);
    const std::string title = out["error"]["title"], message = out["error"]["message"];
    EXPECT_FALSE(title.empty()) << r.out;
    EXPECT_FALSE(message.empty()) << r.out;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Cli, RefusalsSayWhy,
                         testing::Values(SilentCase{"grossup-monthly", "{}"},
                                         SilentCase{"grossup-annual", R"({"target": 0})"},
                                         SilentCase{"daily-balance", R"({"capital": 1000, "rate": 10})"},
                                         SilentCase{"daily-balance", R"({"capital": 1000, "startDate": "01/03/2024"})"}));

TEST(RefusalsSayWhyInBatch, ErrorColumnsAreFilled) {
    struct Batch {
        const char* calculator;
        const char* csv;
    };
    for (const Batch& b : {Batch{"grossup-monthly", "target,age\n0,40\n20000,40\n"},
                           Batch{"daily-balance", "capital,rate\n1000,10\n"}}) {
        SCOPED_TRACE(b.calculator);
        TempDir data;
        Outcome r = cli({"batch", b.calculator}, b.csv, data);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto rows = parseCsv(r.out);
        ASSERT_GE(rows.size(), 2u);
        EXPECT_FALSE(column(rows, 1, "errorTitle").empty()) << r.out;
        EXPECT_FALSE(column(rows, 1, "errorMessage").empty()) << r.out;
        EXPECT_EQ(column(rows, 1, "errorMessage").find('\n'), std::string::npos);
        if (rows.size() > 2) {
            EXPECT_EQ(column(rows, 2, "errorTitle"), "") << r.out;
        }
    }
}

#ifndef GROSSUP_NO_PRINT
TEST(RefusalsSayWhyInPrint, ASilentPrintSaysWhyAndWritesNothing) {
    TempDir data, work;
    const std::string pdf = work.file("out.pdf");
    Outcome r = cli({"print", "grossup-monthly", "--pdf", pdf}, "{}", data);
    ASSERT_EQ(r.code, 1) << r.out << r.err;
    const json out = json::parse(r.out);
    EXPECT_FALSE(out["error"]["title"].get<std::string>().empty());
    EXPECT_FALSE(out["error"]["message"].get<std::string>().empty());
    EXPECT_FALSE(fs::exists(pdf));
}
#endif

// ---- 23: an end mileage below the start mileage is refused ----

TEST(CompanyCarMileage, EndBelowStartIsRefusedNamingTheKey) {
    struct Case {
        const char* input;
        int code;
        const char* key;
    };
    const std::vector<Case> cases = {
        {R"({"cars": [{"regNumber": "A", "price": 300000, "startMileage": 50000, "endMileage": 10000}]})", 2,
         "cars.0.endMileage"},
        {R"({"cars": [{"regNumber": "A", "price": 300000},
                      {"regNumber": "B", "price": 200000, "startMileage": 7, "endMileage": 6}]})",
         2, "cars.1.endMileage"},
        // An end mileage of 0 is no reading: the total distance is typed instead.
        {R"({"cars": [{"regNumber": "A", "price": 300000, "startMileage": 50000, "totalDistance": 1000}]})", 0, ""},
        {R"({"cars": [{"regNumber": "A", "price": 300000, "startMileage": 50000, "endMileage": 50000}]})", 0, ""},
    };
#ifdef GROSSUP_NO_PRINT
    const std::vector<const char*> commands = {"calc"}; // a build without printing hands print nowhere
#else
    const std::vector<const char*> commands = {"calc", "print"};
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        for (const char* command : commands) {
            TempDir data, work;
            std::vector<std::string> args = {command, "company-car"};
            if (std::string(command) == "print")
                args.insert(args.end(), {"--pdf", work.file("out.pdf")});
            Outcome r = cli(args, c.input, data);
            EXPECT_EQ(r.code, c.code) << command << r.out << r.err;
            if (c.code == 2) {
                EXPECT_TRUE(oneLine(r.err)) << r.err;
                EXPECT_EQ(r.err.rfind(std::string(c.key) + ":", 0), 0u) << r.err;
                EXPECT_NE(r.err.find("start mileage"), std::string::npos) << r.err;
                EXPECT_TRUE(data.empty());
            }
        }
    }
}

// ---- 24: the same register gives the same totals in calc and in the printout ----

#ifndef GROSSUP_NO_PRINT
double sumOf(const TempDir& data, const std::string& columnName) {
    std::string error;
    auto t = gx::readReportTable(data.file("Crysprin.db"), "compcar", &error);
    EXPECT_TRUE(t.has_value()) << error;
    double sum = 0;
    if (!t)
        return sum;
    const auto at = std::find(t->columns.begin(), t->columns.end(), columnName) - t->columns.begin();
    for (const auto& row : t->rows)
        sum += std::get<double>(row[static_cast<std::size_t>(at)]);
    return sum;
}

TEST(CompanyCarTotals, CalcAndPrintAgreeWhicheverCarIsOnScreen) {
    const std::vector<std::string> registers = {
        // The car on screen has neither price nor distance.
        R"({"actual3802": 0, "currentCar": 1, "cars": [{"regNumber": "A"}, {"regNumber": "B", "price": 300000}]})",
        R"({"actual3802": 0, "currentCar": 2, "cars": [{"regNumber": "A"}, {"regNumber": "B", "price": 300000}]})",
        // A car without a price but with distance and a log book, on screen and off it.
        R"({"actual3802": 60000, "currentCar": 1, "cars": [
            {"regNumber": "A", "price": 250000, "totalDistance": 20000, "businessDistance": 5000, "logBook": true},
            {"regNumber": "B", "totalDistance": 10000, "businessDistance": 4000, "logBook": true,
             "actualFuelEmployee": 9000}]})",
        R"({"actual3802": 60000, "currentCar": 2, "cars": [
            {"regNumber": "A", "price": 250000, "totalDistance": 20000, "businessDistance": 5000, "logBook": true},
            {"regNumber": "B", "totalDistance": 10000, "businessDistance": 4000, "logBook": true,
             "actualFuelEmployee": 9000}]})",
    };
    std::vector<double> totals;
    for (const auto& input : registers) {
        SCOPED_TRACE(input);
        TempDir data, work;
        Outcome calc = cli({"calc", "company-car"}, input, data);
        ASSERT_EQ(calc.code, 0) << calc.err;
        const json out = json::parse(calc.out);
        Outcome print = cli({"print", "company-car", "--pdf", work.file("cc.pdf")}, input, data);
        ASSERT_EQ(print.code, 0) << print.out << print.err;
        EXPECT_DOUBLE_EQ(out["totalAdjustment"].get<double>(), sumOf(data, "AdjustTaxableInc"));
        EXPECT_DOUBLE_EQ(out["totalSarsClaim"].get<double>(), sumOf(data, "SARSDeductionClaim"));
        double cars = 0;
        for (const auto& car : out["cars"])
            cars += car["adjustTaxableIncome"].get<double>();
        EXPECT_DOUBLE_EQ(out["totalAdjustment"].get<double>(), cars);
        totals.push_back(out["totalAdjustment"].get<double>());
    }
    // Which car is on screen does not change the register's total.
    EXPECT_DOUBLE_EQ(totals[0], totals[1]);
    // Car B's true inclusion alone: car A has no figures and there is no code 3802 amount.
    EXPECT_DOUBLE_EQ(totals[0], 125656);
    EXPECT_DOUBLE_EQ(totals[2], totals[3]);
}
#endif

// ---- 25: a package smaller than what it holds is refused; no levy is negative ----

TEST(PackageToNet, AllowancesAboveThePackageAreRefused) {
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"forward-monthly", R"({"target": 1000, "travelAllowance": 100000})"},
        {"forward-annual", R"({"target": 12000, "travelAllowance": 1200000})"},
        {"forward-monthly", R"({"target": 1000, "otherFringeBenefits": 5000})"},
    };
    for (const auto& [name, input] : refused) {
        SCOPED_TRACE(input);
        TempDir data;
        Outcome r = cli({"calc", name}, input, data);
        ASSERT_EQ(r.code, 1) << r.out << r.err;
        const json out = json::parse(r.out);
        EXPECT_FALSE(out["error"]["title"].get<std::string>().empty());
        EXPECT_FALSE(out["error"]["message"].get<std::string>().empty());
    }
    // Packages that do hold their parts: no figure of a levy below zero, and the net not above
    // the package.
    const std::vector<std::pair<const char*, const char*>> worked = {
        {"forward-monthly", R"({"target": 100000, "travelAllowance": 99000})"},
        {"forward-monthly", R"({"target": 30000, "travelAllowance": 5000, "employerMedical": 2000})"},
        {"forward-monthly", R"({"target": 20000, "employerFundAmount": 9000, "employeeFundAmount": 9000})"},
        {"forward-annual", R"({"target": 400000, "travelAllowance": 390000})"},
    };
    for (const auto& [name, input] : worked) {
        SCOPED_TRACE(input);
        TempDir data;
        Outcome r = cli({"calc", name}, input, data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        const json out = json::parse(r.out);
        for (const char* levy : {"uifEmployee", "uifEmployer", "sdl"})
            EXPECT_GE(out[levy].get<double>(), 0) << levy << " " << r.out;
        EXPECT_LE(out["netSalary"].get<double>(), json::parse(input)["target"].get<double>()) << r.out;
    }
}

TEST(PackageToNet, BatchRowIsRefusedWithAMessage) {
    TempDir data;
    Outcome r = cli({"batch", "forward-monthly"}, "target,travelAllowance\n1000,100000\n30000,0\n", data);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(column(rows, 1, "errorMessage").empty()) << r.out;
    EXPECT_EQ(column(rows, 1, "uifEmployee"), "") << r.out;
    EXPECT_EQ(column(rows, 2, "errorMessage"), "") << r.out;
}

// ---- 27: every run that does not use the user's settings says so ----

// Every way a store can hold no settings to read: the run that keeps it aside says so, and
// so does every run after it, until Setup is saved.
class SettingsStoreNotices : public testing::TestWithParam<std::size_t> {
protected:
    const gx::test::StoreDamage& damage() const { return gx::test::storeDamages()[GetParam()]; }
};

TEST_P(SettingsStoreNotices, EveryRunAfterADamagedStoreWasReplacedSaysSo) {
    TempDir data;
    damage().make(data.file("Settings.db"));
    Outcome first = cli({"calc", "monthly"}, R"({"salary": 20000})", data);
    ASSERT_EQ(first.code, 0) << first.out << first.err;
    EXPECT_NE(first.err.find("could not be read"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find(damage().reason), std::string::npos) << first.err;
    // The runs after it use the delivered settings too, and say so, until Setup is saved.
    for (const char* command : {"calc", "batch", "calc", "batch"}) {
        SCOPED_TRACE(command);
        Outcome again = cli({command, "monthly"},
                            std::string(command) == "calc" ? R"({"salary": 20000})" : "salary\n20000\n", data);
        ASSERT_EQ(again.code, 0) << again.out << again.err;
        EXPECT_NE(again.err.find("delivered settings"), std::string::npos) << again.err;
        EXPECT_EQ(again.out.find("delivered settings"), std::string::npos);
    }
    gx::Settings s;
    s.employeeUIF = 1;
    ASSERT_TRUE(gx::saveSettings(data.file("Settings.db"), s, gx::taxWindowColumns()).ok);
    Outcome saved = cli({"calc", "monthly"}, R"({"salary": 20000})", data);
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_EQ(saved.err, "");
}

TEST_P(SettingsStoreNotices, RunsMeetingOneDamagedStoreAtOnceEachSaySo) {
    TempDir data;
    damage().make(data.file("Settings.db"));
    constexpr int kRuns = 12;
    std::vector<std::unique_ptr<TempDir>> io;
    std::vector<pid_t> pids;
    for (int i = 0; i < kRuns; ++i) {
        io.push_back(std::make_unique<TempDir>());
        pids.push_back(start({"calc", "monthly"}, R"({"salary": 20000})", data.path().string(),
                             io.back()->path().string()));
    }
    int movedAside = 0;
    for (int i = 0; i < kRuns; ++i) {
        Outcome r = finish(pids[static_cast<std::size_t>(i)], io[static_cast<std::size_t>(i)]->path().string());
        SCOPED_TRACE("run " + std::to_string(i) + ": " + r.out + r.err);
        ASSERT_TRUE(r.code == 0 || r.code == 1);
        // Every run says something about the store: the one that replaced it, the ones that
        // found it replaced, and any that refused.
        EXPECT_FALSE((r.code == 0 ? r.err : r.out).empty());
        movedAside += r.err.find("It was kept as") != std::string::npos;
    }
    EXPECT_EQ(movedAside, 1);
    int kept = 0;
    for (const auto& e : fs::directory_iterator(data.path()))
        kept += e.path().filename().string().find("unreadable") != std::string::npos;
    EXPECT_EQ(kept, 1);
}

INSTANTIATE_TEST_SUITE_P(Cli, SettingsStoreNotices, testing::Range<std::size_t>(0, gx::test::storeDamages().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char* c = gx::test::storeDamages()[info.param].name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(SettingsStoreNullColumn, ANullSetupColumnIsNamed) {
    TempDir data;
    gx::Settings s;
    s.employeeUIF = 2;
    ASSERT_TRUE(gx::saveSettings(data.file("Settings.db"), s, gx::taxWindowColumns()).ok);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.file("Settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE Setup SET UIFLimit = NULL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Outcome r = cli({"calc", "monthly"}, R"({"salary": 20000})", data);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("UIFLimit"), std::string::npos) << r.err;
    // The user's own value in the other column stays in use.
    EXPECT_DOUBLE_EQ(json::parse(r.out)["uifEmployee"].get<double>(), 354.24);
}

// ---- 28: C1 control characters are refused like C0 ----

TEST(ControlCharacters, C1IsRefusedInNamesAndDescriptions) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* key;
    };
    const std::string nel = "\xC2\x85", csi = "\xC2\x9B";
    TempDir work;
    const std::string pdf = work.file("out.pdf");
    std::vector<Case> cases = {
        {{"calc", "company-car"}, R"({"cars": [{"regNumber": "CA)" + nel + R"(1"}]})", "cars.0.regNumber"},
        {{"calc", "company-car"}, R"({"cars": [{"regNumber": "CA1", "make": "\u0090"}]})", "cars.0.make"},
        {{"calc", "forward-monthly"},
         R"({"target": 30000, "otherExpenses": [{"description": "Gym)" + csi + R"(", "amount": 100}]})",
         "otherExpenses.0.description"},
#ifndef GROSSUP_NO_PRINT
        {{"print", "monthly", "--pdf", pdf}, R"({"salary": 20000, "name": "A\u009fB"})", "name"},
#endif
        {{"batch", "forward-monthly"}, "target,otherExpenses.0.description\n30000,Gym" + nel + "\n",
         "otherExpenses.0.description"},
        // C0 as before.
        {{"calc", "company-car"}, R"({"cars": [{"regNumber": "CA\u00011"}]})", "cars.0.regNumber"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir data;
        Outcome r = cli(c.args, c.input, data);
        EXPECT_EQ(r.code, 2) << r.out << r.err;
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.key), std::string::npos) << r.err;
        EXPECT_TRUE(data.empty());
        EXPECT_FALSE(fs::exists(pdf));
    }
    // Letters beyond ASCII are text, not control characters.
    TempDir data;
    Outcome ok = cli({"calc", "company-car"}, R"({"cars": [{"regNumber": "ÉÀ 1", "make": "Škoda"}]})", data);
    EXPECT_EQ(ok.code, 0) << ok.err;
}

// ---- 29: batch reads the company-car list cells through the amount rule ----

TEST(CompanyCarBatch, ListCellsAreReadLikeEveryOtherCell) {
    TempDir data;
    Outcome calc = cli({"calc", "company-car"},
                       R"({"actual3802": 60000, "cars": [{"regNumber": "CA 1", "price": 300000, "logBook": true,
                           "totalDistance": 20000, "businessDistance": 5000}]})",
                       data);
    ASSERT_EQ(calc.code, 0) << calc.err;
    const json expected = json::parse(calc.out);

    Outcome r = cli({"batch", "company-car"},
                    "actual3802,cars.0.regNumber,cars.0.price,cars.0.logBook,cars.0.totalDistance,"
                    "cars.0.businessDistance\n"
                    "\"R 60 000\",CA 1,\"R 300 000\",true,\"20 000\",5000\n",
                    data);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    EXPECT_EQ(column(rows, 1, "errorTitle"), "");
    EXPECT_EQ(std::stod(column(rows, 1, "totalAdjustment")), expected["totalAdjustment"].get<double>()) << r.out;
    // The text cell stays text ("true" is not read as JSON).
    Outcome text = cli({"batch", "company-car"}, "cars.0.regNumber,cars.0.price\n123,1\n", data);
    ASSERT_EQ(text.code, 0) << text.err;

    struct Bad {
        std::string csv;
        const char* key;
    };
    const std::vector<Bad> bad = {
        {"cars.-.price\n300000\n", "cars.-.price"},
        {"cars.0.price\n300000.50\n", "cars.0.price"},
        {"cars.0.price\n\"[1]\"\n", "cars.0.price"},
        {"cars.0.logBook\n1\n", "cars.0.logBook"},
        {"cars.0.colour\nred\n", "cars.0.colour"},
        {"cars.01.price\n5\n", "cars.01.price"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.csv);
        TempDir fresh;
        Outcome e = cli({"batch", "company-car"}, b.csv, fresh);
        EXPECT_EQ(e.code, 2) << e.out << e.err;
        EXPECT_TRUE(oneLine(e.err)) << e.err;
        EXPECT_NE(e.err.find(b.key), std::string::npos) << e.err;
        EXPECT_EQ(e.out, "");
        EXPECT_TRUE(fresh.empty());
    }
}

// ---- 30: no -0 in outputs; batch outputs named apart from inputs; a full register fits ----

TEST(SmallerOutputRules, NoNegativeZeroInCalcOutput) {
    TempDir data;
    // A log-book car with business distance and no fuel or code 3802 figure has a SARS claim of
    // minus nothing.
    Outcome r = cli({"calc", "company-car"},
                    R"({"cars": [{"regNumber": "A", "price": 100000, "totalDistance": 1000,
                        "businessDistance": 500, "logBook": true}]})",
                    data);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("-0.0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("-0,"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("-0\n"), std::string::npos) << r.out;
}

TEST(SmallerOutputRules, BatchOutputColumnsHaveNamesOfTheirOwn) {
    struct Case {
        const char* calculator;
        const char* csv;
        std::vector<std::string> outputs; // columns that must be there
    };
    const std::vector<Case> cases = {
        {"loans", "mode,principal,period,rate\nMonthly repayment,100000,24,10\n",
         {"resultPrincipal", "resultPeriod", "resultRate", "resultRepayment", "resultSchedule"}},
        {"loan-buster", "principal,period,rate,extra\n100000,24,10,500\n", {"resultExtra", "newPeriod"}},
        {"annual", "age,salary,beneficiaries.Jan\n40,300000,2\n", {"resultBeneficiaries.Jan", "paye"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calculator);
        TempDir data;
        Outcome r = cli({"batch", c.calculator}, c.csv, data);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto rows = parseCsv(r.out);
        ASSERT_EQ(rows.size(), 2u);
        const std::set<std::string> names(rows[0].begin(), rows[0].end());
        EXPECT_EQ(names.size(), rows[0].size()) << r.out; // no name twice
        for (const auto& o : c.outputs)
            EXPECT_TRUE(names.count(o)) << o << " not in " << r.out;
    }
    // The loans figures under their own names are the calc figures.
    TempDir data;
    Outcome calc = cli({"calc", "loans"}, R"({"mode": "Monthly repayment", "principal": 100000, "period": 24,
                                             "rate": 10})",
                       data);
    ASSERT_EQ(calc.code, 0) << calc.err;
    Outcome batch = cli({"batch", "loans"}, "mode,principal,period,rate\nMonthly repayment,100000,24,10\n", data);
    const auto rows = parseCsv(batch.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::stod(column(rows, 1, "resultRepayment")), json::parse(calc.out)["repayment"].get<double>());
    EXPECT_EQ(column(rows, 1, "principal"), "100000");
}

TEST(SmallerOutputRules, AFullRegisterFitsTheInputCap) {
    // 32 767 cars, each with every key filled as a clerk would.
    std::string input = R"({"actual3802": 999999999, "autoSplit3802": true, "currentCar": 32767, "cars": [)";
    for (int i = 0; i < 32767; ++i) {
        input += i ? "," : "";
        input += R"({"regNumber": "CA )" + std::to_string(100000 + i) +
                 R"(", "make": "Volkswagen Commercial Veh", "model": "Transporter Kombi 2.0 TDI",
                 "yearOfManufacture": "2024", "price": 999999999, "maintenancePlan": true,
                 "startDate": "01/03/2024", "endDate": "28/02/2025", "endMileage": 999999999,
                 "startMileage": 100000000, "totalDistance": 899999999, "businessDistance": 499999999,
                 "logBook": true, "sarsFuelTable": true, "actualFuelEmployee": 999999999,
                 "fuelReimbursedEmployer": 999999999, "insuranceEmployee": 999999999,
                 "licenceEmployee": 999999999, "maintenanceEmployee": 999999999,
                 "fb3802ThisCar": 999999999})";
    }
    input += "]}";
    ASSERT_GT(input.size(), std::size_t{4} << 20);
    TempDir data;
    Outcome r = cli({"calc", "company-car"}, input, data);
    ASSERT_EQ(r.code, 0) << r.err.substr(0, 300);
    EXPECT_EQ(json::parse(r.out)["cars"].size(), 32767u);
    // One car more is refused naming the list.
    const std::string more = input.substr(0, input.size() - 2) + R"(,{"regNumber": "X"}]})";
    Outcome over = cli({"calc", "company-car"}, more, data);
    EXPECT_EQ(over.code, 2);
    EXPECT_EQ(over.err.rfind("cars:", 0), 0u) << over.err.substr(0, 300);
}

} // namespace
