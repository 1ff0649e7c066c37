#include "vehicle/cost_scale.h"

#include <array>

namespace gx {

namespace {

struct Band {
    double upper;
    VehicleCostRow row;
};

constexpr std::array<Band, 8> kScale = {{
    {100000, {34480, 1.517, 0.46}},
    {200000, {61770, 1.694, 0.576}},
    {300000, {89119, 1.84, 0.635}},
    {400000, {113436, 1.979, 0.693}},
    {500000, {137752, 2.118, 0.815}},
    {600000, {163178, 2.43, 0.956}},
    {700000, {188653, 2.471, 1.073}},
    {800000, {215447, 2.512, 1.189}},
}};

} // namespace

VehicleCostRow VehicleCostScale(double v) {
    for (const Band& b : kScale)
        if (v <= b.upper)
            return b.row;
    return kScale.back().row;
}

} // namespace gx
