// The trial-salary search against the loop it replaces: one rand a step from 0 until the net
// salary is above the target. Both must stop at the same trial salary, bit for bit.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "salarypackage/grossup_search.h"
#include "taxengine/tax_year.h"

namespace {

using gx::GrossupSearchInput;

// The rule as written; `maxSteps` only keeps a test from hanging on an input where it never ends.
std::optional<double> literalTrialSalary(const GrossupSearchInput& in, double maxSteps) {
    double trial = 0;
    while (trial < maxSteps) {
        trial = trial + 1;
        if (gx::grossupStep(in, trial).net > in.target)
            return trial;
    }
    return std::nullopt;
}

GrossupSearchInput plain(bool monthly, double target) {
    GrossupSearchInput in;
    in.monthly = monthly;
    in.target = target;
    in.rebate = 17235;
    in.uifLimit = monthly ? 17712 : 17712 * 12;
    in.employeeUIF = in.employerUIF = in.skillLevy = 1;
    return in;
}

TEST(GrossupSearch, WorkedExamplesStopWhereTheLoopStops) {
    struct Case {
        const char* name;
        GrossupSearchInput in;
        double trial;
    };
    GrossupSearchInput travel = plain(true, 5000);
    travel.travelAllowance = 5000;
    GrossupSearchInput credits = plain(true, 3000);
    credits.medical = 2000;
    credits.credits = 364 * 4 + 2 * 246; // more than the tax on this salary
    GrossupSearchInput byAmount = plain(true, 15000);
    byAmount.employeeFundAmount = 1200;
    byAmount.employerFundAmount = 900;
    const Case cases[] = {
        {"monthly 10 000", plain(true, 10000), 10573},
        {"monthly 1", plain(true, 1), 2},
        {"travel allowance equal to the target", travel, 0},
        {"credits above the tax", credits, 0},
        {"funds as typed amounts", byAmount, 0},
        {"annual 99 999 999.99", plain(false, 99999999.99), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fast = gx::firstTrialSalary(c.in);
        ASSERT_TRUE(fast.has_value());
        if (c.trial > 0) {
            EXPECT_EQ(*fast, c.trial);
        }
        // The big annual target is checked near its end only: the loop would take 180 million steps.
        if (c.in.target > 1e7) {
            EXPECT_GT(gx::grossupStep(c.in, *fast).net, c.in.target);
            EXPECT_LE(gx::grossupStep(c.in, *fast - 1).net, c.in.target);
        } else {
            EXPECT_EQ(literalTrialSalary(c.in, 1e7), fast);
        }
    }
    const auto step = gx::grossupStep(plain(true, 10000), 10573);
    EXPECT_NEAR(step.periodTax, 466.89, 1e-9);
    EXPECT_NEAR(step.employeeUif, 105.73, 1e-9);
    EXPECT_LE(gx::grossupStep(plain(true, 10000), 10572).net, 10000);
}

TEST(GrossupSearch, NoTrialSalaryWhenTheNetCannotRise) {
    GrossupSearchInput in = plain(true, 5000);
    for (double percent : {100.0, 150.0}) {
        in.employeeFundPercent = percent;
        EXPECT_FALSE(gx::firstTrialSalary(in).has_value()) << percent;
        EXPECT_FALSE(literalTrialSalary(in, 2e5).has_value()) << percent;
    }
    // 99.9% still ends, far out, and the step before it falls short.
    in.employeeFundPercent = 99.9;
    const auto t = gx::firstTrialSalary(in);
    ASSERT_TRUE(t.has_value());
    EXPECT_GT(gx::grossupStep(in, *t).net, in.target);
    EXPECT_LE(gx::grossupStep(in, *t - 1).net, in.target);
}

// Random inputs over everything the windows allow, with targets placed near the tax-band edges
// and the UIF limit, where the net salary bends.
TEST(GrossupSearch, EqualsTheLoopOnRandomInputs) {
    std::mt19937_64 rng(20250228);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](std::initializer_list<double> v) {
        return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng));
    };
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    auto coin = [&](double p) { return uniform(0, 1) < p; };
    const int kCases = 2000;
    int checked = 0;
    for (int i = 0; i < kCases; ++i) {
        GrossupSearchInput in;
        in.monthly = coin(0.65);
        const double k = in.monthly ? 1 : 12;
        const int age = static_cast<int>(pick({30, 40, 64, 65, 66, 74, 75, 76, 90}));
        in.rebate = age >= 75 ? 29824 : age >= 65 ? 26679 : 17235;
        in.carBenefit = coin(0.3) ? uniform(0, 800000) * pick({0.0325, 0.035}) * pick({0.8, 0.2}) * k : 0;
        in.travelAllowance = coin(0.4) ? cents(uniform(0, 20000 * k)) : 0;
        in.travelRate = pick({0.8, 0.2});
        in.otherFringeBenefits = coin(0.3) ? cents(uniform(0, 5000 * k)) : 0;
        in.otherExpenses = coin(0.3) ? cents(uniform(0, 3000 * k)) : 0;
        in.medical = coin(0.5) ? cents(uniform(0, 6000 * k)) : 0;
        in.employerMedical = coin(0.4) ? cents(uniform(0, 6000 * k)) : 0;
        if (in.medical > 0 || in.employerMedical > 0) {
            const double n = std::floor(uniform(0, in.monthly ? 8 : 80));
            const double first = in.monthly ? 2 : 24;
            double credit = n <= first ? 364 * n : 364 * first + 246 * (n - first);
            double extra = 0;
            if (age >= 65 && credit > 0) {
                extra = (in.employerMedical + in.medical - 3 * credit) * 0.333;
                if (extra < 0)
                    extra = 0;
            }
            in.credits = credit + extra;
            in.medicalDeduction = age >= 65 && coin(0.5) ? cents(uniform(0, 4000 * k)) : 0;
        }
        if (coin(0.5)) {
            in.employeeFundPercent = std::round(uniform(0, 20) * 1000) / 1000;
            in.employerFundPercent = std::round(uniform(0, 27.5 - in.employeeFundPercent) * 1000) / 1000;
        } else {
            in.employeeFundAmount = coin(0.5) ? cents(uniform(0, 3000 * k)) : 0;
            in.employerFundAmount = coin(0.5) ? cents(uniform(0, 3000 * k)) : 0;
        }
        // Up to the edit's 999 999 now and then; the loop's run grows with it.
        in.uifLimit = (coin(0.5) ? 17712 : std::floor(uniform(0, coin(0.1) ? 999999 : 60000))) * k;
        in.employeeUIF = pick({0, 1, 1, 2.5, uniform(0, 100)});
        in.employerUIF = pick({0, 1, 1, uniform(0, 100)});
        in.skillLevy = pick({0, 1, uniform(0, 10)});
        // A trial salary near a bend: a band edge (monthly: a twelfth of it), the UIF limit, or
        // anywhere; the target is the net there give or take a little.
        // (The annual top band's edge would cost the loop two million steps a case: the monthly
        // cases reach it.)
        const double edge = in.monthly ? pick({237100, 370500, 512800, 673000, 857900, 1817000}) / 12
                                       : pick({237100, 370500, 512800, 673000, 857900});
        double around = pick({edge, in.uifLimit, uniform(1, in.monthly ? 160000 : 600000)});
        around = std::max(1.0, std::min(around, in.monthly ? 200000.0 : 900000.0));
        const double near = std::floor(around + uniform(-40, 40));
        in.target = cents(gx::grossupStep(in, std::max(1.0, near)).net + uniform(-3, 3));
        if (!(in.target > 0))
            in.target = cents(uniform(0.01, 100));

        const auto fast = gx::firstTrialSalary(in);
        // The loop runs to the fast answer (and a step beyond), or five million steps when there is none.
        const double limit = fast ? std::min(*fast, 2e7) + 1 : 5e6;
        const auto slow = literalTrialSalary(in, limit);
        if (fast && *fast > 2e7) {
            ASSERT_FALSE(slow.has_value()) << "case " << i;
            ASSERT_LE(gx::grossupStep(in, *fast - 1).net, in.target) << "case " << i;
            ASSERT_GT(gx::grossupStep(in, *fast).net, in.target) << "case " << i;
            ++checked;
            continue;
        }
        ASSERT_EQ(fast.has_value(), slow.has_value())
            << "case " << i << " target " << in.target << " fast " << fast.value_or(-1) << " monthly " << in.monthly
            << " uif " << in.employeeUIF << "/" << in.employerUIF << " limit " << in.uifLimit << " pct "
            << in.employeeFundPercent << "/" << in.employerFundPercent << " credits " << in.credits;
        if (fast) {
            ASSERT_EQ(*fast, *slow) << "case " << i << " target " << in.target;
            ++checked;
        }
    }
    EXPECT_EQ(checked, kCases);
}

} // namespace
