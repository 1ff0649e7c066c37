#pragma once
// The company-car register and the car-allowance values, which outlive their windows.
// Held by SharedState; reset() is what ResetSharedState (Initialise All) does to them.
#include <cstdint>
#include <string>
#include <vector>

#include "taxengine/tax_year.h"

namespace gx {

// One car of the register: what the user typed, plus the two results kept with it.
struct CompanyCarRecord {
    std::string CCRegNumber;
    std::string CCMake;
    std::string CCModel;
    std::string YearOfManfact;
    double CCPrice = 0;
    std::int16_t MaintIncluded = 0;
    double CCStartDate = taxyear::kFirstDay;
    double CCEndDate = taxyear::kLastDay;
    double EndMileage = 0;
    double StartMileage = 0;
    double TotalDistance = 0;
    double BusDistance = 0;
    std::int16_t BussMilage = 0;
    std::int16_t SARSTable = 0;
    double ActualExpEmployee = 0;
    double FuelReimbEmployer = 0;
    double EmpPaidInsurance = 0;
    double EmpPaidLicence = 0;
    double EmpPaidMaintenance = 0;
    double FB3802ThisCar = 0;
    double FuelComponent = 0;
    double AdjustTaxableInc = 0;
};

// The per-car figures every calculation pass starts again from zero.
struct CompanyCarDerived {
    std::int16_t DaysOfUse = 0;
    double PrivateDistance = 0;
    double TrueInclusion = 0;
    double Arr_FuelClaim = 0;
    double TotAddExpense = 0;
    double FuelExp = 0;
    double SARSDeductionClaim = 0;
    double IRP53802 = 0;
    double MonFB80 = 0;
    double MonFB20 = 0;
    double FortFB80 = 0;
    double FortFB20 = 0;
    double WeekFB80 = 0;
    double WeekFB20 = 0;
};

// Cars 1 .. CMVMaxNum; element 0 is the blank record shown while the register is empty.
struct CompanyCarRegister {
    std::vector<CompanyCarRecord> cars = std::vector<CompanyCarRecord>(1);
    std::vector<CompanyCarDerived> derived = std::vector<CompanyCarDerived>(1);
    std::int16_t CMVMaxNum = 0;
    std::int16_t CurrentCar = 0;
    double Actual3802 = 0;
    std::int16_t AutoSplit3802 = 0;
    std::int16_t EndDateRejected = 0;
    double TotalAdjustment = 0;
    double TotalSARSClaim = 0;
};

// The car-allowance window's stored values and the figures of each pane's last calculation.
struct CarAllowanceValues {
    std::int16_t recordKept = 0;
    std::string carName;
    double V = 0;
    double A = 0;
    double close = 0;
    double open = 0;
    double businessIn = 0;
    double fuelOil = 0;
    double repairs = 0;
    double insLicence = 0;
    double other = 0;
    double wearTear = 0;
    double lease = 0;
    double D = 0;
    std::int16_t includeFuel = 1;
    std::int16_t includeMaint = 1;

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
