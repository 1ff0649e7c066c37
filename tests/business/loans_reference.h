#pragma once
// The searches of the loans window and the loan buster written as the plain loops they are
// defined by: month by month, a cent at a time, 5/1/0.1/0.01 per cent at a time. Test
// references only; the program uses the fast searches of business/loans_search.h.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "business/loans_search.h"

namespace gx::loans::reference {

struct Period {
    double period = 0;
    double repayment = 0;
    bool overpaysOneMonth = false; // the loop would raise the repayment for ever here
    std::int64_t raises = 0;       // cent steps taken
};

inline Period periodLoop(double p, double rate, double r) {
    Period out{0, r, false, 0};
    if (p == 0 || rate == 0 || r == 0)
        return out;
    const double j = monthlyRate(rate);
    const double saved = p;
    double n = 1;
    for (;;) {
        const double repaid = (1 - std::pow(1 + j, -n)) * r / j;
        if (n > 600) {
            out.period = 0;
            return out;
        }
        if (repaid > saved) {
            n = n - 1;
            break;
        }
        if (repaid == saved) {
            out.period = n;
            return out;
        }
        n = n + 1;
    }
    if (n == 0) {
        out.overpaysOneMonth = true;
        return out;
    }
    do {
        r = r + 0.01;
        ++out.raises;
    } while (!((1 - std::pow(1 + j, -n)) * r / j >= saved));
    out.period = n;
    out.repayment = r;
    return out;
}

// Gives up (nullopt) once the rate passes `giveUpAbove`, where the loop would go on.
inline std::optional<double> rateLoop(double p, double n, double r, double giveUpAbove = 1e4) {
    if (p == 0 || n == 0 || r == 0)
        return 0.0;
    double rate = 0;
    for (const double step : {5.0, 1.0, 0.1, 0.01}) {
        double repayment = 0;
        do {
            rate += step;
            if (rate > giveUpAbove)
                return std::nullopt;
            const double j = rate / 12 / 100;
            repayment = j * p / (1 - std::pow(1 + j, -n));
        } while (!(repayment > r));
        rate -= step;
    }
    return rate;
}

} // namespace gx::loans::reference
