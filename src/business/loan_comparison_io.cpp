// `loan-comparison`: the loan comparison window from the command line. A key left out keeps
// the value the shared state holds (0 in a fresh run).
#include "business/business_charts.h"
#include "business/finance_calculators.h"
#include "business/loan_comparison.h"

namespace gx::io {

namespace {

// Positions in the input row, in the order of LoanComparisonModel::fields().
enum In : std::size_t { kAmount, kRate };
// The order is shared with calculateRow, which writes the values of a term in this sequence. The
// JSON output also relies on the label being first and the months second, as it treats those two
// differently from the amounts.
constexpr const char* kTermKeys[] = {"label", "months", "repayment", "totalInterest", "totalPaid"};
constexpr std::size_t kPerTerm = std::size(kTermKeys);

// Gives one flat key per term and value, from "terms.0.label" to "terms.5.totalPaid", 30 in all.
std::vector<std::string> outputKeys() {
    std::vector<std::string> keys;
    for (int k = 0; k < LoanComparisonModel::kTermCount; ++k)
        for (const char* key : kTermKeys)
            keys.push_back("terms." + std::to_string(k) + "." + key);
    return keys;
}

// Types the values into the edits; Activate then runs calculate.
void run(LoanComparisonModel& model, const Row& in, SharedState& shared) {
    model.setAmount(in.number(kAmount, shared.finance.comparisonAmount));
    model.setRate(in.number(kRate, shared.finance.comparisonRate));
    model.calculate();
}

// Fills the output by a running position, so the writes below must follow outputKeys() exactly:
// one left out would shift each later value under the wrong key.
RowOutcome calculateRow(const Row& in, CalcContext& ctx, RowOut& out) {
    LoanComparisonModel model(ctx.shared);
    run(model, in, ctx.shared);
    std::size_t i = 0;
    for (const auto& t : model.terms()) {
        out.text(i++, t.label);
        out.number(i++, t.months);
        out.number(i++, t.repayment);
        out.number(i++, t.totalInterest);
        out.number(i++, t.totalPaid);
    }
    return {};
}

} // namespace

Calculator loanComparisonCalculator() {
    Calculator c;
    c.name = "loan-comparison";
    c.summary = "Loan comparison: one bond at one rate over terms of 5 to 30 years";
    c.inputs = LoanComparisonModel::fields();
    c.outputs = outputKeys();
    c.calculateRow = calculateRow;
    // The terms are a list in the JSON output; the CSV of batch flattens them by position.
    c.calculate = [specs = c.inputs, outputs = c.outputs](const json& input, CalcContext& ctx) -> CalcOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        // This callback calls calculateRow itself, so it sizes both the row and the output before
        // they are used.
        Row row(specs.size());
        fillRow(input, specs, row);
        RowOut out(outputs.size());
        calculateRow(row, ctx, out);
        json terms = json::array();
        // Steps through the flat output one term at a time. With five values a term, the second
        // term takes positions 5 to 9.
        for (std::size_t first = 0; first < outputs.size(); first += kPerTerm) {
            json term = json::object();
            term[kTermKeys[0]] = out.at(first).text;
            // The months were stored as a number like the amounts; the cast makes them an integer
            // in the JSON.
            term[kTermKeys[1]] = static_cast<int>(out.at(first + 1).number);
            for (std::size_t k = 2; k < kPerTerm; ++k)
                term[kTermKeys[k]] = out.at(first + k).number;
            terms.push_back(std::move(term));
        }
        return CalcResult{json{{"terms", std::move(terms)}}, std::nullopt};
    };
    c.print = [specs = c.inputs](const json& input, CalcContext& ctx, int /*English only*/) -> PrintOutcome {
        // The window's print sequence comes from the shared helper; this calculator supplies only
        // its input check and the step that types the values and calculates.
        return printLikeTheWindow<LoanComparisonModel>(
            input, ctx, specs, [&](const json& in) { return checkInput(in, specs); },
            [&](LoanComparisonModel& model, const Row& row) {
                run(model, row, ctx.shared);
                return true;
            });
    };
    c.chart = [specs = c.inputs](const json& input, CalcContext& ctx) -> ChartOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        // The chart is drawn from calculated terms, so the model is filled and run first, as for a
        // row.
        Row row;
        fillRow(input, specs, row);
        LoanComparisonModel model(ctx.shared);
        run(model, row, ctx.shared);
        return ChartResult{loanComparisonChart(model), std::nullopt};
    };
    return c;
}

} // namespace gx::io
