#pragma once
// What a FieldSpec allows of a number, read the same way by the command line's check, its help
// text and the settings store's check of stored values. A number is judged by its decimal text
// (as typed, or the shortest text that reads back as the same double), never by a tolerance.
#include <optional>
#include <string>
#include <string_view>

#include "core/field_spec.h"

namespace gx {

// A number written as -?digits[.digits][(e|E)[+-]digits], reduced to its significant digits:
// value = digits x 10^exponent, no leading or trailing zeros in digits (empty for zero).
struct DecimalText {
    bool negative = false;
    std::string digits;
    long exponent = 0;
    bool operator==(const DecimalText&) const = default;
};
std::optional<DecimalText> decimalText(std::string_view text);

// The digits after the point the number needs ("1.50" 1, "4e-1" 1, "1e3" 0).
int decimalsNeeded(const DecimalText& d);

// The shortest text that reads back as v ("0.1", "1e+400" never: v must be finite).
std::string shortestText(double v);

// True when the typed text means exactly the double v (no digit of it was lost in reading).
bool typedExactly(std::string_view typed, double v);

// The smallest and largest value the field takes: its range cut to what its digits before and
// after the point can show. Both absent when the field sets neither.
std::optional<double> lowestAllowed(const FieldSpec& spec);
std::optional<double> highestAllowed(const FieldSpec& spec);

// A finite number inside lowestAllowed .. highestAllowed needing no more decimals than the
// field shows (0 for whole numbers). `decimals` is decimalsNeeded() of the number's text when
// the caller has it, else it is worked out from the shortest text.
bool numberFits(const FieldSpec& spec, double v, std::optional<int> decimals = std::nullopt);

}  // namespace gx
