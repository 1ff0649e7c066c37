// The loans window's searches: the period search with its cent raise and the rate search, on
// spreads of loans and on the worst cases the literal loops would walk for a long time (or for
// ever). Each must answer within a few microseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "business/loans_search.h"

namespace {

using namespace gx::loans;

struct Loan {
    double p, rate, r, n;
};

std::vector<Loan> spread(std::size_t count) {
    std::mt19937_64 g(42);
    std::uniform_real_distribution<double> logP(std::log(1.0), std::log(99999999.99));
    std::uniform_int_distribution<int> rate(1, 50000), months(1, 640);
    std::uniform_real_distribution<double> near(0.9, 1.1);
    std::vector<Loan> v(count);
    for (auto& l : v) {
        l.p = std::round(std::exp(logP(g)) * 100) / 100;
        l.rate = rate(g) / 1000.0;
        l.n = months(g);
        l.r = std::clamp(std::round(annuityRepayment(monthlyRate(l.rate), l.p, l.n) * near(g) * 100) / 100,
                         0.01, 9999999.99);
    }
    return v;
}

// One search over the spread of loans, a different loan each time.
template <class Search> void Spread(benchmark::State& state, Search search) {
    const auto loans = spread(4096);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(search(loans[i++ & 4095]));
}
BENCHMARK_CAPTURE(Spread, PeriodSearch, [](const Loan& l) { return periodSearch(l.p, l.rate, l.r); });
BENCHMARK_CAPTURE(Spread, RateSearch, [](const Loan& l) { return rateSearch(l.p, l.n, l.r); });

// The worst cases by name: {principal, rate, repayment} for the period search.
void PeriodSearchWorst(benchmark::State& state) {
    static const Loan cases[] = {
        {99999999.99, 0.001, 50000000, 0}, // 1 month, raised about 5 * 10^9 cents
        {99999999.99, 50, 9999999.99, 0},  // the largest typed values
        {99999999.99, 0.001, 166667, 0},   // just under 600 months
        {100000, 10, 9999999.99, 0},       // overpays one month (the loop never ends)
        {10000, 12, 99.99, 0},             // below the first month's interest: 600 months tried
    };
    const Loan& l = cases[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(periodSearch(l.p, l.rate, l.r));
}
BENCHMARK(PeriodSearchWorst)->DenseRange(0, 4);

// The cent raise alone from 0.01 to a million: 10^8 additions for the loop.
void CentRaiseHundredMillionSteps(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(raiseByCents(0.01, [](double x) { return x >= 1e6; }));
}
BENCHMARK(CentRaiseHundredMillionSteps);

// {principal, months, repayment} for the rate search: the largest rate below 50, and a rate the
// loop would climb towards for ever.
void RateSearchWorst(benchmark::State& state) {
    static const Loan cases[] = {
        {100000, 0, annuityRepayment(monthlyRate(49.99), 100000, 600), 600},
        {0.01, 0, 9999999.99, 1},
    };
    const Loan& l = cases[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(rateSearch(l.p, l.n, l.r));
}
BENCHMARK(RateSearchWorst)->DenseRange(0, 1);

} // namespace

BENCHMARK_MAIN();
