// `daily`: the daily window from the command line. Keys left out keep the window's values
// after loading; the settings keys override the Setup row for this calculation.
#include "payroll/daily.h"
#include "payroll/tax_window_io.h"
#include "payroll/calculators.h"

namespace gx::io {

namespace {

using namespace taxwindow;

// Column positions in a row. They must follow the order of DailyModel::fields(), with the settings
// columns starting right after beneficiaries; a field added there needs its entry here before
// kFirstSetting.
enum In : std::size_t { kBeneficiaries = kTravelAllowance + 1, kFirstSetting };
// Positions in the outputs list of dailyCalculator. Both must change together, or a value lands
// under another name.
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

const std::vector<FieldSpec>& specs() {
    static const std::vector<FieldSpec> s = withSettings(DailyModel::fields());
    return s;
}

// The path shared by calculating and printing. load comes first because it can refuse, and because
// the fallback for a missing beneficiaries key is read from the loaded model.
std::optional<Message> run(DailyModel& m, const Row& in, CalcContext& ctx) {
    if (auto refusal = load(m, in, kFirstSetting, ctx))
        return refusal;
    applyAmounts(m, in);
    m.setBeneficiaries(static_cast<int>(in.number(kBeneficiaries, m.beneficiaries())));
    return m.calculate();
}

} // namespace

Calculator dailyCalculator() {
    Calculator c;
    c.name = "daily";
    c.summary = "Daily: PAYE, UIF, skills levy and medical credits for one day's pay (260 days a year)";
    c.inputs = specs();
    c.outputs = {
        "allowableFundDeduction",  "uifEmployee",      "uifEmployer", "sdl", "taxLiability", "medicalCredit",
        "additionalMedicalCredit", "totalTaxDeduction"};
    c.hasLanguage = true;
    c.hasName = true;
    // A fresh model serves each row, but it works in the caller's shared state. A refusal returns
    // before any out.number call, so no result is written for that row.
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        DailyModel m(ctx.shared);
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
    // Hands over the same run function as calculateRow, so a printout rests on the same loading
    // and checks as a calculated row.
    c.print = [](const json& input, CalcContext& ctx, int language) -> PrintOutcome {
        return taxwindow::print<DailyModel>(
            input, ctx, language, specs(), [](CalcContext& cx) { return DailyModel(cx.shared); }, run);
    };
    return c;
}

} // namespace gx::io
