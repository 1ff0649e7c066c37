// The finance windows' pictures carry the models' own figures: the loan's balance runs out at
// 0.00, the yearly bars add up to the principal and to the total interest, the loan buster's
// two balances and its savings, the comparison's six terms and the inflation years.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

#include "business/business_charts.h"
#include "business/inflation.h"
#include "business/loan_buster.h"
#include "business/loan_comparison.h"
#include "business/loans.h"

namespace {

using gx::ChartPlot;
using gx::LoansModel;

// The 0.0 start value makes std::accumulate add in double; starting from an int 0 would cut off
// the cents at each addition.
double sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// One row of the loan table. The field that mode names is given as 0, because calculate works that
// one out from the other three: the "principal solved" row types a repayment of 2500 and leaves
// the principal at 0.
struct LoanCase {
    const char* name;
    LoansModel::Quantity mode;
    double principal, period, rate, repayment;
};

// Whole years and a part year, the longest loan, a one-month loan, each solved quantity.
const LoanCase kLoans[] = {
    {"bond 20 years", LoansModel::Repayment, 1500000, 240, 11.75, 0},
    {"600 months", LoansModel::Repayment, 99999999.99, 600, 50, 0},
    {"part year", LoansModel::Repayment, 85000, 43, 14.5, 0},
    {"one month", LoansModel::Repayment, 1000, 1, 12, 0},
    {"principal solved", LoansModel::Principal, 0, 60, 9, 2500},
    {"low rate, short", LoansModel::Repayment, 12345.67, 13, 0.001, 0},
};

TEST(LoansChart, BalanceEndsAtZeroAndTheYearlyBarsAddUpToPrincipalAndInterest) {
    for (const auto& c : kLoans) {
        SCOPED_TRACE(c.name);
        gx::SharedState s;
        LoansModel m(s);
        // The mode comes first and calculate last: the setters only store what is typed, and the
        // mode decides which of the four values calculate overwrites.
        m.chooseMode(c.mode);
        m.setPrincipal(c.principal);
        m.setPeriod(c.period);
        m.setRate(c.rate);
        m.setRepayment(c.repayment);
        m.calculate();
        const gx::ChartData chart = gx::loansChart(m);
        ASSERT_EQ(chart.plots.size(), 2u);
        const ChartPlot& balance = chart.plots[0];
        ASSERT_EQ(balance.kind, ChartPlot::Kind::Lines);
        ASSERT_EQ(balance.series.size(), 1u);
        const auto& line = balance.series[0];
        // The line begins with the balance before the first payment, so n months need n + 1
        // points: 43 months give 44. Point i is the balance after month i, which the model keeps
        // at months()[i - 1].
        ASSERT_EQ(line.y.size(), static_cast<std::size_t>(c.period) + 1);
        EXPECT_EQ(line.y.front(), m.principal());
        // Rounding over hundreds of months may leave a tiny rest; under half a cent it still reads
        // as 0.00.
        EXPECT_NEAR(line.y.back(), 0.0, 0.005);
        for (std::size_t i = 1; i < line.y.size(); ++i)
            EXPECT_EQ(line.y[i], m.months()[i - 1].balance);

        const ChartPlot& yearly = chart.plots[1];
        ASSERT_EQ(yearly.kind, ChartPlot::Kind::StackedBars);
        ASSERT_EQ(yearly.series.size(), 2u);
        // A part year gets a bar of its own: 43 / 12 = 3.58 gives 4 bars, and one month gives 1.
        // The period is a double, so the division keeps its fraction for ceil.
        const std::size_t years = static_cast<std::size_t>(std::ceil(c.period / 12));
        EXPECT_EQ(yearly.categories.size(), years);
        EXPECT_EQ(yearly.series[0].y.size(), years);
        EXPECT_NEAR(sum(yearly.series[0].y), m.principal(), 0.005);
        EXPECT_NEAR(sum(yearly.series[1].y), m.totalInterest(), 0.005);
    }
}

TEST(LoansChart, NothingToDrawWithoutAWholeLoan) {
    gx::SharedState s;
    LoansModel m(s);
    EXPECT_TRUE(gx::loansChart(m).empty()); // nothing typed
    m.setPrincipal(100000);
    m.setPeriod(120);
    m.calculate(); // no rate: no repayment
    EXPECT_TRUE(gx::loansChart(m).empty());
    // A repayment as large as the principal, every month for 120 months, means interest of nearly
    // 100 % a month, so the solved yearly rate lies far beyond the limit.
    m.chooseMode(LoansModel::InterestRate);
    m.setRepayment(100000); // a rate far above 50: the "   Error" box
    m.calculate();
    // Asserted first, so that the empty chart below is known to come from the rate error and not
    // from a value still missing.
    ASSERT_TRUE(m.rateError());
    EXPECT_TRUE(gx::loansChart(m).empty());
}

TEST(LoanBusterChart, TwoBalancesOnOneSetOfAxesAndTheSavingsMarked) {
    gx::SharedState s;
    gx::LoanBusterModel m(s);
    m.setPrincipal(500000);
    m.setPeriod(240);
    m.setRate(11);
    m.setExtra(500);
    m.calculate();
    const auto& d = m.display();
    // Needed before the rest: newPeriod is used below as a size and, less 1, as an index, and the
    // savings mean something only if the extra payment shortened the loan.
    ASSERT_LT(d.newPeriod, 240);
    const gx::ChartData chart = gx::loanBusterChart(m);
    ASSERT_EQ(chart.plots.size(), 1u);
    const auto& p = chart.plots[0];
    ASSERT_EQ(p.series.size(), 2u);
    EXPECT_EQ(p.series[0].y.size(), 241u);
    EXPECT_EQ(p.series[1].y.size(), static_cast<std::size_t>(d.newPeriod) + 1);
    EXPECT_EQ(p.series[0].y.front(), 500000);
    EXPECT_EQ(p.series[1].y.front(), 500000);
    EXPECT_EQ(p.series[0].y.back(), 0);
    EXPECT_EQ(p.series[1].y.back(), 0);
    // The month before the last holds no more than one repayment: the model's own repayments
    // are the ones drawn.
    EXPECT_LE(p.series[0].y[239], d.repayment + 0.01);
    EXPECT_LE(p.series[1].y[static_cast<std::size_t>(d.newPeriod) - 1], d.newRepayment + 0.01);
    ASSERT_EQ(p.notes.size(), 2u);
    // The cast to int keeps the decimals out of the text; std::to_string of a double would add
    // ".000000".
    EXPECT_EQ(p.notes[0], "Months saved: " + std::to_string(240 - static_cast<int>(d.newPeriod)));
    EXPECT_EQ(p.notes[1], "Interest saved: " + gx::chartAmount(d.totalInterest - d.newTotalInterest));

    m.setPrincipal(0);
    m.calculate();
    EXPECT_TRUE(gx::loanBusterChart(m).empty());
}

TEST(LoanComparisonChart, SixTermsTheirRepaymentAndTotalInterest) {
    gx::SharedState s;
    gx::LoanComparisonModel m(s);
    m.setAmount(750000);
    m.setRate(11.25);
    m.calculate();
    const gx::ChartData chart = gx::loanComparisonChart(m);
    ASSERT_EQ(chart.plots.size(), 2u);
    for (int k = 0; k < gx::LoanComparisonModel::kTermCount; ++k) {
        const auto& t = m.terms()[static_cast<std::size_t>(k)];
        // Index k means the same term in both plots: plot 0 holds the monthly repayments and plot
        // 1 the total interest.
        EXPECT_EQ(chart.plots[0].categories[static_cast<std::size_t>(k)], t.label);
        EXPECT_EQ(chart.plots[0].series[0].y[static_cast<std::size_t>(k)], t.repayment);
        EXPECT_EQ(chart.plots[1].series[0].y[static_cast<std::size_t>(k)], t.totalInterest);
    }
    m.setRate(0);
    m.calculate();
    EXPECT_TRUE(gx::loanComparisonChart(m).empty());
}

TEST(InflationChart, TheCostEachYearEndsAtTheFutureCost) {
    struct Case {
        double cost, years, rate;
    } cases[] = {{10000, 10, 6}, {99999999, 40, -5}, {250, 1, 0.25}};
    for (const auto& c : cases) {
        gx::SharedState s;
        gx::InflationModel m(s);
        m.setPresentCost(c.cost);
        m.setPeriod(c.years);
        m.setRate(c.rate);
        m.calculate();
        const gx::ChartData chart = gx::inflationChart(m);
        ASSERT_EQ(chart.plots.size(), 1u);
        const auto& y = chart.plots[0].series[0].y;
        // Year 0 is drawn too, so 10 years give 11 points, from the present cost to the future
        // cost.
        ASSERT_EQ(y.size(), static_cast<std::size_t>(c.years) + 1);
        EXPECT_EQ(y.front(), c.cost);
        EXPECT_EQ(y.back(), m.values().futureCost);
        // One year of inflation: 10000 at 6 % gives 10600. The tolerance grows with the cost, as
        // the rounding error does.
        EXPECT_NEAR(y[1], c.cost * (1 + c.rate / 100), 1e-6 * c.cost);
    }
    gx::SharedState s;
    gx::InflationModel m(s);
    // The largest values together: 1.4 to the power 40 is about 700 000, which takes the future
    // cost to some 7 * 10^13, too large to show.
    m.setPresentCost(99999999);
    m.setPeriod(40);
    m.setRate(40);
    m.calculate();
    ASSERT_TRUE(m.tooLarge());
    EXPECT_TRUE(gx::inflationChart(m).empty());
}

TEST(ChartAmount, GroupsInThreesWithTwoDecimals) {
    EXPECT_EQ(gx::chartAmount(1234567.891), "R 1 234 567.89");
    // The sign follows the rounded amount, so -0.004 shows no minus, while -1500 keeps it in front
    // of the currency letter.
    EXPECT_EQ(gx::chartAmount(0.004), "R 0.00");
    EXPECT_EQ(gx::chartAmount(-0.004), "R 0.00");
    EXPECT_EQ(gx::chartAmount(-1500), "-R 1 500.00");
    EXPECT_EQ(gx::chartAmount(std::nan("")), "*");
    EXPECT_EQ(gx::chartPercent(12.345), "12.3%");
}

} // namespace
