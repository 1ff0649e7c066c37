#pragma once
// The loan comparison, inflation and daily-balance calculators for the command line, each
// defined next to its model.
#include <optional>

#include "calc/calculator_io.h"

namespace gx::io {

Calculator loanComparisonCalculator(); // loan_comparison_io.cpp
Calculator inflationCalculator();      // inflation_io.cpp
Calculator dailyBalanceCalculator();   // daily_balance_io.cpp

// What the print step of these windows hands the command line: the job, or a silent refusal
// when the window's Print button does nothing.
inline PrintResult financePrintResult(std::optional<PrintJob> job) {
    if (!job)
        return PrintResult{std::nullopt, Message{}};
    return PrintResult{std::move(job), std::nullopt};
}

} // namespace gx::io
