// The benefit rule of one company car, apart from any register or window: the figures it works
// out from one car, the year's rates and scale, and the register's code 3802 share.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "taxengine/year_figures.h"
#include "vehicle/company_car_benefit.h"

namespace {

using gx::CompanyCarDerived;
using gx::CompanyCarRecord;

// Rates and a two-band fuel scale of this test's own, so that the expected figures below follow
// from the rule alone and not from a year's file.
gx::YearFigures testYear(bool withScale) {
    gx::YearFigures y;
    y.daysInYear = 365; // the cars below run 365 days: the whole year
    y.carBenefit = gx::CarBenefitRates{.withoutPlan = 3.5, .withPlan = 3.25};
    // Without this the scale stays unset, which stands for a year that has none.
    if (withScale)
        y.costScale = std::vector<gx::CostScaleBand>{{.upTo = 100000, .fuelPerKm = 1.0},
                                                     {.upTo = 200000, .fuelPerKm = 1.5}};
    return y;
}

// The rows below fill these fields by position, and the expected figures are all doubles, so a new
// or reordered field shifts the values without a compile error.
struct Case {
    std::string name;
    CompanyCarRecord car;
    gx::CodeShare3802 code3802;
    bool withScale = false;
    bool periods = false;
    // Expected.
    double businessDistance, code3802Share, taxableBenefit, fuelComponent, fuelClaim, additionalExpenses,
        expensesClaim, adjustment, sarsClaim, irp5, monthly80, fortnightly20, weekly80;
};

// Both end days count, so days 0 to 364 make 365. Costs are not set here; the cases that need them
// add them afterwards.
CompanyCarRecord car(double price, double total, double business, bool plan = false, bool logBook = false) {
    CompanyCarRecord c;
    c.startDate = 0;
    c.endDate = 364; // 365 days
    c.price = price;
    c.totalDistance = total;
    c.businessDistance = business;
    c.maintenancePlan = plan ? 1 : 0;
    c.logBook = logBook ? 1 : 0;
    return c;
}

TEST(CompanyCarBenefit, OneCarsFiguresFollowFromItsRecordTheYearAndItsCodeShare) {
    // A quarter of the distance is business, and the claims follow the private three quarters:
    // fuel (12000 - 2000) * 0.75 = 7500, other costs 8000 * 0.75 = 6000. The adjustment is 62828 -
    // 13500 - 70000 = -20672.
    CompanyCarRecord costs = car(200000, 40000, 10000, false, true);
    costs.employeeFuelCost = 12000;
    costs.fuelReimbursedByEmployer = 2000;
    costs.employeeInsurance = 4000;
    costs.employeeLicence = 1000;
    costs.employeeMaintenance = 3000;
    costs.code3802Share = 70000;

    // A price of 150000 falls in the second band: 20000 km at 1.5 is 30000, less 3000 reimbursed,
    // times 0.75 is 20250.
    CompanyCarRecord fuelTable = car(150000, 20000, 5000, false, true);
    fuelTable.sarsFuelTable = 1;
    fuelTable.employeeFuelCost = 9999; // the scale prices the fuel instead
    fuelTable.fuelReimbursedByEmployer = 3000;

    // With the same car and no scale, (9999 - 3000) * 0.75 = 5249.25, expected as 5249.
    CompanyCarRecord noScale = fuelTable; // a year without the scale: the actual cost counts
    // 3.25 % of 300000 is 9750 a month, or 117000 over twelve. The benefit goes by days instead
    // and fits 9750 * 365 / 30.5, which is 116680. The monthly 80 % is 7800.
    CompanyCarRecord planned = car(300000, 0, 0, true);
    planned.code3802Share = 117000;
    // The benefit of 4189 less the share of 50000 would give -45811; the total of 20000 stops it
    // at -20000.
    CompanyCarRecord floored = car(10000, 0, 0);
    floored.code3802Share = 50000;

    // In the split by days the car has 365 of the 730 days, so it takes 50000 of the 100000.
    const Case cases[] = {
        {"a maintenance plan, no distance, the period amounts", planned, {.actual3802 = 117000}, false, true,
         0, 117000, 116680, 0, 0, 0, 0, -320, 0, 117000, 7800, 900, 1800},
        {"a log book: the private share of the benefit and of the employee's costs", costs,
         {.actual3802 = 70000}, false, false, 10000, 70000, 62828, 0, 7500, 6000, 13500, -20672, -31000, 0, 0, 0, 0},
        {"the split by days of use; a business distance above the total is cut to it",
         car(100000, 1000, 5000), {.actual3802 = 100000, .autoSplit = true, .daysOfAllCars = 730}, false, false,
         1000, 50000, 41885, 0, 0, 0, 0, -8115, 0, 0, 0, 0, 0},
        {"the adjustment goes no lower than minus the code 3802 total", floored, {.actual3802 = 20000}, false,
         false, 0, 50000, 4189, 0, 0, 0, 0, -20000, 0, 0, 0, 0, 0},
        {"the fuel table prices the fuel by the scale's band for the price", fuelTable, {}, true, false, 5000, 0,
         47121, 30000, 20250, 0, 20250, 26871, -20250, 0, 0, 0, 0},
        {"the fuel table in a year without the scale", noScale, {}, false, false, 5000, 0, 47121, 0, 5249,
         0, 5249, 41872, -5249, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the calculation writes back into the record: it cuts the business
        // distance and sets the share, the fuel component and the adjustment.
        CompanyCarRecord r = c.car;
        CompanyCarDerived d;
        // The days come first, since the benefit and the split both depend on them.
        gx::setDaysOfUse(r, d);
        ASSERT_EQ(d.daysOfUse, 365);
        gx::workOutCarBenefit(r, d, testYear(c.withScale), c.code3802, c.periods);
        EXPECT_EQ(r.businessDistance, c.businessDistance);
        // Uses the distance after the cut: 1000 - 1000 leaves 0, where the 5000 entered would give
        // -4000.
        EXPECT_EQ(d.privateDistance, r.totalDistance - r.businessDistance);
        EXPECT_DOUBLE_EQ(r.code3802Share, c.code3802Share);
        EXPECT_EQ(d.taxableBenefit, c.taxableBenefit);
        EXPECT_EQ(r.fuelComponent, c.fuelComponent);
        EXPECT_EQ(d.fuelClaim, c.fuelClaim);
        EXPECT_EQ(d.additionalExpenses, c.additionalExpenses);
        EXPECT_EQ(d.expensesClaim, c.expensesClaim);
        EXPECT_EQ(r.taxableIncomeAdjustment, c.adjustment);
        EXPECT_EQ(d.sarsDeductionClaim, c.sarsClaim);
        EXPECT_EQ(d.irp5Code3802, c.irp5);
        EXPECT_EQ(d.monthly80, c.monthly80);
        EXPECT_EQ(d.fortnightly20, c.fortnightly20);
        EXPECT_EQ(d.weekly80, c.weekly80);
    }
}

TEST(CompanyCarBenefit, DaysOfUseBeyondSixteenBitsLeaveTheCountAsItWas) {
    CompanyCarRecord c;
    CompanyCarDerived d;
    // A value that is neither 0 nor a possible result, so an untouched count can be recognised.
    d.daysOfUse = 12;
    c.startDate = 0;
    c.endDate = std::numeric_limits<std::int16_t>::max(); // one day more than 16 bits hold
    gx::setDaysOfUse(c, d);
    EXPECT_EQ(d.daysOfUse, 12);
    // Days 0 to 32766 make 32767, the largest count that still fits.
    c.endDate = std::numeric_limits<std::int16_t>::max() - 1;
    gx::setDaysOfUse(c, d);
    EXPECT_EQ(d.daysOfUse, std::numeric_limits<std::int16_t>::max());
}

} // namespace
