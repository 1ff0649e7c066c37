#include "taxengine/annual_paye.h"

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_year.h"

namespace gx {

int taxYearPosition(int m) { return m >= 3 ? m - 2 : m + 10; }

AnnualTaxResult AnnualTaxCalc(const AnnualPayeInput& in, TaxBandResult& work, const YearFigures& year) {
    AnnualTaxResult r;
    r.RB = rebateForAge(in.age, year);
    r.W = in.end - in.start + 1;
    const double yearDays = year.daysInYear;
    const bool fullYear = r.W >= yearDays;

    const double k = in.employerFund + in.employeeFund;
    const double g = in.salary + in.employerMedical + in.commissions + in.bonus + in.travelAllowance * in.rate + in.employerFund;
    r.DRF = retirementFundDeduction(k, g, year.fundAnnualCap, year);

    const bool flooring = in.travelAllowance + in.commissions > 0;
    const double x = in.travelAllowance * in.rate + in.salary + in.commissions - r.DRF + in.employerMedical + in.employerFund;
    const double a = fullYear ? x : x * yearDays / r.W;

    work.TaxableIncome = a + in.bonus;
    TaxOnAnnualIncome(work, year);
    r.T1 = work.TotalTax - r.RB;
    work.TaxableIncome = a;
    TaxOnAnnualIncome(work, year);
    r.T2 = work.TotalTax - r.RB;
    if (flooring) {
        r.T1 = vbInt(r.T1);
        r.T2 = vbInt(r.T2);
    }
    if (r.T1 < 0)
        r.T1 = 0;
    if (r.T2 < 0)
        r.T2 = 0;
    r.TB = r.T1 - r.T2;
    r.TL = fullYear ? r.T2 + r.TB : r.T2 * r.W / yearDays + r.TB;
    if (r.TL < 0)
        r.TL = 0;
    return r;
}

AnnualTaxResult AnnualTaxCalc(const AnnualPayeInput& in, TaxBandResult& work) {
    return AnnualTaxCalc(in, work, processYearFigures());
}

std::int32_t MedicalCreditCalc(double erm, double eem, double start, double end, MonthCounts& n) {
    return MedicalCreditCalc(erm, eem, start, end, n, processYearFigures());
}

std::int32_t MedicalCreditCalc(double erm, double eem, double start, double end, MonthCounts& n,
                               const YearFigures& year) {
    if (!(erm > 0) && !(eem > 0))
        return 0;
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
