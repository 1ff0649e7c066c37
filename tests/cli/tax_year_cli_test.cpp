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

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int code = -1;
    std::string out, err;
};

struct Folder {
    fs::path path;
    Folder() {
        char tmpl[] = "/tmp/gx-cli-years-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// grossup-cli with `args`, `input` on standard input, the stores in `data`.
CliRun cli(const std::string& args, const std::string& input, const Folder& data) {
    Folder io;
    std::ofstream(io.path / "in") << input;
    const std::string cmd = "GROSSUP_DATA_DIR='" + data.path.string() + "' '" GROSSUP_CLI "' " + args + " <'" +
                            (io.path / "in").string() + "' >'" + (io.path / "out").string() + "' 2>'" +
                            (io.path / "err").string() + "'";
    const int status = std::system(cmd.c_str());
    CliRun r;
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
    EXPECT_EQ(outside.code, 2);
    EXPECT_NE(outside.err.find("startDate"), std::string::npos) << outside.err;
}

TEST(TaxYearCli, AYearWithoutTheCostScaleRefuses) {
    Folder data;
    CliRun r = cli("calc car-allowance --year 2027",
                R"({"vehicleValue": 250000, "allowance": 120000, "closeKm": 30000, "businessKm": 12000})", data);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("vehicleCostScale"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2027.json"), std::string::npos) << r.out;
}

TEST(TaxYearCli, UnknownYearAndMalformedYearFile) {
    Folder data;
    CliRun unknown = cli("calc monthly --year 2024", "{}", data);
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("--year: value '2024'"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("2025, 2026, 2027"), std::string::npos) << unknown.err;

    fs::create_directory(data.path / "taxyears");
    std::ofstream(data.path / "taxyears" / "2030.json") << R"({"year": 2030, "rateTable": [)";
    CliRun years = cli("years", "", data);
    EXPECT_EQ(years.code, 2);
    EXPECT_NE(years.out.find("2027  01/03/2026 - 28/02/2027"), std::string::npos) << years.out;
    EXPECT_NE(years.out.find("not published: companyCar vehicleCostScale"), std::string::npos) << years.out;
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
        std::string input;
        const char* key; // a JSON pointer into the output
        double wanted;
    };
    const char* const car = R"({"actual3802": 117000, "cars": [{"regNumber": "CA 1", "price": 300000, "maintenancePlan": true}]})";
    const std::string allowance = R"({"vehicleValue": 250000, "allowance": 120000, "closeKm": 30000, "businessKm": 12000)";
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
        ASSERT_TRUE(!out.is_discarded() && out.contains(at)) << c.args << ": " << r.out;
        EXPECT_NEAR(out[at].get<double>(), c.wanted, 1e-6) << c.args << " " << c.input << " " << c.key;
    }

    // The command line's dates end where the year does.
    CliRun years = cli("years", "", data);
    EXPECT_NE(years.out.find("2028  01/03/2027 - 29/02/2028"), std::string::npos) << years.out;
    CliRun after = cli("calc monthly --year 2028", R"({"endDate": "01/03/2028"})", data);
    EXPECT_EQ(after.code, 2);
    EXPECT_NE(after.err.find("endDate"), std::string::npos) << after.err;
    CliRun otherYear = cli("calc monthly --year 2027", R"({"endDate": "29/02/2028"})", data);
    EXPECT_EQ(otherYear.code, 2);
    EXPECT_NE(otherYear.err.find("endDate"), std::string::npos) << otherYear.err;
}
