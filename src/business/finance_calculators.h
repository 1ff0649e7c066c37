#pragma once
// The loan comparison, inflation and daily-balance calculators for the command line, each
// defined next to its model.
#include <optional>

#include "calc/calculator_io.h"

namespace gx::io {

Calculator loanComparisonCalculator(); // loan_comparison_io.cpp
Calculator inflationCalculator();      // inflation_io.cpp
Calculator dailyBalanceCalculator();   // daily_balance_io.cpp

// What the print step of these windows hands the command line: the job, or a silent refusal
// when the window's Print button does nothing.
inline PrintResult financePrintResult(std::optional<PrintJob> job) {
    if (!job)
        return PrintResult{std::nullopt,
                           silentRefusal("Nothing was printed: the window prints nothing with these inputs.")};
    return PrintResult{std::move(job), std::nullopt};
}

// The command line's print for these windows: the input checked by `validate`, typed in by
// `type` (which returns false when Calculate did nothing), then Print and "&View/Export report".
template <class Model, class Type>
PrintOutcome printLikeTheWindow(const json& input, CalcContext& ctx, const std::vector<FieldSpec>& specs,
                                const std::function<std::optional<UsageError>(const json&)>& validate,
                                Type type) {
    if (auto e = validate(input))
        return *e;
    Row row(specs.size());
    fillRow(input, specs, row);
    Model model(ctx.shared);
    if (!type(model, row))
        return financePrintResult(std::nullopt);
    auto job = model.print();
    if (job)
        model.printPanel().viewReport(ctx.shared);
    return financePrintResult(std::move(job));
}

} // namespace gx::io
