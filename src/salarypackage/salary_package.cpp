/*
 * Works out a salary package in either direction: from a required net salary back to the gross, or
 * from a total package down to take-home pay, for a month or a year. One model class serves four
 * windows, and the SalaryPackageForm constants give it its captions, limits, direction and period.
 * calculate() runs backCalc() or forwardCalc(), which share commonRules() and fill r_, and then
 * builds the gross salary and the company's cost from r_ and the inputs. Inputs outlive a window
 * through shared_.packages, while the percentages come from the settings store. printout() reads
 * what the last calculation left, so calculate() or print() has to run first.
 */
#include "salarypackage/salary_package.h"

#include "salarypackage/salary_package_chart.h"

#include <cstdio>
#include <limits>

#include "core/display_rounding.h"
#include "salarypackage/grossup_search.h"
#include "taxengine/rounding.h"
#include "taxengine/tax_table.h"
#include "taxengine/tax_year.h"

namespace gx {

// clang-format off
const SalaryPackageForm kGrossupMonthly{
    "frmGrossupMon", "Grossup : Monthly Calculation", PackageDirection::Back, PackagePeriod::Month,
    "Net monthly salary required", "Med. aid fund beneficiaries", 99, "Skills levy",
    "Travel allowance inclusion rate", "Gross salary",
    "Grossup Salary Package Calculation : Monthly", "Net monthly salary required", "Grossup.rpt",
    "Grossup2020 Monthly - To export printout click on the suitcase button or goto Help", false, true};
// The medical field counts beneficiary-months in the annual windows, hence the ceiling of 999
// instead of 99: four people covered for a full year are entered as 48.
const SalaryPackageForm kGrossupAnnual{
    "frmGrossupAnn", "Grossup : Annual Calculation", PackageDirection::Back, PackagePeriod::Year,
    "Net annual salary required", "Medical beneficiaries months", 999, "Skills levy",
    "Travel allowance inclusion rate :", "Gross salary",
    "Grossup Salary Package Calculation : Annual", "Net annual salary required", "Grossup.rpt",
    "Grossup2020 Annual - To export printout click on the suitcase button or goto Help", true, true};
// In the forward windows target_ holds the total package instead of a net salary, and calculate()
// puts the take-home pay in r_.grossSalary, which is why the result caption reads net salary here.
const SalaryPackageForm kForwardMonthly{
    "frmFTaxMon", "ZidurevAva : Monthly Calculation", PackageDirection::Forward, PackagePeriod::Month,
    "Total package amount", "Med. aid fund beneficiaries", 99, "Skills Development Levy",
    "Travel allowance inclusion rate :", "Net salary(take-home)",
    "ZidurevAva Salary Package Calculation : Monthly", "Net monthly salary required", "FrwrdTax.rpt",
    "ZidurevAva2020 Monthly - To export printout click on the suitcase button or goto Help", true, false};
const SalaryPackageForm kForwardAnnual{
    "frmFTaxAnn", "ZidurevAva : Annual Calculation", PackageDirection::Forward, PackagePeriod::Year,
    "Total package amount", "Medical beneficiaries months", 999, "Skills levy",
    "Travel allowance inclusion rate :", "Net salary(take-home)",
    "ZidurevAva Salary Package Calculation : Annual", "Net annual salary required", "Frwrdtax.rpt",
    "ZidurevAva2020 Annual - To export printout click on the suitcase button or goto Help", true, true};
// clang-format on

namespace {

// The largest number that fits the 8 digits and 2 decimals given to the amount fields; the three
// have to change together.
constexpr double kAmountMax = 99999999.99;

FieldSpec amount(const char* key, const char* control) {
    return FieldSpec{.key = key, .control = control, .kind = FieldKind::Decimal,
                     .digits = 8, .decimals = 2, .max = kAmountMax};
}

std::string indexed(const char* control, int i) {
    return std::string(control) + "(" + std::to_string(i) + ")";
}

// The once-off value as plain digits: no grouping, decimals only when it has them.
std::string plainDigits(double v) {
    std::string s = displayText(v, 2);
    // Stripping stops at the decimal point, so the text must carry its decimals: "1250.50" becomes
    // "1250.5", while "1250.00" becomes "1250." and loses the point below. Without a point, the
    // zeros of the whole rands would go as well.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

} // namespace

// Built anew on each call because the list depends on form_: the width and ceiling of the
// beneficiaries field follow the period, and the medical deduction is an amount in the back
// windows but a fixed choice in the forward ones.
std::vector<FieldSpec> SalaryPackageModel::fields() const {
    std::vector<FieldSpec> f = {
        {.key = "age", .control = "numAge", .kind = FieldKind::Integer, .digits = 3, .max = 999},
        amount("target", "numNetMonSalReq"),
        amount("companyCarValue", "numCompCar"),
        amount("companyCarCost", "numCCCompCar"),
        amount("travelAllowance", "numTravAll"),
        amount("employeeMedical", "numMedAidCont"),
        amount("employerMedical", "numCCMedAidCont"),
        {.key = "beneficiaries", .control = "numPMems", .kind = FieldKind::Integer,
         .digits = form_.annual() ? 3 : 2, .max = static_cast<double>(form_.beneficiaryMax)},
        amount("otherFringeBenefits", "numOTaxFB"),
        amount("employeeFundAmount", "numRFundCont"),
        amount("employerFundAmount", "numCCRFundCont"),
        // Never shown in the forward windows, so nothing but 0 can be typed there.
        form_.back() ? amount("medicalDeduction", "numMedDeduct")
                     : FieldSpec{.key = "medicalDeduction", .control = "numMedDeduct",
                                 .kind = FieldKind::Choice, .choices = {"0"}},
    };
    for (int i = 0; i < kOtherExpenses; ++i) {
        // The index goes into both names: the second expense line has the keys
        // "otherExpenses.1.description" and "otherExpenses.1.amount" and the controls
        // "txtOtherDet(1)" and "numOtherDet(1)".
        const std::string at = "otherExpenses." + std::to_string(i);
        f.push_back({.key = at + ".description", .control = indexed("txtOtherDet", i),
                     .kind = FieldKind::Text, .maxLength = 50});
        f.push_back({.key = at + ".amount", .control = indexed("numOtherDet", i), .kind = FieldKind::Decimal,
                     .digits = 8, .decimals = 2, .max = kAmountMax});
    }
    return f;
}

// Nothing here depends on the window, so one static list is built on the first call and shared;
// the returned reference stays valid until the program ends.
const std::vector<FieldSpec>& SalaryPackageModel::setupFields() {
    static const std::vector<FieldSpec> f = {
        {.key = "pensionPercent", .control = "numPenContPerc", .kind = FieldKind::Decimal,
         .digits = 3, .decimals = 3, .max = 100},
        {.key = "employerPensionPercent", .control = "numPenPercentage", .kind = FieldKind::Decimal,
         .digits = 3, .decimals = 3, .max = 100},
        {.key = "employeeUIF", .control = "numEmpEUIF", .kind = FieldKind::Decimal,
         .digits = 3, .decimals = 3, .max = 100},
        {.key = "employerUIF", .control = "numEmpRUIF", .kind = FieldKind::Decimal,
         .digits = 3, .decimals = 3, .max = 100},
        {.key = "uifLimit", .control = "numUIFLimit", .kind = FieldKind::Integer, .digits = 6, .max = 999999},
        {.key = "skillsLevy", .control = "numSkillPercent", .kind = FieldKind::Decimal,
         .digits = 3, .decimals = 3, .max = 100},
    };
    return f;
}

// ---- Load ----

std::vector<Message> SalaryPackageModel::load() {
    SettingsLoad loaded = loadSettings(shared_.settingsStorePath);
    loadWith(loaded.settings);
    // Has to come after loadWith(), whose reset() would wipe the restored inputs.
    restoreInputs();
    std::vector<Message> out;
    if (auto notice = windowNotice(loaded, shared_.deliveredSettingsSaid))
        out.push_back(*notice);
    return out;
}

void SalaryPackageModel::loadWith(const Settings& setup) {
    settings_ = setup;
    reset();
}

// Can be const because it writes to the shared state and not to the model's own fields. The entry
// is keyed by window, so the four windows keep separate inputs, and a later call overwrites the
// earlier one. Results and the sum of the other expenses are not kept: the first need a new
// calculation, the second is rebuilt on restore.
void SalaryPackageModel::keepInputs() const {
    PackageInputs& k = shared_.packages[form_.window];
    k.age = age_;
    k.target = target_;
    k.targetCC = targetCC_;
    k.companyCar = companyCar_;
    k.companyCarCost = companyCarCost_;
    k.travelAllowance = travelAllowance_;
    k.medical = medical_;
    k.employerMedical = employerMedical_;
    k.medicalDeduction = medicalDeduction_;
    k.beneficiaries = beneficiaries_;
    k.otherFringeBenefits = otherFringeBenefits_;
    k.employeeFundAmount = employeeFundAmount_;
    k.employerFundAmount = employerFundAmount_;
    for (std::size_t i = 0; i < k.otherAmount.size(); ++i) {
        k.otherDescription[i] = otherDescription_.at(i);
        k.otherAmount[i] = otherAmount_.at(i);
        k.otherAmountCC[i] = otherAmountCC_.at(i);
    }
}

void SalaryPackageModel::restoreInputs() {
    const auto kept = shared_.packages.find(form_.window);
    // Nothing was kept for this window yet, so the zeros from reset() stand.
    if (kept == shared_.packages.end())
        return;
    const PackageInputs& k = kept->second;
    setAge(k.age);
    target_ = k.target;
    targetCC_ = k.targetCC;
    companyCar_ = k.companyCar;
    companyCarCost_ = k.companyCarCost;
    travelAllowance_ = k.travelAllowance;
    medical_ = k.medical;
    employerMedical_ = k.employerMedical;
    medicalDeduction_ = k.medicalDeduction;
    setBeneficiaries(k.beneficiaries);
    otherFringeBenefits_ = k.otherFringeBenefits;
    employeeFundAmount_ = k.employeeFundAmount;
    employerFundAmount_ = k.employerFundAmount;
    for (int i = 0; i < static_cast<int>(k.otherAmount.size()); ++i) {
        otherDescription_.at(i) = k.otherDescription[i];
        setOtherAmount(i, k.otherAmount[i]);
        // Must follow setOtherAmount(), which writes the same amount into both columns and would
        // overwrite the company's figure. That call also rebuilds otherExpenses_, which the kept
        // inputs do not hold.
        otherAmountCC_.at(i) = k.otherAmountCC[i];
    }
}

// Clears inputs, results and flags, but leaves settings_ and name_ alone, so loadWith() can store
// the new settings before calling it.
void SalaryPackageModel::reset() {
    age_ = 0;
    target_ = targetCC_ = 0;
    companyCar_ = companyCarCost_ = travelAllowance_ = medical_ = employerMedical_ = 0;
    beneficiaries_ = 0;
    otherFringeBenefits_ = medicalDeduction_ = 0;
    employeeFundAmount_ = employerFundAmount_ = otherExpenses_ = 0;
    otherDescription_ = {};
    otherAmount_ = {};
    otherAmountCC_ = {};
    refused_ = false;
    stale_ = false;
    r_ = Results{};
    onceOff_ = false;
    overLimit_ = false;
}

// ---- value changes ----

void SalaryPackageModel::setAge(int age) {
    if (age < 0)
        age = 0;
    // Ages are held to the 16-bit range: 40000 is stored as 32767, and a negative age has already
    // become 0 above.
    if (age > std::numeric_limits<std::int16_t>::max())
        age = std::numeric_limits<std::int16_t>::max();
    assign(age_, age);
}

void SalaryPackageModel::setTarget(double v) {
    assign(target_, v);
    // targetCC_ follows the package amount in the forward windows, where printout() prints it as
    // CostToComp. In the back windows it is left as it was, and that column is not printed.
    if (!form_.back())
        assign(targetCC_, v);
}

void SalaryPackageModel::setBeneficiaries(int n) {
    if (n < 0)
        n = 0;
    // The ceiling depends on the window: 120 becomes 99 in a monthly window and stays 120 in an
    // annual one.
    if (n > form_.beneficiaryMax)
        n = form_.beneficiaryMax;
    assign(beneficiaries_, n);
}

void SalaryPackageModel::setOtherDescription(int i, const std::string& text) {
    otherDescription_.at(i) = text;
}

void SalaryPackageModel::setOtherAmount(int i, double v) {
    assign(otherAmount_.at(i), v);
    assign(otherAmountCC_.at(i), v);
    // otherExpenses_ is a derived sum that the calculations read directly, so amounts must be
    // changed through this method or the sum goes out of step. The four terms are written out, so
    // a change of kOtherExpenses has to be made here too.
    otherExpenses_ = otherAmount_[0] + otherAmount_[1] + otherAmount_[2] + otherAmount_[3];
}

void SalaryPackageModel::setEmployeeFundPercent(double percent) {
    assign(settings_.pensionPercent, percent);
}

void SalaryPackageModel::setEmployerFundPercent(double percent) {
    assign(settings_.employerPensionPercent, percent);
}

std::vector<Message> SalaryPackageModel::setupOk() {
    std::vector<Message> out;
    // Checked here rather than while typing, so a field is never cleared under the user's hands.
    if (form_.back() && settings_.pensionPercent + settings_.employerPensionPercent > year().fundPercent) {
        char sum[32];
        std::snprintf(sum, sizeof sum, "%.3f", settings_.pensionPercent + settings_.employerPensionPercent);
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", year().fundPercent);
        out.push_back(Message{kProgramTitle,
                              "The employee's and the employer's R/Fund contribution percentages together may "
                              "not be more than " + std::string(limit) + "%: they now add up to " +
                                  std::string(sum) + "%. Lower one of them; nothing has been saved.",
                              Message::Icon::Error, "numPenContPerc"});
        // Returns before the save, the closing of the panel and the recalculation. A sum exactly
        // equal to the limit passes, since the test is strictly greater.
        return out;
    }
    // The rounding is done on a copy, so the store gets a whole-rand limit while settings_, and
    // the calculation below, keep the limit as it stands.
    Settings values = settings_;
    values.uifLimit = roundHalfEven(settings_.uifLimit); // numUIFLimit holds whole rands
    SettingsSave saved = saveSettings(shared_.settingsStorePath, values, allSetupColumns());
    if (saved.message)
        out.push_back(*saved.message);
    // A message from saving does not stop the flow: the panel closes and the figures are
    // recalculated with the new percentages either way. The save message comes first in the list,
    // the calculation's second.
    setupPanel_ = false;
    if (auto m = calculate().message)
        out.push_back(*m);
    return out;
}

// ---- the shared rules ----

void SalaryPackageModel::commonRules() {
    // calculate() refuses a company car in a year without the rates, so they are here when used.
    const CarBenefitRates rates = year().carBenefit.value_or(CarBenefitRates{});
    const double carRate = (settings_.maintenancePlan ? rates.withPlan : rates.withoutPlan) / 100;
    // The table rates are percentages, divided by 100 above, while the inclusion rate is a plain
    // factor. A car of 300000 at a rate of 3.5 and a factor of 0.8 gives 8400 a month, and the
    // annual window makes that 100800.
    r_.carBenefit = companyCar_ * carRate * settings_.companyCarInclusionRate;
    if (form_.annual())
        r_.carBenefit = r_.carBenefit * taxyear::kMonthsPerYear;

    r_.rebate = rebateForAge(age_, year());
    // Below this age the input itself is set to 0, not merely ignored, so raising the age later
    // does not bring the typed deduction back. backCalc() relies on this having run before it
    // copies the deduction into the search.
    if (age_ < year().secondaryRebateAge)
        medicalDeduction_ = 0;

    // Without a medical contribution from either side there is no credit, and the beneficiary
    // count is cleared along with it.
    if (!(medical_ > 0 || employerMedical_ > 0)) {
        beneficiaries_ = 0;
        r_.medicalCredit = 0;
    } else {
        // Annual: beneficiary-months, the first 24 of them at the first-two-members rate.
        const int firstTier = form_.annual() ? 2 * taxyear::kMonthsPerYear : 2;
        const double n = beneficiaries_;
        // With example rates of 300 and 200, four beneficiaries in a month give 300 x 2 + 200 x 2
        // = 1000. The same family for a year is 48 beneficiary-months: 300 x 24 + 200 x 24 =
        // 12000, twelve times the monthly credit.
        r_.medicalCredit = n <= firstTier ? year().mtcFirstTwo * n
                                      : double(year().mtcFirstTwo) * firstTier +
                                            year().mtcFurther * (n - firstTier);
    }
    // Takes the medical credit as an argument, so it has to stay after the branch that sets it.
    r_.additionalMedicalCredit = additionalMedicalCredit(age_, employerMedical_, medical_, r_.medicalCredit, year());
}

// A percentage above 0 wins over the typed amount, decided separately for employee and employer:
// 7.5 on a base of 20000 gives 1500. The typed amount is set to 0 in that case, and forwardCalc()
// later writes the worked-out contribution into the same field.
void SalaryPackageModel::fundContributions(double base, double& empRF, double& erRF) {
    if (settings_.pensionPercent > 0) {
        employeeFundAmount_ = 0;
        empRF = settings_.pensionPercent * base / 100;
    } else {
        empRF = employeeFundAmount_;
    }
    if (settings_.employerPensionPercent > 0) {
        employerFundAmount_ = 0;
        erRF = settings_.employerPensionPercent * base / 100;
    } else {
        erRF = employerFundAmount_;
    }
}

// Reads both contributions from r_, so they must be set first. The yearly cap is cut to a twelfth
// in a monthly window: 360000 becomes 30000.
double SalaryPackageModel::allowableFund(double remuneration) const {
    const double cap =
        form_.annual() ? year().fundAnnualCap : year().fundAnnualCap / taxyear::kMonthsPerYear;
    return retirementFundDeduction(r_.employeeFund + r_.employerFund, remuneration, cap, year());
}

// Needs both contributions and the allowable amount in r_. The forward path calls it from
// forwardCalc(), the back path from calculate(); contributions exactly equal to the allowable
// amount are not over the limit.
void SalaryPackageModel::overLimitTest() {
    overLimit_ = r_.employeeFund + r_.employerFund > r_.allowableFund;
}

// ---- SalPackCalc, net to gross ----

std::optional<Message> SalaryPackageModel::backCalc() {
    overLimit_ = false;
    r_.additionalMedicalCredit = 0;
    // An empty message marks a silent refusal: calculate() sees the blank title, reports the
    // refusal and shows no text. An untouched window therefore gives no result and no complaint.
    if (target_ == 0) {
        refused_ = true;
        return Message{};
    }
    double fringe = travelAllowance_ + otherFringeBenefits_ + otherExpenses_;
    if (form_.annual())
        fringe = fringe - employerFundAmount_ + employeeFundAmount_;
    // The benefits and other expenses may equal the required net salary but not exceed it: an
    // allowance of 10000 with 2000 of other benefits is refused against a monthly target of 11000.
    if (fringe > target_) {
        refused_ = true;
        return Message{kProgramTitle, kFringeBenefitText, Message::Icon::None, "numNetMonSalReq"};
    }
    // Must run before the search input is filled: it sets the car benefit, rebate and credits, and
    // may clear the medical deduction.
    commonRules();
    const double credits = r_.medicalCredit + r_.additionalMedicalCredit;

    GrossupSearchInput in;
    in.monthly = !form_.annual();
    in.target = target_;
    in.carBenefit = r_.carBenefit;
    in.travelAllowance = travelAllowance_;
    in.travelRate = settings_.travelInclusionRate;
    in.otherFringeBenefits = otherFringeBenefits_;
    in.otherExpenses = otherExpenses_;
    in.medicalDeduction = medicalDeduction_;
    in.medical = medical_;
    in.employerMedical = employerMedical_;
    in.credits = credits;
    in.rebate = r_.rebate;
    in.employeeFundPercent = settings_.pensionPercent;
    in.employerFundPercent = settings_.employerPensionPercent;
    in.employeeFundAmount = employeeFundAmount_;
    in.employerFundAmount = employerFundAmount_;
    // The setting is a monthly ceiling, so the annual window multiplies it by 12: 15000 becomes
    // 180000.
    in.uifLimit = form_.annual() ? settings_.uifLimit * taxyear::kMonthsPerYear : settings_.uifLimit;
    in.employeeUIF = settings_.employeeUIF;
    in.employerUIF = settings_.employerUIF;
    in.skillLevy = settings_.skillsLevy;
    in.year = &year();

    // The loop would run for ever: say so instead of searching.
    const std::optional<double> trial = firstTrialSalary(in);
    if (!trial) {
        refused_ = true;
        return Message{kProgramTitle, kNoTrialSalaryText, Message::Icon::Warning, "cmdSettings"};
    }
    // The search returns just the salary, so the step is worked out once more at that salary. The
    // figures copied below therefore all belong to one trial salary, and shared_.tax receives the
    // accepted step's work area.
    const GrossupStep s = grossupStep(in, *trial);
    shared_.tax = s.tax;
    r_.trialSalary = s.trialSalary;
    r_.employeeFund = s.employeeFund;
    r_.employerFund = s.employerFund;
    r_.periodTax = s.periodTax;
    r_.uifBase = s.uifBase;
    r_.employeeUif = s.employeeUif;
    r_.employerUif = s.employerUif;
    r_.sdl = s.sdl;

    // The travel allowance counts by its taxable part alone: 10000 at a rate of 0.8 adds 8000. The
    // employer's contribution must already be in r_ here.
    const double remuneration = r_.trialSalary + employerMedical_ + medical_ + travelAllowance_ * settings_.travelInclusionRate + r_.employerFund;
    r_.allowableFund = allowableFund(remuneration);
    // Contributions worked out from a percentage replace the amounts in the input fields, because
    // calculate() and printout() read those fields and not r_. Without this, the gross salary and
    // the company's cost would use whatever amount stood there before.
    if (settings_.pensionPercent > 0)
        employeeFundAmount_ = r_.employeeFund;
    if (settings_.employerPensionPercent > 0)
        employerFundAmount_ = r_.employerFund;
    refused_ = false;
    return std::nullopt;
}

// ---- SalPackCalc, package to net ----

std::optional<Message> SalaryPackageModel::forwardCalc() {
    r_.additionalMedicalCredit = 0;
    overLimit_ = false;
    const double package = target_;
    if (package == 0) {
        refused_ = true;
        return Message{};
    }
    // The package holds the allowance and everything the net salary is taken from; a smaller
    // package would leave a negative levy base and a net salary above the package. Checked
    // before anything is worked out, so that the refusal leaves the last results as they were.
    const double empRF = settings_.pensionPercent > 0 ? settings_.pensionPercent * package / 100 : employeeFundAmount_;
    // Applies the same percentage-or-amount rule as fundContributions() but into locals, because
    // that method clears the typed amounts and a refusal below must leave them untouched.
    const double erRF = settings_.employerPensionPercent > 0 ? settings_.employerPensionPercent * package / 100 : employerFundAmount_;
    const double contained = travelAllowance_ + otherFringeBenefits_ + otherExpenses_ + medical_ + employerMedical_ + medicalDeduction_ + empRF + erRF;
    // A package of 20000 with an allowance of 8000, 3000 of medical from each side and 7.5 per
    // cent fund contributions from each holds 17000 and passes. With an allowance of 12000 it
    // would hold 21000 and be refused. Exact equality passes.
    if (contained > package) {
        refused_ = true;
        return Message{kProgramTitle, kPackageTooSmallText, Message::Icon::None, "numNetMonSalReq"};
    }
    commonRules();
    // Comes before allowableFund(), which reads the two contributions from r_.
    fundContributions(package, r_.employeeFund, r_.employerFund);
    const double taxed = travelAllowance_ * settings_.travelInclusionRate;
    r_.allowableFund = allowableFund(package + employerMedical_ + taxed + r_.employerFund);

    // The full allowance is swapped for its taxable part: a package of 30000 with an allowance of
    // 5000 at 0.8 gives 30000 - 5000 + 4000 = 29000, before the car benefit is added and the
    // allowable fund contribution taken off.
    const double amount = package - travelAllowance_ + taxed + r_.carBenefit - r_.allowableFund;
    // The tax table works on annual income, so a monthly 29000 goes in as 348000, and
    // packagePeriodTax() returns a twelfth of the tax.
    const double income = form_.annual() ? amount : taxyear::kMonthsPerYear * amount;
    r_.periodTax = packagePeriodTax(income, r_.rebate, !form_.annual(), shared_.tax, year());

    // fundContributions() has set these fields to 0 when a percentage applies; the worked-out
    // contributions go in so that the net salary below takes them off.
    if (settings_.pensionPercent > 0)
        employeeFundAmount_ = r_.employeeFund;
    if (settings_.employerPensionPercent > 0)
        employerFundAmount_ = r_.employerFund;

    r_.uifBase = r_.carBenefit + package - travelAllowance_ + taxed;
    const double limit = form_.annual() ? settings_.uifLimit * taxyear::kMonthsPerYear : settings_.uifLimit;
    // UIF is charged up to the ceiling: on a base of 29000 with a limit of 15000, a rate of 1
    // gives 150, not 290.
    const double uifOn = r_.uifBase > limit ? limit : r_.uifBase;
    r_.employeeUif = uifOn * settings_.employeeUIF / 100;
    r_.employerUif = uifOn * settings_.employerUIF / 100;
    // The levy uses the uncapped base less the allowable fund contribution: (29000 - 3000) at a
    // rate of 1 gives 260.
    r_.sdl = (r_.uifBase - r_.allowableFund) * settings_.skillsLevy / 100;
    overLimitTest();
    refused_ = false;
    return std::nullopt;
}

// ---- Calculate ----

SalaryPackageModel::Outcome SalaryPackageModel::calculate() {
    r_.uifContribution = r_.employerUifContribution = r_.employerSkillsLevy = 0;
    r_.taxDeduction = r_.grossSalary = r_.costToCompany = 0;
    onceOff_ = false;
    r_.onceOffCar = 0;

    Outcome out;
    // A year without car rates stops the calculation only when a car is entered. With no car,
    // commonRules() falls back to default rates, which are multiplied by a car value of 0.
    if (companyCar_ != 0 && !year().carBenefit) {
        // Never another year's rates: the calculation waits for the year's own.
        out.refused = true;
        out.message = Message{kProgramTitle,
                              missingSectionText(year(), kCompanyCarSection, "company-car fringe-benefit rates"),
                              Message::Icon::Warning, ""};
        return out;
    }
    if (form_.back()) {
        // Nothing returned means success. Any message means refusal, and one with a blank title is
        // not passed on to the user.
        if (auto m = backCalc()) {
            out.refused = true;
            if (!m->title.empty())
                out.message = *m;
        }
    } else {
        if (auto m = forwardCalc()) {
            out.refused = true;
            if (!m->title.empty())
                out.message = *m;
        }
    }

    // These sums also run after a refusal, on whatever r_ then holds; the clearing at the end
    // keeps those figures from reaching the caller.
    r_.uifContribution = r_.employeeUif;
    r_.employerUifContribution = r_.employerUif;
    r_.employerSkillsLevy = r_.sdl;
    r_.taxLiability = r_.periodTax;
    r_.taxCredits = r_.medicalCredit + r_.additionalMedicalCredit;
    const double afterCredits = r_.periodTax - (r_.medicalCredit + r_.additionalMedicalCredit);
    // Credits can bring the tax down to 0 but not below: tax of 2000 with credits of 2500 deducts
    // 0, and the remaining 500 is not paid out.
    r_.taxDeduction = afterCredits > 0 ? afterCredits : 0;

    if (form_.back()) {
        // Builds up from the net salary by adding back what comes off it. A target of 20000 with
        // UIF of 150, tax of 3000, a fund contribution of 1500 and medical of 1000 gives 25650.
        r_.grossSalary =
            target_ + medicalDeduction_ + r_.uifContribution + r_.taxDeduction + otherExpenses_ + employeeFundAmount_ + medical_;
        r_.costToCompany =
            r_.grossSalary + employerMedical_ + r_.employerUifContribution + r_.employerSkillsLevy + companyCarCost_ + employerFundAmount_;
        overLimitTest();
    } else {
        // The annual window takes the other expenses off as the monthly one does: they are
        // part of the package and are not taken home.
        r_.grossSalary = target_ - medical_ - otherFringeBenefits_ - employeeFundAmount_ - medicalDeduction_ - r_.uifContribution - r_.taxDeduction -
                         employerMedical_ - employerFundAmount_ - otherExpenses_;
        // The package already holds the employer's fund contribution (it is taken off above on
        // the way to the net salary): the company's cost adds only what is paid beside it.
        r_.costToCompany = target_ + r_.employerUifContribution + r_.employerSkillsLevy + companyCarCost_;
    }

    // A car with a value but no running cost to the company is reported as a once-off cost beside
    // the total. It is not added to costToCompany; printout() adds the note when the figure is
    // above 0.
    if (companyCar_ > 0 && companyCarCost_ == 0 && !refused_) {
        onceOff_ = true;
        r_.onceOffCar = companyCar_;
    }
    // A refused calculation leaves no figure behind: the working values belong to no answer.
    stale_ = out.refused;
    if (out.refused) {
        r_ = Results{};
        onceOff_ = false;
        overLimit_ = false;
    }
    return out;
}

// ---- print ----

SalaryPackageModel::Outcome SalaryPackageModel::print() {
    // Recalculates first, so the print choice appears only for figures that match the current
    // inputs, and a refusal hides it.
    Outcome out = calculate();
    if (out.refused)
        printChoice_.hide();
    else
        printChoice_.show();
    return out;
}

void SalaryPackageModel::setName(const std::string& name) {
    // Characters, not bytes: a UTF-8 continuation byte starts none.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue;
        // Compares the count before this character is added, so the cut falls at the first byte of
        // the first character too many and never splits one. With a limit of 3, "Zoë!" is cut to
        // "Zoë", which is four bytes long.
        if (chars++ == kNameMaxChars) {
            name_ = name.substr(0, i);
            return;
        }
    }
    name_ = name;
}

// Does not recalculate: it prints the figures of the last calculation, and returns an empty job
// when that one was refused.
PrintJob SalaryPackageModel::printDirect() {
    printChoice_.printDirect(shared_);
    return stale_ ? PrintJob{} : printout();
}

PrintJob SalaryPackageModel::viewReport() {
    printChoice_.viewReport(shared_);
    return stale_ ? PrintJob{} : printout();
}

PrintJob SalaryPackageModel::printout() const {
    // The wrappers fix the stored type: real(0) goes in as a floating-point value and whole(0) as
    // a 64-bit integer, whatever the literal looks like.
    auto real = [](double v) { return sql::Value{v}; };
    auto whole = [](std::int64_t v) { return sql::Value{v}; };
    auto text = [](const std::string& v) { return sql::Value{v}; };
    const bool forward = !form_.back();
    ReportRow row = {
        {"MonAnn", text(form_.reportTitle)},
        {"TPName", text(name_)},
        {"TPAge", whole(age_)},
        {"MonAnnSal", text(form_.salaryLabel)},
        {"NetMonSal", real(target_)},
    };
    if (forward)
        row.push_back({"CostToComp", real(targetCC_)});
    // The travel allowance and the other fringe benefits have a single input each, so their
    // employee and company columns carry the same amount.
    const ReportRow components = {
        {"CompCar", real(companyCar_)},
        {"CompCarCC", real(companyCarCost_)},
        {"TravAll", real(travelAllowance_)},
        {"TravAllCC", real(travelAllowance_)},
        {"MedAidCont", real(medical_)},
        {"MedAidContCC", real(employerMedical_)},
        {"PMems", whole(beneficiaries_)},
        {"AddBens", whole(0)},
        {"TaxFreeMedPrint", real(0)},
        {"OtherTaxFB", real(otherFringeBenefits_)},
        {"OtherTaxFBCC", real(otherFringeBenefits_)},
        {"PenDeduct", real(employeeFundAmount_)},
        {"PenDeductCC", real(employerFundAmount_)},
    };
    row.insert(row.end(), components.begin(), components.end());
    if (form_.hiddenPrintFields) {
        row.push_back({"ProvDeduct", real(0)});
        row.push_back({"ProvDeductCC", real(0)});
    }
    row.push_back({"RADirective", text(form_.beneficiaryCaption)});
    if (form_.hiddenPrintFields)
        row.push_back({"RADeduct", real(0)});
    // TaxDue is the tax before credits and TaxDeduct the tax after them, floored at 0. The two
    // member texts quote the monthly rates in the annual windows as well.
    const ReportRow results = {
        {"MedDeduct", real(medicalDeduction_)},
        {"UIFCont", real(r_.uifContribution)},
        {"UIFContCC", real(r_.employerUifContribution)},
        {"SkillLevy", real(r_.employerSkillsLevy)},
        {"TaxDue", real(r_.taxLiability)},
        {"TaxCredit", real(r_.taxCredits)},
        {"TaxDeduct", real(r_.taxDeduction)},
        {"PrinMembers", text("(R " + std::to_string(year().mtcFirstTwo) + "pm each)")},
        {"BenMembers", text("(R " + std::to_string(year().mtcFurther) + "pm each)")},
        {"OEXPTXT", text(otherExpenses_ > 0 ? "Other Expenses :" : "")},
    };
    row.insert(row.end(), results.begin(), results.end());
    for (int i = 0; i < kOtherExpenses; ++i) {
        // A line prints its text, currency sign and amounts only when its own amount is above 0; a
        // description without an amount leaves the line blank.
        const bool filled = otherExpenses_ > 0 && otherAmount_[i] > 0;
        const std::string n = std::to_string(i);
        row.push_back({"ODedTxt" + n, text(filled ? otherDescription_[i] : "")});
        row.push_back({"ODedR" + n, text(filled ? "R" : "")});
        row.push_back({"ODedNum" + n, real(filled ? otherAmount_[i] : 0)});
        row.push_back({"ODedNumCC" + n, real(filled ? otherAmountCC_[i] : 0)});
    }
    const bool onceOff = r_.onceOffCar > 0;
    row.push_back({"GSal", real(r_.grossSalary)});
    row.push_back({"TotCostComp", real(r_.costToCompany)});
    row.push_back(
        {"PlusCompCar1", text(onceOff ? "(plus a 'once-off' cost of R " + plainDigits(r_.onceOffCar) : "")});
    row.push_back({"PlusCompCar2",
                   text(onceOff ? "for the company car and this does not include fuel, maintenance etc)." : "")});
    row.push_back({"TaxYear", text(year().span())});
    // Under the title (which has no room for more): another year than the default names its dates.
    row.push_back({"TaxYearShown", text(year().year == kDefaultTaxYear ? std::string() : yearPeriodText(year()))});
    PrintJob job{"SalPackage", {row}, form_.templateName, form_.previewTitle};
    // The chart is built from this same model, so it shows the state the row was filled from.
    job.chart = salaryPackageChart(*this);
    return job;
}

} // namespace gx
