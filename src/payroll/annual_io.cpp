// `annual`: the annual window from the command line. Keys left out keep the window's values
// after loading; the settings keys override the Setup row for this calculation. The grid is
// the object `beneficiaries` with the keys "Jan" .. "Dec".
#include "payroll/annual.h"
#include "payroll/tax_window_io.h"
#include "payroll/calculators.h"

namespace gx::io {

namespace {

using namespace taxwindow;

enum In : std::size_t {
    kStartDate = kTravelAllowance + 1,
    kEndDate,
    kFirstCell,
    kFirstSetting = kFirstCell + 12
};
enum Out : std::size_t {
    kDays,
    kFundDeduction,
    kTaxLiability,
    kMedicalCredit,
    kAdditionalCredit,
    kTotal,
    kPaye,
    kFirstCellOut,
};

// The grid's keys under "beneficiaries", in the grid's order (March .. February).
std::vector<FieldSpec> gridSpecs() {
    std::vector<FieldSpec> cells = AnnualModel::gridFields();
    for (auto& c : cells)
        c.key = "beneficiaries." + c.key;
    return cells;
}

const std::vector<FieldSpec>& specs() {
    static const std::vector<FieldSpec> s = [] {
        std::vector<FieldSpec> f = AnnualModel::fields();
        const auto cells = gridSpecs();
        f.insert(f.end(), cells.begin(), cells.end());
        return withSettings(std::move(f));
    }();
    return s;
}

// The calendar month of grid cell i (0 = March .. 11 = February).
int cellMonth(std::size_t i) {
    return i < 10 ? static_cast<int>(i) + 3 : static_cast<int>(i) - 9;
}

std::optional<Message> run(AnnualModel& m, const Row& in, CalcContext& ctx) {
    if (auto refusal = load(m, in, kFirstSetting, ctx))
        return refusal;
    applyAmounts(m, in);
    for (std::size_t i = 0; i < 12; ++i) {
        const int month = cellMonth(i);
        m.setBeneficiaries(month, static_cast<int>(in.number(kFirstCell + i, m.beneficiaries(month))));
        // Leaving the cell: above 24 becomes 24 (the message is the window's notice, not a refusal).
        m.leaveBeneficiaryCell(month);
    }
    // The dates are typed as a user would: the start first (its latest date is the end shown),
    // then the end, whose earliest date is the start.
    if (in.has(kStartDate)) {
        m.focusStartDate();
        if (auto refusal = m.setStartDate(in.number(kStartDate, m.startDate())))
            return refusal;
    }
    if (in.has(kEndDate)) {
        m.focusEndDate();
        if (auto refusal = m.setEndDate(in.number(kEndDate, m.endDate())))
            return refusal;
    }
    return m.calculate();
}

} // namespace

Calculator annualCalculator() {
    Calculator c;
    c.name = "annual";
    c.summary = "Annual: PAYE and medical credits for a period inside the tax year, normally the whole year";
    c.inputs = specs();
    c.outputs = {"days",          "allowableFundDeduction",  "taxLiability",
                 "medicalCredit", "additionalMedicalCredit", "totalTaxDeduction",
                 "paye"};
    for (std::size_t i = 0; i < 12; ++i)
        c.outputs.push_back(std::string("beneficiaries.") + AnnualModel::monthKey(cellMonth(i)));
    c.hasLanguage = true;
    c.hasName = true;
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        AnnualModel m(ctx.shared);
        if (auto refusal = run(m, in, ctx))
            return {refusal, std::nullopt};
        const auto& r = m.results();
        out.number(kDays, r.days);
        out.number(kFundDeduction, r.fundDeduction);
        out.number(kTaxLiability, r.taxLiability);
        out.number(kMedicalCredit, r.medicalCredit);
        out.number(kAdditionalCredit, r.additionalMedicalCredit);
        out.number(kTotal, r.totalTaxDeduction);
        out.number(kPaye, r.totalTaxDeduction);
        for (std::size_t i = 0; i < 12; ++i)
            out.number(kFirstCellOut + i, m.beneficiaries(cellMonth(i)));
        return {};
    };
    c.print = [](const json& input, CalcContext& ctx, int language) -> PrintOutcome {
        return taxwindow::print<AnnualModel>(
            input, ctx, language, specs(), [](CalcContext& cx) { return AnnualModel(cx.shared); }, run);
    };
    return c;
}

} // namespace gx::io
