#include "taxengine/tax_table.h"

#include "taxengine/tax_year.h"

namespace gx {

void TaxOnAnnualIncome(TaxBandResult& work) {
    const double x = work.TaxableIncome;
    const taxyear::Band* band = &taxyear::kBands.back();
    if (!(x > taxyear::kBands.front().upper)) {
        band = &taxyear::kBands.front();  // also 0 and negative incomes
    } else {
        for (const auto& b : taxyear::kBands) {
            if (x > b.lower && x <= b.upper) {
                band = &b;
                break;
            }
        }
    }
    work.BandRate = band->rate;
    work.BandLower = band->lower;
    work.BandUpper = band->upper;
    work.BandBase = band->base;
    work.TaxAboveLower = (x - band->lower) * band->rate / 100;
    work.TotalTax = work.BandBase + work.TaxAboveLower;
}

TaxBandResult taxOnAnnualIncome(double taxableIncome) {
    TaxBandResult r;
    r.TaxableIncome = taxableIncome;
    TaxOnAnnualIncome(r);
    return r;
}

double rebateForAge(int age) {
    double rb = taxyear::kPrimaryRebate;
    if (age >= taxyear::kTertiaryRebateAge)
        rb += taxyear::kSecondaryRebate + taxyear::kTertiaryRebate;
    else if (age >= taxyear::kSecondaryRebateAge)
        rb += taxyear::kSecondaryRebate;
    return rb;
}

std::int32_t monthlyMedicalCredit(std::int16_t n) {
    if (n <= 2)
        return static_cast<std::int32_t>(taxyear::kMtcFirstTwo) * n;
    return 2 * taxyear::kMtcFirstTwo + static_cast<std::int32_t>(taxyear::kMtcFurther) * (n - 2);
}

double additionalMedicalCredit(int age, double erm, double eem, double mtc) {
    if (!(mtc > 0) || !(erm > 0 || eem > 0) || age < taxyear::kAmtcMinAge)
        return 0;
    double amtc = (erm + eem - taxyear::kAmtcMtcMultiple * mtc) * taxyear::kAmtcFactor;
    return amtc < 0 ? 0 : amtc;
}

double retirementFundDeduction(double k, double g, double cap) {
    double limit = taxyear::kFundLimitShare * g;
    double drf = (limit >= k) ? k : limit;
    return drf > cap ? cap : drf;
}

double netTaxDeduction(double tl, double mtc, double amtc) {
    double net = tl - (mtc + amtc);
    return net > 0 ? net : 0;
}

}  // namespace gx
