/*
 * Projects a present cost forward year by year at an inflation rate, together with what that sum
 * will still buy. Inputs and both results sit in the shared state, but the yearly list belongs to
 * the model, so a new model has none until calculate() runs. After a setter the caller must call
 * calculate(), whereas the spins and print() do so themselves. The field table supplies the limits
 * for the spins and the messages alike.
 */
#include "business/inflation.h"

#include <algorithm>
#include "business/business_charts.h"
#include "business/value_change.h"

#include "core/field_limits.h"
#include "taxengine/rounding.h"

namespace gx {

namespace {
constexpr double kMaxPeriod = 40;
// The spins stop at the limits the edits take, so a spin never lands on a figure the user could
// not type, nor wraps round to one they did not choose.
constexpr double kRateSpinStep = 0.25;
} // namespace

const std::vector<FieldSpec>& InflationModel::fields() {
    // The order matters: the messages and spins pick the period as entry 1 and the rate as entry
    // 2, and the command line numbers its inputs the same way. The lowest rate of -5 keeps the
    // divisor rate + 100 in calculate() well above 0.
    static const std::vector<FieldSpec> f = {
        {.key = "presentCost", .control = "numPresCost", .kind = FieldKind::Integer, .digits = 8, .max = 99999999},
        {.key = "period", .control = "numPeriod", .kind = FieldKind::Integer, .digits = 2, .max = kMaxPeriod},
        {.key = "rate", .control = "numInflaRate", .kind = FieldKind::Decimal, .digits = 2, .decimals = 3, .min = -5,
         .max = 40},
    };
    return f;
}

Message InflationModel::periodTooLarge() {
    const FieldSpec& period = fields()[1];
    return Message{"Incorrect Period!", "The maximum period allowed " + shortestText(period.max) + " years",
                   Message::Icon::Error, period.control};
}

Message InflationModel::rateOutOfRange() {
    const FieldSpec& rate = fields()[2];
    return Message{"Incorrect Inflation Rate!",
                   "The range of the Inflation Rate is between " + shortestText(rate.min) + "% and " +
                       shortestText(rate.max) + "%",
                   Message::Icon::Error, rate.control};
}

void InflationModel::setPresentCost(double cost) {
    changeValue(s_.finance.inflation.presentCost, static_cast<double>(roundHalfEven(cost)), stale_);
}

void InflationModel::setPeriod(double years) {
    changeValue(s_.finance.inflation.period, static_cast<double>(roundHalfEven(years)), stale_);
}

void InflationModel::setRate(double rate) { changeValue(s_.finance.inflation.rate, rate, stale_); }

void InflationModel::calculate() {
    stale_ = false;
    auto& v = s_.finance.inflation;
    double fv = v.presentCost;
    double bp = v.presentCost;
    const double rate = v.rate;
    // The list starts afresh with the present cost as year 0, so a period of 0 leaves one entry
    // and both results equal to the present cost.
    costByYear_.assign(1, fv);
    // Year by year, each year from the unrounded figures of the year before.
    for (double year = 1; year <= v.period; ++year) {
        // With 1000 at 10 per cent over 2 years the cost goes 1000, 1100, 1210.
        fv = fv + fv * rate / 100;
        // The same as dividing by 1 + rate / 100: 1000 at 10 per cent loses 10 * 1000 / 110 and
        // becomes 909.09, then 826.45.
        bp = bp - rate * bp / (rate + 100);
        costByYear_.push_back(fv);
    }
    v.futureCost = fv;
    v.buyingPower = bp;
}

bool InflationModel::spinPeriodUp() {
    auto& v = s_.finance.inflation;
    const double top = fields()[1].max;
    // Judged before the step, so going from 39 to 40 is silent and the next press beeps. A kept
    // value above the limit is brought back to it.
    const bool atLimit = v.period >= top;
    v.period = atLimit ? top : v.period + 1;
    calculate();
    return atLimit;
}

bool InflationModel::spinPeriodDown() {
    auto& v = s_.finance.inflation;
    const double bottom = fields()[1].min;
    const bool atLimit = v.period <= bottom;
    v.period = atLimit ? bottom : v.period - 1;
    calculate();
    return atLimit;
}

bool InflationModel::spinRateUp() {
    auto& v = s_.finance.inflation;
    const double top = fields()[2].max;
    const bool atLimit = v.rate >= top;
    // The last step is shortened to end on the limit: 39.9 goes to 40 and not 40.15. Quarter steps
    // are exact in binary, so -0.25 lands on exactly 0 for the test below, while -0.1 passes to
    // 0.15 without a beep.
    v.rate = atLimit ? top : std::min(v.rate + kRateSpinStep, top);
    // Reaching a rate of nothing is marked by a beep.
    const bool beep = atLimit || v.rate == 0;
    calculate();
    return beep;
}

bool InflationModel::spinRateDown() {
    auto& v = s_.finance.inflation;
    const double bottom = fields()[2].min;
    const bool atLimit = v.rate <= bottom;
    // Shortened in the same way, so -4.9 goes to -5. Passing through 0 on the way down makes no
    // beep.
    v.rate = atLimit ? bottom : std::max(v.rate - kRateSpinStep, bottom);
    calculate();
    return atLimit;
}

std::optional<PrintJob> InflationModel::print() {
    // The page shows the figures of the values beside them.
    calculate();
    const auto& v = s_.finance.inflation;
    if (v.futureCost == 0 || tooLarge())
        return std::nullopt;
    ReportRow row = {
        {"PresCost", sql::Value{v.presentCost}}, {"Period", sql::Value{v.period}},
        {"InflaRate", sql::Value{v.rate}},       {"Ans1", sql::Value{v.futureCost}},
        {"ANS2", sql::Value{v.buyingPower}},
    };
    printPanel_.show();
    PrintJob job{kTable, {row}, kTemplate, kPreviewTitle};
    // Needs the yearly list that calculate() filled at the top of this method.
    job.chart = inflationChart(*this);
    return job;
}

} // namespace gx
