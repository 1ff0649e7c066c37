// The loans window and the loan buster never build figures on a rate they refuse, never show a
// negative repayment or principal, and say so whenever they replace a typed value.
#include <gtest/gtest.h>

#include <string>

#include "business/loan_buster.h"
#include "business/loans.h"

namespace {

using gx::LoanBusterModel;
using gx::LoansModel;

TEST(LoansRateAboveLimit, SaysWhyAndBuildsNothingFromIt) {
    gx::SharedState s;
    LoansModel m(s);
    m.chooseMode(LoansModel::InterestRate);
    m.setPrincipal(100000);
    m.setPeriod(24);
    m.setRepayment(7000);
    m.calculate();
    ASSERT_TRUE(m.rateError());
    const auto why = m.rateErrorMessage();
    ASSERT_TRUE(why.has_value());
    EXPECT_NE(why->text.find("above 50"), std::string::npos) << why->text;
    EXPECT_FALSE(why->title.empty());
    // No schedule, no totals, no printout from the refused rate.
    EXPECT_FALSE(m.monthlySchedule());
    EXPECT_FALSE(m.annualSchedule());
    EXPECT_FALSE(m.totalsAvailable());
    m.setIncludeSchedule(true);
    EXPECT_FALSE(m.viewReport().has_value());
    EXPECT_FALSE(m.printout().has_value());

    // A repayment the rate search can meet clears it.
    m.setRepayment(5000);
    m.calculate();
    EXPECT_FALSE(m.rateError());
    EXPECT_FALSE(m.rateErrorMessage().has_value());
    EXPECT_TRUE(m.monthlySchedule());
    EXPECT_TRUE(m.totalsAvailable());
}

TEST(LoanBusterEmptyLoan, LeavesNoNegativeRepaymentForTheLoansWindow) {
    gx::SharedState s;
    LoanBusterModel b(s);
    b.calculate(); // every value 0
    EXPECT_GE(s.loan.repayment, 0);
    EXPECT_GE(b.display().newRepayment, 0);
    EXPECT_GE(b.display().repayment, 0);

    // Whatever repayment the loan holds, no window solves a negative figure from it.
    struct Case {
        LoansModel::Quantity mode;
        double principal, period, rate, repayment;
    };
    const Case cases[] = {
        {LoansModel::Principal, 0, 240, 10, -0.01},
        {LoansModel::Principal, 0, 24, 10, -500},
        {LoansModel::Repayment, -100, 24, 10, 0},
        {LoansModel::Period, 100000, 0, 10, -0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(LoansModel::kModes[c.mode]);
        gx::SharedState t;
        LoansModel m(t);
        m.chooseMode(c.mode);
        m.setPrincipal(c.principal);
        m.setPeriod(c.period);
        m.setRate(c.rate);
        m.setRepayment(c.repayment);
        m.calculate();
        EXPECT_GE(m.principal(), 0);
        EXPECT_GE(m.repayment(), 0);
        if (m.monthlySchedule()) {
            for (const auto& line : m.months())
                EXPECT_LE(line.balance, m.principal() + 0.005);
        }
    }
}

// Item: a typed value the rule replaces is kept as the rule has it, with a note that says so.
TEST(TypedValueAdjusted, TheNoteSaysWhatWasTypedAndWhy) {
    {
        gx::SharedState s;
        LoansModel m(s);
        m.chooseMode(LoansModel::Period);
        m.setPrincipal(100000);
        m.setRate(10);
        m.setRepayment(7500);
        m.calculate();
        EXPECT_NE(m.repayment(), 7500);
        EXPECT_NE(m.adjustmentNote().find("7 500.00"), std::string::npos) << m.adjustmentNote();
        // A repayment that fits as typed gets no note.
        m.chooseMode(LoansModel::Repayment);
        m.setPeriod(24);
        m.calculate();
        EXPECT_EQ(m.adjustmentNote(), "");
    }
    struct Case {
        const char* name;
        double principal, period, rate, extra;
    };
    const Case cases[] = {
        {"one-month overpay", 10000, 1, 12, 20000},
        {"extra 2 000", 100000, 240, 10, 2000},
        {"extra on a one-month loan", 10000, 1, 12, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx::SharedState s;
        LoanBusterModel b(s);
        b.setPrincipal(c.principal);
        b.setPeriod(c.period);
        b.setRate(c.rate);
        b.setExtra(c.extra);
        b.calculate();
        EXPECT_NE(b.extra(), c.extra);
        EXPECT_FALSE(b.extraNote().empty());
    }
    gx::SharedState s;
    LoanBusterModel b(s);
    b.setPrincipal(100000);
    b.setPeriod(240);
    b.setRate(10);
    b.setExtra(0);
    b.calculate();
    EXPECT_EQ(b.extraNote(), "");
}

} // namespace
