// One register line of calc company-car --lines, per register: the line reader straight into
// the register, against the usual way (JSON object, check, calculate, compact line). The
// registers are those of bench/process_times.sh: 1 to 5 cars with a price, a maintenance plan
// tick and two distances.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "calc/calculator_io.h"
#include "calc/compact_output.h"
#include "calc/line_function.h"

namespace {

// Times two ways of working one company-car register: the line function, and the route of parsing,
// checking and calculating through JSON. Both benchmarks build the same 1000 lines from one fixed
// seed and walk them in a circle, so their times compare like with like. Each restores the shared
// state and clears one reused string before calculating, and stops with an error when a register
// is not taken.
std::vector<std::string> registers() {
    std::mt19937 rng(2025);
    // Both ends are included: in(1, 5) takes a remainder of 0 to 4 and adds 1.
    auto in = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        gx::io::json cars = gx::io::json::array();
        const int n = in(1, 5);
        for (int k = 0; k < n; ++k)
            cars.push_back({{"regNumber", "CA " + std::to_string(i) + "-" + std::to_string(k)},
                            {"price", in(50000, 900000)},
                            {"maintenancePlan", in(0, 1) == 1},
                            {"totalDistance", in(0, 60000)},
                            {"businessDistance", in(0, 20000)}});
        lines.push_back(gx::io::json{{"actual3802", in(0, 200000)}, {"cars", cars}}.dump());
    }
    return lines;
}

void LineReader(benchmark::State& state) {
    gx::io::findCalculator("company-car");
    const gx::io::LineFunction fast = gx::io::lineFunction("company-car");
    const auto lines = registers();
    // Kept untouched so that each reset is a plain copy and the time to construct a state stays
    // out of the loop.
    const gx::SharedState fresh;
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        shared = fresh;
        out.clear();
        if (!fast || !fast(lines[i], ctx, out)) {
            state.SkipWithError("the line reader did not take a plain register");
            return;
        }
        benchmark::DoNotOptimize(out.data());
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void UsualWay(benchmark::State& state) {
    const gx::io::Calculator* calc = gx::io::findCalculator("company-car");
    const auto lines = registers();
    const gx::SharedState fresh;
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        gx::io::json input;
        gx::io::UsageError err;
        // The order matters: validate runs only on text that has parsed, and a result that tests
        // true means a refusal.
        if (!gx::io::parseJsonText(lines[i], input, err) || calc->validate(input)) {
            state.SkipWithError("a plain register was refused");
            return;
        }
        shared = fresh;
        out.clear();
        // Opened after the string is cleared and closed at the end of the pass, so it spans the
        // whole calculation. The outcome is declared later and is therefore destroyed before it.
        gx::io::CompactOutputScope scope(out);
        auto outcome = calc->calculate(input, ctx);
        benchmark::DoNotOptimize(&outcome);
        benchmark::DoNotOptimize(out.data());
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(LineReader);
BENCHMARK(UsualWay);
BENCHMARK_MAIN();
