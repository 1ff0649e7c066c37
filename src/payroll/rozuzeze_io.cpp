// `rozuzeze`: the RozuzEze window from the command line. Its inputs are the window's two
// edits; a key left out keeps the value the shared state holds (0 in a fresh run).
#include "payroll/rozuzeze_chart.h"
#include "payroll/rozuzeze.h"
#include "payroll/calculators.h"

namespace gx::io {

namespace {

// These index the row's inputs, so their order must follow RozuzEzeModel::fields(): income 0, age
// 1.
enum In : std::size_t { kTaxableIncome, kAge };
// These are positions in c.outputs, so a new figure needs its enumerator and its name at the same
// place in both lists.
enum Out : std::size_t {
    kBandBase,
    kBandRate,
    kTaxAboveLower,
    kTotalTax,
    kRebate,
    kTaxCommitment,
    kAverageRateBefore,
    kAverageRateAfter,
    kMonthlyCommitment,
};

// Types the values into the edits and presses Calculate.
void run(RozuzEzeModel& model, const Row& in, SharedState& shared) {
    // For an absent key the shared value is written back to itself, which leaves the input
    // unchanged. Both setters must come before calculate(), as it clears the stale mark they may
    // set.
    model.setTaxableIncome(in.number(kTaxableIncome, shared.tax.taxableIncome));
    model.setAge(in.number(kAge, shared.rozuzeze.age));
    model.calculate();
}

} // namespace

Calculator rozuzezeCalculator() {
    Calculator c;
    c.name = "rozuzeze";
    c.summary = "RozuzEze: the breakdown of the annual tax on a taxable income, with the rebate for an age";
    c.inputs = RozuzEzeModel::fields();
    c.outputs = {"bandBase",      "bandRate",          "taxAboveLower",    "totalTax",         "rebate",
                 "taxCommitment", "averageRateBefore", "averageRateAfter", "monthlyCommitment"};
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        // The model is new for each row but its inputs live in ctx.shared, so a row without a key
        // takes what the last calculation on that context left there.
        RozuzEzeModel model(ctx.shared);
        run(model, in, ctx.shared);
        const auto d = model.display();
        out.number(kBandBase, d.bandBase);
        out.number(kBandRate, d.bandRate);
        out.number(kTaxAboveLower, d.taxAboveLower);
        out.number(kTotalTax, d.totalTax);
        out.number(kRebate, d.rebate);
        out.number(kTaxCommitment, d.taxCommitment);
        out.number(kAverageRateBefore, d.averageRateBefore);
        out.number(kAverageRateAfter, d.averageRateAfter);
        out.number(kMonthlyCommitment, d.taxCommitment / 12);
        return {};
    };
    // The specs are copied into the closure because c is a local, and c.inputs has to be filled
    // before this point.
    c.print = [specs = c.inputs](const json& input, CalcContext& ctx,
                                 int /*language: English only*/) -> PrintOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        Row row;
        fillRow(input, specs, row);
        RozuzEzeModel model(ctx.shared);
        run(model, row, ctx.shared);
        // run() has already calculated, so the panel is shown without the second Calculate of
        // openPrintPanel(), and viewReport() finds current results to print.
        model.showPrintPanel();
        return PrintResult{model.viewReport(), std::nullopt};
    };
    c.chart = [specs = c.inputs](const json& input, CalcContext& ctx) -> ChartOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        Row row;
        fillRow(input, specs, row);
        RozuzEzeModel model(ctx.shared);
        run(model, row, ctx.shared);
        // An income of 0 gives an empty chart here, not an error.
        return ChartResult{rozuzEzeChart(model), std::nullopt};
    };
    return c;
}

} // namespace gx::io
