/*
 * Works out a period's income tax by scaling its income to a full year, taxing that with and
 * without the bonus, and scaling the result back. The medical credit is summed separately, month
 * by month. The overloads without year figures use those of the process year.
 */
#include "taxengine/annual_paye.h"

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_year.h"

namespace gx {

int taxYearPosition(int m) { return m >= 3 ? m - 2 : m + 10; }

AnnualTaxResult annualTax(const AnnualPayeInput& in, TaxBandResult& work, const YearFigures& year) {
    AnnualTaxResult r;
    r.rebate = rebateForAge(in.age, year);
    // Both end days count, hence the 1.
    r.days = in.end - in.start + 1;
    const double yearDays = year.daysInYear;
    const bool fullYear = r.days >= yearDays;

    const double k = in.employerFund + in.employeeFund;
    const double g = in.salary + in.employerMedical + in.commissions + in.bonus + in.travelAllowance * in.rate + in.employerFund;
    r.fundDeduction = retirementFundDeduction(k, g, year.fundAnnualCap, year);

    const bool flooring = in.travelAllowance + in.commissions > 0;
    const double x = in.travelAllowance * in.rate + in.salary + in.commissions - r.fundDeduction + in.employerMedical + in.employerFund;
    // For 73 of 365 days, 20000 becomes 100000. The bonus is added afterwards, unscaled.
    const double a = fullYear ? x : x * yearDays / r.days;

    work.taxableIncome = a + in.bonus;
    fillTaxOnAnnualIncome(work, year);
    r.taxWithBonus = work.totalTax - r.rebate;
    work.taxableIncome = a;
    fillTaxOnAnnualIncome(work, year);
    r.taxWithoutBonus = work.totalTax - r.rebate;
    if (flooring) {
        r.taxWithBonus = floorWhole(r.taxWithBonus);
        r.taxWithoutBonus = floorWhole(r.taxWithoutBonus);
    }
    // Clamped before the subtraction, so rebate left over reduces the bonus tax: 300 with the
    // bonus and -200 without give 300, not 500.
    if (r.taxWithBonus < 0)
        r.taxWithBonus = 0;
    if (r.taxWithoutBonus < 0)
        r.taxWithoutBonus = 0;
    r.bonusTax = r.taxWithBonus - r.taxWithoutBonus;
    // Only the tax without the bonus is scaled back: 10000 * 73 / 365 + 500 = 2500.
    r.taxLiability = fullYear ? r.taxWithoutBonus + r.bonusTax : r.taxWithoutBonus * r.days / yearDays + r.bonusTax;
    if (r.taxLiability < 0)
        r.taxLiability = 0;
    return r;
}

AnnualTaxResult annualTax(const AnnualPayeInput& in, TaxBandResult& work) {
    return annualTax(in, work, processYearFigures());
}

std::int32_t medicalCreditForPeriod(double erm, double eem, double start, double end, MonthCounts& n) {
    return medicalCreditForPeriod(erm, eem, start, end, n, processYearFigures());
}

std::int32_t medicalCreditForPeriod(double erm, double eem, double start, double end, MonthCounts& n,
                               const YearFigures& year) {
    if (!(erm > 0) && !(eem > 0))
        return 0;
    // Tax-year positions keep November to February in order, as 9 to 12.
    const int first = taxYearPosition(civilDate(start).month);
    const int last = taxYearPosition(civilDate(end).month);
    std::int32_t mtc = 0;
    for (int m = 1; m <= 12; ++m) {
        const int pos = taxYearPosition(m);
        if (first <= pos && last >= pos)
            mtc += monthlyMedicalCredit(n[m - 1], year);
        else
            n[m - 1] = 0;
    }
    return mtc;
}

}  // namespace gx
