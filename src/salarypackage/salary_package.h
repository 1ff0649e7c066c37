#pragma once
// The four salary-package windows (frmGrossupMon, frmGrossupAnn, frmFTaxMon, frmFTaxAnn): one
// model, told by a constants record which way it calculates (net to gross, or package to net)
// and over which period (a month or a year). The statutory rules exist once, here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/field_spec.h"
#include "core/message.h"
#include "core/print_choice.h"
#include "core/shared_state.h"
#include "store/report_store.h"
#include "store/settings_store.h"
#include "taxengine/tax_year.h"

namespace gx {

enum class PackageDirection { Back, Forward };
enum class PackagePeriod { Month, Year };

// What tells the four windows apart.
struct SalaryPackageForm {
    const char* window;  // "frmGrossupMon"
    const char* caption; // "Grossup : Monthly Calculation"
    PackageDirection direction;
    PackagePeriod period;
    const char* targetCaption;      // numNetMonSalReq
    const char* beneficiaryCaption; // numPMems (also RADirective of the printout)
    int beneficiaryMax;
    const char* skillsLevyCaption;
    const char* travelRateCaption; // on the Setup panel
    const char* resultCaption;     // numGrossSal
    const char* reportTitle;       // MonAnn
    const char* salaryLabel;       // MonAnnSal
    const char* templateName;
    const char* previewTitle;
    bool hiddenPrintFields; // the provident and annuity fields that exist only for the printout
    bool nameNote;          // "(max.N chrs.)" on the print panel, N the name's limit

    bool back() const { return direction == PackageDirection::Back; }
    bool annual() const { return period == PackagePeriod::Year; }
};

extern const SalaryPackageForm kGrossupMonthly;
extern const SalaryPackageForm kGrossupAnnual;
extern const SalaryPackageForm kForwardMonthly;
extern const SalaryPackageForm kForwardAnnual;

inline constexpr const char* kOverLimitText = "R/Fund contributions exceed allowable limits!";
inline constexpr const char* kFringeBenefitText = "Fringe benefits more than salary required!";
inline constexpr const char* kPackageTooSmallText =
    "The total package is smaller than what it must contain: the travel allowance, fringe benefits, "
    "medical aid, retirement fund contributions and other expenses entered add up to more than the package.";
inline constexpr const char* kNoTrialSalaryText =
    "No gross salary can give this net salary: with these R/Fund percentages the net salary does not rise "
    "above the amount required however high the salary goes. Lower the employee R/Fund percentage on the "
    "Setup panel.";
// The process year's retirement-fund share in per cent (the model uses its own year's).
namespace detail {
inline double processFundPercent() { return processYearFigures().fundPercent; }
} // namespace detail
inline constexpr taxyear::ProcessYearFigure<double, detail::processFundPercent> kFundPercentLimit{};
inline constexpr int kOtherExpenses = 4;

class SalaryPackageModel {
public:
    static constexpr std::size_t kNameMaxChars = 50;

    SalaryPackageModel(SharedState& shared, const SalaryPackageForm& form)
        : shared_(shared), year_(shared.year), form_(form) {}
    // The tax year the window works in, kept while it lives.
    const YearFigures& year() const { return *year_; }
    const SalaryPackageForm& form() const { return form_; }

    // Input edits in screen order (the other-expense rows last), and the Setup panel's edits.
    std::vector<FieldSpec> fields() const;
    static const std::vector<FieldSpec>& setupFields();

    // ---- Load ----
    // Reads the eleven Setup columns at shared.settingsStorePath and runs reset(). Returns
    // the store's notice, if any.
    std::vector<Message> load();
    void loadWith(const Settings& setup);
    // The starting values of every input (SalPackReset in older records).
    void reset();
    // What was typed, kept in the shared state while the window is closed and put back by the
    // next load (until Initialise All clears it). Results are not kept: Calculate works them out.
    void keepInputs() const;
    void restoreInputs();

    // ---- value changes (nothing recalculated) ----
    void setAge(int age);
    void setTarget(double v); // numNetMonSalReq (also numCCNetMonSalReq in the forward windows)
    void setCompanyCar(double v) { assign(companyCar_, v); }
    void setCompanyCarCost(double v) { assign(companyCarCost_, v); }
    void setTravelAllowance(double v) { assign(travelAllowance_, v); }
    void setMedical(double v) { assign(medical_, v); }
    void setEmployerMedical(double v) { assign(employerMedical_, v); }
    void setBeneficiaries(int n);
    void setOtherFringeBenefits(double v) { assign(otherFringeBenefits_, v); }
    void setEmployeeFundAmount(double v) { assign(employeeFundAmount_, v); }
    void setEmployerFundAmount(double v) { assign(employerFundAmount_, v); }
    void setMedicalDeduction(double v) { assign(medicalDeduction_, v); }
    void setOtherDescription(int i, const std::string& text);
    void setOtherAmount(int i, double v); // also refreshes numOtherDetCC(i)
    void setOtherAmountCC(int i, double v) { assign(otherAmountCC_.at(i), v); }

    int age() const { return age_; }
    double target() const { return target_; }
    double targetCC() const { return targetCC_; }
    double companyCar() const { return companyCar_; }
    double companyCarCost() const { return companyCarCost_; }
    double travelAllowance() const { return travelAllowance_; }
    double travelAllowanceCC() const { return travelAllowance_; }
    double medical() const { return medical_; }
    double employerMedical() const { return employerMedical_; }
    int beneficiaries() const { return beneficiaries_; }
    double otherFringeBenefits() const { return otherFringeBenefits_; }
    double otherFringeBenefitsCC() const { return otherFringeBenefits_; }
    double employeeFundAmount() const { return employeeFundAmount_; }
    double employerFundAmount() const { return employerFundAmount_; }
    double medicalDeduction() const { return medicalDeduction_; }
    const std::string& otherDescription(int i) const { return otherDescription_.at(i); }
    double otherAmount(int i) const { return otherAmount_.at(i); }
    double otherAmountCC(int i) const { return otherAmountCC_.at(i); }
    double otherExpenses() const { return otherExpenses_; }

    // ---- Setup panel ----
    // The fund percentages are taken as typed; Setup OK checks their sum in the back windows.
    // The retirement-fund contributions as per cent of the salary (PensionCont, EmployerPenCont).
    void setEmployeeFundPercent(double percent);
    void setEmployerFundPercent(double percent);
    void setEmployeeUIF(double percent) { assign(settings_.employeeUIF, percent); }
    void setEmployerUIF(double percent) { assign(settings_.employerUIF, percent); }
    void setUIFLimit(double rand) { assign(settings_.uifLimit, rand); }
    void setSkillLevy(double percent) { assign(settings_.skillsLevy, percent); }
    void chooseTravelRate(double factor) { assign(settings_.travelInclusionRate, factor); }
    void chooseCarRate(double factor) { assign(settings_.companyCarInclusionRate, factor); }
    void chooseMaintenancePlan(bool yes) { assign(settings_.maintenancePlan, yes); }
    const Settings& settings() const { return settings_; }
    // Which option of a pair shows selected: an odd stored factor leaves "80%" showing.
    bool travelRate20Shown() const { return settings_.travelInclusionRate == 0.2; }
    bool carRate20Shown() const { return settings_.companyCarInclusionRate == 0.2; }

    void showSetupPanel() { setupPanel_ = true; }
    bool setupPanelVisible() const { return setupPanel_; }
    // cmdSetupOK: the check of the fund percentages against the year's limit (back windows: a
    // sum above it is told and the panel stays open, nothing saved), the save, the panel hidden,
    // Calculate. Returns a failed save's message and
    // then any refusal of the calculation.
    std::vector<Message> setupOk();

    // ---- Calculate ----
    // A refusal told in a message box carries its message; a silent one (zero target or
    // package) is only `refused`.
    struct Outcome {
        bool refused = false;
        std::optional<Message> message;
    };
    Outcome calculate();
    // The last Calculate refused, silently or with a message (ErrorFlag in older records).
    bool lastCalculationRefused() const { return refused_; }

    // The working figures and the result fields (unrounded; the edits show two decimals).
    struct Results {
        double carBenefit = 0;              // company-car fringe benefit of the period
        double rebate = 0;                  // rebates for the age
        double medicalCredit = 0;           // medical scheme fees tax credit
        double additionalMedicalCredit = 0; // additional medical expenses credit
        double employeeFund = 0;            // employee's retirement-fund contribution
        double employerFund = 0;            // employer's retirement-fund contribution
        double allowableFund = 0;           // allowable retirement-fund deduction
        double periodTax = 0;               // tax of the period before credits
        double uifBase = 0;                 // remuneration UIF and the skills levy are worked on
        double employeeUif = 0;
        double employerUif = 0;
        double sdl = 0;                     // skills development levy
        double trialSalary = 0;             // net to gross: the salary the search stopped at
        // The result fields.
        double uifContribution = 0;         // numUIFCont
        double employerUifContribution = 0; // numCCUIFCont
        double employerSkillsLevy = 0;      // numCCSkillLev
        double taxLiability = 0;            // numMAns
        double taxCredits = 0;              // numTaxCredit
        double taxDeduction = 0;            // numTaxDeduct
        double grossSalary = 0;             // numGrossSal
        double costToCompany = 0;           // numTotCostComp
        double onceOffCar = 0;              // numOnceOff
    };
    const Results& results() const { return r_; }
    // True while the results belong to other inputs than the ones now held (an input or Setup
    // value changed since the last Calculate, or it was refused): shown blank, never printed.
    bool resultsStale() const { return stale_; }
    bool onceOffVisible() const { return onceOff_; }
    bool overLimitVisible() const { return overLimit_; }

    // Buttons: OK, Calculate and Settings go together; Print also waits for the warning line.
    bool mainButtonsEnabled() const { return !setupPanel_ && !printChoice_.visible(); }
    bool printEnabled() const { return !setupPanel_ && !overLimit_; }

    // ---- print panel ----
    // cmdPrint: Calculate, then the panel; a refused Calculate opens no panel. Returns what
    // Calculate returned.
    Outcome print();
    bool printPanelVisible() const { return printChoice_.visible(); }
    void cancelPrint() { printChoice_.hide(); }
    void setName(const std::string& name);
    const std::string& name() const { return name_; }
    // Nothing (an empty job) while the results are out of date.
    PrintJob printDirect(); // cmdPD: printDestination 1
    PrintJob viewReport();  // cmdVR: printDestination 0
    // The printout's row and template (SalPackPrint in older records).
    PrintJob printout() const;

private:
    template <class T, class V> void assign(T& field, V value) {
        if (field != static_cast<T>(value)) {
            field = static_cast<T>(value);
            stale_ = true;
        }
    }
    std::optional<Message> backCalc();
    std::optional<Message> forwardCalc();
    void commonRules(); // steps 1 to 4
    void fundContributions(double base, double& employeeFund, double& employerFund);
    double allowableFund(double remuneration) const;
    void overLimitTest();

    SharedState& shared_;
    YearPtr year_;
    const SalaryPackageForm& form_;
    Settings settings_;

    std::int16_t age_ = 0;
    double target_ = 0, targetCC_ = 0;
    double companyCar_ = 0, companyCarCost_ = 0, travelAllowance_ = 0, medical_ = 0, employerMedical_ = 0;
    std::int16_t beneficiaries_ = 0;
    double otherFringeBenefits_ = 0, medicalDeduction_ = 0;
    double employeeFundAmount_ = 0, employerFundAmount_ = 0, otherExpenses_ = 0;
    std::array<std::string, kOtherExpenses> otherDescription_{};
    std::array<double, kOtherExpenses> otherAmount_{}, otherAmountCC_{};
    bool refused_ = false;
    bool stale_ = false;
    Results r_;
    bool onceOff_ = false;
    bool overLimit_ = false;
    bool setupPanel_ = false;
    PrintChoice printChoice_;
    std::string name_;
};

} // namespace gx
