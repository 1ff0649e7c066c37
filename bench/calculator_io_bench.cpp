// One calculation through the command line's two paths: the row path that batch uses (CSV
// texts checked and read into slots, the model, the outputs formatted) and the JSON path of calc.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "calc/calculator_io.h"

namespace {

// Times one calculation by two routes through the same calculator entry, found by name. The row
// route matches keys to slots once, then each pass parses the texts, calculates and joins the
// outputs with commas. The JSON route builds its text once, then each pass parses it, calculates
// and dumps the result. Two more benchmarks time a company-car register with its check included,
// and the parsing of a single cell. Wherever a calculation is timed, the shared state is reset
// first, so that no pass starts from what the last one left.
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
    // A calculator can exist without a row function, so both are tested; the benchmark then ends
    // with an error instead of calling through nothing.
    if (!calc || !calc->calculateRow) {
        state.SkipWithError("no row path");
        return;
    }
    // Slot number and text, paired before timing so that the search by key is not counted. A key
    // found at inputs[4] gives slot 4; a key that matches no input adds no pair.
    std::vector<std::pair<std::size_t, std::string>> columns;
    for (const auto& [key, text] : cells)
        for (std::size_t s = 0; s < calc->inputs.size(); ++s)
            if (calc->inputs[s].key == key)
                columns.emplace_back(s, text);
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    // Row, outputs and line are made once and cleared in each pass, so the loop times their reuse
    // and not their construction.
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
        // A comma follows each number, the last one too: three outputs give three commas.
        for (std::size_t k = 0; k < out.size(); ++k) {
            gx::io::appendNumber(line, out.at(k).number);
            line += ',';
        }
        benchmark::DoNotOptimize(line.data());
    }
    // One item is one calculation, so the items per second read as calculations per second.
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
        // A slash marks a date, which must stay text: std::stod would read "01/06/2024" as 1 and
        // stop at the slash. The other texts become numbers, "38250" going in as 38250.0.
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
        // std::get throws if the outcome holds anything but a CalcResult, so a refusal cannot pass
        // for a quick calculation.
        std::string out = std::get<gx::io::CalcResult>(outcome).output.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// One line of calc company-car --lines as it is worked: the text read as JSON, checked, the
// register calculated and its result written as one line. Three cars a register.
void CompanyCarLine(benchmark::State& state) {
    const gx::io::Calculator* calc = gx::io::findCalculator("company-car");
    const std::string text =
        R"({"actual3802": 117000, "cars": [)"
        R"({"regNumber": "CA 1", "price": 300000, "maintenancePlan": true, "totalDistance": 30000, "businessDistance": 12000},)"
        R"({"regNumber": "CA 2", "price": 450000, "totalDistance": 20000, "businessDistance": 5000},)"
        R"({"regNumber": "CA 3", "price": 180000, "maintenancePlan": true}]})";
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};
    for (auto _ : state) {
        gx::io::json input;
        gx::io::UsageError err;
        gx::io::parseJsonText(text, input, err);
        if (calc->validate(input))
            state.SkipWithError("refused");
        shared = gx::SharedState{};
        auto outcome = calc->calculate(input, ctx);
        std::string out = std::get<gx::io::CalcResult>(outcome).output.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CompanyCarLine);

// One CSV cell through the amount rule and the field's limits, as batch reads each.
void AmountCell(benchmark::State& state, const char* text) {
    const gx::io::Calculator* calc = gx::io::findCalculator("monthly");
    // The field is picked by its position, so a change in the order of the monthly inputs changes
    // which limits are timed.
    const gx::FieldSpec& salary = calc->inputs[1];
    gx::io::Slot slot;
    for (auto _ : state) {
        auto e = gx::io::parseCell(salary, text, slot);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(slot.number);
    }
    state.SetItemsProcessed(state.iterations());
}
// Bare digits against a text with a currency letter, grouping spaces and a decimal comma, under
// the same field: the gap between the two is the cost of the extra characters.
BENCHMARK_CAPTURE(AmountCell, plain, "38250");
BENCHMARK_CAPTURE(AmountCell, grouped_decimal, "R 38 250,50");

BENCHMARK_CAPTURE(RowPath, monthly, "monthly", kMonthly);
BENCHMARK_CAPTURE(JsonPath, monthly, "monthly", kMonthly);
BENCHMARK_CAPTURE(RowPath, rozuzeze, "rozuzeze", {{"taxableIncome", "512345"}, {"age", "66"}});
BENCHMARK_CAPTURE(JsonPath, rozuzeze, "rozuzeze", {{"taxableIncome", "512345"}, {"age", "66"}});
// The deemed-cost method: the cost-scale row (above the last bound) and the year's days.
BENCHMARK_CAPTURE(JsonPath, car_allowance, "car-allowance",
                  {{"vehicleValue", "950000"}, {"allowance", "120000"}, {"closeKm", "30000"}, {"businessKm", "12000"}});

} // namespace

BENCHMARK_MAIN();
