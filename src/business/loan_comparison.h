#pragma once
// Loan comparison (frmLoanComp): one bond amount at one rate over six terms, 5 to 30 years.
// The amount and rate are program-wide (FinanceState); the six rows belong to the window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/field_spec.h"
#include "core/message.h"
#include "core/print_choice.h"
#include "core/shared_state.h"
#include "store/report_store.h"

namespace gx {

class LoanComparisonModel {
public:
    static constexpr const char* kCaption = "Loan Comparison";
    static constexpr const char* kTable = "BondComp";
    static constexpr const char* kTemplate = "LoanComparison.rpt";
    static constexpr const char* kPreviewTitle = "Loan Comparison";
    static constexpr int kTermCount = 6;

    // numBAmt amount, numIntRate rate.
    static const std::vector<FieldSpec>& fields();
    // numIntRate refused a rate above its limit.
    static Message rateTooHigh();

    struct Term {
        std::string label; // "5 yrs." .. "30 yrs."
        std::int16_t months = 0;
        double repayment = 0;
        double totalInterest = 0;
        double totalPaid = 0;
    };

    explicit LoanComparisonModel(SharedState& shared);

    double amount() const { return s_.finance.comparisonAmount; }
    float rate() const { return s_.finance.comparisonRate; }
    void setAmount(double amount);
    void setRate(double rate); // held in single precision

    // Activate and Calculate both run this (older records: CompareTerms).
    void calculate();
    // A value changed since the last calculation: the terms are shown blank.
    bool resultsStale() const { return stale_; }
    const std::array<Term, kTermCount>& terms() const { return terms_; }

    // The monthly repayment of `amount` over n months at j a month (the annuity formula of
    // loans_search.h); 0 when the amount or j is 0 (older records: BCPayCalc).
    static double monthlyRepayment(double j, double amount, int n);

    // cmdPrint: calculates, then the BondComp row and the print panel shown, or nothing
    // (focus to cmdOK) while the amount or the rate is not above 0.
    std::optional<PrintJob> print();
    PrintChoice& printPanel() { return printPanel_; }

private:
    SharedState& s_;
    std::array<Term, kTermCount> terms_{};
    bool stale_ = false;
    PrintChoice printPanel_;
};

} // namespace gx
