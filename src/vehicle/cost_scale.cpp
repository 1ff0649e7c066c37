#include "vehicle/cost_scale.h"

namespace gx {

VehicleCostRow costScaleRow(double vehicleValue, const std::vector<CostScaleBand>& scale) {
    for (const CostScaleBand& b : scale)
        if (!b.aboveLast && vehicleValue <= b.upTo)
            return {b.fixedCost, b.fuelPerKm, b.maintPerKm};
    // Above every bound: the open top band when the year has one, else the last bounded row.
    const CostScaleBand& last = scale.back();
    return {last.fixedCost, last.fuelPerKm, last.maintPerKm};
}

} // namespace gx
