#include "salarypackage/grossup_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "taxengine/tax_year.h"

namespace gx {

double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work) {
    return packagePeriodTax(annualIncome, rebate, monthly, work, processYearFigures());
}

double packagePeriodTax(double annualIncome, double rebate, bool monthly, TaxBandResult& work,
                        const YearFigures& year) {
    work.taxableIncome = annualIncome < 0 ? 0 : annualIncome;
    fillTaxOnAnnualIncome(work, year);
    double tax = work.totalTax - rebate;
    if (tax < 0)
        tax = 0;
    return monthly ? tax / taxyear::kMonthsPerYear : tax;
}

GrossupStep grossupStep(const GrossupSearchInput& in, double trialSal) {
    GrossupStep s;
    s.trialSalary = trialSal;
    const double base = trialSal + in.medical + in.employerMedical - in.credits;
    s.employeeFund = in.employeeFundPercent > 0 ? in.employeeFundPercent * base / 100 : in.employeeFundAmount;
    s.employerFund = in.employerFundPercent > 0 ? in.employerFundPercent * base / 100 : in.employerFundAmount;
    const double taxed = in.travelAllowance * in.travelRate;
    const double y = in.carBenefit + trialSal + taxed + in.otherFringeBenefits + in.otherExpenses - s.employeeFund - in.medicalDeduction + in.medical -
                     in.credits + in.employerMedical;
    s.periodTax = packagePeriodTax(in.monthly ? taxyear::kMonthsPerYear * y : y, in.rebate, in.monthly, s.tax,
                                   in.year ? *in.year : processYearFigures());
    s.uifBase = in.carBenefit + trialSal + taxed + in.otherFringeBenefits + in.otherExpenses + in.employerMedical + s.employerFund - in.credits;
    if (s.uifBase > in.uifLimit) {
        s.employeeUif = in.uifLimit * in.employeeUIF / 100;
        s.employerUif = in.uifLimit * in.employerUIF / 100;
    } else {
        s.employeeUif = s.uifBase * in.employeeUIF / 100;
        s.employerUif = s.uifBase * in.employerUIF / 100;
    }
    s.sdl = (s.uifBase - (s.employeeFund + s.employerFund)) * in.skillLevy / 100;
    if (in.credits >= s.periodTax)
        s.net = trialSal + in.travelAllowance - s.employeeFund - in.medicalDeduction - s.periodTax - s.employeeUif - (in.credits - s.periodTax);
    else
        s.net = trialSal + in.travelAllowance - s.employeeFund - in.medicalDeduction - s.periodTax - s.employeeUif;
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
    b.fixed = std::fabs(in.target) + std::fabs(in.carBenefit) + std::fabs(in.travelAllowance) + std::fabs(in.otherFringeBenefits) +
              std::fabs(in.otherExpenses) + std::fabs(in.medicalDeduction) + std::fabs(in.medical) + std::fabs(in.employerMedical) +
              std::fabs(in.credits) + std::fabs(in.rebate) + std::fabs(in.employeeFundAmount) + std::fabs(in.employerFundAmount) +
              std::fabs(in.uifLimit);
    const double a = std::fabs(in.employeeFundPercent) / 100;
    const double r = std::fabs(in.employerFundPercent) / 100;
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

// ---------------------------------------------------------------------------------------------
// The fast path: find an H, narrow down to an L, then walk from L + 1 one rand a step.
//
// The search above is sound but its error allowance E is generous (forty times a count of all
// operations, whatever the inputs), and the stretch it must walk one rand a step is 2E / slope
// wide: with an employee fund of 99.999 % the net rises by 0.0000055 a rand and E is 13 rands at a
// target of 99 999 999.99, so it walks millions of steps. The path below keeps the same argument
// (Net within E of a concave N on each side of the UIF limit) with an E counted operation by
// operation from the inputs actually given, and replaces the secant jumps by moves that are
// each proven:
//
//   An H (Net(H) > target, so the loop stops at H or before) is sought along chords (N is
//   concave, so a chord's extension runs above N and the point where it meets the target lies at
//   or before the crossing, give or take rounding) and, where a chord does not lead, by a gallop
//   of doubling steps. No H in the region: the search above decides the region.
//   Then keep L (no trial salary from the region's start up to L has Net above the target; the
//   region's start qualifies) and narrow: at a point m between L and H,
//   - Net(m) > target: H = m.
//   - Net(m) + 2 E(H) <= target: L = m. Proof: E grows with t, so E(s) <= E(H) for s <= H, and
//       N(m) <= Net(m) + E(m) <= target - E(H) < Net(H) - E(H) <= N(H).
//     N(m) < N(H) with m < H makes N's chord from m to H rise; N is concave on the region, so
//     every chord further left rises more and N(s) < N(m) for every s of the region before m.
//     Then Net(s) <= N(s) + E(s) < N(m) + E(H) <= Net(m) + 2 E(H) <= target.
//   - otherwise m is within rounding of the target: no move of L or H is proven, and the
//     narrowing goes on between L and m only, to bring L as close to that stretch as it can.
//   Then the loop's own walk resumes at L + 1 and stops at the first Net above the target, at H
//   at the latest. The net need not rise from rand to rand in that stretch (the rounding of the
//   fund alone moves it by more than a rand adds): a dip below the target after a first crossing
//   cannot mislead this, as the walk is literal from L + 1 and nothing before L + 1 can cross,
//   and no crossing is skipped by a bisection, as every move of L is proven for every trial
//   salary up to it, not only at m. (The walk's filter, further below, rules out salaries with
//   a proof of its own.)
//
// E(t), counted: each rounding errs by at most half a unit in the last place of its result
// (2^(k-53) for a result below 2^(k+1)), and a rounding is left out only where it cannot happen (adding a zero, or adding whole rands to whole
// rands below 2^53). Each error is weighted by how much it can move the net:
//   - the employee fund enters the net directly and through the taxable amount; the tax rises
//     by between 0 and R (the top rate, at most 100 %) of every rand of taxable amount, so an
//     error in it moves the net by at most itself (weight 1);
//   - an error in the taxable amount moves the period's tax by at most R of itself (a monthly
//     window multiplies by 12 and divides by 12 again); in the tax, by the share that is left;
//   - the UIF remuneration moves the employee's UIF by its percentage;
//   - the base of the fund percentages moves the funds by their percentages.
// Magnitudes are bounded by |t| times the share of t in the amount plus the fixed amounts, plus a
// slack for the errors already made (a second-order term). The table enters N as the continuous,
// convex table drawn from its first base and its rates; where a stored base does not join its
// band below exactly, the gap is added to E. The whole is then taken 1/16 larger.
// A table this argument does not cover (rates falling or outside 0..100, bands that do not join)
// and a region where no H is found are left to the search above.

constexpr double kUnitRound = 0x1p-53;

bool isWhole(double v) { return v == std::floor(v) && std::fabs(v) < 0x1p51; }

// 2^(k-53) for 2^k <= m < 2^(k+1) (m positive and finite): what a rounding to a result of
// magnitude up to m can err by.
double halfUlpBelow(double m) {
    std::uint64_t bits;
    std::memcpy(&bits, &m, sizeof bits);
    bits &= 0x7ff0000000000000ull; // 2^k
    double p;
    std::memcpy(&p, &bits, sizeof p);
    return p * 0x1p-53;
}

// E(t): for each rounding, its weight times half a unit in the last place of the largest value
// its result can take at |t| (a result below 2^(k+1) errs by at most 2^(k-53)), taken 1/16 larger,
// plus the fixed part. It never falls as |t| grows.
struct TightBound {
    struct Op {
        double weight, perRand, fixed;
        bool afterFund; // a rounding after the employee fund's (see restAt)
    };
    std::array<Op, 48> ops; // the step has fewer roundings than this
    std::size_t count = 0;
    double fixed = 0;
    double at(double t) const { return sum(t, false); }
    // The part of E(t) from the roundings that come after the employee fund's amount and do not
    // touch the UIF (in the region above the UIF limit the employee's UIF is one fixed figure):
    // how far the net can be from the exact rest of the rule worked on the fund as computed.
    double restAt(double t) const { return sum(t, true); }

private:
    double sum(double t, bool restOnly) const {
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Op& op = ops[i];
            if (restOnly && !op.afterFund)
                continue;
            const double m = op.perRand * std::fabs(t) + op.fixed;
            if (m > 0)
                sum += op.weight * halfUlpBelow(m);
        }
        return 1.0625 * sum + fixed;
    }
};

std::optional<TightBound> tightBound(const GrossupSearchInput& in, const YearFigures& year) {
    // The table: contiguous bands, rates in 0..100 and never falling.
    const auto& bands = year.bands;
    double topRate = 0, lowerMax = 0, baseMax = 0, gaps = 0;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const TaxBand& b = bands[i];
        if (!(b.rate >= 0 && b.rate <= 100) || !std::isfinite(b.lower) || !std::isfinite(b.base))
            return std::nullopt;
        if (i + 1 < bands.size()) {
            const TaxBand& next = bands[i + 1];
            if (!(b.lower < b.upper) || b.upper != next.lower || next.rate < b.rate)
                return std::nullopt;
            const double joined = b.base + (b.upper - b.lower) * b.rate / 100;
            gaps += std::fabs(next.base - joined) + 4 * kUnitRound * (std::fabs(next.base) + std::fabs(joined));
        }
        topRate = std::max(topRate, b.rate / 100);
        lowerMax = std::max(lowerMax, std::fabs(b.lower));
        baseMax = std::max(baseMax, std::fabs(b.base));
    }
    const double R = bands.empty() ? 0 : topRate;
    const double perYear = in.monthly ? 1.0 / taxyear::kMonthsPerYear : 1.0; // the tax's share in the period

    TightBound b;
    // A rounding of weight `weight` whose result is at most perRand x |t| + fixed.
    bool afterFund = false;
    auto op = [&](double weight, double perRand, double fixed) {
        if (weight > 0 && b.count < b.ops.size())
            b.ops[b.count++] = {weight, perRand, fixed, afterFund};
        else if (weight > 0)
            b.count = b.ops.size() + 1; // cannot happen; refused below
    };
    const double med = std::fabs(in.medical), cc = std::fabs(in.employerMedical), cr = std::fabs(in.credits);
    const double a = in.employeeFundPercent > 0 ? in.employeeFundPercent / 100 : 0;
    const double r = in.employerFundPercent > 0 ? in.employerFundPercent / 100 : 0;
    const double e = std::fabs(in.employeeUIF) / 100;
    const double taxed = in.travelAllowance * in.travelRate;
    const double all = med + cc + cr + std::fabs(in.carBenefit) + std::fabs(taxed) + std::fabs(in.otherFringeBenefits) +
                       std::fabs(in.otherExpenses) + std::fabs(in.medicalDeduction) + std::fabs(in.travelAllowance) +
                       std::fabs(in.employeeFundAmount) + std::fabs(in.employerFundAmount);
    // The errors already made, as a share of the magnitudes: a second-order slack.
    const double slackPer = 64 * kUnitRound * (1 + a + r), slackFixed = slackPer * all;

    // A running sum that starts from t: its roundings, skipped where exact.
    struct Chain {
        bool whole = true;
        double fixed = 0;
    };
    auto add = [&](Chain& c, double v, double weight, double share) {
        c.fixed += std::fabs(v);
        const bool exact = v == 0 || (c.whole && isWhole(v) && all < 0x1p50);
        c.whole = c.whole && isWhole(v);
        if (!exact)
            op(weight, share, c.fixed);
    };

    // base = t + medical + ccMedical - credits
    const double wBase = a + r * e;
    Chain base;
    add(base, in.medical, wBase, 1);
    add(base, in.employerMedical, wBase, 1);
    add(base, in.credits, wBase, 1);
    const double baseFixed = med + cc + cr;
    // empRF = pc x base / 100 (weight 1), erRF = epc x base / 100 (weight e)
    if (in.employeeFundPercent > 0) {
        op(1.0 / 100, std::fabs(in.employeeFundPercent) * (1 + slackPer), std::fabs(in.employeeFundPercent) * baseFixed);
        op(1, a * (1 + slackPer), a * baseFixed);
    }
    if (in.employerFundPercent > 0) {
        op(e / 100, std::fabs(in.employerFundPercent) * (1 + slackPer), std::fabs(in.employerFundPercent) * baseFixed);
        op(e, r * (1 + slackPer), r * baseFixed);
    }
    const double empRFFixed = in.employeeFundPercent > 0 ? a * baseFixed : std::fabs(in.employeeFundAmount);
    const double erRFFixed = in.employerFundPercent > 0 ? r * baseFixed : std::fabs(in.employerFundAmount);
    const double left = std::fabs(1 - a); // the share of t left after the employee fund

    // y = carFB + t + taxed + otherFB + otherExp - empRF - medDeduct + medical - credits + ccMedical
    afterFund = true;
    Chain y;
    add(y, in.carBenefit, R, 1);
    add(y, taxed, R, 1);
    add(y, in.otherFringeBenefits, R, 1);
    add(y, in.otherExpenses, R, 1);
    double yFixed = y.fixed + empRFFixed + slackFixed;
    op(R, left + slackPer, yFixed);
    for (double v : {in.medicalDeduction, in.medical, in.credits, in.employerMedical}) {
        yFixed += std::fabs(v);
        if (v != 0)
            op(R, left + slackPer, yFixed);
    }
    // The annual taxable amount and its tax.
    const double xPer = (left + slackPer) * (in.monthly ? taxyear::kMonthsPerYear : 1);
    const double xFixed = yFixed * (in.monthly ? taxyear::kMonthsPerYear : 1);
    if (in.monthly)
        op(R * perYear, xPer, xFixed);
    double taxPer = 0, taxFixed = 0;
    if (!bands.empty()) {
        op(R * perYear, xPer, xFixed + lowerMax);                          // x - lower
        op(perYear / 100, xPer * 100 * R, (xFixed + lowerMax) * 100 * R); // x (rate)
        op(perYear, xPer * R, (xFixed + lowerMax) * R);                   // / 100
        op(perYear, xPer * R, (xFixed + lowerMax) * R + baseMax);         // + base
        taxPer = xPer * R;
        taxFixed = (xFixed + lowerMax) * R + baseMax + std::fabs(in.rebate);
        op(perYear, taxPer, taxFixed); // - rebate
        if (in.monthly)
            op(1, taxPer * perYear, taxFixed * perYear); // / 12
        taxPer *= perYear;
        taxFixed *= perYear;
    }
    // uifBase = carFB + t + taxed + otherFB + otherExp + ccMedical + erRF - credits; empUIF below the limit.
    afterFund = false;
    Chain u;
    add(u, in.carBenefit, e, 1);
    add(u, taxed, e, 1);
    add(u, in.otherFringeBenefits, e, 1);
    add(u, in.otherExpenses, e, 1);
    add(u, in.employerMedical, e, 1);
    const double uPer = 1 + r + slackPer;
    double uFixed = u.fixed + erRFFixed + slackFixed;
    if (in.employerFundPercent > 0 || in.employerFundAmount != 0)
        op(e, uPer, uFixed);
    uFixed += cr;
    if (in.credits != 0)
        op(e, uPer, uFixed);
    op(1.0 / 100, uPer * std::fabs(in.employeeUIF), uFixed * std::fabs(in.employeeUIF));
    op(1, uPer * e, uFixed * e);
    const double uifPer = uPer * e;
    const double uifFixed = uFixed * e + std::fabs(in.uifLimit) * e;
    // net = t + travel - empRF - medDeduct - periodTax - empUIF [- (credits - periodTax)]
    afterFund = true;
    if (!(in.travelAllowance == 0 || (isWhole(in.travelAllowance) && all < 0x1p50)))
        op(1, 1, std::fabs(in.travelAllowance));
    double nPer = left + slackPer, nFixed = std::fabs(in.travelAllowance) + empRFFixed + slackFixed;
    op(1, nPer, nFixed);
    nFixed += std::fabs(in.medicalDeduction);
    if (in.medicalDeduction != 0)
        op(1, nPer, nFixed);
    nPer += taxPer;
    nFixed += taxFixed;
    op(1, nPer, nFixed);
    nPer += uifPer;
    nFixed += uifFixed;
    op(1, nPer, nFixed);
    op(1, taxPer, taxFixed + cr);
    op(1, nPer + taxPer, nFixed + taxFixed + cr);

    b.fixed = perYear * gaps + 1e-9;
    if (b.count > b.ops.size())
        return std::nullopt;
    for (std::size_t i = 0; i < b.count; ++i)
        if (!std::isfinite(b.ops[i].weight) || !std::isfinite(b.ops[i].perRand) || !std::isfinite(b.ops[i].fixed))
            return std::nullopt;
    if (!std::isfinite(b.fixed))
        return std::nullopt;
    return b;
}

// N doubles side by side, one SSE2 or AVX register.
template <int N>
struct Lanes;
template <>
struct Lanes<2> {
    typedef double V __attribute__((vector_size(16)));
};
template <>
struct Lanes<4> {
    typedef double V __attribute__((vector_size(32)));
};

// grossupStep's net salary, worked out with the same operations in the same order (so to the
// same bit), without filling the rest of the step: the walk calls it at every rand it passes.
class NetAt {
public:
    NetAt(const GrossupSearchInput& in, const YearFigures& year)
        : in_(in), bands_(year.bands), taxed_(in.travelAllowance * in.travelRate), joined_(joinedEndToEnd(year.bands)),
          cappedUIF_(in.uifLimit * in.employeeUIF / 100) {}

    double operator()(double trialSal) const {
        const GrossupSearchInput& in = in_;
        const double base = trialSal + in.medical + in.employerMedical - in.credits;
        const double empRF = in.employeeFundPercent > 0 ? in.employeeFundPercent * base / 100 : in.employeeFundAmount;
        const double erRF = in.employerFundPercent > 0 ? in.employerFundPercent * base / 100 : in.employerFundAmount;
        const double y = in.carBenefit + trialSal + taxed_ + in.otherFringeBenefits + in.otherExpenses - empRF - in.medicalDeduction +
                         in.medical - in.credits + in.employerMedical;
        const double annual = in.monthly ? taxyear::kMonthsPerYear * y : y;
        const double x = annual < 0 ? 0 : annual;
        double total = 0;
        if (!bands_.empty()) {
            const TaxBand& band = pick(x);
            total = band.base + (x - band.lower) * band.rate / 100;
        }
        double tax = total - in.rebate;
        if (tax < 0)
            tax = 0;
        const double periodTax = in.monthly ? tax / taxyear::kMonthsPerYear : tax;
        const double uifBase = in.carBenefit + trialSal + taxed_ + in.otherFringeBenefits + in.otherExpenses + in.employerMedical + erRF - in.credits;
        const double empUIF = uifBase > in.uifLimit ? cappedUIF_ : uifBase * in.employeeUIF / 100;
        if (in.credits >= periodTax)
            return trialSal + in.travelAllowance - empRF - in.medicalDeduction - periodTax - empUIF - (in.credits - periodTax);
        return trialSal + in.travelAllowance - empRF - in.medicalDeduction - periodTax - empUIF;
    }

    // grossupStep's UIF remuneration, the same way.
    double uifBase(double trialSal) const {
        const GrossupSearchInput& in = in_;
        const double base = trialSal + in.medical + in.employerMedical - in.credits;
        const double erRF = in.employerFundPercent > 0 ? in.employerFundPercent * base / 100 : in.employerFundAmount;
        return in.carBenefit + trialSal + taxed_ + in.otherFringeBenefits + in.otherExpenses + in.employerMedical + erRF - in.credits;
    }

    // t less the employee fund as the step works it out (a percentage above 0), when that
    // difference is exact: the fund lies between t / 2 and 2 t (Sterbenz).
    bool exactFundGap(double trialSal, double& gap) const {
        const GrossupSearchInput& in = in_;
        if (!(in.employeeFundPercent > 0))
            return false;
        const double base = trialSal + in.medical + in.employerMedical - in.credits;
        const double empRF = in.employeeFundPercent * base / 100;
        if (!(empRF >= trialSal * 0.5 && empRF <= trialSal * 2))
            return false;
        gap = trialSal - empRF;
        return true;
    }

    // For s, s + 1 ... s + N - 1: which may have a net above the target, judged by the filter of
    // walk() below (the gap exact and at most `gapRef` rules it out). False when none may.
    template <int N>
    __attribute__((always_inline)) bool mayCross(double s, double gapRef, bool (&may)[N]) const {
        typedef typename Lanes<N>::V V;
        const GrossupSearchInput& in = in_;
        V t = {};
        for (int i = 0; i < N; ++i)
            t[i] = s + i;
        const V base = t + in.medical + in.employerMedical - in.credits;
        const V empRF = in.employeeFundPercent * base / 100;
        const V gap = t - empRF;
        const auto out = (empRF >= t * 0.5) & (empRF <= t * 2) & (gap <= gapRef);
        bool any = false;
        for (int i = 0; i < N; ++i) {
            may[i] = out[i] == 0;
            any = any || may[i];
        }
        return any;
    }

    // The same for the N trial salaries s, s + 1 ... side by side (each lane does the scalar
    // operations in the scalar order, with no fused multiply-add: the same bits). The index of
    // the first whose net is above the target, N for none, or -1 when their incomes do not all
    // fall in one band (the caller then takes them one at a time).
    template <int N>
    __attribute__((always_inline)) int firstAbove(double s, double target) const {
        typedef typename Lanes<N>::V V2;
        const GrossupSearchInput& in = in_;
        V2 t = {}, zero = {};
        for (int i = 0; i < N; ++i) {
            t[i] = s + i;
            zero[i] = 0;
        }
        const V2 base = t + in.medical + in.employerMedical - in.credits;
        const V2 empRF = in.employeeFundPercent > 0 ? in.employeeFundPercent * base / 100 : zero + in.employeeFundAmount;
        const V2 erRF = in.employerFundPercent > 0 ? in.employerFundPercent * base / 100 : zero + in.employerFundAmount;
        const V2 y = in.carBenefit + t + taxed_ + in.otherFringeBenefits + in.otherExpenses - empRF - in.medicalDeduction + in.medical -
                     in.credits + in.employerMedical;
        const V2 annual = in.monthly ? taxyear::kMonthsPerYear * y : y;
        const V2 x = annual < 0 ? zero : annual;
        V2 total = zero;
        if (!bands_.empty()) {
            const TaxBand& band = pick(x[0]);
            const TaxBand& front = bands_.front();
            for (int i = 1; i < N; ++i) {
                const bool same = &band == &front ? !(x[i] > front.upper)
                                                  : joined_ && x[i] > band.lower &&
                                                        (x[i] <= band.upper || &band == &bands_.back());
                if (!same)
                    return -1;
            }
            total = band.base + (x - band.lower) * band.rate / 100;
        }
        V2 tax = total - in.rebate;
        tax = tax < 0 ? zero : tax;
        const V2 periodTax = in.monthly ? tax / taxyear::kMonthsPerYear : tax;
        const V2 uifBase = in.carBenefit + t + taxed_ + in.otherFringeBenefits + in.otherExpenses + in.employerMedical + erRF - in.credits;
        const V2 empUIF = uifBase > in.uifLimit ? zero + cappedUIF_ : uifBase * in.employeeUIF / 100;
        const V2 net1 = t + in.travelAllowance - empRF - in.medicalDeduction - periodTax - empUIF;
        const V2 net2 = net1 - (in.credits - periodTax);
        const V2 net = in.credits >= periodTax ? net2 : net1;
        for (int i = 0; i < N; ++i)
            if (net[i] > target)
                return i;
        return N;
    }

private:

    // fillTaxOnAnnualIncome's choice of band. Where the bands join end to end no two hold the same
    // income, so the band chosen last time, if it holds x, is the first that does.
    const TaxBand& pick(double x) const {
        const TaxBand& front = bands_.front();
        if (!(x > front.upper))
            return front;
        const TaxBand& cached = bands_[last_];
        if (joined_ && x > cached.lower && x <= cached.upper)
            return cached;
        for (std::size_t i = 0; i < bands_.size(); ++i)
            if (x > bands_[i].lower && x <= bands_[i].upper) {
                last_ = i;
                return bands_[i];
            }
        return bands_.back();
    }
    static bool joinedEndToEnd(const std::vector<TaxBand>& bands) {
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (!(bands[i].lower < bands[i].upper) || (i + 1 < bands.size() && bands[i].upper != bands[i + 1].lower))
                return false;
        return true;
    }

    const GrossupSearchInput& in_;
    const std::vector<TaxBand>& bands_;
    const double taxed_;
    const bool joined_;
    const double cappedUIF_; // the employee's UIF above the limit, as the step works it out
    mutable std::size_t last_ = 0;
};

// The walk's filter, above the UIF limit with an employee percentage above 0. There the net,
// worked in exact arithmetic from t and the fund F(t) as computed, is
//   G(D) = D + travel - medDeduct - max(periodTax(D + c), credits) - the fixed UIF,  D = t - F(t),
// (c: the fixed amounts of the taxable amount); the tax rises by at most R <= 1 of every rand of D,
// so G never falls as D grows. The computed net is within Erest(t) of G(D(t)) (Erest: the part of
// E from the roundings after the fund's, which does not grow smaller with t). So where D(t) is
// exact and at most D(r) of a trial salary r with Net(r) + 2 Erest <= target, also
//   Net(t) <= G(D(t)) + Erest <= G(D(r)) + Erest <= Net(r) + 2 Erest <= target,
// and t cannot stop the loop: its net need not be worked out. Every trial salary the filter
// lets through is worked out in full, and any of them short of the target by 2 Erest or more
// raises the reference.
struct GapFilter {
    bool on = false;
    double gapRef = -INFINITY; // D(r) of the best reference so far
    double twoERest = 0;       // 2 Erest at the end of the walk
};

// The loop's own walk over [from, to): the first trial salary whose net is above the target, or
// `to`. N salaries at a time where they fall in one band.
template <int N>
__attribute__((always_inline)) inline double walkBy(const NetAt& net, double from, double to, double target,
                                                    GapFilter f) {
    double s = from;
    while (s < to) {
        if (f.on && s + (N - 1) < to) {
            bool may[N];
            if (net.mayCross<N>(s, f.gapRef, may)) {
                for (int i = 0; i < N; ++i) {
                    if (!may[i])
                        continue;
                    const double n = net(s + i);
                    if (n > target)
                        return s + i;
                    double gap;
                    if (f.twoERest <= target - n && net.exactFundGap(s + i, gap) && gap > f.gapRef)
                        f.gapRef = gap;
                }
            }
            s += N;
            continue;
        }
        const int i = s + (N - 1) < to ? net.firstAbove<N>(s, target) : -1;
        if (i >= 0 && i < N)
            return s + i;
        if (i == N) {
            s += N;
            continue;
        }
        for (const double end = std::min(s + N, to); s < end; s += 1)
            if (net(s) > target)
                return s;
    }
    return to;
}

__attribute__((target("avx2"))) double walkAvx2(const NetAt& net, double from, double to, double target,
                                                const GapFilter& f) {
    return walkBy<4>(net, from, to, target, f);
}

double walkSse2(const NetAt& net, double from, double to, double target, const GapFilter& f) {
    return walkBy<2>(net, from, to, target, f);
}

double walk(const NetAt& net, double from, double to, double target, const GapFilter& f) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? walkAvx2(net, from, to, target, f) : walkSse2(net, from, to, target, f);
}

enum class Outcome { Found, Undecided };

// The first trial salary in [lo, hi] whose net is above the target, by the argument above;
// Undecided when no trial salary of the region was seen above the target (the caller then
// runs the search above on the region).
Outcome fastRegion(const GrossupSearchInput& in, const NetAt& net, const TightBound& e, double lo, double hi,
                   bool aboveUifLimit, double& found) {
    const double target = in.target;
    const double netLo = net(lo);
    if (netLo > target) {
        found = lo;
        return Outcome::Found;
    }
    // Look for an H: from the chord through the last two points, the trial salary where it meets
    // the target (N is concave, so the chord's extension runs above N and the point lands at or
    // before the crossing, give or take rounding); where the chord does not rise, or only a few
    // rands are left, a gallop of doubling steps. Every point short of the target is kept as a
    // candidate L.
    constexpr int kKept = 8;
    double below[kKept], belowNet[kKept];
    int kept = 0;
    auto keep = [&](double t, double n) {
        if (kept == kKept) {
            std::copy(below + 1, below + kKept, below);
            std::copy(belowNet + 1, belowNet + kKept, belowNet);
            --kept;
        }
        below[kept] = t;
        belowNet[kept++] = n;
    };
    double L = lo, H = 0;
    double a = lo, na = netLo, b = lo, nb = na;
    keep(a, na);
    double gallop = 1; // the gallop's next step, from 1 rand and doubling while the chords cannot lead
    for (int round = 0;; ++round) {
        if (b >= hi || round > 400)
            return Outcome::Undecided;
        const double slope = b > a ? (nb - na) / (b - a) : 0;
        double step = slope > 0 ? std::ceil((target - nb) / slope) : 0;
        if (step > 64) {
            gallop = 64;
        } else {
            step = gallop;
            gallop *= 2;
        }
        const double g = std::min(b + step, hi);
        const double n = net(g);
        if (n > target) {
            H = g;
            break;
        }
        keep(g, n);
        a = b;
        na = nb;
        b = g;
        nb = n;
    }
    double nH = net(H), eH = e.at(H), nL = netLo; // the net at L
    for (int i = kept - 1; i >= 0; --i)
        if (eH * 2 <= target - belowNet[i]) {
            L = below[i];
            nL = belowNet[i];
            break;
        }
    // Narrow [L, A] (A: H, or the nearest point found within rounding of the target), each other
    // step by the chord from L to H aimed a little short of where the rule for L stops holding,
    // the others by halves. A few rands left over are cheaper to walk than to narrow.
    double A = H;
    bool byChord = true;
    while (A - L > 16) {
        double m = std::floor((L + A) / 2); // L + A < 2^53: exact
        if (byChord) {
            const double aim = L + std::floor((target - 2.5 * eH - nL) / (nH - nL) * (H - L));
            if (aim > L && aim < A)
                m = aim;
        }
        byChord = !byChord;
        const double n = net(m);
        if (n > target) {
            H = A = m;
            nH = n;
            eH = e.at(H);
        } else if (eH * 2 <= target - n) {
            L = m;
            nL = n;
        } else {
            A = m;
        }
    }
    // The loop's own walk from L + 1; it stops at H at the latest.
    // A walk this long would mean a net that stays within rounding of the target over millions
    // of rands (a table rate near 100 %): the search above decides such a region as it always has.
    if (H - L > 0x1p24)
        return Outcome::Undecided;
    GapFilter filter;
    if (aboveUifLimit && in.employeeFundPercent > 0) {
        filter.on = true;
        filter.twoERest = 2 * e.restAt(H);
        double gap;
        if (filter.twoERest <= target - nL && net.exactFundGap(L, gap))
            filter.gapRef = gap;
    }
    found = walk(net, L + 1, H, target, filter);
    return Outcome::Found;
}

} // namespace

std::optional<double> firstTrialSalary(const GrossupSearchInput& in) {
    const YearFigures& year = in.year ? *in.year : processYearFigures();
    const auto tight = tightBound(in, year);
    const NetAt netAt(in, year);
    // One region by the fast path, or by the search above when that cannot decide it.
    // `capped`: the region above the UIF limit (from the first trial salary whose computed UIF
    // remuneration is above it; that amount only grows with t).
    auto region = [&](double lo, double hi, bool open, bool capped) -> std::optional<double> {
        if (tight) {
            double t = 0;
            switch (fastRegion(in, netAt, *tight, lo, hi, capped, t)) {
            case Outcome::Found:
                return t;
            case Outcome::Undecided:
                break;
            }
        }
        return searchRegion(in, errorBounds(in), lo, hi, open);
    };
    auto capped = [&](double t) { return netAt.uifBase(t) > in.uifLimit; };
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
        if (auto t = region(1, std::min(cap - 1, kLastTrial), cap > kLastTrial, false))
            return t;
    if (cap > kLastTrial)
        return std::nullopt;
    // An employee percentage of 100 or more takes the whole of every further rand (and more):
    // above the UIF limit the net salary can only stay or fall.
    if (in.employeeFundPercent >= 100) {
        if (grossupStep(in, cap).net > in.target)
            return cap;
        return std::nullopt;
    }
    return region(cap, kLastTrial, true, true);
}

} // namespace gx
