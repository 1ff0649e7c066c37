/*
 * Checks the table that compares one loan over six terms, from 5 to 30 years. An amount and a rate
 * go into the shared state through the model, calculate() fills the terms, and print() flattens
 * them into one report row. The rate is stored as a float, which shows in the last digits of each
 * repayment, so several checks compare exact doubles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "business/loan_comparison.h"

namespace {

using gx::LoanComparisonModel;

TEST(LoanComparison, TwentyYearsAtTenPercentRepays965_02) {
    gx::SharedState shared;
    LoanComparisonModel model(shared);
    model.setAmount(100000);
    model.setRate(10);
    model.calculate();
    const auto& t = model.terms()[3];
    EXPECT_EQ(t.label, "20 yrs.");
    EXPECT_EQ(t.months, 240);
    // The raw repayment is about 965.0216; it is kept unrounded, so the test rounds to cents here
    // while the totals below use the full value.
    EXPECT_EQ(std::round(t.repayment * 100) / 100, 965.02);
    EXPECT_EQ(t.totalPaid, 240 * t.repayment);
    EXPECT_EQ(t.totalInterest, 240 * t.repayment - 100000);
    const char* labels[] = {"5 yrs.", "10 yrs.", "15 yrs.", "20 yrs.", "25 yrs.", "30 yrs."};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(model.terms()[k].label, labels[k]);
        // Terms grow in steps of five years: k = 3 gives 60 * 4 = 240 months.
        EXPECT_EQ(model.terms()[k].months, 60 * (k + 1));
        if (k > 0) {
            EXPECT_LT(model.terms()[k].repayment, model.terms()[k - 1].repayment);
        }
    }
}

TEST(LoanComparison, RateIsHeldInSinglePrecision) {
    gx::SharedState shared;
    LoanComparisonModel model(shared);
    model.setAmount(100000);
    model.setRate(9.99);
    EXPECT_EQ(shared.finance.comparisonRate, 9.99f);
    EXPECT_NE(static_cast<double>(shared.finance.comparisonRate), 9.99);
    model.calculate();
    // The float is widened before dividing, and the division is by 12 and then by 100, because the
    // exact comparison below depends on each rounding step. 9.99f is about 9.9899998.
    const double j = static_cast<double>(9.99f) / 12 / 100;
    EXPECT_EQ(model.terms()[0].repayment, j * 100000 / (1 - std::pow(1 + j, -60)));
    const double jDouble = 9.99 / 12 / 100;
    // Shows that the narrowing reaches the result: a rate kept as a double would give a repayment
    // more than 1e-6 away.
    EXPECT_GT(std::fabs(model.terms()[0].repayment - jDouble * 100000 / (1 - std::pow(1 + jDouble, -60))), 1e-6);
}

TEST(LoanComparison, PrintNeedsAnAmountAndARateAboveZero) {
    struct Case {
        double amount;
        double rate;
        bool prints;
    };
    for (const Case& c : {Case{0, 10, false}, Case{100000, 0, false}, Case{100000, 10, true}}) {
        // Fresh state for each case keeps an amount, rate or open panel from leaking into the next
        // one.
        gx::SharedState shared;
        LoanComparisonModel model(shared);
        model.setAmount(c.amount);
        model.setRate(c.rate);
        model.calculate();
        auto job = model.print();
        ASSERT_EQ(job.has_value(), c.prints) << c.amount << " at " << c.rate;
        EXPECT_EQ(model.printPanel().visible(), c.prints);
        if (!job)
            continue;
        EXPECT_EQ(job->table, "BondComp");
        EXPECT_EQ(job->templateName, "LoanComparison.rpt");
        EXPECT_EQ(job->previewTitle, "Loan Comparison");
        const gx::ReportRow& row = job->rows.at(0);
        // Two inputs plus six terms of three columns make 20. This must hold before the indexing
        // below, which reaches row[4 + 3 * 5], that is row[19].
        ASSERT_EQ(row.size(), 20u);
        EXPECT_EQ(row[0], (std::pair<std::string, gx::sql::Value>{"PAmt", 100000.0}));
        EXPECT_EQ(row[1], (std::pair<std::string, gx::sql::Value>{"IntRate", 10.0}));
        for (int k = 0; k < 6; ++k) {
            const auto& t = model.terms()[k];
            const std::string n = std::to_string(k + 1);
            // Each term takes three neighbouring columns, in the order repayment, interest, total:
            // term 1 fills 2 to 4, term 6 fills 17 to 19.
            EXPECT_EQ(row[2 + 3 * k], (std::pair<std::string, gx::sql::Value>{"MonRep" + n, t.repayment}));
            EXPECT_EQ(row[3 + 3 * k], (std::pair<std::string, gx::sql::Value>{"IntPaid" + n, t.totalInterest}));
            EXPECT_EQ(row[4 + 3 * k], (std::pair<std::string, gx::sql::Value>{"Total" + n, t.totalPaid}));
        }
        model.printPanel().viewReport(shared);
        EXPECT_EQ(shared.printDestination, 0);
        EXPECT_FALSE(model.printPanel().visible());
    }
}

TEST(LoanComparison, AmountAndRateOutliveTheWindowUntilReset) {
    gx::SharedState shared;
    // Each temporary model is gone at the end of its statement, so only the shared state can carry
    // the amount and the rate to the reopened model.
    LoanComparisonModel(shared).setAmount(123456.78);
    LoanComparisonModel(shared).setRate(11.5);
    LoanComparisonModel reopened(shared);
    EXPECT_EQ(reopened.amount(), 123456.78);
    // 11.5 is exact in binary, so here the float loses nothing.
    EXPECT_EQ(reopened.rate(), 11.5f);
    shared.initialiseAll();
    EXPECT_EQ(reopened.amount(), 0);
    EXPECT_EQ(reopened.rate(), 0);
}

} // namespace
