#pragma once
// One tax year's statutory figures, as read from its file in data/taxyears (see
// docs/taxyears.md). The rules take the year they work in and read every figure from here; the
// source holds none of them.
#include <optional>
#include <string>
#include <vector>

namespace gx {

struct TaxBand {
    double lower = 0; // exclusive: an income equal to the lower bound belongs to the band below
    double upper = 0; // inclusive; the last band's is only a marker
    double base = 0;  // tax on income up to the lower bound
    double rate = 0;  // per cent
};

// Company-car fringe benefit a month, per cent of the determined value.
struct CarBenefitRates {
    double withoutPlan = 0;
    double withPlan = 0; // with a maintenance plan
};

// One row of the deemed vehicle cost scale: applies to values above the row before's `upTo` and
// up to its own. A scale whose last row is bounded lets that row take every value above it too;
// an open last row (`aboveLast`) is the band above the last bound, with figures of its own.
struct CostScaleBand {
    double upTo = 0;        // for the open row, the bound it starts above
    bool aboveLast = false; // the open top band: every value above `upTo`
    double fixedCost = 0;   // rand a year
    double fuelPerKm = 0;   // rand per km
    double maintPerKm = 0;  // rand per km
};

struct YearFigures {
    int year = 0;        // SARS's name: the calendar year in which the tax year ends
    std::string source;  // the file it was read from

    // Dates as day numbers (day 0 = 30/12/1899).
    double firstDay = 0;      // 1 March
    double lastDay = 0;       // the last day of February
    double firstMonthEnd = 0; // 31 March
    double daysInYear = 0;    // 365, or 366 when the year holds a 29 February
    std::string firstDayText; // dd/mm/yyyy
    std::string lastDayText;

    std::vector<TaxBand> bands;

    double primaryRebate = 0;
    double secondaryRebate = 0;
    double tertiaryRebate = 0;
    int secondaryRebateAge = 0;
    int tertiaryRebateAge = 0;

    // Medical scheme fees tax credit a month, whole rand.
    int mtcFirstTwo = 0; // each of the first two members
    int mtcFurther = 0;  // each further member
    double amtcFactor = 0;
    int amtcMinAge = 0;
    int amtcMtcMultiple = 0;

    double fundPercent = 0; // retirement-fund share of the income base, per cent
    double fundShare = 0;   // the same as a factor (fundPercent / 100)
    double fundAnnualCap = 0;

    // The Setup panels' starting values.
    double uifMonthlyCeiling = 0;
    double uifEmployeePercent = 0;
    double uifEmployerPercent = 0;
    double sdlPercent = 0;

    // Sections a year may lack (not yet published): the calculators that need them refuse.
    std::optional<CarBenefitRates> carBenefit;
    std::optional<std::vector<CostScaleBand>> costScale;

    // "2025 (01/03/2024 - 28/02/2025)"
    std::string label() const;
    // "2024/2025", as the payroll printouts name the year; empty for a year that was not read.
    std::string span() const;
    // The names of the sections the file marks as not published, in file order.
    std::vector<std::string> missingSections() const;
};

// The names the file gives the optional sections (used in refusals and listings).
inline constexpr const char* kCompanyCarSection = "companyCar";
inline constexpr const char* kCostScaleSection = "vehicleCostScale";

} // namespace gx
