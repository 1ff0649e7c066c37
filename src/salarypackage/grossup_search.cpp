#include "salarypackage/grossup_search.h"

#include <algorithm>
#include <cmath>

#include "taxengine/tax_year.h"

namespace gx {

double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work) {
    return packagePeriodTax(annualIncome, rebate, monthly, work, processYearFigures());
}

double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work,
                        const YearFigures& year) {
    work.TaxableIncome = annualIncome < 0 ? 0 : annualIncome;
    TaxOnAnnualIncome(work, year);
    double tax = work.TotalTax - rebate;
    if (tax < 0)
        tax = 0;
    return monthly ? tax / taxyear::kMonthsPerYear : tax;
}

GrossupStep grossupStep(const GrossupSearchInput& in, double trialSal) {
    GrossupStep s;
    s.trialSal = trialSal;
    const double base = trialSal + in.medical + in.ccMedical - in.credits;
    s.empRF = in.pensionCont > 0 ? in.pensionCont * base / 100 : in.empRFAmt;
    s.erRF = in.employerPenCont > 0 ? in.employerPenCont * base / 100 : in.erRFAmt;
    const double taxed = in.travel * in.travelRate;
    const double y = in.carFB + trialSal + taxed + in.otherFB + in.otherExp - s.empRF - in.medDeduct + in.medical -
                     in.credits + in.ccMedical;
    s.periodTax = packagePeriodTax(in.monthly ? taxyear::kMonthsPerYear * y : y, in.rebate, in.monthly, s.tax,
                                   in.year ? *in.year : processYearFigures());
    s.uifBase = in.carFB + trialSal + taxed + in.otherFB + in.otherExp + in.ccMedical + s.erRF - in.credits;
    if (s.uifBase > in.uifLimit) {
        s.empUIF = in.uifLimit * in.employeeUIF / 100;
        s.erUIF = in.uifLimit * in.employerUIF / 100;
    } else {
        s.empUIF = s.uifBase * in.employeeUIF / 100;
        s.erUIF = s.uifBase * in.employerUIF / 100;
    }
    s.sdl = (s.uifBase - (s.empRF + s.erRF)) * in.skillLevy / 100;
    if (in.credits >= s.periodTax)
        s.net = trialSal + in.travel - s.empRF - in.medDeduct - s.periodTax - s.empUIF - (in.credits - s.periodTax);
    else
        s.net = trialSal + in.travel - s.empRF - in.medDeduct - s.periodTax - s.empUIF;
    return s;
}

// Why the search below stops exactly where the one-rand loop stops.
//
// Write N(t) for the net salary worked out in exact arithmetic and Net(t) for what the step
// computes in doubles. With a = PensionCont / 100 (0 when the typed amount is used):
//
//   N(t) = (1 - a) t + K - EmpUIF(t) - max(PeriodTax(t), C)
//
// EmpUIF is u x UIFBase(t), an affine function of t, below the UIF limit and a constant above
// it. PeriodTax is the rate table (convex: the rates only rise, the bands join without a step)
// applied to max(12 Y(t), 0) with Y affine in t, less the rebate, floored at 0: a convex
// function of t whatever the signs of the percentages. So on each side of the UIF limit N is
// an affine function minus a convex one: concave. The computed UIFBase only grows with t
// (every operation on the way is a rounded sum or a product by a non-negative percentage,
// and rounding keeps order), so "UIFBase > limit" is false up to one trial salary and true from
// there on. That splits the trial salaries into region A below the limit and region B at and
// above it, and in each region Net is the rounded value of one concave N.
//
// Rounding: every step is a few dozen operations on amounts no larger than a small multiple
// of |t| + S (S: the sum of the fixed amounts), and the table, the floors and the choice of
// band are continuous, so |Net(t) - N(t)| <= E(t), with E below carrying a wide safety factor.
//
// In a region, take two trial salaries p < t of it, both short of the target (deficit
// d = target - Net(t)). Concavity puts N at and beyond t under the line through p and t:
//
//   N(t + k) <= N(t) + k (N(t) - N(p)) / (t - p)   for every k >= 0,
//
// hence Net(t + k) <= Net(t) + E(t) + k slope + E(t + k), slope = (Net(t) - Net(p) + E(t) + E(p)) / (t - p).
// With slope > 0 every k up to K = (d - E(t) - E(far)) / slope (far: beyond any such k) keeps
// Net(t + k) at or below the target, so the loop cannot stop there and the search moves on to
// t + K + 1, with t as the next p. The first p is t - 1. Measured from a p far back, the rounding
// shares out over a long stretch: when the net rises by a thousandth of a rand a rand (an employee
// fund of 99.999 %), a one-rand secant would be all rounding and the jumps would shrink to
// nothing, while the long one stays close to the true slope and lands within a few steps of the
// stretch where Net is within rounding of the target. That stretch is walked one rand a step,
// as the loop walks it. With slope <= 0, N does not rise again in the region: in region A (which ends) the region is
// passed when the deficit is beyond rounding, or walked step by step when it is not; in region
// B, which has no end, nothing lifts the net above the target again and the loop would never
// end, so there is no trial salary to give.

namespace {

constexpr double kLastTrial = 4503599627370496.0; // 2^52: adding 1 is still exact

struct Bounds {
    double scale = 0; // E(t) = scale x (1 + |t| + fixed)
    double fixed = 0;
    double at(double t) const { return scale * (1 + std::fabs(t) + fixed); }
};

Bounds errorBounds(const GrossupSearchInput& in) {
    Bounds b;
    b.fixed = std::fabs(in.target) + std::fabs(in.carFB) + std::fabs(in.travel) + std::fabs(in.otherFB) +
              std::fabs(in.otherExp) + std::fabs(in.medDeduct) + std::fabs(in.medical) + std::fabs(in.ccMedical) +
              std::fabs(in.credits) + std::fabs(in.rebate) + std::fabs(in.empRFAmt) + std::fabs(in.erRFAmt) +
              std::fabs(in.uifLimit);
    const double a = std::fabs(in.pensionCont) / 100;
    const double r = std::fabs(in.employerPenCont) / 100;
    const double u = (std::fabs(in.employeeUIF) + std::fabs(in.employerUIF) + std::fabs(in.skillLevy)) / 100;
    // Each operation rounds by at most 2^-53 of its result; the taxable amount is multiplied by
    // 12 and its tax (at most 45%) divided by 12 again, and about thirty operations lie on the way:
    // some 20 x 2^-52 per rand of |t| + S. The factor below is forty times that.
    b.scale = 2e-13 * (1 + a + r) * (1 + u) * (1 + std::fabs(in.travelRate));
    return b;
}

// The first trial salary in [lo, hi] at which the loop's condition holds, if any.
// `open`: the region has no end of its own (region B).
std::optional<double> searchRegion(const GrossupSearchInput& in, const Bounds& e, double lo, double hi, bool open) {
    const double target = in.target;
    double t = lo;
    double n0 = grossupStep(in, t).net;
    if (n0 > target)
        return t;
    if (t + 1 > hi)
        return std::nullopt;
    // p: an earlier trial salary of the region, short of the target, with its net.
    double p = t;
    double np = n0;
    t = t + 1;
    n0 = grossupStep(in, t).net;
    if (n0 > target)
        return t;
    for (;;) {
        const double d = target - n0;
        const double slope = (n0 - np + e.at(t) + e.at(p)) / (t - p);
        if (!(slope > 0)) {
            if (open)
                return std::nullopt;
            // Net stays within E of Net(t) or below it for the rest of the region.
            if (d > 3 * e.at(hi))
                return std::nullopt;
            for (double k = t + 1; k <= hi; k += 1)
                if (grossupStep(in, k).net > target)
                    return k;
            return std::nullopt;
        }
        const double kmax = std::floor(d / slope) + 1;
        const double room = d - e.at(t) - e.at(t + kmax);
        double jump = room > 0 ? std::floor(room / slope * (1 - 1e-9)) : 0;
        // Every k up to `jump` is short of the target; the search goes on at t + jump + 1.
        const double next = t + jump + 1;
        if (next > hi)
            return std::nullopt;
        const double nn = grossupStep(in, next).net;
        if (nn > target)
            return next;
        // The farther point keeps the secant long; a one-step move keeps the old p so that a
        // walk through the rounding stretch does not shorten it to one rand.
        if (jump >= 1) {
            p = t;
            np = n0;
        }
        t = next;
        n0 = nn;
    }
}

} // namespace

std::optional<double> firstTrialSalary(const GrossupSearchInput& in) {
    const Bounds e = errorBounds(in);
    auto capped = [&](double t) { return grossupStep(in, t).uifBase > in.uifLimit; };
    // The first trial salary whose UIF remuneration is above the limit (kLastTrial + 1: none).
    double cap = kLastTrial + 1;
    if (capped(1)) {
        cap = 1;
    } else {
        double below = 1, above = 2;
        while (above <= kLastTrial && !capped(above)) {
            below = above;
            above *= 2;
        }
        if (above <= kLastTrial) {
            while (above - below > 1) {
                const double mid = std::floor((below + above) / 2);
                (capped(mid) ? above : below) = mid;
            }
            cap = above;
        }
    }
    if (cap > 1)
        if (auto t = searchRegion(in, e, 1, std::min(cap - 1, kLastTrial), cap > kLastTrial))
            return t;
    if (cap > kLastTrial)
        return std::nullopt;
    // An employee percentage of 100 or more takes the whole of every further rand (and more):
    // above the UIF limit the net salary can only stay or fall.
    if (in.pensionCont >= 100) {
        if (grossupStep(in, cap).net > in.target)
            return cap;
        return std::nullopt;
    }
    return searchRegion(in, e, cap, kLastTrial, true);
}

} // namespace gx
