#pragma once
// The loan comparison, inflation and daily-balance values that outlive their windows.
// Held by SharedState; reset() is what SharedState::initialiseAll() (Initialise All) does to them.
#include <cstdint>

namespace gx {

// 01/01/1800: the daily balance's mark for a date not yet given.
inline constexpr std::int32_t kUnsetDayNumber = -36522;

struct FinanceState {
    // Loan comparison.
    double comparisonAmount = 0;
    float comparisonRate = 0;  // per cent a year, single precision

    // Inflation projections.
    struct Inflation {
        double presentCost = 0; // whole rand
        double period = 0;      // whole years
        double rate = 0;        // per cent a year
        double futureCost = 0;
        double buyingPower = 0;
    } inflation;

    // Daily balance.
    struct DailyBalance {
        float capital = 0;
        float rate = 0; // per cent a year
        std::int32_t startDate = kUnsetDayNumber;
        std::int32_t endDate = kUnsetDayNumber;
        double rateStep = 0.25;
    } dailyBalance;

    void reset() { *this = FinanceState{}; }
};

} // namespace gx
