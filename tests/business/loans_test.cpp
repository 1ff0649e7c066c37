// The loans window's and the loan buster's models: what the case tables cannot show (the
// shared state, the schedules' shape, the printout rows, the print steps).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "business/loan_buster.h"
#include "business/loans.h"
#include "business/loans_search.h"

namespace {

using gx::LoanBusterModel;
using gx::LoansModel;

// Types a principal, a period and a rate into either window's model.
template <class Model> void typeLoan(Model& m, double principal, double period, double rate) {
    // Only the three setter names are required, so either model fits without a common base.
    // Nothing is calculated here; that is left to the caller.
    m.setPrincipal(principal);
    m.setPeriod(period);
    m.setRate(rate);
}

std::map<std::string, gx::sql::Value> asMap(const gx::ReportRow& row) {
    std::map<std::string, gx::sql::Value> m;
    // Lookup by name frees the tests from the column order. If a name came twice, the later value
    // would win.
    for (const auto& [k, v] : row)
        m[k] = v;
    return m;
}

TEST(LoanState, ResetKeepsOnlyThePrincipalOfTheLoansWindow) {
    gx::SharedState s;
    auto& l = s.loan;
    // Each number is distinct and not zero, and both texts differ from their defaults, so a field
    // that the reset missed would show up below.
    l.principal = 1;
    l.period = 2;
    l.rate = 3;
    l.repayment = 4;
    l.savedPrincipal = 5;
    l.calculationMode = "Interest rate";
    l.financeChargesShown = "DOWN";
    l.busterPrincipal = 6;
    l.busterRate = 7;
    l.busterExtra = 8;
    s.initialiseAll();
    EXPECT_EQ(l.principal, 0);
    EXPECT_EQ(l.period, 0);
    EXPECT_EQ(l.rate, 0);
    EXPECT_EQ(l.repayment, 0);
    EXPECT_EQ(l.savedPrincipal, 0);
    // The two texts go back to their defaults rather than to empty: repayment is the quantity
    // solved for, and "UP" is the state with the totals hidden.
    EXPECT_EQ(l.calculationMode, "Monthly repayment");
    EXPECT_EQ(l.financeChargesShown, "UP");
    EXPECT_EQ(l.busterPrincipal, 0);
    EXPECT_EQ(l.busterRate, 0);
    EXPECT_EQ(l.busterExtra, 0);
}

TEST(Loans, ModeChoiceSetsTheSolvedFieldAndTheFocus) {
    gx::SharedState s;
    LoansModel m(s);
    // Columns are the quantity, its text, the control that receives the answer and the control
    // that gets the focus. The focus goes to the principal, except when the principal is itself
    // the answer; then it goes to the period.
    const std::vector<std::tuple<LoansModel::Quantity, std::string, std::string, std::string>> table = {
        {LoansModel::Repayment, "Monthly repayment", "numMonRePay", "numPrinAmount"},
        {LoansModel::Principal, "Principal amount", "numPrinAmount", "numPeriod"},
        {LoansModel::Period, "Repayment period", "numPeriod", "numPrinAmount"},
        {LoansModel::InterestRate, "Interest rate", "numIntRate", "numPrinAmount"},
    };
    // One model takes all four choices in turn, so each choice must fully replace the one before
    // it.
    for (const auto& [q, text, solved, focus] : table) {
        m.chooseMode(q);
        EXPECT_EQ(m.modeText(), text);
        EXPECT_EQ(s.loan.calculationMode, text);
        EXPECT_EQ(m.solvedControl(), solved);
        EXPECT_EQ(m.focusAfterModeChoice(), focus);
    }
}

TEST(Loans, RepeatedCalculateWithTooSmallARepaymentKeepsIt) {
    gx::SharedState s;
    LoansModel m(s);
    m.chooseMode(LoansModel::Period);
    m.setPrincipal(10000);
    m.setRate(12);
    // The first month's interest is 10000 * 12 / 1200 = 100, so 99.99 never reduces the debt and
    // no period exists.
    m.setRepayment(99.99);
    // The search starts a cent below the typed repayment. If that lowered value were written back
    // when no period is found, three runs would wear 99.99 down to 99.96.
    for (int i = 0; i < 3; ++i) {
        m.calculate();
        EXPECT_EQ(m.period(), 0);
        EXPECT_EQ(m.repayment(), 99.99);
    }
    // A missing principal or rate does not wear the repayment down either.
    m.setPrincipal(0);
    m.calculate();
    m.calculate();
    EXPECT_EQ(m.repayment(), 99.99);
}

TEST(Loans, RateAboveFiftyShowsTheErrorBoxUntilTheNextCalculate) {
    gx::SharedState s;
    LoansModel m(s);
    m.chooseMode(LoansModel::InterestRate);
    // One cent of principal repaid with 9999999.99 a month needs a rate far beyond 50, which
    // forces the error.
    m.setPrincipal(0.01);
    m.setPeriod(600);
    m.setRepayment(9999999.99);
    m.calculate();
    EXPECT_TRUE(m.rateError());
    // The rate is still stored when the error is raised, so callers must look at rateError()
    // before using it.
    EXPECT_GT(m.rate(), 50);
    // The same model now gets a loan that solves to about 9.99 per cent, which proves that the
    // flag is cleared and not merely unset at the start.
    m.setPrincipal(100000);
    m.setPeriod(240);
    m.setRepayment(965.02);
    m.calculate();
    EXPECT_FALSE(m.rateError());
}

TEST(Loans, FinChargesToggleTheTotals) {
    gx::SharedState s;
    LoansModel m(s);
    typeLoan(m, 100000, 240, 10);
    m.calculate();
    EXPECT_FALSE(m.totalsShown());
    m.toggleTotals();
    // The choice is kept as text in the shared state: "DOWN" while the totals are shown, "UP"
    // while they are hidden.
    EXPECT_EQ(s.loan.financeChargesShown, "DOWN");
    EXPECT_DOUBLE_EQ(m.totalRepayments(), m.repayment() * 240);
    // With a repayment of about 965.0216 this is 231605.19 - 100000 = 131605.19. The unrounded
    // repayment is used, not the amount as displayed.
    EXPECT_DOUBLE_EQ(m.totalInterest(), m.repayment() * 240 - 100000);
    m.toggleTotals();
    EXPECT_EQ(s.loan.financeChargesShown, "UP");
}

TEST(Loans, MonthlyScheduleRepaysThePrincipal) {
    gx::SharedState s;
    LoansModel m(s);
    // Without a loan the schedule is refused by returning false, so callers have to test the
    // result before reading months().
    EXPECT_FALSE(m.monthlySchedule()); // nothing typed
    typeLoan(m, 100000, 240, 10);
    m.calculate();
    ASSERT_TRUE(m.monthlySchedule());
    // Must stop the test on failure, because front() and back() below are undefined on an empty
    // list.
    ASSERT_EQ(m.months().size(), 240u);
    double capital = 0;
    for (const auto& line : m.months()) {
        capital += line.capital;
        // Holds for each line: capital and interest together make up the level repayment, so as
        // the interest falls the capital rises.
        EXPECT_NEAR(line.capital + line.interest, m.repayment(), 1e-9);
    }
    EXPECT_NEAR(capital, 100000, 1e-6);
    EXPECT_NEAR(m.months().back().balance, 0, 1e-6);
    // Interest is charged on the opening balance: 100000 * 10 / 1200 = 833.33 in the first month,
    // leaving about 131.69 for capital.
    EXPECT_NEAR(m.months().front().interest, 100000 * 10.0 / 1200, 1e-9);
}

TEST(Loans, AnnualScheduleWholeAndPartYears) {
    struct Case {
        double months;
        bool grid;          // the Annual Amort. grid shows it
        std::size_t rows;   // rows of the printed (and shown) schedule
        std::int16_t whole; // whole years
        std::int16_t kind;
    };
    // Rows are the months divided by 12, rounded up: 30 months give two whole years and a part
    // year, so 3 rows. Kind 1 goes with whole years only, kind 2 with a part year at the end,
    // which includes 5 months with no whole year at all.
    const std::vector<Case> table = {
        {30, true, 3, 2, 2},  {24, true, 2, 2, 1}, {13, true, 2, 1, 2},
        {12, false, 1, 1, 1}, {5, false, 1, 0, 2},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.months);
        gx::SharedState s;
        LoansModel m(s);
        typeLoan(m, 100000, c.months, 10);
        m.calculate();
        // The default call serves the grid and answers false for 12 months or fewer, where there
        // would be just one row.
        EXPECT_EQ(m.annualSchedule(), c.grid);
        // Passing false lifts that restriction, so the printout can have a schedule of a single
        // row.
        ASSERT_TRUE(m.annualSchedule(false));
        ASSERT_EQ(m.years().size(), c.rows);
        // The row count is also kept in the shared state as a 16-bit number and must agree with
        // the list.
        EXPECT_EQ(s.loan.yearRows, static_cast<std::int16_t>(c.rows));
        EXPECT_EQ(s.loan.wholeYears, c.whole);
        EXPECT_EQ(s.loan.yearKind, c.kind);
        double capital = 0, interest = 0;
        for (const auto& y : m.years()) {
            capital += y.capital;
            interest += y.interest;
        }
        EXPECT_NEAR(capital, 100000, 1e-6);
        // Grouping by year must neither lose nor repeat a month, so the yearly interest adds up to
        // the total for the loan.
        EXPECT_NEAR(interest, m.totalInterest(), 1e-6);
        EXPECT_NEAR(m.years().back().balance, 0, 1e-6);
        // The first year closes on the balance of month 12, which is index 11. A 5-month loan has
        // no such line, so the guard also prevents reading past the end.
        if (c.whole > 0) {
            EXPECT_EQ(m.years()[0].balance, m.months()[11].balance);
        }
    }
}

TEST(Loans, AmountFormat) {
    const std::vector<std::pair<double, std::string>> table = {
        {1234567.891, "1 234 567.89"},  {965.021645, "965.02"}, {0.5, ".50"},    {0, ".00"},
        {999.995, "1 000.00"},          {1e-10, ".00"},         {-0.001, ".00"}, {-1234.5, "-1 234.50"},
        {99999999.99, "99 999 999.99"}, {100, "100.00"},
    };
    // The table fixes the format: a space between thousands, two decimals, no zero before the
    // point, and no minus sign on a value that rounds to zero. Rounding comes before grouping, so
    // 999.995 carries over to "1 000.00".
    for (const auto& [v, want] : table)
        EXPECT_EQ(LoansModel::formatAmount(v), want) << v;
}

TEST(Loans, PrintWritesTheLoansRowAndTheSchedule) {
    gx::SharedState s;
    LoansModel m(s);
    typeLoan(m, 100000, 30, 10);
    m.showPrintPanel();
    // No calculate() comes before this; the report call works out the repayment itself, then
    // closes the panel and records destination 0.
    auto plain = m.viewReport();
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(m.printPanelVisible());
    EXPECT_EQ(s.printDestination, 0);
    EXPECT_EQ(plain->loans.table, "Loans");
    EXPECT_EQ(plain->loans.templateName, "Lonrepa.rpt");
    EXPECT_EQ(plain->loans.previewTitle, "");
    // The schedule is off until setIncludeSchedule(true), so only the row for the loan itself is
    // produced.
    EXPECT_FALSE(plain->schedule.has_value());
    auto row = asMap(plain->loans.rows.at(0));
    // count() is used because row["YearMon"] would insert the missing column and hide its absence.
    EXPECT_EQ(row.count("YearMon"), 0u); // keeps what the store holds
    // std::get throws if the column holds another type, so these lines check the stored type as
    // well as the value.
    EXPECT_EQ(std::get<std::string>(row["Heading"]), "Monthly repayment");
    EXPECT_EQ(std::get<std::string>(row["FinText1"]), "");
    EXPECT_EQ(std::get<double>(row["Num4"]), m.repayment());

    m.toggleTotals();
    // From here the period is the answer, and that search may also adjust the repayment. Later
    // expectations therefore read both from the model instead of assuming 30 months.
    m.chooseMode(LoansModel::Period);
    m.setIncludeSchedule(true);
    // Kind 2, the annual schedule, is what the model offers here without setScheduleKind() having
    // been called.
    EXPECT_EQ(m.scheduleKind(), 2);
    // The panel was closed by the report above and is not reopened; printing does not depend on it
    // being visible.
    auto yearly = m.printDirect();
    ASSERT_TRUE(yearly.has_value());
    EXPECT_EQ(s.printDestination, 1);
    EXPECT_EQ(yearly->loans.templateName, "LonRPerA.rpt");
    EXPECT_EQ(yearly->loans.previewTitle,
              "Repayment period calculation of Loan with Annual Amortisation - To "
              "export printout click on the suitcase button or goto Help");
    row = asMap(yearly->loans.rows.at(0));
    EXPECT_EQ(std::get<std::string>(row["YearMon"]), "Year");
    // The total captions are filled now because toggleTotals() has shown the totals; in the plain
    // report the first was empty.
    EXPECT_EQ(std::get<std::string>(row["FinText1"]), "Total Interest");
    EXPECT_EQ(std::get<std::string>(row["FinText1A"]), ": R");
    EXPECT_EQ(std::get<std::string>(row["FinText2"]), "Total Repayments");
    EXPECT_EQ(std::get<double>(row["FinNum2"]), m.repayment() * m.period());
    ASSERT_TRUE(yearly->schedule.has_value());
    EXPECT_EQ(yearly->schedule->table, "Amort");
    EXPECT_EQ(yearly->schedule->rows.size(), m.years().size());

    // Kind 1 switches to one row per month in place of one per year.
    m.setScheduleKind(1);
    auto monthly = m.viewReport();
    ASSERT_TRUE(monthly && monthly->schedule);
    EXPECT_EQ(monthly->schedule->rows.size(), static_cast<std::size_t>(m.period()));
    row = asMap(monthly->schedule->rows.back());
    // In a monthly schedule the "Year" column carries the month number, so the last row holds the
    // full period, while "Required" holds the balance still owed.
    EXPECT_EQ(std::get<std::int64_t>(row["Year"]), static_cast<std::int64_t>(m.period()));
    EXPECT_EQ(std::get<double>(row["Required"]), m.months().back().balance);

    // A zero among the four values: Calculate runs, nothing is printed, the panel stays.
    m.chooseMode(LoansModel::Repayment);
    m.setRate(0);
    m.showPrintPanel();
    EXPECT_FALSE(m.viewReport().has_value());
    EXPECT_TRUE(m.printPanelVisible());
}

TEST(LoanBuster, RateIsHeldInSinglePrecision) {
    gx::SharedState s;
    LoanBusterModel b(s);
    typeLoan(b, 100000, 240, 9.99);
    b.calculate();
    // The setter takes 9.99 but the model keeps the nearest float, so the getter must be compared
    // with 9.99f.
    EXPECT_EQ(b.rate(), 9.99f);
    EXPECT_NE(static_cast<double>(b.rate()), 9.99);
    // Widening to double before the divisions matters: the repayment below is compared exactly,
    // and dividing in float would round differently.
    const double j = static_cast<double>(9.99f) / 12 / 100;
    EXPECT_EQ(b.display().repayment, gx::loans::annuityRepayment(j, 100000, 240));
}

TEST(LoanBuster, ReplacesTheSharedRepayment) {
    gx::SharedState s;
    // A leftover value is planted so that the test can tell that calculate() overwrites the shared
    // repayment with the new, raised one.
    s.loan.repayment = 123;
    LoanBusterModel b(s);
    typeLoan(b, 100000, 240, 10);
    b.setExtra(100);
    b.calculate();
    EXPECT_EQ(s.loan.repayment, b.display().newRepayment);
    EXPECT_EQ(s.loan.savedPrincipal, 100000);
}

TEST(LoanBuster, AnExtraOverTenRepaymentsLeavesTheRightColumn) {
    gx::SharedState s;
    LoanBusterModel b(s);
    typeLoan(b, 100000, 240, 10);
    b.setExtra(100);
    b.calculate();
    // Must be a copy and not a reference, because the second calculate() works on the same
    // display.
    const auto before = b.display();
    // Ten repayments of about 965.0216 make 9650.22, so 9651 is just over the limit. The typed
    // extra stays, while the new period, repayment and saving keep the results for an extra of
    // 100.
    b.setExtra(9651);
    b.calculate();
    EXPECT_EQ(b.extra(), 9651);
    EXPECT_EQ(b.display().newPeriod, before.newPeriod);
    EXPECT_EQ(b.display().newRepayment, before.newRepayment);
    EXPECT_EQ(b.display().totalSaving, before.totalSaving);
}

// A one-month loan cannot be shortened: the extra it needs is what lifts the repayment to the
// whole cent, less than a cent. That leftover, held by the extra field, must not make a later
// loan with the "extra" payment run longer than the loan agreed.
TEST(LoanBuster, AnExtraBelowACentNeverLengthensTheLoan) {
    gx::SharedState s;
    LoanBusterModel b(s);
    // At 50 per cent one month costs about 104166666.65625, and the next whole cent is
    // 104166666.66. calculate() therefore replaces the typed extra with a leftover of about 0.004.
    typeLoan(b, 99999999.99, 1, 50);
    b.setExtra(984148.17);
    b.calculate();
    EXPECT_EQ(b.display().newPeriod, 1);
    // Both assertions set up the second half, which proves something only if a leftover between
    // zero and one cent is really there.
    ASSERT_GT(b.extra(), 0);
    ASSERT_LT(b.extra(), 0.01);
    // The extra is left alone on purpose. The search starts at the repayment plus the extra less a
    // cent, so an extra under a cent begins below the agreed repayment and could otherwise end in
    // a longer period.
    b.setPeriod(473);
    b.calculate();
    EXPECT_LE(b.display().newPeriod, 473);
    EXPECT_GE(b.display().newRepayment, b.display().repayment);
}

TEST(LoanBuster, PrintNeedsAPrincipal) {
    gx::SharedState s;
    LoanBusterModel b(s);
    // Calculating with nothing typed must leave print() with no job and the panel closed.
    b.calculate();
    EXPECT_FALSE(b.print().has_value());
    EXPECT_FALSE(b.printPanelVisible());
    typeLoan(b, 100000, 240, 9.99);
    b.setExtra(100);
    b.calculate();
    auto job = b.print();
    ASSERT_TRUE(job.has_value());
    EXPECT_TRUE(b.printPanelVisible());
    EXPECT_EQ(job->table, "BondBust");
    EXPECT_EQ(job->templateName, "loanbuster.rpt");
    auto row = asMap(job->rows.at(0));
    EXPECT_EQ(std::get<std::int64_t>(row["Period"]), 240);
    // The report column is a double holding the widened float, so it equals 9.99f and not 9.99.
    EXPECT_EQ(std::get<double>(row["IntRate"]), static_cast<double>(9.99f));
    EXPECT_EQ(std::get<std::int64_t>(row["Xper"]), static_cast<std::int64_t>(b.display().newPeriod));
    // Read back from the model rather than written as 100, because calculate() may rewrite the
    // extra.
    EXPECT_EQ(std::get<double>(row["XtraPay"]), b.extra());
    EXPECT_EQ(std::get<double>(row["XTotSavings"]), b.display().totalSaving);
    // print() only builds the job and opens the panel; the destination is set, and the panel
    // closed, by this second step.
    b.viewReport();
    EXPECT_EQ(s.printDestination, 0);
    EXPECT_FALSE(b.printPanelVisible());
}

} // namespace
