#include "core/shared_state.h"

namespace gx {

void SharedState::initialiseAll() {
    tax = TaxBandResult{};
    // Initialise All forgets what every window was given, RozuzEze's age and income too.
    rozuzeze = RozuzEzeState{};
    packages.clear();
    vehicle.reset();
    loan.reset();
    finance.reset();
}

}  // namespace gx
