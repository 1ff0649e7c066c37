#pragma once
// The annual PAYE computation: the period's tax, the medical credit over the period's months
// and the net-tax steps.
#include <array>
#include <cstdint>

#include "taxengine/tax_table.h"

namespace gx {

struct AnnualPayeInput {
    std::int16_t age = 0;
    double salary = 0;           // remuneration
    double employerMedical = 0;  // employer's medical aid contributions
    double employeeMedical = 0;  // employee's medical aid contributions
    double employerFund = 0;     // employer's retirement-fund contributions
    double employeeFund = 0;     // employee's retirement-fund contributions
    double commissions = 0;
    double bonus = 0;
    double travelAllowance = 0;
    double rate = 0.8;           // the travel allowance's inclusion rate
    double start = 0;            // day numbers
    double end = 0;
};

struct AnnualTaxResult {
    double rebate = 0;          // the rebates for the age
    double days = 0;            // days in the period
    double fundDeduction = 0;   // allowable retirement-fund deduction
    double taxWithBonus = 0;    // a year's tax on the income with the bonus, less the rebate
    double taxWithoutBonus = 0; // the same without the bonus
    double bonusTax = 0;        // the tax the bonus adds: taxWithBonus - taxWithoutBonus
    double taxLiability = 0;    // the period's tax: its share of taxWithoutBonus plus bonusTax
};

// AnnualTaxCalc in older records. Works the tax table on the annualised income with the bonus and
// then without it, so `work` is left at the income without the bonus. A period shorter than the
// year's days is scaled up to a year and back by them.
AnnualTaxResult annualTax(const AnnualPayeInput& in, TaxBandResult& work, const YearFigures& year);
AnnualTaxResult annualTax(const AnnualPayeInput& in, TaxBandResult& work); // the process year

// Beneficiary counts by calendar month: index 0 is January, 11 December.
using MonthCounts = std::array<std::int16_t, 12>;

// MedicalCreditCalc in older records. The medical scheme fees tax credit for the months the
// period touches; clears the counts of the months outside the period.
// Returns 0 and leaves the counts alone when neither medical contribution is above 0.
std::int32_t medicalCreditForPeriod(double employerMedical, double employeeMedical, double start, double end,
                                    MonthCounts& counts, const YearFigures& year);
std::int32_t medicalCreditForPeriod(double employerMedical, double employeeMedical, double start, double end,
                                    MonthCounts& counts);

// Position of a calendar month (1..12) in the tax year: March 1 ... February 12.
int taxYearPosition(int calendarMonth);

}  // namespace gx
