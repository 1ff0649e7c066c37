/*
 * Works out the deduction against a travel allowance in two ways: a rate per km from the year's
 * cost scale, or the business share of the costs entered. The setters write amounts to the shared
 * state and dates to the model, and a changed one marks the results stale. calculate() then counts
 * the days and fills the results of the chosen method, both taking their km from kilometreSplit().
 * load() must run first, as it sets the dates. printJob() reads stored results without
 * recalculating, so print() comes before either print choice.
 */
#include "vehicle/car_allowance.h"

#include <cmath>

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_year.h"
#include "vehicle/car_allowance_rules.h"
#include "vehicle/cost_scale.h"
#include "vehicle/date_message.h"

namespace gx {

namespace {

constexpr const char* kCostCaptions[] = {"lblCost(6)", "lblCost(7)", "lblCost(8)",
                                         "lblCost(9)", "lblCost(10)", "lblCost(11)"};
constexpr const char* kCostRands[] = {"lblCostR(6)", "lblCostR(7)", "lblCostR(8)",
                                      "lblCostR(9)", "lblCostR(10)", "lblCostR(11)"};

std::string editName(int i) { return "silgEdit" + std::to_string(i); }

} // namespace

// Rounds down, also below zero: -1.005 gives -1.01. Binary products can fall short: 0.29 * 100 is
// 28.999..., whose floor is 28, and the first test lifts k to 29 because 29 / 100 is not above
// 0.29.
double trunc2(double x) {
    double k = std::floor(x * 100);
    // x * 100 may land a hair off the exact product; keep k / 100 the largest multiple not above x.
    if ((k + 1) / 100 <= x)
        k += 1;
    else if (k / 100 > x)
        k -= 1;
    return k / 100;
}

// Later rules overwrite earlier ones, so their order decides the result. A log-book figure above 0
// ends as the business km whatever the other rules gave: 20000 km with 5000 in the log book leaves
// 15000 private. yearDays is a divisor and must not be 0.
KmSplit kilometreSplit(double close, double open, double days, double businessIn, double yearDays) {
    KmSplit s;
    const double t = close - open;
    s.total = t;
    double business = 0, priv = 0;
    // 1
    if (t > caralloc::kDeemedCeilingKm) {
        // Above the ceiling the deemed business km are fixed and each further km is private. Only
        // the private km are cut to two decimals, so in a part year the two can add up to slightly
        // less than the total.
        business = days * caralloc::kDeemedBusinessKm / yearDays;
        priv = trunc2(t - business);
        if (businessIn > 0) {
            business = businessIn;
            priv = t - businessIn;
        }
    } else {
        // Up to the ceiling the private km come first and business gets the rest; a distance
        // shorter than the private share is all private.
        priv = trunc2(days * caralloc::kDeemedPrivateKm / yearDays);
        if (priv > t) {
            business = 0;
            priv = t;
        } else {
            business = t - priv;
        }
    }
    // 2
    if (t < caralloc::kDeemedPrivateKm) {
        business = 0;
        priv = t;
        if (businessIn > 0) {
            business = businessIn;
            priv = t - businessIn;
        }
    }
    // 3
    if (businessIn > 0) {
        business = businessIn;
        priv = t - businessIn;
    }
    // 4
    if (days < yearDays && t < caralloc::kDeemedCeilingKm + 1) {
        // The ceiling and private km for the days covered: 73 of 365 days give one fifth of each.
        // Past the scaled ceiling business stops at o - r and the excess is private; otherwise
        // private takes r first. Longer distances keep the scaled split of rule 1.
        const double o = days * caralloc::kDeemedCeilingKm / yearDays;
        const double r = days * caralloc::kDeemedPrivateKm / yearDays;
        if (t > o) {
            business = trunc2(o - r);
            priv = t - business;
        } else {
            priv = trunc2(r);
            if (priv > t) {
                priv = t;
                business = 0;
            } else {
                business = t - priv;
            }
        }
    }
    // 5
    if (businessIn > 0) {
        // Rule 4 may have replaced the log-book figure in a part year, so this puts it back; it is
        // not a mere repeat of rule 3.
        business = businessIn;
        priv = t - businessIn;
    }
    s.business = business;
    s.privateKm = priv;
    return s;
}

// The order matters: the In enum in car_allowance_io.cpp finds a value by its position in this
// list, so a field added or moved here must be added or moved there too.
const std::vector<FieldSpec>& CarAllowanceModel::fields(const YearFigures& year) {
    return perYearDates<std::vector<FieldSpec>>(year, [](const YearFigures& y) -> std::vector<FieldSpec> {
        auto whole = [](const char* key, const std::string& control) {
            return FieldSpec{
                .key = key, .control = control, .kind = FieldKind::Integer, .digits = 8, .max = 9999999};
        };
        auto date = [&y](const char* key, const char* control) {
            return FieldSpec{
                .key = key, .control = control, .kind = FieldKind::Date, .min = y.firstDay, .max = y.lastDay};
        };
        return std::vector<FieldSpec>{
            {.key = "recordKept", .control = "Option4", .kind = FieldKind::Boolean},
            {.key = "car", .control = "Text1", .kind = FieldKind::Text, .maxLength = 25},
            whole("vehicleValue", editName(1)),
            whole("allowance", editName(2)),
            whole("closeKm", editName(3)),
            whole("openKm", editName(4)),
            whole("businessKm", editName(5)),
            whole("fuelOil", editName(6)),
            whole("repairs", editName(7)),
            whole("insuranceLicence", editName(8)),
            whole("otherExpenses", editName(9)),
            whole("wearAndTear", editName(10)),
            whole("lease", editName(11)),
            date("startDate", "dtCarAlStartDate"),
            date("endDate", "dtCarAlEndDate"),
            {.key = "includeFuel", .control = "Check1", .kind = FieldKind::Boolean},
            {.key = "includeMaintenance", .control = "Check2", .kind = FieldKind::Boolean},
        };
    });
}

// Only the deemed method reads the cost scale, so kept records need no refusal. calculate() does
// not call this; a caller that wants the message has to ask for it.
std::optional<Message> CarAllowanceModel::yearRefusal() const {
    if (values().recordKept != 0 || year().costScale)
        return std::nullopt;
    return Message{kCaption, missingSectionText(year(), kCostScaleSection, "vehicle cost scale figures"),
                   Message::Icon::Warning, {}};
}

const FieldSpec& CarAllowanceModel::daysField() {
    // 366: a tax year that holds a 29 February.
    static const FieldSpec f{
        .key = "days", .control = "silgEdit12", .kind = FieldKind::Integer, .digits = 3, .max = 366};
    return f;
}

// Position i - 1 belongs to silgEdit i, so the array must follow the control numbers. The pointer
// leads into the shared state, and writing through it changes the stored value at once. Other
// names give nullptr.
double* CarAllowanceModel::slot(const std::string& control) {
    auto& x = v();
    double* slots[] = {&x.vehicleValue, &x.allowance,   &x.closingKm, &x.openingKm,
                       &x.businessKm,   &x.fuelOil,     &x.repairs,   &x.insuranceLicence,
                       &x.otherCosts,   &x.wearAndTear, &x.lease,     &x.days};
    for (int i = 1; i <= 12; ++i)
        if (control == editName(i))
            return slots[i - 1];
    return nullptr;
}

double CarAllowanceModel::number(const std::string& control) const {
    const double* p = const_cast<CarAllowanceModel*>(this)->slot(control);
    return p ? *p : 0;
}

// The dates are set before calculate(), which counts the days from them. The amounts are not
// reset, so it works on whatever the shared state holds.
void CarAllowanceModel::load() {
    startDate_ = year().firstDay;
    endDate_ = year().lastDay;
    startMin_ = year().firstDay;
    startMax_ = year().lastDay;
    endMin_ = year().firstDay;
    endMax_ = year().lastDay;
    layout();
    calculate();
}

void CarAllowanceModel::setRecordKept(bool kept) {
    v().recordKept = kept ? 1 : 0;
    layout();
}

// A control without an entry in enabled_ counts as enabled. silgEdit1 is never disabled: the
// deemed method needs the vehicle value, and so does the actual one when no km are given.
void CarAllowanceModel::layout() {
    const bool kept = v().recordKept == 1;
    if (kept) {
        for (const char* c : {"lblPeriod", "lblStartDate", "lblEndDate", "dtCarAlStartDate", "dtCarAlEndDate"})
            enabled_[c] = false;
        for (int i = 0; i < 6; ++i) {
            enabled_[kCostCaptions[i]] = true;
            enabled_[kCostRands[i]] = true;
        }
        for (int i = 2; i <= 11; ++i)
            enabled_[editName(i)] = true;
    } else {
        for (const char* c : {"lblVehicleValue", "lblVehicleValueR", "lblPeriod", "dtCarAlStartDate", "dtCarAlEndDate"})
            enabled_[c] = true;
        for (int i = 1; i <= 5; ++i)
            enabled_[editName(i)] = true;
        for (int i = 0; i < 6; ++i) {
            enabled_[kCostCaptions[i]] = false;
            enabled_[kCostRands[i]] = false;
        }
        for (int i = 6; i <= 11; ++i)
            enabled_[editName(i)] = false;
    }
}

bool CarAllowanceModel::enabled(const std::string& control) const {
    auto it = enabled_.find(control);
    return it == enabled_.end() || it->second;
}

// No path here returns a message. A negative wear-and-tear or lease amount is dropped and the old
// value kept; silgEdit12 is turned away because calculate() writes the days.
std::optional<Message> CarAllowanceModel::setNumber(const std::string& control, double value) {
    double* target = slot(control);
    if (!target || control == editName(12))
        return std::nullopt;
    const bool wear = control == editName(10), lease = control == editName(11);
    // Wear and tear beside a lease is checked when the field is left (leaveNumber), so the
    // first digit typed does not end the entry.
    if ((wear || lease) && value < 0)
        return std::nullopt;
    if (*target != value)
        stale_ = true;
    *target = value;
    return std::nullopt;
}

// The field just left gives way: with a lease of 3000 stored, leaving wear and tear at 5000 puts
// wear and tear back to 0 and keeps the lease.
std::optional<Message> CarAllowanceModel::leaveNumber(const std::string& control) {
    const bool wear = control == editName(10), lease = control == editName(11);
    if (!wear && !lease)
        return std::nullopt;
    double* target = slot(control);
    const double other = wear ? v().lease : v().wearAndTear;
    if (!target || !(*target > 0) || !(other > 0))
        return std::nullopt;
    *target = 0;
    stale_ = true;
    return Message{"Single Payment", "Only one amount for either Wear & Tear or Lease payments will be accepted",
                   Message::Icon::Error, control};
}

void CarAllowanceModel::setDate(const std::string& control, double dayNumber) {
    double* date = control == "dtCarAlStartDate" ? &startDate_ : control == "dtCarAlEndDate" ? &endDate_ : nullptr;
    if (date && *date != dayNumber) {
        *date = dayNumber;
        stale_ = true;
    }
}

void CarAllowanceModel::setInclude(const std::string& control, bool on) {
    if (control == "Check1")
        v().includeFuel = on ? 1 : 0;
    else if (control == "Check2")
        v().includeMaintenance = on ? 1 : 0;
    calculate();
}

void CarAllowanceModel::calculate() {
    stale_ = false;
    auto& x = v();
    // Both end days count: 1 March to 31 May is 92 days, and equal dates give 1. The tests and
    // both methods below read this.
    x.days = endDate_ - startDate_ + 1;
    // A missing value, period or business km clears the deemed results. Otherwise the results of
    // the method not chosen stay as they were.
    if (x.vehicleValue == 0 || x.days == 0 || x.businessKm == 0)
        x.deemed = CarAllowanceValues::Deemed{};
    else if (x.recordKept == 0)
        deemedCost();
    if (x.recordKept == 1)
        actualCost();
}

// Builds a rate in hundredths per km and applies it to the business km. For a full year, a fixed
// cost of 100000 over 30000 km gives 333.3333; fuel at 1.20 and maintenance at 0.60 add 120 and
// 60, making 513.3333. For 10000 business km that is 51333.33, which an allowance of 40000 cuts to
// 40000.
void CarAllowanceModel::deemedCost() {
    auto& x = v();
    if (!year().costScale) { // refused: see yearRefusal
        x.deemed = CarAllowanceValues::Deemed{};
        return;
    }
    const double yearDays = year().daysInYear;
    const KmSplit split = kilometreSplit(x.closingKm, x.openingKm, x.days, x.businessKm, yearDays);
    const double t = split.total;
    const VehicleCostRow row = costScaleRow(x.vehicleValue, *year().costScale);
    const double f = x.includeFuel == 0 ? 0 : row.fuelPerKm;
    const double m = x.includeMaintenance == 0 ? 0 : row.maintenancePerKm;

    // Below 1 km the fixed part is 0, which avoids a division by zero. A period shorter than the
    // year then takes its share by days.
    double c = t >= 1 ? row.fixedCost / t : 0;
    if (x.days > 0 && x.days < yearDays)
        c = x.days * c / yearDays;
    // Cut, not rounded, to six decimals before the factor of 100, so the fixed rate keeps four.
    c = std::floor(c * 1000000) / 1000000;
    c = c * 100;
    const double fuel = f * 100;
    const double maint = m * 100;
    const double rate = c + fuel + maint;
    double deduction = split.business * rate / 100;
    // An allowance of 0 means no amount to cap against, not a cap of zero.
    const double cap = x.allowance == 0 ? kNoCap : x.allowance;
    if (deduction > cap)
        deduction = cap;

    auto& d = x.deemed;
    d.business = split.business;
    d.privateKm = split.privateKm;
    d.total = t;
    d.fixedCost = row.fixedCost;
    d.totalKm = t;
    d.days = x.days;
    d.yearDays = yearDays;
    d.fixedRate = c;
    d.fuelRate = fuel;
    d.maintRate = maint;
    d.totalRate = rate;
    d.deduction = deduction;
}

// With km entered, costs are shared by distance: 60000 of costs, 20000 km and 12000 in the log
// book give a deduction of 36000 and private use of 24000. An allowance of 30000 lowers only the
// deduction, since private use is taken before the cap. Without any km, private use is valued from
// the vehicle instead.
void CarAllowanceModel::actualCost() {
    auto& x = v();
    const double costs = x.fuelOil + x.repairs + x.insuranceLicence + x.otherCosts + x.wearAndTear + x.lease;
    const double yearDays = year().daysInYear;
    const KmSplit split = kilometreSplit(x.closingKm, x.openingKm, x.days, x.businessKm, yearDays);
    double deduction = 0, privateUse = 0;
    if (x.closingKm != 0 || x.openingKm != 0 || x.businessKm != 0) {
        // split.total is this same difference, so the test also keeps the divisor away from 0.
        deduction = x.closingKm - x.openingKm > 1 ? costs * split.business / split.total : 0;
        privateUse = costs - deduction;
        const double cap = x.allowance == 0 ? kNoCap : x.allowance;
        if (deduction > cap)
            deduction = cap;
    } else {
        // A monthly factor on the vehicle value, over 12 months and scaled to the days. Each cost
        // ticked as included lowers it by its own factor.
        double u = x.vehicleValue * caralloc::kPrivateUseMonthlyFactor * 12 * x.days / yearDays;
        if (x.vehicleValue > 0) {
            if (x.includeFuel == 1)
                u = u - (caralloc::kFuelMonthlyFactor * x.vehicleValue * x.days / yearDays) * 12;
            if (x.includeMaintenance == 1)
                u = u - (caralloc::kMaintenanceMonthlyFactor * x.vehicleValue * x.days / yearDays) * 12;
        }
        privateUse = u > costs ? 0 : u;
        deduction = costs - u;
        if (deduction < 0)
            deduction = 0;
        if (x.allowance != 0 && deduction > x.allowance)
            deduction = x.allowance;
    }
    auto& a = x.actual;
    a.business = split.business;
    a.privateKm = split.privateKm;
    a.total = split.total;
    a.totalCosts = costs;
    a.privateUse = privateUse;
    a.travelExpenses = deduction;
    a.deduction = deduction;
}

void CarAllowanceModel::enter() {
    calculate();
    focus_ = "cmdOk";
}

// Only the focused control's value is remembered, so this has to be called when the focus arrives,
// before anything is typed.
void CarAllowanceModel::focusGained(const std::string& control) {
    focused_ = control;
    if (control == "Text1")
        focusText_ = v().carName;
    else if (control == "dtCarAlStartDate")
        focusValue_ = startDate_;
    else if (control == "dtCarAlEndDate")
        focusValue_ = endDate_;
    else if (double* p = slot(control))
        focusValue_ = *p;
}

// Amounts and dates go back through their setters, so a real change marks the results stale. The
// name is written directly, as no calculation reads it.
std::optional<Message> CarAllowanceModel::escape(std::string* restored) {
    if (restored)
        restored->clear();
    const std::string c = focused_;
    if (c == "Text1") {
        v().carName = focusText_;
    } else if (c == "dtCarAlStartDate" || c == "dtCarAlEndDate") {
        setDate(c, focusValue_);
    } else if (slot(c) && c != editName(12)) {
        if (restored)
            *restored = c;
        return setNumber(c, focusValue_);
    } else {
        return std::nullopt;
    }
    if (restored)
        *restored = c;
    return std::nullopt;
}

void CarAllowanceModel::print() {
    calculate();
    printChoice_.show();
    focus_ = "cmdPD";
}

PrintJob CarAllowanceModel::printDirect(const std::string& employeeName) {
    printChoice_.printDirect(s_);
    return printJob(employeeName);
}

PrintJob CarAllowanceModel::viewReport(const std::string& employeeName) {
    printChoice_.viewReport(s_);
    return printJob(employeeName);
}

double CarAllowanceModel::shownRate(double rate) { return roundHalfEven(rate, 1); }

// The columns must suit the template chosen at the end: cost columns when records are kept,
// otherwise the rates and the period. The period is read from the current dates, the rates from
// the last calculation.
PrintJob CarAllowanceModel::printJob(const std::string& employeeName) const {
    const auto& x = values();
    const bool kept = x.recordKept == 1;
    const double deduction = kept ? x.actual.deduction : x.deemed.deduction;
    const double total = kept ? x.actual.total : x.deemed.total;
    const double business = kept ? x.actual.business : x.deemed.business;
    const double priv = kept ? x.actual.privateKm : x.deemed.privateKm;
    ReportRow row = {
        {"TPName", sql::Value{employeeName}},
        {"CARNO", sql::Value{std::int64_t{1}}},
        {"mta01", sql::Value{x.carName}},
        {"mta04", sql::Value{x.allowance}},
        {"mta05", sql::Value{x.closingKm}},
        {"mta06", sql::Value{x.openingKm}},
        {"mta07", sql::Value{x.businessKm}},
        {"tadeduction", sql::Value{deduction}},
        {"MTD", sql::Value{total}},
        {"MBD", sql::Value{business}},
        {"mpd", sql::Value{priv}},
    };
    if (kept) {
        const std::pair<const char*, double> cols[] = {
            {"mta08", x.fuelOil},
            {"mta09", x.repairs},
            {"mta10", x.insuranceLicence},
            {"mta11", x.otherCosts},
            {"mta12", x.wearAndTear},
            {"mta13", x.lease},
            {"totcost", x.actual.totalCosts},
            {"pu", x.actual.privateUse},
        };
        for (const auto& [name, value] : cols)
            row.emplace_back(name, sql::Value{value});
    } else {
        const auto& d = x.deemed;
        row.emplace_back("mta03", sql::Value{x.vehicleValue});
        row.emplace_back("mta14", sql::Value{x.days});
        row.emplace_back("cv", sql::Value{d.fixedCost});
        row.emplace_back("fce", sql::Value{d.fixedRate});
        row.emplace_back("fc", sql::Value{d.fuelRate});
        row.emplace_back("mc", sql::Value{d.maintRate});
        row.emplace_back("tatc", sql::Value{shownRate(d.totalRate)});
        row.emplace_back("FCDet", sql::Value{std::string(x.includeFuel == 1 ? "Fuel costs" : "Fuel costs not included")});
        row.emplace_back(
            "MCDet", sql::Value{std::string(x.includeMaintenance == 1 ? "Maintenance costs"
                                                                      : "Maintenance costs not included")});
        row.emplace_back("DateStart", sql::Value{formatDate(startDate_)});
        row.emplace_back("DateEnd", sql::Value{formatDate(endDate_)});
    }
    // The default year's printout has never named its year; another year's says which it is.
    row.emplace_back("TaxYearShown",
                     sql::Value{year().year == kDefaultTaxYear ? std::string() : yearPeriodText(year())});
    return PrintJob{kTable, {row}, kept ? kTemplateRecord : kTemplateDeemed, kPreviewTitle};
}

// With the window visible the date stays and the focus is sent to it for correction; otherwise the
// date falls back to the year's first day.
Message CarAllowanceModel::startDateRefused(bool windowVisible) {
    Message m = refusedDateMessage(year().firstDayText, year());
    if (windowVisible)
        m.focusTarget = "dtCarAlStartDate";
    else
        startDate_ = year().firstDay;
    return m;
}

Message CarAllowanceModel::endDateRefused(bool windowVisible) {
    Message m = refusedDateMessage(formatDate(startDate_), year());
    if (windowVisible)
        m.focusTarget = "dtCarAlEndDate";
    else
        endDate_ = year().lastDay;
    return m;
}

// The swap empties focus_, so a focus request is handed out once and later calls get an empty
// string until the next request.
std::string CarAllowanceModel::takeFocus() {
    std::string f;
    f.swap(focus_);
    return f;
}

} // namespace gx
