#pragma once
// The company-car fringe benefit of one car in a tax year: its days of use, the private share of
// its distance, the benefit, the costs the employee bore that reduce it, and the adjustment to
// the taxable income. Functions of the car, the year and the register's code 3802 figures only.
#include <cstddef>

#include "core/vehicle_state.h"
#include "taxengine/year_figures.h"

namespace gx {

// What one car's figures take from the register it is in.
struct CodeShare3802 {
    double actual3802 = 0;    // the code 3802 total
    bool autoSplit = false;   // divided among the cars by their days of use
    double daysOfAllCars = 0; // the divisor of that split
};

// An end mileage of 0 is no reading (the total distance is typed); any other lies at or
// above the start mileage.
inline bool mileageFits(double start, double end) { return end == 0 || end >= start; }

// What every calculation pass does first with a car: its days of use, and its total distance
// from the mileage readings when there are readings that fit. False for a car with neither a
// price nor a distance, which has no benefit to work out.
bool startCar(CompanyCarRecord& c, CompanyCarDerived& d);

// The days from the start to the end date. A count beyond 16 bits would overflow: the step
// fails and d.daysOfUse stays as it was.
void setDaysOfUse(const CompanyCarRecord& c, CompanyCarDerived& d);

// The days of use of cars 1 .. carCount together, the divisor of the split. No step of a
// calculation pass moves a date, so one sum serves the whole pass.
double totalDaysOfUse(const CompanyCarRegister& r);

// The figures of one car after its days of use and its distance, with the year, the
// period amounts (IRP5 code 3802 and a month's, a fortnight's and a week's benefit) too when
// `periods`. yearRefusal() stops a year without the rates, or a fuel-table car in a year without
// the cost scale, before here; zero rates and no fuel component keep a direct call harmless.
void workOutCarBenefit(CompanyCarRecord& c, CompanyCarDerived& d, const YearFigures& year,
                       const CodeShare3802& code3802, bool periods);

} // namespace gx
