#include "business/daily_balance.h"

#include <algorithm>

#include "business/value_change.h"
#include "core/field_limits.h"

namespace gx {

const std::vector<FieldSpec>& DailyBalanceModel::fields() {
    // The capital has no range: a negative capital is taken (its interest is shown, not printed).
    static const std::vector<FieldSpec> f = {
        {.key = "capital", .control = "numCapAmount", .kind = FieldKind::Decimal, .digits = 9, .decimals = 2},
        {.key = "startDate", .control = "dtStartDate", .kind = FieldKind::Date, .min = kFirstShownDay,
         .max = kLastDay},
        {.key = "endDate", .control = "dtEndDate", .kind = FieldKind::Date, .min = kFirstShownDay, .max = kLastDay},
        {.key = "rate", .control = "numIntRate", .kind = FieldKind::Decimal, .digits = 2, .decimals = 3,
         .max = kRateSpinTop},
    };
    return f;
}

Message DailyBalanceModel::invalidDate(const std::string& control) {
    return Message{"INVALID DATE", "The date entered is invalid please enter a valid date.", Message::Icon::Error,
                   control};
}

Message DailyBalanceModel::endTooLate(const std::string& startText) {
    return Message{"DATE OUT OF RANGE", "The date entered is more than 30 years(360 months) after " + startText + ".",
                   Message::Icon::Error, "dtEndDate"};
}

Message DailyBalanceModel::startTooEarly(const std::string& endText) {
    return Message{"DATE OUT OF RANGE", "The date entered is more than 30 years(360 months) before " + endText + ".",
                   Message::Icon::Error, "dtStartDate"};
}

Message DailyBalanceModel::rateTooHigh() {
    const FieldSpec& rate = fields()[3];
    return Message{"Incorrect Interest Rate!", "The maximum Interest Rate allowed is " + shortestText(rate.max) + "%",
                   Message::Icon::Error, rate.control};
}

void DailyBalanceModel::setCapital(double capital) {
    changeValue(s_.finance.dailyBalance.capital, static_cast<float>(capital), stale_);
}

void DailyBalanceModel::setRate(double rate) { changeValue(s_.finance.dailyBalance.rate, static_cast<float>(rate), stale_); }

void DailyBalanceModel::setStartDate(std::int32_t day) {
    changeValue(s_.finance.dailyBalance.startDate, day, stale_);
    startShown_ = true;
}

void DailyBalanceModel::setEndDate(std::int32_t day) {
    changeValue(s_.finance.dailyBalance.endDate, day, stale_);
    endShown_ = true;
}

std::pair<std::int32_t, std::int32_t> DailyBalanceModel::startRange() const {
    const std::int32_t end = s_.finance.dailyBalance.endDate;
    if (end > 0)
        return {std::max(end - kMaxSpan, kFirstShownDay), std::max(end - 1, kFirstShownDay)};
    return {kFirstShownDay, kLastDay};
}

std::pair<std::int32_t, std::int32_t> DailyBalanceModel::endRangeAfter(std::int32_t start) {
    if (start > 0)
        return {start, std::min(start + kMaxSpan, kLastDay)};
    return {kFirstShownDay, kLastDay};
}

std::pair<std::int32_t, std::int32_t> DailyBalanceModel::endRange() const {
    return endRangeAfter(s_.finance.dailyBalance.startDate);
}

void DailyBalanceModel::activate() {
    startShown_ = s_.finance.dailyBalance.startDate >= kFirstShownDay;
    endShown_ = s_.finance.dailyBalance.endDate >= kFirstShownDay;
    calculate();
}

bool DailyBalanceModel::calculate() {
    if (!startShown_ || !endShown_)
        return false;
    calculateInterest();
    return true;
}

void DailyBalanceModel::calculateInterest() {
    stale_ = false;
    const auto& v = s_.finance.dailyBalance;
    days_ = v.endDate - v.startDate;
    // Worked out in double from the single-precision capital and rate, left to right, and kept
    // in single precision.
    interest_ = static_cast<float>(static_cast<double>(v.capital) * static_cast<double>(v.rate) / 100 * days_ / 365);
}

bool DailyBalanceModel::spinDateUp() {
    if (!startShown_ || !endShown_)
        return false;
    auto& v = s_.finance.dailyBalance;
    // A day on, up to the last date the end edit takes; an end date already at or past it
    // stays where it is (a start date before 1900 lets the end lie far beyond the longest span,
    // and a spin up must never move it back).
    if (v.endDate < endRange().second)
        ++v.endDate;
    calculateInterest();
    return true;
}

bool DailyBalanceModel::spinDateDown() {
    if (!startShown_ || !endShown_)
        return false;
    auto& v = s_.finance.dailyBalance;
    // A day back, never before the start date; an end date already on or before it stays (an
    // end date before 1900 may lie before the start, and a spin down must never move it on).
    if (v.endDate > v.startDate)
        --v.endDate;
    calculateInterest();
    return true;
}

bool DailyBalanceModel::spinRateUp() {
    auto& v = s_.finance.dailyBalance;
    if (v.rate == 0)
        return false;
    v.rate = static_cast<float>(v.rate + v.rateStep);
    if (v.rate > kRateSpinTop)
        v.rate = static_cast<float>(v.rateStep);
    calculate();
    return false;
}

bool DailyBalanceModel::spinRateDown() {
    auto& v = s_.finance.dailyBalance;
    if (v.rate == 0)
        return false;
    v.rate = static_cast<float>(v.rate - v.rateStep);
    bool beep = false;
    // A rate below one step would go to 0 or under: the field takes no negative rate.
    if (v.rate <= 0) {
        beep = true;
        v.rate = static_cast<float>(kRateSpinTop);
    }
    calculate();
    return beep;
}

std::optional<PrintJob> DailyBalanceModel::print() {
    // The page shows the interest of the values beside it.
    if (!calculate())
        return std::nullopt;
    if (!(interest_ > 0) || days_ <= 0)
        return std::nullopt;
    const auto& v = s_.finance.dailyBalance;
    ReportRow row = {
        {"CapAmount", sql::Value{static_cast<double>(v.capital)}},
        {"StartDate", sql::Value{static_cast<std::int64_t>(v.startDate)}},
        {"EndDate", sql::Value{static_cast<std::int64_t>(v.endDate)}},
        {"IntRate", sql::Value{static_cast<double>(v.rate)}},
        {"ANS1", sql::Value{static_cast<double>(interest_)}},
        {"ANS2", sql::Value{static_cast<std::int64_t>(days_)}},
    };
    printPanel_.show();
    return PrintJob{kTable, {row}, kTemplate, kPreviewTitle};
}

} // namespace gx
