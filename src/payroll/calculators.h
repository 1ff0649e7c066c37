#pragma once
// The payroll tax calculators for the command line, each defined next to its model.
#include "calc/calculator_io.h"

namespace gx::io {

Calculator annualCalculator();      // annual_io.cpp
Calculator monthlyCalculator();     // monthly_io.cpp
Calculator fortnightlyCalculator(); // fortnightly_weekly_io.cpp
Calculator weeklyCalculator();      // fortnightly_weekly_io.cpp
Calculator dailyCalculator();       // daily_io.cpp
Calculator rozuzezeCalculator();    // rozuzeze_io.cpp

} // namespace gx::io
