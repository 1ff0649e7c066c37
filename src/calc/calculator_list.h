#pragma once
// The calculator list itself (`calculators()`, `findCalculator()`, declared in calculator_io.h)
// is composed in src/app/calculator_list.cpp, the one place that names every subsystem. Each
// subsystem declares its calculators' factories in its own <subsystem>/calculators.h.
#include "calc/calculator_io.h"

namespace gx::io {

Calculator taxCalculator(); // src/calc/tax_io.cpp: the rate table on its own

} // namespace gx::io
