/*
 * Carries a command-line row into a tax window model. Call load first and applyAmounts after it,
 * because loading zeroes the amounts and sets the window's starting values.
 */
#include "payroll/tax_window_io.h"

namespace gx::io::taxwindow {

// The window's own fields keep their positions, so Amount still indexes the head. The settings
// start at the old size: ten own fields put them in slots 10 to 14.
std::vector<FieldSpec> withSettings(std::vector<FieldSpec> fields) {
    const auto& settings = taxSettingsSpecs();
    fields.insert(fields.end(), settings.begin(), settings.end());
    return fields;
}

std::optional<Message> load(TaxWindowModel& model, const Row& in, std::size_t firstSetting,
                            const CalcContext& ctx) {
    Settings setup = ctx.settings; // a batch row's settings keys must not reach the next row
    applyTaxSettings(in, firstSetting, setup);
    auto messages = model.loadWith(setup);
    if (messages.empty())
        return std::nullopt;
    // Loading may return several messages, but the caller takes one, so the first in showing order
    // is passed on.
    return messages.front();
}

void applyAmounts(TaxWindowModel& model, const Row& in) {
    // An amount missing from the row falls back to the model's present value. A fractional age
    // loses its fraction: 45.9 becomes 45.
    model.setAge(static_cast<int>(in.number(kAge, model.age())));
    model.setSalary(in.number(kSalary, model.salary()));
    model.setEmployerMedical(in.number(kEmployerMedical, model.employerMedical()));
    model.setEmployeeMedical(in.number(kEmployeeMedical, model.employeeMedical()));
    model.setEmployerFund(in.number(kEmployerFund, model.employerFund()));
    model.setEmployeeFund(in.number(kEmployeeFund, model.employeeFund()));
    model.setCommissions(in.number(kCommissions, model.commissions()));
    model.setBonus(in.number(kBonus, model.bonus()));
    model.setTravelAllowance(in.number(kTravelAllowance, model.travelAllowance()));
}

const FieldSpec& nameSpec() {
    static const FieldSpec spec{.key = "name", .control = "Text1", .kind = FieldKind::Text,
                                .maxLength = static_cast<int>(TaxWindowModel::kNameMaxChars)};
    return spec;
}

} // namespace gx::io::taxwindow
