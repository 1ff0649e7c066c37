#pragma once
// The company-car register and the car-allowance values, which outlive their windows.
// Held by SharedState; reset() is what ResetSharedState (Initialise All) does to them.

namespace gx {

struct VehicleState {
    void reset() {}
};

} // namespace gx
