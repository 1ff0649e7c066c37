#pragma once
// The loans and loan-buster calculators for the command line, each defined next to its model.
#include "calc/calculator_io.h"

namespace gx::io {

Calculator loansCalculator();      // loans_io.cpp
Calculator loanBusterCalculator(); // loan_buster_io.cpp

} // namespace gx::io
