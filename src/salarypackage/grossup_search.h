#pragma once
// The back-calculation's search for the trial salary: the first whole-rand TrialSal (1, 2, 3 ...)
// whose net salary is strictly above the net salary required. The rule is a loop that adds one
// rand a step; `firstTrialSalary` finds the same stopping step without walking there.
#include <optional>

#include "taxengine/tax_table.h"

namespace gx {

// What stays fixed during one search, in the window's period (a month or a year).
struct GrossupSearchInput {
    bool monthly = true; // the taxable amount is multiplied by 12 and the tax divided by 12
    double target = 0;   // numNetMonSalReq
    double carFB = 0;    // CarFB
    double travel = 0;   // numTravAll
    double travelRate = 0.8;
    double otherFB = 0;      // numOTaxFB
    double otherExp = 0;     // OtherExp
    double medDeduct = 0;    // the medical deduction after the age rule
    double medical = 0;      // numMedAidCont
    double ccMedical = 0;    // numCCMedAidCont
    double credits = 0;      // C = MedCredit + AddMedCredit
    double rebate = 0;       // Rebate
    double pensionCont = 0;  // PensionCont, %
    double employerPenCont = 0;
    double empRFAmt = 0; // the typed amounts, used when the percentage is not above 0
    double erRFAmt = 0;
    double uifLimit = 0; // L of the period
    double employeeUIF = 0;
    double employerUIF = 0;
    double skillLevy = 0;
    const YearFigures* year = nullptr; // the tax year; none: the process year
};

// Everything one step of the loop works out.
struct GrossupStep {
    double trialSal = 0;
    double empRF = 0;
    double erRF = 0;
    TaxBandResult tax; // the tax table's work area as the step leaves it
    double periodTax = 0;
    double uifBase = 0;
    double empUIF = 0;
    double erUIF = 0;
    double sdl = 0;
    double net = 0;
};

// The tax of the period on an annual taxable income (0 when negative): the table less the
// rebate, floored at 0, a twelfth of it in a monthly window. Leaves the table's work area in `work`.
double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work,
                        const YearFigures& year);
double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work);

// One step of the loop at a given trial salary, with the rule's own order of operations.
GrossupStep grossupStep(const GrossupSearchInput& in, double trialSal);

// The trial salary at which the one-rand loop stops, or nothing when no trial salary can lift
// the net salary above the target (the loop would never end).
std::optional<double> firstTrialSalary(const GrossupSearchInput& in);

} // namespace gx
