#include "vehicle/company_car.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "taxengine/day_number.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_year.h"
#include "vehicle/cost_scale.h"
#include "vehicle/date_message.h"

namespace gx {

namespace {

using Record = CompanyCarRecord;

// An entry field and the record value it feeds.
struct NumberLink {
    const char* control;
    double Record::*member;
};

constexpr NumberLink kNumberLinks[] = {
    {"numCCPrice", &Record::CCPrice},
    {"numEndMileage", &Record::EndMileage},
    {"numStartMileage", &Record::StartMileage},
    {"numTotalDistance", &Record::TotalDistance},
    {"numBusDistance", &Record::BusDistance},
    {"numActualExpEmployee", &Record::ActualExpEmployee},
    {"numFuelReimbEmployer", &Record::FuelReimbEmployer},
    {"numEmpPaidInsurance", &Record::EmpPaidInsurance},
    {"numEmpPaidLicence", &Record::EmpPaidLicence},
    {"numEmpPaidMaintenance", &Record::EmpPaidMaintenance},
    {"numFB3802ThisCar", &Record::FB3802ThisCar},
    {"dtCCStartDate", &Record::CCStartDate},
    {"dtCCEndDate", &Record::CCEndDate},
};

struct TextLink {
    const char* control;
    std::string Record::*member;
};

constexpr TextLink kTextLinks[] = {
    {"txtCCRegNumber", &Record::CCRegNumber},
    {"txtCCMake", &Record::CCMake},
    {"txtCCModel", &Record::CCModel},
    {"txtYearOfManfact", &Record::YearOfManfact},
};

struct FlagLink {
    const char* control;
    std::int16_t Record::*member;
};

constexpr FlagLink kFlagLinks[] = {
    {"chkMaintIncluded", &Record::MaintIncluded},
    {"chkBussMilage", &Record::BussMilage},
    {"chkSARSTable", &Record::SARSTable},
};

// The six period fields with the derived value each shows.
struct PeriodField {
    const char* control;
    double CompanyCarDerived::*member;
};

constexpr PeriodField kPeriodFields[] = {
    {"numMonFB80", &CompanyCarDerived::MonFB80},   {"numMonFB20", &CompanyCarDerived::MonFB20},
    {"numFortFB80", &CompanyCarDerived::FortFB80}, {"numFortFB20", &CompanyCarDerived::FortFB20},
    {"numWeekFB80", &CompanyCarDerived::WeekFB80}, {"numWeekFB20", &CompanyCarDerived::WeekFB20},
};

constexpr double kInclusionDivisor = 36600; // 100 x 366

double Rnd(double x) { return roundHalfEven(x); }

// The share of the distance that was private (or business). A total distance of 0 makes the
// step that needs it fail, and a failed step leaves its value as it was.
std::optional<double> share(double part, double total) {
    if (total == 0)
        return std::nullopt;
    return part / total;
}

void setIfFinite(double& target, std::optional<double> value) {
    if (value && std::isfinite(*value))
        target = *value;
}

// "50 000": a whole figure grouped as the window shows it.
std::string groupedWhole(double v) {
    const std::string digits = std::to_string(static_cast<long long>(std::llround(std::fabs(v))));
    std::string out = v < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

ReportRow printRow(const CompanyCarRegister& r, std::size_t i) {
    const Record& c = r.cars[i];
    const CompanyCarDerived& d = r.derived[i];
    auto yesNo = [](std::int16_t flag) { return std::string(flag == 1 ? "Yes" : "No"); };
    const bool noPrice = c.CCPrice == 0;
    return {
        {"CarNum", sql::Value{static_cast<std::int64_t>(i)}},
        {"CMVMaxNum", sql::Value{static_cast<std::int64_t>(r.CMVMaxNum)}},
        {"CCRegNumber", sql::Value{c.CCRegNumber}},
        {"CCMake", sql::Value{c.CCMake}},
        {"CCModel", sql::Value{c.CCModel}},
        {"CCPrice", sql::Value{c.CCPrice}},
        {"MaintIncluded", sql::Value{yesNo(c.MaintIncluded)}},
        {"CCMonths", sql::Value{c.CCEndDate - c.CCStartDate + 1}},
        {"EndMileage", sql::Value{c.EndMileage}},
        {"StartMileage", sql::Value{c.StartMileage}},
        {"TotalDistance", sql::Value{c.TotalDistance}},
        {"BusDistance", sql::Value{c.BusDistance}},
        {"ActualExpEmployee", sql::Value{c.ActualExpEmployee}},
        {"SARSTable", sql::Value{yesNo(c.SARSTable)}},
        {"FuelReimbEmployer", sql::Value{c.FuelReimbEmployer}},
        {"EmpPaidInsurance", sql::Value{c.EmpPaidInsurance}},
        {"EmpPaidLicence", sql::Value{c.EmpPaidLicence}},
        {"EmpPaidMaintenance", sql::Value{c.EmpPaidMaintenance}},
        {"Actual3802", sql::Value{r.Actual3802}},
        {"FB3802ThisCar", sql::Value{c.FB3802ThisCar}},
        {"AdjustTaxableInc", sql::Value{noPrice ? d.SARSDeductionClaim : c.AdjustTaxableInc}},
        {"SARSDeductionClaim", sql::Value{d.SARSDeductionClaim}},
        {"TrueInclusion", sql::Value{noPrice ? 0.0 : d.TrueInclusion}},
        {"PrivateDistance", sql::Value{d.PrivateDistance}},
        {"FuelComponent", sql::Value{c.FuelComponent}},
        {"Arr_FuelClaim", sql::Value{d.Arr_FuelClaim}},
        {"TotAddExpense", sql::Value{d.TotAddExpense}},
        {"FuelExp", sql::Value{d.FuelExp}},
        {"BussMilage", sql::Value{yesNo(c.BussMilage)}},
        {"YearOfManfact", sql::Value{c.YearOfManfact}},
        {"CCStartDate", sql::Value{formatDate(c.CCStartDate)}},
        {"CCEndDate", sql::Value{formatDate(c.CCEndDate)}},
        {"IRP53802", sql::Value{d.IRP53802}},
        {"MonFB80", sql::Value{d.MonFB80}},
        {"MonFB20", sql::Value{d.MonFB20}},
        {"FortFB80", sql::Value{d.FortFB80}},
        {"FortFB20", sql::Value{d.FortFB20}},
        {"WeekFB80", sql::Value{d.WeekFB80}},
        {"WeekFB20", sql::Value{d.WeekFB20}},
    };
}

} // namespace

const std::vector<FieldSpec>& CompanyCarModel::carFields(const YearFigures& year) {
  return perYearDates<std::vector<FieldSpec>>(year, [](const YearFigures& y) {
    auto whole = [](const char* key, const char* control) {
        return FieldSpec{key, control, FieldKind::Integer, 9, 0, 0, 999999999, 0, {}};
    };
    auto text = [](const char* key, const char* control, int length) {
        return FieldSpec{key, control, FieldKind::Text, 0, 0, 0, 0, length, {}};
    };
    auto flag = [](const char* key, const char* control) {
        return FieldSpec{key, control, FieldKind::Boolean, 0, 0, 0, 0, 0, {}};
    };
    auto date = [&y](const char* key, const char* control) {
        return FieldSpec{key, control, FieldKind::Date, 0, 0, y.firstDay, y.lastDay, 0, {}};
    };
    return std::vector<FieldSpec>{
        text("regNumber", "txtCCRegNumber", 10),
        text("make", "txtCCMake", 25),
        text("model", "txtCCModel", 25),
        text("yearOfManufacture", "txtYearOfManfact", 25),
        whole("price", "numCCPrice"),
        flag("maintenancePlan", "chkMaintIncluded"),
        date("startDate", "dtCCStartDate"),
        date("endDate", "dtCCEndDate"),
        whole("endMileage", "numEndMileage"),
        whole("startMileage", "numStartMileage"),
        whole("totalDistance", "numTotalDistance"),
        whole("businessDistance", "numBusDistance"),
        flag("logBook", "chkBussMilage"),
        flag("sarsFuelTable", "chkSARSTable"),
        whole("actualFuelEmployee", "numActualExpEmployee"),
        whole("fuelReimbursedEmployer", "numFuelReimbEmployer"),
        whole("insuranceEmployee", "numEmpPaidInsurance"),
        whole("licenceEmployee", "numEmpPaidLicence"),
        whole("maintenanceEmployee", "numEmpPaidMaintenance"),
        whole("fb3802ThisCar", "numFB3802ThisCar"),
    };
  });
}

std::optional<Message> CompanyCarModel::yearRefusal() const {
    const char* caption = "Full use of Company Car";
    if (!year().carBenefit)
        return Message{caption, missingSectionText(year(), kCompanyCarSection, "company-car fringe-benefit rates"),
                       Message::Icon::Warning, {}};
    if (!year().costScale)
        for (const CompanyCarRecord& c : s_.vehicle.companyCar.cars)
            if (c.SARSTable == 1)
                return Message{caption, missingSectionText(year(), kCostScaleSection, "vehicle cost scale figures"),
                               Message::Icon::Warning, {}};
    return std::nullopt;
}

const FieldSpec& CompanyCarModel::actual3802Field() {
    static const FieldSpec f{"actual3802", "numActual3802", FieldKind::Integer, 9, 0, 0, 999999999, 0, {}};
    return f;
}

const std::vector<std::string>& CompanyCarModel::resultControls() {
    static const std::vector<std::string> r = {
        "numCCMonths",      "numPrivateDistance", "numTrueInclusion",        "numTrueInclusion_1",
        "numFuelExp",       "numAdjustTaxableInc", "numAdjustTaxableIncSARS", "numTotAdjustTaxableInc",
        "numTotAdjustTaxableIncSARS", "numFuelComponent", "numFuelClaim", "numTotAddExpense",
        "numIRP53802",      "numMonFB80",         "numMonFB20",              "numFortFB80",
        "numFortFB20",      "numWeekFB80",        "numWeekFB20"};
    return r;
}

const std::vector<std::string>& CompanyCarModel::allControls() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> a;
        for (const auto& f : carFields())
            a.push_back(f.control);
        a.push_back(actual3802Field().control);
        a.push_back("chkAutoCalc3802");
        for (const auto& r : resultControls())
            a.push_back(r);
        for (const char* b : {"cmdOk", "cmdBack", "cmdAdd", "cmdDelete", "cmdForward", "cmdCalculate", "cmdPrint"})
            a.push_back(b);
        a.push_back(kRegCaption);
        return a;
    }();
    return all;
}

// ---- the controls' values by name ----

namespace {

// The place of each of the window's controls in CompanyCarModel::Shown, and what it feeds.
struct ControlTable {
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<std::string_view> names; // by place
    std::size_t size = 0;
    std::vector<double Record::*> numberLink;
    std::vector<std::string Record::*> textLink;
    std::vector<std::int16_t Record::*> flagLink;
};

const ControlTable& controls() {
    static const ControlTable t = [] {
        ControlTable c;
        const auto& names = CompanyCarModel::allControls(); // static: the views stay valid
        for (const std::string& n : names)
            if (c.index.emplace(n, c.index.size()).second)
                c.names.push_back(n);
        c.size = c.index.size();
        c.numberLink.assign(c.size, nullptr);
        c.textLink.assign(c.size, nullptr);
        c.flagLink.assign(c.size, nullptr);
        for (const auto& l : kNumberLinks)
            c.numberLink[c.index.at(l.control)] = l.member;
        for (const auto& l : kTextLinks)
            c.textLink[c.index.at(l.control)] = l.member;
        for (const auto& l : kFlagLinks)
            c.flagLink[c.index.at(l.control)] = l.member;
        return c;
    }();
    return t;
}

constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

std::size_t placeOf(std::string_view control) {
    const auto& t = controls();
    // The model names its controls by literals, so the same text comes at the same address again
    // and again: a small cache by address (checked against the name, as an address may be reused
    // by another text) spares most of the hashing.
    struct Seen {
        const char* data = nullptr;
        std::size_t place = kNoPlace;
    };
    thread_local Seen seen[64];
    Seen& s = seen[(reinterpret_cast<std::uintptr_t>(control.data()) >> 3) & 63];
    if (s.data == control.data() && s.place != kNoPlace && t.names[s.place] == control)
        return s.place;
    auto it = t.index.find(control);
    const std::size_t place = it == t.index.end() ? kNoPlace : it->second;
    s = Seen{control.data(), place};
    return place;
}

} // namespace

template <class T>
const T* CompanyCarModel::Shown<T>::find(std::string_view control) const {
    const std::size_t i = placeOf(control);
    if (i == kNoPlace) {
        auto it = other.find(control);
        return it == other.end() ? nullptr : &it->second;
    }
    return i < places.size() && places[i].set ? &places[i].value : nullptr;
}

template <class T>
T& CompanyCarModel::Shown<T>::operator[](std::string_view control) {
    const std::size_t i = placeOf(control);
    if (i == kNoPlace) {
        auto it = other.find(control);
        if (it == other.end())
            it = other.emplace(std::string(control), T{}).first;
        return it->second;
    }
    if (places.empty())
        places.resize(controls().size);
    Slot& slot = places[i];
    if (!slot.set) {
        slot.set = true;
        slot.value = T{};
    }
    return slot.value;
}

template <class T>
void CompanyCarModel::Shown<T>::clear() {
    for (Slot& slot : places)
        slot.set = false;
    other.clear();
}

void CompanyCarModel::enable(std::string_view control, bool on) { enabledOverride_[control] = on; }

// ---- what the controls show ----

void CompanyCarModel::show(std::string_view control, double value) {
    numbers_[control] = value;
    if (control == "numActual3802") {
        rw().Actual3802 = value;
        return;
    }
    // Record 0 stays blank: nothing can be typed while the register is empty.
    if (rw().CurrentCar == 0)
        return;
    if (const std::size_t i = placeOf(control); i != kNoPlace) {
        if (auto member = controls().numberLink[i])
            current().*member = value;
    }
}

void CompanyCarModel::showText(std::string_view control, const std::string& text) {
    std::string& shown = texts_[control];
    const bool changed = shown != text;
    shown = text;
    if (rw().CurrentCar != 0)
        if (const std::size_t i = placeOf(control); i != kNoPlace)
            if (auto member = controls().textLink[i])
                current().*member = text;
    if (control == "txtCCRegNumber" && changed)
        regNumberRule();
}

void CompanyCarModel::showChecked(std::string_view control, bool on) {
    checks_[control] = on;
    if (control == "chkAutoCalc3802") {
        rw().AutoSplit3802 = on ? 1 : 0;
        enable("numFB3802ThisCar", !on);
        return;
    }
    if (rw().CurrentCar != 0)
        if (const std::size_t i = placeOf(control); i != kNoPlace)
            if (auto member = controls().flagLink[i])
                current().*member = on ? 1 : 0;
    if (control == "chkSARSTable")
        show(on ? "numActualExpEmployee" : "numFuelComponent", 0);
}

void CompanyCarModel::showRecord(std::size_t index) {
    // A copy: showing a field hands its value to the car on screen at once.
    const Record r = rw().cars[index];
    showText("txtCCRegNumber", r.CCRegNumber);
    showText("txtCCMake", r.CCMake);
    showText("txtCCModel", r.CCModel);
    show("numCCPrice", r.CCPrice);
    showChecked("chkMaintIncluded", r.MaintIncluded == 1);
    show("numEndMileage", r.EndMileage);
    show("numStartMileage", r.StartMileage);
    show("numTotalDistance", r.TotalDistance);
    show("numBusDistance", r.BusDistance);
    show("numActualExpEmployee", r.ActualExpEmployee);
    showChecked("chkSARSTable", r.SARSTable == 1);
    show("numFuelReimbEmployer", r.FuelReimbEmployer);
    show("numEmpPaidInsurance", r.EmpPaidInsurance);
    show("numEmpPaidLicence", r.EmpPaidLicence);
    show("numEmpPaidMaintenance", r.EmpPaidMaintenance);
    show("numActual3802", rw().Actual3802);
    show("numFB3802ThisCar", r.FB3802ThisCar);
    show("numAdjustTaxableInc", r.AdjustTaxableInc);
    showChecked("chkBussMilage", r.BussMilage == 1);
    showText("txtYearOfManfact", r.YearOfManfact);
    show("dtCCStartDate", r.CCStartDate);
    show("dtCCEndDate", r.CCEndDate);
}

void CompanyCarModel::setAll(bool on) {
    allEnabled_ = on;
    enabledOverride_.clear();
}

void CompanyCarModel::regNumberRule() {
    const bool named = !texts_["txtCCRegNumber"].empty();
    const bool several = rw().CMVMaxNum > 1;
    if (named) {
        setAll(true);
        if (!several) {
            enable("cmdBack", false);
            enable("cmdForward", false);
        }
        return;
    }
    setAll(false);
    if (!several) {
        enable("cmdOk");
        enable("cmdAdd");
        enable(kRegCaption);
        enable("txtCCRegNumber");
        focus_ = "txtCCRegNumber";
    } else {
        enable("cmdDelete");
        enable(kRegCaption);
        enable("txtCCRegNumber");
    }
}

// ---- changes from the window ----

// A typed change puts the shown figures out of date until the next calculation pass.
void CompanyCarModel::setText(const std::string& control, const std::string& text) { showText(control, text); }
void CompanyCarModel::setNumber(const std::string& control, double value) {
    if (number(control) != value)
        stale_ = true;
    show(control, value);
}
void CompanyCarModel::setChecked(const std::string& control, bool on) {
    if (checked(control) != on)
        stale_ = true;
    showChecked(control, on);
}
void CompanyCarModel::setDate(const std::string& control, double dayNumber) {
    if (date(control) != dayNumber)
        stale_ = true;
    show(control, dayNumber);
}

// ---- loading and the register operations ----

void CompanyCarModel::load() {
    // Design state: everything but the buttons that must work on an empty register is disabled.
    setAll(false);
    for (const char* b : {"cmdOk", "cmdAdd", "cmdCalculate", "cmdPrint"})
        enable(b);
    checks_["chkAutoCalc3802"] = true; // ticked at design, whatever the switch holds
    startMin_ = year().firstDay;
    startMax_ = year().lastDay;
    endMin_ = year().firstDay;
    endMax_ = year().lastDay;

    enable("cmdOk");
    auto& r = rw();
    if (r.CMVMaxNum < 1) {
        r.CurrentCar = 0;
        r.AutoSplit3802 = 0;
        r.cars.resize(1);
        r.derived.resize(1);
        r.CMVMaxNum = 0;
        r.cars[0].BussMilage = 0;
        r.cars[0].CCStartDate = year().firstDay;
        r.cars[0].CCEndDate = year().lastDay;
        // Showing the blank record must not run the registration rule: the design state holds.
        const auto keepAll = allEnabled_;
        const auto keepOverride = enabledOverride_;
        showRecord(0);
        allEnabled_ = keepAll;
        enabledOverride_ = keepOverride;
        focus_.clear();
    } else {
        r.CurrentCar = 1;
        autoSplitVisible_ = r.CMVMaxNum > 1;
        showRecord(1);
        const bool named = !r.cars[1].CCRegNumber.empty();
        if (r.CMVMaxNum == 1) {
            if (named)
                setAll(true);
            enable("cmdBack", false);
            enable("cmdForward", false);
            enable("cmdCalculate");
            enable("cmdPrint");
        } else {
            if (named)
                setAll(true);
            enable("cmdBack");
            enable("cmdForward");
            enable("cmdDelete");
        }
        enable(kRegCaption);
        enable("txtCCRegNumber");
        CompCarCalc();
    }
    enable("cmdCalculate");
}

void CompanyCarModel::showCar(std::int16_t car) {
    auto& r = rw();
    if (car < 1 || car > r.CMVMaxNum)
        return;
    r.CurrentCar = car;
    autoSplitVisible_ = r.CMVMaxNum > 1;
    showRecord(static_cast<std::size_t>(car));
}

void CompanyCarModel::add() {
    auto& r = rw();
    if (current().CCRegNumber.empty() && r.CurrentCar != 0)
        return;
    // The car count is 16 bits: a register that is full takes no further car.
    if (r.CMVMaxNum == std::numeric_limits<std::int16_t>::max())
        return;
    CompCarCalc();
    r.CurrentCar = static_cast<std::int16_t>(r.CMVMaxNum + 1);
    r.CMVMaxNum = r.CurrentCar;
    r.cars.push_back(Record{});
    r.derived.push_back(CompanyCarDerived{});
    if (r.CMVMaxNum > 1) {
        autoSplitVisible_ = true;
        r.AutoSplit3802 = 1;
    }
    showRecord(0);
    show("numActual3802", r.Actual3802);
    current().BussMilage = 0;
    current().CCStartDate = year().firstDay;
    current().CCEndDate = year().lastDay;
    showChecked("chkBussMilage", false);
    show("dtCCStartDate", year().firstDay);
    show("dtCCEndDate", year().lastDay);
    CompCarCalc();
    setAll(false);
    for (const char* c : {"cmdAdd", "cmdOk", "cmdDelete", kRegCaption, "txtCCRegNumber"})
        enable(c);
    focus_ = "txtCCRegNumber";
}

void CompanyCarModel::back() { move(-1); }
void CompanyCarModel::forward() { move(+1); }

void CompanyCarModel::move(int step) {
    auto& r = rw();
    // The window disables both buttons on an empty register; a caller that does not would
    // otherwise step onto a car that does not exist.
    if (r.CMVMaxNum < 1)
        return;
    CompCarCalc();
    if (step < 0) {
        if (r.CurrentCar > 0)
            r.CurrentCar = r.CurrentCar == 1 ? r.CMVMaxNum : static_cast<std::int16_t>(r.CurrentCar - 1);
    } else {
        r.CurrentCar = r.CurrentCar >= r.CMVMaxNum ? std::int16_t{1} : static_cast<std::int16_t>(r.CurrentCar + 1);
    }
    showRecord(static_cast<std::size_t>(r.CurrentCar));
    const bool several = r.CMVMaxNum > 1;
    if (!current().CCRegNumber.empty()) {
        setAll(true);
        enable("cmdBack", several);
        enable("cmdForward", several);
        for (const char* c : {"cmdOk", "cmdAdd", "cmdDelete"})
            enable(c);
    } else {
        setAll(false);
        if (several)
            for (const char* c : {"cmdBack", "cmdForward", "cmdOk", "cmdAdd", "cmdDelete"})
                enable(c);
        else
            for (const char* c : {"cmdOk", "cmdAdd"})
                enable(c);
    }
    CompCarCalc();
}

Message CompanyCarModel::deleteQuestion() const {
    const auto& r = reg();
    const auto& car = r.cars[static_cast<std::size_t>(r.CurrentCar)];
    const std::string which = car.CCRegNumber.empty() ? "vehicle number " + std::to_string(r.CurrentCar)
                                                      : "vehicle " + car.CCRegNumber;
    return Message{kProgramTitle,
                   "Delete " + which + " (" + std::to_string(r.CurrentCar) + " of " + std::to_string(r.CMVMaxNum) +
                       ") from the register? The figures of the other cars are worked out again.",
                   Message::Icon::Warning, "cmdDelete"};
}

const FieldSpec& CompanyCarModel::daysField() {
    // A leap year's days at most; the figure follows from the dates and is never typed.
    static const FieldSpec f{"days", "numCCMonths", FieldKind::Integer, 3, 0, 0, 366, 0, {}};
    return f;
}

void CompanyCarModel::remove() {
    auto& r = rw();
    if (r.CurrentCar < 1 || r.CurrentCar > r.CMVMaxNum)
        return; // nothing on screen to delete
    r.cars.erase(r.cars.begin() + r.CurrentCar);
    r.derived.erase(r.derived.begin() + r.CurrentCar);
    r.CMVMaxNum = static_cast<std::int16_t>(r.CMVMaxNum - 1);
    r.CurrentCar = 1;
    if (r.CMVMaxNum > 0) {
        if (r.CMVMaxNum == 1)
            autoSplitVisible_ = false;
        showRecord(1);
    } else {
        autoSplitVisible_ = false;
        r.CurrentCar = 0;
        r.Actual3802 = 0;
        showRecord(0);
        setAll(false);
        for (const char* c : {"cmdAdd", "cmdOk", "cmdCalculate", "cmdPrint"})
            enable(c);
    }
    if (r.CMVMaxNum <= 1) {
        enable("cmdBack", false);
        enable("cmdForward", false);
    }
    // The cars left share the code 3802 total anew; the shown figures take a second pass to
    // catch up with the records, as Calculate does.
    calculate();
}

void CompanyCarModel::calculate() {
    if (rw().CMVMaxNum == 1)
        show("numFB3802ThisCar", number("numActual3802"));
    CompCarCalc();
    CompCarCalc();
}

std::optional<Message> CompanyCarModel::close() {
    if (rw().EndDateRejected != 0)
        return Message{kDateTitle,
                       "The dates entered are not correct please enter a dates between " +
                           std::string(year().firstDayText) + " and " + year().lastDayText,
                       Message::Icon::Error, "dtCCStartDate"};
    CompCarCalc();
    return std::nullopt;
}

// ---- the calculation ----

void CompanyCarModel::computeCar(std::size_t i, double daysOfAllCars, bool periods) {
    auto& r = rw();
    Record& c = r.cars[i];
    CompanyCarDerived& d = r.derived[i];

    if (c.BusDistance > c.TotalDistance)
        c.BusDistance = c.TotalDistance;
    d.PrivateDistance = c.TotalDistance - c.BusDistance;

    if (r.AutoSplit3802 != 0) {
        const double t = daysOfAllCars;
        if (c.TotalDistance == 0 && c.CCPrice == 0)
            c.FB3802ThisCar = 0;
        else if (t != 0)
            setIfFinite(c.FB3802ThisCar, d.DaysOfUse / t * r.Actual3802);
    }

    const double days = d.DaysOfUse;
    // yearRefusal() stops a calculation in a year without the rates or the scale before here;
    // zeros keep a direct call harmless.
    const CarBenefitRates rates = year().carBenefit.value_or(CarBenefitRates{});
    const double m = c.MaintIncluded == 1 ? rates.withPlan : rates.withoutPlan;
    const auto priv = share(d.PrivateDistance, c.TotalDistance);
    if (c.BussMilage == 1) {
        if (priv)
            setIfFinite(d.TrueInclusion, Rnd(m * 12 / kInclusionDivisor * c.CCPrice * days * *priv));
    } else {
        setIfFinite(d.TrueInclusion, Rnd(m * 12 / kInclusionDivisor * c.CCPrice * days));
    }

    if (c.SARSTable == 1 && year().costScale) {
        const VehicleCostRow scale = VehicleCostScale(c.CCPrice, *year().costScale);
        setIfFinite(c.FuelComponent, Rnd(c.TotalDistance * scale.FuelCostPerKm));
        if (priv)
            setIfFinite(d.Arr_FuelClaim, Rnd((c.FuelComponent - c.FuelReimbEmployer) * *priv));
    } else {
        c.FuelComponent = 0;
        if (priv)
            setIfFinite(d.Arr_FuelClaim, Rnd((c.ActualExpEmployee - c.FuelReimbEmployer) * *priv));
    }

    if (priv)
        setIfFinite(d.TotAddExpense,
                    Rnd((c.EmpPaidInsurance + c.EmpPaidLicence + c.EmpPaidMaintenance) * *priv));

    if (c.BusDistance > 0)
        d.FuelExp = Rnd(d.Arr_FuelClaim + d.TotAddExpense);
    else if (c.BusDistance == 0)
        d.FuelExp = 0;

    setIfFinite(c.AdjustTaxableInc, Rnd(d.TrueInclusion - d.FuelExp - c.FB3802ThisCar));
    if (-r.Actual3802 > c.AdjustTaxableInc)
        c.AdjustTaxableInc = -r.Actual3802;

    if (c.BusDistance > 0 && c.TotalDistance > 0) {
        setIfFinite(d.SARSDeductionClaim, -((c.BusDistance / c.TotalDistance) * c.FB3802ThisCar + d.FuelExp));
        if (c.BussMilage == 0)
            d.SARSDeductionClaim = 0;
    } else {
        d.SARSDeductionClaim = 0;
    }

    if (!periods)
        return;
    const double rate = m / 100;
    d.IRP53802 = Rnd(c.CCPrice * rate * 12 * (days / 365));
    d.MonFB80 = Rnd(c.CCPrice * rate * 0.8);
    d.MonFB20 = Rnd(c.CCPrice * rate * 0.2);
    const double f = Rnd(c.CCPrice * rate * 12 / 26);
    d.FortFB80 = f * 0.8;
    d.FortFB20 = f * 0.2;
    const double w = Rnd(c.CCPrice * rate * 12 / 52);
    d.WeekFB80 = w * 0.8;
    d.WeekFB20 = w * 0.2;
}

namespace {

// The days of use of every car together, the divisor of the split. No step of a pass moves a
// date, so one sum serves the whole pass.
double totalDaysOfUse(const CompanyCarRegister& r) {
    double t = 0;
    for (std::size_t j = 1; j <= static_cast<std::size_t>(r.CMVMaxNum); ++j)
        t += r.cars[j].CCEndDate - r.cars[j].CCStartDate + 1;
    return t;
}

void setDays(CompanyCarRecord& c, CompanyCarDerived& d) {
    const double days = c.CCEndDate - c.CCStartDate + 1;
    // A count beyond 16 bits would overflow: the step fails and the count stays as it was.
    if (days >= std::numeric_limits<std::int16_t>::min() && days <= std::numeric_limits<std::int16_t>::max())
        d.DaysOfUse = static_cast<std::int16_t>(days);
}

} // namespace

void CompanyCarModel::showBlankResults() {
    for (const char* c : {"numTotalDistance", "numBusDistance", "numPrivateDistance", "numTrueInclusion",
                          "numTrueInclusion_1", "numFuelComponent", "numFuelClaim", "numTotAddExpense",
                          "numFuelExp", "numAdjustTaxableInc", "numFB3802ThisCar", "numIRP53802"})
        show(c, 0);
    for (const auto& p : kPeriodFields)
        show(p.control, 0);
}

void CompanyCarModel::sumTotals() {
    auto& r = rw();
    r.TotalAdjustment = 0;
    r.TotalSARSClaim = 0;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.CMVMaxNum); ++i) {
        r.TotalAdjustment += r.cars[i].AdjustTaxableInc;
        r.TotalSARSClaim += r.derived[i].SARSDeductionClaim;
    }
}

void CompanyCarModel::showTotals() {
    sumTotals();
    show("numTotAdjustTaxableInc", rw().TotalAdjustment);
    show("numTotAdjustTaxableIncSARS", rw().TotalSARSClaim);
}

void CompanyCarModel::CompCarCalc() {
    stale_ = false;
    auto& r = rw();
    const auto cur = static_cast<std::size_t>(r.CurrentCar);
    // Hands the car on screen its own figure again (a no-op on the record), then the pass.
    show("numFB3802ThisCar", r.cars[cur].FB3802ThisCar);
    passCars();

    Record& c = r.cars[cur];
    const CompanyCarDerived& d = r.derived[cur];
    if (cur != 0 && c.TotalDistance == 0 && c.CCPrice == 0) {
        showBlankResults();
        showTotals();
        return;
    }
    show("numAdjustTaxableInc", c.AdjustTaxableInc);
    show("numAdjustTaxableIncSARS", d.SARSDeductionClaim);
    showTotals();

    show("numTotalDistance", c.TotalDistance);
    show("numPrivateDistance", c.TotalDistance - c.BusDistance);
    show("numCCMonths", d.DaysOfUse);
    show("numTrueInclusion", d.TrueInclusion);
    show("numTrueInclusion_1", d.TrueInclusion);
    show("numFuelComponent", c.FuelComponent);
    show("numFuelClaim", d.Arr_FuelClaim);
    show("numTotAddExpense", d.TotAddExpense);
    show("numFuelExp", d.FuelExp);
    show("numIRP53802", d.IRP53802);
    for (const auto& p : kPeriodFields)
        show(p.control, d.*p.member);
}

void CompanyCarModel::calculateFilled(std::int16_t car) {
    auto& r = rw();
    // load() on the empty register: the blank record 0, nothing on screen.
    r.CurrentCar = 0;
    r.cars[0].BussMilage = 0;
    r.cars[0].CCStartDate = year().firstDay;
    r.cars[0].CCEndDate = year().lastDay;
    // showCar(car): showing the record hands every field back to the car unchanged, but for
    // the fuel table, whose tick clears the actual fuel cost.
    if (car >= 1 && car <= r.CMVMaxNum) {
        r.CurrentCar = car;
        autoSplitVisible_ = r.CMVMaxNum > 1;
        if (current().SARSTable == 1)
            current().ActualExpEmployee = 0;
    }
    // calculate(): a single car takes Actual3802 (the figure showRecord put on screen), then two
    // passes. Of what a pass shows, only a blank car on screen reaches its record: the blank
    // results zero its business distance and its code 3802 share.
    if (r.CMVMaxNum == 1)
        current().FB3802ThisCar = r.Actual3802;
    for (int pass = 0; pass < 2; ++pass) {
        stale_ = false;
        passCars();
        if (r.CurrentCar != 0) {
            Record& c = current();
            if (c.TotalDistance == 0 && c.CCPrice == 0) {
                c.TotalDistance = 0;
                c.BusDistance = 0;
                c.FB3802ThisCar = 0;
            }
        }
        sumTotals();
    }
}

void CompanyCarModel::passCars() {
    auto& r = rw();
    for (auto& d : r.derived)
        d = CompanyCarDerived{};
    const auto n = static_cast<std::size_t>(r.CMVMaxNum);
    const double daysOfAllCars = totalDaysOfUse(r);
    // Every car by one rule, whichever car is on screen, so that the register's totals are the
    // same here and on the printout: a car with neither price nor distance has no adjustment,
    // and a car without a price adjusts by its SARS claim.
    for (std::size_t i = 1; i <= n; ++i) {
        Record& c = r.cars[i];
        setDays(c, r.derived[i]);
        if (c.EndMileage > 0 && mileageFits(c.StartMileage, c.EndMileage))
            c.TotalDistance = c.EndMileage - c.StartMileage;
        if (c.TotalDistance == 0 && c.CCPrice == 0) {
            c.AdjustTaxableInc = 0;
            continue;
        }
        computeCar(i, daysOfAllCars, true);
        if (c.CCPrice == 0)
            c.AdjustTaxableInc = r.derived[i].SARSDeductionClaim;
    }
}

void CompanyCarModel::PrintCalc() {
    auto& r = rw();
    for (auto& d : r.derived) {
        d.DaysOfUse = 0;
        d.PrivateDistance = 0;
        d.TrueInclusion = 0;
        d.Arr_FuelClaim = 0;
        d.TotAddExpense = 0;
        d.FuelExp = 0;
    }
    const auto n = static_cast<std::size_t>(r.CMVMaxNum);
    const double daysOfAllCars = totalDaysOfUse(r);
    for (std::size_t i = 1; i <= n; ++i) {
        Record& c = r.cars[i];
        setDays(c, r.derived[i]);
        if (c.EndMileage > 0 && mileageFits(c.StartMileage, c.EndMileage))
            c.TotalDistance = c.EndMileage - c.StartMileage;
        if (c.TotalDistance == 0 && c.CCPrice == 0) {
            // Only the result fields: the entry fields would hand their zeros to the car on screen.
            for (const auto& name : resultControls())
                if (name != "numTotAdjustTaxableInc" && name != "numTotAdjustTaxableIncSARS")
                    show(name, 0);
            continue;
        }
        computeCar(i, daysOfAllCars, false);
    }
}

PrintJob CompanyCarModel::CompCarPrint() {
    PrintCalc();
    std::vector<ReportRow> rows;
    const auto& r = rw();
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.CMVMaxNum); ++i)
        rows.push_back(printRow(r, i));
    return PrintJob{kTable, std::move(rows), kTemplate, kPreviewTitle};
}

PrintJob CompanyCarModel::viewReportReleasing() {
    s_.PrintDestination = 0;
    printPanel_ = false;
    PrintCalc();
    auto printed = std::make_shared<const CompanyCarRegister>(std::move(rw()));
    rw() = CompanyCarRegister{};
    const auto count = static_cast<std::size_t>(printed->CMVMaxNum);
    RowMaker rows{count, [printed](std::size_t index, ReportRow& row) { row = printRow(*printed, index + 1); }};
    return PrintJob{kTable, {}, kTemplate, kPreviewTitle, {}, {}, std::move(rows)};
}

void CompanyCarModel::print() {
    calculate();
    printPanel_ = true;
}

PrintJob CompanyCarModel::printDirect() {
    s_.PrintDestination = 1;
    printPanel_ = false;
    return CompCarPrint();
}

PrintJob CompanyCarModel::viewReport() {
    s_.PrintDestination = 0;
    printPanel_ = false;
    return CompCarPrint();
}

// ---- dates and the days field ----

void CompanyCarModel::startDateFocus() { startMax_ = number("dtCCEndDate"); }
void CompanyCarModel::endDateFocus() { endMin_ = number("dtCCStartDate"); }

Message CompanyCarModel::startDateRefused(bool windowVisible) {
    Message m = refusedDateMessage(year().firstDayText, year());
    if (windowVisible)
        m.focusTarget = "dtCCStartDate";
    else if (rw().CurrentCar != 0)
        current().CCStartDate = year().firstDay;
    return m;
}

Message CompanyCarModel::endDateRefused(bool outOfRange, bool windowVisible) {
    Message m = refusedDateMessage(formatDate(number("dtCCStartDate")), year());
    if (outOfRange)
        rw().EndDateRejected = 1;
    if (windowVisible)
        m.focusTarget = "dtCCEndDate";
    else if (rw().CurrentCar != 0)
        current().CCEndDate = year().lastDay;
    return m;
}

std::optional<Message> CompanyCarModel::mileageLeft(const std::string& control) {
    if (rw().CurrentCar == 0 || mileageFits(current().StartMileage, current().EndMileage))
        return std::nullopt;
    const std::string start = groupedWhole(current().StartMileage);
    // The reading just left is refused, as a refused date is, and the field waits for another.
    show(control, 0);
    return Message{kMileageTitle,
                   "The end mileage may not be less than the start mileage (" + start +
                       " kms). Please enter an end mileage of at least " + start +
                       ", or leave it 0 and type the total distance.",
                   Message::Icon::Error, control};
}

Message CompanyCarModel::daysOutOfRange() {
    const FieldSpec& f = daysField();
    return Message{"Incorrect period of use!",
                   "The days of use may only be between " + std::to_string(static_cast<int>(f.min)) + " and " +
                       std::to_string(static_cast<int>(f.max)) + "; they follow from the start and end dates.",
                   Message::Icon::Error, "dtCCStartDate"};
}

// ---- state for the window ----

double CompanyCarModel::number(const std::string& control) const {
    const double* v = numbers_.find(control);
    return v ? *v : 0;
}

double CompanyCarModel::date(const std::string& control) const { return number(control); }

std::string CompanyCarModel::text(const std::string& control) const {
    const std::string* v = texts_.find(control);
    return v ? *v : std::string();
}

bool CompanyCarModel::checked(const std::string& control) const {
    const bool* v = checks_.find(control);
    return v && *v;
}

bool CompanyCarModel::enabled(const std::string& control) const {
    const bool* v = enabledOverride_.find(control);
    return v ? *v : allEnabled_;
}

std::string CompanyCarModel::caption() const {
    return std::string(kCaptionStart) + " Vehicle number " + std::to_string(reg().CurrentCar) + " of " +
           std::to_string(reg().CMVMaxNum);
}

std::string CompanyCarModel::takeFocus() {
    std::string f;
    f.swap(focus_);
    return f;
}

} // namespace gx
