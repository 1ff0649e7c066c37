// The trial-salary search where the loop it replaces cannot be run to the end: an employee fund
// that takes nearly all of every further rand (99 % to 99.999 %) at the largest targets, where the
// loop would take up to 18 million million steps. The search is compared with a reference that
// walks one rand a step, as the loop does, from a trial salary shown below to lie before the
// loop's stop; and, at targets the loop reaches in a few million steps, with the loop itself.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "salarypackage/grossup_search.h"
#include "taxengine/tax_year.h"

namespace {

using gx::GrossupSearchInput;

// Only a fund percentage, the rebate and the UIF: the inputs of the worst cases.
GrossupSearchInput fundOnly(bool monthly, double target, double percent) {
    GrossupSearchInput in;
    in.monthly = monthly;
    in.target = target;
    in.rebate = 17235;
    in.uifLimit = monthly ? 17712 : 17712 * 12;
    in.employeeUIF = in.employerUIF = in.skillLevy = 1;
    in.employeeFundPercent = percent;
    return in;
}

// The net salary in exact arithmetic (long double stands in for it; its own error is allowed for
// below), for inputs of the fundOnly kind above the UIF limit, where the UIF remuneration is the
// trial salary itself: N(s) = (1 - a) s - max(T(12 (1 - a) s) - rebate, 0) / 12 - the fixed UIF,
// T the rate table (annual: no 12s).
long double exactNet(const GrossupSearchInput& in, long double s) {
    const auto& bands = gx::processYearFigures().bands;
    const long double a = static_cast<long double>(in.employeeFundPercent) / 100;
    const long double k = in.monthly ? 12 : 1;
    const long double x = k * (1 - a) * s;
    long double tax = 0;
    for (const auto& b : bands)
        if (x > b.lower)
            tax = b.base + (x - b.lower) * static_cast<long double>(b.rate) / 100;
    tax -= in.rebate;
    if (tax < 0)
        tax = 0;
    return (1 - a) * s - tax / k - static_cast<long double>(in.uifLimit) * in.employeeUIF / 100;
}

// How far the computed net can be from N: the step takes fewer than 45 roundings, each of at most
// 2^-53 of an amount no larger than 100 s (the product of the percentage and the salary), so
// 45 x 2^-53 x 100 s < 5e-13 s; the last term covers the long double's own error in exactNet.
long double allowance(long double s) { return 5e-13L * s + 1e-3L; }

// The reference: the loop's walk, started at P + 1 for the largest P with N(P) + allowance(P) <=
// target. No trial salary up to P can stop the loop:
//  - at or below the UIF limit the net is at most (1 - a) s (tax and UIF are never negative), and
//    that is checked below to be short of the target by more than the allowance;
//  - above it N rises with s (each rand adds (1 - a) (1 - rate) > 0), so N(s) <= N(P) and
//    Net(s) <= N(s) + allowance(s) <= N(P) + allowance(P) <= target.
// `steps` reports how far the walk went.
std::optional<double> referenceTrialSalary(const GrossupSearchInput& in, double maxSteps, double& steps) {
    const long double a = static_cast<long double>(in.employeeFundPercent) / 100;
    const long double limit = in.uifLimit;
    EXPECT_LT((1 - a) * limit + allowance(limit), static_cast<long double>(in.target)) << "argument does not hold";
    // Largest P (whole rands) with N(P) + allowance(P) <= target, by halves over [limit, 2^52].
    double lo = std::floor(in.uifLimit) + 1, hi = 4503599627370496.0;
    if (exactNet(in, lo) + allowance(lo) > in.target)
        lo = 0; // the walk starts at 1, the loop's own start
    else {
        while (hi - lo > 1) {
            const double mid = std::floor((lo + hi) / 2);
            (exactNet(in, mid) + allowance(mid) <= in.target ? lo : hi) = mid;
        }
    }
    steps = 0;
    for (double s = lo + 1; steps < maxSteps; s += 1, steps += 1)
        if (gx::grossupStep(in, s).net > in.target)
            return s;
    return std::nullopt;
}

TEST(GrossupSearchWorst, NearlyAllToTheFundAtTheLargestTargets) {
    for (bool monthly : {true, false}) {
        for (double percent : {99.0, 99.9, 99.99, 99.999}) {
            const GrossupSearchInput in = fundOnly(monthly, 99999999.99, percent);
            SCOPED_TRACE(::testing::Message() << (monthly ? "monthly " : "annual ") << percent);
            const auto fast = gx::firstTrialSalary(in);
            double steps = 0;
            const auto slow = referenceTrialSalary(in, 1e8, steps);
            ASSERT_TRUE(slow.has_value());
            ASSERT_TRUE(fast.has_value());
            EXPECT_EQ(*fast, *slow) << "reference walked " << steps << " steps";
        }
    }
    // The figure the command line gives for a 99.999 % fund (and the issue quotes).
    EXPECT_EQ(gx::firstTrialSalary(fundOnly(true, 99999999.99, 99.999)), 18178965595789.0);
}

// Random fund percentages of the edit's three decimals from 99 up, large targets, other UIF
// limits and percentages and rebates.
TEST(GrossupSearchWorst, RandomSweepNearTheWorstCases) {
    std::mt19937_64 rng(20261215);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](std::initializer_list<double> v) {
        return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng));
    };
    for (int i = 0; i < 40; ++i) {
        const bool monthly = uniform(0, 1) < 0.5;
        const double percent = pick({99.999, 99.998, 99.99, 99.9, std::round(uniform(99, 99.999) * 1000) / 1000});
        const double target = std::round(uniform(1e7, 99999999.99) * 100) / 100;
        GrossupSearchInput in = fundOnly(monthly, target, percent);
        in.uifLimit = std::floor(uniform(0, 999999)) * (monthly ? 1 : 12);
        in.employeeUIF = pick({0, 1, 2.5, std::round(uniform(0, 100) * 100) / 100});
        in.rebate = pick({17235, 26679, 29824});
        SCOPED_TRACE(::testing::Message() << "case " << i << (monthly ? " monthly " : " annual ") << percent << " target "
                                          << target << " limit " << in.uifLimit << " uif " << in.employeeUIF);
        const auto fast = gx::firstTrialSalary(in);
        double steps = 0;
        const auto slow = referenceTrialSalary(in, 1e8, steps);
        ASSERT_TRUE(slow.has_value());
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, *slow) << "reference walked " << steps << " steps";
    }
}

// The same funds at targets the loop itself reaches in a few million steps: the net is then a few
// rand, the trial salary in the millions, and the search meets the same rounding as at the top.
TEST(GrossupSearchWorst, EqualsTheLoopWhereTheLoopCanRun) {
    std::mt19937_64 rng(1812);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](std::initializer_list<double> v) {
        return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng));
    };
    int run = 0;
    const int kCases = 40;
    for (int i = 0; i < kCases; ++i) {
        const bool monthly = uniform(0, 1) < 0.5;
        const double percent = pick({99.0, 99.9, 99.99, 99.999, std::round(uniform(99, 99.999) * 1000) / 1000});
        GrossupSearchInput in = fundOnly(monthly, 0, percent);
        in.uifLimit = std::floor(uniform(0, 3000)) * (monthly ? 1 : 12);
        in.employeeUIF = pick({0, 1, 0.01});
        // Now and then the other amounts too, cents and all: their roundings widen the stretch.
        auto sometimes = [&](double hi) { return uniform(0, 1) < 0.3 ? std::round(uniform(0, hi) * 100) / 100 : 0; };
        in.medical = sometimes(6000);
        in.employerMedical = sometimes(6000);
        in.credits = in.medical > 0 ? pick({0, 364, 728, 974}) : 0;
        in.carBenefit = sometimes(20000);
        in.travelAllowance = sometimes(20000);
        in.otherFringeBenefits = sometimes(5000);
        in.otherExpenses = sometimes(3000);
        in.employerFundPercent = uniform(0, 1) < 0.3 ? std::round(uniform(0, 10) * 1000) / 1000 : 0;
        // The target within a cent of the net at a trial salary up to two million.
        const double near = std::floor(uniform(1, 2e6));
        in.target = std::round((gx::grossupStep(in, near).net + uniform(-0.01, 0.01)) * 100) / 100;
        if (!(in.target > 0))
            in.target = 0.01;
        SCOPED_TRACE(::testing::Message() << "case " << i << (monthly ? " monthly " : " annual ") << percent << " target "
                                          << in.target << " limit " << in.uifLimit);
        const auto fast = gx::firstTrialSalary(in);
        ASSERT_TRUE(fast.has_value());
        if (*fast > 4e6)
            continue; // beyond what a test should walk
        ++run;
        std::optional<double> slow;
        for (double t = 1; t <= *fast + 1 && !slow; t += 1)
            if (gx::grossupStep(in, t).net > in.target)
                slow = t;
        ASSERT_TRUE(slow.has_value());
        EXPECT_EQ(*fast, *slow);
    }
    EXPECT_GE(run, kCases * 5 / 8); // most cases: the others would stop the loop too far out
}

} // namespace
