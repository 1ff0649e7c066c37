#pragma once
// The rounding of a figure for display: the one rule every result field, printout, picture and
// command-line output that shows an amount to a fixed number of places follows.
//
// - To one or more places (cents, rates): half a unit of the last place rounds away from zero, as
//   payroll practice does (123.125 shows 123.13, -0.005 shows -0.01).
// - To whole rand: halves go to the even neighbour (2 500.5 shows 2 500, 2 501.5 shows 2 502).
//
// A half is judged on the shortest decimal form of the double, the one that reads back as the same
// double: 1.005 and 0.285 lie just below their halves in binary, but they are what a user typed or
// what a sum of typed cents gives, so they round as written (1.01, 0.29). Every place that shows a
// figure decides alike, so a figure is the same on the screen, on paper and on the command line.
// Rounding that is part of a payroll rule (Int, Rnd of the company car) happens in the rule, not here.
#include <string>

namespace gx {

// The digits of a figure rounded for display: `whole` without leading zeros (empty below 1),
// `fraction` exactly as many digits as were asked for. The sign is the caller's to show
// (displayNegative says whether one is shown).
struct DisplayDigits {
    std::string whole;
    std::string fraction;
};

// |v| rounded to `decimals` places by the rule above (0 or fewer: whole rand). v must be finite.
DisplayDigits roundForDisplay(double v, int decimals);

// Whether a figure rounded to `digits` shows a minus: only a negative that is not all zeros
// ("-0.00" is shown as "0.00").
bool displayNegative(double v, const DisplayDigits& digits);

// The figure as shown, as a number (what a printout row or an output that carries shown figures
// holds): 123.125 to 2 places gives the double nearest 123.13. NaN and infinity come back as they are.
double roundedForDisplay(double v, int decimals);

// The figure as shown: a minus where displayNegative, the whole part (at least "0") grouped in
// threes by `separator` ('\0': not grouped), and a point with `decimals` digits when decimals > 0.
// Empty for NaN or infinity: what stands in for them is the caller's choice.
std::string displayText(double v, int decimals, char separator = '\0');

} // namespace gx
