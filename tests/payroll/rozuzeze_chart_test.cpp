// RozuzEze's picture: the taxable income cut into the bands it crosses; the bands' tax adds up
// to the model's tax before rebates.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "payroll/rozuzeze.h"
#include "payroll/rozuzeze_chart.h"

namespace {

TEST(RozuzEzeChart, BandsAddUpToTheIncomeAndToTheTaxBeforeRebates) {
    // Inside the first band, on a band's edge, just above it, in the top band, the largest income.
    const double incomes[] = {1, 100000, 237100, 237100.01, 370500, 600000, 1817000.5, 5000000, 99999999.99};
    for (double income : incomes) {
        SCOPED_TRACE(income);
        gx::SharedState s;
        gx::RozuzEzeModel m(s);
        m.setTaxableIncome(income);
        m.setAge(70);
        m.calculate();
        const auto d = m.display();
        const gx::ChartData chart = gx::rozuzEzeChart(m);
        ASSERT_EQ(chart.plots.size(), 1u);
        const auto& plot = chart.plots[0];
        ASSERT_EQ(plot.series.size(), 2u);
        const auto& parts = plot.series[0].y;
        const auto& tax = plot.series[1].y;
        ASSERT_EQ(parts.size(), plot.categories.size());
        ASSERT_EQ(tax.size(), parts.size());
        EXPECT_NEAR(std::accumulate(parts.begin(), parts.end(), 0.0), income, 0.005);
        EXPECT_NEAR(std::accumulate(tax.begin(), tax.end(), 0.0), d.totalTax, 0.005);
        EXPECT_EQ(tax.back(), d.taxAboveLower);
        for (double p : parts)
            EXPECT_GE(p, 0);
        // The marginal rate and both average rates are told.
        ASSERT_EQ(plot.notes.size(), 2u);
        EXPECT_NE(plot.notes[1].find(gx::chartPercent(d.averageRateBefore)), std::string::npos);
        EXPECT_NE(plot.notes[1].find(gx::chartPercent(d.averageRateAfter)), std::string::npos);
    }
}

TEST(RozuzEzeChart, NothingForAnIncomeOfZero) {
    gx::SharedState s;
    gx::RozuzEzeModel m(s);
    m.setTaxableIncome(0);
    m.calculate();
    EXPECT_TRUE(gx::rozuzEzeChart(m).empty());
}

} // namespace
