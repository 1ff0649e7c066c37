#include "business/loans_search.h"

#include <initializer_list>

namespace gx::loans {

namespace {

// The smallest whole-cent repayment that clears p in one month.
double oneMonthRepayment(double p, double j) {
    const auto clears = [&](double cents) { return annuityPrincipal(j, cents / 100, 1) >= p; };
    double cents = std::ceil(annuityRepayment(j, p, 1) * 100);
    while (cents > 1 && clears(cents - 1))
        --cents;
    while (!clears(cents))
        ++cents;
    return cents / 100;
}

} // namespace

PeriodResult periodSearch(double p, double rate, double r) {
    PeriodResult out{0, r, false};
    if (p == 0 || rate == 0 || r == 0)
        return out;
    const double j = monthlyRate(rate);
    const auto repaid = [&](int m) { return annuityPrincipal(j, r, m); };

    // The first month whose principal repaid reaches p. The principal repaid grows with the
    // months for a positive repayment, so it is found by halving; a negative repayment repays
    // nothing, and only a negative principal could be reached, by a plain walk.
    int first = 0;
    if (r < 0) {
        if (p > 0)
            return out;
        for (int m = 1; m <= kMaxPeriod && !first; ++m)
            if (repaid(m) >= p)
                first = m;
    } else if (repaid(kMaxPeriod) >= p) {
        int lo = 0, hi = kMaxPeriod; // repaid(lo) < p (or lo = 0), repaid(hi) >= p
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (repaid(mid) >= p)
                hi = mid;
            else
                lo = mid;
        }
        while (hi > 1 && repaid(hi - 1) >= p) // never taken while the growth holds; kept as a guard
            --hi;
        first = hi;
    }
    if (first == 0)
        return out; // more than 600 months
    const double atFirst = repaid(first);
    if (atFirst == p) {
        out.period = first;
        return out;
    }
    const int n = first - 1;
    if (n == 0) {
        out.period = 1;
        out.repayment = oneMonthRepayment(p, j);
        out.oneMonthOverpaid = true;
        return out;
    }
    const double factor = 1 - std::pow(1 + j, -static_cast<double>(n));
    out.period = n;
    out.repayment = raiseByCents(r, [&](double x) { return factor * x / j >= p; });
    return out;
}

RateResult rateSearch(double p, double n, double r) {
    if (p == 0 || n == 0 || r == 0)
        return {};
    double rate = 0;
    for (const double step : {5.0, 1.0, 0.1, 0.01}) {
        double repayment = 0;
        do {
            rate += step;
            repayment = annuityRepayment(monthlyRate(rate), p, n);
            if (rate > kMaxShownRate && !(repayment > r))
                return {rate, true};
        } while (!(repayment > r));
        rate -= step;
    }
    return {rate, rate > kMaxShownRate};
}

} // namespace gx::loans
