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
#include <cstdint>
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

// A figure in the plain form programs write, the usual batch cell: an optional minus, then at
// most 15 digits with at most one "." among or after them ("-1234.5", "0.8", "7.", ".5"). So
// few digits are an exact whole number, and one correctly rounded division by an exact power of
// ten gives the double a full conversion of the text gives, without its cost (batch reads
// millions of cells). readAmount, the command line's reading of numbers in text and batch's
// cells all start with it.
struct PlainFigure {
    std::int64_t digits = 0; // every digit, read as one whole number
    int decimals = -1;       // digits after the ".", -1 when there is no "."
    bool negative = false;

    double magnitude() const {
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double whole = static_cast<double>(digits);
        return decimals > 0 ? whole / kPow10[decimals] : whole;
    }
};

// False, with `figure` unspecified, for any other text (no digits, more of them, a group
// separator, an exponent, "R"): the caller reads it the long way.
inline bool readPlainFigure(std::string_view t, PlainFigure& figure) {
    const std::size_t n = t.size();
    const bool minus = n > 0 && t[0] == '-';
    const std::size_t from = minus ? 1 : 0;
    if (n <= from || n - from > 16) // 15 digits and the "."
        return false;
    std::int64_t digits = 0;
    std::size_t k = from;
    for (; k < n; ++k) {
        const unsigned d = static_cast<unsigned char>(t[k]) - '0';
        if (d > 9)
            break;
        digits = digits * 10 + d;
    }
    figure.negative = minus;
    // A whole figure, the usual cell, is done with its digits.
    if (k == n) {
        figure.digits = digits;
        figure.decimals = -1;
        return n - from <= 15;
    }
    if (t[k] != '.' || n - from == 1) // not one digit beside the "."
        return false;
    const std::size_t point = ++k;
    for (; k < n; ++k) {
        const unsigned d = static_cast<unsigned char>(t[k]) - '0';
        if (d > 9)
            return false;
        digits = digits * 10 + d;
    }
    figure.digits = digits;
    figure.decimals = static_cast<int>(n - point);
    return true;
}

} // namespace gx
