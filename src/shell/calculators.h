#pragma once
// The registry of command-line calculators: one factory per calculator, each defined next to
// its model (src/<subsystem>/<name>_io.cpp). calculators() lists them in --help order.
#include "shell/calculator_io.h"

namespace gx::io {

Calculator taxCalculator();      // src/shell/tax_io.cpp
Calculator rozuzezeCalculator(); // src/payroll/rozuzeze_io.cpp

} // namespace gx::io
