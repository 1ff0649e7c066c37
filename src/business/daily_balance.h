#pragma once
// Daily balance (frmDayBal): simple interest on a capital between two dates, actual days over a
// 365-day year. Capital, rate and dates live in the shared state (FinanceState::dailyBalance);
// the window keeps the last days and interest for printing, and whether each date edit shows
// a date.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/print_choice.h"
#include "core/field_spec.h"
#include "core/message.h"
#include "core/shared_state.h"
#include "store/report_store.h"

namespace gx {

class DailyBalanceModel {
public:
    static constexpr const char* kCaption = "Daily Balance";
    static constexpr const char* kTable = "DailyBal";
    static constexpr const char* kTemplate = "DayBal.rpt";
    static constexpr const char* kPreviewTitle = "Daily Balance Calculation";
    // The most days between the two dates the edits let through.
    static constexpr std::int32_t kMaxSpan = 10960;
    // 03/01/1800: a kept date before this (the unset mark) leaves its edit empty.
    static constexpr std::int32_t kFirstShownDay = -36520;
    // 31/12/9999, the last date the edits take.
    static constexpr std::int32_t kLastDay = 2958465;
    // The rate edit's limit; the rate spin wraps between the step and this.
    static constexpr double kRateSpinTop = 40;

    // numCapAmount, dtStartDate, dtEndDate, numIntRate.
    static const std::vector<FieldSpec>& fields();

    static Message invalidDate(const std::string& control);
    // dateText: the text of the other date edit.
    static Message endTooLate(const std::string& startText);
    static Message startTooEarly(const std::string& endText);
    static Message rateTooHigh();

    explicit DailyBalanceModel(SharedState& shared) : s_(shared) {}

    const FinanceState::DailyBalance& values() const { return s_.finance.dailyBalance; }
    void setCapital(double capital); // held in single precision
    void setRate(double rate);       // held in single precision
    void setStartDate(std::int32_t day);
    void setEndDate(std::int32_t day);
    // The date edit was emptied: it holds no date, the kept day number stays.
    void clearStartDate() { startShown_ = false; }
    void clearEndDate() { endShown_ = false; }
    bool startShown() const { return startShown_; }
    bool endShown() const { return endShown_; }

    // The earliest and latest date each edit takes when it gets the focus (day numbers).
    std::pair<std::int32_t, std::int32_t> startRange() const;
    std::pair<std::int32_t, std::int32_t> endRange() const;
    static std::pair<std::int32_t, std::int32_t> endRangeAfter(std::int32_t start);

    // Window activation: the edits show the kept dates from 03/01/1800 on; then calculate().
    void activate();
    // cmdCalculate: calculateInterest() when both date edits hold a date. Returns whether it ran.
    bool calculate();
    // The days between the dates and the simple interest on them (older records: DayBalCalc).
    void calculateInterest();
    // A value changed since the last calculation: the days and interest are shown blank.
    bool resultsStale() const { return stale_; }
    std::int32_t days() const { return days_; }
    float interest() const { return interest_; }

    // spDate: the end date a day on or back (not before the start date, nor past the last
    // date the end edit takes; never the other way), when both date edits hold a date; then
    // calculateInterest(). Returns whether it ran.
    bool spinDateUp();
    bool spinDateDown();
    // spRate: nothing while the rate is 0. Return true when the step sounds a beep. The window
    // then puts the focus on cmdOK.
    bool spinRateUp();
    bool spinRateDown();

    // cmdPrint: calculates, then the DailyBal row and the print panel shown, or nothing (focus
    // to cmdOK) when it cannot calculate, or the interest or the days are not above 0.
    std::optional<PrintJob> print();
    PrintChoice& printPanel() { return printPanel_; }

private:
    SharedState& s_;
    bool startShown_ = false;
    bool endShown_ = false;
    std::int32_t days_ = 0;
    float interest_ = 0;
    bool stale_ = false;
    PrintChoice printPanel_;
};

} // namespace gx
