/*
 * Keeps the state behind a window that registers cars and works out their benefit: what the
 * controls show, which are enabled, and the register of car records. Window names are resolved
 * through one table, which also says which record value an entry field feeds. A change from the
 * window goes to the screen state and, when a car is current, straight into its record. A
 * calculation pass then works out the whole register and puts the current car's results and the
 * register's totals back on screen. Record 0 is a blank that stands for "no car", so real cars run
 * from 1 to carCount. load() comes first, since it creates that blank for an empty register and
 * sets the date limits.
 */
#include "vehicle/company_car.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "taxengine/day_number.h"
#include "taxengine/tax_year.h"
#include "vehicle/company_car_benefit.h"
#include "vehicle/date_message.h"

namespace gx {

namespace {

using Control = CompanyCarControl;
using Screen = CompanyCarScreen;
using Record = CompanyCarRecord;

// The enumerator's value serves as the index into both kControls and the screen's enabled flags,
// so the enumerators must count up from 0 without gaps.
constexpr std::size_t at(Control c) {
    return static_cast<std::size_t>(c);
}

// One control: its name in the window, the member of the screen that holds what it shows (none
// for buttons and captions), and for an entry field the record value it hands that to.
struct ControlLink {
    Control control;
    std::string_view name;
    // An entry sets at most one of number, text and check, and that one decides which setter and
    // getter accept the name. A button or caption sets none, so it can be enabled or disabled but
    // holds no value.
    double Screen::*number = nullptr;
    std::string Screen::*text = nullptr;
    bool Screen::*check = nullptr;
    // The feeds members stay null for results and for the two register-wide entries, the code 3802
    // total and its split tick. Showing a result therefore changes the screen alone, while showing
    // a price also writes the current car's record.
    double Record::*feedsNumber = nullptr;
    std::string Record::*feedsText = nullptr;
    std::int16_t Record::*feedsFlag = nullptr;
};

// Every control, in the order of CompanyCarControl: the one place a control name is resolved.
constexpr ControlLink kControls[] = {
    {.control = Control::Registration,
     .name = "txtCCRegNumber",
     .text = &Screen::registration,
     .feedsText = &Record::registration},
    {.control = Control::Make, .name = "txtCCMake", .text = &Screen::make, .feedsText = &Record::make},
    {.control = Control::Model, .name = "txtCCModel", .text = &Screen::model, .feedsText = &Record::model},
    {.control = Control::YearOfManufacture,
     .name = "txtYearOfManfact",
     .text = &Screen::yearOfManufacture,
     .feedsText = &Record::yearOfManufacture},
    {.control = Control::Price,
     .name = "numCCPrice",
     .number = &Screen::price,
     .feedsNumber = &Record::price},
    {.control = Control::MaintenancePlan,
     .name = "chkMaintIncluded",
     .check = &Screen::maintenancePlan,
     .feedsFlag = &Record::maintenancePlan},
    {.control = Control::StartDate,
     .name = "dtCCStartDate",
     .number = &Screen::startDate,
     .feedsNumber = &Record::startDate},
    {.control = Control::EndDate,
     .name = "dtCCEndDate",
     .number = &Screen::endDate,
     .feedsNumber = &Record::endDate},
    {.control = Control::EndMileage,
     .name = "numEndMileage",
     .number = &Screen::endMileage,
     .feedsNumber = &Record::endMileage},
    {.control = Control::StartMileage,
     .name = "numStartMileage",
     .number = &Screen::startMileage,
     .feedsNumber = &Record::startMileage},
    {.control = Control::TotalDistance,
     .name = "numTotalDistance",
     .number = &Screen::totalDistance,
     .feedsNumber = &Record::totalDistance},
    {.control = Control::BusinessDistance,
     .name = "numBusDistance",
     .number = &Screen::businessDistance,
     .feedsNumber = &Record::businessDistance},
    {.control = Control::LogBook,
     .name = "chkBussMilage",
     .check = &Screen::logBook,
     .feedsFlag = &Record::logBook},
    {.control = Control::SarsFuelTable,
     .name = "chkSARSTable",
     .check = &Screen::sarsFuelTable,
     .feedsFlag = &Record::sarsFuelTable},
    {.control = Control::EmployeeFuelCost,
     .name = "numActualExpEmployee",
     .number = &Screen::employeeFuelCost,
     .feedsNumber = &Record::employeeFuelCost},
    {.control = Control::FuelReimbursedByEmployer,
     .name = "numFuelReimbEmployer",
     .number = &Screen::fuelReimbursedByEmployer,
     .feedsNumber = &Record::fuelReimbursedByEmployer},
    {.control = Control::EmployeeInsurance,
     .name = "numEmpPaidInsurance",
     .number = &Screen::employeeInsurance,
     .feedsNumber = &Record::employeeInsurance},
    {.control = Control::EmployeeLicence,
     .name = "numEmpPaidLicence",
     .number = &Screen::employeeLicence,
     .feedsNumber = &Record::employeeLicence},
    {.control = Control::EmployeeMaintenance,
     .name = "numEmpPaidMaintenance",
     .number = &Screen::employeeMaintenance,
     .feedsNumber = &Record::employeeMaintenance},
    {.control = Control::Code3802Share,
     .name = "numFB3802ThisCar",
     .number = &Screen::code3802Share,
     .feedsNumber = &Record::code3802Share},
    {.control = Control::Actual3802, .name = "numActual3802", .number = &Screen::actual3802},
    {.control = Control::AutoSplit3802, .name = "chkAutoCalc3802", .check = &Screen::autoSplit3802},
    {.control = Control::DaysOfUse, .name = "numCCMonths", .number = &Screen::daysOfUse},
    {.control = Control::PrivateDistance, .name = "numPrivateDistance", .number = &Screen::privateDistance},
    {.control = Control::TaxableBenefit, .name = "numTrueInclusion", .number = &Screen::taxableBenefit},
    {.control = Control::TaxableBenefitTotal,
     .name = "numTrueInclusion_1",
     .number = &Screen::taxableBenefitTotal},
    {.control = Control::ExpensesClaim, .name = "numFuelExp", .number = &Screen::expensesClaim},
    {.control = Control::TaxableIncomeAdjustment,
     .name = "numAdjustTaxableInc",
     .number = &Screen::taxableIncomeAdjustment},
    {.control = Control::SarsDeductionClaim,
     .name = "numAdjustTaxableIncSARS",
     .number = &Screen::sarsDeductionClaim},
    {.control = Control::TotalAdjustment,
     .name = "numTotAdjustTaxableInc",
     .number = &Screen::totalAdjustment},
    {.control = Control::TotalSarsClaim,
     .name = "numTotAdjustTaxableIncSARS",
     .number = &Screen::totalSarsClaim},
    {.control = Control::FuelComponent, .name = "numFuelComponent", .number = &Screen::fuelComponent},
    {.control = Control::FuelClaim, .name = "numFuelClaim", .number = &Screen::fuelClaim},
    {.control = Control::AdditionalExpenses,
     .name = "numTotAddExpense",
     .number = &Screen::additionalExpenses},
    {.control = Control::Irp5Code3802, .name = "numIRP53802", .number = &Screen::irp5Code3802},
    {.control = Control::Monthly80, .name = "numMonFB80", .number = &Screen::monthly80},
    {.control = Control::Monthly20, .name = "numMonFB20", .number = &Screen::monthly20},
    {.control = Control::Fortnightly80, .name = "numFortFB80", .number = &Screen::fortnightly80},
    {.control = Control::Fortnightly20, .name = "numFortFB20", .number = &Screen::fortnightly20},
    {.control = Control::Weekly80, .name = "numWeekFB80", .number = &Screen::weekly80},
    {.control = Control::Weekly20, .name = "numWeekFB20", .number = &Screen::weekly20},
    {.control = Control::Ok, .name = "cmdOk"},
    {.control = Control::Back, .name = "cmdBack"},
    {.control = Control::Add, .name = "cmdAdd"},
    {.control = Control::Delete, .name = "cmdDelete"},
    {.control = Control::Forward, .name = "cmdForward"},
    {.control = Control::Calculate, .name = "cmdCalculate"},
    {.control = Control::Print, .name = "cmdPrint"},
    {.control = Control::RegistrationCaption, .name = CompanyCarModel::kRegCaption},
};

// Evaluated while compiling. Each entry must sit at the index of its own enumerator, so an entry
// that is moved, doubled or left out in the middle stops the build instead of sending a value to
// the wrong control.
constexpr bool inControlOrder() {
    for (std::size_t i = 0; i < std::size(kControls); ++i)
        if (at(kControls[i].control) != i)
            return false;
    // The loop can't notice entries missing at the end, because it runs only over those that
    // exist; comparing the length with Count does.
    return std::size(kControls) == at(Control::Count);
}
static_assert(inControlOrder(), "kControls lists every control once, in the order of CompanyCarControl");

// Indexes without a search or a bounds check. That holds because of the assertion above, and as
// long as Count itself is not passed in.
const ControlLink& link(Control c) {
    return kControls[at(c)];
}
std::string name(Control c) {
    return std::string(link(c).name);
}

// The control a window name stands for; none for a name that is no control of the window.
const ControlLink* linkNamed(std::string_view control) {
    // The comparison is exact, including upper and lower case. A null result is a normal answer
    // that callers must test before they use the link.
    for (const ControlLink& l : kControls)
        if (l.name == control)
            return &l;
    return nullptr;
}

// The period amounts, with the derived value each shows.
struct PeriodField {
    Control control;
    // A pointer to member, so one loop can copy these six amounts from whichever car's derived
    // figures are on screen.
    double CompanyCarDerived::*member;
};

constexpr PeriodField kPeriodFields[] = {
    {Control::Monthly80, &CompanyCarDerived::monthly80},
    {Control::Monthly20, &CompanyCarDerived::monthly20},
    {Control::Fortnightly80, &CompanyCarDerived::fortnightly80},
    {Control::Fortnightly20, &CompanyCarDerived::fortnightly20},
    {Control::Weekly80, &CompanyCarDerived::weekly80},
    {Control::Weekly20, &CompanyCarDerived::weekly20},
};

// "50 000": a whole figure grouped as the window shows it.
std::string groupedWhole(double v) {
    // Rounds the absolute value to a whole number, halves away from zero, and leaves the sign to
    // be put in front, so that the grouping below counts digits only.
    const std::string digits = std::to_string(static_cast<long long>(std::llround(std::fabs(v))));
    std::string out = v < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes before a digit when the digits still to come, itself included, are a
        // multiple of three. For 50000 that is at i = 2 with three left, giving "50 000"; the test
        // on i keeps a figure such as 123 from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

} // namespace

// The entry rules depend on the tax year only through the limits of the two dates, which is why
// the list is made by a function of the year instead of being one fixed static list.
const std::vector<FieldSpec>& CompanyCarModel::carFields(const YearFigures& year) {
    return perYearDates<std::vector<FieldSpec>>(year, [](const YearFigures& y) {
        auto whole = [](const char* key, Control c) {
            return FieldSpec{
                .key = key, .control = name(c), .kind = FieldKind::Integer, .digits = 9, .max = 999999999};
        };
        auto text = [](const char* key, Control c, int length) {
            return FieldSpec{.key = key, .control = name(c), .kind = FieldKind::Text, .maxLength = length};
        };
        auto flag = [](const char* key, Control c) {
            return FieldSpec{.key = key, .control = name(c), .kind = FieldKind::Boolean};
        };
        // Holds the year by reference, which is enough because it is used up while the list is
        // being built and is not kept afterwards.
        auto date = [&y](const char* key, Control c) {
            return FieldSpec{
                .key = key, .control = name(c), .kind = FieldKind::Date, .min = y.firstDay, .max = y.lastDay};
        };
        // These are the entries that feed a car's record, Registration to Code3802Share in the
        // table. A new entry field needs a row here as well as in kControls. The code 3802 total
        // is left out because it belongs to the register, and has its own rule in
        // actual3802Field().
        return std::vector<FieldSpec>{
            text("regNumber", Control::Registration, 10),
            text("make", Control::Make, 25),
            text("model", Control::Model, 25),
            text("yearOfManufacture", Control::YearOfManufacture, 25),
            whole("price", Control::Price),
            flag("maintenancePlan", Control::MaintenancePlan),
            date("startDate", Control::StartDate),
            date("endDate", Control::EndDate),
            whole("endMileage", Control::EndMileage),
            whole("startMileage", Control::StartMileage),
            whole("totalDistance", Control::TotalDistance),
            whole("businessDistance", Control::BusinessDistance),
            flag("logBook", Control::LogBook),
            flag("sarsFuelTable", Control::SarsFuelTable),
            whole("actualFuelEmployee", Control::EmployeeFuelCost),
            whole("fuelReimbursedEmployer", Control::FuelReimbursedByEmployer),
            whole("insuranceEmployee", Control::EmployeeInsurance),
            whole("licenceEmployee", Control::EmployeeLicence),
            whole("maintenanceEmployee", Control::EmployeeMaintenance),
            whole("fb3802ThisCar", Control::Code3802Share),
        };
    });
}

// Tells whether the year has the figures this window needs; an empty result means it can be used.
// The benefit rates are needed whatever the register holds, so their absence is refused first.
std::optional<Message> CompanyCarModel::yearRefusal() const {
    const char* caption = "Full use of Company Car";
    if (!year().carBenefit)
        return Message{caption, missingSectionText(year(), kCompanyCarSection, "company-car fringe-benefit rates"),
                       Message::Icon::Warning, {}};
    // The cost scale matters only when a record has the fuel table ticked. A year without the
    // scale can still be used for a register where no record has it.
    if (!year().costScale)
        for (const CompanyCarRecord& c : s_.vehicle.companyCar.cars)
            if (c.sarsFuelTable == 1)
                return Message{caption, missingSectionText(year(), kCostScaleSection, "vehicle cost scale figures"),
                               Message::Icon::Warning, {}};
    return std::nullopt;
}

// Reports the first car whose dates fall outside the tax year, and nothing when the cars all fit.
// calculateRegister() asks this before it works anything out, so one car with wrong dates holds up
// the results of the whole register.
std::optional<Message> CompanyCarModel::datesRefusal() const {
    const auto& r = s_.vehicle.companyCar;
    // Starts at 1 because record 0 is the blank. The second bound keeps the index inside the list
    // even if carCount is larger than the number of records held.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.carCount) && i < r.cars.size(); ++i) {
        const CompanyCarRecord& c = r.cars[i];
        // Three comparisons are enough: with the start on or after the first day, the end on or
        // before the last, and the start not after the end, both dates must lie in the year. A car
        // used for a single day, with equal dates, passes.
        const bool inside = c.startDate >= year().firstDay && c.endDate <= year().lastDay && c.startDate <= c.endDate;
        if (inside)
            continue;
        // The number identifies the car even when it has no registration yet; a registration is
        // added in brackets when there is one.
        std::string car = "Vehicle " + std::to_string(i);
        if (!c.registration.empty())
            car += " (" + c.registration + ")";
        return Message{kDateTitle,
                       car + " has the dates " + formatDate(c.startDate) + " to " + formatDate(c.endDate) +
                           ", which are not inside the " + std::to_string(year().year) +
                           " tax year this window works in. Please enter dates between " + year().firstDayText +
                           " and " + year().lastDayText + ".",
                       Message::Icon::Error,
                       {}};
    }
    return std::nullopt;
}

// One figure for the whole register, so its rule stands apart from the car's fields and does not
// vary with the year.
const FieldSpec& CompanyCarModel::actual3802Field() {
    static const FieldSpec f{.key = "actual3802",
                             .control = name(Control::Actual3802),
                             .kind = FieldKind::Integer,
                             .digits = 9,
                             .max = 999999999};
    return f;
}

const std::vector<std::string>& CompanyCarModel::resultControls() {
    static const std::vector<std::string> r = [] {
        std::vector<std::string> names;
        // Relies on the results standing together in the enumeration from DaysOfUse to Weekly20. A
        // result added outside that run would be missed here and in showZeroResults(), and an
        // entry field put inside it would be treated as a result.
        for (std::size_t i = at(Control::DaysOfUse); i <= at(Control::Weekly20); ++i)
            names.emplace_back(kControls[i].name);
        return names;
    }();
    return r;
}

const std::vector<std::string>& CompanyCarModel::allControls() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> names;
        for (const ControlLink& l : kControls)
            names.emplace_back(l.name);
        return names;
    }();
    return all;
}

// Changes the flag of one control. Callers use setAll() first and then make their exceptions, so
// the order of those calls decides the outcome.
void CompanyCarModel::enable(Control control, bool on) {
    screen_.enabled[at(control)] = on;
}

void CompanyCarModel::setAll(bool on) {
    screen_.enabled.fill(on);
    // Covers names that are not in kControls; enabled() answers with this flag for them.
    screen_.othersEnabled = on;
}

// ---- what the controls show ----

void CompanyCarModel::show(Control control, double value) {
    const ControlLink& l = link(control);
    // The control must be one with a number member, since the pointer is used without a test.
    // setNumber() checks this for names that come from the window.
    screen_.*l.number = value;
    // This total belongs to the register and not to a car, so it is stored before the test for an
    // empty register and is kept even when there is no car.
    if (control == Control::Actual3802) {
        rw().actual3802 = value;
        return;
    }
    // Record 0 stays blank: nothing can be typed while the register is empty.
    if (rw().currentCar == 0)
        return;
    // An entry such as Price reaches the record here, while a result such as TaxableBenefit has no
    // record value and stops at the screen.
    if (l.feedsNumber)
        current().*l.feedsNumber = value;
}

void CompanyCarModel::showText(Control control, const std::string& text) {
    const ControlLink& l = link(control);
    std::string& shown = screen_.*l.text;
    // Has to be worked out before the shown text is overwritten, or the registration rule at the
    // end would see no change.
    const bool changed = shown != text;
    shown = text;
    if (rw().currentCar != 0 && l.feedsText)
        current().*l.feedsText = text;
    // Runs after the new text is on screen, because the rule reads it from there. Showing the same
    // registration again leaves the enabled controls as the caller set them.
    if (control == Control::Registration && changed)
        regNumberRule();
}

void CompanyCarModel::showChecked(Control control, bool on) {
    const ControlLink& l = link(control);
    screen_.*l.check = on;
    // The tick is a switch of the register. While it is on, the car's own share can't be typed, so
    // that entry is enabled only when the tick is off.
    if (control == Control::AutoSplit3802) {
        rw().autoSplit3802 = on ? 1 : 0;
        enable(Control::Code3802Share, !on);
        return;
    }
    if (rw().currentCar != 0 && l.feedsFlag)
        current().*l.feedsFlag = on ? 1 : 0;
    // Table and actual cost exclude each other. Ticking the table sets the employee's fuel cost to
    // 0 on screen and in the record; unticking clears just the shown fuel component, which feeds
    // no record. This happens even when the tick did not change, so merely showing a ticked car
    // clears its actual cost.
    if (control == Control::SarsFuelTable)
        show(on ? Control::EmployeeFuelCost : Control::FuelComponent, 0);
}

void CompanyCarModel::showRecord(std::size_t index) {
    // A copy: showing a field hands its value to the car on screen at once.
    const Record r = rw().cars[index];
    // The fields are written into the current car, which need not be the record at this index:
    // add() shows record 0 while the new car is current, and so fills that car with the blank's
    // values. Callers must set currentCar before they come here.
    showText(Control::Registration, r.registration);
    showText(Control::Make, r.make);
    showText(Control::Model, r.model);
    show(Control::Price, r.price);
    showChecked(Control::MaintenancePlan, r.maintenancePlan == 1);
    show(Control::EndMileage, r.endMileage);
    show(Control::StartMileage, r.startMileage);
    show(Control::TotalDistance, r.totalDistance);
    show(Control::BusinessDistance, r.businessDistance);
    show(Control::EmployeeFuelCost, r.employeeFuelCost);
    // Comes after the fuel cost on purpose: a ticked table then leaves that cost at 0. In the
    // other order the stored cost would come back beside the table.
    showChecked(Control::SarsFuelTable, r.sarsFuelTable == 1);
    show(Control::FuelReimbursedByEmployer, r.fuelReimbursedByEmployer);
    show(Control::EmployeeInsurance, r.employeeInsurance);
    show(Control::EmployeeLicence, r.employeeLicence);
    show(Control::EmployeeMaintenance, r.employeeMaintenance);
    // Taken from the register and not from the record, so it stays the same whichever car is
    // shown.
    show(Control::Actual3802, rw().actual3802);
    show(Control::Code3802Share, r.code3802Share);
    show(Control::TaxableIncomeAdjustment, r.taxableIncomeAdjustment);
    showChecked(Control::LogBook, r.logBook == 1);
    showText(Control::YearOfManufacture, r.yearOfManufacture);
    show(Control::StartDate, r.startDate);
    show(Control::EndDate, r.endDate);
}

// Decides what can be used from whether the car on screen has a registration. Typing the first
// character of one opens the window, and clearing it locks the window again.
void CompanyCarModel::regNumberRule() {
    const bool named = !screen_.registration.empty();
    const bool several = rw().carCount > 1;
    if (named) {
        setAll(true);
        // With a single car there is nothing to step to, so both step buttons go off again after
        // everything was enabled.
        if (!several) {
            enable(Control::Back, false);
            enable(Control::Forward, false);
        }
        return;
    }
    // A car without a registration can be given one in either case. A lone car or an empty
    // register also leaves Ok and Add, while one among several leaves Delete.
    setAll(false);
    if (!several) {
        enable(Control::Ok);
        enable(Control::Add);
        enable(Control::RegistrationCaption);
        enable(Control::Registration);
        // Only a request: it waits in focus_ until the window collects it with takeFocus().
        focus_ = "txtCCRegNumber";
    } else {
        enable(Control::Delete);
        enable(Control::RegistrationCaption);
        enable(Control::Registration);
    }
}

// ---- changes from the window ----

// A typed change puts the shown figures out of date until the next calculation pass. A name
// that is no control of the kind asked for changes nothing.
void CompanyCarModel::setText(const std::string& control, const std::string& text) {
    if (const ControlLink* l = linkNamed(control); l && l->text)
        showText(l->control, text);
}
void CompanyCarModel::setNumber(const std::string& control, double value) {
    const ControlLink* l = linkNamed(control);
    if (!l || !l->number)
        return;
    // Compared before show() overwrites the old value. Entering the figure that is already there
    // leaves the results up to date.
    if (screen_.*l->number != value)
        stale_ = true;
    show(l->control, value);
}
void CompanyCarModel::setChecked(const std::string& control, bool on) {
    const ControlLink* l = linkNamed(control);
    if (!l || !l->check)
        return;
    // As with numbers, the old tick has to be read before it is replaced.
    if (screen_.*l->check != on)
        stale_ = true;
    showChecked(l->control, on);
}
void CompanyCarModel::setDate(const std::string& control, double dayNumber) {
    // A date is held as a day number in a double, so it follows the same path as any other number,
    // including the mark that the results are out of date.
    setNumber(control, dayNumber);
}

// ---- loading and the register operations ----

void CompanyCarModel::load() {
    // On opening, everything but the buttons that must work on an empty register is disabled.
    setAll(false);
    for (Control b : {Control::Ok, Control::Add, Control::Calculate, Control::Print})
        enable(b);
    // Set directly, because showChecked() would write the tick into the register's switch and
    // disable the car's share.
    screen_.autoSplit3802 = true; // the split's tick opens ticked, whatever the register's switch holds
    // Both dates may lie anywhere in the tax year at first. startDateFocus() and endDateFocus()
    // later narrow one side to the other date on screen.
    startMin_ = year().firstDay;
    startMax_ = year().lastDay;
    endMin_ = year().firstDay;
    endMax_ = year().lastDay;

    enable(Control::Ok);
    auto& r = rw();
    if (r.carCount < 1) {
        r.currentCar = 0;
        r.autoSplit3802 = 0;
        // Keeps exactly one record and one set of derived figures: the blank at index 0. Code that
        // reads the current car relies on it while currentCar is 0.
        r.cars.resize(1);
        r.derived.resize(1);
        r.carCount = 0;
        r.cars[0].logBook = 0;
        r.cars[0].startDate = year().firstDay;
        r.cars[0].endDate = year().lastDay;
        // Showing the blank record must not run the registration rule: the opening state holds.
        const auto keepEnabled = screen_.enabled;
        const bool keepOthers = screen_.othersEnabled;
        showRecord(0);
        screen_.enabled = keepEnabled;
        screen_.othersEnabled = keepOthers;
        focus_.clear();
    } else {
        r.currentCar = 1;
        autoSplitVisible_ = r.carCount > 1;
        showRecord(1);
        const bool named = !r.cars[1].registration.empty();
        // Showing the record may already have changed the enabled controls through the
        // registration rule, so the opening state is settled after it. A lone car has no
        // neighbour, so Back and Forward go off.
        if (r.carCount == 1) {
            if (named)
                setAll(true);
            enable(Control::Back, false);
            enable(Control::Forward, false);
            enable(Control::Calculate);
            enable(Control::Print);
        } else {
            if (named)
                setAll(true);
            enable(Control::Back);
            enable(Control::Forward);
            enable(Control::Delete);
        }
        enable(Control::RegistrationCaption);
        enable(Control::Registration);
        // showRecord() brings back the entries and the stored adjustment only; the other results
        // on screen need this pass.
        calculateRegister();
    }
    // Repeated for every path, because the branch for several cars does not enable Calculate
    // itself when the first car has no registration.
    enable(Control::Calculate);
}

void CompanyCarModel::showCar(std::int16_t car) {
    auto& r = rw();
    // A number outside 1 to carCount is ignored, and the car on screen stays.
    if (car < 1 || car > r.carCount)
        return;
    // Must come before showRecord(): the shown fields are written into the current car, so in the
    // other order the new car's values would overwrite those of the car being left.
    r.currentCar = car;
    autoSplitVisible_ = r.carCount > 1;
    showRecord(static_cast<std::size_t>(car));
}

void CompanyCarModel::add() {
    auto& r = rw();
    // A car must have a registration before the next one can be added. On an empty register the
    // blank record has none either, so there the test does not apply.
    if (current().registration.empty() && r.currentCar != 0)
        return;
    // The car count is 16 bits: a register that is full takes no further car.
    if (r.carCount == std::numeric_limits<std::int16_t>::max())
        return;
    // Brings the results up to date for the car being left, before the new one takes its place on
    // screen.
    calculateRegister();
    // The new car goes at the end, so its number equals the new count: with two cars in the
    // register it becomes car 3.
    r.currentCar = static_cast<std::int16_t>(r.carCount + 1);
    r.carCount = r.currentCar;
    // Records and derived figures must grow together, since one index is used for both.
    r.cars.push_back(Record{});
    r.derived.push_back(CompanyCarDerived{});
    // From the second car on, the code 3802 total has to be shared out, so the register's split is
    // switched on and its tick becomes visible.
    if (r.carCount > 1) {
        autoSplitVisible_ = true;
        r.autoSplit3802 = 1;
    }
    // The new car is already current, so this both clears the screen and fills the car with the
    // values of the blank record.
    showRecord(0);
    show(Control::Actual3802, r.actual3802);
    // Set explicitly because load() gives the blank record the year's dates only when the register
    // opens empty. Without dates inside the year, datesRefusal() would stop the pass below.
    current().logBook = 0;
    current().startDate = year().firstDay;
    current().endDate = year().lastDay;
    showChecked(Control::LogBook, false);
    show(Control::StartDate, year().firstDay);
    show(Control::EndDate, year().lastDay);
    calculateRegister();
    // Comes last, since the calls above can change the enabled controls. The new car stays locked
    // until its registration is typed, which lets the registration rule enable everything.
    setAll(false);
    for (Control c :
         {Control::Add, Control::Ok, Control::Delete, Control::RegistrationCaption, Control::Registration})
        enable(c);
    focus_ = "txtCCRegNumber";
}

void CompanyCarModel::back() { move(-1); }
void CompanyCarModel::forward() { move(+1); }

void CompanyCarModel::move(int step) {
    auto& r = rw();
    // The window disables both buttons on an empty register; a caller that does not would
    // otherwise step onto a car that does not exist.
    if (r.carCount < 1)
        return;
    // Works out the register while the old car is still current, so its results are settled before
    // the step.
    calculateRegister();
    if (step < 0) {
        // Stepping goes round in a circle. With three cars, Back from car 1 leads to car 3, and
        // Forward from car 3 leads to car 1.
        if (r.currentCar > 0)
            r.currentCar = r.currentCar == 1 ? r.carCount : static_cast<std::int16_t>(r.currentCar - 1);
    } else {
        r.currentCar =
            r.currentCar >= r.carCount ? std::int16_t{1} : static_cast<std::int16_t>(r.currentCar + 1);
    }
    showRecord(static_cast<std::size_t>(r.currentCar));
    const bool several = r.carCount > 1;
    if (!current().registration.empty()) {
        setAll(true);
        enable(Control::Back, several);
        enable(Control::Forward, several);
        for (Control c : {Control::Ok, Control::Add, Control::Delete})
            enable(c);
    } else {
        // A car without a registration may still be left when there are several, so the step
        // buttons stay on along with Ok, Add and Delete. A lone car keeps just Ok and Add.
        setAll(false);
        if (several)
            for (Control c : {Control::Back, Control::Forward, Control::Ok, Control::Add, Control::Delete})
                enable(c);
        else
            for (Control c : {Control::Ok, Control::Add})
                enable(c);
    }
    // A second pass, now with the new car current: the results on screen belong to the car that
    // was left until this runs.
    calculateRegister();
}

Message CompanyCarModel::deleteQuestion() const {
    const auto& r = reg();
    const auto& car = r.cars[static_cast<std::size_t>(r.currentCar)];
    // The registration names the car, or its number when it has none. The position follows in both
    // cases, as in "vehicle number 2 (2 of 3)".
    const std::string which = car.registration.empty() ? "vehicle number " + std::to_string(r.currentCar)
                                                       : "vehicle " + car.registration;
    return Message{kProgramTitle,
                   "Delete " + which + " (" + std::to_string(r.currentCar) + " of " +
                       std::to_string(r.carCount) +
                       ") from the register? The figures of the other cars are worked out again.",
                   Message::Icon::Warning, "cmdDelete"};
}

const FieldSpec& CompanyCarModel::daysField() {
    // A leap year's days at most; the figure follows from the dates and is never typed.
    static const FieldSpec f{.key = "days",
                             .control = name(Control::DaysOfUse),
                             .kind = FieldKind::Integer,
                             .digits = 3,
                             .max = 366};
    return f;
}

void CompanyCarModel::remove() {
    auto& r = rw();
    if (r.currentCar < 1 || r.currentCar > r.carCount)
        return; // nothing on screen to delete
    // Record 0 is the blank, so the car's number is also its offset from the start. Both lists
    // lose the same index, and the cars behind it each move down by one.
    r.cars.erase(r.cars.begin() + r.currentCar);
    r.derived.erase(r.derived.begin() + r.currentCar);
    r.carCount = static_cast<std::int16_t>(r.carCount - 1);
    // Set before a record is shown, since the shown fields are written into the current car. The
    // first car left comes on screen, wherever the deleted one stood.
    r.currentCar = 1;
    if (r.carCount > 0) {
        if (r.carCount == 1)
            autoSplitVisible_ = false;
        showRecord(1);
    } else {
        autoSplitVisible_ = false;
        // With no current car, showing the blank record writes nothing into a car. The code 3802
        // total is cleared first because showRecord() puts the register's figure on screen.
        r.currentCar = 0;
        r.actual3802 = 0;
        showRecord(0);
        setAll(false);
        for (Control c : {Control::Add, Control::Ok, Control::Calculate, Control::Print})
            enable(c);
    }
    if (r.carCount <= 1) {
        enable(Control::Back, false);
        enable(Control::Forward, false);
    }
    // The cars left share the code 3802 total anew; the shown figures take a second pass to
    // catch up with the records, as Calculate does.
    calculate();
}

void CompanyCarModel::calculate() {
    // A single car has nothing to share with, so it takes the whole code 3802 total that is on
    // screen.
    if (rw().carCount == 1)
        show(Control::Code3802Share, screen_.actual3802);
    // Two passes are needed because a pass shows the code 3802 share before it works the cars out.
    // A share changed by the first pass therefore reaches the screen in the second.
    calculateRegister();
    calculateRegister();
}

// An empty result means the window may close, with the register freshly calculated. An end date
// refused as out of range has set endDateRejected, and the window then stays open with the focus
// on the start date.
std::optional<Message> CompanyCarModel::close() {
    if (rw().endDateRejected != 0)
        return Message{kDateTitle,
                       "The dates entered are not correct please enter a dates between " +
                           std::string(year().firstDayText) + " and " + year().lastDayText,
                       Message::Icon::Error, "dtCCStartDate"};
    calculateRegister();
    return std::nullopt;
}

// ---- the calculation ----

void CompanyCarModel::computeCar(std::size_t i, double daysOfAllCars, bool periods) {
    auto& r = rw();
    // Works out one car, but hands over the register's code 3802 total, its split switch and the
    // days of all cars too, since a split can't be made from one car's figures. Any switch value
    // other than 0 counts as on.
    workOutCarBenefit(r.cars[i], r.derived[i], year(),
                      CodeShare3802{.actual3802 = r.actual3802,
                                    .autoSplit = r.autoSplit3802 != 0,
                                    .daysOfAllCars = daysOfAllCars},
                      periods);
}

void CompanyCarModel::showBlankResults() {
    // Three of these are entry fields, so the zeros for total distance, business distance and code
    // 3802 share also go into the current car's record. The others change the screen alone.
    // calculateFilled() repeats those three by hand and must be kept in step.
    for (Control c : {Control::TotalDistance, Control::BusinessDistance, Control::PrivateDistance,
                      Control::TaxableBenefit, Control::TaxableBenefitTotal, Control::FuelComponent,
                      Control::FuelClaim, Control::AdditionalExpenses, Control::ExpensesClaim,
                      Control::TaxableIncomeAdjustment, Control::Code3802Share, Control::Irp5Code3802})
        show(c, 0);
    for (const auto& p : kPeriodFields)
        show(p.control, 0);
}

void CompanyCarModel::showZeroResults() {
    // Goes by the order of the enumeration. The two totals are passed over because they belong to
    // the register and not to the car. Nothing in this run feeds a record, so stored figures stay
    // as they are.
    for (std::size_t i = at(Control::DaysOfUse); i <= at(Control::Weekly20); ++i)
        if (const auto c = static_cast<Control>(i);
            c != Control::TotalAdjustment && c != Control::TotalSarsClaim)
            show(c, 0);
}

void CompanyCarModel::sumTotals() {
    auto& r = rw();
    // Starts from zero on each call, so repeated passes do not pile up. The adjustment comes from
    // the records and the claim from the derived figures, so passCars() must have run first for
    // both to be current.
    r.totalAdjustment = 0;
    r.totalSarsClaim = 0;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.carCount); ++i) {
        r.totalAdjustment += r.cars[i].taxableIncomeAdjustment;
        r.totalSarsClaim += r.derived[i].sarsDeductionClaim;
    }
}

void CompanyCarModel::showTotals() {
    sumTotals();
    show(Control::TotalAdjustment, rw().totalAdjustment);
    show(Control::TotalSarsClaim, rw().totalSarsClaim);
}

void CompanyCarModel::calculateRegister() {
    // Figures of another year's dates are worked out for none: the results stay blank.
    if (datesRefusal()) {
        // The mark tells that the figures on screen do not match the entries. Leaving here also
        // keeps the records and the stored totals as they were.
        stale_ = true;
        return;
    }
    stale_ = false;
    auto& r = rw();
    const auto cur = static_cast<std::size_t>(r.currentCar);
    // Hands the car on screen its own figure again (a no-op on the record), then the pass.
    show(Control::Code3802Share, r.cars[cur].code3802Share);
    passCars();

    Record& c = r.cars[cur];
    const CompanyCarDerived& d = r.derived[cur];
    // A car with neither distance nor price has nothing to show, but the other cars may, so the
    // totals are still worked out and shown.
    if (cur != 0 && c.totalDistance == 0 && c.price == 0) {
        showBlankResults();
        showTotals();
        return;
    }
    show(Control::TaxableIncomeAdjustment, c.taxableIncomeAdjustment);
    show(Control::SarsDeductionClaim, d.sarsDeductionClaim);
    showTotals();

    show(Control::TotalDistance, c.totalDistance);
    // Private use is not stored; it is what business use leaves of the total. With 30 000 km in
    // all and 12 000 km on business it shows 18 000.
    show(Control::PrivateDistance, c.totalDistance - c.businessDistance);
    show(Control::DaysOfUse, d.daysOfUse);
    show(Control::TaxableBenefit, d.taxableBenefit);
    // Two controls show the same benefit, so a change to one must be made to the other.
    show(Control::TaxableBenefitTotal, d.taxableBenefit);
    show(Control::FuelComponent, c.fuelComponent);
    show(Control::FuelClaim, d.fuelClaim);
    show(Control::AdditionalExpenses, d.additionalExpenses);
    show(Control::ExpensesClaim, d.expensesClaim);
    show(Control::Irp5Code3802, d.irp5Code3802);
    for (const auto& p : kPeriodFields)
        show(p.control, d.*p.member);
}

// Calculates a register that was filled in without the window, following the steps of load(),
// showCar() and calculate() on the records alone. Record 0 and one set of derived figures for each
// record must already exist. It does not ask datesRefusal(), so checking the dates is left to the
// caller.
void CompanyCarModel::calculateFilled(std::int16_t car) {
    auto& r = rw();
    // load() on the empty register: the blank record 0, nothing on screen.
    r.currentCar = 0;
    r.cars[0].logBook = 0;
    r.cars[0].startDate = year().firstDay;
    r.cars[0].endDate = year().lastDay;
    // showCar(car): showing the record hands every field back to the car unchanged, but for
    // the fuel table, whose tick clears the actual fuel cost.
    if (car >= 1 && car <= r.carCount) {
        // A number outside the register leaves currentCar at 0; the cars are still worked out, but
        // none is treated as being on screen.
        r.currentCar = car;
        autoSplitVisible_ = r.carCount > 1;
        if (current().sarsFuelTable == 1)
            current().employeeFuelCost = 0;
    }
    // calculate(): a single car takes actual3802 (the figure showRecord put on screen), then two
    // passes. Of what a pass shows, only a blank car on screen reaches its record: the blank
    // results zero its business distance and its code 3802 share.
    if (r.carCount == 1)
        current().code3802Share = r.actual3802;
    // Two rounds, as in calculate(). What the first one leaves in the records, such as the zeroed
    // share of a blank car, is what the second starts from.
    for (int pass = 0; pass < 2; ++pass) {
        stale_ = false;
        passCars();
        if (r.currentCar != 0) {
            Record& c = current();
            if (c.totalDistance == 0 && c.price == 0) {
                c.totalDistance = 0;
                c.businessDistance = 0;
                c.code3802Share = 0;
            }
        }
        sumTotals();
    }
}

void CompanyCarModel::passCars() {
    auto& r = rw();
    // Cleared before anything is worked out, so a car that is skipped below keeps zeros and adds
    // nothing to the claim total from an earlier pass.
    for (auto& d : r.derived)
        d = CompanyCarDerived{};
    const auto n = static_cast<std::size_t>(r.carCount);
    // Taken once before the loop, so that the cars are all worked out against the same number of
    // days.
    const double daysOfAllCars = totalDaysOfUse(r);
    // Every car by one rule, whichever car is on screen, so that the register's totals are the
    // same here and on the printout: a car with neither price nor distance has no adjustment,
    // and a car without a price adjusts by its SARS claim.
    for (std::size_t i = 1; i <= n; ++i) {
        Record& c = r.cars[i];
        // When startCar() declines a car, its stored adjustment is set to 0. Otherwise a figure
        // from an earlier pass would stay in the register's total.
        if (!startCar(c, r.derived[i])) {
            c.taxableIncomeAdjustment = 0;
            continue;
        }
        computeCar(i, daysOfAllCars, true);
        // Has to follow computeCar(), because it uses the claim that call has just worked out.
        if (c.price == 0)
            c.taxableIncomeAdjustment = r.derived[i].sarsDeductionClaim;
    }
}

// ---- dates and the days field ----

void CompanyCarModel::startDateFocus() {
    // On entering the start date, the latest day allowed becomes the end date on screen, so the
    // two can't be put in the wrong order.
    startMax_ = screen_.endDate;
}
void CompanyCarModel::endDateFocus() {
    // The matching limit for the other field: the end date may not be before the start date on
    // screen.
    endMin_ = screen_.startDate;
}

Message CompanyCarModel::startDateRefused(bool windowVisible) {
    Message m = refusedDateMessage(year().firstDayText, year());
    // With the window visible, the user is sent back to the field and the record is left alone.
    // Without it nobody can type another date, so the car falls back to the first day of the year.
    if (windowVisible)
        m.focusTarget = "dtCCStartDate";
    else if (rw().currentCar != 0)
        current().startDate = year().firstDay;
    return m;
}

Message CompanyCarModel::endDateRefused(bool outOfRange, bool windowVisible) {
    // The earliest day named in the message is the start date on screen, not the first day of the
    // year, because an end date has to follow the car's own start.
    Message m = refusedDateMessage(formatDate(screen_.startDate), year());
    // Remembered in the register, because close() refuses to finish while this is set.
    if (outOfRange)
        rw().endDateRejected = 1;
    if (windowVisible)
        m.focusTarget = "dtCCEndDate";
    else if (rw().currentCar != 0)
        current().endDate = year().lastDay;
    return m;
}

std::optional<Message> CompanyCarModel::mileageLeft(const std::string& control) {
    // Nothing to refuse without a car or when the two readings fit; the record is then left
    // untouched.
    if (rw().currentCar == 0 || mileageFits(current().startMileage, current().endMileage))
        return std::nullopt;
    // Read before the refused field is set to 0. If the start mileage is the field being left, the
    // message would otherwise speak of 0 instead of, say, 50 000.
    const std::string start = groupedWhole(current().startMileage);
    // The reading just left is refused, as a refused date is, and the field waits for another.
    if (const ControlLink* l = linkNamed(control); l && l->number)
        show(l->control, 0);
    return Message{kMileageTitle,
                   "The end mileage may not be less than the start mileage (" + start +
                       " kms). Please enter an end mileage of at least " + start +
                       ", or leave it 0 and type the total distance.",
                   Message::Icon::Error, control};
}

Message CompanyCarModel::daysOutOfRange() {
    // The limits in the text come from the field's own rule, so the two can't drift apart. The
    // focus goes to the start date because the days follow from the dates and can't be typed.
    const FieldSpec& f = daysField();
    return Message{"Incorrect period of use!",
                   "The days of use may only be between " + std::to_string(static_cast<int>(f.min)) + " and " +
                       std::to_string(static_cast<int>(f.max)) + "; they follow from the start and end dates.",
                   Message::Icon::Error, "dtCCStartDate"};
}

// ---- state for the window ----

double CompanyCarModel::number(const std::string& control) const {
    const ControlLink* l = linkNamed(control);
    // Gives 0 for an unknown name or a control without a number, so a caller can't tell that apart
    // from a real 0. text() and checked() answer in the same way, with an empty text and false.
    return l && l->number ? screen_.*l->number : 0;
}

double CompanyCarModel::date(const std::string& control) const { return number(control); }

std::string CompanyCarModel::text(const std::string& control) const {
    const ControlLink* l = linkNamed(control);
    return l && l->text ? screen_.*l->text : std::string();
}

bool CompanyCarModel::checked(const std::string& control) const {
    const ControlLink* l = linkNamed(control);
    return l && l->check && screen_.*l->check;
}

bool CompanyCarModel::enabled(const std::string& control) const {
    const ControlLink* l = linkNamed(control);
    // Unlike the value getters this does not fall back to a fixed answer: a name outside the table
    // takes the state that setAll() last gave to the other controls.
    return l ? screen_.enabled[at(l->control)] : screen_.othersEnabled;
}

std::string CompanyCarModel::caption() const {
    // An empty register reads "0 of 0", since both numbers are 0 then.
    return std::string(kCaptionStart) + " Vehicle number " + std::to_string(reg().currentCar) + " of " +
           std::to_string(reg().carCount);
}

std::string CompanyCarModel::takeFocus() {
    std::string f;
    // The swap leaves focus_ empty, so a request is handed out once. A second call gives an empty
    // text, which means that no control is asked for.
    f.swap(focus_);
    return f;
}

} // namespace gx
