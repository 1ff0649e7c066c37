#pragma once
// The deemed vehicle cost scale of the tax year, shared by the company car (fuel only) and the
// car allowance (all three columns). The rows come from the year's file.
#include <vector>

#include "taxengine/year_figures.h"

namespace gx {

struct VehicleCostRow {
    double FixedCost;      // rand a year
    double FuelCostPerKm;  // rand per km
    double MaintCostPerKm; // rand per km
};

// The row for a vehicle value v: a band applies when v is above its lower bound and not above
// its upper one; values above the last band take the last band again. `scale` has a row at least.
VehicleCostRow VehicleCostScale(double v, const std::vector<CostScaleBand>& scale);

} // namespace gx
