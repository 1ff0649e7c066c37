/*
 * Holds what the payroll tax windows share: loading the settings, taking inputs, running a
 * calculation, and building the printout row. Loading puts the settings and starting values in
 * place and then calculates; calculate() leaves the actual work to calculateNow() and records in
 * stale_ whether it was refused. The print commands give an empty job while stale_ is set. For the
 * periodic windows, finishCalculation() adds the levies, the additional credit and the total to
 * figures already in r_, and periodicPrint() joins the column groups into one row.
 */
#include "payroll/tax_window_common.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/display_rounding.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

namespace {

// The rand figure as the info text writes it: R350,000.
std::string commaRand(double v) {
    // The cast drops any cents. The loop below counts characters from the right, so v must not be
    // negative: a minus sign would count as a digit.
    std::string digits = std::to_string(static_cast<long long>(v));
    // Working from right to left keeps the positions still to come valid: 1234567 becomes 1234,567
    // at i = 4 and 1,234,567 at i = 1. For 350000 the loop ends at i = 0, so no comma is put in
    // front.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return "R" + digits;
}

std::string percentText(double p) {
    char buf[32];
    // %g leaves out trailing zeros, so 27.5 prints as 27.5 and 27.0 as 27.
    std::snprintf(buf, sizeof buf, "%g", p);
    return buf;
}

} // namespace

const std::string& TaxWindowModel::infoTextFor(const YearFigures& year) {
    return perYearDates<std::string>(year, [](const YearFigures& y) {
        return std::string(
    "The amount entered in the Salary/remuneration field should contain the fringe benefit amounts such as "
    "the "
    "code 3802 fringe benefit amount for the use of a company car but must not include any travel allowance "
    "in "
    "this Salary/remuneration amount.  Note that both employer\u2019s and employee\u2019s R/Fund "
    "contributions "
    "qualify as a tax deduction off taxable income.  Employer\u2019s contributions paid to R/Funds i.r.o. "
    "the "
    "employee are taxable in the hands of the employee as a fringe benefit.  Grossup will include the "
    "employer\u2019s R/Fund contributions, that you enter here, in with Salary/Remuneration to determine "
    "total "
    "income so enter Salary/Remuneration as being without the employer\u2019s R/Fund contribution fringe "
    "benefit.  A portion of contributions paid by both the employer and the employee to Pension, R/A and "
    "Provident funds may qualify as a deduction from taxable income.  The deduction is limited to the lessor "
    "of "
    "contributions paid or ") + percentText(y.fundPercent) + "% of remuneration/salary/income.  The deduction is capped at " +
               commaRand(y.fundAnnualCap) + " per year. ";
    });
}

namespace {
// The pointer is into the string that infoTextFor() returns by reference, so that string has to
// outlive every use of the text.
const char* processInfoText() { return TaxWindowModel::infoTextFor(processYearFigures()).c_str(); }
} // namespace

const taxyear::ProcessYearText TaxWindowModel::kInfoText{processInfoText};

// Each column listed needs a panel spec, because the result is dereferenced at once.
const std::vector<FieldSpec>& TaxWindowModel::setupFields() {
    // The settings store checks stored values by these same limits.
    static const std::vector<FieldSpec> f = {
        *setupPanelSpec(SetupColumn::EmployeeUIF),
        *setupPanelSpec(SetupColumn::EmployerUIF),
        *setupPanelSpec(SetupColumn::UIFLimit),
        *setupPanelSpec(SetupColumn::SkillLevy),
    };
    return f;
}

// The messages come back in the order they arose: the one about the settings first, then a refusal
// from the first calculation. A failed read does not stop the loading; the window goes on with
// loaded.settings.
std::vector<Message> TaxWindowModel::load() {
    SettingsLoad loaded = loadSettings(shared_.settingsStorePath);
    std::vector<Message> out;
    if (loaded.readFailed && loaded.message) {
        // The window has no way to leave its figures empty, so it says plainly whose
        // settings its figures use.
        Message m = *loaded.message;
        // The text is cut just after the closing bracket (cut + 1), so "X (Y), so nothing was
        // done" keeps "X (Y)" and the new sentences follow. If the phrase is not found, the whole
        // message is kept.
        const auto cut = m.text.find("), so nothing");
        m.text = (cut == std::string::npos ? m.text : m.text.substr(0, cut + 1)) +
                 ". This window shows and uses the delivered settings instead; its figures are not worked "
                 "out with your own settings. Close the window and open it again once the store can be read.";
        out.push_back(m);
    } else if (auto notice = windowNotice(loaded, shared_.deliveredSettingsSaid)) {
        out.push_back(*notice);
    }
    for (auto& m : loadWith(loaded.settings))
        out.push_back(std::move(m));
    return out;
}

// An empty result means the calculation went through; makeRunner() in monthly_io.cpp relies on
// this to decide whether later rows may skip it.
std::vector<Message> TaxWindowModel::loadWith(const Settings& setup) {
    loadValuesWith(setup);
    std::vector<Message> out;
    if (auto refusal = calculate())
        out.push_back(*refusal);
    return out;
}

// Sets the values without calculating, so the caller has to calculate before it reads results.
// setStartingValues() runs last, so that what a window sets there is not overwritten by the zeros.
void TaxWindowModel::loadValuesWith(const Settings& setup) {
    applySetup(setup);
    age_ = 0;
    salary_ = employerMedical_ = employeeMedical_ = employerFund_ = employeeFund_ = commissions_ = bonus_ = travelAllowance_ = 0;
    name_.clear();
    setStartingValues();
}

void TaxWindowModel::applySetup(const Settings& setup) {
    employeeUif_ = setup.employeeUIF;
    employerUif_ = setup.employerUIF;
    skillLevy_ = setup.skillsLevy;
    uifLimit_ = setup.uifLimit;
    rate_ = setup.travelInclusionRate;
    // Any other stored rate is used as it is, with the 80% option left showing.
    rateOpt_ = RateOption::Rate80;
    // The comparison is exact, against the same literals that chooseRate80() and chooseRate20()
    // assign. A stored 0.5 matches neither and stays in rate_.
    if (rate_ == 0.8)
        rateOpt_ = RateOption::Rate80;
    else if (rate_ == 0.2)
        rateOpt_ = RateOption::Rate20;
}

// Ages outside the 16-bit range are brought to its nearest end, so 40000 becomes 32767.
void TaxWindowModel::setAge(int age) {
    if (age < std::numeric_limits<std::int16_t>::min())
        age = std::numeric_limits<std::int16_t>::min();
    if (age > std::numeric_limits<std::int16_t>::max())
        age = std::numeric_limits<std::int16_t>::max();
    assign(age_, age);
}

void TaxWindowModel::showSetupPanel() {
    setupPanel_ = true;
}

// Halves go to the even number, so 17712.5 shows as 17712. setupOk() saves this rounded figure,
// while uifLimit_ itself keeps its fraction.
double TaxWindowModel::uifLimitShown() const {
    return roundHalfEven(uifLimit_);
}

void TaxWindowModel::chooseRate80() {
    assign(rate_, 0.8);
    rateOpt_ = RateOption::Rate80;
}

void TaxWindowModel::chooseRate20() {
    assign(rate_, 0.2);
    rateOpt_ = RateOption::Rate20;
}

// A message from saving does not stop the rest: the panel closes and the window calculates with
// the values typed. Both messages can come back, the saving one first.
std::vector<Message> TaxWindowModel::setupOk() {
    std::vector<Message> out;
    Settings values;
    values.employeeUIF = employeeUif_;
    values.employerUIF = employerUif_;
    values.skillsLevy = skillLevy_;
    values.uifLimit = uifLimitShown();
    values.travelInclusionRate = rate_;
    SettingsSave saved = saveSettings(shared_.settingsStorePath, values, taxWindowColumns());
    if (saved.message)
        out.push_back(*saved.message);
    setupPanel_ = false;
    if (auto refusal = calculate())
        out.push_back(*refusal);
    return out;
}

void TaxWindowModel::setName(const std::string& name) {
    // Count characters, not bytes: a UTF-8 continuation byte does not start a character.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // Continuation bytes have the form 10xxxxxx, so "Zoë" counts as three characters in four
        // bytes. The cut falls on the first byte of the character after the limit, so no character
        // is split.
        if ((byte & 0xC0) != 0x80) {
            if (chars == kNameMaxChars) {
                name_ = name.substr(0, i);
                return;
            }
            ++chars;
        }
    }
    name_ = name;
}

// Every calculation should go through here and not straight to calculateNow(), since this is where
// a refusal marks the results stale and so keeps them off the printout.
std::optional<Message> TaxWindowModel::calculate() {
    auto refusal = calculateNow();
    stale_ = refusal.has_value();
    return refusal;
}

std::optional<Message> TaxWindowModel::openPrintPanel() {
    // The page is taken from the figures beside the inputs, so they are worked out first.
    if (auto refusal = calculate()) {
        // A refused calculation also closes a panel that was already open, so no print command is
        // offered beside figures that do not match the inputs.
        printChoice_.hide();
        return refusal;
    }
    printChoice_.show();
    return std::nullopt;
}

// The print choice is carried out on the shared state even when the results are stale; only the
// job is then empty.
PrintJob TaxWindowModel::printDirect() {
    printChoice_.printDirect(shared_);
    return stale_ ? PrintJob{} : print(language_);
}

PrintJob TaxWindowModel::viewReport() {
    printChoice_.viewReport(shared_);
    return stale_ ? PrintJob{} : print(language_);
}

std::string TaxWindowModel::employeeLabel(int language, const std::string& name) {
    return (language == kAfrikaansPrint ? "Vir : " : " For : ") + name;
}

// Text that is not a number gives 0, as does empty text: "1 234.50" gives 1234.5, while "12,5",
// "1.2.3" and "5-" give 0.
double TaxWindowModel::valueOfText(const std::string& text) {
    // Digit groups may be shown with spaces; anything but an optional sign, digits and one
    // decimal point is not a number.
    std::string digits;
    bool point = false;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t')
            continue;
        // A sign counts only before the first kept character. Since letters are turned away too,
        // forms that strtod would accept, such as 1e5, inf or 0x10, give 0.
        const bool sign = (ch == '-' || ch == '+') && digits.empty();
        if (ch == '.' && !point) {
            point = true;
        } else if (!sign && (ch < '0' || ch > '9')) {
            return 0;
        }
        digits += ch;
    }
    const char* begin = digits.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise turn a good number into 0.
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || *end != '\0' || errno == ERANGE)
        return 0;
    return v;
}

// ---- the periodic windows ----

void PeriodicTaxWindow::setBeneficiaries(int n) {
    if (n < 0)
        n = 0;
    if (n > 99)
        n = 99;
    assign(beneficiaries_, n);
}

// The caller must already have put the fund deduction, tax liability and medical credit for this
// period into r_, and must pass the UIF limit for the same period. The additional credit is worked
// out from the medical credit, and the total needs both, so these steps keep their order.
void PeriodicTaxWindow::finishCalculation(double periodUifLimit) {
    // Commissions are outside the UIF base; the whole bonus is inside it.
    const double u = salary_ + employerMedical_ + bonus_ + travelAllowance_ * rate() + employerFund_;
    // Only the UIF base is capped. With u at 20000, a limit of 17712 and a rate of 1, the
    // contribution is 177.12.
    const double uifBase = u > periodUifLimit ? periodUifLimit : u;
    r_.uifEmployee = uifBase * employeeUIF() / 100;
    r_.uifEmployer = uifBase * employerUIF() / 100;
    // The levy uses the uncapped u, less the fund deduction and plus commissions: (20000 - 2000 +
    // 1000) at 1 percent gives 190.
    r_.sdl = (u - r_.fundDeduction + commissions_) * (skillLevy() / 100);
    r_.additionalMedicalCredit = additionalMedicalCredit(age_, employerMedical_, employeeMedical_, r_.medicalCredit, year());
    r_.totalTaxDeduction = netTaxDeduction(r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit);
}

// Only the fund deduction is rounded here, to a whole number; the other figures keep their full
// precision, and periodicPrint() rounds UIF and the levy itself.
PeriodicTaxWindow::Display PeriodicTaxWindow::display() const {
    return Display{
        roundHalfEven(r_.fundDeduction), r_.uifEmployee, r_.uifEmployer, r_.sdl, r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit, r_.totalTaxDeduction};
}

namespace {
sql::Value real(double v) {
    return sql::Value{v};
}
// The 64-bit parameter widens an int such as the age, so the column holds an integer and not a
// real.
sql::Value integer(std::int64_t v) {
    return sql::Value{v};
}
sql::Value text(const std::string& v) {
    return sql::Value{v};
}
} // namespace

// Like the other add functions, this appends to the row, so the order of the calls is the order of
// the columns. Each label goes in just before its figure.
void TaxWindowModel::addHeadColumns(ReportRow& row, const std::string& type, int language) const {
    namespace l = printlabel;
    const ReportRow head = {
        {"TypeAM", text(type)},
        {"Employee", text(employeeLabel(language, name()))},
        l::kAge.cell(language),
        {"AgeNum", integer(age_)},
        l::kSalary.cell(language),
        {"SalNum", real(salary_)},
        l::kCommissions.cell(language),
        {"DirFeesNum", real(commissions_)},
        l::kBonus.cell(language),
        {"BonusNum", real(bonus_)},
    };
    row.insert(row.end(), head.begin(), head.end());
}

// MedExpNum is a fixed 0 that no input of the window feeds, though its label is still printed.
void TaxWindowModel::addFundColumns(ReportRow& row, int language) const {
    namespace l = printlabel;
    const ReportRow funds = {
        l::kMedicalExpenses.cell(language),
        {"MedExpNum", real(0)},
        l::kEmployerFund.cell(language),
        {"PenContNum", real(employerFund_)},
        l::kEmployeeFund.cell(language),
        {"RAContNum", real(employeeFund_)},
    };
    row.insert(row.end(), funds.begin(), funds.end());
}

// The figures come in as arguments, and periodicPrint() passes them from its r_, so this function
// reads no results itself.
void TaxWindowModel::addCreditColumns(ReportRow& row, int language, double taxLiability, double medicalCredit,
                                      double additionalMedicalCredit) {
    namespace l = printlabel;
    const ReportRow credits = {
        l::kTaxLiability.cell(language),
        {"Taxliabilitynum", real(taxLiability)},
        l::kMedicalCredit.cell(language),
        {"Taxcreditnum", real(medicalCredit)},
        l::kAdditionalMedicalCredit.cell(language),
        {"TaxcreditnumCons", real(additionalMedicalCredit)},
    };
    row.insert(row.end(), credits.begin(), credits.end());
}

void TaxWindowModel::addMedicalColumns(ReportRow& row, int language) const {
    namespace l = printlabel;
    const ReportRow medical = {
        l::kEmployerMedical.cell(language),
        {"EmpERMedAidContnum", real(employerMedical_)},
        l::kEmployeeMedical.cell(language),
        {"EmpEEMedAidContnum", real(employeeMedical_)},
    };
    row.insert(row.end(), medical.begin(), medical.end());
}

// Builds the row from whatever r_ holds and does not look at stale_; printDirect() and
// viewReport() make that check before they ask for a print.
PrintJob PeriodicTaxWindow::periodicPrint(const PrintForm& form, int language,
                                          const ReportRow& periodColumns) const {
    namespace l = printlabel;
    ReportRow row;
    addHeadColumns(row, printoutType(form.typeEnglish, form.typeAfrikaans, language, year().year), language);
    // The Afrikaans wording differs by form, so the label is made on the spot. cell() copies its
    // texts into strings, so nothing points to the temporary afterwards.
    row.push_back(PrintLabel{"TravAll", "Travel allowance ", form.travelAfrikaans}.cell(language));
    // A split form shows the whole allowance and its taxable part: 5000 at a rate of 0.8 gives
    // 5000 and 4000. Other forms show only the whole amount, under a different column name.
    if (form.travelSplit) {
        row.push_back({"TravOne", real(travelAllowance_)});
        row.push_back({"TravTwo", real(rate() * travelAllowance_)});
        row.push_back(l::kTaxableTravel.cell(language));
    } else {
        row.push_back({"RecBefNum", real(travelAllowance_)});
    }
    addFundColumns(row, language);
    row.insert(row.end(), periodColumns.begin(), periodColumns.end());
    // The UIF and levy figures are printed as their result fields show them, to the cent.
    const ReportRow levies = {
        l::kUifEmployee.cell(language),
        {"UIFEMPENum", real(roundedForDisplay(r_.uifEmployee, 2))},
        l::kUifEmployer.cell(language),
        {"UIFEMPRNum", real(roundedForDisplay(r_.uifEmployer, 2))},
        l::kSkillsLevy.cell(language),
        {"SDLNum", real(roundedForDisplay(r_.sdl, 2))},
        l::kErrorsExcepted.cell(language),
    };
    row.insert(row.end(), levies.begin(), levies.end());
    addCreditColumns(row, language, r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit);
    addMedicalColumns(row, language);
    // The medical aid deduction has a label but no figure column. The total is worked out from the
    // unrounded liability and credits: 3000 less 728 and 100 gives 2172, while 500 less the same
    // credits gives 0.
    const ReportRow tail = {
        l::kBeneficiaries.cell(language),
        {"AnnCalcBens3num", integer(beneficiaries_)},
        l::kMedicalAidDeduction.cell(language),
        l::kPeriodicTotal.cell(language),
        {"TotalNum", printedTotal(r_.taxLiability, r_.medicalCredit, r_.additionalMedicalCredit)},
        {"TaxYear", text(year().span())},
    };
    row.insert(row.end(), tail.begin(), tail.end());
    return PrintJob{form.table, {row}, form.templateName, form.previewTitle};
}

} // namespace gx
