#include "core/shared_state.h"

namespace gx {

void SharedState::ResetSharedState() {
    tax.BandRate = 0;
    tax.TotalTax = 0;
    // The RozuzEze results; its age, printed income and rebate parts survive, and the next
    // activation recalculates from TaxableIncome anyway.
    rozuzeze.totalTax = 0;
    rozuzeze.taxCommitment = 0;
    rozuzeze.averageRateBefore = 0;
    rozuzeze.averageRateAfter = 0;
    vehicle.reset();
    loan.reset();
    finance.reset();
}

}  // namespace gx
