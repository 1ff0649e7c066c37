#pragma once
// The deemed vehicle cost scale of the tax year, shared by the company car (fuel only) and the
// car allowance (all three columns).

namespace gx {

struct VehicleCostRow {
    double FixedCost;      // rand a year
    double FuelCostPerKm;  // rand per km
    double MaintCostPerKm; // rand per km
};

// The row for a vehicle value v: a band applies when v is above its lower bound and not above
// its upper one; values above 800 000 take the last band again.
VehicleCostRow VehicleCostScale(double v);

} // namespace gx
