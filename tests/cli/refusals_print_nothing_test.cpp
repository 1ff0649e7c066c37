// The command line meets the window's refusals on the same paths: a refused calculation is exit 1
// with the reason, and a print after a refusal is exit 1 with nothing written; a printout's
// figures are the ones of the input beside them; no loan figure comes out negative.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "calc/calculator_io.h"

#include "store/report_store.h"

namespace fs = std::filesystem;
using json = nlohmann::json;  // as calculator_io.h has it

namespace {

struct Folder {
    fs::path path;
    Folder() {
        std::string t = (fs::temp_directory_path() / "grossup-refusals-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Folder() {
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

struct CliRun {
    int code = -1;
    std::string out, err;
};

CliRun cli(const Folder& data, const std::string& args, const json& input) {
    std::ofstream(data.file("in.json")) << input.dump();
    const std::string command = "GROSSUP_DATA_DIR='" + data.path.string() + "' " GROSSUP_CLI " " + args +
                                " --input '" + data.file("in.json") + "' > '" + data.file("out") + "' 2> '" +
                                data.file("err") + "'";
    const int status = std::system(command.c_str());
    CliRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(data.file("out"));
    r.err = slurp(data.file("err"));
    return r;
}

struct Refusal {
    const char* name;
    const char* calculator;
    json input;
    const char* says; // a piece of the reason
};

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> r = {
        {"net to gross, employee fund 100 %", "grossup-monthly",
         {{"employeeUIF", 1}, {"employerUIF", 1}, {"skillsLevy", 1}, {"uifLimit", 17712},
          {"travelInclusionRate", 0.8}, {"pensionPercent", 100}, {"employerPensionPercent", 0},
          {"carFringeRate", 0.8}, {"maintenancePlan", false}, {"age", 40}, {"target", 25000}},
         "R/Fund"},
        {"monthly, dates in two months", "monthly",
         {{"age", 40}, {"salary", 30000}, {"startDate", "01/03/2024"}, {"endDate", "30/04/2024"}},
         "same Month"},
        {"loans, a rate above 50 %", "loans",
         {{"mode", "Interest rate"}, {"principal", 100000}, {"period", 24}, {"repayment", 7000}},
         "above 50"},
    };
    return r;
}

TEST(CliRefusals, ACalculationTheWindowRefusesIsExit1WithTheReason) {
    for (const auto& c : refusals()) {
        SCOPED_TRACE(c.name);
        Folder data;
        const CliRun r = cli(data, std::string("calc ") + c.calculator, c.input);
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
}

#ifndef GROSSUP_NO_PRINT
TEST(CliRefusals, APrintAfterARefusalIsExit1WithNothingWritten) {
    for (const auto& c : refusals()) {
        SCOPED_TRACE(c.name);
        Folder data;
        const std::string pdf = data.file("out.pdf");
        const CliRun r = cli(data, std::string("print ") + c.calculator + " --language en --pdf '" + pdf + "'", c.input);
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_FALSE(fs::exists(pdf));
    }
}

// Print calculates again, as the window's Print does. Annual net to gross with a travel
// allowance equal to the net asked for passes the first calculation, but the second sees the
// employee fund the first found and refuses: the refusal is told with its reason, never a job
// with no table (which failed as "The report store has no table .").
TEST(CliRefusals, ARefusalOnPrintsOwnCalculationIsToldWithItsReason) {
    Folder data;
    const json input = {{"age", 40}, {"employeeUIF", 1}, {"employerUIF", 1}, {"skillsLevy", 1},
                        {"uifLimit", 17712}, {"pensionPercent", 1}, {"employerFundAmount", 1},
                        {"target", 100000}, {"travelAllowance", 100000}};
    const std::string pdf = data.file("out.pdf");
    const CliRun r = cli(data, "print grossup-annual --language en --pdf '" + pdf + "'", input);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("Fringe benefits more than salary required!"), std::string::npos) << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("no table"), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(fs::exists(pdf));
}

// The page shows the figures worked from the input it shows (the salary of 50 000 beside the tax
// of 50 000).
TEST(CliPrint, TheMonthlyPageCarriesTheFiguresOfItsOwnInput) {
    Folder data;
    const json input = {{"age", 40}, {"salary", 50000}, {"startDate", "01/03/2024"}, {"endDate", "31/03/2024"}};
    const CliRun calc = cli(data, "calc monthly", input);
    ASSERT_EQ(calc.code, 0) << calc.err;
    const json out = json::parse(calc.out);
    const std::string pdf = data.file("out.pdf");
    const CliRun print = cli(data, "print monthly --language en --pdf '" + pdf + "'", input);
    ASSERT_EQ(print.code, 0) << print.err;
    ASSERT_TRUE(fs::exists(pdf));
    const auto table = gx::readReportTable(data.file("Crysprin.db"), "IRP5Mon");
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->rows.size(), 1u);
    auto cell = [&](const std::string& column) {
        for (std::size_t i = 0; i < table->columns.size(); ++i)
            if (table->columns[i] == column) {
                const auto& v = table->rows[0][i];
                if (auto* d = std::get_if<double>(&v))
                    return *d;
                if (auto* n = std::get_if<std::int64_t>(&v))
                    return static_cast<double>(*n);
            }
        ADD_FAILURE() << "no column " << column;
        return -1.0;
    };
    EXPECT_EQ(cell("SalNum"), 50000);
    EXPECT_NEAR(cell("Taxliabilitynum"), out.at("taxLiability").get<double>(), 0.005);
}
#endif

// An empty loan in the loan buster gives no negative repayment.
TEST(CliLoans, NoNegativeRepaymentOrPrincipal) {
    Folder data;
    const CliRun r = cli(data, "calc loan-buster", json{{"principal", 0}, {"period", 0}, {"rate", 0}, {"extra", 0}});
    ASSERT_EQ(r.code, 0) << r.err;
    const json out = json::parse(r.out);
    for (const char* key : {"repayment", "newRepayment", "extra"})
        EXPECT_GE(out.at(key).get<double>(), 0) << key;
}

} // namespace
