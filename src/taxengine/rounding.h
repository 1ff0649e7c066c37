#pragma once
#include <cfenv>
#include <cmath>

namespace gx {

// Rounds to a whole number, sending halves to the even neighbour (how results are shown).
inline double roundHalfEven(double x) {
    double r = std::nearbyint(x);  // the default rounding mode is to nearest, ties to even
    if (std::fegetround() != FE_TONEAREST) {
        double f = std::floor(x);
        double diff = x - f;
        if (diff > 0.5)
            return f + 1;
        if (diff < 0.5)
            return f;
        return std::fmod(f, 2.0) == 0 ? f : f + 1;
    }
    return r;
}

// Rounds to the given number of decimals, halves to even, for display figures.
inline double roundHalfEven(double x, int decimals) {
    double p = std::pow(10.0, decimals);
    return roundHalfEven(x * p) / p;
}

// The whole number at or below x, toward minus infinity (so -2.2 gives -3); Int in older records.
inline double floorWhole(double x) { return std::floor(x); }

}  // namespace gx
