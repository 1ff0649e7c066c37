#pragma once
// calc --lines: where an adapter may write a calculation's success output itself, as the one
// line of compact JSON that dump(-1) of CalcResult::output would give, instead of building the
// JSON object (company-car does, for registers in bulk). Set for the duration of one call by
// the thread that makes it; refusals and usage errors come back in the CalcOutcome as always.
#include <string>

namespace gx::io {

inline std::string*& compactOutputSlot() {
    thread_local std::string* slot = nullptr;
    return slot;
}

// Where the current calculation on this thread may write its line; nullptr: build the JSON.
inline std::string* compactOutput() { return compactOutputSlot(); }

// Offers `text` for the calculations made while it lives (on this thread).
class CompactOutputScope {
public:
    explicit CompactOutputScope(std::string& text) : previous_(compactOutputSlot()) { compactOutputSlot() = &text; }
    ~CompactOutputScope() { compactOutputSlot() = previous_; }
    CompactOutputScope(const CompactOutputScope&) = delete;
    CompactOutputScope& operator=(const CompactOutputScope&) = delete;

private:
    std::string* previous_;
};

} // namespace gx::io
