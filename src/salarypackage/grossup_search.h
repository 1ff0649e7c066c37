#pragma once
// The back-calculation's search for the trial salary: the first whole-rand trial salary (1, 2, 3 ...)
// whose net salary is strictly above the net salary required. The rule is a loop that adds one
// rand a step; `firstTrialSalary` finds the same stopping step without walking there.
#include <optional>

#include "taxengine/tax_table.h"

namespace gx {

// What stays fixed during one search, in the window's period (a month or a year).
struct GrossupSearchInput {
    bool monthly = true; // the taxable amount is multiplied by 12 and the tax divided by 12
    double target = 0;   // the net salary required (numNetMonSalReq)
    double carBenefit = 0;
    double travelAllowance = 0;
    double travelRate = 0.8; // the travel allowance's inclusion rate
    double otherFringeBenefits = 0;
    double otherExpenses = 0;
    double medicalDeduction = 0; // the medical deduction after the age rule
    double medical = 0;          // employee's medical aid contributions (numMedAidCont)
    double employerMedical = 0;  // employer's medical aid contributions (numCCMedAidCont)
    double credits = 0;          // medical credit + additional medical credit
    double rebate = 0;
    double employeeFundPercent = 0; // retirement-fund contributions as per cent of the salary
    double employerFundPercent = 0;
    double employeeFundAmount = 0; // the typed amounts, used when the percentage is not above 0
    double employerFundAmount = 0;
    double uifLimit = 0; // the UIF ceiling of the period
    double employeeUIF = 0;
    double employerUIF = 0;
    double skillLevy = 0;
    const YearFigures* year = nullptr; // the tax year; none: the process year
};

// Everything one step of the loop works out.
struct GrossupStep {
    double trialSalary = 0;
    double employeeFund = 0;
    double employerFund = 0;
    TaxBandResult tax; // the tax table's work area as the step leaves it
    double periodTax = 0;
    double uifBase = 0;
    double employeeUif = 0;
    double employerUif = 0;
    double sdl = 0;
    double net = 0;
};

// The tax of the period on an annual taxable income (0 when negative): the table less the
// rebate, floored at 0, a twelfth of it in a monthly window. Leaves the table's work area in `work`.
double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work,
                        const YearFigures& year);
double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work);

// One step of the loop at a given trial salary, with the rule's own order of operations.
GrossupStep grossupStep(const GrossupSearchInput& in, double trialSalary);

// The trial salary at which the one-rand loop stops, or nothing when no trial salary can lift
// the net salary above the target (the loop would never end).
std::optional<double> firstTrialSalary(const GrossupSearchInput& in);

} // namespace gx
