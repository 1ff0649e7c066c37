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

std::optional<Message> typeAndCalculate(MonthlyModel& m, const Row& in);

// Loads the window, types the inputs and presses Calculate; returns the window's refusal.
std::optional<Message> run(MonthlyModel& m, const Row& in, CalcContext& ctx) {
    if (auto refusal = load(m, in, kFirstSetting, ctx))
        return refusal;
    return typeAndCalculate(m, in);
}

// The row's inputs typed into the loaded window, then Calculate.
std::optional<Message> typeAndCalculate(MonthlyModel& m, const Row& in) {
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

void writeOutputs(const MonthlyModel& m, RowOut& out) {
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
}

bool hasSettings(const Row& in) {
    for (std::size_t i = kFirstSetting; i < in.size(); ++i)
        if (in.has(i))
            return true;
    return false;
}

// One model for all the rows of a thread. What a row's calculation reads is set afresh for
// every row: the loaded values (loadValuesWith), the row's amounts and dates, and the shared
// state's tax work area, which calculatePeriodTax fills before it reads it; the only other part of
// the shared state it touches is the tax year, taken once. The loading's own Calculate on the
// starting values is left out where it is known to go through (the same Setup values, the
// same year, so the same outcome as when the runner was made): everything it sets, the row's
// Calculate sets again, and a row refused by its dates or Calculate shows none of it.
RowRunner makeRunner(CalcContext& ctx) {
    auto m = std::make_shared<MonthlyModel>(ctx.shared);
    const bool loadGoesThrough = m->loadWith(ctx.settings).empty();
    return [m, &ctx, loadGoesThrough](const Row& in, RowOut& out) -> RowOutcome {
        std::optional<Message> refusal;
        if (loadGoesThrough && !hasSettings(in)) {
            m->loadValuesWith(ctx.settings);
            refusal = typeAndCalculate(*m, in);
        } else {
            refusal = run(*m, in, ctx);
        }
        if (refusal)
            return {refusal, std::nullopt};
        writeOutputs(*m, out);
        return {};
    };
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
        writeOutputs(m, out);
        return {};
    };
    c.rowRunner = makeRunner;
    c.print = [](const json& input, CalcContext& ctx, int language) -> PrintOutcome {
        return taxwindow::print<MonthlyModel>(
            input, ctx, language, specs(), [](CalcContext& cx) { return MonthlyModel(cx.shared); }, run);
    };
    return c;
}

} // namespace gx::io
