#pragma once
// The deemed vehicle cost scale of the tax year, shared by the company car (fuel only) and the
// car allowance (all three columns). The rows come from the year's file.
#include <vector>

#include "taxengine/year_figures.h"

namespace gx {

struct VehicleCostRow {
    double fixedCost;        // rand a year
    double fuelPerKm;        // rand per km
    double maintenancePerKm; // rand per km
};

// The row for a vehicle value: a band applies when the value is above its lower bound and not
// above its upper one; values above the last bound take the open top band when the year has one,
// else the last band again. `scale` has a bounded row at least.
VehicleCostRow costScaleRow(double vehicleValue, const std::vector<CostScaleBand>& scale);

} // namespace gx
