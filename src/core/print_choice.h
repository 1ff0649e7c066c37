#pragma once
// Where a printout goes. Every calculator that prints asks with the same panel (fraPrint): its
// printer button (cmdPD) and preview button (cmdVR) record the destination for the report runner
// and close the panel; Cancel closes it without printing.
#include <cstdint>

#include "core/shared_state.h"

namespace gx {

enum class PrintTo : std::int16_t { Preview = 0, Printer = 1 };

class PrintChoice {
public:
    bool visible() const { return visible_; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }

    void choose(SharedState& shared, PrintTo to) {
        shared.printDestination = static_cast<std::int16_t>(to);
        visible_ = false;
    }
    void printDirect(SharedState& shared) { choose(shared, PrintTo::Printer); }
    void viewReport(SharedState& shared) { choose(shared, PrintTo::Preview); }

private:
    bool visible_ = false;
};

} // namespace gx
