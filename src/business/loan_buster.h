#pragma once
// Loan buster (frmLoanBuster): what an extra voluntary monthly payment does to an annuity loan.
// Its principal, rate and extra payment live in the shared state and it works on the shared
// loan repayment (LoanState), so a calculation here replaces the repayment the loans window holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "business/value_change.h"
#include "core/field_spec.h"
#include "core/message.h"
#include "core/print_choice.h"
#include "core/shared_state.h"
#include "store/report_store.h"

namespace gx {

class LoanBusterModel {
public:
    static constexpr const char* kCaption = "Loan Buster";
    static constexpr const char* kTable = "BondBust";
    static constexpr const char* kTemplate = "loanbuster.rpt";
    static constexpr const char* kPreviewTitle = "Loan Buster";

    explicit LoanBusterModel(SharedState& shared) : s_(shared), l_(shared.loan) {}

    // numPrinAmount, numPeriod, numIntRate, numXtraPay.
    static const std::vector<FieldSpec>& fields();
    // The answers to a period and a rate typed above their limits are the loans window's
    // (LoansModel::periodTooLong, LoansModel::rateTooHigh).

    // Value changes.
    void setPrincipal(double v) { change(l_.busterPrincipal, v); }
    void setPeriod(double v);
    void setRate(double v) { change(l_.busterRate, static_cast<float>(v)); }
    void setExtra(double v) { change(l_.busterExtra, v); }
    double principal() const { return l_.busterPrincipal; }
    std::int16_t period() const { return period_; }
    float rate() const { return l_.busterRate; }
    double extra() const { return l_.busterExtra; }

    // Activate and Calculate: the loan as agreed and with the extra payment (older records:
    // BBCalc).
    void activate() { calculate(); }
    void calculate();
    // The repayment that clears the principal in `months`, set as the shared repayment
    // (older records: BRPAYMENT).
    void solveRepayment(double months);
    // The principal the shared repayment repays in `months` (older records: BPAMOUNT).
    double principalRepaid(double months) const;
    // The period search on the shared repayment; sets the working period (older records: BPER).
    void solvePeriod();

    // What the two columns show after the last calculation.
    struct Display {
        double repayment = 0; // as agreed
        double totalInterest = 0;
        double totalRepayments = 0;
        double principal = 0;    // numAns1(2)
        double newPeriod = 0;    // with the extra payment
        float rate = 0;          // numAns1(3)
        double newRepayment = 0; // the repayment with the extra payment in it
        double newTotalInterest = 0;
        double newTotalRepayments = 0;
        double totalSaving = 0;
    };
    const Display& display() const { return d_; }
    double workingPeriod() const { return working_; }
    // A value changed since the last calculation: the two columns are shown blank.
    bool resultsStale() const { return stale_; }
    // What the last calculation did to the extra payment typed (empty when it kept it).
    const std::string& extraNote() const { return note_; }
    // The note's text for an extra payment typed as `typed` and held as `needed` (0: none can
    // shorten a one-month loan), the loan then running `months`.
    static std::string extraNoteText(double typed, double needed, double months);
    // The longest note (the window keeps room for it).
    static std::string longestNote();

    // Print: calculates; nothing (the focus goes to OK) without a principal; otherwise the
    // BondBust row, and the print panel shows.
    std::optional<PrintJob> print();
    bool printPanelVisible() const { return printChoice_.visible(); }
    // cmdPD / cmdVR set the destination and hide the panel; cmdPrintCancel only hides it.
    void printDirect() { printChoice_.printDirect(s_); }
    void viewReport() { printChoice_.viewReport(s_); }
    void cancelPrint() { printChoice_.hide(); }

private:
    template <class T> void change(T& field, T value) { changeValue(field, value, stale_); }

    SharedState& s_;
    LoanState& l_;
    bool stale_ = false;
    std::int16_t period_ = 0; // the period typed
    double working_ = 0;      // the search's working period
    Display d_;
    std::string note_;
    PrintChoice printChoice_;
};

} // namespace gx
