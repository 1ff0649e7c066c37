#pragma once
// The program-wide loan values the loans window and the loan buster share, and the loan buster's own.
// Held by SharedState; reset() is what ResetSharedState (Initialise All) does to them.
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
    double LoanPrincipal = 0;
    double LoanPeriod = 0; // whole months, held in a double
    double LoanRate = 0;   // per cent a year
    double LoanRepayment = 0;
    double LoanSavedPrincipal = 0; // the period search's scratch copy of the principal
    std::string LoanCalcMode = "Monthly repayment";
    std::string FinChargesShown = "UP";

    // Schedule arrays, rebuilt by every schedule operation; element 0 is month (or year) 1.
    std::vector<ScheduleLine> months;
    std::vector<ScheduleLine> years;
    std::int16_t wholeYears = 0;
    std::int16_t yearRows = 0;
    std::int16_t yearKind = 0; // 1 whole years only, 2 a part year follows

    // The loan buster's inputs.
    double BusterPrincipal = 0;
    float BusterRate = 0; // per cent a year, single precision
    double BusterExtra = 0;

    // Initialise All forgets every value of both windows, the principal too; the schedule
    // arrays are rebuilt before anyone reads them, so they are left as they are.
    void reset() {
        LoanPrincipal = 0;
        LoanPeriod = 0;
        LoanRate = 0;
        LoanRepayment = 0;
        LoanSavedPrincipal = 0;
        LoanCalcMode = "Monthly repayment";
        FinChargesShown = "UP";
        BusterPrincipal = 0;
        BusterRate = 0;
        BusterExtra = 0;
    }
};

} // namespace gx
