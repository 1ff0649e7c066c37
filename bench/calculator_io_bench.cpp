// One calculation through the command line's two paths: the row path that batch uses (CSV
// texts checked and read into slots, the model, the outputs formatted) and the JSON path of calc.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/calculator_io.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kMonthly = {
    {"age", "43"},
    {"salary", "38250"},
    {"employerMedical", "2100"},
    {"employeeMedical", "1400"},
    {"employerFund", "2900"},
    {"employeeFund", "2900"},
    {"commissions", "1500"},
    {"bonus", "0"},
    {"travelAllowance", "3500"},
    {"beneficiaries", "3"},
    {"startDate", "01/06/2024"},
    {"endDate", "30/06/2024"},
    {"travelInclusionRate", "0.8"},
};

void RowPath(benchmark::State& state, const char* name,
             const std::vector<std::pair<std::string, std::string>>& cells) {
    const gx::io::Calculator* calc = gx::io::findCalculator(name);
    if (!calc || !calc->calculateRow) {
        state.SkipWithError("no row path");
        return;
    }
    std::vector<std::pair<std::size_t, std::string>> columns;
    for (const auto& [key, text] : cells)
        for (std::size_t s = 0; s < calc->inputs.size(); ++s)
            if (calc->inputs[s].key == key)
                columns.emplace_back(s, text);
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    gx::io::Row row(calc->inputs.size());
    gx::io::RowOut out(calc->outputs.size());
    std::string line;
    for (auto _ : state) {
        row.clear();
        for (const auto& [s, text] : columns)
            gx::io::parseCell(calc->inputs[s], text, row.slot(s));
        out.clear();
        shared = gx::SharedState{};
        calc->calculateRow(row, ctx, out);
        line.clear();
        for (std::size_t k = 0; k < out.size(); ++k) {
            gx::io::appendNumber(line, out.at(k).number);
            line += ',';
        }
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void JsonPath(benchmark::State& state, const char* name,
              const std::vector<std::pair<std::string, std::string>>& cells) {
    const gx::io::Calculator* calc = gx::io::findCalculator(name);
    if (!calc) {
        state.SkipWithError("no calculator");
        return;
    }
    gx::io::json input = gx::io::json::object();
    for (const auto& [key, text] : cells) {
        if (text.find('/') != std::string::npos)
            input[key] = text;
        else
            input[key] = std::stod(text);
    }
    const std::string text = input.dump();
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    for (auto _ : state) {
        shared = gx::SharedState{};
        auto outcome = calc->calculate(gx::io::json::parse(text), ctx);
        std::string out = std::get<gx::io::CalcResult>(outcome).output.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(RowPath, monthly, "monthly", kMonthly);
BENCHMARK_CAPTURE(JsonPath, monthly, "monthly", kMonthly);
BENCHMARK_CAPTURE(RowPath, rozuzeze, "rozuzeze", {{"taxableIncome", "512345"}, {"age", "66"}});
BENCHMARK_CAPTURE(JsonPath, rozuzeze, "rozuzeze", {{"taxableIncome", "512345"}, {"age", "66"}});

} // namespace

BENCHMARK_MAIN();
