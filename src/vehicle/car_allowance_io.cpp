// `car-allowance`: the travel allowance window from the command line. Keys left out keep the
// window's values after opening in a fresh run (zeros, both costs included, the whole tax year).
#include "taxengine/day_number.h"
#include "taxengine/tax_year.h"
#include "vehicle/calculators.h"
#include "vehicle/car_allowance.h"

namespace gx::io {

namespace {

// Positions in a Row, in the order of CarAllowanceModel::fields(): the eleven amounts take 2 to
// 12, so kStartDate is 13. A field moved there but not here would be read as another one.
enum In : std::size_t {
    kRecordKept,
    kCar,
    kFirstAmount, // silgEdit1 .. silgEdit11
    kStartDate = kFirstAmount + 11,
    kEndDate,
    kIncludeFuel,
    kIncludeMaint,
};

// The order must be that of c.outputs in carAllowanceCalculator(), which names the same columns by
// position.
enum Out : std::size_t {
    kDays,
    kBusinessKm,
    kPrivateKm,
    kTotalKm,
    kFixedCost,
    kFixedRate,
    kFuelRate,
    kMaintRate,
    kTotalRate,
    kTotalRateShown,
    kDeduction,
    kTotalCosts,
    kPrivateUse,
};

// Types the values into the window in its field order and presses Calculate.
RowOutcome run(CarAllowanceModel& m, const Row& in) {
    m.load();
    const double start = in.number(kStartDate, m.year().firstDay);
    const double end = in.number(kEndDate, m.year().lastDay);
    // Checked before any value is typed in, so a wrong pair of dates changes no amount. Equal
    // dates pass and count as one day.
    if (end < start)
        return {std::nullopt, UsageError{"endDate", formatDate(end),
                                         "a dd/mm/yyyy date from " + formatDate(start) + " to " +
                                             m.year().lastDayText}};
    m.setRecordKept(in.boolean(kRecordKept, m.values().recordKept == 1));
    m.setCarName(std::string(in.text(kCar, m.values().carName)));
    for (std::size_t i = 0; i < 11; ++i) {
        const std::string control = "silgEdit" + std::to_string(i + 1);
        if (!in.has(kFirstAmount + i))
            continue;
        if (auto refusal = m.setNumber(control, in.number(kFirstAmount + i, 0)))
            return {refusal, std::nullopt};
        // Leaving each field in turn applies the window's single-payment rule. In a fresh run with
        // wear and tear 5000 and lease 3000, silgEdit10 passes while the lease is still 0; leaving
        // silgEdit11 then finds both, clears the lease and refuses the row.
        if (auto refusal = m.leaveNumber(control))
            return {refusal, std::nullopt};
    }
    m.setDate("dtCarAlStartDate", start);
    m.setDate("dtCarAlEndDate", end);
    m.setInclude("Check1", in.boolean(kIncludeFuel, m.values().includeFuel == 1));
    m.setInclude("Check2", in.boolean(kIncludeMaint, m.values().includeMaintenance == 1));
    // Reads the record-kept choice, so it has to follow setRecordKept(). Without it, a year
    // lacking the cost scale would give deemed results of zero in place of a message.
    if (auto refusal = m.yearRefusal())
        return {refusal, std::nullopt};
    m.calculate();
    return {};
}

// Both callers run checkInput() first, so the fallback to the year's first or last day is there
// for a date left out. The order can thus be refused before a model is built.
std::optional<UsageError> datesInOrder(const json& input) {
    auto day = [&](const char* key, double fallback) {
        auto d = parseDate(text(input, key, ""));
        return d ? *d : fallback;
    };
    const double start = day("startDate", processYearFigures().firstDay);
    const double end = day("endDate", processYearFigures().lastDay);
    if (end < start)
        return UsageError{"endDate", formatDate(end),
                          "a dd/mm/yyyy date from " + formatDate(start) + " to " + processYearFigures().lastDayText};
    return std::nullopt;
}

} // namespace

Calculator carAllowanceCalculator() {
    Calculator c;
    c.name = "car-allowance";
    c.summary = "Car allowance: the deduction against a travel allowance, deemed-cost or actual-cost method";
    c.inputs = CarAllowanceModel::fields();
    c.outputs = {"days",           "businessKm", "privateKm",  "totalKm",    "fixedCost",
                 "fixedRate",      "fuelRate",   "maintenanceRate", "totalRate", "totalRateShown",
                 "deduction",      "totalCosts", "privateUse"};
    c.hasName = true;
    // The specs are copied into the lambda, so c.inputs must be filled before this line, and the
    // check does not depend on the local c.
    c.validate = [specs = c.inputs](const json& input) -> std::optional<UsageError> {
        if (auto e = checkInput(input, specs))
            return e;
        return datesInOrder(input);
    };
    c.calculateRow = [](const Row& in, CalcContext& ctx, RowOut& out) -> RowOutcome {
        CarAllowanceModel m(ctx.shared);
        RowOutcome r = run(m, in);
        if (r.refusal || r.usage)
            return r;
        const auto& v = m.values();
        // The km and the deduction follow the chosen method. The rate columns come from the deemed
        // results, and total costs and private use from the actual ones, whichever was chosen.
        const bool kept = v.recordKept == 1;
        out.number(kDays, v.days);
        out.number(kBusinessKm, kept ? v.actual.business : v.deemed.business);
        out.number(kPrivateKm, kept ? v.actual.privateKm : v.deemed.privateKm);
        out.number(kTotalKm, kept ? v.actual.total : v.deemed.total);
        out.number(kFixedCost, v.deemed.fixedCost);
        out.number(kFixedRate, v.deemed.fixedRate);
        out.number(kFuelRate, v.deemed.fuelRate);
        out.number(kMaintRate, v.deemed.maintRate);
        out.number(kTotalRate, v.deemed.totalRate);
        out.number(kTotalRateShown, CarAllowanceModel::shownRate(v.deemed.totalRate));
        out.number(kDeduction, kept ? v.actual.deduction : v.deemed.deduction);
        out.number(kTotalCosts, v.actual.totalCosts);
        out.number(kPrivateUse, v.actual.privateUse);
        return {};
    };
    c.print = [](const json& input, CalcContext& ctx, int /*English only*/) -> PrintOutcome {
        json calcInput = input;
        const std::string name = text(input, "name", "");
        // The name is only for the printout and has no entry in fields(), so it is taken out
        // before the check against those specs.
        calcInput.erase("name");
        const auto& specs = CarAllowanceModel::fields();
        if (auto e = checkInput(calcInput, specs))
            return *e;
        if (auto e = datesInOrder(calcInput))
            return *e;
        Row row;
        fillRow(calcInput, specs, row);
        CarAllowanceModel m(ctx.shared);
        RowOutcome r = run(m, row);
        if (r.usage)
            return *r.usage;
        if (r.refusal)
            return PrintResult{std::nullopt, r.refusal};
        // print() recalculates and opens the print panel; viewReport() then builds the job from
        // those results.
        m.print();
        return PrintResult{m.viewReport(name), std::nullopt};
    };
    return c;
}

} // namespace gx::io
