// `inflation`: the inflation projections window from the command line. A key left out keeps
// the value the shared state holds (0 in a fresh run).
#include "business/business_charts.h"
#include "business/finance_calculators.h"
#include "business/inflation.h"

namespace gx::io {

namespace {

// These index the row in the order of InflationModel::fields(), so a change there must be made
// here too.
enum In : std::size_t { kPresentCost, kPeriod, kRate };
// Must keep the order of c.outputs below.
enum Out : std::size_t { kFutureCost, kBuyingPower, kTooLarge };

// Types the values into the edits and presses Calculate.
void run(InflationModel& model, const Row& in, SharedState& shared) {
    // A reference to the same state the setters write to. Each setter changes its own field alone,
    // so the fallbacks read on the later lines are still the kept values. The inputs stay in the
    // shared state afterwards and serve as the fallbacks of a later run on it.
    const auto& kept = shared.finance.inflation;
    model.setPresentCost(in.number(kPresentCost, kept.presentCost));
    model.setPeriod(in.number(kPeriod, kept.period));
    model.setRate(in.number(kRate, kept.rate));
    model.calculate();
}

} // namespace

Calculator inflationCalculator() {
    Calculator c;
    c.name = "inflation";
    c.summary = "Inflation projections: the future cost and the buying power of a present cost";
    c.inputs = InflationModel::fields();
    c.outputs = {"futureCost", "buyingPower", "tooLarge"};
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        InflationModel model(ctx.shared);
        run(model, in, ctx.shared);
        out.number(kFutureCost, model.values().futureCost);
        out.number(kBuyingPower, model.values().buyingPower);
        out.boolean(kTooLarge, model.tooLarge());
        return {};
    };
    // The specs are copied into the closure because it outlives this function. The two inner
    // lambdas may capture by reference, as they are used only during the call.
    c.print = [specs = c.inputs](const json& input, CalcContext& ctx, int /*English only*/) -> PrintOutcome {
        return printLikeTheWindow<InflationModel>(
            input, ctx, specs, [&](const json& in) { return checkInput(in, specs); },
            [&](InflationModel& model, const Row& row) {
                // The calculation has no case in which it does nothing, hence the fixed true; a
                // silent refusal can then come only from print().
                run(model, row, ctx.shared);
                return true;
            });
    };
    c.chart = [specs = c.inputs](const json& input, CalcContext& ctx) -> ChartOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        Row row;
        fillRow(input, specs, row);
        InflationModel model(ctx.shared);
        run(model, row, ctx.shared);
        return ChartResult{inflationChart(model), std::nullopt};
    };
    return c;
}

} // namespace gx::io
