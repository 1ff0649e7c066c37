// The trial-salary search of the back-calculation: the search the windows use against the loop
// that adds one rand a step (kept here only to be timed), on the largest annual target the edit
// takes and on the worked monthly example.
#include <benchmark/benchmark.h>

#include <optional>

#include "salarypackage/grossup_search.h"

namespace {

gx::GrossupSearchInput input(bool monthly, double target) {
    gx::GrossupSearchInput in;
    in.monthly = monthly;
    in.target = target;
    in.rebate = 17235;
    in.uifLimit = monthly ? 17712 : 17712 * 12;
    in.employeeUIF = in.employerUIF = in.skillLevy = 1;
    in.employeeFundPercent = 7.5;
    in.employerFundPercent = 10;
    in.medical = monthly ? 2000 : 24000;
    in.credits = monthly ? 728 : 8736;
    in.travelAllowance = monthly ? 3000 : 36000;
    return in;
}

double loop(const gx::GrossupSearchInput& in) {
    double trial = 0;
    do
        trial = trial + 1;
    while (!(gx::grossupStep(in, trial).net > in.target));
    return trial;
}

void Search(benchmark::State& state, bool monthly, double target) {
    const auto in = input(monthly, target);
    for (auto _ : state)
        benchmark::DoNotOptimize(gx::firstTrialSalary(in));
}

void Loop(benchmark::State& state, bool monthly, double target) {
    const auto in = input(monthly, target);
    for (auto _ : state)
        benchmark::DoNotOptimize(loop(in));
}

// The worst cases: an employee fund that takes nearly all of every further rand, at the
// largest target each window's edit takes. The net then rises by a few thousandths of a rand a
// rand, the trial salary runs to trillions, and the loop cannot be timed at all.
gx::GrossupSearchInput nearlyAllToTheFund(bool monthly, double percent) {
    gx::GrossupSearchInput in;
    in.monthly = monthly;
    in.target = 99999999.99;
    in.rebate = 17235;
    in.uifLimit = monthly ? 17712 : 17712 * 12;
    in.employeeUIF = in.employerUIF = in.skillLevy = 1;
    in.employeeFundPercent = percent;
    return in;
}

// The loop's own stops for these cases (the 2026 table), as the worst-case test's reference walk
// finds them; a search that answers anything else is not timed.
double literalStop(bool monthly, double percent) {
    struct Stop {
        bool monthly;
        double percent, trial;
    };
    static const Stop stops[] = {
        {true, 99.0, 18178965596},       {true, 99.9, 181789655958},      {true, 99.99, 1817896559576},
        {true, 99.999, 18178965595789},  {false, 99.0, 18147587170},      {false, 99.9, 181475871691},
        {false, 99.99, 1814758716907},   {false, 99.999, 18147587168789},
    };
    for (const Stop& s : stops)
        if (s.monthly == monthly && s.percent == percent)
            return s.trial;
    return -1;
}

void WorstCase(benchmark::State& state, bool monthly, double percent) {
    const auto in = nearlyAllToTheFund(monthly, percent);
    std::optional<double> t = gx::firstTrialSalary(in);
    if (t.value_or(-1) != literalStop(monthly, percent)) {
        state.SkipWithError("not the loop's trial salary");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(t = gx::firstTrialSalary(in));
    state.counters["trialSalary"] = t.value_or(-1);
}

BENCHMARK_CAPTURE(WorstCase, monthly_fund_99, true, 99.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, monthly_fund_99_9, true, 99.9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, monthly_fund_99_99, true, 99.99)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, monthly_fund_99_999, true, 99.999)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, annual_fund_99, false, 99.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, annual_fund_99_9, false, 99.9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, annual_fund_99_99, false, 99.99)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorstCase, annual_fund_99_999, false, 99.999)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Search, annual_99999999_99, false, 99999999.99)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Loop, annual_99999999_99, false, 99999999.99)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Search, monthly_10000, true, 10000.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Loop, monthly_10000, true, 10000.0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
