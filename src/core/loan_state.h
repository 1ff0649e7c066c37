#pragma once
// The program-wide loan values the loans window and the loan buster share, and the loan buster's own.
// Held by SharedState; reset() is what SharedState::initialiseAll() (Initialise All) does to them.
#include <cstdint>
#include <string>
#include <vector>

namespace gx {

// One line of a repayment schedule: a month, or a year of months.
struct ScheduleLine {
    double capital = 0;
    double interest = 0;
    double balance = 0;
};

struct LoanState {
    // The loan as the loans window last left it; the loan buster works on the same repayment.
    double principal = 0;
    double period = 0; // whole months, held in a double
    double rate = 0;   // per cent a year
    double repayment = 0;
    double savedPrincipal = 0; // the period search's scratch copy of the principal
    std::string calculationMode = "Monthly repayment";
    std::string financeChargesShown = "UP";

    // Schedule arrays, rebuilt by every schedule operation; element 0 is month (or year) 1.
    std::vector<ScheduleLine> months;
    std::vector<ScheduleLine> years;
    std::int16_t wholeYears = 0;
    std::int16_t yearRows = 0;
    std::int16_t yearKind = 0; // 1 whole years only, 2 a part year follows

    // The loan buster's inputs.
    double busterPrincipal = 0;
    float busterRate = 0; // per cent a year, single precision
    double busterExtra = 0;

    // Initialise All forgets every value of both windows, the principal too; the schedule
    // arrays are rebuilt before anyone reads them, so they are left as they are.
    void reset() {
        principal = 0;
        period = 0;
        rate = 0;
        repayment = 0;
        savedPrincipal = 0;
        calculationMode = "Monthly repayment";
        financeChargesShown = "UP";
        busterPrincipal = 0;
        busterRate = 0;
        busterExtra = 0;
    }
};

} // namespace gx
