#include "vehicle/cost_scale.h"

namespace gx {

VehicleCostRow VehicleCostScale(double v, const std::vector<CostScaleBand>& scale) {
    for (const CostScaleBand& b : scale)
        if (v <= b.upTo)
            return {b.fixedCost, b.fuelPerKm, b.maintPerKm};
    const CostScaleBand& last = scale.back();
    return {last.fixedCost, last.fuelPerKm, last.maintPerKm};
}

} // namespace gx
