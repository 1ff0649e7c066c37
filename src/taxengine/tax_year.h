#pragma once
// What the rules fix whatever the year: the pay periods a year. Every figure of a tax year is in
// its file (data/taxyears, read into a YearFigures); the calculators take the year they work in.
#include <string>

#include "taxengine/year_figures.h"

namespace gx {

// The year of this process (core/tax_years.h): the default year unless a command-line run chose
// another before it built anything.
const YearFigures& processYearFigures();

namespace taxyear {

// Pay periods a year used by the period calculators.
inline constexpr int kMonthsPerYear = 12;
inline constexpr int kFortnightsPerYear = 26;
inline constexpr int kWeeksPerYear = 52;
inline constexpr int kPaidDaysPerYear = 260;

// The process year's figures under their old names, for code that works in no chosen year
// (tests and benchmarks written against the default year). Each reads the year when used, so
// it holds no copy and works in any order of start-up. The rules never use these.
template <class T, T (*Get)()>
struct ProcessYearFigure {
    operator T() const { return Get(); }
};

namespace detail {
inline double firstDay() { return processYearFigures().firstDay; }
inline double lastDay() { return processYearFigures().lastDay; }
inline double firstMonthEnd() { return processYearFigures().firstMonthEnd; }
inline double daysInYear() { return processYearFigures().daysInYear; }
inline double fundAnnualCap() { return processYearFigures().fundAnnualCap; }
inline int secondaryRebateAge() { return processYearFigures().secondaryRebateAge; }
inline const char* firstDayText() { return processYearFigures().firstDayText.c_str(); }
inline const char* lastDayText() { return processYearFigures().lastDayText.c_str(); }
} // namespace detail

struct ProcessYearText {
    const char* (*get)();
    operator const char*() const { return get(); }
    operator std::string() const { return get(); }
};

inline constexpr ProcessYearFigure<double, detail::firstDay> kFirstDay{};
inline constexpr ProcessYearFigure<double, detail::lastDay> kLastDay{};
inline constexpr ProcessYearFigure<double, detail::firstMonthEnd> kFirstMonthEnd{};
inline constexpr ProcessYearFigure<double, detail::daysInYear> kDaysInYear{};
inline constexpr ProcessYearFigure<double, detail::fundAnnualCap> kFundAnnualCap{};
inline constexpr ProcessYearFigure<int, detail::secondaryRebateAge> kSecondaryRebateAge{};
inline constexpr ProcessYearText kFirstDayText{detail::firstDayText};
inline constexpr ProcessYearText kLastDayText{detail::lastDayText};

} // namespace taxyear
} // namespace gx
