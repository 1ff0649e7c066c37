#pragma once
// The program-wide loan values the loans window and the loan buster share, and the loan buster's own.
// Held by SharedState; reset() is what ResetSharedState (Initialise All) does to them.

namespace gx {

struct LoanState {
    void reset() {}
};

} // namespace gx
