#pragma once
// The annuity formulas and the two searches the loans window and the loan buster share.
//
// The period search and the rate search are defined as loops: month by month, then 0.01 rand at a
// time; 5, 1, 0.1 and 0.01 per cent at a time. These routines give exactly the period, repayment
// and rate those loops stop at (the same doubles, rounding of the repeated additions included),
// but without walking every step, and they also end where the loops would not.
#include <cmath>

namespace gx::loans {

inline constexpr int kMaxPeriod = 600;      // months
inline constexpr double kMaxShownRate = 50; // per cent: above it the loans window shows "   Error"

// One twelfth of the annual rate, as a fraction.
inline double monthlyRate(double annualPercent) {
    return annualPercent / 12 / 100;
}

// The repayment that clears p in n months; the caller makes sure none of j, p, n is 0.
inline double annuityRepayment(double j, double p, double n) {
    return j * p / (1 - std::pow(1 + j, -n));
}

// The principal that r a month repays in n months; the caller makes sure none of j, r, n is 0.
inline double annuityPrincipal(double j, double r, double n) {
    return (1 - std::pow(1 + j, -n)) * r / j;
}

struct PeriodResult {
    double period = 0;             // whole months; 0 when more than 600 would be needed or a value is 0
    double repayment = 0;          // the repayment, raised to the cent step that clears the principal
    bool oneMonthOverpaid = false; // even one month overpaid: period 1 with the one-month repayment
};

// The period search on principal p at annual rate `rate` (per cent) with repayment r: the
// largest whole number of months (up to 600) that r does not overpay, with r raised 0.01 at a
// time until it clears p in that many months; an exact fit keeps r. When r already overpays one
// month, the answer is 1 month at the smallest whole-cent repayment that clears p in one month.
PeriodResult periodSearch(double p, double rate, double r);

// Adds 0.01 to r over and over, as a loop would (each sum rounded), and returns the first sum
// for which clears(sum) holds. clears must be false for r and monotone (once true, true for
// every larger repayment), and must turn true for some finite repayment.
template <class Clears> double raiseByCents(double r, Clears clears) {
    for (;;) {
        const double next = r + 0.01;
        if (clears(next))
            return next;
        r = next;
        if (!(r > 0))
            continue;
        // Inside one binade every sum is rounded to the same grid, so the k-th step lands on
        // r + k*d exactly, with d the rounded step, unless 0.01 sits halfway between two grid
        // points (then the last bit of each sum decides, and the steps are taken one by one).
        const int e = std::ilogb(r);
        const double top = std::ldexp(1.0, e + 1);
        const double unit = std::ldexp(1.0, e - 52);
        const double d = (r + 0.01) - r;
        if (std::fabs(0.01 - d) * 2 == unit)
            continue;
        const double span = std::floor((top - r) / d) - 2; // r + span*d + d stays below top
        if (span < 2)
            continue;
        const double far = r + span * d;
        if (!clears(far)) {
            r = far;
            continue;
        }
        double lo = 0, hi = span; // clears(r + lo*d) is false, clears(r + hi*d) true
        while (hi - lo > 1) {
            const double mid = std::floor((lo + hi) / 2);
            if (clears(r + mid * d))
                hi = mid;
            else
                lo = mid;
        }
        return r + hi * d;
    }
}

struct RateResult {
    double rate = 0;
    bool aboveLimit = false; // above 50 per cent: the search stopped there
};

// The rate search for principal p, period n and repayment r: the rate on the 0.01 grid (reached
// by adding 5, 1, 0.1 and 0.01 per cent in turn, each time taking back the step that made the
// repayment exceed r) just below the first rate whose repayment exceeds r. As soon as a rate
// above 50 per cent still does not exceed r, it stops there with aboveLimit set.
RateResult rateSearch(double p, double n, double r);

} // namespace gx::loans
