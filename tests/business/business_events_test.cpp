// Random sequences of the business windows' events (edits changed within their limits and typed
// beyond them, Calculate, the modes, the schedules, the spins, dates typed and emptied, the print
// panel, another window working on the shared loan, closing and reopening, Initialise All),
// checked after every step: nothing throws or hangs, no shown figure or printout column is NaN
// or infinite, inputs alone never change a result, the program-wide values outlive the window
// until Initialise All, and each window keeps its own rules (below, per window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "../support/event_sequences.h"
#include "business/daily_balance.h"
#include "business/inflation.h"
#include "business/loan_buster.h"
#include "business/loan_comparison.h"
#include "business/loans.h"
#include "business/loans_search.h"

using namespace gx;
using events::Event;
using events::Rng;

namespace {

using Shown = std::function<std::vector<double>()>;

// The leading '!' marks a broken rule. Steps also return plain text that only tells what happened,
// such as "refused" or "numPeriod=120.000000", so the mark is what separates a failure from a
// note. Callers that wrap a message again first drop the mark with substr(1).
std::string broken(const std::string& what) {
    return "!" + what;
}

// A step that must leave every shown result as it was.
std::string unchangedBy(const Shown& shown, const std::function<void()>& change,
                        const char* what = "a value change") {
    // The figures are copied before the change and compared exactly, without a tolerance: a step
    // that must not calculate has no reason to move even the last bit. A NaN is unequal to itself,
    // so it would be reported here as altered.
    const auto before = shown();
    change();
    return shown() == before ? "" : broken(std::string(what) + " altered a result");
}

// Gives the place of the first bad figure, counted from 0 in the order of the caller's list. The
// text carries no '!', because the rules functions that use it return an empty string when
// everything holds and treat other text as a problem.
std::string notFinite(const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!std::isfinite(values[i]))
            return "shown figure " + std::to_string(i) + " is not a finite number";
    return "";
}

// The finiteness test is needed, since infinity equals its own floor and would otherwise pass as a
// whole number.
bool whole(double v) {
    return std::isfinite(v) && v == std::floor(v);
}

// The list must not be empty: size() - 1 would wrap round to a huge index. The result refers into
// the list, so it is valid only as long as the list is.
template <class T> const T& pick(const std::vector<T>& from, Rng& rng) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// The runner draws every event it may fire alike; an event listed `times` times in all is
// drawn that much more often (typing, so that whole loans and both dates come about between
// the resets).
void often(std::vector<Event>& ev, const std::string& name, int times) {
    const auto e = std::find_if(ev.begin(), ev.end(), [&](const Event& x) { return x.name == name; });
    // A misspelt name is a test failure here and not a silent loss of weight. A fatal gtest
    // assertion returns from the function it stands in, which is why this one returns void; the
    // calling test goes on.
    ASSERT_NE(e, ev.end()) << name;
    // A copy is needed, because push_back may move the vector's storage and leave the iterator
    // dangling. The loop starts at 1 as the event is already listed once: 12 times means 11 more
    // copies.
    const Event copy = *e;
    for (int i = 1; i < times; ++i)
        ev.push_back(copy);
}

// Enough sequences that the rarer states (a whole loan printed with its schedule, an interest
// printed between two dates) come up hundreds of times; the five windows take about a second
// together (half a minute under the sanitizers).
const events::Plan kPlan{2000, 80};

bool coin(Rng& rng) {
    return rng() % 2 == 0;
}

// Typing a value within its limits into one of the window's edits (set by control name): no
// result changes.
Event editChanged(const std::vector<FieldSpec>& fields, const Shown& shown,
                  const std::function<void(const std::string& control, double value)>& set) {
    // The event keeps only a reference to the field list, so the caller's list must live as long
    // as the event; the tests bind theirs to what the model's static fields() returns. The two
    // functions are copied in. The middle nullptr means that the event has no condition, where the
    // panel's buttons have one.
    return {"edit changed", nullptr, [&fields, shown, set](Rng& rng) {
                const FieldSpec& f = pick(fields, rng);
                const double v = events::valueWithin(f, rng);
                auto problem = unchangedBy(shown, [&] { set(f.control, v); });
                return problem.empty() ? f.control + "=" + std::to_string(v) : problem;
            }};
}

// An edit's answer to a value beyond its limits (the edit keeps its value; the window only shows
// the message): a titled error that gives the focus back to the edit.
std::string refusedTyping(const Message& m, const std::string& expectedTitle, const std::string& control) {
    // The message is looked at on its own and no setter is called, so the model keeps the value it
    // had. Title, icon and the control that gets the focus must all match.
    if (m.title != expectedTitle || m.icon != Message::Icon::Error || m.focusTarget != control)
        return broken("the refusal is titled '" + m.title + "' and gives the focus to '" + m.focusTarget +
                      "'");
    return "";
}

// Returns a pointer into the row, or nullptr when there is no such column, so that a test can tell
// a missing column from one with an unexpected value. The pointer must not outlive the row.
const sql::Value* column(const ReportRow& row, const std::string& name) {
    for (const auto& [k, v] : row)
        if (k == name)
            return &v;
    return nullptr;
}

// A missing column and a value that is not a number both give NaN. NaN is unequal to everything,
// so a check such as number(row, "Num1") != p then reports a problem instead of passing by
// accident.
double number(const ReportRow& row, const std::string& name) {
    const sql::Value* v = column(row, name);
    if (!v)
        return NAN;
    if (auto* d = std::get_if<double>(v))
        return *d;
    // Whole-number columns are stored as 64-bit integers; turning them into double lets the
    // callers compare both kinds in the same way.
    if (auto* i = std::get_if<std::int64_t>(v))
        return static_cast<double>(*i);
    return NAN;
}

// The print panel of the loan comparison, inflation and daily-balance windows: its buttons send
// the report written by Print and hide the panel.
void financePanelEvents(SharedState& shared, const std::function<PrintChoice&()>& panel,
                        std::vector<Event>& ev) {
    // The panel comes as a function and not as a reference, because reopening a window replaces
    // its model and the panel inside it. Asking each time reaches the panel of the model that is
    // open now. The shared state is held by reference and must outlive the events.
    auto visible = [panel] { return panel().visible(); };
    ev.push_back({"Print directly", visible, [&shared, panel](Rng&) -> std::string {
                      // Destination 1 is the printer and 0, in the next event, the preview. Either
                      // way the panel must be gone afterwards.
                      panel().printDirect(shared);
                      return shared.printDestination == 1 && !panel().visible()
                                 ? ""
                                 : broken("printing directly left the destination or the panel wrong");
                  }});
    ev.push_back({"View/Export", visible, [&shared, panel](Rng&) -> std::string {
                      panel().viewReport(shared);
                      return shared.printDestination == 0 && !panel().visible()
                                 ? ""
                                 : broken("the preview left the destination or the panel wrong");
                  }});
    ev.push_back({"Cancel", visible, [panel](Rng&) {
                      panel().hide();
                      return std::string();
                  }});
}

// A finance window's Print: the job written when there is something to print (the panel then
// shows), nothing otherwise (the panel as it was).
std::string financePrint(const std::optional<PrintJob>& job, bool shouldPrint, bool panelBefore,
                         bool panelAfter, const char* table, const char* templateName) {
    // Presence of the job and shouldPrint must agree in both directions, so a print too many and a
    // print too few are both caught. The callers work out shouldPrint after print() has run, from
    // the values it calculated with.
    if (job.has_value() != shouldPrint)
        return broken(job ? "printed with nothing to print" : "refused to print a result");
    // From here on a missing job is the right answer. "refused" is a note without the '!', and the
    // panel must be as it was before, whether open or closed.
    if (!job)
        return panelAfter == panelBefore ? "refused" : broken("a refused print changed the panel");
    if (!panelAfter)
        return broken("the print panel did not show");
    if (job->table != table || job->templateName != templateName || job->rows.size() != 1)
        return broken("printed " + job->table + " through " + job->templateName);
    if (auto p = events::printoutProblem(*job); !p.empty())
        return p;
    return "";
}

// ------------------------------------------------------------------------------------------
// Loans: the loan is program-wide (principal, period, rate, repayment, mode, totals shown).

struct LoansWindowState {
    // Declared before the model, which is built on it: members are destroyed in reverse order, so
    // the shared values are still there when the model goes.
    SharedState shared;
    // Held by pointer so that closing and reopening the window can be played by putting a new
    // model on the same shared values.
    std::unique_ptr<LoansModel> model;
    // What the user's steps left the program-wide mode and totals switch at.
    LoansModel::Quantity mode = LoansModel::Repayment;
    bool totals = false;
};

// The place of the quantity solved among loanValues.
std::size_t valueIndex(LoansModel::Quantity q) {
    // The order must stay that of loanValues: principal 0, period 1, rate 2, repayment 3.
    // Repayment leaves the switch by break, so that the last return serves it and the function has
    // a value on every path.
    switch (q) {
    case LoansModel::Principal:
        return 0;
    case LoansModel::Period:
        return 1;
    case LoansModel::InterestRate:
        return 2;
    case LoansModel::Repayment:
        break;
    }
    return 3;
}

std::vector<double> loanValues(const LoansModel& m) {
    // The fifth entry, the Error box as 1 or 0, lets one comparison also catch a step that wrongly
    // sets or clears it.
    return {m.principal(), m.period(), m.rate(), m.repayment(), m.rateError() ? 1.0 : 0.0};
}

// The period search's answer, n months at repayment r, for principal p searched from the
// repayment `from`: r repays p in n months, a month more at `from` would overpay, and r is
// `from` raised by cents; except when `from` overpays even one month: r is then the smallest
// whole-cent repayment of p in one month.
std::string periodSearchAnswer(double j, double p, double from, double n, double r) {
    // annuityPrincipal gives the principal that n payments of r repay at the monthly rate j. Take
    // 1 % a month, a principal of 1000 and a search from 100: ten payments repay 947.13 and eleven
    // 1036.76, so n is 10 and the repayment must rise to 105.59, which repays just over 1000. Both
    // this test and the next then pass.
    if (loans::annuityPrincipal(j, r, n) < p)
        return "the repayment found does not repay the principal in the period found";
    if (loans::annuityPrincipal(j, from, n + 1) <= p)
        return "one month more would not overpay the principal";
    // Here the repayment may come down instead of going up. At 1 % a month a principal of 100
    // searched from 500 needs one payment of 101.00; a cent less repays only 99.99. Rounding r to
    // whole cents before taking one off keeps a tiny error in r from shifting the cent tested.
    if (n == 1 && loans::annuityPrincipal(j, from, 1) > p) {
        if (loans::annuityPrincipal(j, (std::round(r * 100) - 1) / 100, 1) >= p)
            return "a cent less would also repay the principal in one month";
    } else if (r < from) {
        return "the repayment went below the one searched from";
    }
    return "";
}

// calculate (Calculate, and each activation), checked against the rule of the quantity solved.
std::string loanCalcChecked(LoansModel& m) {
    // Read before calculate, because solving for the period also changes the repayment and the
    // typed one would be lost.
    const double typedRepayment = m.repayment();
    m.calculate();
    const double p = m.principal(), n = m.period(), rate = m.rate(), r = m.repayment();
    const double j = loans::monthlyRate(rate);
    if (!whole(n) || n < 0 || n > loans::kMaxPeriod)
        return broken("a period of " + std::to_string(n) + " months");
    // Compared as two booleans, so the box must be on for a solved rate above the limit and off in
    // the other cases, including the modes in which the rate is typed.
    if (m.rateError() != (m.mode() == LoansModel::InterestRate && rate > loans::kMaxShownRate))
        return broken("the Error box does not mark exactly a solved rate above 50");
    const bool someZero = p == 0 || n == 0 || rate == 0 || r == 0;
    switch (m.mode()) {
    case LoansModel::Repayment:
        // The repayment must be 0 exactly when one of the three typed values is 0: neither a
        // figure for an incomplete loan nor a 0 for a complete one.
        if ((r == 0) != (p == 0 || n == 0 || rate == 0))
            return broken("a repayment of " + std::to_string(r) + " for that loan");
        break;
    case LoansModel::Principal:
        if ((p == 0) != (n == 0 || rate == 0 || r == 0))
            return broken("a principal of " + std::to_string(p) + " for that loan");
        break;
    case LoansModel::Period: {
        // The search starts one cent below the typed repayment, so the checks of this mode measure
        // from there: a typed 100.00 is searched from 99.99.
        const double lowered = typedRepayment - 0.01;
        if (n == 0) {
            if (r != typedRepayment)
                return broken("no period found, yet the typed repayment was not given back");
            // A period of 0 is right only if even the longest loan at the lowered repayment falls
            // short. At 1 % a month, for example, a principal of 100 000 costs 1000 of interest in
            // the first month, so a repayment of 900 never pays it off. Zero or negative values
            // are outside this rule.
            if (p > 0 && rate > 0 && lowered > 0 &&
                loans::annuityPrincipal(j, lowered, loans::kMaxPeriod) >= p)
                return broken("no period found although 600 months repay the principal");
        } else if (p > 0 && rate > 0 && lowered > 0) {
            // The if statement keeps the message in scope just for its test. The helper returns
            // plain text, and the mark is added here.
            if (auto problem = periodSearchAnswer(j, p, lowered, n, r); !problem.empty())
                return broken(problem);
        }
        break;
    }
    case LoansModel::InterestRate: {
        const double typedR = r; // the rate search keeps the repayment
        if (p == 0 || n == 0 || typedR == 0) {
            // With a zero among the principal, the period and the repayment there is nothing to
            // solve, and the rate must come out as exactly 0.
            if (rate != 0)
                return broken("a rate found for a loan with a zero value");
        } else if (p > 0 && typedR > 0 && rate <= loans::kMaxShownRate) {
            // Rates above the limit are left out, as they are marked by the Error box, which was
            // checked above.
            if (rate < 0)
                return broken("a negative rate");
            // The search must stop at or below the typed repayment. The factor 1 + 1e-12 allows
            // only for rounding in the formula.
            if (rate > 0 && loans::annuityRepayment(j, p, n) > typedR * (1 + 1e-12))
                return broken("the rate found gives a higher repayment than the typed one");
            // Together with the test before, this pins the rate down from above: one step of 0.01
            // more must already cost more than the typed repayment, so the rate found is the
            // highest that fits. The extra 1e-7 makes sure that rounding does not leave the probe
            // short of the whole step.
            const double next = loans::monthlyRate(rate + 0.01 + 1e-7);
            if (!(loans::annuityRepayment(next, p, n) > typedR))
                return broken("a rate a step higher would not exceed the typed repayment either");
        }
        break;
    }
    }
    // A check across the modes: at a positive rate the payments together have to cover at least
    // the principal. Loans with a zero value or a negative principal are left out.
    if (!someZero && p > 0 && rate > 0 && r * n < p)
        return broken("the total repayments are below the principal at a positive rate");
    return "";
}

// The grid's cells of a schedule: "##" numbers and "# ### ### ###.00" amounts that read back
// as the figure to the cent.
std::string gridProblem(const std::vector<ScheduleLine>& lines) {
    // Returns plain text without the '!'; the schedule events add it with broken(). It reads the
    // formatted text character by character, so it does not rely on the formatter that it checks.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (LoansModel::formatNumber(static_cast<int>(i + 1)) != std::to_string(i + 1))
            return "row " + std::to_string(i + 1) + " numbered '" +
                   LoansModel::formatNumber(static_cast<int>(i + 1)) + "'";
        for (double v : {lines[i].capital, lines[i].interest, lines[i].balance}) {
            const std::string text = LoansModel::formatAmount(v);
            std::string digits;
            // The size test has to come first. For a text shorter than three characters, point
            // wraps round to a huge number, but grouped is then false, so the loop does not run
            // and the test after it stops before it indexes the text.
            bool grouped = text.size() >= 3 && text[text.size() - 3] == '.';
            const std::size_t point = text.size() - 3;
            const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
            for (std::size_t k = first; grouped && k < point; ++k) {
                // Counted back from the decimal point, each fourth place must be a space and the
                // others digits. In "1 234.00" the point is at 5 and the space at 1, and 5 - 1 =
                // 4. The k > first condition rejects a space right at the start or right after a
                // minus.
                const bool space = (point - k) % 4 == 0;
                grouped = space ? text[k] == ' ' && k > first
                                : std::isdigit(static_cast<unsigned char>(text[k])) != 0;
            }
            if (!grouped || !std::isdigit(static_cast<unsigned char>(text[text.size() - 1])) ||
                !std::isdigit(static_cast<unsigned char>(text[text.size() - 2])))
                return "an amount shown as '" + text + "'";
            // The spaces are dropped because strtod stops at the first one: "1 234.00" would read
            // back as 1.
            for (char c : text)
                if (c != ' ')
                    digits += c;
            // Half a cent is the most that rounding to two decimals can move a figure; the
            // relative part leaves room for the precision of large amounts.
            if (std::fabs(std::strtod(digits.c_str(), nullptr) - v) > 0.005 + 1e-12 * std::fabs(v))
                return "the amount " + std::to_string(v) + " shown as '" + text + "'";
        }
    }
    return "";
}

std::string checkSchedule(const std::vector<ScheduleLine>& lines, std::size_t count, double principal) {
    // Tested first, because lines.back() below needs at least one line. The caller passes the
    // loan's months, which are more than 0 once a schedule was listed.
    if (lines.size() != count)
        return broken(std::to_string(lines.size()) + " schedule lines for " + std::to_string(count));
    double capital = 0;
    for (const auto& l : lines) {
        if (!events::finite({l.capital, l.interest, l.balance}))
            return broken("a schedule figure that is not a finite number");
        if (l.balance < 0)
            return broken("a negative balance in the schedule");
        capital += l.capital;
    }
    // The slack has a part that grows with the loan and a small fixed one: a principal of 500 000
    // allows about 0.50 over the whole schedule, while a tiny loan still gets a millionth.
    const double slack = 1e-6 * std::fabs(principal) + 1e-6;
    // Two separate proofs of the same thing: the capital parts add up to the principal, and the
    // last balance has come down to nothing.
    if (std::fabs(capital - principal) > slack || std::fabs(lines.back().balance) > slack)
        return broken("the schedule does not repay the principal");
    return "";
}

std::string loanPrint(LoansWindowState& w, bool direct) {
    LoansModel& m = *w.model;
    const std::int16_t destinationBefore = w.shared.printDestination;
    // Both buttons run Calculate first.
    SharedState copy = w.shared;
    // A second model on a copy of the shared values foretells what the print's own calculation
    // must give, without touching the window under test. The copy has to be taken before the
    // print, which changes the shared values.
    LoansModel calculated(copy);
    calculated.calculate();
    const auto out = direct ? m.printDirect() : m.viewReport();
    const double p = m.principal(), n = m.period(), rate = m.rate(), r = m.repayment();
    // Exact equality is right here: both models run the same calculation on the same inputs.
    if (loanValues(m) != loanValues(calculated))
        return broken("printing did not calculate first");
    const bool someZero = p == 0 || n == 0 || rate == 0 || r == 0;
    // Nothing is printed from a rate the search left above 50 %.
    const bool rateRefused = calculated.rateErrorMessage().has_value();
    // Equality is the fault: a job although something forbids it, or no job although nothing does.
    // The message is then chosen by which of the two happened.
    if (out.has_value() == (someZero || rateRefused))
        return broken(out ? (rateRefused ? "printed a loan on a refused rate" : "printed a loan with a zero value")
                          : "refused to print a whole loan");
    if (!out)
        return m.printPanelVisible() && w.shared.printDestination == destinationBefore
                   ? "refused"
                   : broken("a refused print closed the panel or moved the destination");
    if (m.printPanelVisible() || w.shared.printDestination != (direct ? 1 : 0))
        return broken("printing left the destination or the panel wrong");
    // Indexed by the mode's enum value, so the names must stay in the order of
    // LoansModel::Quantity. The name gets an "A" before the extension when the schedule is
    // included.
    static const char* const stems[] = {"Lonrepa", "LonPrAm", "LonRPer", "LonInRt"};
    const std::string stem = stems[m.mode()];
    const PrintJob& loansJob = out->loans;
    if (loansJob.table != "Loans" || loansJob.rows.size() != 1 ||
        loansJob.templateName != stem + (m.includeSchedule() ? "A.rpt" : ".rpt"))
        return broken("the loan printed through " + loansJob.templateName + " in mode " + m.modeText());
    if (auto problem = events::printoutProblem(loansJob); !problem.empty())
        return problem;
    const ReportRow& row = loansJob.rows[0];
    // A column that is missing or not numeric reads as NaN and so fails here too.
    if (number(row, "Num1") != p || number(row, "Num2") != n || number(row, "Num3") != rate ||
        number(row, "Num4") != r)
        return broken("the printed loan is not the loan calculated");
    // The choice shows in two places, a YearMon column on the loan's row and a second job for the
    // schedule, and both must follow the tick.
    if ((column(row, "YearMon") != nullptr) != m.includeSchedule() ||
        out->schedule.has_value() != m.includeSchedule())
        return broken("the schedule printed is not the one chosen");
    // The label column must be there in either case; its text is "Total Interest" only while the
    // totals are shown.
    const sql::Value* totalsLabel = column(row, "FinText1");
    if (!totalsLabel || (*totalsLabel == sql::Value{std::string("Total Interest")}) != m.totalsShown())
        return broken("the printed totals do not follow Fin. charges");
    if (out->schedule) {
        if (auto problem = events::printoutProblem(*out->schedule); !problem.empty())
            return problem;
        const std::size_t months = static_cast<std::size_t>(n);
        // Kind 1 prints a row for each month, kind 2 one for each year begun. Adding 11 before the
        // whole-number division rounds up: 12 months give 1 row, 13 give 2.
        const std::size_t lines = m.scheduleKind() == 1 ? months : (months + 11) / 12;
        if (out->schedule->table != "Amort" || out->schedule->rows.size() != lines)
            return broken(std::to_string(out->schedule->rows.size()) + " schedule rows printed for " +
                          std::to_string(months) + " months");
    }
    return "";
}

TEST(BusinessEvents, LoansWindowKeepsItsRules) {
    LoansWindowState w;
    auto shown = [&w] { return loanValues(*w.model); };
    // Opening is a new model on the same shared values followed by the first calculation. The '!'
    // is cut off because the callers either store the text for the rules or mark it again;
    // substr(1) fits, as loanCalcChecked returns either nothing or a marked message.
    auto open = [&w]() -> std::string {
        w.model = std::make_unique<LoansModel>(w.shared);
        const auto problem = loanCalcChecked(*w.model); // activation solves the loan again
        return problem.empty() ? "" : "on activation: " + problem.substr(1);
    };
    // The start of a sequence has no step result of its own to return, so a problem on opening is
    // kept here and reported by the rules.
    std::string openProblem;
    auto panel = [&w] { return w.model->printPanelVisible(); };

    std::vector<Event> ev = {
        {"mode chosen", nullptr,
         [&](Rng& rng) {
             // Drawn from the four enum values 0 to 3, which also index kModes.
             const auto q = static_cast<LoansModel::Quantity>(rng() % 4);
             auto problem = unchangedBy(
                 shown, [&] { w.model->chooseMode(q); }, "a mode choice");
             // The expected mode is noted here and compared with the model's in the rules after
             // each step, so a later step that moves the mode by itself is found.
             w.mode = q;
             return problem.empty() ? std::string(LoansModel::kModes[q]) : problem;
         }},
        {"edit changed", nullptr,
         [&](Rng& rng) -> std::string {
             // The solved field is read-only: only the other three take typing.
             auto q = w.model->mode();
             // Draws again until the quantity is not the solved one.
             while (q == w.model->mode())
                 q = static_cast<LoansModel::Quantity>(rng() % 4);
             const FieldSpec& f = LoansModel::field(q);
             const double v = events::valueWithin(f, rng);
             auto before = loanValues(*w.model);
             // The expected state is the old one with just the typed value replaced. Comparing the
             // whole list proves two things at once: the value was kept exactly, and neither the
             // other values nor the Error box moved.
             before[valueIndex(q)] = v;
             switch (q) {
             case LoansModel::Principal:
                 w.model->setPrincipal(v);
                 break;
             case LoansModel::Period:
                 w.model->setPeriod(v);
                 break;
             case LoansModel::InterestRate:
                 w.model->setRate(v);
                 break;
             case LoansModel::Repayment:
                 w.model->setRepayment(v);
                 break;
             }
             if (loanValues(*w.model) != before)
                 return broken("typing " + f.control + " changed another value or was not kept");
             return f.control + "=" + std::to_string(v);
         }},
        {"period above 600 typed", [&] { return w.model->mode() != LoansModel::Period; },
         [&](Rng&) { return refusedTyping(LoansModel::periodTooLong(), "Incorrect Period!", "numPeriod"); }},
        {"rate above 50 typed", [&] { return w.model->mode() != LoansModel::InterestRate; },
         [&](Rng&) {
             return refusedTyping(LoansModel::rateTooHigh(), "Incorrect Interest Rate!", "numIntRate");
         }},
        {"Calculate", nullptr, [&](Rng&) { return loanCalcChecked(*w.model); }},
        {"Fin. charges", nullptr,
         [&](Rng&) {
             // The test's own switch is turned together with the model's; the rules compare the
             // two.
             w.totals = !w.totals;
             return unchangedBy(
                 shown, [&] { w.model->toggleTotals(); }, "Fin. charges");
         }},
        {"Monthly Amort.", nullptr,
         [&](Rng&) -> std::string {
             bool listed = false;
             auto problem = unchangedBy(
                 shown, [&] { listed = w.model->monthlySchedule(); }, "a schedule");
             if (!problem.empty())
                 return problem;
             const auto& m = *w.model;
             // No schedule is built on a rate the search left above 50 %.
             const bool rateRefused = m.rateErrorMessage().has_value();
             const bool whole = m.principal() != 0 && m.period() > 0 && m.rate() != 0 && m.repayment() != 0;
             // The model's answer must match the condition both ways: a schedule for a complete
             // loan on an accepted rate, and none otherwise.
             if (listed != (whole && !rateRefused))
                 return broken(listed ? (rateRefused ? "a schedule on a refused rate" : "a schedule of a loan with a zero value")
                                      : "no schedule of a whole loan");
             if (!listed)
                 return std::string("nothing shown");
             // The cells are checked before the branch for a negative principal, so the format is
             // tested for such a loan as well, although its sums are not.
             if (auto cells = gridProblem(m.months()); !cells.empty())
                 return broken(cells);
             if (m.principal() < 0) // a negative principal's balance is taken as its size
                 return std::string();
             return checkSchedule(m.months(), static_cast<std::size_t>(m.period()), m.principal());
         }},
        {"Annual Amort.", nullptr,
         [&](Rng&) -> std::string {
             bool listed = false;
             auto problem = unchangedBy(
                 shown, [&] { listed = w.model->annualSchedule(); }, "a schedule");
             if (!problem.empty())
                 return problem;
             const auto& m = *w.model;
             const bool rateRefused = m.rateErrorMessage().has_value();
             // 13 months is the first length that reaches into a second year; up to 12 months the
             // annual list would hold a single row, and none is given.
             const bool long_enough =
                 m.principal() != 0 && m.rate() != 0 && m.repayment() != 0 && m.period() >= 13;
             if (listed != (long_enough && !rateRefused))
                 return broken(listed ? (rateRefused ? "an annual schedule on a refused rate"
                                                     : "an annual schedule of a short or incomplete loan")
                                      : "no annual schedule of a loan of 13 months or more");
             if (!listed)
                 return std::string("nothing shown");
             if (auto cells = gridProblem(m.years()); !cells.empty())
                 return broken(cells);
             if (m.principal() < 0) // a negative principal's balance is taken as its size
                 return std::string();
             const auto months = static_cast<std::size_t>(m.period());
             for (const auto& y : m.years())
                 if (!events::finite({y.capital, y.interest, y.balance}))
                     return broken("an annual schedule figure that is not a finite number");
             // The number of rows is the years rounded up, so 13 months give 2. Only the upper
             // side of the last balance is tested, with the same slack as in checkSchedule.
             if (m.years().size() != (months + 11) / 12 ||
                 m.years().back().balance > 1e-6 * std::fabs(m.principal()) + 1e-6)
                 return broken("the annual schedule has the wrong rows or does not end repaid");
             return std::string();
         }},
        {"Print", nullptr,
         [&](Rng&) {
             w.model->showPrintPanel();
             return std::string();
         }},
        {"Include Amortization", panel,
         [&](Rng&) -> std::string {
             const bool on = !w.model->includeSchedule();
             w.model->setIncludeSchedule(on);
             // Ticking always starts from Annual (2), whichever kind was chosen before the tick
             // was cleared.
             if (on && w.model->scheduleKind() != 2)
                 return broken("ticking the schedule did not select Annual");
             return on ? "ticked" : "cleared";
         }},
        // The two options are enabled only while the schedule is included.
        {"Annual or Monthly", [&] { return w.model->printPanelVisible() && w.model->includeSchedule(); },
         [&](Rng& rng) {
             const int kind = coin(rng) ? 1 : 2;
             w.model->setScheduleKind(kind);
             return std::string(kind == 1 ? "Monthly" : "Annual");
         }},
        {"Print directly", panel, [&](Rng&) { return loanPrint(w, true); }},
        {"View/Export", panel, [&](Rng&) { return loanPrint(w, false); }},
        {"Cancel", panel,
         [&](Rng&) {
             w.model->cancelPrint();
             return std::string();
         }},
        {"the loan buster calculates, then this window is active again", nullptr,
         [&](Rng& rng) -> std::string {
             // The loan buster works on the same repayment value.
             LoanBusterModel buster(w.shared);
             // The indexes follow the order of the buster's field list: principal, period, rate,
             // extra.
             const auto& bf = LoanBusterModel::fields();
             buster.setPrincipal(events::valueWithin(bf[0], rng));
             buster.setPeriod(events::valueWithin(bf[1], rng));
             buster.setRate(events::valueWithin(bf[2], rng));
             buster.setExtra(events::valueWithin(bf[3], rng));
             buster.calculate();
             return loanCalcChecked(*w.model);
         }},
        {"activated", nullptr, [&](Rng&) { return loanCalcChecked(*w.model); }},
        {"OK, then opened again", nullptr,
         [&](Rng&) -> std::string {
             // The known values come back as they were; only the quantity solved is worked out again.
             auto before = loanValues(*w.model);
             const auto solved = w.model->mode();
             if (auto problem = open(); !problem.empty())
                 return broken(problem);
             auto after = loanValues(*w.model);
             // The solved value is set to 0 on both sides, which takes it out of the comparison;
             // what is left are the values the user typed. The Error box at index 4 goes the same
             // way, since it belongs to the solved rate.
             before[valueIndex(solved)] = after[valueIndex(solved)] = 0;
             before[4] = after[4] = 0;
             if (solved == LoansModel::Period)
                 before[3] = after[3] = 0; // the period search adjusts the repayment too
             if (after != before)
                 return broken("reopening changed a value the user typed");
             return std::string();
         }},
        {"Initialise All", nullptr,
         [&](Rng&) -> std::string {
             w.shared.initialiseAll();
             // The expected mode and totals switch go back to their starting values together with
             // the shared state. Left as they were, they would make the rules report a reset that
             // worked.
             w.mode = LoansModel::Repayment;
             w.totals = false;
             if (auto problem = open(); !problem.empty())
                 return broken(problem);
             const auto& m = *w.model;
             if (m.principal() != 0)
                 return broken("Initialise All kept the principal");
             if (m.period() != 0 || m.rate() != 0 || m.repayment() != 0)
                 return broken("Initialise All left a period, rate or repayment");
             return std::string();
         }},
    };

    // The weights set the mix. The 18 events grow to 36 entries, of which 12 are typing and one is
    // Initialise All, so a loan has time to become complete before it is cleared. This must come
    // before play, which takes the finished list.
    often(ev, "edit changed", 12);
    often(ev, "Calculate", 4);
    often(ev, "mode chosen", 2);
    often(ev, "Print", 2);
    often(ev, "Monthly Amort.", 2);
    often(ev, "Annual Amort.", 2);
    // Conditions that hold in every state, whichever event came last; the events check only what
    // they themselves changed. An empty text means that all is well.
    auto rules = [&]() -> std::string {
        if (!openProblem.empty())
            return openProblem;
        const auto& m = *w.model;
        if (auto p = notFinite(
                {m.principal(), m.period(), m.rate(), m.repayment(), m.totalInterest(), m.totalRepayments()});
            !p.empty())
            return p;
        if (!whole(m.period()) || m.period() < 0 || m.period() > loans::kMaxPeriod)
            return "a period of " + std::to_string(m.period()) + " months";
        if (m.rate() < 0)
            return "a negative rate";
        // Both the mode and its text must match the last choice, also after the window was
        // reopened or another window used the shared loan.
        if (m.mode() != w.mode || m.modeText() != LoansModel::kModes[w.mode])
            return "the mode is " + m.modeText() + ", not the one chosen last";
        if (m.solvedControl() != LoansModel::field(w.mode).control)
            return "the field solved is not the mode's";
        if (m.totalsShown() != w.totals)
            return "the totals are shown or hidden against Fin. charges";
        if (m.scheduleKind() != 1 && m.scheduleKind() != 2)
            return "schedule kind " + std::to_string(m.scheduleKind());
        return "";
    };
    events::play(
        kPlan, [&] { openProblem = open(); }, ev, rules);
}

// ------------------------------------------------------------------------------------------
// Loan buster: principal, rate and extra are program-wide; the period typed is the window's.

// The results of both columns (the extra field, which also shows a result, is an input too).
std::vector<double> busterShown(const LoanBusterModel& m) {
    // Collected in one list so that unchangedBy can compare the whole display at once. The rate is
    // widened to double to fit the list, which loses nothing.
    const auto& d = m.display();
    return {d.repayment,    d.totalInterest,    d.totalRepayments,
            d.principal,    d.newPeriod,        static_cast<double>(d.rate),
            d.newRepayment, d.newTotalInterest, d.newTotalRepayments,
            d.totalSaving};
}

std::vector<double> rightColumn(const LoanBusterModel::Display& d) {
    // The figures of the loan with the extra payment. They stand apart because a calculation may
    // leave them as they were while the agreed loan's column is worked out again.
    return {d.newPeriod, d.newRepayment, d.newTotalInterest, d.newTotalRepayments, d.totalSaving};
}

// calculate (Calculate, each activation), checked.
std::string busterCalcChecked(LoanBusterModel& m) {
    // Both are taken before calculate, which may write a new extra back and replace the right
    // column.
    const double typedExtra = m.extra();
    const auto rightBefore = rightColumn(m.display());
    m.calculate();
    const auto& d = m.display();
    const double n = m.period(), p = m.principal();
    // The extra is measured against the repayment just calculated. With a repayment of 500, an
    // extra of 5001 is skipped, while exactly 5000 is still worked out. The text returned has no
    // '!', so it counts as a note.
    if (10 * d.repayment < typedExtra) {
        if (rightColumn(d) != rightBefore || m.extra() != typedExtra)
            return broken("an extra above ten repayments changed the right column or the extra");
        return "extra above ten repayments";
    }
    if (m.extra() < 0)
        return broken("the extra needed came out negative");
    // Without an extra the two columns must agree exactly, as both describe the same loan.
    if (m.extra() == 0) {
        if (d.newPeriod != n || d.totalSaving != 0 || d.newTotalInterest != d.totalInterest ||
            d.newTotalRepayments != d.totalRepayments)
            return broken("without an extra payment the right column is not the agreed loan");
        return "";
    }
    // Paying more can only shorten the loan or leave its length as it was, and at least one month
    // remains.
    if (d.newPeriod < 1 || d.newPeriod > n)
        return broken("an extra payment gave a period of " + std::to_string(d.newPeriod) + " months for " +
                      std::to_string(n));
    // The search starts a cent below the agreed repayment plus the extra: 1000 and an extra of 500
    // are searched from 1499.99.
    const double from = d.repayment + std::max(typedExtra - 0.01, 0.0); // never below the agreed repayment
    // The formula behind the check needs a positive principal, rate and repayment; other values
    // are covered only by the tests above.
    if (p > 0 && m.rate() > 0 && from > 0)
        if (auto problem =
                periodSearchAnswer(loans::monthlyRate(m.rate()), p, from, d.newPeriod, d.newRepayment);
            !problem.empty())
            return broken(problem);
    return "";
}

TEST(BusinessEvents, LoanBusterKeepsItsRules) {
    // Declared before the model, so that it is destroyed after it.
    SharedState shared;
    std::unique_ptr<LoanBusterModel> model;
    auto shown = [&] { return busterShown(*model); };
    std::string openProblem;
    auto open = [&] {
        model = std::make_unique<LoanBusterModel>(shared);
        const auto problem = busterCalcChecked(*model);
        // Only marked texts are kept. The note about an extra above ten repayments is a normal
        // outcome of opening and must not reach the rules as a problem.
        openProblem = problem.empty() || problem[0] != '!' ? "" : "on activation: " + problem.substr(1);
    };
    // Bound once for the whole test, because the typing event keeps a reference to this list.
    const auto& fields = LoanBusterModel::fields();
    auto panel = [&] { return model->printPanelVisible(); };
    std::vector<Event> ev = {
        editChanged(fields, shown,
                    [&](const std::string& control, double v) {
                        if (control == "numPrinAmount")
                            model->setPrincipal(v);
                        else if (control == "numPeriod")
                            model->setPeriod(v);
                        else if (control == "numIntRate")
                            model->setRate(v);
                        else
                            model->setExtra(v);
                    }),
        {"period above 600 typed", nullptr,
         [&](Rng&) { return refusedTyping(LoansModel::periodTooLong(), "Incorrect Period!", "numPeriod"); }},
        {"rate above 50 typed", nullptr,
         [&](Rng&) {
             return refusedTyping(LoansModel::rateTooHigh(), "Incorrect Interest Rate!", "numIntRate");
         }},
        {"Calculate", nullptr, [&](Rng&) { return busterCalcChecked(*model); }},
        {"activated", nullptr, [&](Rng&) { return busterCalcChecked(*model); }},
        {"the loans window calculates, then this window is active again", nullptr,
         [&](Rng& rng) -> std::string {
             // The loans window leaves its own repayment and scratch principal in the shared
             // values; the buster's results must not depend on them.
             LoansModel loans(shared);
             // The other window gets a random mode as well, so that each of the four values may be
             // the one it leaves solved.
             loans.chooseMode(static_cast<LoansModel::Quantity>(rng() % 4));
             for (const auto& f : LoansModel::fields())
                 if (f.control == "numPrinAmount")
                     loans.setPrincipal(events::valueWithin(f, rng));
                 else if (f.control == "numPeriod")
                     loans.setPeriod(events::valueWithin(f, rng));
                 else if (f.control == "numIntRate")
                     loans.setRate(events::valueWithin(f, rng));
                 else
                     loans.setRepayment(events::valueWithin(f, rng));
             loans.calculate();
             // A fresh state that receives only the buster's own three inputs. A model on it shows
             // what the results must be when no loans window has been at work, and the two
             // displays are compared below.
             SharedState clean;
             clean.loan.busterPrincipal = shared.loan.busterPrincipal;
             clean.loan.busterRate = shared.loan.busterRate;
             clean.loan.busterExtra = shared.loan.busterExtra;
             // Read before the buster calculates, since the calculation may change the shared
             // extra.
             const double extraTyped = shared.loan.busterExtra;
             LoanBusterModel alone(clean);
             // The period belongs to the window and not to the shared state, so it has to be
             // handed over separately.
             alone.setPeriod(model->period());
             alone.calculate();
             // The returned text may be just the note on a large extra, so the '!' decides whether
             // to stop.
             if (auto problem = busterCalcChecked(*model); !problem.empty() && problem[0] == '!')
                 return problem;
             const auto& d = model->display();
             const auto& a = alone.display();
             // When the extra is too large, the right column is not worked out: the window still
             // shows its earlier figures and the fresh model has none, so only the left columns
             // can be compared.
             const bool skipped = 10 * a.repayment < extraTyped;
             if (d.repayment != a.repayment || d.totalInterest != a.totalInterest ||
                 (!skipped && rightColumn(d) != rightColumn(a)))
                 return broken("the loans window's repayment changed the buster's results");
             return std::string();
         }},
        {"Print", nullptr,
         [&](Rng&) -> std::string {
             const bool before = model->printPanelVisible();
             // Filled inside one of the two branches below and looked at afterwards.
             std::optional<PrintJob> job;
             // Print calculates first: only figures that were out of date may move.
             const bool wasStale = model->resultsStale();
             // The comma expression prints, stores the job and yields an empty text. When the
             // figures were up to date, the same print runs inside unchangedBy and must leave them
             // exactly as they were.
             auto problem = wasStale ? (job = model->print(), std::string())
                                     : unchangedBy(shown, [&] { job = model->print(); }, "Print");
             if (!problem.empty())
                 return problem;
             // The arguments are read after the print, so the principal and the panel are those
             // that the print left.
             problem = financePrint(job, model->principal() > 0, before, model->printPanelVisible(),
                                    LoanBusterModel::kTable, LoanBusterModel::kTemplate);
             if (!problem.empty() || !job)
                 return problem;
             const ReportRow& row = job->rows[0];
             const auto& d = model->display();
             if (number(row, "MonRep") != d.repayment || number(row, "XMonRep") != d.newRepayment ||
                 number(row, "Xper") != d.newPeriod || number(row, "XTotSavings") != d.totalSaving)
                 return broken("the printout is not the last calculation");
             return std::string();
         }},
        {"Print directly", panel,
         [&](Rng&) -> std::string {
             // This window has its own print functions in place of the shared panel object, so the
             // checks of financePanelEvents are repeated for it.
             model->printDirect();
             return shared.printDestination == 1 && !model->printPanelVisible()
                        ? ""
                        : broken("printing directly left the destination or the panel wrong");
         }},
        {"View/Export", panel,
         [&](Rng&) -> std::string {
             model->viewReport();
             return shared.printDestination == 0 && !model->printPanelVisible()
                        ? ""
                        : broken("the preview left the destination or the panel wrong");
         }},
        {"Cancel", panel,
         [&](Rng&) {
             model->cancelPrint();
             return std::string();
         }},
        {"OK, then opened again", nullptr,
         [&](Rng&) -> std::string {
             const double principal = model->principal();
             const float rate = model->rate();
             open();
             // The period is not compared, because a new window does not take it over from the old
             // one.
             if (model->principal() != principal || model->rate() != rate)
                 return broken("reopening lost the principal or the rate");
             return std::string();
         }},
        {"Initialise All", nullptr,
         [&](Rng&) -> std::string {
             shared.initialiseAll();
             open();
             if (model->principal() != 0 || model->rate() != 0 || model->extra() != 0)
                 return broken("Initialise All left a buster value");
             return std::string();
         }},
    };
    // Typing leads by far, since the principal, period, rate and extra all have to be set before
    // the right column has anything to show.
    often(ev, "edit changed", 8);
    often(ev, "Calculate", 3);
    often(ev, "Print", 2);
    auto rules = [&]() -> std::string {
        if (!openProblem.empty())
            return openProblem;
        const auto& d = model->display();
        if (auto p = notFinite(busterShown(*model)); !p.empty())
            return p;
        // The saving is left out of this list; the other totals of both columns may not fall below
        // 0.
        if (d.totalInterest < 0 || d.totalRepayments < 0 || d.newTotalInterest < 0 ||
            d.newTotalRepayments < 0)
            return "a negative total";
        if (!whole(d.newPeriod) || d.newPeriod < 0 || d.newPeriod > loans::kMaxPeriod)
            return "a new period of " + std::to_string(d.newPeriod) + " months";
        if (model->period() < 0 || model->period() > loans::kMaxPeriod)
            return "a typed period of " + std::to_string(model->period());
        return "";
    };
    events::play(kPlan, open, ev, rules);
}

// ------------------------------------------------------------------------------------------
// Loan comparison: amount and rate are program-wide, the six terms the window's.

std::vector<double> termsShown(const LoanComparisonModel& m) {
    // Three figures a term in the order of the rows, so one comparison covers the whole table.
    std::vector<double> v;
    for (const auto& t : m.terms()) {
        v.push_back(t.repayment);
        v.push_back(t.totalInterest);
        v.push_back(t.totalPaid);
    }
    return v;
}

TEST(BusinessEvents, LoanComparisonKeepsItsRules) {
    SharedState shared;
    std::unique_ptr<LoanComparisonModel> model;
    // The amount and rate of the last calculation, which the terms must be worked out from.
    double calcAmount = 0, calcRate = 0;
    auto calculate = [&] {
        // The inputs are noted before the calculation. Typing afterwards changes the model's
        // amount and rate but not the terms, so the rules must compare the terms with these noted
        // values and not with the model's present ones.
        calcAmount = model->amount();
        calcRate = model->rate();
        model->calculate();
    };
    // Reopening also calculates, through the lambda above, so the noted values and the new
    // window's terms agree from the start.
    auto open = [&] {
        model = std::make_unique<LoanComparisonModel>(shared);
        calculate();
    };
    auto shown = [&] { return termsShown(*model); };
    const auto& fields = LoanComparisonModel::fields();
    std::vector<Event> ev = {
        editChanged(fields, shown,
                    [&](const std::string& control, double v) {
                        if (control == "numBAmt")
                            model->setAmount(v);
                        else
                            model->setRate(v);
                    }),
        {"rate above 50 typed", nullptr,
         [&](Rng&) {
             return refusedTyping(LoanComparisonModel::rateTooHigh(), "Incorrect Interest Rate!",
                                  "numIntRate");
         }},
        {"Calculate", nullptr,
         [&](Rng&) {
             calculate();
             return std::string();
         }},
        {"Print", nullptr,
         [&](Rng&) -> std::string {
             const bool before = model->printPanel().visible();
             std::optional<PrintJob> job;
             // Print calculates first: only figures that were out of date may move.
             const bool wasStale = model->resultsStale();
             // As in the loan buster: stale figures may move during the print, current ones may
             // not.
             auto problem = wasStale ? (job = model->print(), std::string())
                                     : unchangedBy(shown, [&] { job = model->print(); }, "Print");
             if (!problem.empty())
                 return problem;
             // Print calculated with the values now held.
             calcAmount = model->amount();
             // Set before the result is judged, because the rules run after a refused print too
             // and need the values last calculated with.
             calcRate = model->rate();
             problem = financePrint(job, model->amount() > 0 && model->rate() > 0, before,
                                    model->printPanel().visible(), LoanComparisonModel::kTable,
                                    LoanComparisonModel::kTemplate);
             if (!problem.empty() || !job)
                 return problem;
             // The printout numbers its columns from 1, so term k is found in MonRep1 to MonRep6.
             for (int k = 0; k < LoanComparisonModel::kTermCount; ++k)
                 if (number(job->rows[0], "MonRep" + std::to_string(k + 1)) != model->terms()[k].repayment)
                     return broken("the printout is not the last calculation");
             return std::string();
         }},
        {"OK, then opened again", nullptr,
         [&](Rng&) -> std::string {
             const double amount = model->amount();
             const float rate = model->rate();
             open();
             return model->amount() == amount && model->rate() == rate
                        ? ""
                        : broken("reopening lost the amount or the rate");
         }},
        {"activated", nullptr,
         [&](Rng&) {
             calculate();
             return std::string();
         }},
        {"Initialise All", nullptr,
         [&](Rng&) -> std::string {
             shared.initialiseAll();
             // Opening calculates on the cleared values, which also sets the noted amount and rate
             // back to 0 for the rules.
             open();
             return model->amount() == 0 && model->rate() == 0 ? "" : broken("Initialise All left a value");
         }},
    };
    // The return type is spelled out as a reference: without it the lambda would return a copy,
    // and hiding the copy would leave the window's own panel open.
    financePanelEvents(
        shared, [&]() -> PrintChoice& { return model->printPanel(); }, ev);
    often(ev, "edit changed", 4);
    often(ev, "Calculate", 2);
    often(ev, "Print", 2);
    auto rules = [&]() -> std::string {
        const auto& terms = model->terms();
        if (auto p = notFinite(termsShown(*model)); !p.empty())
            return p;
        static const char* const labels[] = {"5 yrs.", "10 yrs.", "15 yrs.", "20 yrs.", "25 yrs.", "30 yrs."};
        // The terms are fixed, in steps of 60 months: row 0 is 60 months and row 5 is 360. The
        // labels have to match in the same order.
        for (int k = 0; k < LoanComparisonModel::kTermCount; ++k)
            if (terms[k].months != 60 * (k + 1) || terms[k].label != labels[k])
                return "row " + std::to_string(k + 1) + " is " + terms[k].label;
        const bool whole = calcAmount != 0 && calcRate != 0;
        for (int k = 0; k < LoanComparisonModel::kTermCount; ++k) {
            const auto& t = terms[k];
            // Each repayment is nonzero exactly when both noted inputs are, so a complete bond
            // fills the whole table and an incomplete one leaves it at 0.
            if ((t.repayment != 0) != whole)
                return "a repayment of " + std::to_string(t.repayment) + " for that bond";
            // This has to hold for an incomplete bond too. The tolerance is relative to the
            // amount, with a small fixed part so that it is not 0 when the amount is.
            if (std::fabs(t.totalPaid - t.totalInterest - calcAmount) > 1e-9 * std::fabs(calcAmount) + 1e-9)
                return "the total paid less the interest is not the bond amount";
            // A longer term: a smaller repayment, and more paid in all.
            if (whole && calcAmount > 0 && k > 0 &&
                !(t.repayment < terms[k - 1].repayment && t.totalPaid > terms[k - 1].totalPaid))
                return "the " + t.label +
                       " row does not repay less a month and more in all than the row above";
        }
        return "";
    };
    events::play(kPlan, open, ev, rules);
}

// ------------------------------------------------------------------------------------------
// Inflation: inputs and results are program-wide; every activation recalculates.

std::vector<double> inflationShown(const InflationModel& m) {
    // Only the two results; the inputs are stored beside them in values() and are left out, so
    // typing does not count as a change of result.
    return {m.values().futureCost, m.values().buyingPower};
}

// The results follow the inputs now (after Calculate, a spin, an activation).
std::string inflationCurrent(InflationModel& m) {
    // A copy, so the checks below use the inputs and results as shown before the second
    // calculation.
    const auto v = m.values();
    const auto results = inflationShown(m);
    // Calculating again on the same inputs must change nothing. If it does, the step before left
    // old results on show.
    m.calculate();
    if (inflationShown(m) != results)
        return broken("the results shown are not those of the values shown");
    if (v.period == 0 && (v.futureCost != v.presentCost || v.buyingPower != v.presentCost))
        return broken("over no years the future cost and buying power are not the present cost");
    // The limits are inclusive, since over 0 years or with a present cost of 0 the three amounts
    // are equal.
    if (v.rate > 0 && !(v.futureCost >= v.presentCost && v.buyingPower <= v.presentCost))
        return broken("a positive rate lowered the future cost or raised the buying power");
    if (v.rate < 0 && !(v.futureCost <= v.presentCost && v.buyingPower >= v.presentCost))
        return broken("a negative rate raised the future cost or lowered the buying power");
    return "";
}

TEST(BusinessEvents, InflationKeepsItsRules) {
    SharedState shared;
    std::unique_ptr<InflationModel> model;
    auto open = [&] {
        model = std::make_unique<InflationModel>(shared);
        model->calculate();
    };
    auto shown = [&] { return inflationShown(*model); };
    const auto& fields = InflationModel::fields();
    // A spin: the step, the beep, then the calculation.
    auto spin = [&](const char* name, bool period, bool up, bool (InflationModel::*step)()) {
        return Event{name, nullptr, [&, period, up, step](Rng&) -> std::string {
                         // Copied, as the step overwrites the values that the limits are judged
                         // by.
                         const auto before = model->values();
                         const bool beeped = ((*model).*step)();
                         const auto& v = model->values();
                         // The spins stop at the edits' limits and beep there; they never wrap.
                         const auto& f = fields[period ? 1 : 2];
                         const double was = period ? before.period : before.rate;
                         const double now = period ? v.period : v.rate;
                         // Judged on the value before the step, in the direction of the spin only:
                         // a rate at its maximum can still go down.
                         const bool atLimit = up ? was >= f.max : was <= f.min;
                         if (now < f.min || now > f.max)
                             return broken("a spin left a value the edit does not take");
                         // At the limit the value must stay exactly where it is; elsewhere it must
                         // move strictly in the spin's direction, which also rules out a jump to
                         // the other end.
                         if (atLimit ? now != was : (up ? now <= was : now >= was))
                             return broken("a spin moved the wrong way or wrapped");
                         // The second case belongs to the rate alone: coming up from a negative
                         // rate and landing on exactly 0 beeps although the step was made. Coming
                         // down to 0 does not.
                         if (beeped != (atLimit || (!period && up && now == 0)))
                             return broken("a spin beeped other than at a limit or going up to a rate of 0");
                         // A spin calculates by itself, so the results must already fit the new
                         // value.
                         return inflationCurrent(*model);
                     }};
    };
    std::vector<Event> ev = {
        editChanged(fields, shown,
                    [&](const std::string& control, double v) {
                        if (control == "numPresCost")
                            model->setPresentCost(v);
                        else if (control == "numPeriod")
                            model->setPeriod(v);
                        else
                            model->setRate(v);
                    }),
        {"period above 40 typed", nullptr,
         [&](Rng&) {
             return refusedTyping(InflationModel::periodTooLarge(), "Incorrect Period!", "numPeriod");
         }},
        {"rate outside -5 to 40 typed", nullptr,
         [&](Rng&) {
             return refusedTyping(InflationModel::rateOutOfRange(), "Incorrect Inflation Rate!",
                                  "numInflaRate");
         }},
        {"Calculate", nullptr,
         [&](Rng&) {
             model->calculate();
             return inflationCurrent(*model);
         }},
        spin("spPeriod up", true, true, &InflationModel::spinPeriodUp),
        spin("spPeriod down", true, false, &InflationModel::spinPeriodDown),
        spin("spInflation up", false, true, &InflationModel::spinRateUp),
        spin("spInflation down", false, false, &InflationModel::spinRateDown),
        {"Print", nullptr,
         [&](Rng&) -> std::string {
             const bool before = model->printPanel().visible();
             std::optional<PrintJob> job;
             // Print calculates first: only figures that were out of date may move.
             const bool wasStale = model->resultsStale();
             auto problem = wasStale ? (job = model->print(), std::string())
                                     : unchangedBy(shown, [&] { job = model->print(); }, "Print");
             if (!problem.empty())
                 return problem;
             // Read after the print, which may have calculated a new future cost. A cost of 0 and
             // one above the largest amount that can be shown are both refused.
             const double fv = model->values().futureCost;
             return financePrint(job, fv != 0 && fv <= InflationModel::kLargestShown, before,
                                 model->printPanel().visible(), InflationModel::kTable,
                                 InflationModel::kTemplate);
         }},
        {"OK, then opened again", nullptr,
         [&](Rng&) -> std::string {
             // A copy is needed: open() destroys the model that the values belong to.
             const auto before = model->values();
             open();
             const auto& v = model->values();
             if (v.presentCost != before.presentCost || v.period != before.period || v.rate != before.rate)
                 return broken("reopening lost an input");
             return inflationCurrent(*model);
         }},
        {"activated", nullptr,
         [&](Rng&) {
             model->calculate();
             return inflationCurrent(*model);
         }},
        {"Initialise All", nullptr,
         [&](Rng&) -> std::string {
             shared.initialiseAll();
             open();
             const auto& v = model->values();
             return v.presentCost == 0 && v.period == 0 && v.rate == 0 && v.futureCost == 0
                        ? ""
                        : broken("Initialise All left a value");
         }},
    };
    // The lambda returns a reference to the panel of the model now open, as reopening replaces it.
    financePanelEvents(
        shared, [&]() -> PrintChoice& { return model->printPanel(); }, ev);
    often(ev, "edit changed", 5);
    often(ev, "Print", 2);
    auto rules = [&]() -> std::string {
        const auto& v = model->values();
        if (auto p = notFinite({v.presentCost, v.period, v.rate, v.futureCost, v.buyingPower}); !p.empty())
            return p;
        // This edit takes whole amounts without cents, so a fraction here would mean that a step
        // stored something else than the typed value.
        if (!whole(v.presentCost) || v.presentCost < 0)
            return "a present cost of " + std::to_string(v.presentCost);
        if (!whole(v.period) || v.period < 0 || v.period > 40)
            return "a period of " + std::to_string(v.period) + " years";
        // The same limits as the refusal message's, and they hold for spun rates as well as for
        // typed ones.
        if (v.rate < -5 || v.rate > 40)
            return "a rate of " + std::to_string(v.rate);
        if (v.futureCost < 0 || v.buyingPower < 0)
            return "a negative future cost or buying power";
        return "";
    };
    events::play(kPlan, open, ev, rules);
}

// ------------------------------------------------------------------------------------------
// Daily balance: capital, rate, dates and the rate step are program-wide; days and interest
// the window's.

std::vector<double> dailyShown(const DailyBalanceModel& m) {
    // Both figures are widened to double so that they fit one list for the exact comparison.
    return {static_cast<double>(m.days()), static_cast<double>(m.interest())};
}

// A typed date: the usual ones, and dates far from the other (beyond the longest span, before
// 1900) so the ranges are tried.
std::string dailyDateText(Rng& rng, std::int32_t other) {
    // Seven equal chances. Cases 4 to 6 take the default, and the first two end there as well when
    // the other edit has no date, so at least three draws in seven give a usual date.
    switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
    case 0:
        // 11 500 days are about 31 and a half years, a little more than the longest span allowed,
        // so most of these dates are accepted and some are refused. A day number of 0 or less
        // means that the other date is not set.
        if (other > 0)
            return formatDate(other + std::uniform_int_distribution<int>(-11500, 11500)(rng));
        break;
    case 1: // at the longest span or a day either side of it, on either side
        if (other > 0)
            return formatDate(
                other + (coin(rng) ? 1 : -1) *
                            (DailyBalanceModel::kMaxSpan + std::uniform_int_distribution<int>(-1, 1)(rng)));
        break;
    case 2:
        return formatDate(dayNumber(std::uniform_int_distribution<int>(1800, 1899)(rng), 6, 15));
    case 3:
        // An empty text stands for an edit that was cleared; typeDate turns it into a call that
        // removes the date.
        return "";
    default:
        break;
    }
    return events::dateText(rng);
}

TEST(BusinessEvents, DailyBalanceKeepsItsRules) {
    SharedState shared;
    std::unique_ptr<DailyBalanceModel> model;
    auto open = [&] {
        // This window is started through activate() and not by a plain calculation, since it also
        // has to cope with dates that are not set.
        model = std::make_unique<DailyBalanceModel>(shared);
        model->activate();
    };
    auto shown = [&] { return dailyShown(*model); };
    const auto& fields = DailyBalanceModel::fields();
    auto both = [&] { return model->startShown() && model->endShown(); };
    // The results follow the kept values when both edits hold a date.
    auto current = [&]() -> std::string {
        // Without both dates there is nothing current to compare, and old results may stay on
        // show.
        if (!both())
            return "";
        // A reference to the kept values. The calculation below changes only the window's days and
        // interest, which were copied the line after.
        const auto& v = model->values();
        const auto results = dailyShown(*model);
        model->calculateInterest();
        if (dailyShown(*model) != results)
            return broken("the results shown are not those of the values shown");
        if (model->days() != v.endDate - v.startDate)
            return broken("the days are not the span between the dates");
        // Multiplying the two compares their signs: a negative capital must earn negative
        // interest. A zero on either side gives 0 and passes.
        if (model->days() >= 0 && v.capital * model->interest() < 0)
            return broken("the interest has the other sign than the capital");
        return "";
    };
    // What the date edit does with a typed entry: its range is set as it gets the focus, and a
    // refused entry leaves it as it was.
    auto typeDate = [&](bool start, Rng& rng) -> std::string {
        const auto& v = model->values();
        // The range depends on the other date and is read before the entry, as the edit does on
        // getting the focus.
        const auto range = start ? model->startRange() : model->endRange();
        const std::string text = dailyDateText(rng, start ? v.endDate : v.startDate);
        std::optional<Message> refusal;
        // The whole entry runs inside unchangedBy: whether the date is taken, refused or cleared,
        // the days and the interest shown must wait for a calculation.
        auto problem = unchangedBy(shown, [&] {
            if (text.empty()) {
                if (start)
                    model->clearStartDate();
                else
                    model->clearEndDate();
                return;
            }
            // Only a text of ten characters is handed to the parser; a shorter or longer one
            // counts as no date and gets the invalid-date message.
            const auto day = text.size() == 10 ? parseDate(text) : std::nullopt;
            if (!day) {
                refusal = DailyBalanceModel::invalidDate(start ? "dtStartDate" : "dtEndDate");
            } else if (*day < range.first || *day > range.second) {
                refusal = start ? DailyBalanceModel::startTooEarly(formatDate(v.endDate))
                                : DailyBalanceModel::endTooLate(formatDate(v.startDate));
            } else if (start) {
                model->setStartDate(static_cast<std::int32_t>(*day));
            } else {
                model->setEndDate(static_cast<std::int32_t>(*day));
            }
        });
        if (!problem.empty())
            return problem;
        // The title must be one of the two known ones. A refusal is a normal outcome and is only
        // noted in the text returned.
        if (refusal && refusal->title != "INVALID DATE" && refusal->title != "DATE OUT OF RANGE")
            return broken("a refused date titled '" + refusal->title + "'");
        return "'" + text + "'" + (refusal ? " refused" : "");
    };
    // A spin that cannot step (the rate at 0; no start date for the date spin) changes nothing,
    // not even the results; one that steps recalculates.
    auto spinHeld = [&](bool (DailyBalanceModel::*step)(), bool& beeped) -> std::string {
        // The flag goes back to the caller. For the rate spin it means a beep and for the date
        // spin a move; in both cases it must stay false here, and neither the rate, the end date
        // nor the results may change.
        beeped = false;
        const auto before = model->values();
        const auto results = dailyShown(*model);
        beeped = ((*model).*step)();
        const auto& v = model->values();
        return beeped || v.rate != before.rate || v.endDate != before.endDate || dailyShown(*model) != results
                   ? broken("a spin that cannot step changed something")
                   : "nothing";
    };
    auto rateSpin = [&](const char* name, bool (DailyBalanceModel::*step)()) {
        return Event{name, nullptr, [&, step](Rng&) -> std::string {
                         const float before = model->values().rate;
                         bool beeped = false;
                         // Judged before the step: from a rate of 0 neither direction moves, and
                         // this goes through the stricter check.
                         if (before == 0)
                             return spinHeld(step, beeped);
                         beeped = ((*model).*step)();
                         const float after = model->values().rate;
                         // The beep belongs to the wrap from the bottom to the top. A rate no
                         // larger than one step, taken down, lands on the top value and beeps;
                         // reaching the top by going up from a higher rate must stay silent.
                         if (beeped != (after == DailyBalanceModel::kRateSpinTop &&
                                        before <= shared.finance.dailyBalance.rateStep))
                             return broken("the rate spin beeped other than on going down through 0");
                         return current();
                     }};
    };
    auto dateSpin = [&](const char* name, int by, bool (DailyBalanceModel::*step)()) {
        return Event{name, nullptr, [&, by, step](Rng&) -> std::string {
                         bool moved = false;
                         // The spin moves the end date counted from the start date, so without a
                         // start date it has nothing to work from.
                         if (!model->startShown())
                             return spinHeld(step, moved);
                         const std::int32_t endBefore = model->values().endDate;
                         moved = ((*model).*step)();
                         // A day in the spin's direction, or no move at its limit.
                         const std::int32_t endAfter = model->values().endDate;
                         // Exactly one day in the right direction or no move is allowed, so a jump
                         // at the limit of the span is caught. The calculation afterwards is
                         // checked in either case.
                         if (endAfter != endBefore && endAfter != endBefore + by)
                             return broken("the spin moved the end date from " + formatDate(endBefore) +
                                           " to " + formatDate(endAfter));
                         return current();
                     }};
    };
    std::vector<Event> ev = {
        {"capital changed", nullptr,
         [&](Rng& rng) {
             // The capital edit has no range: a negative capital is taken as well.
             const double v = events::valueWithin(fields[0], rng) * (coin(rng) ? 1 : -1);
             auto problem = unchangedBy(shown, [&] { model->setCapital(v); });
             return problem.empty() ? std::to_string(v) : problem;
         }},
        {"rate changed", nullptr,
         [&](Rng& rng) {
             // fields[3] is the rate; the two dates lie between it and the capital and have their
             // own events.
             const double v = events::valueWithin(fields[3], rng);
             auto problem = unchangedBy(shown, [&] { model->setRate(v); });
             return problem.empty() ? std::to_string(v) : problem;
         }},
        {"rate above 40 typed", nullptr,
         [&](Rng&) {
             return refusedTyping(DailyBalanceModel::rateTooHigh(), "Incorrect Interest Rate!", "numIntRate");
         }},
        {"start date typed", nullptr, [&](Rng& rng) { return typeDate(true, rng); }},
        {"end date typed", nullptr, [&](Rng& rng) { return typeDate(false, rng); }},
        {"Calculate", nullptr,
         [&](Rng&) -> std::string {
             // With both dates Calculate must run and leave current results. Without them it must
             // answer false and leave the old results as they are.
             if (both())
                 return model->calculate() ? current() : broken("Calculate refused with both dates");
             bool ran = true;
             auto problem = unchangedBy(
                 shown, [&] { ran = model->calculate(); }, "Calculate without both dates");
             return !problem.empty() ? problem : ran ? broken("Calculate ran without both dates") : "refused";
         }},
        dateSpin("spDate up", 1, &DailyBalanceModel::spinDateUp),
        dateSpin("spDate down", -1, &DailyBalanceModel::spinDateDown),
        rateSpin("spRate up", &DailyBalanceModel::spinRateUp),
        rateSpin("spRate down", &DailyBalanceModel::spinRateDown),
        {"Print", nullptr,
         [&](Rng&) -> std::string {
             const bool before = model->printPanel().visible();
             std::optional<PrintJob> job;
             // Print calculates first: only figures that were out of date may move.
             const bool wasStale = model->resultsStale();
             auto problem = wasStale ? (job = model->print(), std::string())
                                     : unchangedBy(shown, [&] { job = model->print(); }, "Print");
             if (!problem.empty())
                 return problem;
             // Print calculates first, which needs both dates shown.
             const bool calculable = model->startShown() && model->endShown();
             // Only a positive interest over at least one day is printed, so a negative capital
             // gives no printout.
             problem = financePrint(job, calculable && model->interest() > 0 && model->days() > 0, before,
                                    model->printPanel().visible(), DailyBalanceModel::kTable,
                                    DailyBalanceModel::kTemplate);
             if (!problem.empty() || !job)
                 return problem;
             // The days are a whole number and the interest is not; number() returns both as
             // double, so they can be compared directly.
             if (number(job->rows[0], "ANS2") != model->days() ||
                 number(job->rows[0], "ANS1") != model->interest())
                 return broken("the printout is not the last calculation");
             return std::string();
         }},
        {"OK, then opened again", nullptr,
         [&](Rng&) -> std::string {
             // Taken as a copy before open() replaces the model. The dates are compared as well,
             // because they are program-wide and must come back.
             const auto before = model->values();
             open();
             const auto& v = model->values();
             if (v.capital != before.capital || v.rate != before.rate || v.startDate != before.startDate ||
                 v.endDate != before.endDate)
                 return broken("reopening lost a value");
             return current();
         }},
        {"activated", nullptr,
         [&](Rng&) {
             model->activate();
             return current();
         }},
        {"Initialise All", nullptr,
         [&](Rng&) -> std::string {
             shared.initialiseAll();
             open();
             // With both dates gone there is no span to calculate, so the days and the interest of
             // the new window must be 0.
             if (model->startShown() || model->endShown() || model->days() != 0 || model->interest() != 0)
                 return broken("Initialise All left a date or a result");
             return std::string();
         }},
    };
    financePanelEvents(
        shared, [&]() -> PrintChoice& { return model->printPanel(); }, ev);
    // Dates get the most weight, because an interest needs two of them and each may be refused or
    // cleared again before the other is typed.
    often(ev, "start date typed", 6);
    often(ev, "end date typed", 6);
    often(ev, "capital changed", 2);
    often(ev, "rate changed", 2);
    often(ev, "Calculate", 2);
    often(ev, "Print", 2);
    auto rules = [&]() -> std::string {
        const auto& v = model->values();
        if (auto p = notFinite({static_cast<double>(v.capital), static_cast<double>(v.rate),
                                static_cast<double>(model->interest())});
            !p.empty())
            return p;
        // The highest rate allowed is the value to which the downward spin wraps, so the check
        // covers typed and spun rates alike.
        if (v.rate < 0 || v.rate > DailyBalanceModel::kRateSpinTop)
            return "a rate of " + std::to_string(v.rate);
        // Only a date that its edit shows is tested; an unset one has no day to compare.
        if ((model->startShown() && v.startDate < DailyBalanceModel::kFirstShownDay) ||
            (model->endShown() && v.endDate < DailyBalanceModel::kFirstShownDay))
            return "an edit shows a date before 03/01/1800";
        // Checked only when both dates are set. Equal dates are in order, with a span of 0 days,
        // and a span of exactly kMaxSpan is still allowed.
        if (v.startDate > 0 && v.endDate > 0 &&
            (v.endDate < v.startDate || v.endDate - v.startDate > DailyBalanceModel::kMaxSpan))
            return "the dates " + formatDate(v.startDate) + " and " + formatDate(v.endDate) +
                   " are not within 30 years of each other in order";
        return "";
    };
    // Each sequence begins with open(), so it starts from a window that has been activated and not
    // from a bare model.
    events::play(kPlan, open, ev, rules);
}

} // namespace
