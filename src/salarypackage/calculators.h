#pragma once
// The salary-package calculators for the command line (salary_package_io.cpp).
#include "calc/calculator_io.h"

namespace gx::io {

Calculator grossupMonthlyCalculator(); // frmGrossupMon: net to gross
Calculator grossupAnnualCalculator();  // frmGrossupAnn
Calculator forwardMonthlyCalculator(); // frmFTaxMon: package to net
Calculator forwardAnnualCalculator();  // frmFTaxAnn

} // namespace gx::io
