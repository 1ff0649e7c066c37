// `monthly`: the monthly window from the command line. Keys left out keep the window's values
// after loading; the settings keys override the Setup row for this calculation.
#include "payroll/monthly.h"
#include "payroll/tax_window_io.h"
#include "payroll/calculators.h"

namespace gx::io {

namespace {

using namespace taxwindow;

enum In : std::size_t { kBeneficiaries = kTravelAllowance + 1, kStartDate, kEndDate, kFirstSetting };
enum Out : std::size_t {
    kDays,
    kFundDeduction,
    kTaxableTravel,
    kUifEmployee,
    kUifEmployer,
    kSdl,
    kTaxLiability,
    kMedicalCredit,
    kAdditionalCredit,
    kTotal,
};

const std::vector<FieldSpec>& specs() {
    static const std::vector<FieldSpec> s = withSettings(MonthlyModel::fields());
    return s;
}

// Loads the window, types the inputs and presses Calculate; returns the window's refusal.
std::optional<Message> run(MonthlyModel& m, const Row& in, CalcContext& ctx) {
    if (auto refusal = load(m, in, kFirstSetting, ctx))
        return refusal;
    applyAmounts(m, in);
    m.setBeneficiaries(static_cast<int>(in.number(kBeneficiaries, m.beneficiaries())));
    // Both dates were checked against the edits' range, so the edits take them.
    if (in.has(kStartDate))
        if (auto refusal = m.setStartDate(in.number(kStartDate, m.startDate())))
            return refusal;
    if (in.has(kEndDate))
        if (auto refusal = m.setEndDate(in.number(kEndDate, m.endDate())))
            return refusal;
    return m.calculate();
}

} // namespace

Calculator monthlyCalculator() {
    Calculator c;
    c.name = "monthly";
    c.summary = "Monthly: PAYE, UIF, skills levy and medical credits for one month or part of one";
    c.inputs = specs();
    c.outputs = {"days",
                 "allowableFundDeduction",
                 "taxableTravelAllowance",
                 "uifEmployee",
                 "uifEmployer",
                 "sdl",
                 "taxLiability",
                 "medicalCredit",
                 "additionalMedicalCredit",
                 "totalTaxDeduction"};
    c.hasLanguage = true;
    c.hasName = true;
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        MonthlyModel m(ctx.shared);
        if (auto refusal = run(m, in, ctx))
            return {refusal, std::nullopt};
        const auto& r = m.results();
        out.number(kDays, m.daysWorked());
        out.number(kFundDeduction, r.fundDeduction);
        out.number(kTaxableTravel, r.taxableTravel);
        out.number(kUifEmployee, r.uifEmployee);
        out.number(kUifEmployer, r.uifEmployer);
        out.number(kSdl, r.sdl);
        out.number(kTaxLiability, r.taxLiability);
        out.number(kMedicalCredit, r.medicalCredit);
        out.number(kAdditionalCredit, r.additionalMedicalCredit);
        out.number(kTotal, r.totalTaxDeduction);
        return {};
    };
    c.print = [](const json& input, CalcContext& ctx, int language) -> PrintOutcome {
        return taxwindow::print<MonthlyModel>(
            input, ctx, language, specs(), [](CalcContext& cx) { return MonthlyModel(cx.shared); }, run);
    };
    return c;
}

} // namespace gx::io
