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
#include "payroll/rozuzeze.h"
#include "salarypackage/salary_package.h"
#include "store/report_store.h"
#include "store/sqlite_db.h"
#include "vehicle/car_allowance.h"
#include "vehicle/company_car.h"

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

namespace {

// A text column of a job's row (the job's own table, or one of its other tables).
std::string textIn(const PrintJob& job, const std::string& table, const std::string& name) {
    auto find = [&](const std::vector<ReportRow>& rows) -> std::string {
        if (rows.empty())
            return "(no row)";
        const sql::Value* v = column(rows[0], name);
        if (!v)
            return "(no column)";
        const auto* s = std::get_if<std::string>(v);
        return s ? *s : "(not text)";
    };
    if (job.table == table)
        return find(job.rows);
    for (const auto& other : job.otherTables)
        if (other.table == table)
            return find(other.rows);
    return "(no table)";
}

PrintJob rozuzeze(SharedState& shared) {
    RozuzEzeModel m(shared);
    m.setTaxableIncome(500000);
    m.setAge(40);
    m.calculate();
    return m.printout();
}

PrintJob carAllowance(SharedState& shared) {
    CarAllowanceModel m(shared);
    m.load();
    m.setRecordKept(true);
    m.calculate();
    return m.printJob("T Mokoena");
}

// A register of `cars` cars over the whole year, printed.
PrintJob companyCar(SharedState& shared, int cars) {
    CompanyCarModel m(shared);
    m.load();
    auto& r = shared.vehicle.companyCar;
    for (int i = 0; i < cars; ++i) {
        CompanyCarRecord c;
        c.registration = "CA " + std::to_string(i + 1);
        c.price = 300000;
        c.maintenancePlan = 1;
        c.startDate = shared.year->firstDay;
        c.endDate = shared.year->lastDay;
        r.cars.push_back(c);
        r.derived.emplace_back();
    }
    r.carCount = static_cast<std::int16_t>(cars);
    r.actual3802 = 117000;
    if (cars > 0)
        m.showCar(1);
    m.calculate();
    return m.printJob();
}

} // namespace

// The printouts whose heading names the year's dates, and the titles that name another year than
// the default: each worked in its own year, with the default year's texts as they always were.
TEST_F(PrintoutTaxYear, HeadingsAndTitlesNameTheYear) {
    const struct {
        int year;
        const char* period;
    } years[] = {
        {2025, "1 March 2024 to 28 February 2025"},
        {2026, "1 March 2025 to 28 February 2026"},
        {2027, "1 March 2026 to 28 February 2027"},
    };
    for (const auto& y : years) {
        SCOPED_TRACE(y.year);
        SharedState shared;
        shared.year = taxYears().find(y.year);
        ASSERT_TRUE(shared.year);
        const bool other = y.year != kDefaultTaxYear;
        EXPECT_EQ(textIn(rozuzeze(shared), "darorud", "TaxYearPeriod"), y.period);
        EXPECT_EQ(textIn(carAllowance(shared), "traveldeduction", "TaxYearShown"), other ? y.period : "");
        for (const SalaryPackageForm* form : {&kGrossupMonthly, &kForwardAnnual}) {
            const PrintJob job = package(shared, *form);
            EXPECT_EQ(textIn(job, "SalPackage", "MonAnn"), form->reportTitle);
            EXPECT_EQ(textIn(job, "SalPackage", "TaxYearShown"), other ? y.period : "");
        }
        // The company car's heading has a row of its own, also for an empty register.
        if (shared.year->carBenefit)
            for (int cars : {0, 2}) {
                const PrintJob job = companyCar(shared, cars);
                EXPECT_EQ(textIn(job, CompanyCarModel::kHeadTable, "TaxYearPeriod"), y.period) << cars;
                ASSERT_EQ(job.rows.size(), static_cast<std::size_t>(cars));
                if (cars)
                    EXPECT_EQ(textIn(job, "compcar", "CCStartDate"), shared.year->firstDayText);
                auto written = writePrintJob(store_, job);
                ASSERT_TRUE(written.ok) << written.error;
                auto head = readReportTable(store_, CompanyCarModel::kHeadTable);
                ASSERT_TRUE(head && head->rows.size() == 1u);
            }
    }
}

// No delivered template types a year or a date of its own: the year a printout names comes from
// its rows. (The brand line names the program, "Grossup 2025", not a tax year.)
TEST(PrintoutTemplates, NoneHoldsAFixedYearOrDate) {
    const fs::path data = fs::path(GROSSUP_CASES_DIR) / ".." / ".." / "data";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() != ".rpt")
            continue;
        ++seen;
        std::ifstream f(entry.path());
        std::string line;
        int n = 0;
        while (std::getline(f, line)) {
            ++n;
            if (!line.empty() && line[0] == '#')
                continue;
            for (std::string::size_type at = line.find("Grossup 2025"); at != std::string::npos;
                 at = line.find("Grossup 2025"))
                line.erase(at, 12);
            for (const char* fixed : {"2023", "2024", "2025", "2026", "2027", "March", "February", "/03/", "/02/"})
                EXPECT_EQ(line.find(fixed), std::string::npos)
                    << entry.path().filename() << ":" << n << " holds " << fixed << ": " << line;
        }
    }
    EXPECT_GT(seen, 20);
}
