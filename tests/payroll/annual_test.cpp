// The annual window's own behaviour that the case tables cannot show: the grid's messages and
// Duplicate, the moving date limits and their messages, the printout row, and what it leaves in
// the shared tax table.
#include <gtest/gtest.h>

#include <set>

#include "payroll/annual.h"
#include "payroll/rozuzeze.h"
#include "taxengine/day_number.h"

using namespace gx;

namespace {

// The whole text is compared, punctuation included, by the grid cell test and the Duplicate test,
// so both fail together if the wording changes.
const char* kTooMany = "Only a maximum of 24 are allowed i.e. Principal member & first beneficiary!";

// The parse result is dereferenced without a check, so pass only literals that are real dates in
// day/month/year form, such as 31/05/2024. A test of rejected text has to hand the raw string to
// the model instead.
double day(const char* text) {
    return *parseDate(text);
}

// Looks a column up by name in the job's first row. A job with no rows makes at(0) throw, while a
// missing column records a failure and returns an empty value, so that the test goes on and
// reports its other mismatches too.
const sql::Value& column(const PrintJob& job, const std::string& name) {
    for (const auto& [col, value] : job.rows.at(0))
        if (col == name)
            return value;
    // Static because the function returns a reference, which must outlive the call.
    static const sql::Value none;
    ADD_FAILURE() << "no column " << name;
    return none;
}

// Gives each test its own shared state and annual model, so nothing that Calculate leaves in the
// shared tax table reaches the next test.
class AnnualTest : public ::testing::Test {
protected:
    // Starts from default-constructed Settings, handed straight to the model.
    void SetUp() override { m.loadWith(Settings{}); }
    // Must stay declared above the model: members are built in this order and destroyed in
    // reverse, and the model is constructed from this object.
    SharedState shared;
    AnnualModel m{shared};
};

} // namespace

// Two limits act at different moments. Setting a cell holds it to 0..99 at once and without a
// message; the limit of 24 is applied when the cell is left, and that is when the message comes.
TEST_F(AnnualTest, LeavingAGridCellAbove24SetsItTo24WithTheMessage) {
    // 30 passes the first limit and breaks the second, so it stays in the cell until the cell is
    // left.
    m.setBeneficiaries(5, 30);
    auto msg = m.leaveBeneficiaryCell(5);
    ASSERT_TRUE(msg);
    EXPECT_EQ(*msg, (Message{kProgramTitle, kTooMany, Message::Icon::None, ""}));
    EXPECT_EQ(m.beneficiaries(5), 24);

    // The boundary: 24 itself is allowed, so leaving the cell gives no message and changes
    // nothing.
    m.setBeneficiaries(6, 24);
    EXPECT_FALSE(m.leaveBeneficiaryCell(6));
    EXPECT_EQ(m.beneficiaries(6), 24);
    // The cells take 0..99 only.
    m.setBeneficiaries(7, -3);
    EXPECT_EQ(m.beneficiaries(7), 0);
    m.setBeneficiaries(7, 150);
    EXPECT_EQ(m.beneficiaries(7), 99);
}

// Duplicate first treats all the cells as if they were being left, with one message for each cell
// above 24, and then copies month 3 over the whole grid. The order matters: March's 30 is cut to
// 24 before it is copied, so all twelve months end at 24 and not at 30.
TEST_F(AnnualTest, DuplicateWarnsCellByCellThenCopiesMarchWithoutRecalculating) {
    m.setEmployerMedical(100);
    ASSERT_FALSE(m.calculate());
    // Kept to show later that changing the grid does not touch the result of the last Calculate.
    const double mtcBefore = m.results().medicalCredit;

    m.setBeneficiaries(1, 40); // January
    m.setBeneficiaries(3, 30); // March
    m.setBeneficiaries(7, 25); // July
    // Within the limit, so December adds no fourth message, although its 2 is overwritten like the
    // rest.
    m.setBeneficiaries(12, 2);
    auto messages = m.duplicate();
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& msg : messages)
        EXPECT_EQ(msg.text, kTooMany);
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(m.beneficiaries(month), 24) << month;
    EXPECT_EQ(m.results().medicalCredit, mtcBefore);

    // With all cells at 24 or below there is nothing to warn about, and March's 3 replaces the
    // 24s.
    m.setBeneficiaries(3, 3);
    EXPECT_TRUE(m.duplicate().empty());
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(m.beneficiaries(month), 3) << month;
    ASSERT_FALSE(m.calculate());
    // Three beneficiaries bring 728 + 246 = 974 a month, so twelve equal months give 11688. This
    // figure appears after the second Calculate, not after Duplicate.
    EXPECT_EQ(m.results().medicalCredit, 12 * (728 + 246));
}

// The start date's upper limit follows the end date, while its lower limit stays at the first day
// of the tax year. The field is focused before its limits are read, as it would be in the window.
TEST_F(AnnualTest, StartDateCannotPassTheEndDate) {
    m.focusEndDate();
    ASSERT_FALSE(m.setEndDate(day("31/05/2024")));
    m.focusStartDate();
    EXPECT_EQ(m.startLatest(), day("31/05/2024"));
    EXPECT_EQ(m.startEarliest(), day("01/03/2024"));

    auto refused = m.setStartDate(day("01/06/2024"));
    ASSERT_TRUE(refused);
    // The text quotes the last day of the tax year, not the closer limit of 31/05/2024 that caused
    // this refusal. The end date's message differs here: it quotes the moved limit.
    EXPECT_EQ(*refused, (Message{"Incorrect Date",
                                 "The date entered is not correct please enter a date between 01/03/2024 and "
                                 "28/02/2025",
                                 Message::Icon::Error, "dtStartDate"}));
    // A refused date leaves the earlier one in place.
    EXPECT_EQ(m.startDate(), day("01/03/2024"));
    EXPECT_FALSE(m.setStartDate(day("31/05/2024"))); // start equal to end is a one-day period
    EXPECT_EQ(m.startDate(), day("31/05/2024"));
}

// The mirror case: with the start moved to 15/04/2024, the end may not go below it. The date
// tried, 14/04/2024, is one day too early, and the text quotes the moved start as its lower limit.
TEST_F(AnnualTest, EndDateCannotComeBeforeTheStartDateAndItsMessageNamesTheStart) {
    m.focusStartDate();
    ASSERT_FALSE(m.setStartDate(day("15/04/2024")));
    m.focusEndDate();
    EXPECT_EQ(m.endEarliest(), day("15/04/2024"));
    EXPECT_EQ(m.endLatest(), day("28/02/2025"));

    auto refused = m.setEndDate(day("14/04/2024"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->title, "Incorrect Date");
    EXPECT_EQ(refused->text,
              "The date entered is not correct please enter a date between 15/04/2024 and 28/02/2025");
    EXPECT_EQ(refused->icon, Message::Icon::Error);
    EXPECT_EQ(refused->focusTarget, "dtEndDate");
    EXPECT_EQ(m.endDate(), day("28/02/2025"));
}

TEST_F(AnnualTest, TypedDatesOutsideTheYearOrNotDatesAreRejected) {
    // In order: a real date one day before the tax year, one day after it, a day that April does
    // not have, the year's first day written with dashes, and no text. Both fields must refuse all
    // five.
    for (const char* text : {"29/02/2024", "01/03/2025", "31/04/2024", "1-3-2024", ""}) {
        SCOPED_TRACE(text);
        auto start = m.enterStartDate(text);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->focusTarget, "dtStartDate");
        auto end = m.enterEndDate(text);
        ASSERT_TRUE(end);
        EXPECT_EQ(end->focusTarget, "dtEndDate");
    }
    // The ten refusals above must have left both dates as they were loaded.
    EXPECT_EQ(m.startDate(), day("01/03/2024"));
    EXPECT_EQ(m.endDate(), day("28/02/2025"));
    // Day and month may be typed with one digit: 1/7/2024 is taken as 01/07/2024.
    EXPECT_FALSE(m.enterStartDate("1/7/2024"));
    EXPECT_EQ(m.startDate(), day("01/07/2024"));
}

// The income left behind is the salary scaled from the period to a full year: 150000 x 365 / 182,
// about 300824.18. The bonus is set so that adding it to the shared income by mistake would show
// as a higher figure.
TEST_F(AnnualTest, CalculateLeavesTheSharedTaxableIncomeAtTheAnnualEquivalentWithoutBonus) {
    m.setAge(40);
    m.setSalary(150000);
    m.setBonus(20000);
    m.focusEndDate();
    ASSERT_FALSE(m.setEndDate(day("29/08/2024"))); // 182 days
    ASSERT_FALSE(m.calculate());
    EXPECT_DOUBLE_EQ(shared.tax.taxableIncome, 150000.0 * 365 / 182);
    // RozuzEze shows the breakdown of that income.
    RozuzEzeModel rozuzeze(shared);
    // This model is given no income of its own; it finds the one Calculate left because both
    // models work on the same shared state.
    rozuzeze.calculate();
    EXPECT_DOUBLE_EQ(rozuzeze.display().taxableIncome, 150000.0 * 365 / 182);
}

// Pins the printed row: column names, their order, and the values. The amounts typed in all
// differ, so two inputs printed in each other's column would be noticed.
TEST_F(AnnualTest, PrintoutRowInEnglish) {
    m.setAge(66);
    m.setSalary(400000);
    m.setCommissions(1200);
    m.setBonus(5000);
    m.setTravelAllowance(3000);
    m.setEmployerFund(20000);
    m.setEmployeeFund(15000);
    m.setEmployerMedical(30000);
    m.setEmployeeMedical(6000);
    // May gets 4 and the other months 2, so a month cleared to 0, May and an ordinary month can be
    // told apart in the row.
    for (int month = 1; month <= 12; ++month)
        m.setBeneficiaries(month, month == 5 ? 4 : 2);
    m.setMedicalAidDeduction(123456);
    m.focusStartDate();
    ASSERT_FALSE(m.setStartDate(day("01/05/2024")));
    ASSERT_FALSE(m.calculate());
    const PrintJob job = m.print(kEnglishPrint);

    EXPECT_EQ(job.table, "IRP5Ann");
    EXPECT_EQ(job.templateName, "Annual.rpt");
    EXPECT_EQ(job.previewTitle, "Annual - To export printout click on the suitcase button or goto Help");
    ASSERT_EQ(job.rows.size(), 1u);
    // The month columns run from 3 to 12 and then 1 and 2, the order of the tax year. Upper and
    // lower case count, as in SITENum beside Taxliabilitynum.
    const std::vector<std::string> order = {
        "TypeAM",
        "Employee",
        "Age",
        "AgeNum",
        "Sal",
        "SalNum",
        "DirFees",
        "DirFeesNum",
        "Bonus",
        "BonusNum",
        "TravAll",
        "RecBefNum",
        "MedExp",
        "MedExpNum",
        "PenCont",
        "PenContNum",
        "RACont",
        "RAContNum",
        "SDate",
        "SDateNum",
        "EDate",
        "EDateNum",
        "SITE",
        "SITENum",
        "PAYE",
        "PAYENum",
        "Taxliability",
        "Taxliabilitynum",
        "TaxCredit",
        "Taxcreditnum",
        "TaxCreditCons",
        "TaxcreditnumCons",
        "NumOFBens",
        "EmpERMedAidCont",
        "EmpERMedAidContnum",
        "EmpEEMedAidCont",
        "EmpEEMedAidContnum",
        "AnnCalcBens3",
        "AnnCalcBens3num",
        "AnnCalcBens4",
        "AnnCalcBens4num",
        "AnnCalcBens5",
        "AnnCalcBens5num",
        "AnnCalcBens6",
        "AnnCalcBens6num",
        "AnnCalcBens7",
        "AnnCalcBens7num",
        "AnnCalcBens8",
        "AnnCalcBens8num",
        "AnnCalcBens9",
        "AnnCalcBens9num",
        "AnnCalcBens10",
        "AnnCalcBens10num",
        "AnnCalcBens11",
        "AnnCalcBens11num",
        "AnnCalcBens12",
        "AnnCalcBens12num",
        "AnnCalcBens1",
        "AnnCalcBens1num",
        "AnnCalcBens2",
        "AnnCalcBens2num",
        "MedAidBens",
        "MedAidBensnum",
        "TOTAL",
        "TotalNum",
        "EOE",
        "TaxYear",
    };
    std::vector<std::string> got;
    for (const auto& [col, value] : job.rows[0])
        got.push_back(col);
    EXPECT_EQ(got, order);

    using V = sql::Value;
    const auto& r = m.results();
    // The comparison covers the stored type as well as the value: counts and the age must be
    // 64-bit integers and amounts doubles. Trailing spaces in labels count too.
    EXPECT_EQ(column(job, "TypeAM"), V{std::string("Annual Check")});
    EXPECT_EQ(column(job, "Employee"), V{std::string(" For : ")});
    EXPECT_EQ(column(job, "Age"), V{std::string("Age : ")});
    EXPECT_EQ(column(job, "AgeNum"), V{std::int64_t{66}});
    EXPECT_EQ(column(job, "SalNum"), V{400000.0});
    // Commissions are printed in the directors' fees columns.
    EXPECT_EQ(column(job, "DirFeesNum"), V{1200.0});
    EXPECT_EQ(column(job, "BonusNum"), V{5000.0});
    EXPECT_EQ(column(job, "TravAll"), V{std::string("Travel allowance received")});
    EXPECT_EQ(column(job, "RecBefNum"), V{3000.0});
    EXPECT_EQ(column(job, "MedExpNum"), V{0.0});
    EXPECT_EQ(column(job, "PenCont"), V{std::string("Employer's R/Fund contributions ")});
    EXPECT_EQ(column(job, "PenContNum"), V{20000.0});
    EXPECT_EQ(column(job, "RAContNum"), V{15000.0});
    EXPECT_EQ(column(job, "SDateNum"), V{std::string("01/05/2024")});
    EXPECT_EQ(column(job, "EDateNum"), V{std::string("28/02/2025")});
    EXPECT_EQ(column(job, "SITENum"), V{0.0});
    EXPECT_EQ(column(job, "Taxliabilitynum"), V{r.taxLiability});
    EXPECT_EQ(column(job, "Taxcreditnum"), V{r.medicalCredit});
    EXPECT_EQ(column(job, "TaxcreditnumCons"), V{r.additionalMedicalCredit});
    // Ensures that the deduction is positive, since the two figures below are then liability less
    // both credits. When credits exceed the tax, an integer 0 is printed instead.
    ASSERT_GT(r.totalTaxDeduction, 0);
    EXPECT_EQ(column(job, "PAYENum"), V{r.taxLiability - (r.medicalCredit + r.additionalMedicalCredit)});
    EXPECT_EQ(column(job, "TotalNum"), V{r.taxLiability - (r.medicalCredit + r.additionalMedicalCredit)});
    EXPECT_EQ(column(job, "EmpERMedAidContnum"), V{30000.0});
    EXPECT_EQ(column(job, "EmpEEMedAidContnum"), V{6000.0});
    // March and April fall outside the period and were cleared by Calculate.
    EXPECT_EQ(column(job, "AnnCalcBens3num"), V{std::int64_t{0}});
    EXPECT_EQ(column(job, "AnnCalcBens4num"), V{std::int64_t{0}});
    EXPECT_EQ(column(job, "AnnCalcBens5num"), V{std::int64_t{4}});
    EXPECT_EQ(column(job, "AnnCalcBens2num"), V{std::int64_t{2}});
    EXPECT_EQ(column(job, "AnnCalcBens4"), V{std::string("Apr ")});
    EXPECT_EQ(column(job, "AnnCalcBens5"), V{std::string("May")});
    EXPECT_EQ(column(job, "MedAidBensnum"), V{std::int64_t{123456}});
    EXPECT_EQ(column(job, "TOTAL"), V{std::string("Total tax deduction")});
    EXPECT_EQ(column(job, "EOE"), V{std::string("(E.& O.E.)")});
}

// Prints the same results in both languages and compares column by column: figures must match and
// labels must differ, unless the column is listed as the same in both.
TEST_F(AnnualTest, AfrikaansPrintoutDiffersOnlyInTheLabels) {
    m.setAge(40);
    m.setSalary(300000);
    m.setEmployerMedical(1000);
    m.setBeneficiaries(10, 2);
    ASSERT_FALSE(m.calculate());
    m.setName("Pieter");
    const auto en = m.print(kEnglishPrint).rows.at(0);
    const auto af = m.print(kAfrikaansPrint).rows.at(0);
    ASSERT_EQ(en.size(), af.size());
    // Columns whose text does not depend on the language. Months 3, 5, 10 and 12 are left out
    // because their names differ, as May and Mei do.
    const std::set<std::string> sameInBoth = {
        "Bonus",        "SDL",          "AnnCalcBens4",  "AnnCalcBens6", "AnnCalcBens7",
        "AnnCalcBens8", "AnnCalcBens9", "AnnCalcBens11", "AnnCalcBens1", "AnnCalcBens2", "TaxYear"};
    for (std::size_t i = 0; i < en.size(); ++i) {
        SCOPED_TRACE(en[i].first);
        ASSERT_EQ(en[i].first, af[i].first);
        const std::string& col = en[i].first;
        // A figure's column is recognised by num or Num in its name. NumOFBens contains Num but
        // holds a label, so it has to be excluded by name.
        const bool valueColumn =
            (col.find("num") != std::string::npos || col.find("Num") != std::string::npos) &&
            col != "NumOFBens";
        if (valueColumn || sameInBoth.count(col))
            EXPECT_EQ(en[i].second, af[i].second);
        else
            EXPECT_NE(en[i].second, af[i].second);
    }
    // For label columns only: std::get throws if the column holds a number. A missing column gives
    // a text that matches none of the expected labels.
    auto at = [&af](const std::string& name) {
        for (const auto& [col, value] : af)
            if (col == name)
                return std::get<std::string>(value);
        return std::string("<missing>");
    };
    EXPECT_EQ(at("TypeAM"), "Jaarlikse Inkomste");
    EXPECT_EQ(at("Employee"), "Vir : Pieter");
    EXPECT_EQ(at("AnnCalcBens5"), "Mei");
    EXPECT_EQ(at("AnnCalcBens10"), "Okt");
    EXPECT_EQ(at("TOTAL"), "Totaal");
    EXPECT_EQ(at("EOE"), "(B.& F.W.)");
    EXPECT_EQ(at("SITE"), "SIBW");
    EXPECT_EQ(at("PAYE"), "LBS");
}

TEST_F(AnnualTest, CreditsAboveTheTaxPrintTheTotalAsTheInteger0) {
    m.setAge(40);
    m.setSalary(120000);
    m.setEmployerMedical(12000);
    for (int month = 1; month <= 12; ++month)
        m.setBeneficiaries(month, 3);
    ASSERT_FALSE(m.calculate());
    // Without this condition the row would show an ordinary difference and the test would prove
    // nothing about the zero. The type matters below: a double 0.0 would not compare equal.
    ASSERT_GT(m.results().medicalCredit, m.results().taxLiability);
    const PrintJob job = m.print(kEnglishPrint);
    EXPECT_EQ(column(job, "TotalNum"), sql::Value{std::int64_t{0}});
    EXPECT_EQ(column(job, "PAYENum"), sql::Value{std::int64_t{0}});
}

// Printing does not recalculate: the row takes the salary from the input, 500000, and the tax from
// the last Calculate, made on 300000.
TEST_F(AnnualTest, PrintingAfterAChangeShowsTheTypedInputBesideTheLastResults) {
    m.setAge(40);
    m.setSalary(300000);
    ASSERT_FALSE(m.calculate());
    const double tl = m.results().taxLiability;
    m.setSalary(500000);
    const PrintJob job = m.print(kEnglishPrint);
    EXPECT_EQ(column(job, "SalNum"), sql::Value{500000.0});
    EXPECT_EQ(column(job, "Taxliabilitynum"), sql::Value{tl});
}
