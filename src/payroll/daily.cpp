#include "payroll/daily.h"

#include <cstdint>

#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

const std::vector<FieldSpec>& DailyModel::fields() {
    // Two-decimal amounts take 0.00 .. 9 999 999.99, whole rand 0 .. 99 999 999; nothing negative.
    static const std::vector<FieldSpec> f = {
        {"age", "silgEdit23", FieldKind::Integer, 3, 0, 0, 999, 0, {}},
        {"salary", "numSalRemun", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"employerMedical", "numEmpERMedAidCont", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"employeeMedical", "numEmpEEMedAidCont", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"employerFund", "numEmpRRFundCont", FieldKind::Integer, 8, 0, 0, 99999999, 0, {}},
        {"employeeFund", "numEmpERFundCont", FieldKind::Integer, 8, 0, 0, 99999999, 0, {}},
        {"commissions", "numComm", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"bonus", "sidbEdit4", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"travelAllowance", "sidbEdit6", FieldKind::Decimal, 7, 2, 0, 9999999.99, 0, {}},
        {"beneficiaries", "numMedAidBens", FieldKind::Integer, 2, 0, 0, 99, 0, {}},
    };
    return f;
}

double DailyModel::dailyMedicalCredit(int members, const YearFigures& year) {
    // Twelve months of credit reach 295080 at 99 members, beyond 16 bits: work in 32 bits.
    const std::int32_t yearly = static_cast<std::int32_t>(taxyear::kMonthsPerYear) *
                                monthlyMedicalCredit(static_cast<std::int16_t>(members), year);
    return static_cast<double>(yearly) / taxyear::kPaidDaysPerYear;
}

void DailyModel::calculatePeriodTax() {
    const double days = taxyear::kPaidDaysPerYear;
    r_.taxableTravel = travelAllowance_ * rate();
    const double k = employerFund_ + employeeFund_;
    const double g = salary_ + employerMedical_ + commissions_ + bonus_ + r_.taxableTravel + employerFund_;
    r_.fundDeduction = retirementFundDeduction(k, g, year().fundAnnualCap / days, year());
    const double f = (r_.taxableTravel + salary_ + commissions_) - r_.fundDeduction + employerMedical_ + employerFund_;
    const double a = days * f + bonus_;

    shared_.tax.taxableIncome = a;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y1 = shared_.tax.totalTax;
    shared_.tax.taxableIncome = a - bonus_;
    fillTaxOnAnnualIncome(shared_.tax, year());
    const double y2 = shared_.tax.totalTax;

    // As in the fortnightly window: bonus tax before rebates, regular part not floored.
    const double q = (y2 - rebateForAge(age_, year())) / days;
    r_.taxLiability = (y1 - y2) + q;
    if (r_.taxLiability < 0)
        r_.taxLiability = 0;
}

std::optional<Message> DailyModel::calculateNow() {
    r_.medicalCredit = (employerMedical_ > 0 || employeeMedical_ > 0) ? dailyMedicalCredit(beneficiaries_, year()) : 0;
    calculatePeriodTax();
    finishCalculation(uifLimit() * taxyear::kMonthsPerYear / taxyear::kPaidDaysPerYear);
    return std::nullopt;
}

PrintJob DailyModel::print(int language) const {
    static const PrintForm form{kTable,        kTemplate, kPreviewTitle, "Daily Check", "Daaglikse Inkomste",
                                "Reistoelae ", false};
    return periodicPrint(form, language, {});
}

} // namespace gx
