// The fast searches against the plain loops they stand for: exact equality of the doubles, on
// thousands of random loans and on the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "business/loans_search.h"
#include "loans_reference.h"

namespace {

using namespace gx::loans;
namespace ref = gx::loans::reference;

double cents(std::mt19937_64& g, double lo, double hi) {
    std::uniform_int_distribution<std::int64_t> d(std::llround(lo * 100), std::llround(hi * 100));
    return static_cast<double>(d(g)) / 100;
}

// A value spread evenly over the orders of magnitude, in whole cents.
double logCents(std::mt19937_64& g, double lo, double hi) {
    std::uniform_real_distribution<double> e(std::log(lo), std::log(hi));
    return std::max(lo, std::round(std::exp(e(g)) * 100) / 100);
}

double rate3(std::mt19937_64& g) {
    std::uniform_int_distribution<int> d(1, 50000);
    return d(g) / 1000.0;
}

TEST(RaiseByCents, LandsWhereRepeatedAdditionLands) {
    struct Case {
        double start;
        double threshold;
    };
    std::vector<Case> cases = {
        {0.01, 1e6},         // 10^8 steps
        {0.02, 0.05},        // starts where 0.01 falls halfway between two doubles
        {0.015625, 0.2},     // the edge of that binade
        {0.03, 1.0},         // across several binades
        {1023.99, 1024.05},  // across a power of two
        {9999999.99, 1.5e7}, // the largest typed repayment
        {-0.01, 0.005},      // a repayment lowered below 0
    };
    std::mt19937_64 g(11);
    for (int i = 0; i < 3000; ++i) {
        const double start = logCents(g, 0.01, 1e8);
        std::uniform_real_distribution<double> ahead(0, 0.01 * (i % 3 == 0 ? 1e5 : 50));
        cases.push_back({start, start + ahead(g)});
    }
    for (const auto& c : cases) {
        double r = c.start;
        do
            r = r + 0.01;
        while (!(r >= c.threshold));
        const double fast = raiseByCents(c.start, [&](double x) { return x >= c.threshold; });
        EXPECT_EQ(fast, r) << "from " << c.start << " to " << c.threshold;
    }
}

struct Loan {
    double p, rate, r;
};

void expectSameAsLoop(const Loan& l) {
    const auto want = ref::periodLoop(l.p, l.rate, l.r);
    const auto got = periodSearch(l.p, l.rate, l.r);
    SCOPED_TRACE(testing::Message() << "P " << l.p << " rate " << l.rate << " R " << l.r);
    if (want.overpaysOneMonth) {
        // The loop raises the repayment for ever here; the search answers one month at the
        // smallest whole-cent repayment that clears the principal in that month.
        EXPECT_TRUE(got.oneMonthOverpaid);
        EXPECT_EQ(got.period, 1);
        const double j = monthlyRate(l.rate);
        EXPECT_EQ(got.repayment, std::round(got.repayment * 100) / 100);
        EXPECT_GE(annuityPrincipal(j, got.repayment, 1), l.p);
        EXPECT_LT(annuityPrincipal(j, (std::round(got.repayment * 100) - 1) / 100, 1), l.p);
        return;
    }
    EXPECT_FALSE(got.oneMonthOverpaid);
    EXPECT_EQ(got.period, want.period);
    EXPECT_EQ(got.repayment, want.repayment);
}

TEST(PeriodSearch, EqualsTheMonthByMonthLoopOnTheEdges) {
    const double j10 = monthlyRate(10);
    const std::vector<Loan> edges = {
        {100000, 10, 965.02},                             // one cent under the 240-month repayment
        {100000, 10, 965.03},                             // one cent over it
        {10000, 12, 1000 - 0.01},                         // 10 months, raised to 1055.83
        {10000, 12, 50 - 0.01},                           // below the first month's interest: no period
        {10000, 12, 100},                                 // exactly the first month's interest
        {100000, 10, annuityRepayment(j10, 100000, 600)}, // the 600-month repayment itself
        {100000, 10, std::round(annuityRepayment(j10, 100000, 600) * 100) / 100},
        {100000, 10, std::round(annuityRepayment(j10, 100000, 600) * 100) / 100 - 0.01},
        {100000, 10, 100000 * (1 + j10)},        // one month exactly
        {100000, 10, 100000 * (1 + j10) + 0.01}, // overpays one month
        {100000, 10, 9999999.99},                // far over one month
        {0, 10, 1000},
        {1000, 0, 100},
        {1000, 10, 0},
        {1000, 10, -0.01}, // a typed 0 lowered a cent
        {0.01, 0.001, 0.01},
        {99999999.99, 50, 9999999.99},
        {99999999.99, 0.001, 9999999.99},
        {99999999.99, 0.001, 166667}, // just under 600 months
        {1200, 1, 100.05},
    };
    for (const auto& l : edges)
        expectSameAsLoop(l);

    // The loan buster's searches start at the agreed repayment plus the extra less a cent.
    const double r0 = annuityRepayment(j10, 100000, 240);
    const double rate999 = static_cast<double>(9.99f);
    const double r0At999 = annuityRepayment(monthlyRate(rate999), 100000, 240);
    const double r600 = annuityRepayment(j10, 100000, 600);
    const std::vector<Loan> buster = {
        {100000, 10, r0 + (100 - 0.01)},     // 183 months
        {100000, 10, r0 + (1000 - 0.01)},    // 66 months
        {100000, 10, r0 + (0 - 0.01)},       // no extra: 240 months again
        {100000, 10, r600 + (0 - 0.01)},     // no extra over 600 months: past 600
        {100000, 10, r0 + (10 * r0 - 0.01)}, // the largest extra allowed
        {100000, rate999, r0At999 + (100 - 0.01)},
        {1000, 12, annuityRepayment(monthlyRate(12), 1000, 2) + (1000 - 0.01)}, // overpays one month
    };
    for (const auto& l : buster)
        expectSameAsLoop(l);
}

TEST(PeriodSearch, EqualsTheMonthByMonthLoopOnRandomLoans) {
    std::mt19937_64 g(2024);
    std::uniform_int_distribution<int> months(1, 640);
    std::uniform_real_distribution<double> spread(0.9, 1.1);
    int compared = 0;
    for (int i = 0; i < 6000; ++i) {
        const double p = logCents(g, 0.01, 99999999.99);
        const double rate = rate3(g);
        const double j = monthlyRate(rate);
        // Repayments near the annuity of some period, so that every period is reached.
        double r = std::round(annuityRepayment(j, p, months(g)) * spread(g) * 100) / 100;
        if (i % 7 == 0)
            r = cents(g, 0.01, 9999999.99);
        r = std::clamp(r, 0.01, 9999999.99);
        if (i % 2)
            r = r - 0.01; // the loans window searches from a cent below the typed repayment
        const auto fast = periodSearch(p, rate, r);
        // The loop's cent steps cost a power each: keep it to loans it finishes quickly.
        if (fast.repayment - r > 2000)
            continue;
        expectSameAsLoop({p, rate, r});
        ++compared;
    }
    EXPECT_GT(compared, 5000);
}

TEST(RateSearch, EqualsTheStepLoop) {
    std::vector<std::tuple<double, double, double>> loans = {
        {100000, 240, 965.02},                        // 9.99: 10.00 gives 965.0216...
        {100000, 240, 965.03}, {100000, 240, 416.66}, // below P/n: 0
        {100000, 240, 416.67}, {1000, 12, 1000},      // far above 50
        {0.01, 1, 9999999.99},                        // practically for ever for the loop
        {0, 240, 965.02},      {100000, 0, 965.02},   {100000, 240, 0},
    };
    std::mt19937_64 g(7);
    std::uniform_int_distribution<int> months(1, 600);
    std::uniform_real_distribution<double> spread(0.8, 1.3);
    for (int i = 0; i < 5000; ++i) {
        const double p = logCents(g, 0.01, 99999999.99);
        const double n = months(g);
        const double r =
            std::clamp(std::round(annuityRepayment(monthlyRate(rate3(g)), p, n) * spread(g) * 100) / 100,
                       0.01, 9999999.99);
        loans.emplace_back(p, n, r);
    }
    int above = 0;
    for (const auto& [p, n, r] : loans) {
        SCOPED_TRACE(testing::Message() << "P " << p << " n " << n << " R " << r);
        const auto got = rateSearch(p, n, r);
        const auto want = ref::rateLoop(p, n, r);
        if (want && *want <= kMaxShownRate) {
            EXPECT_EQ(got.rate, *want);
            EXPECT_FALSE(got.aboveLimit);
        } else {
            // Above 50 the search stops at the first rate past 50 that does not overpay.
            ++above;
            EXPECT_TRUE(got.aboveLimit);
            EXPECT_GT(got.rate, kMaxShownRate);
            EXPECT_LE(got.rate, kMaxShownRate + 5 + 1e-9);
            EXPECT_FALSE(annuityRepayment(monthlyRate(got.rate), p, n) > r);
            if (want) {
                EXPECT_LE(got.rate, *want + 1e-9);
            }
        }
    }
    EXPECT_GT(above, 10);
    EXPECT_EQ(rateSearch(100000, 240, 965.02).rate, *ref::rateLoop(100000, 240, 965.02));
    EXPECT_NEAR(rateSearch(100000, 240, 965.02).rate, 9.99, 1e-9);
}

} // namespace
