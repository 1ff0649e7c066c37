/*
 * Taxes one day's pay by scaling it to a year of paid days, taxing that annual income and dividing
 * the result back to a day. calculateNow sets the medical credit, lets calculatePeriodTax fill in
 * the deduction and the tax, and finishes with a UIF limit converted to one day. Results gather in
 * r_. The annual tax table works in shared_.tax, so a calculation overwrites the figures held
 * there for this shared state.
 */
#include "payroll/daily.h"

#include <cstdint>

#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

// The order is relied on by the command-line adapter, which reads beneficiaries by its index
// directly after travelAllowance. Built on the first call and then shared by reference.
const std::vector<FieldSpec>& DailyModel::fields() {
    // Two-decimal amounts take 0.00 .. 9 999 999.99, whole rand 0 .. 99 999 999; nothing negative.
    static const std::vector<FieldSpec> f = {
        {.key = "age", .control = "silgEdit23", .kind = FieldKind::Integer, .digits = 3, .max = 999},
        {.key = "salary", .control = "numSalRemun", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "employerMedical", .control = "numEmpERMedAidCont", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "employeeMedical", .control = "numEmpEEMedAidCont", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "employerFund", .control = "numEmpRRFundCont", .kind = FieldKind::Integer,
         .digits = 8, .max = 99999999},
        {.key = "employeeFund", .control = "numEmpERFundCont", .kind = FieldKind::Integer,
         .digits = 8, .max = 99999999},
        {.key = "commissions", .control = "numComm", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "bonus", .control = "sidbEdit4", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "travelAllowance", .control = "sidbEdit6", .kind = FieldKind::Decimal,
         .digits = 7, .decimals = 2, .max = 9999999.99},
        {.key = "beneficiaries", .control = "numMedAidBens", .kind = FieldKind::Integer,
         .digits = 2, .max = 99},
    };
    return f;
}

double DailyModel::dailyMedicalCredit(int members, const YearFigures& year) {
    // Twelve months of credit reach 295080 at 99 members, beyond 16 bits: work in 32 bits.
    const std::int32_t yearly = static_cast<std::int32_t>(taxyear::kMonthsPerYear) *
                                monthlyMedicalCredit(static_cast<std::int16_t>(members), year);
    // Dividing as double keeps the cents: 295080 / 260 gives about 1134.92.
    return static_cast<double>(yearly) / taxyear::kPaidDaysPerYear;
}

void DailyModel::calculatePeriodTax() {
    const double days = taxyear::kPaidDaysPerYear;
    r_.taxableTravel = travelAllowance_ * rate();
    const double k = employerFund_ + employeeFund_;
    const double g = salary_ + employerMedical_ + commissions_ + bonus_ + r_.taxableTravel + employerFund_;
    r_.fundDeduction = retirementFundDeduction(k, g, year().fundAnnualCap / days, year());
    const double f = (r_.taxableTravel + salary_ + commissions_) - r_.fundDeduction + employerMedical_ + employerFund_;
    // The bonus is a yearly amount and must stay outside the factor. With f at 1000 and a bonus of
    // 5000, a is 260 * 1000 + 5000 = 265000, and the second pass below taxes 260000.
    const double a = days * f + bonus_;

    shared_.tax.taxableIncome = a;
    fillTaxOnAnnualIncome(shared_.tax, year());
    // Copied out at once, because the second pass overwrites totalTax.
    const double y1 = shared_.tax.totalTax;
    shared_.tax.taxableIncome = a - bonus_;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y2 = shared_.tax.totalTax;

    // As in the fortnightly window: bonus tax before rebates, regular part not floored.
    const double q = (y2 - rebateForAge(age_, year())) / days;
    // If the bonus adds 900 of tax, y2 is 10400 and the rebate 13000, then q is -2600 / 260 = -10
    // and the liability is 890.
    r_.taxLiability = (y1 - y2) + q;
    if (r_.taxLiability < 0)
        r_.taxLiability = 0;
}

std::optional<Message> DailyModel::calculateNow() {
    r_.medicalCredit = (employerMedical_ > 0 || employeeMedical_ > 0) ? dailyMedicalCredit(beneficiaries_, year()) : 0;
    calculatePeriodTax();
    // Turns the monthly UIF limit into a daily one: a limit of 13000 would become 13000 * 12 / 260
    // = 600. This runs last, once medicalCredit and taxLiability are in r_.
    finishCalculation(uifLimit() * taxyear::kMonthsPerYear / taxyear::kPaidDaysPerYear);
    return std::nullopt;
}

PrintJob DailyModel::print(int language) const {
    static const PrintForm form{kTable,        kTemplate, kPreviewTitle, "Daily Check", "Daaglikse Inkomste",
                                "Reistoelae ", false};
    return periodicPrint(form, language, {});
}

} // namespace gx
