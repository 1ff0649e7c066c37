#pragma once
// Inflation projections (frmInflation): what a present cost will cost after some years at a
// yearly inflation rate, and what it will then buy in today's money. Inputs and results live
// in the shared state (FinanceState::inflation); the window holds nothing.
#include <optional>
#include <vector>

#include "core/print_choice.h"
#include "core/field_spec.h"
#include "core/message.h"
#include "core/shared_state.h"
#include "store/report_store.h"

namespace gx {

class InflationModel {
public:
    static constexpr const char* kCaption = "Inflation";
    static constexpr const char* kTable = "Inflation";
    static constexpr const char* kTemplate = "Inflatin.rpt";
    static constexpr const char* kPreviewTitle =
        "Inflation - To export printout click on the suitcase button or goto Help";
    static constexpr const char* kTooLargeText = "Amount too large to display";
    // A future cost above this is not shown and cannot be printed.
    static constexpr double kLargestShown = 9999999999.0;

    // numPresCost, numPeriod, numInflaRate.
    static const std::vector<FieldSpec>& fields();
    static Message periodTooLarge(); // numPeriod refused a value above its limit
    static Message rateOutOfRange(); // numInflaRate refused a value outside its range

    explicit InflationModel(SharedState& shared) : s_(shared) {}

    const FinanceState::Inflation& values() const { return s_.finance.inflation; }
    void setPresentCost(double cost); // kept as a whole number
    void setPeriod(double years);     // kept as a whole number
    void setRate(double rate);

    // Calculate, each activation and each spin step (older records: InflationCalc).
    void calculate();
    // A value changed since the last calculation: the results are shown blank.
    bool resultsStale() const { return stale_; }
    // The future cost is replaced by kTooLargeText.
    bool tooLarge() const { return s_.finance.inflation.futureCost > kLargestShown; }
    // The cost at the start and after each year of the last calculation (for the picture).
    const std::vector<double>& costByYear() const { return costByYear_; }

    // The spin steps (spPeriod, spInflation). Each returns true when it sounds a beep; each
    // recalculates afterwards, even where the step itself changed nothing (the period at 0),
    // and the window then puts the focus on cmdOK.
    bool spinPeriodUp();
    bool spinPeriodDown();
    bool spinRateUp();
    bool spinRateDown();

    // cmdPrint: calculates, then the Inflation row and the print panel shown, or nothing (focus
    // to cmdOK) when the future cost is 0 or too large.
    std::optional<PrintJob> print();
    PrintChoice& printPanel() { return printPanel_; }

private:
    SharedState& s_;
    PrintChoice printPanel_;
    bool stale_ = false;
    std::vector<double> costByYear_;
};

} // namespace gx
