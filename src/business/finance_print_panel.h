#pragma once
// The print panel (fraPrint) of the loan comparison, inflation and daily-balance windows. Their
// Print button has written the report row already; the panel's buttons only choose where the
// report goes, and each of them hides the panel.
#include "core/shared_state.h"

namespace gx {

class FinancePrintPanel {
public:
    bool visible() const { return visible_; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    // cmdPD: to the printer.
    void printDirect(SharedState& shared) {
        shared.PrintDestination = 1;
        visible_ = false;
    }
    // cmdVR: to the preview window.
    void viewReport(SharedState& shared) {
        shared.PrintDestination = 0;
        visible_ = false;
    }

private:
    bool visible_ = false;
};

} // namespace gx
