#pragma once
// Figures as payroll users type or paste them, read one way everywhere: by the number edits of
// every window and by grossup-cli where it reads numbers from text (batch CSV cells).
//
// Digits may be grouped in threes by spaces or by commas ("15 000", "1,250,000"); a "." or a ","
// followed by no more digits than the field has decimals is the decimal mark ("7 500,50",
// "7,500.50", "1,5"). A field of whole numbers also takes a decimal part of one or two zeros
// ("30000.00"), never any other. A leading "R" (the rand sign, as in "R 15 000,00") and a minus
// sign are allowed. Anything else is refused rather than guessed at: two decimal marks, groups
// that are not threes ("1,2,3"), letters, and a "," followed by three digits in a field with
// three or more decimals, which could be either a decimal mark or a group ("1,000").
#include <string_view>

namespace gx {

enum class AmountStatus {
    Number,     // a figure; `value` holds it
    Empty,      // no digits at all (nothing, "-", "R"): the box has been cleared
    Unfinished, // not a figure yet, but typing on can make one ("15 00", "15 ", "1,5" in whole rand)
    Refused,    // no typing on makes it a figure for this field
};

struct AmountReading {
    AmountStatus status = AmountStatus::Refused;
    double value = 0;
    int wholeDigits = 0; // digits before the decimal mark, leading zeros not counted
    bool negative = false;
};

// `text` is UTF-8; a no-break space (U+00A0, U+202F) counts as a space. Surrounding spaces are
// not trimmed here: a caller that allows them trims first. The value is the double nearest the
// decimal figure, as a correctly rounded conversion of the plain digits gives it.
AmountReading readAmount(std::string_view text, int decimals);

} // namespace gx
