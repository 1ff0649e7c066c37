// The monthly, fortnightly, weekly and daily windows beyond what the case tables show: refusals
// that leave the results alone, the shared tax table they leave behind, and their printouts,
// written into a real report-data store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "payroll/daily.h"
#include "payroll/fortnightly_weekly.h"
#include "payroll/monthly.h"
#include "payroll/rozuzeze.h"
#include "store/report_store.h"
#include "taxengine/day_number.h"
#include "taxengine/rounding.h"

namespace fs = std::filesystem;
using namespace gx;

namespace {

double day(const char* text) {
    return *parseDate(text);
}

const sql::Value& column(const ReportRow& row, const std::string& name) {
    for (const auto& [col, value] : row)
        if (col == name)
            return value;
    static const sql::Value none;
    ADD_FAILURE() << "no column " << name;
    return none;
}

bool hasColumn(const ReportRow& row, const std::string& name) {
    for (const auto& [col, value] : row)
        if (col == name)
            return true;
    return false;
}

std::vector<std::string> columnNames(const ReportRow& row) {
    std::vector<std::string> names;
    for (const auto& [col, value] : row)
        names.push_back(col);
    return names;
}

// The columns every periodic printout writes, in order, around the period's own ones.
std::vector<std::string> expectedColumns(const std::vector<std::string>& travel,
                                         const std::vector<std::string>& period) {
    std::vector<std::string> c = {"TypeAM",  "Employee",   "Age",   "AgeNum",   "Sal",    "SalNum",
                                  "DirFees", "DirFeesNum", "Bonus", "BonusNum", "TravAll"};
    c.insert(c.end(), travel.begin(), travel.end());
    for (const char* s : {"MedExp", "MedExpNum", "PenCont", "PenContNum", "RACont", "RAContNum"})
        c.push_back(s);
    c.insert(c.end(), period.begin(), period.end());
    for (const char* s : {"UIFEMPE",
                          "UIFEMPENum",
                          "UIFEMPR",
                          "UIFEMPRNum",
                          "SDL",
                          "SDLNum",
                          "EOE",
                          "Taxliability",
                          "Taxliabilitynum",
                          "TaxCredit",
                          "Taxcreditnum",
                          "TaxCreditCons",
                          "TaxcreditnumCons",
                          "EmpERMedAidCont",
                          "EmpERMedAidContnum",
                          "EmpEEMedAidCont",
                          "EmpEEMedAidContnum",
                          "AnnCalcBens3",
                          "AnnCalcBens3num",
                          "MedAidBens",
                          "TOTAL",
                          "TotalNum",
                          "TaxYear"})
        c.push_back(s);
    return c;
}

void typeSample(PeriodicTaxWindow& m) {
    m.setAge(67);
    m.setSalary(9000);
    m.setCommissions(450);
    m.setBonus(1000);
    m.setTravelAllowance(800);
    m.setEmployerFund(300);
    m.setEmployeeFund(200);
    m.setEmployerMedical(2500);
    m.setEmployeeMedical(1500);
    m.setBeneficiaries(3);
    m.setName("Lindiwe");
}

class PeriodicTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gx-periodic-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_ = (dir_ / "Crysprin.db").string();
        shared_.settingsStorePath = (dir_ / "Settings.db").string();
        ASSERT_TRUE(ensureReportStore(store_).ok);
        setup_.employeeUIF = 1;
        setup_.employerUIF = 1;
        setup_.uifLimit = 17712;
        setup_.skillsLevy = 1;
        setup_.travelInclusionRate = 0.8;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Writes the job into the store as the print routine does, and reads the row back.
    std::vector<sql::Value> written(const PrintJob& job) {
        auto result = writePrintJob(store_, job);
        EXPECT_TRUE(result.ok) << result.error;
        auto data = readReportTable(store_, job.table);
        EXPECT_TRUE(data);
        EXPECT_EQ(data->rows.size(), 1u);
        names_ = data->columns;
        return data->rows.at(0);
    }
    sql::Value storedValue(const std::vector<sql::Value>& row, const std::string& name) const {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name)
                return row[i];
        ADD_FAILURE() << "no stored column " << name;
        return {};
    }
    fs::path dir_;
    std::string store_;
    Settings setup_;
    SharedState shared_;
    std::vector<std::string> names_;
};

} // namespace

TEST_F(PeriodicTest, MonthlyRefusalsLeaveTheResultsAsTheyWere) {
    MonthlyModel m(shared_);
    m.loadWith(setup_);
    m.setAge(40);
    m.setSalary(20000);
    ASSERT_FALSE(m.calculate());
    const auto before = m.display();

    m.setSalary(90000);
    ASSERT_FALSE(m.setEndDate(day("01/04/2024")));
    auto month = m.calculate();
    ASSERT_TRUE(month);
    EXPECT_EQ(month->focusTarget, "dtMEndDate");
    EXPECT_EQ(month->icon, Message::Icon::Error);
    EXPECT_EQ(m.display().taxLiability, before.taxLiability);

    ASSERT_FALSE(m.setStartDate(day("20/04/2024")));
    ASSERT_FALSE(m.setEndDate(day("19/04/2024")));
    auto order = m.calculate();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->text, "The Start date entered must be before the End date");
    EXPECT_EQ(order->focusTarget, "dtMStartDate");
    EXPECT_EQ(m.display().taxLiability, before.taxLiability);
    EXPECT_EQ(m.display().uifEmployee, before.uifEmployee);

    // Setup OK recalculates, and so meets the same refusal.
    m.showSetupPanel();
    auto messages = m.setupOk();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), *order);
    EXPECT_FALSE(m.setupPanelVisible());
}

TEST_F(PeriodicTest, MonthlyDateEditsRejectWhatIsOutsideTheYear) {
    MonthlyModel m(shared_);
    m.loadWith(setup_);
    ASSERT_FALSE(m.enterStartDate("10/03/2024"));
    auto start = m.enterStartDate("29/02/2024");
    ASSERT_TRUE(start);
    EXPECT_EQ(
        *start,
        (Message{"Incorrect Date",
                 "The date entered is not correct please enter a date between 01/03/2024 and 28/02/2025",
                 Message::Icon::Error, "dtMStartDate"}));
    auto end = m.enterEndDate("32/03/2024");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->text,
              "The date entered is not correct please enter a date between 10/03/2024 and 28/02/2025");
    EXPECT_EQ(end->focusTarget, "dtMEndDate");
    EXPECT_EQ(m.startDate(), day("10/03/2024"));
    EXPECT_EQ(m.endDate(), day("31/03/2024"));
}

TEST_F(PeriodicTest, DayCountRefusalsLeaveTheResultsAsTheyWere) {
    for (PayPeriod period : {PayPeriod::Fortnightly, PayPeriod::Weekly}) {
        FortnightlyWeeklyModel m(shared_, period);
        const auto& form = FortnightlyWeeklyModel::form(period);
        SCOPED_TRACE(form.caption);
        m.loadWith(setup_);
        EXPECT_EQ(m.normalDays(), form.maxDays);
        EXPECT_EQ(m.thisDays(), form.maxDays);
        m.setAge(40);
        m.setSalary(9000);
        ASSERT_FALSE(m.calculate());
        const double tl = m.results().taxLiability;

        m.setSalary(50000);
        m.setNormalDays(form.maxDays - 1);
        auto above = m.calculate();
        ASSERT_TRUE(above);
        EXPECT_EQ(above->title, "Incorrect Number of Days");
        EXPECT_EQ(above->text, form.daysMessage);
        EXPECT_EQ(above->focusTarget, "cmdCalculate");
        EXPECT_EQ(m.results().taxLiability, tl);

        m.setThisDays(0);
        auto none = m.calculate();
        ASSERT_TRUE(none);
        EXPECT_EQ(none->title, "Incorrect Number of Days");
        EXPECT_EQ(none->focusTarget, "silgEdit22");
        EXPECT_EQ(none->icon, Message::Icon::Error);
        EXPECT_EQ(m.results().taxLiability, tl);

        // The day-count edits keep to their range.
        m.setThisDays(form.maxDays + 5);
        EXPECT_EQ(m.thisDays(), form.maxDays);
    }
}

TEST_F(PeriodicTest, EachWindowLeavesTheSharedTaxableIncomeAtTheRegularAnnualEquivalent) {
    MonthlyModel monthly(shared_);
    monthly.loadWith(setup_);
    monthly.setSalary(20000);
    monthly.setBonus(5000);
    ASSERT_FALSE(monthly.setStartDate(day("16/03/2024")));
    ASSERT_FALSE(monthly.calculate());
    EXPECT_DOUBLE_EQ(shared_.tax.taxableIncome, 12.0 * 31 / 16 * 20000);

    FortnightlyWeeklyModel fortnightly(shared_, PayPeriod::Fortnightly);
    fortnightly.loadWith(setup_);
    fortnightly.setSalary(7500);
    fortnightly.setBonus(5000);
    fortnightly.setThisDays(7);
    ASSERT_FALSE(fortnightly.calculate());
    EXPECT_DOUBLE_EQ(shared_.tax.taxableIncome, 26.0 * 2 * 7500);

    FortnightlyWeeklyModel weekly(shared_, PayPeriod::Weekly);
    weekly.loadWith(setup_);
    weekly.setSalary(4000);
    weekly.setBonus(5000);
    ASSERT_FALSE(weekly.calculate());
    EXPECT_DOUBLE_EQ(shared_.tax.taxableIncome, 52.0 * 4000);

    DailyModel daily(shared_);
    daily.loadWith(setup_);
    daily.setSalary(900);
    daily.setBonus(5000);
    ASSERT_FALSE(daily.calculate());
    EXPECT_DOUBLE_EQ(shared_.tax.taxableIncome, 260.0 * 900);
    RozuzEzeModel rozuzeze(shared_);
    rozuzeze.calculate();
    EXPECT_DOUBLE_EQ(rozuzeze.display().taxableIncome, 260.0 * 900);
}

TEST_F(PeriodicTest, MonthlyPrintout) {
    MonthlyModel m(shared_);
    m.loadWith(setup_);
    typeSample(m);
    m.setAge(40);
    m.setSalary(30000);
    ASSERT_FALSE(m.setStartDate(day("05/06/2024")));
    ASSERT_FALSE(m.setEndDate(day("30/06/2024")));
    ASSERT_FALSE(m.calculate());
    const auto& r = m.results();
    const PrintJob job = m.print(kEnglishPrint);
    EXPECT_EQ(job.table, "IRP5Mon");
    EXPECT_EQ(job.templateName, "Monthly.rpt");
    EXPECT_EQ(job.previewTitle, "Monthly - To export printout click on the suitcase button or goto Help");
    const ReportRow& row = job.rows.at(0);
    EXPECT_EQ(columnNames(row),
              expectedColumns({"TravOne", "TravTwo", "TravTaxable"}, {"SDate", "SDateNum", "EDate", "EDateNum"}));

    using V = sql::Value;
    EXPECT_EQ(column(row, "TypeAM"), V{std::string("Monthly Check")});
    EXPECT_EQ(column(row, "Employee"), V{std::string(" For : Lindiwe")});
    EXPECT_EQ(column(row, "AgeNum"), V{std::int64_t{40}});
    EXPECT_EQ(column(row, "TravAll"), V{std::string("Travel allowance ")});
    EXPECT_EQ(column(row, "TravOne"), V{800.0});
    EXPECT_EQ(column(row, "TravTwo"), V{0.8 * 800});
    EXPECT_EQ(column(row, "SDateNum"), V{std::string("05/06/2024")});
    EXPECT_EQ(column(row, "EDateNum"), V{std::string("30/06/2024")});
    // The UIF base 30000 + 2500 + 1000 + 640 + 300 = 34440 is above the limit: 1 % of 17712.
    EXPECT_EQ(column(row, "UIFEMPENum"), V{177.12});
    EXPECT_EQ(column(row, "UIFEMPRNum"), V{177.12});
    // The levy as its field shows it, to the cent.
    EXPECT_EQ(column(row, "SDLNum"), V{roundHalfEven((34440 - r.fundDeduction + 450) / 100, 2)});
    EXPECT_EQ(column(row, "Taxliabilitynum"), V{r.taxLiability});
    EXPECT_EQ(column(row, "Taxcreditnum"), V{974.0});
    EXPECT_EQ(column(row, "TaxcreditnumCons"), V{r.additionalMedicalCredit});
    EXPECT_EQ(column(row, "AnnCalcBens3"), V{std::string("Medical aid fund beneficiaries")});
    EXPECT_EQ(column(row, "AnnCalcBens3num"), V{std::int64_t{3}});
    EXPECT_EQ(column(row, "TOTAL"), V{std::string("Total tax deduction")});
    ASSERT_GT(r.totalTaxDeduction, 0);
    EXPECT_EQ(column(row, "TotalNum"), V{r.taxLiability - (r.medicalCredit + r.additionalMedicalCredit)});
    EXPECT_FALSE(hasColumn(row, "RecBefNum"));

    const auto stored = written(job);
    EXPECT_EQ(storedValue(stored, "Employee"), V{std::string(" For : Lindiwe")});
    EXPECT_EQ(storedValue(stored, "SDateNum"), V{std::string("05/06/2024")});
}

TEST_F(PeriodicTest, AfrikaansAndEnglishDifferOnlyInTheLabels) {
    MonthlyModel monthly(shared_);
    FortnightlyWeeklyModel fortnightly(shared_, PayPeriod::Fortnightly);
    FortnightlyWeeklyModel weekly(shared_, PayPeriod::Weekly);
    DailyModel daily(shared_);
    for (PeriodicTaxWindow* m : std::vector<PeriodicTaxWindow*>{&monthly, &fortnightly, &weekly, &daily}) {
        m->loadWith(setup_);
        typeSample(*m);
        ASSERT_FALSE(m->calculate());
        const auto en = m->print(kEnglishPrint).rows.at(0);
        const auto af = m->print(kAfrikaansPrint).rows.at(0);
        SCOPED_TRACE(std::get<std::string>(en[0].second));
        ASSERT_EQ(columnNames(en), columnNames(af));
        for (std::size_t i = 0; i < en.size(); ++i) {
            const std::string& col = en[i].first;
            SCOPED_TRACE(col);
            const bool value = col.find("Num") != std::string::npos || col.find("num") != std::string::npos ||
                               col == "TravOne" || col == "TravTwo";
            const bool sameText = col == "Bonus" || col == "SDL" || col == "TaxYear";
            if (col == "EDateNum" && m != &monthly) {
                // The day count is text in English and a number in Afrikaans.
                EXPECT_TRUE(std::holds_alternative<std::string>(en[i].second));
                EXPECT_TRUE(std::holds_alternative<std::int64_t>(af[i].second));
            } else if (value || sameText) {
                EXPECT_EQ(en[i].second, af[i].second);
            } else {
                EXPECT_NE(en[i].second, af[i].second);
            }
        }
        EXPECT_EQ(column(af, "Employee"), sql::Value{std::string("Vir : Lindiwe")});
        EXPECT_EQ(column(af, "TOTAL"), sql::Value{std::string("Totaal belasting")});
        EXPECT_EQ(column(af, "EOE"), sql::Value{std::string("(B.& F.W.)")});
        // Both languages fit the store's table.
        written(m->print(kEnglishPrint));
        written(m->print(kAfrikaansPrint));
    }
    EXPECT_EQ(column(monthly.print(kAfrikaansPrint).rows.at(0), "TravAll"),
              sql::Value{std::string("Reistoelae ")});
    EXPECT_EQ(column(daily.print(kAfrikaansPrint).rows.at(0), "TravAll"),
              sql::Value{std::string("Reistoelae ")});
    EXPECT_EQ(column(weekly.print(kAfrikaansPrint).rows.at(0), "TravAll"),
              sql::Value{std::string("Reistoelae ontvang")});
}

TEST_F(PeriodicTest, FortnightlyThenWeeklyBothWriteIRP5Week) {
    FortnightlyWeeklyModel fortnightly(shared_, PayPeriod::Fortnightly);
    fortnightly.loadWith(setup_);
    typeSample(fortnightly);
    fortnightly.setThisDays(10);
    ASSERT_FALSE(fortnightly.calculate());
    const PrintJob f = fortnightly.print(kEnglishPrint);
    EXPECT_EQ(f.table, "IRP5Week");
    EXPECT_EQ(f.templateName, "FortNightly.rpt");
    EXPECT_EQ(f.previewTitle, "FortNightly - To export printout click on the suitcase button or goto Help");
    const ReportRow& fr = f.rows.at(0);
    EXPECT_EQ(columnNames(fr), expectedColumns({"RecBefNum"}, {"SDate", "SDateNum", "EDate", "EDateNum"}));
    using V = sql::Value;
    EXPECT_EQ(column(fr, "TypeAM"), V{std::string("Fortnightly Check")});
    EXPECT_EQ(column(fr, "SDate"), V{std::string("Normal fortnight")});
    EXPECT_EQ(column(fr, "SDateNum"), V{std::string("14")});
    EXPECT_EQ(column(fr, "EDate"), V{std::string("This fortnight")});
    EXPECT_EQ(column(fr, "EDateNum"), V{std::string("10")});
    EXPECT_EQ(column(fr, "RecBefNum"), V{800.0});
    EXPECT_EQ(column(fr, "Taxcreditnum"), V{487.0});
    auto stored = written(f);
    EXPECT_EQ(storedValue(stored, "TypeAM"), V{std::string("Fortnightly Check")});
    EXPECT_EQ(storedValue(stored, "EDateNum"), V{std::string("10")});

    FortnightlyWeeklyModel weekly(shared_, PayPeriod::Weekly);
    weekly.loadWith(setup_);
    typeSample(weekly);
    weekly.setNormalDays(6);
    weekly.setThisDays(4);
    ASSERT_FALSE(weekly.calculate());
    const PrintJob w = weekly.print(kAfrikaansPrint);
    EXPECT_EQ(w.table, "IRP5Week");
    EXPECT_EQ(w.templateName, "Weekly.rpt");
    EXPECT_EQ(w.previewTitle, "Weekly - To export printout click on the suitcase button or goto Help");
    const ReportRow& wr = w.rows.at(0);
    EXPECT_EQ(column(wr, "TypeAM"), V{std::string("Weeklikse Inkomste")});
    EXPECT_EQ(column(wr, "SDate"), V{std::string("Normale werk week")});
    EXPECT_EQ(column(wr, "SDateNum"), V{std::string("6")});
    EXPECT_EQ(column(wr, "EDate"), V{std::string("Hierdie werk week")});
    EXPECT_EQ(column(wr, "EDateNum"), V{std::int64_t{4}});
    EXPECT_EQ(column(wr, "Taxcreditnum"), V{243.5});
    stored = written(w);
    // The one row now holds the weekly printout only.
    EXPECT_EQ(storedValue(stored, "TypeAM"), V{std::string("Weeklikse Inkomste")});
    EXPECT_EQ(storedValue(stored, "EDateNum"), V{std::int64_t{4}});
    EXPECT_EQ(storedValue(stored, "Taxcreditnum"), V{243.5});

    EXPECT_EQ(column(fortnightly.print(kAfrikaansPrint).rows.at(0), "TypeAM"),
              V{std::string("Twee Weeklikse Inkomste")});
    EXPECT_EQ(column(weekly.print(kEnglishPrint).rows.at(0), "SDate"),
              V{std::string("Normal work week")});
}

TEST_F(PeriodicTest, DailyPrintoutHasNoPeriodColumns) {
    DailyModel m(shared_);
    m.loadWith(setup_);
    typeSample(m);
    ASSERT_FALSE(m.calculate());
    const PrintJob job = m.print(kEnglishPrint);
    EXPECT_EQ(job.table, "IRP5Day");
    EXPECT_EQ(job.templateName, "Daily.rpt");
    EXPECT_EQ(job.previewTitle, "Daily - To export printout click on the suitcase button or goto Help");
    const ReportRow& row = job.rows.at(0);
    EXPECT_EQ(columnNames(row), expectedColumns({"RecBefNum"}, {}));
    EXPECT_EQ(column(row, "TypeAM"), sql::Value{std::string("Daily Check")});
    EXPECT_EQ(column(m.print(kAfrikaansPrint).rows.at(0), "TypeAM"),
              sql::Value{std::string("Daaglikse Inkomste")});
    written(job);
}

TEST_F(PeriodicTest, CreditsAtLeastTheTaxPrintTheTotalAsTheInteger0) {
    MonthlyModel monthly(shared_);
    FortnightlyWeeklyModel weekly(shared_, PayPeriod::Weekly);
    DailyModel daily(shared_);
    for (PeriodicTaxWindow* m : std::vector<PeriodicTaxWindow*>{&monthly, &weekly, &daily}) {
        m->loadWith(setup_);
        m->setAge(40);
        m->setSalary(100);
        m->setEmployerMedical(10);
        m->setBeneficiaries(5);
        ASSERT_FALSE(m->calculate());
        ASSERT_GE(m->results().medicalCredit, m->results().taxLiability);
        EXPECT_EQ(m->results().totalTaxDeduction, 0);
        const PrintJob job = m->print(kEnglishPrint);
        EXPECT_EQ(column(job.rows.at(0), "TotalNum"), sql::Value{std::int64_t{0}});
        const auto stored = written(job);
        const sql::Value total = storedValue(stored, "TotalNum");
        EXPECT_TRUE(total == sql::Value{0.0} || total == sql::Value{std::int64_t{0}});
    }
}

TEST_F(PeriodicTest, DisplayRoundsTheDeductionAndTaxableAllowanceHalfToEven) {
    MonthlyModel m(shared_);
    m.loadWith(setup_);
    m.setSalary(10000);
    m.setEmployerFund(0);
    m.setEmployeeFund(5000); // above 27.5 % of the base 10000 + 0.8 x TA
    m.chooseRate20();
    m.setTravelAllowance(12.5); // taxable 2.5: shown 2
    ASSERT_FALSE(m.calculate());
    EXPECT_DOUBLE_EQ(m.results().taxableTravel, 2.5);
    EXPECT_EQ(m.taxableTravelAllowanceShown(), 2);
    // 0.275 x (10000 + 2.5) = 2750.6875: shown 2751.
    EXPECT_DOUBLE_EQ(m.results().fundDeduction, 0.275 * 10002.5);
    EXPECT_EQ(m.display().allowableFundDeduction, 2751);
}
