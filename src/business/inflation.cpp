#include "business/inflation.h"

#include "business/business_charts.h"

#include "taxengine/rounding.h"

namespace gx {

namespace {
constexpr double kMaxPeriod = 40;
// The rate spin wraps inside a narrower band than the edit allows.
constexpr double kRateSpinBottom = -5;
constexpr double kRateSpinTop = 30;
constexpr double kRateSpinStep = 0.25;
} // namespace

const std::vector<FieldSpec>& InflationModel::fields() {
    static const std::vector<FieldSpec> f = {
        {"presentCost", "numPresCost", FieldKind::Integer, 8, 0, 0, 99999999, 0, {}},
        {"period", "numPeriod", FieldKind::Integer, 2, 0, 0, kMaxPeriod, 0, {}},
        {"rate", "numInflaRate", FieldKind::Decimal, 2, 3, -5, 40, 0, {}},
    };
    return f;
}

Message InflationModel::periodTooLarge() {
    return Message{"Incorrect Period!", "The maximum period allowed 40 years", Message::Icon::Error, "numPeriod"};
}

Message InflationModel::rateOutOfRange() {
    return Message{"Incorrect Inflation Rate!", "The range of the Inflation Rate is between -5% and 40%",
                   Message::Icon::Error, "numInflaRate"};
}

void InflationModel::setPresentCost(double cost) { s_.finance.inflation.presentCost = roundHalfEven(cost); }

void InflationModel::setPeriod(double years) { s_.finance.inflation.period = roundHalfEven(years); }

void InflationModel::setRate(double rate) { s_.finance.inflation.rate = rate; }

void InflationModel::InflationCalc() {
    auto& v = s_.finance.inflation;
    double fv = v.presentCost;
    double bp = v.presentCost;
    const double rate = v.rate;
    costByYear_.assign(1, fv);
    // Year by year, unrounded, so the result is exactly what the old loop gave.
    for (double year = 1; year <= v.period; ++year) {
        fv = fv + fv * rate / 100;
        bp = bp - rate * bp / (rate + 100);
        costByYear_.push_back(fv);
    }
    v.futureCost = fv;
    v.buyingPower = bp;
}

bool InflationModel::spinPeriodUp() {
    auto& v = s_.finance.inflation;
    if (v.period != 0) {
        v.period += 1;
        if (v.period > kMaxPeriod)
            v.period = 1;
    }
    InflationCalc();
    return false;
}

bool InflationModel::spinPeriodDown() {
    auto& v = s_.finance.inflation;
    bool beep = false;
    if (v.period != 0) {
        v.period -= 1;
        if (v.period == 0) {
            beep = true;
            v.period = kMaxPeriod;
        }
    }
    InflationCalc();
    return beep;
}

bool InflationModel::spinRateUp() {
    auto& v = s_.finance.inflation;
    v.rate += kRateSpinStep;
    const bool beep = v.rate == 0;
    if (v.rate > kRateSpinTop)
        v.rate = kRateSpinBottom;
    InflationCalc();
    return beep;
}

bool InflationModel::spinRateDown() {
    auto& v = s_.finance.inflation;
    v.rate -= kRateSpinStep;
    if (v.rate < kRateSpinBottom)
        v.rate = kRateSpinTop;
    InflationCalc();
    return false;
}

std::optional<PrintJob> InflationModel::print() {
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
    job.chart = inflationChart(*this);
    return job;
}

} // namespace gx
