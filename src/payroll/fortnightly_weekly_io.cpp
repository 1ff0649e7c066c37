// `fortnightly` and `weekly`: the two pay-period windows from the command line, one adapter
// told apart by the period. Keys left out keep the window's values after loading; the settings
// keys override the Setup row for this calculation.
#include "payroll/fortnightly_weekly.h"
#include "payroll/tax_window_io.h"
#include "payroll/calculators.h"

namespace gx::io {

namespace {

using namespace taxwindow;

// Column positions in the order of FortnightlyWeeklyModel::fields(), followed by the first
// settings column. Both periods share them because their field lists differ in limits, not in
// order.
enum In : std::size_t { kBeneficiaries = kTravelAllowance + 1, kNormalDays, kThisDays, kFirstSetting };
// Must stay in step with the outputs names in payPeriodCalculator, since results are written by
// position.
enum Out : std::size_t {
    kFundDeduction,
    kUifEmployee,
    kUifEmployer,
    kSdl,
    kTaxLiability,
    kMedicalCredit,
    kAdditionalCredit,
    kTotal,
};

// Used by both calculateRow and print. load has to come first, because the fallbacks below are
// read from the model it has filled. Day counts beyond the window's maximum are clamped by the
// setters, while a mismatch between them is refused by calculate.
std::optional<Message> run(FortnightlyWeeklyModel& m, const Row& in, CalcContext& ctx) {
    if (auto refusal = load(m, in, kFirstSetting, ctx))
        return refusal;
    applyAmounts(m, in);
    m.setBeneficiaries(static_cast<int>(in.number(kBeneficiaries, m.beneficiaries())));
    m.setNormalDays(static_cast<int>(in.number(kNormalDays, m.normalDays())));
    m.setThisDays(static_cast<int>(in.number(kThisDays, m.thisDays())));
    return m.calculate();
}

// Builds either calculator; the period decides the field limits and the model's form, and the rest
// is the same for both.
Calculator payPeriodCalculator(PayPeriod period, const char* name, const char* summary) {
    Calculator c;
    c.name = name;
    c.summary = summary;
    c.inputs = withSettings(FortnightlyWeeklyModel::fields(period));
    c.outputs = {
        "allowableFundDeduction",  "uifEmployee",      "uifEmployer", "sdl", "taxLiability", "medicalCredit",
        "additionalMedicalCredit", "totalTaxDeduction"};
    c.hasLanguage = true;
    c.hasName = true;
    // Captures the period by value, because the function object is called after this function has
    // returned. Each row gets its own model on the caller's shared state, and a refused row
    // returns before any result is written.
    c.calculateRow = [period](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        FortnightlyWeeklyModel m(ctx.shared, period);
        if (auto refusal = run(m, in, ctx))
            return {refusal, std::nullopt};
        const auto& r = m.results();
        out.number(kFundDeduction, r.fundDeduction);
        out.number(kUifEmployee, r.uifEmployee);
        out.number(kUifEmployer, r.uifEmployer);
        out.number(kSdl, r.sdl);
        out.number(kTaxLiability, r.taxLiability);
        out.number(kMedicalCredit, r.medicalCredit);
        out.number(kAdditionalCredit, r.additionalMedicalCredit);
        out.number(kTotal, r.totalTaxDeduction);
        return {};
    };
    // Keeps its own copy of the field list, so it does not depend on the local c. The copy is
    // taken here, which means c.inputs must already be filled.
    c.print = [period, specs = c.inputs](const json& input, CalcContext& ctx, int language) -> PrintOutcome {
        return taxwindow::print<FortnightlyWeeklyModel>(
            input, ctx, language, specs,
            [period](CalcContext& cx) { return FortnightlyWeeklyModel(cx.shared, period); }, run);
    };
    return c;
}

} // namespace

// The name and summary are what this wrapper adds; the calculation follows from the period passed.
Calculator fortnightlyCalculator() {
    return payPeriodCalculator(PayPeriod::Fortnightly, "fortnightly",
                               "Fortnightly: PAYE, UIF, skills levy and medical credits for one fortnight");
}

Calculator weeklyCalculator() {
    return payPeriodCalculator(PayPeriod::Weekly, "weekly",
                               "Weekly: PAYE, UIF, skills levy and medical credits for one week");
}

} // namespace gx::io
