// The finance and vehicle windows: a changed value puts the results out of date until the next
// calculation, and a printout is always worked from the values printed beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "business/daily_balance.h"
#include "business/inflation.h"
#include "business/loan_buster.h"
#include "business/loan_comparison.h"
#include "business/loans.h"
#include "taxengine/tax_year.h"
#include "vehicle/car_allowance.h"
#include "vehicle/company_car.h"

namespace {

// Reads a numeric column from the first row of a printout, whether it is stored as a double or an
// integer. A missing name, or a column of another type, records a failure and returns -1; the
// failure is not fatal, so the calling test carries on.
double column(const gx::PrintJob& job, const std::string& name) {
    for (const auto& [c, v] : job.rows.at(0))
        if (c == name) {
            if (auto* d = std::get_if<double>(&v))
                return *d;
            if (auto* i = std::get_if<std::int64_t>(&v))
                return static_cast<double>(*i);
        }
    ADD_FAILURE() << "no column " << name;
    return -1;
}

// Each block has its own state and model, and SCOPED_TRACE names the window in a failure message.
// The pattern is to calculate, change one value, expect stale results, then print or calculate and
// expect them current. A failing ASSERT leaves the whole test, so the blocks after it do not run.
TEST(FinanceStale, ChangedValuesPutResultsOutOfDateAndPrintCalculatesFirst) {
    {
        SCOPED_TRACE("inflation");
        gx::SharedState s;
        gx::InflationModel m(s);
        m.setPresentCost(1000);
        m.setPeriod(10);
        m.setRate(6);
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
        m.setPresentCost(2000);
        EXPECT_TRUE(m.resultsStale());
        // No calculate() call stands between the change and the print, so print() itself must
        // bring the results up to date.
        const auto job = m.print();
        ASSERT_TRUE(job.has_value());
        EXPECT_FALSE(m.resultsStale());
        EXPECT_EQ(column(*job, "PresCost"), 2000);
        // About 3581.70 for the new cost; results left over from the first calculation would give
        // 1790.85.
        EXPECT_NEAR(column(*job, "Ans1"), 2000 * std::pow(1.06, 10), 1e-6);
    }
    {
        SCOPED_TRACE("loan comparison");
        gx::SharedState s;
        gx::LoanComparisonModel m(s);
        m.setAmount(100000);
        m.setRate(10);
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
        m.setAmount(200000);
        EXPECT_TRUE(m.resultsStale());
        ASSERT_TRUE(m.print().has_value());
        EXPECT_FALSE(m.resultsStale());
        // Checked on the model's first term rather than a printed column. The rate goes in as a
        // monthly fraction, 10.0 / 12 / 100, or about 0.00833.
        EXPECT_NEAR(m.terms()[0].repayment,
                    gx::LoanComparisonModel::monthlyRepayment(10.0 / 12 / 100, 200000, m.terms()[0].months), 1e-9);
    }
    {
        SCOPED_TRACE("daily balance");
        gx::SharedState s;
        gx::DailyBalanceModel m(s);
        m.setCapital(10000);
        m.setRate(10);
        m.setStartDate(static_cast<std::int32_t>(gx::taxyear::kFirstDay));
        // A span of 365 days cancels the divisor of 365, so the interest is a plain year's worth:
        // 10% of 20000 is 2000. The old capital would have given 1000.
        m.setEndDate(static_cast<std::int32_t>(gx::taxyear::kFirstDay) + 365);
        ASSERT_TRUE(m.calculate());
        EXPECT_FALSE(m.resultsStale());
        m.setCapital(20000);
        EXPECT_TRUE(m.resultsStale());
        const auto job = m.print();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(column(*job, "CapAmount"), 20000);
        // The interest is single precision, hence a wider tolerance than for the results held in
        // double.
        EXPECT_NEAR(static_cast<double>(m.interest()), 2000, 0.01);
    }
    {
        SCOPED_TRACE("loan buster");
        gx::SharedState s;
        gx::LoanBusterModel m(s);
        m.setPrincipal(100000);
        m.setPeriod(240);
        m.setRate(10);
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
        m.setPrincipal(200000);
        EXPECT_TRUE(m.resultsStale());
        const auto job = m.print();
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(column(*job, "PAmt"), 200000);
        // 965.02 is the monthly repayment on 100000 at 10% over 240 months. Repayment is
        // proportional to the principal, so doubling the loan doubles it.
        EXPECT_NEAR(column(*job, "MonRep"), 2 * 965.021645074009, 1e-6);
    }
    {
        SCOPED_TRACE("loans");
        gx::SharedState s;
        gx::LoansModel m(s);
        m.setPrincipal(100000);
        m.setPeriod(240);
        m.setRate(10);
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
        m.setPrincipal(200000);
        EXPECT_TRUE(m.resultsStale());
        // Nothing is printed in this block or the two after it; calculate() is what clears the
        // stale flag.
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
    }
    {
        SCOPED_TRACE("car allowance");
        gx::SharedState s;
        gx::CarAllowanceModel m(s);
        m.load();
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
        // The vehicle models set their fields by name, and a change made that way must mark the
        // results stale just as a dedicated setter does.
        m.setNumber("silgEdit1", 300000);
        EXPECT_TRUE(m.resultsStale());
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
    }
    {
        SCOPED_TRACE("company car");
        gx::SharedState s;
        gx::CompanyCarModel m(s);
        m.load();
        m.add();
        m.setText("txtCCRegNumber", "A1");
        m.setNumber("numCCPrice", 300000);
        // Unlike the other blocks, no calculation comes first: the flag is read after a car has
        // been added and filled in, and the first calculate() clears it.
        EXPECT_TRUE(m.resultsStale());
        m.calculate();
        EXPECT_FALSE(m.resultsStale());
    }
}

} // namespace
