#pragma once
// The process-wide state every window shares. One instance, owned by the application (or by
// one command-line run) and handed to the models that need it; never a global.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/finance_state.h"
#include "core/loan_state.h"
#include "core/tax_years.h"
#include "core/vehicle_state.h"
#include "taxengine/tax_table.h"

namespace gx {

// RozuzEze keeps its inputs and results here rather than in its window.
struct RozuzEzeState {
    std::int16_t age = 0;
    double printedIncome = 0;
    double primaryRebate = 0;
    double additionalRebate = 0;
    double rebate = 0;
    double totalTax = 0;
    double taxCommitment = 0;
    double averageRateBefore = 0;
    double averageRateAfter = 0;
};

// What was typed into a salary-package window, kept while the window is closed (as the loans,
// company-car and daily-balance windows keep theirs) until Initialise All.
struct PackageInputs {
    int age = 0;
    double target = 0, targetCC = 0;
    double companyCar = 0, companyCarCost = 0, travelAllowance = 0;
    double medical = 0, employerMedical = 0, medicalDeduction = 0;
    int beneficiaries = 0;
    double otherFringeBenefits = 0, employeeFundAmount = 0, employerFundAmount = 0;
    std::array<std::string, 4> otherDescription{};
    std::array<double, 4> otherAmount{}, otherAmountCC{};
};

class SharedState {
public:
    std::string reportStorePath;
    std::string settingsStorePath;
    std::int16_t printDestination = 0;  // 1 printer, 0 preview window
    std::optional<bool> disclaimerAccepted;
    double webNumber = 0;
    TaxBandResult tax;  // work area of fillTaxOnAnnualIncome
    RozuzEzeState rozuzeze;
    VehicleState vehicle;
    LoanState loan;
    FinanceState finance;
    std::map<std::string, PackageInputs> packages; // by window name (frmGrossupMon ...)
    // The tax year a calculator opened now works in (the main window's choice; --year on the
    // command line). A model takes it when it is made and keeps it while it lives.
    YearPtr year = processYear();
    // The windows have said that the settings store holds the delivered settings in place of a
    // replaced one: said once a run, not again by every window that opens (windowNotice).
    bool deliveredSettingsSaid = false;

    // Back to the initial values (every calculator's inputs and results, the RozuzEze ones and
    // the taxable income it shows too), except the store paths, printDestination and
    // disclaimerAccepted.
    void initialiseAll(); // ResetSharedState in older records
};

}  // namespace gx
