// `daily-balance`: the daily balance window from the command line. The dates are typed start
// first, so the end date must lie from the start date to DailyBalanceModel::kMaxSpan days after
// it, as the end date edit allows. A date left out leaves its edit empty, and Calculate then does nothing.
#include "business/daily_balance.h"
#include "business/finance_calculators.h"
#include "taxengine/day_number.h"

namespace gx::io {

namespace {

enum In : std::size_t { kCapital, kStartDate, kEndDate, kRate };

// The end date edit's range once the start date is in.
std::optional<UsageError> checkSpan(bool hasStart, double start, bool hasEnd, double end,
                                    const std::string& endText) {
    if (!hasStart || !hasEnd)
        return std::nullopt;
    const auto [first, last] = DailyBalanceModel::endRangeAfter(static_cast<std::int32_t>(start));
    if (end >= first && end <= last)
        return std::nullopt;
    return UsageError{"endDate", endText,
                      "a dd/mm/yyyy date from " + formatDate(first) + " to " + formatDate(last) +
                          " (the start date to " + std::to_string(DailyBalanceModel::kMaxSpan) + " days after it)"};
}

// Types the values into the edits and presses Calculate; false when Calculate did nothing.
bool run(DailyBalanceModel& model, const Row& in) {
    if (in.has(kCapital))
        model.setCapital(in.number(kCapital, 0));
    if (in.has(kStartDate))
        model.setStartDate(static_cast<std::int32_t>(in.number(kStartDate, 0)));
    if (in.has(kEndDate))
        model.setEndDate(static_cast<std::int32_t>(in.number(kEndDate, 0)));
    if (in.has(kRate))
        model.setRate(in.number(kRate, 0));
    return model.calculate();
}

std::optional<UsageError> checkRow(const Row& in) {
    return checkSpan(in.has(kStartDate), in.number(kStartDate, 0), in.has(kEndDate), in.number(kEndDate, 0),
                     std::string(in.text(kEndDate, "")));
}

} // namespace

Calculator dailyBalanceCalculator() {
    Calculator c;
    c.name = "daily-balance";
    c.summary = "Daily balance: simple interest on a capital between two dates";
    c.inputs = DailyBalanceModel::fields();
    c.outputs = {"days", "interest"};
    c.validate = [specs = c.inputs](const json& input) -> std::optional<UsageError> {
        if (auto e = checkInput(input, specs))
            return e;
        Row row(specs.size());
        fillRow(input, specs, row);
        return checkRow(row);
    };
    // A JSON calculation rather than a row function: batch then runs `validate`, with its check
    // of the end date against the start date, on every row before it writes the first.
    c.calculate = [validate = c.validate, specs = c.inputs](const json& input, CalcContext& ctx) -> CalcOutcome {
        if (auto e = validate(input))
            return *e;
        Row row(specs.size());
        fillRow(input, specs, row);
        DailyBalanceModel model(ctx.shared);
        model.activate();
        if (!run(model, row))
            return CalcResult{json::object(),
                              silentRefusal("Nothing was calculated: both the start date and the end date are needed.")};
        return CalcResult{json{{"days", model.days()}, {"interest", model.interest()}}, std::nullopt};
    };
    c.print = [validate = c.validate, specs = c.inputs](const json& input, CalcContext& ctx,
                                                        int /*English only*/) -> PrintOutcome {
        return printLikeTheWindow<DailyBalanceModel>(input, ctx, specs, validate,
                                                     [](DailyBalanceModel& model, const Row& row) {
                                                         model.activate();
                                                         return run(model, row);
                                                     });
    };
    return c;
}

} // namespace gx::io
