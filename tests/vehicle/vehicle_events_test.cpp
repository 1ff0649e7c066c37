// Random sequences of the two vehicle windows' events, checked after every step: nothing throws
// or hangs, no shown figure or printout column is NaN or infinite, refusals carry their titles,
// and the windows keep their rules.
//
// Company car: fields typed and boxes clicked, dates typed (with the ranges the date edits take
// on focus), Add, Delete, Back and Forward, Calculate, the print panel, Ok and the close box
// (refused while an end date's rejection is pending), reopening with the register kept, and
// Initialise All. Its rules: the caption and counts, which controls are usable for the car on
// screen, the split check box, the dates of every car, the blank record 0.
//
// Car allowance: both methods, every edit, Esc and Enter, the two check boxes, the dates, the
// print panel, closing and reopening with the values kept, and Initialise All. Its rules: the
// pane and the edits that belong to the method, the deduction never above the allowance, one of
// wear and tear or lease, the dates.
#include <gtest/gtest.h>

#include <memory>

#include "../support/event_sequences.h"
#include "taxengine/tax_year.h"
#include "vehicle/car_allowance.h"
#include "vehicle/company_car.h"

using namespace gx;
using events::Event;
using events::Rng;

namespace {

// The list must not be empty: size() - 1 is unsigned and would wrap round to a huge index. The
// result refers into the list, so the caller has to copy it if the list is about to go.
template <class T>
const T& pickFrom(const std::vector<T>& v, Rng& rng) {
    // The distribution includes both of its ends, hence the - 1.
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

// A date typed into a date edit whose limits are [earliest, latest]: accepted, not a date, or
// out of range, as the edit tells it.
enum class DateEntry { Accepted, NotADate, OutOfRange };
// Takes the place of the date edit, as these tests drive the models without widgets. Both limits
// count as inside, and *day is written only for an accepted date, so the caller's value is
// untouched by a refusal.
DateEntry typeDate(const std::string& text, double earliest, double latest, double* day) {
    const auto d = parseDate(text);
    if (!d)
        return DateEntry::NotADate;
    if (*d < earliest || *d > latest)
        return DateEntry::OutOfRange;
    *day = *d;
    return DateEntry::Accepted;
}

// Checks a refusal's title, text and focus. Here and in the events below, a text starting with "!"
// reports a broken rule, any other text just describes the step, and an empty one means nothing to
// say.
std::string refusedDate(const Message& m, const std::string& earliest, const std::string& control) {
    if (m.title != "Incorrect Date")
        return "!a refused date titled '" + m.title + "'";
    // The earliest day varies, since an end date may not come before the start date. The latest
    // day named is the last day of the tax year in each case.
    if (m.text != "The date entered is not correct please enter a date between " + earliest + " and 28/02/2025")
        return "!a refused date explained as '" + m.text + "'";
    if (m.focusTarget != control)
        return "!the focus does not return to the refused date";
    return "";
}

// ================================================================ company car

bool blank(const CompanyCarRecord& c) {
    // The dates are left out on purpose: a car just added is blank in this sense although it
    // already runs over the whole tax year.
    return c.registration.empty() && c.make.empty() && c.model.empty() && c.yearOfManufacture.empty() &&
           c.price == 0 && c.maintenancePlan == 0 && c.endMileage == 0 && c.startMileage == 0 &&
           c.totalDistance == 0 && c.businessDistance == 0 && c.logBook == 0 && c.sarsFuelTable == 0 &&
           c.employeeFuelCost == 0 && c.fuelReimbursedByEmployer == 0 && c.employeeInsurance == 0 &&
           c.employeeLicence == 0 && c.employeeMaintenance == 0 && c.code3802Share == 0 && c.fuelComponent == 0 &&
           c.taxableIncomeAdjustment == 0;
}

// Starts at 1 because record 0 is the blank one. The number of car n is therefore at index n - 1
// of the result.
std::vector<std::string> regNumbers(const CompanyCarRegister& r) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < r.cars.size(); ++i)
        out.push_back(r.cars[i].registration);
    return out;
}

// Gathers a car's stored figures and the ones worked out from them for the finite-number check in
// companyCarRules(). A figure added to either record is checked only once it is listed here.
std::vector<double> carFigures(const CompanyCarRecord& c, const CompanyCarDerived& d) {
    return {c.price,         c.startDate,      c.endDate,          c.endMileage,       c.startMileage,
            c.totalDistance,   c.businessDistance,      c.employeeFuelCost,  c.fuelReimbursedByEmployer, c.employeeInsurance,
            c.employeeLicence,  c.employeeMaintenance, c.code3802Share,    c.fuelComponent,    c.taxableIncomeAdjustment,
            d.privateDistance, d.taxableBenefit,    d.fuelClaim,      d.additionalExpenses,    d.expensesClaim,
            d.sarsDeductionClaim, d.irp5Code3802,      d.monthly80,            d.monthly20,          d.fortnightly80,
            d.fortnightly20,        d.weekly80,         d.weekly20};
}

// The list is static and returned by reference because anyUsable() below keeps a reference to it
// for as long as the events are played. A temporary list would be gone by then.
const std::vector<std::string>& carTexts() {
    static const std::vector<std::string> t = {"txtCCMake", "txtCCModel", "txtYearOfManfact"};
    return t;
}
// Static for the same reason as carTexts(). The last box is special: it can be enabled while
// hidden, so pickUsable() also asks whether it is visible.
const std::vector<std::string>& carBoxes() {
    static const std::vector<std::string> b = {"chkMaintIncluded", "chkBussMilage", "chkSARSTable", "chkAutoCalc3802"};
    return b;
}

// The whole-number entry fields (the car's and numActual3802).
std::vector<FieldSpec> carNumbers() {
    // Taken from the model's own field list, so a whole-number field added there joins the random
    // typing unasked. The code 3802 total is appended because it belongs to the register and is
    // not among the car's fields.
    std::vector<FieldSpec> out;
    for (const auto& f : CompanyCarModel::carFields())
        if (f.kind == FieldKind::Integer)
            out.push_back(f);
    out.push_back(CompanyCarModel::actual3802Field());
    return out;
}

// Entry fields and results: what the window lets the user work with only for a named car.
std::vector<std::string> carDataControls() {
    // The registration number is left out because it is the field that opens the others; it must
    // stay usable on a car without a number.
    std::vector<std::string> out;
    for (const auto& f : CompanyCarModel::carFields())
        if (f.control != "txtCCRegNumber")
            out.push_back(f.control);
    out.push_back(CompanyCarModel::actual3802Field().control);
    for (const auto& r : CompanyCarModel::resultControls())
        out.push_back(r);
    return out;
}

// Adds to the model what only the window's history tells: whether the end date has the focus and
// whether the enabling dates from loading. shared is declared before model so that it outlives the
// model built on it.
struct CarWindow {
    SharedState shared;
    std::unique_ptr<CompanyCarModel> model;
    bool endFocused = false; // the end date holds the focus
    // The enabling is still the one loading set (which lets Calculate work for a car without a
    // number): no Add, Back or Forward since opening, and no other registration number shown.
    bool justOpened = true;

    // A new model on the same shared state is what closing and reopening the window amounts to:
    // the register stays, while focus and enabling start again.
    void open() {
        model = std::make_unique<CompanyCarModel>(shared);
        model->load();
        endFocused = false;
        justOpened = true;
    }
    // The focus moves to another control: the end date, if it had it, loses it.
    void leaveEndDate() {
        // Called at the start of the events that move the focus. The model hears of the loss only
        // if the end date really had the focus, and a pending rejection ends with it. An event
        // that skipped this call would leave endFocused wrong for the rule checks.
        if (endFocused)
            model->endDateFocusLost();
        endFocused = false;
    }
    const CompanyCarRegister& reg() const { return shared.vehicle.companyCar; }
    // The current car is tested first, so the text field is not consulted for an empty register.
    bool named() const { return reg().currentCar >= 1 && !model->text("txtCCRegNumber").empty(); }
};

// What reopening the window must show of the register it left.
std::string reopened(CarWindow& w) {
    // These are copies, taken before open(). reg() refers to the live register and would show only
    // its state after reopening.
    const auto regs = regNumbers(w.reg());
    const auto count = w.reg().carCount;
    const auto split = w.reg().autoSplit3802;
    w.open();
    // An empty register opens with the split switched off.
    if (regNumbers(w.reg()) != regs || w.reg().carCount != count || w.reg().autoSplit3802 != (count > 0 ? split : 0))
        return "!reopening the window changed the register";
    // Reopening goes to the first car and does not remember which one was on screen.
    if (w.reg().currentCar != (count > 0 ? 1 : 0))
        return "!the reopened window does not show car 1";
    if (!w.model->checked("chkAutoCalc3802"))
        return "!the reopened window does not show the split box ticked";
    return "";
}

// After Calculate or Print: the single car takes the whole code 3802 total, no car's adjustment
// goes below minus that total, and the totals are the cars' sums.
std::string afterCalculation(const CarWindow& w) {
    // Checks the figures straight after a calculation, when they must agree with the entries. The
    // general rules cannot do this, because later typing may leave them out of step.
    const auto& r = w.reg();
    const auto& m = *w.model;
    if (r.carCount == 0)
        return "";
    // With at least one car the current car is 1 or higher, so this index never meets the blank
    // record 0.
    const std::size_t cur = static_cast<std::size_t>(r.currentCar);
    const auto& c = r.cars[cur];
    if (c.totalDistance == 0 && c.price == 0)
        return ""; // the pass ended at once: nothing was worked out
    // With one car there is nothing to split, so its share must equal the register's total
    // exactly.
    if (r.carCount == 1 && c.code3802Share != r.actual3802)
        return "!the only car's code 3802 amount is not the whole total";
    double total = 0, sars = 0;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(r.carCount); ++i) {
        // With a total of 40 000 an adjustment of -40 000 is allowed and -40 001 is not. The car
        // on screen is excused while its price is 0, but its adjustment still counts in the sum.
        const double adjust = r.cars[i].taxableIncomeAdjustment;
        if (!(i == cur && r.cars[i].price == 0) && adjust < -r.actual3802)
            return "!car " + std::to_string(i) + "'s adjustment " + std::to_string(adjust) +
                   " is below minus the code 3802 total";
        total += adjust;
        sars += r.derived[i].sarsDeductionClaim;
    }
    // The sums are compared exactly, without a tolerance. The loop therefore adds from car 1
    // upwards, as another order could round differently in the last digits.
    if (m.number("numTotAdjustTaxableInc") != total || m.number("numTotAdjustTaxableIncSARS") != sars)
        return "!the totals are not the sums over the cars";
    // Dates are day numbers and both ends count: 1 March to 31 March is 30 apart and 31 days. The
    // control's name says months, but it holds days.
    if (m.number("numCCMonths") != c.endDate - c.startDate + 1)
        return "!the days shown are not the current car's period";
    return "";
}

// Works both ways: the listed controls must be enabled and the others disabled. Returns the first
// mismatch without a "!", which the callers put in front where they need it.
std::string enabledOnly(const CompanyCarModel& m, const std::vector<std::string>& usable) {
    for (const auto& c : CompanyCarModel::allControls()) {
        const bool want = std::find(usable.begin(), usable.end(), c) != usable.end();
        if (m.enabled(c) != want)
            return c + (want ? " is disabled" : " is enabled");
    }
    return "";
}

// The rules that hold after any step, whatever the event was. Any text returned here is a broken
// rule, so the messages carry no "!".
std::string companyCarRules(const CarWindow& w) {
    const auto& r = w.reg();
    const auto& m = *w.model;
    const int cur = r.currentCar, count = r.carCount;
    // The model's caption ends with the count, as in "Vehicle number 2 of 3"; the tax year seen in
    // the title bar is not part of it.
    if (m.caption() != "Full use of Company Car :  Vehicle number " + std::to_string(cur) + " of " +
                           std::to_string(count))
        return "caption '" + m.caption() + "'";
    // The current car and the count are zero together or not at all: an empty register shows car
    // 0, and one with cars always has one of them on screen.
    if (cur < 0 || cur > count || (cur == 0) != (count == 0))
        return "car " + std::to_string(cur) + " of " + std::to_string(count) + " on screen";
    // There is one record more than there are cars because of the blank record 0. The derived
    // figures run in parallel, so the same index reaches both lists.
    if (r.cars.size() != static_cast<std::size_t>(count) + 1 || r.derived.size() != r.cars.size())
        return "the register holds " + std::to_string(r.cars.size()) + " records for " + std::to_string(count) + " cars";
    if (!blank(r.cars[0]))
        return "record 0 is no longer blank";
    if (m.autoSplitVisible() != (count > 1))
        return "the split check box is not shown exactly while there is more than one car";
    // Only the disabled side is asked here, which holds with or without a registration number. The
    // enabled side is checked further down for a named car.
    if (count <= 1 && (m.enabled("cmdBack") || m.enabled("cmdForward")))
        return "Back or Forward usable with fewer than two cars";
    if (count == 0) {
        if (auto e = enabledOnly(m, {"cmdOk", "cmdAdd", "cmdCalculate", "cmdPrint"}); !e.empty())
            return "empty register: " + e;
    } else if (w.named()) {
        // Three controls follow other rules even on a named car: Back and Forward depend on the
        // number of cars, and the car's code 3802 field on the split switch.
        for (const auto& c : CompanyCarModel::allControls())
            if (c != "cmdBack" && c != "cmdForward" && c != "numFB3802ThisCar" && !m.enabled(c))
                return c + " is disabled while the car on screen has a registration number";
        if (m.enabled("cmdBack") != (count > 1) || m.enabled("cmdForward") != (count > 1))
            return "Back and Forward do not follow the car count";
    } else {
        // A car without a number has its entry fields and results closed until the number is
        // typed.
        for (const auto& c : carDataControls())
            if (m.enabled(c))
                return c + " is usable while the car on screen has no registration number";
        if (!w.justOpened && (m.enabled("cmdCalculate") || m.enabled("cmdPrint")))
            return "Calculate or Print usable while the car on screen has no registration number";
    }
    // The rejection is what stops the window from closing. If it outlived the focus, the window
    // would refuse to close with no date edit left to correct.
    if (r.endDateRejected != 0 && !w.endFocused)
        return "an end date's rejection outlived the end date's focus";
    // The inner comparison keeps start and end in order as well as inside the year, so a period is
    // at least one day long.
    for (int i = 1; i <= count; ++i) {
        const auto& c = r.cars[static_cast<std::size_t>(i)];
        if (!(taxyear::kFirstDay <= c.startDate && c.startDate <= c.endDate && c.endDate <= taxyear::kLastDay))
            return "car " + std::to_string(i) + " runs from " + formatDate(c.startDate) + " to " +
                   formatDate(c.endDate);
    }
    // Record 0 is included, as a stray figure there would be just as wrong.
    for (std::size_t i = 0; i < r.cars.size(); ++i)
        for (double v : carFigures(r.cars[i], r.derived[i]))
            if (!std::isfinite(v))
                return "car " + std::to_string(i) + " holds a figure that is not a finite number";
    // The stored records passed above; this asks for what the controls show, which the model may
    // hold separately.
    for (const auto& f : carNumbers())
        if (!std::isfinite(m.number(f.control)))
            return f.control + " is not a finite number";
    for (const auto& c : CompanyCarModel::resultControls())
        if (!std::isfinite(m.number(c)))
            return c + " is not a finite number";
    if (!std::isfinite(r.actual3802) || !std::isfinite(r.totalAdjustment) || !std::isfinite(r.totalSarsClaim))
        return "a register total that is not a finite number";
    return "";
}

// Compares the printed rows with the register they came from. Row i is car i + 1, as rows count
// from 0 and cars from 1.
std::string printedRegister(const CarWindow& w, const PrintJob& job) {
    const auto& r = w.reg();
    if (job.table != "compcar" || job.rows.size() != static_cast<std::size_t>(r.carCount))
        return "!the printout does not hold one row per car";
    for (std::size_t i = 0; i < job.rows.size(); ++i)
        for (const auto& [column, value] : job.rows[i]) {
            // get_if gives a null pointer when a column holds another type, so a value of the
            // wrong type is reported as a wrong column and does not throw.
            const auto* whole = std::get_if<std::int64_t>(&value);
            const auto* amount = std::get_if<double>(&value);
            // CarNum must run 1, 2, 3 down the rows, while CMVMaxNum and Actual3802 repeat the
            // register's count and total on each row. CCMonths is in days, from 1 to 365. A car
            // without a price must print an inclusion of exactly 0.
            if ((column == "CarNum" && (!whole || *whole != static_cast<std::int64_t>(i + 1))) ||
                (column == "CMVMaxNum" && (!whole || *whole != r.carCount)) ||
                (column == "Actual3802" && (!amount || *amount != r.actual3802)) ||
                (column == "CCMonths" && (!amount || *amount < 1 || *amount > 365)) ||
                (column == "TrueInclusion" && r.cars[i + 1].price == 0 && (!amount || *amount != 0)))
                return "!printout row " + std::to_string(i + 1) + " column " + column + " is wrong";
        }
    return events::printoutProblem(job);
}

// Sets up the events, each with a name, a condition and an action, and plays random sequences of
// them. The actions hold references to the locals here, which is sound because play() is called
// before the function returns.
void playCompanyCar() {
    CarWindow w;
    // A reference to the pointer and not to the model: open() puts a new model in its place, and
    // the events must reach the new one.
    auto& m = w.model;
    // The control is looked up when the condition is asked, not when the list of events is built,
    // so the answer follows the window's current state.
    auto usable = [&](const char* control) { return [&w, control] { return w.model->enabled(control); }; };
    // The list is captured by reference and must outlive the events: carTexts() and carBoxes()
    // return static lists, and numberControls lives to the end of this function.
    auto anyUsable = [&](const std::vector<std::string>& controls) {
        return [&w, &controls] {
            return std::any_of(controls.begin(), controls.end(), [&](const auto& c) { return w.model->enabled(c); });
        };
    };
    // Returns a copy, since the list of ready controls is gone on return. An empty text means that
    // nothing can be used, for instance when the only enabled box is the hidden split box.
    auto pickUsable = [&](const std::vector<std::string>& controls, Rng& rng) {
        std::vector<std::string> ready;
        for (const auto& c : controls)
            if (m->enabled(c) && (c != "chkAutoCalc3802" || m->autoSplitVisible()))
                ready.push_back(c);
        return ready.empty() ? std::string() : pickFrom(ready, rng);
    };
    const auto numbers = carNumbers();
    std::vector<std::string> numberControls;
    for (const auto& f : numbers)
        numberControls.push_back(f.control);

    // One to four of the car's figures (or the code 3802 total) typed in a row.
    auto typeNumbers = [&](Rng& rng) -> std::string {
        // Typing a number takes the focus, so the end date is left first and a pending rejection
        // ends before any figure changes.
        w.leaveEndDate();
        std::string did;
        for (int n = std::uniform_int_distribution<int>(1, 4)(rng); n > 0; --n) {
            // Picked afresh on each round, so the same field may be typed twice in a row.
            const std::string c = pickUsable(numberControls, rng);
            // The event's condition promises a usable field, so c is one of the listed controls
            // and the search result can be dereferenced.
            const FieldSpec& f =
                *std::find_if(numbers.begin(), numbers.end(), [&](const auto& s) { return s.control == c; });
            const double v = events::valueWithin(f, rng);
            m->setNumber(c, v);
            if (c == "numActual3802" && w.reg().actual3802 != v)
                return "!the code 3802 total was not taken";
            did += c + "=" + std::to_string(v) + " ";
        }
        return did;
    };

    const std::vector<Event> ev = {
        {"registration number typed", usable("txtCCRegNumber"),
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             // One time in four the number is cleared, which is how sequences reach a car without
             // a number and the closed controls that go with it.
             const std::string t = rng() % 4 == 0 ? "" : events::textWithin(10, rng);
             // Compared before the text is set. Typing the same number again does not renew the
             // enabling, so justOpened must then stay as it was.
             if (t != m->text("txtCCRegNumber"))
                 w.justOpened = false;
             m->setText("txtCCRegNumber", t);
             return "'" + t + "'";
         }},
        {"make, model or year typed", anyUsable(carTexts()),
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             const std::string c = pickUsable(carTexts(), rng);
             const std::string t = events::textWithin(25, rng);
             m->setText(c, t);
             return c + "='" + t + "'";
         }},
        {"number typed", anyUsable(numberControls), typeNumbers},
        {"numbers typed", anyUsable(numberControls), typeNumbers},
        {"Add, then a registration number typed", usable("cmdAdd"),
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             // A copy, not a reference, so that the count after add() can show whether the car was
             // added or refused.
             const auto count = w.reg().carCount;
             m->add();
             if (w.reg().carCount == count)
                 return "refused";
             w.justOpened = false;
             std::string t;
             // Random text may come out empty, and this event promises a named car, so it draws
             // until there is something to type.
             while (t.empty())
                 t = events::textWithin(10, rng);
             m->setText("txtCCRegNumber", t);
             return "'" + t + "'";
         }},
        {"days field typed out of its range", usable("numCCMonths"),
         [&](Rng&) -> std::string {
             w.leaveEndDate();
             // The field is shown, not typed; its one limit is told, and nothing is changed.
             const double shownDays = m->number("numCCMonths");
             // The message must name the field's maximum, and asking for it must not alter the
             // days shown.
             const Message msg = m->daysOutOfRange();
             if (msg.title != "Incorrect period of use!" || m->number("numCCMonths") != shownDays ||
                 msg.text.find(std::to_string(static_cast<int>(CompanyCarModel::daysField().max))) == std::string::npos)
                 return "!the days field's refusal";
             return "";
         }},
        {"box clicked", anyUsable(carBoxes()),
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             const std::string c = pickUsable(carBoxes(), rng);
             // The condition looks at enabling alone, so the event can be drawn when the split box
             // is enabled but hidden. There is then nothing to click.
             if (c.empty())
                 return "";
             const bool on = !m->checked(c);
             m->setChecked(c, on);
             // The SARS table and an actual fuel cost exclude each other: ticking the box must
             // clear the cost both on screen and in the current car's record.
             if (c == "chkSARSTable" && on && (m->number("numActualExpEmployee") != 0 ||
                                               w.reg().cars[static_cast<std::size_t>(w.reg().currentCar)].employeeFuelCost != 0))
                 return "!the SARS table ticked left an actual fuel cost";
             // While the split is on, the shares are worked out and the car's own code 3802 field
             // is closed; switching it off opens the field for typing.
             if (c == "chkAutoCalc3802" && (w.reg().autoSplit3802 != on || m->enabled("numFB3802ThisCar") == on))
                 return "!the split box does not set the switch and the car's code 3802 field";
             return c + (on ? " ticked" : " cleared");
         }},
        {"start date typed", usable("dtCCStartDate"),
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             // Gaining the focus sets the edit's limits, so this comes before startDateMin() and
             // startDateMax() are read.
             m->startDateFocus();
             const std::string text = events::dateText(rng);
             const double before = m->date("dtCCStartDate");
             double day = 0;
             if (typeDate(text, m->startDateMin(), m->startDateMax(), &day) == DateEntry::Accepted) {
                 m->setDate("dtCCStartDate", day);
                 return "'" + text + "'";
             }
             // Covers both kinds of refusal, a text that is no date and a date out of range: the
             // message is the same and the old date has to stay.
             auto broken = refusedDate(m->startDateRefused(true), taxyear::kFirstDayText, "dtCCStartDate");
             if (broken.empty() && m->date("dtCCStartDate") != before)
                 broken = "!a refused start date changed the date";
             return broken.empty() ? "'" + text + "' refused" : broken;
         }},
        {"end date typed", usable("dtCCEndDate"),
         [&](Rng& rng) -> std::string {
             // The focus is reported once on arrival and not again when another date is typed
             // while it stays. This event does not call leaveEndDate(), so a rejection can still
             // be pending when the close box comes next.
             if (!w.endFocused)
                 m->endDateFocus();
             w.endFocused = true;
             const std::string text = events::dateText(rng);
             const double before = m->date("dtCCEndDate");
             double day = 0;
             const DateEntry entry = typeDate(text, m->endDateMin(), m->endDateMax(), &day);
             if (entry == DateEntry::Accepted) {
                 m->setDate("dtCCEndDate", day);
                 return "'" + text + "'";
             }
             // The end date may not come before the start date, so the message names the start
             // date as the earliest day.
             const std::string start = formatDate(m->date("dtCCStartDate"));
             auto broken = refusedDate(m->endDateRefused(entry == DateEntry::OutOfRange, true), start, "dtCCEndDate");
             if (broken.empty() && m->date("dtCCEndDate") != before)
                 broken = "!a refused end date changed the date";
             // A date out of range must leave a rejection pending, which later makes the close box
             // refuse. For a text that is no date, nothing is asked about the flag.
             if (broken.empty() && entry == DateEntry::OutOfRange && w.reg().endDateRejected == 0)
                 broken = "!an end date out of range left no rejection pending";
             return broken.empty() ? "'" + text + "' refused" : broken;
         }},
        {"Add", usable("cmdAdd"),
         [&](Rng&) -> std::string {
             w.leaveEndDate();
             // r follows the live register, while count and cur are copies of how it stood before
             // the step.
             const auto& r = w.reg();
             const auto count = r.carCount, cur = r.currentCar;
             // Worked out before add(): a car still without a number blocks a further one. An
             // empty register has no such car and does not refuse.
             const bool refused = cur != 0 && r.cars[static_cast<std::size_t>(cur)].registration.empty();
             m->add();
             if (refused)
                 return r.carCount == count && r.currentCar == cur ? "refused" : "!Add went ahead without a number";
             w.justOpened = false;
             // The new car goes to the end of the register and on screen, so the current car
             // equals the new count.
             if (r.carCount != count + 1 || r.currentCar != r.carCount)
                 return "!Add did not put a new last car on screen";
             const auto& added = r.cars.back();
             if (!blank(added) || added.startDate != taxyear::kFirstDay || added.endDate != taxyear::kLastDay)
                 return "!the new car is not blank over the whole tax year";
             // Tested from the second car on, since a single car leaves nothing to split.
             if (r.carCount > 1 && r.autoSplit3802 != 1)
                 return "!a second car did not switch the split on";
             if (m->takeFocus() != "txtCCRegNumber")
                 return "!the focus did not go to the registration number";
             // After Add there is little to do but type the number, add, delete or leave.
             // Calculate and Print are closed too, which is why justOpened was cleared above.
             if (auto e = enabledOnly(*m, {"cmdAdd", "cmdOk", "cmdDelete", CompanyCarModel::kRegCaption,
                                           "txtCCRegNumber"});
                 !e.empty())
                 return "!after Add " + e;
             return "";
         }},
        {"Back or Forward", [&] { return m->enabled("cmdBack") || m->enabled("cmdForward"); },
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             const auto& r = w.reg();
             // Takes whichever button is enabled, and tosses for it when both are.
             const bool back = m->enabled("cmdBack") && (!m->enabled("cmdForward") || rng() % 2);
             const auto count = r.carCount, cur = r.currentCar;
             const auto regs = regNumbers(r);
             back ? m->back() : m->forward();
             w.justOpened = false;
             // Browsing goes round in a ring. With three cars, Back from 1 leads to 3 and Forward
             // from 3 to 1.
             const int expected = back ? (cur == 1 ? count : cur - 1) : (cur >= count ? 1 : cur + 1);
             if (r.carCount != count || r.currentCar != expected || regNumbers(r) != regs)
                 return std::string("!") + (back ? "Back" : "Forward") + " went to car " + std::to_string(r.currentCar);
             // Landing on a car without a number leaves just the buttons for moving, adding,
             // deleting and closing.
             if (!w.named()) {
                 const bool several = count > 1;
                 auto e = several ? enabledOnly(*m, {"cmdBack", "cmdForward", "cmdOk", "cmdAdd", "cmdDelete"})
                                  : enabledOnly(*m, {"cmdOk", "cmdAdd"});
                 if (!e.empty())
                     return "!on a car without a number " + e;
             }
             return back ? "Back" : "Forward";
         }},
        {"Delete", usable("cmdDelete"),
         [&](Rng&) -> std::string {
             w.leaveEndDate();
             const auto& r = w.reg();
             const auto count = r.carCount, cur = r.currentCar;
             const auto split = r.autoSplit3802;
             auto regs = regNumbers(r);
             // Kept to tell whether the car shown after the delete has another number, as the
             // enabling is renewed only then.
             const std::string shownBefore = m->text("txtCCRegNumber");
             m->remove();
             // Showing car 1 sets the enabling only through a registration number that differs.
             if (r.carCount == 0 || m->text("txtCCRegNumber") != shownBefore)
                 w.justOpened = false;
             // The expected list is made by hand: with cars CA 1, CA 2, CA 3 and car 2 on screen,
             // index 1 goes and CA 1, CA 3 remain in order.
             if (cur >= 1)
                 regs.erase(regs.begin() + (cur - 1));
             if (r.carCount != count - 1 || regNumbers(r) != regs)
                 return "!Delete did not take out just the car on screen";
             // Delete always returns to car 1, or to 0 when none is left. The split switch keeps
             // its value even when the count drops to one.
             if (r.currentCar != (r.carCount > 0 ? 1 : 0) || r.autoSplit3802 != split)
                 return "!Delete left the wrong car on screen or changed the split switch";
             // The total belongs to the register and not to a car, so it has to be cleared with
             // the last one, or it would turn up on the next car added.
             if (r.carCount == 0 && r.actual3802 != 0)
                 return "!deleting the last car kept the code 3802 total";
             return "car " + std::to_string(cur);
         }},
        {"Calculate", usable("cmdCalculate"),
         [&](Rng&) {
             w.leaveEndDate();
             m->calculate();
             return afterCalculation(w);
         }},
        {"Print", usable("cmdPrint"),
         [&](Rng&) -> std::string {
             w.leaveEndDate();
             // Print calculates before it shows the panel, so the same checks apply as after
             // Calculate.
             m->print();
             if (!m->printPanelVisible())
                 return "!Print did not show the print panel";
             return afterCalculation(w);
         }},
        {"Print directly or View/Export", [&] { return m->printPanelVisible(); },
         [&](Rng& rng) -> std::string {
             w.leaveEndDate();
             const bool direct = rng() % 2;
             const PrintJob job = direct ? m->printDirect() : m->viewReport();
             // Both ways of printing close the panel and use the same template and title. Only the
             // destination differs, 1 for direct and 0 for viewing.
             if (w.shared.printDestination != (direct ? 1 : 0) || m->printPanelVisible() ||
                 job.previewTitle != CompanyCarModel::kPreviewTitle || job.templateName != "compcar.rpt")
                 return "!printing left the destination, the panel, the template or the title wrong";
             return printedRegister(w, job);
         }},
        {"Cancel", [&] { return m->printPanelVisible(); },
         [&](Rng&) {
             w.leaveEndDate();
             m->cancelPrint();
             return std::string();
         }},
        {"window activated", nullptr,
         [&](Rng&) {
             // Activating the window moves no focus between its controls, so the end date keeps it
             // and a pending rejection stays.
             m->activated();
             return m->enabled("cmdOk") ? std::string() : std::string("!activation left Ok disabled");
         }},
        {"closed, then opened again", nullptr,
         [&](Rng& rng) -> std::string {
             // Out of five, one draw is Initialise All, two are Ok and two are the close box. Ok
             // takes the focus away from the end date and the close box does not, so they differ
             // while a rejection is pending.
             switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
             case 0: {
                 // The state is cleared before the window closes, so close() meets an empty
                 // register and has nothing to refuse.
                 w.shared.initialiseAll(); // Initialise All: the window closes
                 w.leaveEndDate();
                 if (m->close())
                     return "!the window refused to close for Initialise All";
                 w.open();
                 const auto& r = w.reg();
                 if (r.carCount != 0 || r.currentCar != 0 || r.actual3802 != 0 || r.autoSplit3802 != 0)
                     return "!Initialise All left the register with cars or a total";
                 return "Initialise All";
             }
             case 1:
             case 2: {
                 if (!m->enabled("cmdOk"))
                     return "Ok not usable";
                 // Clicking Ok ends the end date's focus and with it any rejection, so Ok must
                 // never be refused.
                 w.leaveEndDate(); // the focus moves to the button
                 if (auto refused = m->close())
                     return "!Ok refused to close: " + refused->text;
                 auto broken = reopened(w);
                 return broken.empty() ? "Ok" : broken;
             }
             default: {
                 // Read before close(), and without leaveEndDate(): the close box must refuse
                 // exactly when a rejection is pending.
                 const bool pending = w.reg().endDateRejected != 0;
                 const auto refused = m->close();
                 if (pending != refused.has_value())
                     return pending ? "!closed with an end date's rejection pending"
                                    : "!close refused with no rejection pending";
                 // The refusal sends the user to the start date, not to the end date that caused
                 // it. The window stays open, so the focus change is played out here.
                 if (refused) {
                     if (refused->title != "Incorrect Date" || refused->focusTarget != "dtCCStartDate" ||
                         refused->text != "The dates entered are not correct please enter a dates between "
                                          "01/03/2024 and 28/02/2025")
                         return "!the refused close's message";
                     w.leaveEndDate(); // the focus goes to the start date
                     m->startDateFocus();
                     return "close box refused";
                 }
                 auto broken = reopened(w);
                 return broken.empty() ? "close box" : broken;
             }
             }
         }},
    };
    // Each sequence starts the program afresh, so that a reported sequence replays on its own.
    auto start = [&] {
        // The state is cleared before the window opens, so that open() loads an empty register.
        w.shared.initialiseAll();
        w.open();
    };
    // 300 sequences of 120 steps give up to 36 000 events, with companyCarRules() asked after
    // each.
    events::Plan plan;
    plan.sequences = 300;
    plan.steps = 120;
    events::play(plan, start, ev, [&] { return companyCarRules(w); });
}

TEST(CompanyCarEvents, RandomSequencesKeepTheWindowsRules) { playCompanyCar(); }

// ================================================================ car allowance

std::vector<double> deemedFigures(const CarAllowanceValues::Deemed& d) {
    // A flat list lets a whole pane be compared with one ==, for instance against a default one to
    // ask whether it is all at its starting values.
    return {d.business,  d.privateKm, d.total,    d.fixedCost, d.totalKm,   d.days,
            d.yearDays,  d.fixedRate, d.fuelRate, d.maintRate, d.totalRate, d.deduction};
}

// Both panes and the days field.
std::vector<double> panes(const CarAllowanceValues& v) {
    // What a recalculation may change, under either method. notRecalculated() compares this list
    // before and after a step.
    auto out = deemedFigures(v.deemed);
    const auto& a = v.actual;
    for (double x : {a.business, a.privateKm, a.total, a.totalCosts, a.privateUse, a.travelExpenses, a.deduction, v.days})
        out.push_back(x);
    return out;
}

// What the user has entered, with the switches turned into numbers so that one list holds it all.
// The car's name is text and is compared separately; the dates are not stored with the values.
std::vector<double> inputs(const CarAllowanceValues& v) {
    return {static_cast<double>(v.recordKept), v.vehicleValue, v.allowance, v.closingKm, v.openingKm, v.businessKm, v.fuelOil, v.repairs,
            v.insuranceLicence, v.otherCosts, v.wearAndTear, v.lease, static_cast<double>(v.includeFuel),
            static_cast<double>(v.includeMaintenance)};
}

// Builds a numbered edit's control name, so edit(10) is wear and tear and edit(11) is the lease.
std::string edit(int i) { return "silgEdit" + std::to_string(i); }

// A change that must not recalculate.
std::string notRecalculated(const CarAllowanceModel& m, const std::function<void()>& change) {
    // The comparison is exact: the step may change entries but not a single shown figure. Figures
    // are renewed by Calculate, Enter, Print and the two include boxes, not by typing.
    const auto before = panes(m.values());
    change();
    return panes(m.values()) == before ? "" : "!a change recalculated";
}

// What a recalculation must leave.
std::string recalculated(const CarAllowanceModel& m) {
    // Called after the steps that work out figures, when entries and results must agree.
    const auto& v = m.values();
    // The dates are day numbers with both ends counted, so a period of one day gives 1 and the
    // whole year 365.
    if (v.days != m.endDate() - m.startDate() + 1 || v.days < 1 || v.days > 365)
        return "!the days are not the period's: " + std::to_string(v.days);
    // Without a vehicle value there is no rate, and without business kilometres nothing to claim,
    // so the whole pane must be back at its defaults, not just the deduction.
    if ((v.vehicleValue == 0 || v.businessKm == 0) && deemedFigures(v.deemed) != deemedFigures(CarAllowanceValues::Deemed{}))
        return "!the deemed-cost pane shows figures without a value or log-book kilometres";
    // An allowance of 0 is none entered: nothing to cap against.
    const double deduction = v.recordKept == 1 ? v.actual.deduction : v.deemed.deduction;
    // With an allowance of 5 000, a deduction worked out at 6 000 has to be cut to 5 000. With an
    // allowance of 0 it may stand.
    if (deduction < 0 || (v.allowance != 0 && deduction > v.allowance))
        return "!a deduction of " + std::to_string(deduction) + " against an allowance of " + std::to_string(v.allowance);
    // Asked for the deemed-cost method alone, because the include boxes switch that method's fuel
    // and maintenance rates.
    if (v.recordKept == 0 && ((v.includeFuel == 0 && v.deemed.fuelRate != 0) ||
                              (v.includeMaintenance == 0 && v.deemed.maintRate != 0)))
        return "!a rate for costs that are not included";
    return "";
}

// The rules that hold after any step, including those that leave the figures older than the
// entries. That is why nothing here compares results with entries.
std::string allowanceRules(const CarAllowanceModel& m) {
    const auto& v = m.values();
    const bool kept = v.recordKept == 1;
    // The cover goes with the actual-cost method and the deemed pane with the other, so exactly
    // one of the two is visible.
    if (m.deemedPaneVisible() == kept || m.coverVisible() != kept)
        return "the pane shown does not belong to the method";
    // The vehicle value belongs to the deemed-cost method; the other method leaves it as it was.
    for (int i = kept ? 2 : 1; i <= 11; ++i) {
        // Edits 2 to 5, the allowance and the distances, serve both methods. Edits 6 to 11, the
        // costs, are open in the actual-cost method only.
        const bool want = kept || i <= 5;
        if (m.enabled(edit(i)) != want)
            return edit(i) + (want ? " disabled" : " usable") + " in the " + (kept ? "actual" : "deemed") +
                   "-cost method";
    }
    // The period can be changed only in the deemed-cost method.
    if (m.enabled("dtCarAlStartDate") == kept || m.enabled("dtCarAlEndDate") == kept)
        return "the dates do not follow the method";
    if (!(taxyear::kFirstDay <= m.startDate() && m.startDate() <= m.endDate() && m.endDate() <= taxyear::kLastDay))
        return "the period runs from " + formatDate(m.startDate()) + " to " + formatDate(m.endDate());
    // An amount may be held in one of the two or in neither, but never in both.
    if (v.wearAndTear < 0 || v.lease < 0 || (v.wearAndTear > 0 && v.lease > 0))
        return "wear and tear and lease held together";
    for (double x : inputs(v))
        if (!std::isfinite(x))
            return "an input that is not a finite number";
    for (double x : panes(v))
        if (!std::isfinite(x))
            return "a shown figure that is not a finite number";
    // The rate on screen goes through a conversion of its own, so it is asked for separately from
    // the stored one.
    if (!std::isfinite(CarAllowanceModel::shownRate(v.deemed.totalRate)))
        return "the rate shown is not a finite number";
    return "";
}

// Plays the allowance window's events. shared outlives each model built on it, and m is captured
// by reference so that the events follow it when the window is reopened.
void playCarAllowance() {
    SharedState shared;
    std::unique_ptr<CarAllowanceModel> m;
    // Reopens the window: the entries live in shared and survive, while the rest of the window
    // starts anew.
    auto open = [&] {
        m = std::make_unique<CarAllowanceModel>(shared);
        m->load();
    };
    auto start = [&] {
        shared.initialiseAll();
        open();
    };
    const auto& fields = CarAllowanceModel::fields();
    // The control must be one of the model's fields, as the search result is dereferenced
    // unchecked. Callers pass edits 1 to 11.
    auto fieldOf = [&](const std::string& control) -> const FieldSpec& {
        return *std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.control == control; });
    };
    // Presses Esc one time in three after an entry. value is a function because it has to be read
    // after the Esc, while atFocus was taken before the typing. Returns nothing, ", Esc" for the
    // step's text, or a "!" text.
    auto escape = [&](Rng& rng, const std::string& control, const std::function<double()>& value, double atFocus) {
        if (rng() % 3 != 0)
            return std::string();
        std::string restored;
        // Esc must name the control it restored and give no message, even when the entry before it
        // was refused.
        const auto msg = m->escape(&restored);
        if (msg || restored != control || value() != atFocus)
            return std::string("!Esc did not put back the value ") + control + " had on gaining the focus";
        return std::string(", Esc");
    };
    // Plays both date edits, as they differ only in their limits and in the earliest day their
    // refusal names.
    auto date = [&](const char* control, Rng& rng) -> std::string {
        const bool start = std::string(control) == "dtCarAlStartDate";
        // This is where the model notes the value that Esc brings back, so it has to come before
        // the date is changed.
        m->focusGained(control);
        // Sets this date's limits from the other date, so it comes before the limits are read
        // below.
        start ? m->startDateFocus() : m->endDateFocus();
        auto value = [&] { return start ? m->startDate() : m->endDate(); };
        const double atFocus = value();
        const std::string text = events::dateText(rng);
        double day = 0;
        std::string broken, did = "'" + text + "'";
        const double lo = start ? m->startDateMin() : m->endDateMin();
        const double hi = start ? m->startDateMax() : m->endDateMax();
        if (typeDate(text, lo, hi, &day) == DateEntry::Accepted) {
            // An accepted date changes the period but not the days shown, which wait for the next
            // calculation.
            broken = notRecalculated(*m, [&] { m->setDate(control, day); });
        } else {
            // A start date can go back to the first day of the year, an end date only to the start
            // date.
            const std::string earliest = start ? taxyear::kFirstDayText : formatDate(m->startDate());
            broken = refusedDate(start ? m->startDateRefused(true) : m->endDateRefused(true), earliest, control);
            if (broken.empty() && value() != atFocus)
                broken = "!a refused date changed the date";
            did += " refused";
        }
        if (!broken.empty())
            return broken;
        const auto esc = escape(rng, control, value, atFocus);
        // A "!" text from Esc replaces the step's description so that it still begins with the
        // mark; otherwise the two are joined.
        return esc.empty() || esc[0] != '!' ? did + esc : esc;
    };

    const std::vector<Event> ev = {
        {"car typed", nullptr,
         [&](Rng& rng) -> std::string {
             m->focusGained("Text1");
             // A copy, since setCarName() is about to change the stored name.
             const std::string before = m->values().carName;
             const std::string t = events::textWithin(25, rng);
             auto broken = notRecalculated(*m, [&] { m->setCarName(t); });
             if (!broken.empty())
                 return broken;
             if (rng() % 3 == 0) {
                 std::string restored;
                 m->escape(&restored);
                 if (restored != "Text1" || m->values().carName != before)
                     return "!Esc did not put back the car's description";
             }
             return "'" + t + "'";
         }},
        {"method chosen", nullptr,
         [&](Rng& rng) {
             const bool kept = rng() % 2;
             // Switching the method swaps the pane but leaves the figures of both as they were.
             auto broken = notRecalculated(*m, [&] { m->setRecordKept(kept); });
             return broken.empty() ? std::string(kept ? "Yes" : "No") : broken;
         }},
        {"edit changed", nullptr,
         [&](Rng& rng) -> std::string {
             // Never empty: edits 2 to 5 are usable under both methods, so pickFrom() has
             // something to choose from.
             std::vector<std::string> ready;
             for (int i = 1; i <= 11; ++i)
                 if (m->enabled(edit(i)))
                     ready.push_back(edit(i));
             const std::string c = pickFrom(ready, rng);
             m->focusGained(c);
             // Read on gaining the focus and before typing, because this is the value Esc must
             // return to.
             const double atFocus = m->number(c);
             const double v = events::valueWithin(fieldOf(c), rng);
             std::optional<Message> msg;
             // Typed, then the field left: the one-of-the-two rule is judged on leaving.
             auto broken = notRecalculated(*m, [&] {
                 // The message may come with the number or on leaving the edit; the second call is
                 // made only if the first said nothing.
                 msg = m->setNumber(c, v);
                 if (!msg)
                     msg = m->leaveNumber(c);
             });
             if (!broken.empty())
                 return broken;
             if (msg) {
                 // Read after the refusal, which clears the refused field and leaves the other.
                 // The other must therefore still be above 0, or there was no reason to refuse.
                 const double other = c == edit(10) ? m->values().lease : m->values().wearAndTear;
                 if (msg->title != "Single Payment" || msg->focusTarget != c || m->number(c) != 0 || !(other > 0 && v > 0))
                     return "!the wear-and-tear or lease refusal";
             } else if (m->number(c) != v) {
                 return "!" + c + " did not take " + std::to_string(v);
             }
             // After a refusal the edit holds 0, yet Esc still has to bring back the value from
             // before the typing.
             const auto esc = escape(rng, c, [&] { return m->number(c); }, atFocus);
             if (!esc.empty() && esc[0] == '!')
                 return esc;
             return c + "=" + std::to_string(v) + (msg ? " refused" : "") + esc;
         }},
        {"wear and tear or lease typed", [&] { return m->enabled(edit(10)) && m->enabled(edit(11)); },
         [&](Rng& rng) -> std::string {
             const std::string c = edit(rng() % 2 ? 10 : 11);
             // Read before the typing here, so that the refusal can be predicted and not just
             // explained afterwards.
             const double other = c == edit(10) ? m->values().lease : m->values().wearAndTear;
             m->focusGained(c);
             // One time in four the amount is 0, which must be let through beside the other
             // amount; otherwise it is a whole number from 1 to 19 999.
             const double v = rng() % 4 ? std::floor(std::uniform_real_distribution<double>(1, 20000)(rng)) : 0;
             std::optional<Message> msg;
             // Typed, then the field left: the one-of-the-two rule is judged on leaving.
             auto broken = notRecalculated(*m, [&] {
                 msg = m->setNumber(c, v);
                 if (!msg)
                     msg = m->leaveNumber(c);
             });
             if (!broken.empty())
                 return broken;
             // Works both ways: refused exactly when both amounts are above 0. An 800 beside a
             // lease of 6 000 is refused, while a 0 beside it is not.
             if (msg.has_value() != (v > 0 && other > 0))
                 return "!the one-of-the-two rule " + std::string(msg ? "refused" : "let through") + " an amount";
             if (msg && (msg->title != "Single Payment" ||
                         msg->text != "Only one amount for either Wear & Tear or Lease payments will be accepted" ||
                         msg->focusTarget != c || m->number(c) != 0))
                 return "!the wear-and-tear or lease refusal";
             return c + "=" + std::to_string(v) + (msg ? " refused" : "");
         }},
        {"start date typed", [&] { return m->enabled("dtCarAlStartDate"); },
         [&](Rng& rng) { return date("dtCarAlStartDate", rng); }},
        {"end date typed", [&] { return m->enabled("dtCarAlEndDate"); },
         [&](Rng& rng) { return date("dtCarAlEndDate", rng); }},
        {"Esc on a button or the days field", nullptr,
         [&](Rng& rng) -> std::string {
             // Neither control holds a value that Esc could restore, so Esc has to leave the
             // entries and dates alone and name no control.
             const char* c = rng() % 2 ? "cmdCalculate" : "silgEdit12";
             m->focusGained(c);
             const auto before = inputs(m->values());
             const double start = m->startDate(), end = m->endDate();
             std::string restored;
             auto broken = notRecalculated(*m, [&] { m->escape(&restored); });
             if (broken.empty() && (!restored.empty() || inputs(m->values()) != before || m->startDate() != start ||
                                    m->endDate() != end))
                 broken = std::string("!Esc on ") + c + " changed something";
             return broken;
         }},
        {"include box clicked", nullptr,
         [&](Rng& rng) -> std::string {
             const bool fuel = rng() % 2;
             const auto& v = m->values();
             // Passes the opposite of the stored switch, as a click would: a 0 becomes included
             // and anything else excluded.
             m->setInclude(fuel ? "Check1" : "Check2", (fuel ? v.includeFuel : v.includeMaintenance) == 0);
             // Unlike the other entries, the two boxes recalculate at once, so the full check
             // applies straight away.
             return recalculated(*m);
         }},
        {"Calculate", nullptr,
         [&](Rng&) {
             m->calculate();
             return recalculated(*m);
         }},
        {"Enter", nullptr,
         [&](Rng&) -> std::string {
             // Enter calculates and also moves the focus on to Ok; both are checked.
             m->enter();
             if (m->takeFocus() != "cmdOk")
                 return "!Enter did not send the focus to Ok";
             return recalculated(*m);
         }},
        {"Print", nullptr,
         [&](Rng&) -> std::string {
             // Print works the figures out before showing the panel, so what gets printed is up to
             // date.
             m->print();
             if (!m->printPanelVisible() || m->takeFocus() != "cmdPD")
                 return "!Print did not show the panel with the focus on printing directly";
             return recalculated(*m);
         }},
        {"Print directly or View/Export", [&] { return m->printPanelVisible(); },
         [&](Rng& rng) -> std::string {
             const bool direct = rng() % 2;
             const std::string name = events::textWithin(50, rng);
             const PrintJob job = direct ? m->printDirect(name) : m->viewReport(name);
             if (shared.printDestination != (direct ? 1 : 0) || m->printPanelVisible())
                 return "!printing left the destination or the panel wrong";
             const bool kept = m->values().recordKept == 1;
             // One calculation gives one row, and each method has a template of its own.
             if (job.rows.size() != 1 || job.templateName != (kept ? "caeprk.rpt" : "caepnrk.rpt"))
                 return "!a printout that is not one row on the method's template";
             const auto& v = m->values();
             for (const auto& [column, value] : job.rows[0]) {
                 // The two methods fill different columns: mta03 must be missing from an
                 // actual-cost printout and mta08 from a deemed-cost one.
                 if (column == (kept ? "mta03" : "mta08"))
                     return "!the printout wrote a column of the other method: " + column;
                 // std::get throws if the column holds another type, so a wrong type fails the
                 // test here without a message of its own. The deduction must be that of the
                 // method in use.
                 if ((column == "TPName" && std::get<std::string>(value) != name) ||
                     (column == "tadeduction" &&
                      std::get<double>(value) != (kept ? v.actual.deduction : v.deemed.deduction)))
                     return "!printout column " + column + " is not what the window shows";
             }
             return events::printoutProblem(job);
         }},
        {"Cancel", [&] { return m->printPanelVisible(); },
         [&](Rng&) {
             m->cancelPrint();
             return std::string();
         }},
        {"closed, then opened again", nullptr,
         [&](Rng& rng) -> std::string {
             if (rng() % 4 == 0) {
                 shared.initialiseAll(); // Initialise All: the window closes
                 open();
                 // The entries are compared with those of a default record, so the expected
                 // starting values are not repeated here.
                 if (inputs(m->values()) != inputs(CarAllowanceValues{}) || !m->values().carName.empty())
                     return "!Initialise All left stored values";
                 return "Initialise All";
             }
             // close() comes before the copies are taken, so what counts is the state it leaves
             // behind for the next window.
             m->close();
             const auto before = inputs(m->values());
             const std::string name = m->values().carName;
             open();
             if (inputs(m->values()) != before || m->values().carName != name)
                 return "!reopening the window changed its stored values";
             // The period is not kept with the entries, so a shortened one returns to 1 March to
             // 28 February.
             if (m->startDate() != taxyear::kFirstDay || m->endDate() != taxyear::kLastDay)
                 return "!the reopened window's period is not the whole tax year";
             // Loading has to recalculate as well: the figures must already fit the full year, not
             // the period the window was closed with.
             return recalculated(*m);
         }},
    };
    // 400 sequences of 100 steps give up to 40 000 events, each followed by allowanceRules().
    events::Plan plan;
    plan.sequences = 400;
    plan.steps = 100;
    events::play(plan, start, ev, [&] { return allowanceRules(*m); });
}

TEST(CarAllowanceEvents, RandomSequencesKeepTheWindowsRules) { playCarAllowance(); }

} // namespace
