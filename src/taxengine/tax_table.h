#pragma once
// The rate table, rebates, medical credits and the retirement-fund limit, as the calculators
// share them.
#include <cstdint>

namespace gx {

// The tax-table work area. It lives in SharedState; every call of TaxOnAnnualIncome overwrites
// the whole record from TaxableIncome.
struct TaxBandResult {
    double TaxableIncome = 0;
    double BandRate = 0;
    double BandLower = 0;
    double BandUpper = 0;
    double BandBase = 0;
    double TaxAboveLower = 0;
    double TotalTax = 0;
};

// Fills the band figures and TotalTax of `work` from work.TaxableIncome. No rounding: the rate
// multiplies before the division by 100, and a negative income gives a negative tax.
void TaxOnAnnualIncome(TaxBandResult& work);

// Convenience for callers that do not keep the work area.
TaxBandResult taxOnAnnualIncome(double taxableIncome);

// 17235 under 65, 26679 from 65 to 74, 29824 from 75.
double rebateForAge(int age);

// Medical scheme fees tax credit for one month, whole rand: 364 x n for n <= 2, else
// 728 + 246 x (n - 2). Counts and the product fit 16 bits for every count the edits allow
// (0..99); the result is widened so that sums over months never wrap.
std::int32_t monthlyMedicalCredit(std::int16_t members);

// Additional medical expenses credit (65 and over): (ERM + EEM - 3 x MTC) x 0.333, floored at 0,
// and 0 unless MTC > 0, a contribution > 0 and age > 64.
double additionalMedicalCredit(int age, double employerMedical, double employeeMedical, double mtc);

// The smaller of the contributions and 27.5% of the income base, then no more than the cap.
double retirementFundDeduction(double contributions, double incomeBase, double cap);

// Tax less credits, floored at 0.
double netTaxDeduction(double taxLiability, double mtc, double amtc);

}  // namespace gx
