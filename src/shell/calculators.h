#pragma once
// The registry of command-line calculators: one factory per calculator, each defined next to
// its model (src/<subsystem>/<name>_io.cpp). calculators() lists them in --help order.
#include "shell/calculator_io.h"

namespace gx::io {

Calculator taxCalculator();      // src/shell/tax_io.cpp
Calculator annualCalculator();      // src/payroll/annual_io.cpp
Calculator monthlyCalculator();     // src/payroll/monthly_io.cpp
Calculator fortnightlyCalculator(); // src/payroll/fortnightly_weekly_io.cpp
Calculator weeklyCalculator();      // src/payroll/fortnightly_weekly_io.cpp
Calculator dailyCalculator();       // src/payroll/daily_io.cpp
Calculator rozuzezeCalculator(); // src/payroll/rozuzeze_io.cpp

} // namespace gx::io
