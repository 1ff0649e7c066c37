// Random sequences of the payroll windows' events (edits changed within their limits,
// Calculate, the Setup and print panels, dates typed, closing and reopening, Initialise All),
// checked after every step: nothing throws or hangs, no shown figure is NaN or infinite, no tax
// shown is negative, inputs alone never change a result, and the buttons and panels keep to the
// window's rules. A new tax window joins with one entry in kTaxWindows.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "payroll/annual.h"
#include "payroll/daily.h"
#include "payroll/fortnightly_weekly.h"
#include "payroll/monthly.h"
#include "payroll/rozuzeze.h"
#include "../support/event_sequences.h"
#include "taxengine/tax_year.h"

using namespace gx;
using events::Event;
using events::Rng;

namespace {

// A folder of its own for each run, in which the settings and report stores are placed, so that
// runs do not share stored state. It is deleted with its contents when the object goes out of
// scope.
class TempFolder {
public:
    TempFolder() {
        // Not const, because mkdtemp writes the name it chose over the six X characters in this
        // same string.
        std::string t = (std::filesystem::temp_directory_path() / "grossup-events-XXXXXX").string();
        path_ = ::mkdtemp(t.data()) ? t : std::string();
    }
    ~TempFolder() {
        // The overload taking an error code is used so that a failed removal does not throw out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Checks one printout and returns an empty text when it holds. Throughout the event actions, a
// text beginning with an exclamation mark reports a broken rule, while other texts merely describe
// the step, such as a value typed or a refusal.
std::string finiteRow(const PrintJob& job) {
    if (job.table.empty() || job.templateName.empty())
        return "!a printout without a table or template";
    // Cells holding text or integers are passed over, since only a double can be NaN or infinite.
    for (const auto& row : job.rows)
        for (const auto& [column, value] : row)
            if (auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
                return "!printout column " + column + " is not a finite number";
    return "";
}

// The distribution includes its upper bound, hence the size less one. The list must not be empty,
// or that subtraction wraps round to a huge index.
FieldSpec pick(const std::vector<FieldSpec>& fields, Rng& rng) {
    return fields[std::uniform_int_distribution<std::size_t>(0, fields.size() - 1)(rng)];
}

// One open tax window and the shared state it works in.
struct Window {
    // Declared before the model so that it is destroyed after it; the model is opened on a
    // reference to this state.
    SharedState shared;
    std::unique_ptr<TaxWindowModel> model;
};

// What a tax window adds to the events and rules every tax window shares.
struct TaxWindowKind {
    // Also the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores. The names fortnightly and weekly additionally select the day count events.
    const char* name;
    std::function<std::unique_ptr<TaxWindowModel>(SharedState&)> open;
    // Must not be empty, and setAmount has to know each key.
    std::vector<FieldSpec> amountEdits; // edits set through the shared setters (below)
    bool keptByInitialiseAll;           // Initialise All leaves this window open
    // The figures the result fields show, and which of them are taxes (never negative).
    std::function<std::vector<double>(const TaxWindowModel&)> shown;
    // Positions in the vector that shown returns, so the two must be changed together.
    std::vector<std::size_t> taxes;
    // Appends steps that only this window has; may be null.
    std::function<void(Window&, std::vector<Event>&)> ownEvents;
    // Returns an empty text when the window's own rules hold, otherwise what is wrong. May be
    // null.
    std::function<std::string(const TaxWindowModel&)> ownRules;
};

// Turns a field's key into the setter call. An unknown key fails the test instead of being
// skipped, so a new amount field cannot go unexercised unnoticed. Values for the age and the
// beneficiaries are cut to whole numbers. The beneficiaries branch needs a PeriodicTaxWindow, and
// the cast throws for another window; the annual grid has its own event.
void setAmount(TaxWindowModel& m, const std::string& key, double v) {
    if (key == "age")
        m.setAge(static_cast<int>(v));
    else if (key == "salary")
        m.setSalary(v);
    else if (key == "employerMedical")
        m.setEmployerMedical(v);
    else if (key == "employeeMedical")
        m.setEmployeeMedical(v);
    else if (key == "employerFund")
        m.setEmployerFund(v);
    else if (key == "employeeFund")
        m.setEmployeeFund(v);
    else if (key == "commissions")
        m.setCommissions(v);
    else if (key == "bonus")
        m.setBonus(v);
    else if (key == "travelAllowance")
        m.setTravelAllowance(v);
    else if (key == "beneficiaries")
        dynamic_cast<PeriodicTaxWindow&>(m).setBeneficiaries(static_cast<int>(v));
    else
        ADD_FAILURE() << "no setter for " << key;
}

// Keeps the numeric fields that setAmount can handle. The two day counts are numeric as well, but
// they have no branch there and get their own events from dayCountEvents.
std::vector<FieldSpec> amountsOf(const std::vector<FieldSpec>& fields) {
    std::vector<FieldSpec> out;
    for (const auto& f : fields)
        if (f.kind == FieldKind::Integer || f.kind == FieldKind::Decimal)
            if (f.key != "normalDays" && f.key != "thisDays")
                out.push_back(f);
    return out;
}

// The order of this list is fixed by kPeriodicTaxes, which points into it by position. New figures
// belong at the end.
std::vector<double> periodicShown(const TaxWindowModel& m) {
    auto d = dynamic_cast<const PeriodicTaxWindow&>(m).display();
    return {d.allowableFundDeduction, d.uifEmployee,   d.uifEmployer,
            d.sdl,                    d.taxLiability,  d.medicalCredit,
            d.additionalMedicalCredit, d.totalTaxDeduction};
}
// The liability, the two medical credits and the total deduction in periodicShown's list, which
// starts at 0.
const std::vector<std::size_t> kPeriodicTaxes = {4, 5, 6, 7};

// A value change that must leave every result as it was.
std::string unchangedBy(Window& w, const TaxWindowKind& k, const std::function<void()>& change) {
    // Figures are compared exactly, without a tolerance, as an input alone should not cause any
    // recalculation. A NaN is unequal to itself, so it would be reported here as a change too.
    const auto before = k.shown(*w.model);
    change();
    return k.shown(*w.model) == before ? "" : "!a value change altered a result";
}

// Calculate; a refusal keeps the results and carries a title.
std::string calculate(Window& w, const TaxWindowKind& k) {
    // Taken before the call because a refusal has to leave these very figures standing.
    const auto before = k.shown(*w.model);
    auto refusal = w.model->calculate();
    if (!refusal)
        return w.model->resultsStale() ? "!a Calculate that went through left its results out of date" : "";
    if (refusal->title.empty())
        return "!a refusal without a title";
    if (k.shown(*w.model) != before)
        return "!a refused Calculate changed a result";
    // After a refusal the old figures stay visible but must count as out of date, which is what
    // later keeps them from being printed.
    if (!w.model->resultsStale())
        return "!a refused Calculate left its results shown as up to date";
    return "refused: " + refusal->text;
}

// Types a random date text through the given function and accepts either outcome, as long as no
// result changes and a refusal has the expected title.
std::string dateEntry(Window& w, const TaxWindowKind& k, const std::function<std::optional<Message>(const std::string&)>& enter,
                      Rng& rng) {
    const std::string text = events::dateText(rng);
    // Filled from inside the callback, because unchangedBy takes a function that returns nothing.
    std::optional<Message> refusal;
    std::string broken = unchangedBy(w, k, [&] { refusal = enter(text); });
    if (!broken.empty())
        return broken;
    if (refusal && refusal->title != "Incorrect Date")
        return "!a refused date titled '" + refusal->title + "'";
    return "'" + text + "'" + (refusal ? " refused" : "");
}

// The list is built on the first call and then stays unchanged, so pointers into it remain valid.
// The annual and monthly entries find themselves by position, 0 and 1; putting an entry before
// them means changing those numbers.
const std::vector<TaxWindowKind>& taxWindows() {
    static const std::vector<TaxWindowKind> kinds = {
        {"annual",
         [](SharedState& s) { return std::make_unique<AnnualModel>(s); },
         amountsOf(AnnualModel::fields()),
         false,
         [](const TaxWindowModel& m) {
             // Six figures, of which positions 1 to 5 are taxes; the fund deduction at 0 is
             // checked for being finite but not for its sign.
             auto d = dynamic_cast<const AnnualModel&>(m).display();
             return std::vector<double>{d.allowableFundDeduction, d.taxLiability, d.medicalCredit,
                                        d.additionalMedicalCredit, d.totalTaxDeduction, d.paye};
         },
         {1, 2, 3, 4, 5},
         [](Window& w, std::vector<Event>& ev) {
             // Looked up when a run adds its events, not while the list is being built: calling
             // taxWindows() during its own initialisation would re-enter it.
             const TaxWindowKind* self = &taxWindows()[0];
             ev.push_back({"start date typed", nullptr, [&w, self](Rng& rng) {
                               auto& m = dynamic_cast<AnnualModel&>(*w.model);
                               // The field is focused before typing, as the dates' limits move
                               // with each other.
                               m.focusStartDate();
                               return dateEntry(w, *self, [&](const std::string& t) { return m.enterStartDate(t); }, rng);
                           }});
             ev.push_back({"end date typed", nullptr, [&w, self](Rng& rng) {
                               auto& m = dynamic_cast<AnnualModel&>(*w.model);
                               m.focusEndDate();
                               return dateEntry(w, *self, [&](const std::string& t) { return m.enterEndDate(t); }, rng);
                           }});
             ev.push_back({"grid cell typed and left", nullptr, [&w, self](Rng& rng) {
                               auto& m = dynamic_cast<AnnualModel&>(*w.model);
                               const int month = std::uniform_int_distribution<int>(1, 12)(rng);
                               const int count = std::uniform_int_distribution<int>(0, 99)(rng);
                               std::optional<Message> msg;
                               // Setting and leaving are wrapped together, so neither may alter a
                               // result.
                               auto broken = unchangedBy(w, *self, [&] {
                                   m.setBeneficiaries(month, count);
                                   msg = m.leaveBeneficiaryCell(month);
                               });
                               if (!broken.empty())
                                   return broken;
                               // A count of 30 must end as 24, while 7 stays 7.
                               if (m.beneficiaries(month) != std::min(count, 24))
                                   return std::string("!a grid cell left holding ") + std::to_string(m.beneficiaries(month));
                               // The message must appear exactly when the count was above 24: at
                               // 25 it does, at 24 it does not.
                               if ((count > 24) != msg.has_value())
                                   return std::string("!the message above 24 was ") + (msg ? "shown" : "not shown");
                               return std::to_string(month) + "=" + std::to_string(count);
                           }});
             ev.push_back({"Duplicate", nullptr, [&w, self](Rng&) {
                               auto& m = dynamic_cast<AnnualModel&>(*w.model);
                               auto broken = unchangedBy(w, *self, [&] { m.duplicate(); });
                               if (!broken.empty())
                                   return broken;
                               // Compared with March as it stands after the call, since Duplicate
                               // may have cut March itself to 24 first.
                               for (int month = 1; month <= 12; ++month)
                                   if (m.beneficiaries(month) != m.beneficiaries(3) || m.beneficiaries(month) > 24)
                                       return std::string("!Duplicate left month ") + std::to_string(month) + " at " +
                                              std::to_string(m.beneficiaries(month));
                               return std::string();
                           }});
         },
         [](const TaxWindowModel& tm) -> std::string {
             const auto& m = dynamic_cast<const AnnualModel&>(tm);
             // One chain covers the whole rule: the start is not before the year, the end is not
             // after it, and the start does not pass the end. Equal dates are a valid one-day
             // period.
             if (!(taxyear::kFirstDay <= m.startDate() && m.startDate() <= m.endDate() && m.endDate() <= taxyear::kLastDay))
                 return "the period " + formatDate(m.startDate()) + " to " + formatDate(m.endDate()) +
                        " is not a period inside the tax year";
             return "";
         }},
        {"monthly",
         [](SharedState& s) { return std::make_unique<MonthlyModel>(s); },
         amountsOf(MonthlyModel::fields()),
         false,
         [](const TaxWindowModel& m) {
             auto v = periodicShown(m);
             // Added at the end so that positions 4 to 7 keep their meaning. At position 8 it is
             // checked for being finite but not for its sign.
             v.push_back(dynamic_cast<const MonthlyModel&>(m).taxableTravelAllowanceShown());
             return v;
         },
         kPeriodicTaxes,
         [](Window& w, std::vector<Event>& ev) {
             const TaxWindowKind* self = &taxWindows()[1];
             ev.push_back({"start date typed", nullptr, [&w, self](Rng& rng) {
                               auto& m = dynamic_cast<MonthlyModel&>(*w.model);
                               return dateEntry(w, *self, [&](const std::string& t) { return m.enterStartDate(t); }, rng);
                           }});
             ev.push_back({"end date typed", nullptr, [&w, self](Rng& rng) {
                               auto& m = dynamic_cast<MonthlyModel&>(*w.model);
                               return dateEntry(w, *self, [&](const std::string& t) { return m.enterEndDate(t); }, rng);
                           }});
         },
         [](const TaxWindowModel& tm) -> std::string {
             const auto& m = dynamic_cast<const MonthlyModel&>(tm);
             // The two dates are tested separately against the year; unlike the annual rule,
             // nothing is asserted here about their order.
             for (double d : {m.startDate(), m.endDate()})
                 if (d < taxyear::kFirstDay || d > taxyear::kLastDay)
                     return "a date outside the tax year: " + formatDate(d);
             if (m.daysWorked() < 0 || m.daysWorked() > 31)
                 return "days worked " + std::to_string(m.daysWorked());
             return "";
         }},
        {"fortnightly",
         [](SharedState& s) { return std::make_unique<FortnightlyWeeklyModel>(s, PayPeriod::Fortnightly); },
         amountsOf(FortnightlyWeeklyModel::fields(PayPeriod::Fortnightly)),
         false,
         periodicShown,
         kPeriodicTaxes,
         nullptr,
         nullptr},
        {"weekly",
         [](SharedState& s) { return std::make_unique<FortnightlyWeeklyModel>(s, PayPeriod::Weekly); },
         amountsOf(FortnightlyWeeklyModel::fields(PayPeriod::Weekly)),
         false,
         periodicShown,
         kPeriodicTaxes,
         nullptr,
         nullptr},
        {"daily",
         [](SharedState& s) { return std::make_unique<DailyModel>(s); },
         amountsOf(DailyModel::fields()),
         false,
         periodicShown,
         kPeriodicTaxes,
         nullptr,
         nullptr},
    };
    return kinds;
}

// The fortnightly and weekly day counts, 0 .. the window's maximum.
void dayCountEvents(Window& w, const TaxWindowKind& k, std::vector<Event>& ev) {
    auto* self = &k;
    // The key is captured by value because the loop variable is gone by the time the event runs.
    for (const char* key : {"normalDays", "thisDays"})
        ev.push_back({std::string(key) + " changed", nullptr, [&w, self, key](Rng& rng) {
                          auto& m = dynamic_cast<FortnightlyWeeklyModel&>(*w.model);
                          FieldSpec f;
                          // Looks the field up in the list for this window's own period, so the
                          // random value keeps to the limits of the fortnightly or the weekly
                          // window, whichever is open.
                          for (const auto& s : FortnightlyWeeklyModel::fields(m.period()))
                              if (s.key == key)
                                  f = s;
                          const int v = static_cast<int>(events::valueWithin(f, rng));
                          auto broken = unchangedBy(w, *self, [&] {
                              if (std::string(key) == "normalDays")
                                  m.setNormalDays(v);
                              else
                                  m.setThisDays(v);
                          });
                          return broken.empty() ? std::to_string(v) : broken;
                      }});
}

// Plays one window: it sets up the stores, builds the list of common events, adds the window's
// own, and hands them over with the way to open the window and the rules to check. The events hold
// references to the locals here, which is sound because play is finished before they go. The
// folder is declared first, so the window is closed before its stores are deleted.
void playTaxWindow(const TaxWindowKind& k) {
    TempFolder folder;
    Window w;
    // Both paths are set before open runs for the first time, since opening also loads the window.
    w.shared.settingsStorePath = folder.file("Settings.db");
    w.shared.reportStorePath = folder.file("Crysprin.db");
    // Opening returns nothing, so a fault found while loading is kept here and reported by the
    // rules check.
    std::string loadProblem;
    auto open = [&] {
        // The new model is built before the assignment destroys the old one. The shared state is
        // not replaced, so what it holds carries over.
        w.model = k.open(w.shared);
        for (const auto& m : w.model->load())
            if (m.title.empty())
                loadProblem = "a message without a title on loading: " + m.text;
    };
    // This and the next two are the conditions under which an event may happen; nullptr in their
    // place means no condition. They go through w.model at each call because reopening replaces
    // the model.
    auto buttons = [&] { return w.model->mainButtonsEnabled(); };
    auto setup = [&] { return w.model->setupPanelVisible(); };
    auto printing = [&] { return w.model->printPanelVisible(); };

    std::vector<Event> ev = {
        {"edit changed", nullptr,
         [&](Rng& rng) {
             const FieldSpec f = pick(k.amountEdits, rng);
             const double v = events::valueWithin(f, rng);
             // Typing an amount must leave the shown results alone until Calculate.
             auto broken = unchangedBy(w, k, [&] { setAmount(*w.model, f.key, v); });
             return broken.empty() ? f.key + "=" + std::to_string(v) : broken;
         }},
        {"Calculate", buttons, [&](Rng&) { return calculate(w, k); }},
        {"Settings", buttons,
         [&](Rng&) {
             w.model->showSetupPanel();
             return std::string();
         }},
        {"Setup edit changed", setup,
         [&](Rng& rng) {
             // The setup fields come from the base class, so the same list serves all five
             // windows.
             const FieldSpec f = pick(TaxWindowModel::setupFields(), rng);
             const double v = events::valueWithin(f, rng);
             // Any key other than the three named goes to the skills levy, so a new setup field
             // needs a branch of its own.
             return unchangedBy(w, k, [&] {
                 if (f.key == "employeeUIF")
                     w.model->setEmployeeUIF(v);
                 else if (f.key == "employerUIF")
                     w.model->setEmployerUIF(v);
                 else if (f.key == "uifLimit")
                     w.model->setUIFLimit(v);
                 else
                     w.model->setSkillLevy(v);
             });
         }},
        {"80%", setup, [&](Rng&) { return unchangedBy(w, k, [&] { w.model->chooseRate80(); }); }},
        {"20%", setup, [&](Rng&) { return unchangedBy(w, k, [&] { w.model->chooseRate20(); }); }},
        {"Setup OK", setup,
         [&](Rng&) -> std::string {
             for (const auto& msg : w.model->setupOk())
                 if (msg.title.empty())
                     return "!a Setup OK message without a title";
             if (w.model->setupPanelVisible())
                 return "!the Setup panel stayed open";
             return "";
         }},
        {"Print", buttons,
         [&](Rng&) -> std::string {
             // Calculate first; the panel only when it went through.
             const auto refusal = w.model->openPrintPanel();
             // The panel must be visible exactly when there was no refusal, so equal values mean a
             // broken rule: either it opened after a refusal or it stayed shut after a success.
             if (w.model->printPanelVisible() == refusal.has_value())
                 return refusal ? "!Print opened the panel after a refused Calculate" : "!Print showed no panel";
             // The same pairing for the results: out of date after a refusal, up to date
             // otherwise.
             if (w.model->resultsStale() != refusal.has_value())
                 return "!Print left the results' state wrong";
             return refusal ? "refused: " + refusal->text : std::string();
         }},
        {"language", printing,
         [&](Rng& rng) {
             if (rng() % 2)
                 w.model->selectAfrikaansPrint();
             else
                 w.model->selectEnglishPrint();
             return std::string();
         }},
        {"name typed", printing,
         [&](Rng& rng) {
             // Lengths from 0 to 70 go past the limit of 50, so both an empty name and one that
             // has to be cut occur.
             std::string name(std::uniform_int_distribution<std::size_t>(0, 70)(rng), 'n');
             auto broken = unchangedBy(w, k, [&] { w.model->setName(name); });
             if (broken.empty() && w.model->name().size() > TaxWindowModel::kNameMaxChars)
                 return std::string("!a name longer than 50 characters was kept");
             return broken;
         }},
        {"Print directly", printing,
         [&](Rng&) -> std::string {
             // Read before printing, since the outcome is judged by the state the results were in
             // when printing was asked for.
             const bool stale = w.model->resultsStale();
             PrintJob job = w.model->printDirect();
             // Destination 1 stands for direct printing and 0 for the preview. The panel must
             // close in both cases, even when there is nothing to print.
             if (w.shared.printDestination != 1 || w.model->printPanelVisible())
                 return "!printing directly left the destination or the panel wrong";
             // Out-of-date results must give a job without a table. This is settled before
             // finiteRow is called, because that function treats a missing table as a fault.
             if (stale)
                 return job.table.empty() ? "out of date: nothing printed" : "!out-of-date results printed";
             return finiteRow(job);
         }},
        {"View/Export", printing,
         [&](Rng&) -> std::string {
             const bool stale = w.model->resultsStale();
             PrintJob job = w.model->viewReport();
             if (w.shared.printDestination != 0 || w.model->printPanelVisible())
                 return "!the preview left the destination or the panel wrong";
             if (stale)
                 return job.table.empty() ? "out of date: nothing printed" : "!out-of-date results printed";
             return finiteRow(job);
         }},
        {"Cancel", printing,
         [&](Rng&) {
             w.model->cancelPrint();
             return std::string();
         }},
        {"information", nullptr,
         [&](Rng& rng) {
             if (rng() % 2)
                 w.model->showInfoPanel();
             else
                 w.model->hideInfoPanel();
             return std::string();
         }},
        {"OK, then opened again", buttons,
         [&](Rng&) {
             open();
             return std::string();
         }},
        {"Initialise All", nullptr,
         [&](Rng&) {
             // The shared state is reset under the open window; a window not kept open is then
             // replaced by a fresh one.
             w.shared.initialiseAll();
             if (!k.keptByInitialiseAll)
                 open();
             return std::string();
         }},
    };
    // Calling an empty std::function throws, so entries without events of their own are skipped.
    if (k.ownEvents)
        k.ownEvents(w, ev);
    // Only these two windows are FortnightlyWeeklyModel objects; in another window the cast inside
    // the events would throw.
    if (std::string(k.name) == "fortnightly" || std::string(k.name) == "weekly")
        dayCountEvents(w, k, ev);

    // Returns the first broken rule, or an empty text when all hold. The order counts: figures are
    // found finite before their signs are looked at, because a NaN compared with 0 would pass the
    // sign check.
    auto rules = [&]() -> std::string {
        if (!loadProblem.empty())
            return loadProblem;
        const auto& model = *w.model;
        // Exactly one of the two must be true, so equal values break the rule, for example an open
        // Setup panel with Calculate still enabled.
        if (model.mainButtonsEnabled() == model.setupPanelVisible())
            return "the four main buttons are not disabled exactly while the Setup panel is open";
        const auto shown = k.shown(model);
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!std::isfinite(shown[i]))
                return "result " + std::to_string(i) + " is not a finite number";
        for (std::size_t i : k.taxes)
            if (shown[i] < 0)
                return "tax result " + std::to_string(i) + " is negative: " + std::to_string(shown[i]);
        // A stored rate of 0.5, for instance, matches neither button, and the window must then
        // show Rate80 as selected.
        if (model.rate() != 0.8 && model.rate() != 0.2 && model.rateOption() != TaxWindowModel::RateOption::Rate80)
            return "an odd stored rate shows a selection other than the design's";
        return k.ownRules ? k.ownRules(model) : "";
    };
    events::play(events::Plan{}, open, ev, rules);
}

// The parameter is a position in taxWindows(), which makes each window a test of its own.
class TaxWindowEvents : public testing::TestWithParam<std::size_t> {};

TEST_P(TaxWindowEvents, RandomSequencesKeepTheWindowsRules) {
    playTaxWindow(taxWindows()[GetParam()]);
}

// The range leaves out its end, so five windows give the positions 0 to 4, and a new entry in the
// list is included without a change here.
INSTANTIATE_TEST_SUITE_P(Payroll, TaxWindowEvents, testing::Range<std::size_t>(0, taxWindows().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(taxWindows()[info.param].name);
                         });

// RozuzEze keeps everything in the shared state: it recalculates on activation and survives
// Initialise All, and other windows change the income it shows.
TEST(RozuzEzeEvents, RandomSequencesKeepTheWindowsRules) {
    TempFolder folder;
    SharedState shared;
    shared.settingsStorePath = folder.file("Settings.db");
    shared.reportStorePath = folder.file("Crysprin.db");
    std::unique_ptr<RozuzEzeModel> model;
    // Kept apart from the income shown, which can change while the results stay. After a
    // calculation on -500 and then typing 1000, the old total tax may still be negative, and the
    // sign rule must judge it by the -500.
    double calculatedOn = 0; // the income of the last calculation
    auto calculate = [&] {
        // Noted first, so that it is the income this calculation works from.
        calculatedOn = shared.tax.taxableIncome;
        model->calculate();
    };
    // The window becomes the active one: it recalculates, except on an income of 0 it has not
    // worked out itself, whose results it shows blank.
    auto activated = [&] {
        model->activated();
        // Results that are up to date belong to the present income. If they are still out of date
        // no calculation took place, and the earlier income stays noted.
        if (!model->resultsStale())
            calculatedOn = shared.tax.taxableIncome;
    };
    // Gathers the shown figures in one list, so they can be compared as a whole and checked one by
    // one. The income and the age are inputs and stay out of it.
    auto results = [&] {
        auto d = model->display();
        return std::vector<double>{d.bandBase,      d.bandRate,          d.taxAboveLower,     d.totalTax,
                                   d.rebate,        d.taxCommitment,     d.averageRateBefore, d.averageRateAfter};
    };
    auto open = [&] {
        // A new model on the same shared state, so income and tax table outlive the closed window.
        model = std::make_unique<RozuzEzeModel>(shared);
        activated();
    };
    auto unchanged = [&](const std::function<void()>& change) {
        const auto before = results();
        change();
        return results() == before ? std::string() : std::string("!a value change altered a result");
    };
    // The events rely on the order of this list: the income is at 0 and the age at 1.
    const auto fields = RozuzEzeModel::fields();
    const std::vector<Event> ev = {
        {"income changed", nullptr,
         [&](Rng& rng) { return unchanged([&] { model->setTaxableIncome(events::valueWithin(fields[0], rng)); }); }},
        {"age changed", nullptr,
         [&](Rng& rng) { return unchanged([&] { model->setAge(events::valueWithin(fields[1], rng)); }); }},
        {"Calculate", nullptr,
         [&](Rng&) {
             calculate();
             return std::string();
         }},
        {"activated", nullptr,
         [&](Rng&) {
             activated();
             return std::string();
         }},
        {"another window's tax", nullptr,
         [&](Rng& rng) {
             // The tax table's income as another calculator leaves it, then RozuzEze is activated.
             shared.tax.taxableIncome = std::floor(std::uniform_real_distribution<double>(-1e6, 5e7)(rng));
             // Runs after the new income is in the table, and before the window is activated,
             // which is the order in which another calculator's work would reach it.
             fillTaxOnAnnualIncome(shared.tax);
             activated();
             return std::string();
         }},
        {"Print", nullptr,
         [&](Rng&) {
             // Calculate first, then the panel.
             calculatedOn = shared.tax.taxableIncome;
             // There is no refusal to handle in this window: after Print the results must be up to
             // date, whatever the income.
             model->openPrintPanel();
             return model->resultsStale() ? std::string("!Print left the results out of date") : std::string();
         }},
        {"Print directly", [&] { return model->printPanelVisible(); },
         [&](Rng&) -> std::string {
             // The same rules as for the tax windows: out-of-date results print nothing, and the
             // panel closes either way.
             const bool stale = model->resultsStale();
             PrintJob job = model->printDirect();
             if (shared.printDestination != 1 || model->printPanelVisible())
                 return "!printing directly left the destination or the panel wrong";
             if (stale)
                 return job.table.empty() ? "out of date: nothing printed" : "!out-of-date results printed";
             return finiteRow(job);
         }},
        {"View/Export", [&] { return model->printPanelVisible(); },
         [&](Rng&) -> std::string {
             const bool stale = model->resultsStale();
             PrintJob job = model->viewReport();
             if (shared.printDestination != 0 || model->printPanelVisible())
                 return "!the preview left the destination or the panel wrong";
             if (stale)
                 return job.table.empty() ? "out of date: nothing printed" : "!out-of-date results printed";
             return finiteRow(job);
         }},
        {"Cancel", [&] { return model->printPanelVisible(); },
         [&](Rng&) {
             model->hidePrintPanel();
             return std::string();
         }},
        {"OK, then opened again", nullptr,
         [&](Rng&) {
             open();
             return std::string();
         }},
        {"Initialise All", nullptr,
         [&](Rng&) {
             // Unlike the tax windows, the model is not replaced; it has to cope with its shared
             // state being reset beneath it.
             shared.initialiseAll();
             activated(); // the window stays open and is active again
             return std::string();
         }},
    };
    auto rules = [&]() -> std::string {
        const auto d = model->display();
        for (double v : results())
            if (!std::isfinite(v))
                return "a result that is not a finite number";
        if (!std::isfinite(d.taxableIncome) || !std::isfinite(d.age))
            return "an input shown that is not a finite number";
        // These two must stay at 0 or above even on a negative income, so they are checked without
        // looking at calculatedOn.
        if (d.taxCommitment < 0 || d.averageRateAfter < 0)
            return "a negative tax commitment or average rate after rebates";
        // The monthly window's edits take negative amounts, so another window can leave a
        // negative income in the tax table; only then is the total tax below 0.
        if (d.totalTax < 0 && calculatedOn >= 0)
            return "a negative total tax on an income of " + std::to_string(calculatedOn);
        return "";
    };
    events::play(events::Plan{}, open, ev, rules);
}

} // namespace
