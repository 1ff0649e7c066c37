// `loans`: the loans window from the command line. The mode picks the quantity solved; the
// other three keys are typed into their edits; `schedule` opens the monthly or annual grid (and
// for print includes that schedule in the printout).
#include "business/business_charts.h"
#include "business/loans.h"
#include "business/loans_calculators.h"

namespace gx::io {

namespace {

const std::vector<FieldSpec>& specs() {
    static const std::vector<FieldSpec> s = [] {
        std::vector<FieldSpec> v;
        FieldSpec mode{.key = "mode", .control = "optLoanCalc", .kind = FieldKind::Choice};
        for (const char* m : LoansModel::kModes)
            mode.choices.emplace_back(m);
        v.push_back(mode);
        for (const auto& f : LoansModel::fields())
            v.push_back(f);
        // A choice of the command line alone: no control of the window takes it.
        v.push_back({.key = "schedule", .kind = FieldKind::Choice, .choices = {"none", "monthly", "annual"}});
        return v;
    }();
    return s;
}

// Chooses the mode, types the values into the edits and presses Calculate; returns the
// schedule asked for.
std::string run(LoansModel& model, const json& input, const SharedState& shared) {
    const std::string mode = text(input, "mode", shared.loan.calculationMode);
    for (std::size_t i = 0; i < LoansModel::kModes.size(); ++i)
        if (mode == LoansModel::kModes[i])
            model.chooseMode(static_cast<LoansModel::Quantity>(i));
    model.setPrincipal(number(input, "principal", model.principal()));
    model.setPeriod(number(input, "period", model.period()));
    model.setRate(number(input, "rate", model.rate()));
    model.setRepayment(number(input, "repayment", model.repayment()));
    model.calculate();
    return text(input, "schedule", "none");
}

json scheduleJson(const std::vector<ScheduleLine>& lines) {
    json a = json::array();
    for (std::size_t i = 0; i < lines.size(); ++i)
        a.push_back({{"number", i + 1},
                     {"capital", lines[i].capital},
                     {"interest", lines[i].interest},
                     {"balance", lines[i].balance}});
    return a;
}

} // namespace

Calculator loansCalculator() {
    Calculator c;
    c.name = "loans";
    c.summary =
        "Loans: an annuity loan solved for its repayment, principal, period or rate, with its schedule";
    c.inputs = specs();
    c.outputs = {"principal",     "period",          "rate",      "repayment",
                 "totalInterest", "totalRepayments", "rateError", "schedule"};
    c.calculate = [](const json& input, CalcContext& ctx) -> CalcOutcome {
        if (auto e = checkInput(input, specs()))
            return *e;
        LoansModel model(ctx.shared);
        const std::string schedule = run(model, input, ctx.shared);
        // No figure is given from a rate the calculator refuses; the reason is.
        if (auto why = model.rateErrorMessage())
            return CalcResult{json::object(), *why};
        json grid = json::array();
        if (schedule == "monthly" && model.monthlySchedule())
            grid = scheduleJson(model.months());
        else if (schedule == "annual" && model.annualSchedule())
            grid = scheduleJson(model.years());
        json out = {{"principal", model.principal()},
                    {"period", model.period()},
                    {"rate", model.rate()},
                    {"repayment", model.repayment()},
                    {"totalInterest", model.totalInterest()},
                    {"totalRepayments", model.totalRepayments()},
                    {"rateError", model.rateError()},
                    {"schedule", std::move(grid)}};
        return CalcResult{std::move(out), std::nullopt};
    };
    c.print = [](const json& input, CalcContext& ctx, int /*language: English only*/) -> PrintOutcome {
        if (auto e = checkInput(input, specs()))
            return *e;
        LoansModel model(ctx.shared);
        const std::string schedule = run(model, input, ctx.shared);
        model.showPrintPanel();
        if (schedule != "none") {
            model.setIncludeSchedule(true);
            model.setScheduleKind(schedule == "monthly" ? 1 : 2);
        }
        auto printout = model.viewReport();
        if (auto why = model.rateErrorMessage())
            return PrintResult{std::nullopt, *why};
        if (!printout)
            // The window's panel stays open and nothing is printed.
            return PrintResult{std::nullopt, silentRefusal("Nothing was printed: the principal, period, rate or repayment is 0.")};
        if (!printout->schedule)
            return PrintResult{std::move(printout->loans), std::nullopt};
        // The Loans row goes with the schedule: the runner writes both and lays out the pages in
        // one held step.
        PrintJob job = std::move(*printout->schedule);
        job.otherTables.push_back({printout->loans.table, std::move(printout->loans.rows)});
        return PrintResult{std::move(job), std::nullopt};
    };
    c.chart = [](const json& input, CalcContext& ctx) -> ChartOutcome {
        if (auto e = checkInput(input, specs()))
            return *e;
        LoansModel model(ctx.shared);
        run(model, input, ctx.shared);
        return ChartResult{loansChart(model), std::nullopt};
    };
    return c;
}

} // namespace gx::io
