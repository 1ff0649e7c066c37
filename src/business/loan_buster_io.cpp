// `loan-buster`: the loan buster window from the command line: the four edits typed, then
// Calculate.
#include "business/business_charts.h"
#include "business/loan_buster.h"
#include "business/loans_calculators.h"

namespace gx::io {

namespace {

// These index the input row in the order LoanBusterModel::fields() builds its list, with the extra
// payment last. A change of order there has to be made here too.
enum In : std::size_t { kPrincipal, kPeriod, kRate, kExtra };
// Each value is the position of its key in c.outputs below, so the enum and that list have to
// change together.
enum Out : std::size_t {
    kRepayment,
    kTotalInterest,
    kTotalRepayments,
    kExtraShown,
    kNewPeriod,
    kNewRepayment,
    kNewTotalInterest,
    kNewTotalRepayments,
    kTotalSaving,
};

// A principal or extra left out falls back to the shared loan, but the period belongs to the
// model, which each caller creates afresh, so a period left out counts as 0 months.
void run(LoanBusterModel& model, const Row& in) {
    model.setPrincipal(in.number(kPrincipal, model.principal()));
    model.setPeriod(in.number(kPeriod, model.period()));
    // Without a rate in the input the setter is skipped, and the shared rate stays exactly as it
    // was.
    if (in.has(kRate))
        model.setRate(in.number(kRate, 0));
    model.setExtra(in.number(kExtra, model.extra()));
    model.calculate();
}

} // namespace

Calculator loanBusterCalculator() {
    Calculator c;
    c.name = "loan-buster";
    c.summary = "Loan buster: the shorter period and the saving that an extra monthly payment gives";
    c.inputs = LoanBusterModel::fields();
    c.outputs = {"repayment",    "totalInterest",    "totalRepayments",    "extra",      "newPeriod",
                 "newRepayment", "newTotalInterest", "newTotalRepayments", "totalSaving"};
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        LoanBusterModel model(ctx.shared);
        run(model, in);
        const auto& d = model.display();
        out.number(kRepayment, d.repayment);
        out.number(kTotalInterest, d.totalInterest);
        out.number(kTotalRepayments, d.totalRepayments);
        // Read from the model after the calculation, so this is the extra payment needed, which
        // can differ from the one typed.
        out.number(kExtraShown, model.extra());
        out.number(kNewPeriod, d.newPeriod);
        out.number(kNewRepayment, d.newRepayment);
        out.number(kNewTotalInterest, d.newTotalInterest);
        out.number(kNewTotalRepayments, d.newTotalRepayments);
        out.number(kTotalSaving, d.totalSaving);
        return {};
    };
    // The specs are captured by copy because c is a local that is gone by the time the callback
    // runs.
    c.print = [specs = c.inputs](const json& input, CalcContext& ctx,
                                 int /*language: English only*/) -> PrintOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        Row row;
        fillRow(input, specs, row);
        LoanBusterModel model(ctx.shared);
        run(model, row);
        // run has just calculated, so print() takes those figures as they are.
        auto job = model.print();
        if (!job)
            // The window's Print does nothing without a principal (the focus goes to OK).
            return PrintResult{std::nullopt, silentRefusal("Nothing was printed: the loan has no principal.")};
        // print() leaves the print panel showing; this chooses the report view and hides the panel
        // again.
        model.viewReport();
        return PrintResult{std::move(job), std::nullopt};
    };
    c.chart = [specs = c.inputs](const json& input, CalcContext& ctx) -> ChartOutcome {
        if (auto e = checkInput(input, specs))
            return *e;
        Row row;
        fillRow(input, specs, row);
        LoanBusterModel model(ctx.shared);
        run(model, row);
        return ChartResult{loanBusterChart(model), std::nullopt};
    };
    return c;
}

} // namespace gx::io
