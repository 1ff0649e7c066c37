#pragma once
// The rate table, rebates, medical credits and the retirement-fund limit, as the calculators
// share them.
#include <cstdint>

#include "taxengine/year_figures.h"

namespace gx {

// The tax-table work area. It lives in SharedState; every call of fillTaxOnAnnualIncome
// overwrites the whole record from taxableIncome.
struct TaxBandResult {
    double taxableIncome = 0;
    double bandRate = 0;
    double bandLower = 0;
    double bandUpper = 0;
    double bandBase = 0;
    double taxAboveLower = 0;
    double totalTax = 0;
};

// TaxOnAnnualIncome in older records. Fills the band figures and totalTax of the work area in
// place from work.taxableIncome with the year's rate table. No rounding: the rate multiplies
// before the division by 100, and a negative income gives a negative tax. A year without bands (one that could not be read) gives 0.
void fillTaxOnAnnualIncome(TaxBandResult& work, const YearFigures& year);

// The same on a fresh work area, returned: for callers that do not keep one.
TaxBandResult taxOnAnnualIncome(double taxableIncome, const YearFigures& year);

// The primary rebate, plus the secondary from its age, plus the tertiary from its age.
double rebateForAge(int age, const YearFigures& year);

// Medical scheme fees tax credit for one month, whole rand: the first-two-members credit x n
// for n <= 2, else twice that plus the further-member credit x (n - 2). Counts and the product
// fit 16 bits for every count the edits allow (0..99); the result is widened so that sums over
// months never wrap.
std::int32_t monthlyMedicalCredit(std::int16_t members, const YearFigures& year);

// Additional medical expenses credit: (employer's + employee's medical contributions - the
// year's multiple x the medical credit) x the year's factor, floored at 0; and 0 unless the
// medical credit is above 0, a contribution is above 0 and the age reaches the year's age.
double additionalMedicalCredit(int age, double employerMedical, double employeeMedical, double medicalCredit,
                               const YearFigures& year);

// The smaller of the contributions and the year's share of the income base, then no more than
// the cap.
double retirementFundDeduction(double contributions, double incomeBase, double cap, const YearFigures& year);

// The same in the process year (core/tax_years.h), for callers that choose none.
void fillTaxOnAnnualIncome(TaxBandResult& work);
TaxBandResult taxOnAnnualIncome(double taxableIncome);
double rebateForAge(int age);
std::int32_t monthlyMedicalCredit(std::int16_t members);
double additionalMedicalCredit(int age, double employerMedical, double employeeMedical, double medicalCredit);
double retirementFundDeduction(double contributions, double incomeBase, double cap);

// Tax less credits, floored at 0.
double netTaxDeduction(double taxLiability, double medicalCredit, double additionalMedicalCredit);

}  // namespace gx
