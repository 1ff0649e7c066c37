#include "vehicle/cost_scale.h"

namespace gx {

VehicleCostRow costScaleRow(double vehicleValue, const std::vector<CostScaleBand>& scale) {
    for (const CostScaleBand& b : scale)
        if (vehicleValue <= b.upTo)
            return {b.fixedCost, b.fuelPerKm, b.maintPerKm};
    const CostScaleBand& last = scale.back();
    return {last.fixedCost, last.fuelPerKm, last.maintPerKm};
}

} // namespace gx
