#pragma once
// The fixed figures of the tax year 1 March 2024 - 28 February 2025. Every calculator reads
// them from here; no number of the tax year is typed anywhere else.
#include <array>

namespace gx::taxyear {

struct Band {
    double lower;  // exclusive: an income equal to the lower bound belongs to the band below
    double upper;  // inclusive
    double base;   // tax on income up to the lower bound
    double rate;   // per cent
};

// Published individual rate table for the year ending 28 February 2025.
inline constexpr std::array<Band, 7> kBands{{
    {0, 237100, 0, 18},
    {237100, 370500, 42678, 26},
    {370500, 512800, 77362, 31},
    {512800, 673000, 121475, 36},
    {673000, 857900, 179147, 39},
    {857900, 1817000, 251258, 41},
    {1817000, 9999999999.0, 644489, 45},  // the upper bound is only a marker
}};

inline constexpr double kPrimaryRebate = 17235;
inline constexpr double kSecondaryRebate = 9444;  // age 65 and over
inline constexpr double kTertiaryRebate = 3145;   // age 75 and over
inline constexpr int kSecondaryRebateAge = 65;
inline constexpr int kTertiaryRebateAge = 75;

// Medical scheme fees tax credit per month.
inline constexpr int kMtcFirstTwo = 364;   // each of the first two members
inline constexpr int kMtcFurther = 246;    // each further member
inline constexpr double kAmtcFactor = 0.333;  // not one third
inline constexpr int kAmtcMinAge = 65;
inline constexpr int kAmtcMtcMultiple = 3;

// Retirement-fund deduction.
inline constexpr double kFundLimitShare = 0.275;
inline constexpr double kFundAnnualCap = 350000;

// Tax-year dates as day numbers (day 0 = 30/12/1899).
inline constexpr double kFirstDay = 45352;        // 01/03/2024
inline constexpr double kLastDay = 45716;         // 28/02/2025
inline constexpr double kFirstMonthEnd = 45382;   // 31/03/2024
inline constexpr double kDaysInYear = 365;
inline constexpr const char* kFirstDayText = "01/03/2024";
inline constexpr const char* kLastDayText = "28/02/2025";

// Pay periods a year used by the period calculators.
inline constexpr int kMonthsPerYear = 12;
inline constexpr int kFortnightsPerYear = 26;
inline constexpr int kWeeksPerYear = 52;
inline constexpr int kPaidDaysPerYear = 260;

}  // namespace gx::taxyear
