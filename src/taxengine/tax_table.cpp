#include "taxengine/tax_table.h"

#include "taxengine/tax_year.h"

namespace gx {

void fillTaxOnAnnualIncome(TaxBandResult& work, const YearFigures& year) {
    const double x = work.taxableIncome;
    const std::vector<TaxBand>& bands = year.bands;
    if (bands.empty()) {
        work.bandRate = work.bandLower = work.bandUpper = work.bandBase = work.taxAboveLower = 0;
        work.totalTax = 0;
        return;
    }
    // The band is the one after every band whose upper bound the income passes: counted without
    // a branch per band, as incomes come in any order (0, negative and NaN incomes count none and
    // get the first band). The year file's check makes the bands ascend and touch; were there a
    // gap below the band found, the income would lie in no band and gets the last, as a search
    // band by band would give it.
    std::size_t passed = 0;
    for (std::size_t i = 0; i + 1 < bands.size(); ++i)
        passed += x > bands[i].upper;
    const TaxBand* band = &bands[passed];
    if (passed > 0 && !(x > band->lower))
        band = &bands.back();
    work.bandRate = band->rate;
    work.bandLower = band->lower;
    work.bandUpper = band->upper;
    work.bandBase = band->base;
    work.taxAboveLower = (x - band->lower) * band->rate / 100;
    work.totalTax = work.bandBase + work.taxAboveLower;
}

TaxBandResult taxOnAnnualIncome(double taxableIncome, const YearFigures& year) {
    TaxBandResult r;
    r.taxableIncome = taxableIncome;
    fillTaxOnAnnualIncome(r, year);
    return r;
}

double rebateForAge(int age, const YearFigures& y) {
    double rb = y.primaryRebate;
    if (age >= y.tertiaryRebateAge)
        rb += y.secondaryRebate + y.tertiaryRebate;
    else if (age >= y.secondaryRebateAge)
        rb += y.secondaryRebate;
    return rb;
}

std::int32_t monthlyMedicalCredit(std::int16_t n, const YearFigures& y) {
    if (n <= 2)
        return static_cast<std::int32_t>(y.mtcFirstTwo) * n;
    return 2 * y.mtcFirstTwo + static_cast<std::int32_t>(y.mtcFurther) * (n - 2);
}

double additionalMedicalCredit(int age, double erm, double eem, double mtc, const YearFigures& y) {
    if (!(mtc > 0) || !(erm > 0 || eem > 0) || age < y.amtcMinAge)
        return 0;
    double amtc = (erm + eem - y.amtcMtcMultiple * mtc) * y.amtcFactor;
    return amtc < 0 ? 0 : amtc;
}

double retirementFundDeduction(double k, double g, double cap, const YearFigures& y) {
    double limit = y.fundShare * g;
    double drf = (limit >= k) ? k : limit;
    return drf > cap ? cap : drf;
}

void fillTaxOnAnnualIncome(TaxBandResult& work) { fillTaxOnAnnualIncome(work, processYearFigures()); }
TaxBandResult taxOnAnnualIncome(double x) { return taxOnAnnualIncome(x, processYearFigures()); }
double rebateForAge(int age) { return rebateForAge(age, processYearFigures()); }
std::int32_t monthlyMedicalCredit(std::int16_t n) { return monthlyMedicalCredit(n, processYearFigures()); }
double additionalMedicalCredit(int age, double erm, double eem, double mtc) {
    return additionalMedicalCredit(age, erm, eem, mtc, processYearFigures());
}
double retirementFundDeduction(double k, double g, double cap) {
    return retirementFundDeduction(k, g, cap, processYearFigures());
}

double netTaxDeduction(double tl, double mtc, double amtc) {
    double net = tl - (mtc + amtc);
    return net > 0 ? net : 0;
}

} // namespace gx
