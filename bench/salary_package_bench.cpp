// The trial-salary search of the back-calculation: the search the windows use against the loop
// that adds one rand a step (kept here only to be timed), on the largest annual target the edit
// takes and on the worked monthly example.
#include <benchmark/benchmark.h>

#include "salarypackage/grossup_search.h"

namespace {

gx::GrossupSearchInput input(bool monthly, double target) {
    gx::GrossupSearchInput in;
    in.monthly = monthly;
    in.target = target;
    in.rebate = 17235;
    in.uifLimit = monthly ? 17712 : 17712 * 12;
    in.employeeUIF = in.employerUIF = in.skillLevy = 1;
    in.pensionCont = 7.5;
    in.employerPenCont = 10;
    in.medical = monthly ? 2000 : 24000;
    in.credits = monthly ? 728 : 8736;
    in.travel = monthly ? 3000 : 36000;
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

BENCHMARK_CAPTURE(Search, annual_99999999_99, false, 99999999.99)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Loop, annual_99999999_99, false, 99999999.99)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Search, monthly_10000, true, 10000.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Loop, monthly_10000, true, 10000.0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
