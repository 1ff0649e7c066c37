// The amount rule every number edit and the batch reader use: whatever is typed, a figure it
// accepts is finite, keeps to the field's decimals and reads back the same from its plain form;
// grouping and the choice of decimal mark never change the figure.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/amount_text.h"
#include "fuzz/fuzz_support.h"

using namespace gx;

namespace {

// The plain form of a reading: sign, the digits, "." and exactly `decimals` digits.
std::string plain(double v, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int decimals = data[0] % 4; // whole rand, and one to three decimals as the edits have
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const AmountReading r = readAmount(text, decimals);
    if (r.status != AmountStatus::Number)
        return 0;
    fuzz::check(std::isfinite(r.value), "'" + text + "' read as a number that is not finite");
    if (r.wholeDigits > 15)
        return 0; // beyond what a double keeps exactly; no edit allows that many digits
    // No more decimals than the field takes: the figure is on the field's grid.
    const double scaled = r.value * std::pow(10.0, decimals);
    fuzz::check(std::fabs(scaled - std::nearbyint(scaled)) < 1e-6 * std::fmax(1.0, std::fabs(scaled)),
                "'" + text + "' has more decimals than the field's " + std::to_string(decimals));
    // The plain form of the figure reads back as the same figure.
    const std::string shown = plain(r.value, decimals);
    const AmountReading back = readAmount(shown, decimals);
    fuzz::check(back.status == AmountStatus::Number && back.value == r.value,
                "'" + text + "' -> " + shown + " does not read back the same");
    return 0;
}
