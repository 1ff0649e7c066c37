#pragma once
// The vehicle calculators for the command line, each defined next to its model.
#include "calc/calculator_io.h"

namespace gx::io {

Calculator companyCarCalculator();   // company_car_io.cpp
Calculator carAllowanceCalculator(); // car_allowance_io.cpp

} // namespace gx::io
