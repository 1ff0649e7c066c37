#pragma once
// The company-car register and the car-allowance values, which outlive their windows.
// Held by SharedState; reset() is what SharedState::initialiseAll() (Initialise All) does to them.
#include <cstdint>
#include <string>
#include <vector>

#include "taxengine/tax_year.h"

namespace gx {

// One car of the register: what the user typed, plus the two results kept with it.
struct CompanyCarRecord {
    std::string registration; // CCRegNumber
    std::string make;
    std::string model;
    std::string yearOfManufacture;
    double price = 0;                 // CCPrice: the determined value the benefit is a share of
    std::int16_t maintenancePlan = 0; // MaintIncluded: 1 when the price included a maintenance plan
    double startDate = taxyear::kFirstDay;
    double endDate = taxyear::kLastDay;
    double endMileage = 0; // 0: no reading; the total distance is typed
    double startMileage = 0;
    double totalDistance = 0;
    double businessDistance = 0;
    std::int16_t logBook = 0;       // BussMilage: 1 when a log book of business kilometres is kept
    std::int16_t sarsFuelTable = 0; // SARSTable: fuel priced by the cost scale, not the actual cost
    double employeeFuelCost = 0;    // ActualExpEmployee: fuel the employee paid for
    double fuelReimbursedByEmployer = 0;
    double employeeInsurance = 0; // EmpPaidInsurance
    double employeeLicence = 0;
    double employeeMaintenance = 0;
    double code3802Share = 0;           // FB3802ThisCar: this car's part of the code 3802 total
    double fuelComponent = 0;           // the cost scale's fuel cost of the total distance
    double taxableIncomeAdjustment = 0; // AdjustTaxableInc
};

// The per-car figures every calculation pass starts again from zero.
struct CompanyCarDerived {
    std::int16_t daysOfUse = 0;
    double privateDistance = 0;
    double taxableBenefit = 0;     // TrueInclusion: the benefit for the days and private share
    double fuelClaim = 0;          // Arr_FuelClaim: the private share of the fuel the employee bore
    double additionalExpenses = 0; // TotAddExpense: the private share of insurance, licence, maintenance
    double expensesClaim = 0;      // FuelExp: fuel claim plus additional expenses
    double sarsDeductionClaim = 0;
    double irp5Code3802 = 0; // IRP53802: the year's benefit for the days of use
    double monthly80 = 0;    // MonFB80: a month's benefit, the 80 % and 20 % parts
    double monthly20 = 0;
    double fortnightly80 = 0;
    double fortnightly20 = 0;
    double weekly80 = 0;
    double weekly20 = 0;
};

// Cars 1 .. carCount; element 0 is the blank record shown while the register is empty.
struct CompanyCarRegister {
    std::vector<CompanyCarRecord> cars = std::vector<CompanyCarRecord>(1);
    std::vector<CompanyCarDerived> derived = std::vector<CompanyCarDerived>(1);
    std::int16_t carCount = 0;        // CMVMaxNum
    std::int16_t currentCar = 0;      // the car on screen (0: none)
    double actual3802 = 0;            // Actual3802: the code 3802 total the payroll shows
    std::int16_t autoSplit3802 = 0;   // AutoSplit3802: 1 divides actual3802 among the cars by days of use
    std::int16_t endDateRejected = 0; // EndDateRejected: the end date last typed was out of range
    double totalAdjustment = 0;
    double totalSarsClaim = 0;
};

// The car-allowance window's stored values and the figures of each pane's last calculation.
struct CarAllowanceValues {
    std::int16_t recordKept = 0;
    std::string carName;
    double vehicleValue = 0; // V
    double allowance = 0;    // A
    double closingKm = 0;
    double openingKm = 0;
    double businessKm = 0; // from the log book (0: none kept)
    double fuelOil = 0;
    double repairs = 0;
    double insuranceLicence = 0;
    double otherCosts = 0;
    double wearAndTear = 0;
    double lease = 0;
    double days = 0; // D: the days from the start to the end date
    std::int16_t includeFuel = 1;
    std::int16_t includeMaintenance = 1;

    // Deemed-cost pane.
    struct Deemed {
        double business = 0;
        double privateKm = 0;
        double total = 0;
        double fixedCost = 0;
        double totalKm = 0;
        double days = 0;
        double yearDays = 0;
        double fixedRate = 0;
        double fuelRate = 0;
        double maintRate = 0;
        double totalRate = 0; // unrounded
        double deduction = 0;
    } deemed;

    // Actual-cost pane.
    struct Actual {
        double business = 0;
        double privateKm = 0;
        double total = 0;
        double totalCosts = 0;
        double privateUse = 0;
        double travelExpenses = 0;
        double deduction = 0;
    } actual;
};

struct VehicleState {
    CompanyCarRegister companyCar;
    CarAllowanceValues carAllowance;

    void reset() {
        companyCar = CompanyCarRegister{};
        carAllowance = CarAllowanceValues{};
    }
};

} // namespace gx
