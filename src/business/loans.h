#pragma once
// Loans (frmLoans): an annuity loan solved for one of repayment, principal, period or rate, its
// totals and its schedule by month or by year, and its printout. The loan itself lives in the
// shared state (LoanState), so it outlives the window; the window keeps only its print choices.
#include <array>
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

// What printout() hands to the runner: the Loans row (which names the template), and, when the
// schedule is included, the Amort rows, written after it.
struct LoanPrintout {
    PrintJob loans;
    std::optional<PrintJob> schedule;
};

class LoansModel {
public:
    static constexpr const char* kCaption = "Loans";
    static constexpr const char* kLoansTable = "Loans";
    static constexpr const char* kAmortTable = "Amort";
    static constexpr const char* kErrorMarker = "   Error";
    // The four quantities, in the order of the options optLoanCalc(0) .. optLoanCalc(3).
    static constexpr std::array<const char*, 4> kModes = {"Monthly repayment", "Principal amount",
                                                          "Repayment period", "Interest rate"};
    enum Quantity { Repayment = 0, Principal = 1, Period = 2, InterestRate = 3 };

    explicit LoansModel(SharedState& shared) : s_(shared), l_(shared.loan) {}

    // numPrinAmount, numPeriod, numIntRate, numMonRePay.
    static const std::vector<FieldSpec>& fields();
    static const FieldSpec& field(Quantity q);
    // The answers to a period and a rate typed above their fields' limits.
    static Message periodTooLong();
    static Message rateTooHigh();

    // Activate: the mode shows and the loan is solved again.
    void activate() { calculate(); }

    // The mode options. An unknown mode text counts as the first.
    Quantity mode() const;
    const std::string& modeText() const { return l_.calculationMode; }
    void chooseMode(Quantity q);
    // The control of the quantity being solved (yellow, read-only) and where the focus goes
    // after an option click.
    static std::string control(Quantity q);
    std::string solvedControl() const { return control(mode()); }
    std::string focusAfterModeChoice() const;

    // Value changes go straight into the shared loan.
    void setPrincipal(double v) { change(l_.principal, v); }
    void setPeriod(double v);
    void setRate(double v) { change(l_.rate, v); }
    void setRepayment(double v) { change(l_.repayment, v); }
    // A value changed since the last Calculate: the totals are shown blank.
    bool resultsStale() const { return stale_; }
    // The solved field holds a result of the last Calculate that its inputs no longer give: shown
    // blank like the totals. After a mode choice the field solved is another one, and what it
    // shows is a value typed or kept, not a result.
    bool solvedStale() const { return stale_ && !modeChosen_; }
    double principal() const { return l_.principal; }
    double period() const { return l_.period; }
    double rate() const { return l_.rate; }
    double repayment() const { return l_.repayment; }

    // Calculate: solves the quantity of the mode (older records: LoanCalc).
    void calculate();
    // The quantity of the mode, from the other three (older records: RPAYMENT, PAMOUNT, PER,
    // Rate). The period and rate are the searches of loans_search.h.
    void solveRepayment();
    void solvePrincipal();
    void solvePeriod();
    void solveRate();
    bool rateError() const { return rateError_; } // the "   Error" box shows
    // While the rate is in error: why, told beside the box. Nothing is built from such a rate.
    std::optional<Message> rateErrorMessage() const;
    // What the last Calculate did to a typed value it replaced (empty when it kept it).
    const std::string& adjustmentNote() const { return note_; }
    // The note's text for a repayment adjusted so that `months` repay the loan.
    static std::string adjustmentNoteText(double typed, double adjusted, double months);
    // The longest texts the note beside the figures can hold (the window keeps room for them).
    static std::vector<std::string> longestNotes();
    // An amount in a sentence: the grid's form, with a 0 before the point ("0.00", not ".00").
    static std::string noteAmount(double v);

    // Fin. charges: shows or hides the totals.
    void toggleTotals();
    bool totalsShown() const { return l_.financeChargesShown == "DOWN"; }
    double totalInterest() const { return l_.repayment * l_.period - l_.principal; }
    double totalRepayments() const { return l_.repayment * l_.period; }
    // The totals have a loan to be worked from (no value missing, no rate in error).
    bool totalsAvailable() const;

    // The schedules. False when nothing is shown (the focus then goes to numPrinAmount).
    bool monthlySchedule();
    // The annual grid needs at least 13 months; the printout does not (older records:
    // CalcAnnAmort).
    bool annualSchedule(bool needThirteenMonths = true);
    const std::vector<ScheduleLine>& months() const { return l_.months; }
    const std::vector<ScheduleLine>& years() const { return l_.years; }

    // The grid's texts.
    static std::array<const char*, 4> monthHeaders();
    static std::array<const char*, 4> yearHeaders();
    // "# ### ### ###.00": groups of three separated by spaces, two decimals, no digit forced
    // before the point.
    static std::string formatAmount(double v);
    // "##": the month or year number, nothing for 0.
    static std::string formatNumber(int v);

    // The print panel.
    bool printPanelVisible() const { return printChoice_.visible(); }
    void showPrintPanel() { printChoice_.show(); }
    // Print: Calculate first; a rate in error refuses the panel with its reason.
    std::optional<Message> openPrintPanel();
    void cancelPrint() { printChoice_.hide(); }
    void setIncludeSchedule(bool include);
    bool includeSchedule() const { return include_; }
    // 1 by month, 2 by year; the options are enabled only while the schedule is included.
    void setScheduleKind(int kind) { kind_ = kind; }
    int scheduleKind() const { return kind_; }
    // cmdPD / cmdVR: Calculate first; nothing more (the panel stays) when a loan value is 0.
    std::optional<LoanPrintout> printDirect() { return printTo(PrintTo::Printer); }
    std::optional<LoanPrintout> viewReport() { return printTo(PrintTo::Preview); }
    // The print step itself: nothing when a loan value is 0 (older records: LoanPrint).
    std::optional<LoanPrintout> printout();

private:
    template <class T> void change(T& field, T value) { changeValue(field, value, stale_); }
    bool anyZero() const;
    bool rateRefused() const; // the rate search stopped past the rate's limit, or such a rate is held
    void fillMonths();
    std::optional<LoanPrintout> printTo(PrintTo destination);

    SharedState& s_;
    LoanState& l_;
    bool rateError_ = false;
    bool stale_ = false;
    bool modeChosen_ = false; // another mode was chosen since the last Calculate
    std::string note_;
    PrintChoice printChoice_;
    bool include_ = false;
    int kind_ = 2;
};

} // namespace gx
