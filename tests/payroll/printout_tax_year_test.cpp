// Every payroll printout names the tax year it was worked in: the model's year goes into the
// row's TaxYear ("2026/2027" for year 2027), the template's footer prints it, and a report store
// made before the column existed takes it on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/tax_years.h"
#include "payroll/annual.h"
#include "payroll/daily.h"
#include "payroll/fortnightly_weekly.h"
#include "payroll/monthly.h"
#include "salarypackage/salary_package.h"
#include "store/report_store.h"
#include "store/sqlite_db.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

Settings levies() {
    Settings s;
    s.employeeUIF = s.employerUIF = s.skillsLevy = 1;
    s.uifLimit = 15000;
    return s;
}

// One printout: the model built in the shared state's year, calculated, and its print job.
struct Printout {
    const char* name;
    std::function<PrintJob(SharedState&)> job;
};

template <class Model, class... Args>
PrintJob periodic(SharedState& shared, Args... args) {
    Model m(shared, args...);
    m.loadWith(levies());
    m.setAge(40);
    m.setSalary(20000);
    EXPECT_FALSE(m.calculate());
    return m.print(kEnglishPrint);
}

PrintJob package(SharedState& shared, const SalaryPackageForm& form) {
    SalaryPackageModel m(shared, form);
    m.loadWith(levies());
    m.setTarget(20000);
    (void)m.calculate();
    return m.printout();
}

const Printout kPrintouts[] = {
    {"monthly", [](SharedState& s) { return periodic<MonthlyModel>(s); }},
    {"fortnightly", [](SharedState& s) { return periodic<FortnightlyWeeklyModel>(s, PayPeriod::Fortnightly); }},
    {"weekly", [](SharedState& s) { return periodic<FortnightlyWeeklyModel>(s, PayPeriod::Weekly); }},
    {"daily", [](SharedState& s) { return periodic<DailyModel>(s); }},
    {"annual", [](SharedState& s) { return periodic<AnnualModel>(s); }},
    {"gross-up", [](SharedState& s) { return package(s, kGrossupMonthly); }},
    {"forward", [](SharedState& s) { return package(s, kForwardAnnual); }},
};

// The delivered template of that name; the printouts find theirs whatever the case of the name.
std::string templateText(const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& entry : fs::directory_iterator(fs::path(GROSSUP_CASES_DIR) / ".." / ".." / "data"))
        if (lower(entry.path().filename().string()) == lower(name)) {
            std::ifstream f(entry.path());
            return {std::istreambuf_iterator<char>(f), {}};
        }
    ADD_FAILURE() << "no template " << name;
    return {};
}

const sql::Value* column(const ReportRow& row, const std::string& name) {
    for (const auto& [col, value] : row)
        if (col == name)
            return &value;
    return nullptr;
}

class PrintoutTaxYear : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gx-printout-year-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = (dir_ / "Crysprin.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The TaxYear the store holds after the job is written, as the print routine writes it.
    std::string storedTaxYear(const PrintJob& job) {
        auto written = writePrintJob(store_, job);
        EXPECT_TRUE(written.ok) << written.error;
        auto data = readReportTable(store_, job.table);
        if (!data || data->rows.size() != 1) {
            ADD_FAILURE() << "no row in " << job.table;
            return {};
        }
        for (std::size_t i = 0; i < data->columns.size(); ++i)
            if (data->columns[i] == "TaxYear")
                if (const auto* s = std::get_if<std::string>(&data->rows[0][i]))
                    return *s;
        ADD_FAILURE() << "no text TaxYear in " << job.table;
        return {};
    }
    fs::path dir_;
    std::string store_;
};

} // namespace

TEST_F(PrintoutTaxYear, EachPayrollPrintoutCarriesItsOwnYear) {
    const struct {
        int year;
        const char* span;
    } years[] = {{2025, "2024/2025"}, {2026, "2025/2026"}, {2027, "2026/2027"}};
    for (const auto& y : years) {
        SharedState shared;
        shared.year = taxYears().find(y.year);
        ASSERT_TRUE(shared.year) << y.year;
        for (const Printout& p : kPrintouts) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(y.year));
            const PrintJob job = p.job(shared);
            ASSERT_FALSE(job.rows.empty());
            const sql::Value* value = column(job.rows[0], "TaxYear");
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, sql::Value{std::string(y.span)});
            EXPECT_EQ(storedTaxYear(job), y.span);
            // The footer prints the row's year; no year is typed in the template.
            const std::string rpt = templateText(job.templateName);
            EXPECT_NE(rpt.find("footer small left \"Grossup 2025   {TaxYear}\""), std::string::npos)
                << job.templateName;
            EXPECT_EQ(rpt.find("2024/2025"), std::string::npos) << job.templateName;
        }
    }
}

TEST_F(PrintoutTaxYear, AStoreFromBeforeTheColumnTakesItOn) {
    {
        sql::Db db;
        ASSERT_FALSE(db.open(store_, sql::Db::Mode::ReadWriteCreate));
        for (const char* table : {"IRP5Mon", "IRP5Ann", "SalPackage"})
            ASSERT_FALSE(db.exec(std::string("CREATE TABLE ") + table + " (TypeAM TEXT, MonAnn TEXT)"));
        ASSERT_FALSE(db.exec("INSERT INTO IRP5Mon (TypeAM) VALUES ('Monthly Check')"));
    }
    SharedState shared;
    shared.year = taxYears().find(2027);
    ASSERT_TRUE(shared.year);
    EXPECT_EQ(storedTaxYear(kPrintouts[0].job(shared)), "2026/2027");
    EXPECT_EQ(storedTaxYear(kPrintouts[4].job(shared)), "2026/2027");
    EXPECT_EQ(storedTaxYear(kPrintouts[5].job(shared)), "2026/2027");
}
