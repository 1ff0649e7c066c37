// Random sequences of the four salary-package windows' events (inputs changed within their
// limits, Calculate, the Setup panel and its OK, Print and the print panel, OK and opening a
// window again, another of the four windows opened on the same settings store, Initialise All),
// checked after every step: nothing throws or hangs, no result or printout figure is NaN or
// infinite, no tax is negative, inputs alone never change a figure (they put it out of date), a
// refused Calculate leaves no figure and says why (silently only for a zero target or package),
// out-of-date results are never printed, and the
// buttons, panels and warning line keep to the windows' rules.
#include <gtest/gtest.h>

#include <memory>

#include "../support/event_sequences.h"
#include "salarypackage/salary_package.h"
#include "store/settings_store.h"
#include "taxengine/tax_year.h"

using namespace gx;
using events::Event;
using events::Rng;

namespace {

const SalaryPackageForm* const kForms[] = {&kGrossupMonthly, &kGrossupAnnual, &kForwardMonthly, &kForwardAnnual};

// Every figure the window shows or keeps for the next Calculate, and the two notes.
std::vector<double> shown(const SalaryPackageModel& m) {
    // The two notes are turned into 1.0 or 0.0 so that one vector comparison covers them together
    // with the figures. The rules report a bad figure by its place in this list, counted from 0:
    // result 12 is the trial salary.
    const auto& r = m.results();
    return {r.carBenefit,      r.rebate,       r.medicalCredit,     r.additionalMedicalCredit,  r.employeeFund,         r.employerFund,
            r.allowableFund,    r.periodTax,    r.uifBase,       r.employeeUif,        r.employerUif,         r.sdl,
            r.trialSalary,   r.uifContribution,   r.employerUifContribution,  r.employerSkillsLevy, r.taxLiability,       r.taxCredits,
            r.taxDeduction, r.grossSalary, r.costToCompany, r.onceOffCar,
            m.onceOffVisible() ? 1.0 : 0.0, m.overLimitVisible() ? 1.0 : 0.0};
}

// The figures of the search (or the single pass) that a refused Calculate must leave alone.
std::vector<double> stepResults(const SalaryPackageModel& m) {
    const auto& r = m.results();
    return {r.trialSalary, r.employeeFund, r.employerFund, r.allowableFund, r.periodTax, r.uifBase, r.employeeUif, r.employerUif, r.sdl,
            r.uifContribution, r.employerUifContribution, r.employerSkillsLevy, r.taxLiability};
}

// Passes a drawn value to the setter that belongs to the field's key. "otherExpenses." is 14
// characters long, so k[14] is the row digit: '2' - '0' gives row 2, and only one digit is read. A
// key without a setter fails the test, so a numeric field added to the window cannot go untried
// unnoticed.
void setInput(SalaryPackageModel& m, const FieldSpec& f, double v) {
    const std::string& k = f.key;
    if (k == "age")
        m.setAge(static_cast<int>(v));
    else if (k == "target")
        m.setTarget(v);
    else if (k == "companyCarValue")
        m.setCompanyCar(v);
    else if (k == "companyCarCost")
        m.setCompanyCarCost(v);
    else if (k == "travelAllowance")
        m.setTravelAllowance(v);
    else if (k == "employeeMedical")
        m.setMedical(v);
    else if (k == "employerMedical")
        m.setEmployerMedical(v);
    else if (k == "beneficiaries")
        m.setBeneficiaries(static_cast<int>(v));
    else if (k == "otherFringeBenefits")
        m.setOtherFringeBenefits(v);
    else if (k == "employeeFundAmount")
        m.setEmployeeFundAmount(v);
    else if (k == "employerFundAmount")
        m.setEmployerFundAmount(v);
    else if (k == "medicalDeduction")
        m.setMedicalDeduction(v);
    else if (k.rfind("otherExpenses.", 0) == 0 && k.size() > 15)
        m.setOtherAmount(k[14] - '0', v);
    else
        ADD_FAILURE() << "no setter for " << k;
}

// Counts UTF-8 characters, not bytes, by skipping continuation bytes, whose top two bits are 10.
// An e with an acute accent is C3 A9: C3 counts, A9 masks to 80 and does not, which makes one
// character.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Holds the window on screen and the state that outlasts it. shared is declared before model, so
// it is constructed first and destroyed last, and it stays the same when open replaces the model.
struct Window {
    SharedState shared;
    const SalaryPackageForm* form = kForms[0];
    std::unique_ptr<SalaryPackageModel> model;
    // Kept here because open has no result to return; the rules report it after the step. Nothing
    // clears it, so a later opening without a problem does not hide an earlier one.
    std::string loadProblem;

    void open(const SalaryPackageForm& f) {
        form = &f;
        model = std::make_unique<SalaryPackageModel>(shared, f);
        for (const auto& m : model->load())
            if (m.title.empty())
                loadProblem = "a message without a title on loading: " + m.text;
    }
};

// A value change that must leave every result as it was.
std::string unchangedBy(const SalaryPackageModel& m, const std::function<void()>& change) {
    // The figures are copied before the change and compared exactly afterwards. Here and in the
    // events a text starting with "!" names a broken rule, while other text only tells what the
    // step did.
    const auto before = shown(m);
    change();
    return shown(m) == before ? "" : "!a value change altered a result";
}

// The cap is set for a year, so a monthly window is held to a twelfth of it.
double fundCap(const SalaryPackageForm& f) {
    return f.annual() ? taxyear::kFundAnnualCap : taxyear::kFundAnnualCap / taxyear::kMonthsPerYear;
}

// What Calculate (alone, inside Print or after Setup OK) must leave.
std::string calculated(const SalaryPackageModel& m, const SalaryPackageModel::Outcome& out,
                       const std::vector<double>& stepsBefore) {
    // The checks that hold for both outcomes come first. The refused branch then returns, so that
    // everything after it may assume a calculation that went through.
    const auto& r = m.results();
    const auto& s = m.settings();
    const bool back = m.form().back();
    if (out.refused != m.lastCalculationRefused())
        return "!the error flag does not tell the refusal";
    if (out.message && out.message->title.empty())
        return "!a refusal without a title: " + out.message->text;
    // A car value with no running cost counts as a once-off car. A car of 250000 at cost 0 must
    // show the note and give onceOffCar 250000; with a cost of 4500, or after a refusal, the note
    // is hidden and onceOffCar is 0.
    const bool onceOff = m.companyCar() > 0 && m.companyCarCost() == 0 && !m.lastCalculationRefused();
    if (m.onceOffVisible() != onceOff || r.onceOffCar != (onceOff ? m.companyCar() : 0))
        return "!the once-off car note does not follow the car, its cost and the refusal";
    if (out.refused) {
        // Silent only for a zero target or package.
        if (!out.message && m.target() != 0)
            return "!a silent refusal of a target or package that is not 0";
        // Besides 0, a forward window refuses only a package smaller than what it holds, and says so.
        if (!back && m.target() != 0 && (!out.message || out.message->text != gx::kPackageTooSmallText))
            return "!a forward window refused a package that is not 0 without saying it is too small";
        // A refusal leaves no figure: the working values of a refused search belong to no answer.
        (void)stepsBefore;
        // Being out of date is what keeps the figures off paper: the print event below expects
        // nothing to be printed from stale results.
        if (!m.resultsStale())
            return "!a refused Calculate left the results standing as up to date";
        const auto& empty = m.results();
        for (double v : {empty.grossSalary, empty.costToCompany, empty.taxDeduction, empty.taxLiability,
                         empty.uifContribution, empty.employerUifContribution, empty.employerSkillsLevy, empty.trialSalary})
            if (v != 0)
                return "!a refused Calculate left a figure behind";
        // The two kinds of window differ here. A forward window hides the line on a refusal, while
        // in a back window it must still agree with the fund figures held in the results, which
        // are not among those required to be zero above.
        if (!back && m.overLimitVisible())
            return "!a refused forward Calculate left the over-limit line shown";
        if (back && m.overLimitVisible() != (r.employeeFund + r.employerFund > r.allowableFund))
            return "!the over-limit line does not follow the contributions after a refusal";
        return out.message ? "refused: " + out.message->text : "refused silently";
    }
    // The other half of the rule for zero: it has to be refused, so getting this far with a target
    // of 0 is an error.
    if (m.target() == 0)
        return "!a target or package of 0 was calculated";
    if (m.resultsStale())
        return "!a Calculate that went through left its results out of date";
    // The line stands for employee and employer contributions that together exceed the allowable
    // deduction: 20000 + 12000 against 30000 shows it, while exactly 30000 does not. It also
    // disables Print, as the rules check.
    if (m.overLimitVisible() != (r.employeeFund + r.employerFund > r.allowableFund))
        return "!the over-limit line does not follow the contributions";
    if (r.allowableFund < 0 || r.allowableFund > fundCap(m.form()))
        return "!an allowable fund deduction outside 0 .. the cap: " + std::to_string(r.allowableFund);
    // With a percentage set, the contribution worked out must replace the amount in the input
    // field, and being a copy it is compared exactly. With a percentage of 0 nothing is required
    // of the typed amount. The employer's side works the same way.
    if (s.pensionPercent > 0 && m.employeeFundAmount() != r.employeeFund)
        return "!the employee contribution was not written back";
    if (s.employerPensionPercent > 0 && m.employerFundAmount() != r.employerFund)
        return "!the employer contribution was not written back";
    // Calculate clears beneficiaries when neither side pays a medical contribution, so three
    // members typed with both amounts at 0 must end as 0, with no medical credit.
    if (!(m.medical() > 0 || m.employerMedical() > 0) && (m.beneficiaries() != 0 || r.medicalCredit != 0))
        return "!beneficiaries or a credit kept without a medical contribution";
    if (m.age() < taxyear::kSecondaryRebateAge && m.medicalDeduction() != 0)
        return "!a medical deduction kept below 65";
    // Only a back window searches for a trial salary, and it does so in whole rands starting at 1.
    // A fraction or a 0 would mean the search stopped somewhere it cannot stop.
    if (back && (r.trialSalary < 1 || r.trialSalary != std::floor(r.trialSalary)))
        return "!a trial salary that is not a whole rand from 1: " + std::to_string(r.trialSalary);
    return "";
}

// Typing never clears a percentage; Setup OK in a back window refuses a sum above 27.5 and keeps
// the panel open, so no such sum is ever saved or calculated with there.
std::string fundSumKept(const SalaryPackageModel& m) {
    // The sum may pass the limit while the Setup panel is open, because the user is still typing.
    // Exactly 27.5, such as 17.5 and 10, is allowed, and forward windows are not held to the
    // limit.
    const auto& s = m.settings();
    if (m.form().back() && !m.setupPanelVisible() && s.pensionPercent + s.employerPensionPercent > kFundPercentLimit)
        return "!fund percentages above 27.5 together taken past Setup OK in a back-calculation window";
    return "";
}

void playSalaryPackage(std::uint64_t seed) {
    // Declared before the window so that it is destroyed after it; both stores lie in this folder.
    events::TempFolder folder;
    Window w;
    w.shared.settingsStorePath = folder.file("Settings.db");
    w.shared.reportStorePath = folder.file("Crysprin.db");
    // A reference to the pointer, not to the model. The lambdas below therefore follow w.open to
    // the new window; a reference to the model itself would dangle after the first reopening.
    auto& m = w.model; // the window on screen
    auto anyForm = [](Rng& rng) -> const SalaryPackageForm& {
        return *kForms[std::uniform_int_distribution<std::size_t>(0, std::size(kForms) - 1)(rng)];
    };
    // Opening a sequence takes no generator as an argument, so it draws its form from this one,
    // which is seeded once for the whole run.
    Rng formRng(seed);
    // Each sequence starts from the delivered settings, so that a reported sequence replays on its own.
    auto open = [&] {
        // The store is put right before w.open, since opening loads from it. It is written only if
        // an earlier sequence left something else there.
        if (loadSettings(w.shared.settingsStorePath).settings != Settings{})
            saveSettings(w.shared.settingsStorePath, Settings{}, allSetupColumns());
        w.open(anyForm(formRng));
    };
    // These three tell when an event may be used, read from the window on screen at that moment.
    // An event with nullptr in their place has no such condition.
    auto mainButtons = [&] { return m->mainButtonsEnabled(); };
    auto setup = [&] { return m->setupPanelVisible(); };
    auto printing = [&] { return m->printPanelVisible(); };

    // The press is passed in as a function so that Calculate and Print share the same checks, with
    // the figures taken just before it.
    auto calculateWith = [&](const std::function<SalaryPackageModel::Outcome()>& press) {
        const auto before = stepResults(*m);
        const auto out = press();
        return calculated(*m, out, before);
    };

    // Types one value and then checks its side effects: the results stay as they were, a package
    // typed in a forward window appears in the cost-to-company column, and so does any other
    // expense. The text returned on success records the key and value.
    auto changeInput = [&](const FieldSpec& f, double v) {
        auto broken = unchangedBy(*m, [&] { setInput(*m, f, v); });
        if (!broken.empty())
            return broken;
        if (f.key == "target" && !m->form().back() && m->targetCC() != v)
            return std::string("!the package was not copied to the cost-to-company column");
        if (f.key.rfind("otherExpenses.", 0) == 0) {
            const int i = f.key[14] - '0';
            if (m->otherAmountCC(i) != v)
                return std::string("!an other expense was not copied to the cost-to-company column");
            // Added from the first row to the last and compared exactly. A total added in another
            // order could differ in the last bit and fail, so the order matters on both sides.
            double sum = 0;
            for (int j = 0; j < kOtherExpenses; ++j)
                sum += m->otherAmount(j);
            if (m->otherExpenses() != sum)
                return std::string("!the other expenses total is not the sum of the four");
        }
        return f.key + "=" + std::to_string(v);
    };

    const std::vector<Event> ev = {
        {"target typed", nullptr,
         [&](Rng& rng) {
             // Relies on the target being the second field of the window. Were the field list
             // reordered, this event would type into another field under the wrong name.
             const FieldSpec f = m->fields()[1];
             return changeInput(f, events::valueWithin(f, rng));
         }},
        {"input changed", nullptr,
         [&](Rng& rng) {
             // The target is left out because it has its own event, which lets it change more
             // often than the other amounts.
             std::vector<FieldSpec> amounts;
             for (const auto& f : m->fields())
                 if ((f.kind == FieldKind::Integer || f.kind == FieldKind::Decimal) && f.key != "target")
                     amounts.push_back(f);
             // The everyday figure below is cut to the field's maximum, so a field with a small
             // range mostly gets its top value: with a maximum of 10, nearly every draw from 0 to
             // 20000 becomes 10.
             const FieldSpec f = amounts[std::uniform_int_distribution<std::size_t>(0, amounts.size() - 1)(rng)];
             // Mostly an everyday figure, so that a package's parts seldom outweigh the target.
             const double v = rng() % 3 ? std::min(std::floor(std::uniform_real_distribution<double>(0, 20000)(rng)), f.max)
                                        : events::valueWithin(f, rng);
             return changeInput(f, v);
         }},
        {"other expense's description or cost column", nullptr,
         [&](Rng& rng) {
             const int i = std::uniform_int_distribution<int>(0, kOtherExpenses - 1)(rng);
             if (rng() % 2) {
                 const std::string t = events::textWithin(50, rng);
                 return unchangedBy(*m, [&] { m->setOtherDescription(i, t); });
             }
             // The index gives 13, 15, 17 and 19 for the four rows, so it depends on the order of
             // the field list. The field supplies only the range; the value goes to the
             // cost-to-company column.
             const double v = events::valueWithin(m->fields()[13 + 2 * i], rng);
             return unchangedBy(*m, [&] { m->setOtherAmountCC(i, v); });
         }},
        {"Calculate", mainButtons, [&](Rng&) { return calculateWith([&] { return m->calculate(); }); }},
        {"Settings", mainButtons,
         [&](Rng&) {
             m->showSetupPanel();
             return std::string();
         }},
        {"Setup edit changed", setup,
         [&](Rng& rng) {
             // The everyday percentages drawn below run from 0 to 15 in halves: 13.7 is floored to
             // 13 and gives 6.5. Two of them reach at most 30, so most pairs stay within 27.5 and
             // some go over, which tries both answers of Setup OK.
             const auto& fields = SalaryPackageModel::setupFields();
             const FieldSpec& f = fields[std::uniform_int_distribution<std::size_t>(0, fields.size() - 1)(rng)];
             // Half the time a percentage such as a payroll uses (to the half per cent).
             const double v = f.kind == FieldKind::Decimal && rng() % 2
                                  ? std::floor(std::uniform_real_distribution<double>(0, 31)(rng)) / 2
                                  : events::valueWithin(f, rng);
             auto broken = unchangedBy(*m, [&] {
                 if (f.key == "pensionPercent")
                     m->setEmployeeFundPercent(v);
                 else if (f.key == "employerPensionPercent")
                     m->setEmployerFundPercent(v);
                 else if (f.key == "employeeUIF")
                     m->setEmployeeUIF(v);
                 else if (f.key == "employerUIF")
                     m->setEmployerUIF(v);
                 else if (f.key == "uifLimit")
                     m->setUIFLimit(v);
                 else
                     m->setSkillLevy(v);
             });
             // The percentage must be kept as typed even if it takes the sum past 27.5, because
             // the limit is applied at Setup OK and not while typing.
             if (broken.empty() && f.key == "pensionPercent" && m->settings().pensionPercent != v)
                 broken = "!the employee fund percentage typed was not kept";
             if (broken.empty() && f.key == "employerPensionPercent" && m->settings().employerPensionPercent != v)
                 broken = "!the employer fund percentage typed was not kept";
             return broken.empty() ? f.key + "=" + std::to_string(v) : broken;
         }},
        {"Setup option chosen", setup,
         [&](Rng& rng) {
             // 0 and 1 set the travel rate, 2 and 3 the car rate, 4 and 5 the maintenance plan. Of
             // the first four, the odd numbers choose 20 per cent, which is what twenty stands for
             // below.
             const int which = std::uniform_int_distribution<int>(0, 5)(rng);
             auto broken = unchangedBy(*m, [&] {
                 switch (which) {
                 case 0: m->chooseTravelRate(0.8); break;
                 case 1: m->chooseTravelRate(0.2); break;
                 case 2: m->chooseCarRate(0.8); break;
                 case 3: m->chooseCarRate(0.2); break;
                 case 4: m->chooseMaintenancePlan(true); break;
                 default: m->chooseMaintenancePlan(false); break;
                 }
             });
             const auto& st = m->settings();
             const bool twenty = which % 2 == 1;
             if (broken.empty() && ((which < 2 && (st.travelInclusionRate != (twenty ? 0.2 : 0.8) ||
                                                   m->travelRate20Shown() != twenty)) ||
                                    (which >= 2 && which < 4 && (st.companyCarInclusionRate != (twenty ? 0.2 : 0.8) ||
                                                                 m->carRate20Shown() != twenty)) ||
                                    (which >= 4 && st.maintenancePlan != (which == 4))))
                 broken = "!the option chosen was not stored";
             return broken;
         }},
        {"Setup OK", setup,
         [&](Rng&) -> std::string {
             // The figures and the limit have to be read before setupOk, which can save,
             // recalculate and close the panel.
             const auto before = stepResults(*m);
             const auto& typed = m->settings();
             const bool overLimit =
                 m->form().back() && typed.pensionPercent + typed.employerPensionPercent > kFundPercentLimit;
             const auto messages = m->setupOk();
             for (const auto& msg : messages)
                 if (msg.title.empty())
                     return "!a Setup OK message without a title: " + msg.text;
             // A refusal has to leave the panel open with exactly one message. The event ends
             // here, because nothing was saved or calculated that the checks below could examine.
             if (overLimit) {
                 if (!m->setupPanelVisible() || messages.size() != 1 ||
                     messages[0].text.find("27.5%") == std::string::npos)
                     return "!a fund sum above 27.5 passed Setup OK without a message naming the limit";
                 return "fund sum above 27.5 refused";
             }
             if (m->setupPanelVisible())
                 return "!the Setup panel stayed open";
             if (auto broken = fundSumKept(*m); !broken.empty())
                 return broken;
             // What OK saved is what the next window reads.
             if (loadSettings(w.shared.settingsStorePath).settings != m->settings())
                 return "!the settings read back differ from those saved";
             // setupOk returns messages instead of an outcome, so one is put together here: the
             // refusal comes from the model's flag, and the last message stands for the
             // calculation. The checks for Calculate can then be used unchanged.
             SalaryPackageModel::Outcome out;
             out.refused = m->lastCalculationRefused();
             if (!messages.empty())
                 out.message = messages.back();
             return calculated(*m, out, before);
         }},
        {"Print", [&] { return m->printEnabled(); },
         [&](Rng&) -> std::string {
             // The outcome is also kept outside the lambda, because the panel check needs it after
             // calculated has used it.
             SalaryPackageModel::Outcome out;
             auto broken = calculateWith([&] { return out = m->print(); });
             // Equal values are wrong both ways: refused with the panel shown, or calculated with
             // the panel missing.
             if (m->printPanelVisible() == out.refused)
                 return out.refused ? "!Print opened the panel after a refused Calculate"
                                    : "!Print did not show the print panel";
             return broken;
         }},
        {"name typed", printing,
         [&](Rng& rng) -> std::string {
             // Up to 70 characters are typed against a limit of 50, so that some names have to be
             // cut. rfind from position 0 matches only at the start, which makes it a test that
             // the name kept is a prefix.
             const std::string name = events::textWithin(70, rng);
             m->setName(name);
             if (characters(m->name()) > SalaryPackageModel::kNameMaxChars || name.rfind(m->name(), 0) != 0)
                 return "!the name kept is not the first 50 characters of the one typed";
             return "";
         }},
        {"Print directly or View/Export", printing,
         [&](Rng& rng) -> std::string {
             const bool direct = rng() % 2;
             // Results can be out of date here because inputs may still be typed while the print
             // panel is shown. The flag is read before printing, so it tells the state the print
             // started from.
             const bool stale = m->resultsStale();
             const PrintJob job = direct ? m->printDirect() : m->viewReport();
             // Direct printing sets the destination to 1 and viewing to 0. The panel must close
             // either way, even when stale results mean that nothing is printed.
             if (w.shared.printDestination != (direct ? 1 : 0) || m->printPanelVisible())
                 return "!printing left the destination or the panel wrong";
             // An empty table name is how a job says that it prints nothing.
             if (stale)
                 return job.table.empty() ? "out of date: nothing printed" : "!out-of-date results printed";
             if (job.rows.size() != 1 || job.templateName != m->form().templateName ||
                 job.previewTitle != m->form().previewTitle)
                 return "!a printout that is not one row on the window's template and title";
             // The figures printed are those on the screen.
             const auto& r = m->results();
             // Pairs printout columns with the figures they must equal exactly. Columns not listed
             // are passed over, apart from the name, which is compared as text.
             const std::pair<const char*, double> onScreen[] = {
                 {"NetMonSal", m->target()},     {"TaxDue", r.taxLiability},         {"TaxDeduct", r.taxDeduction},
                 {"UIFCont", r.uifContribution},      {"GSal", r.grossSalary},       {"TotCostComp", r.costToCompany},
                 {"PenDeduct", m->employeeFundAmount()}, {"PenDeductCC", m->employerFundAmount()}};
             for (const auto& [column, value] : job.rows[0]) {
                 for (const auto& [name, figure] : onScreen)
                     if (column == name && std::get<double>(value) != figure)
                         return "!printout column " + column + " is not the figure on the screen";
                 if (column == "TPName" && std::get<std::string>(value) != m->name())
                     return std::string("!the printout's name is not the one typed");
             }
             return events::printoutProblem(job);
         }},
        {"Cancel", printing,
         [&](Rng&) {
             m->cancelPrint();
             return std::string();
         }},
        {"closed, then opened again", nullptr,
         [&](Rng& rng) -> std::string {
             // Values 2 and 3 both fall to the default, so half of these events close with OK and
             // reopen the same form; the other two ways each get a quarter.
             switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
             case 0: // the four windows close; the user opens one again
                 w.shared.initialiseAll();
                 w.open(anyForm(rng));
                 return std::string("Initialise All, then ") + w.form->window;
             case 1: // another of the four, on the same settings store
                 w.open(anyForm(rng));
                 return w.form->window;
             default:
                 if (!m->mainButtonsEnabled())
                     return "OK not usable";
                 // After this m points to the new model. Its figures are compared with those of a
                 // model just constructed and not loaded, so loading the settings must not bring
                 // any figure with it.
                 w.open(*w.form);
                 if (m->target() != 0 || m->age() != 0 || m->otherExpenses() != 0 || m->employeeFundAmount() != 0 ||
                     shown(*m) != shown(SalaryPackageModel(w.shared, *w.form)))
                     return "!a reopened window did not start from zero";
                 return "OK, then opened again";
             }
         }},
    };

    // What must hold after any step, whichever event ran. Here any text that is not empty names a
    // broken rule, without the leading "!".
    auto rules = [&]() -> std::string {
        if (!w.loadProblem.empty())
            return w.loadProblem;
        const auto& model = *m;
        const bool setupShown = model.setupPanelVisible(), printShown = model.printPanelVisible();
        if (setupShown && printShown)
            return "the Setup and print panels are both shown";
        // Equality is the error: the buttons have to be enabled exactly when neither panel is
        // shown.
        if (model.mainButtonsEnabled() == (setupShown || printShown))
            return "OK, Calculate and Settings are not disabled exactly while a panel is shown";
        // Print depends on the Setup panel and the over-limit line, but not on the print panel,
        // which is why it is tested apart from the other buttons.
        if (model.printEnabled() != (!setupShown && !model.overLimitVisible()))
            return "Print is not disabled exactly while the Setup panel or the over-limit line is shown";
        // This comes before the check for negative taxes, because NaN compares false with < 0 and
        // would slip through there.
        const auto values = shown(model);
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!std::isfinite(values[i]))
                return "result " + std::to_string(i) + " is not a finite number";
        const auto& r = model.results();
        for (double tax : {r.periodTax, r.taxLiability, r.taxCredits, r.taxDeduction, r.medicalCredit, r.additionalMedicalCredit})
            if (tax < 0)
                return "a negative tax or credit: " + std::to_string(tax);
        if (model.beneficiaries() < 0 || model.beneficiaries() > model.form().beneficiaryMax)
            return "beneficiaries outside the field's range";
        return "";
    };
    // 300 sequences of up to 80 steps make at most 24000 steps, with the rules checked along the
    // way. The plan carries the seed, so the same number gives the same run.
    events::Plan plan;
    plan.seed = seed;
    plan.sequences = 300;
    plan.steps = 80;
    events::play(plan, open, ev, rules);
}

TEST(SalaryPackageEvents, RandomSequencesKeepTheWindowsRules) { playSalaryPackage(20250301); }

} // namespace
