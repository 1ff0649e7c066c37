#pragma once
// The loan comparison, inflation and daily-balance values that outlive their windows.
// Held by SharedState; reset() is what ResetSharedState (Initialise All) does to them.

namespace gx {

struct FinanceState {
    void reset() {}
};

} // namespace gx
