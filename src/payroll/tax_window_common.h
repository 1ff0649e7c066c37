#pragma once
// What the five payroll tax windows (frmAnnual, frmMonthly, frmFortNight, frmWeekly, frmDaily)
// share: the amounts they all take, the Setup panel on the five tax columns of Settings.db, the
// print panel with its language options and name box, and the information panel. Each window's
// model derives from TaxWindowModel and adds its own inputs, Calculate and printout.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/field_spec.h"
#include "payroll/printout_labels.h"
#include "core/message.h"
#include "core/print_choice.h"
#include "store/report_store.h"
#include "store/settings_store.h"
#include "core/shared_state.h"
#include "taxengine/tax_year.h"

namespace gx {

class TaxWindowModel {
public:
    static constexpr const char* kInfoTitle = "General Information";
    // The text of fraInfo_One in the process year, read when used (never at start-up).
    static const taxyear::ProcessYearText kInfoText;
    // fraInfo_One's text with the year's fund share and cap.
    static const std::string& infoTextFor(const YearFigures& year);
    const std::string& infoText() const { return infoTextFor(year()); }
    static constexpr std::size_t kNameMaxChars = 50;

    // The option pair of the travel allowance inclusion rate.
    enum class RateOption { Rate80, Rate20 };

    explicit TaxWindowModel(SharedState& shared) : shared_(shared), year_(shared.year) {}
    virtual ~TaxWindowModel() = default;
    TaxWindowModel(const TaxWindowModel&) = delete;
    TaxWindowModel& operator=(const TaxWindowModel&) = delete;

    // The Setup panel's edits (numEmpEUIF, numEmpRUIF, numUIFLimit, numSkillPercent).
    static const std::vector<FieldSpec>& setupFields();

    // ---- loading ----
    // Window load: reads the five Setup columns at shared.settingsStorePath, sets the starting
    // values and calculates once. Returns the store's notice and any refusal, in showing order.
    std::vector<Message> load();
    // The same loading steps with the Setup values already in hand (the command line).
    std::vector<Message> loadWith(const Settings& setup);
    // loadWith's steps before its Calculate: the values a window holds once loaded. A caller
    // that calculates next skips the loading's own Calculate only where it has seen that
    // Calculate go through for the same Setup values (see the monthly batch path).
    void loadValuesWith(const Settings& setup);

    // ---- Calculate (cmdCalculate, also run by loading and Setup OK) ----
    // Returns the refusal message when the window refuses; the results are then out of date
    // (shown blank, never printed) until a Calculate goes through.
    std::optional<Message> calculate();

    // ---- amounts every tax window takes (value changes: stored, nothing recalculated) ----
    void setAge(int age);
    void setSalary(double v) { assign(salary_, v); }
    void setEmployerMedical(double v) { assign(employerMedical_, v); }
    void setEmployeeMedical(double v) { assign(employeeMedical_, v); }
    void setEmployerFund(double v) { assign(employerFund_, v); }
    void setEmployeeFund(double v) { assign(employeeFund_, v); }
    void setCommissions(double v) { assign(commissions_, v); }
    void setBonus(double v) { assign(bonus_, v); }
    void setTravelAllowance(double v) { assign(travelAllowance_, v); }
    int age() const { return age_; }
    // The tax year the window works in: the one chosen when it opened, kept while it lives.
    const YearFigures& year() const { return *year_; }
    double salary() const { return salary_; }
    double employerMedical() const { return employerMedical_; }
    double employeeMedical() const { return employeeMedical_; }
    double employerFund() const { return employerFund_; }
    double employeeFund() const { return employeeFund_; }
    double commissions() const { return commissions_; }
    double bonus() const { return bonus_; }
    double travelAllowance() const { return travelAllowance_; }

    // ---- Setup panel (Frame "Setup") ----
    // cmdSettings: shows the panel in front and disables cmdOk, cmdCalculate, cmdSettings, cmdPrint.
    void showSetupPanel();
    bool setupPanelVisible() const { return setupPanel_; }
    // Enabled state of cmdOk, cmdCalculate, cmdSettings and cmdPrint (they move together).
    bool mainButtonsEnabled() const { return !setupPanel_; }
    // Panel edits change the window's values at once.
    void setEmployeeUIF(double percent) { assign(employeeUif_, percent); }
    void setEmployerUIF(double percent) { assign(employerUif_, percent); }
    void setUIFLimit(double rand) { assign(uifLimit_, rand); }
    void setSkillLevy(double percent) { assign(skillLevy_, percent); }
    double employeeUIF() const { return employeeUif_; }
    double employerUIF() const { return employerUif_; }
    double uifLimit() const { return uifLimit_; } // the value calculations use
    // The whole-rand number numUIFLimit shows (and Setup OK stores).
    double uifLimitShown() const;
    double skillLevy() const { return skillLevy_; }
    // optTAIncRate80 / optTAIncRate20 click: rate 0.8 / 0.2, nothing recalculated.
    void chooseRate80();
    void chooseRate20();
    double rate() const { return rate_; }              // inclusion rate used by the calculation
    RateOption rateOption() const { return rateOpt_; } // the option shown selected
    // cmdSetupOK: saves only the five tax columns, hides the panel, enables the buttons and
    // calculates. Returns a failed save's message and then any refusal, in showing order; a
    // failed save keeps the values for this window and still closes the panel.
    std::vector<Message> setupOk();

    // True while the result fields belong to other inputs than the ones now held: an input or
    // Setup value changed since the last Calculate, or the last Calculate was refused. Out-of-date
    // results are shown blank and never printed.
    bool resultsStale() const { return stale_; }

    // ---- print panel (fraPrint) ----
    // cmdPrint: Calculate, then the panel. A refusal is returned and no panel opens.
    std::optional<Message> openPrintPanel();
    void showPrintPanel() { printChoice_.show(); }
    void cancelPrint() { printChoice_.hide(); }   // cmdCancel
    bool printPanelVisible() const { return printChoice_.visible(); }
    void selectEnglishPrint() { language_ = kEnglishPrint; }     // Option1
    void selectAfrikaansPrint() { language_ = kAfrikaansPrint; } // Option2
    int printLanguage() const { return language_; }
    // Text1: the employee name, cut to its first kNameMaxChars characters.
    void setName(const std::string& name);
    const std::string& name() const { return name_; }
    // cmdPD / cmdVR: set printDestination (1 printer / 0 preview window), hide the panel and
    // return the printout in the selected language for the report runner; while the results are
    // out of date, an empty job (no table): nothing is printed.
    PrintJob printDirect();
    PrintJob viewReport();
    // The window's printout row and template for a language (kEnglishPrint / kAfrikaansPrint).
    virtual PrintJob print(int language) const = 0;

    // ---- information panel (fraInfo_One) ----
    void showInfoPanel() { infoPanel_ = true; }  // cmdInfo(0)
    void hideInfoPanel() { infoPanel_ = false; } // cmdOK_Info_One
    bool infoPanelVisible() const { return infoPanel_; }

    // " For : " + name in English, "Vir : " + name in Afrikaans (the Employee column).
    static std::string employeeLabel(int language, const std::string& name);
    // A two-decimal edit's text read as its value on losing the focus: no number reads as 0.
    static double valueOfText(const std::string& text);

protected:
    // The window's own starting values of the loading steps (the amounts are zeroed before).
    virtual void setStartingValues() = 0;
    // A value change: stored, and the results put out of date when the value differs.
    template <class T, class V> void assign(T& field, V value) {
        if (field != static_cast<T>(value)) {
            field = static_cast<T>(value);
            stale_ = true;
        }
    }
    // The window's own Calculate (the routine behind cmdCalculate).
    virtual std::optional<Message> calculateNow() = 0;

    // The runs of columns every payroll printout shares, each in its printed order.
    // TypeAM, Employee, then the age, salary, commissions and bonus with their labels.
    void addHeadColumns(ReportRow& row, const std::string& type, int language) const;
    // Medical expenses and the two fund contributions (MedExp .. RAContNum).
    void addFundColumns(ReportRow& row, int language) const;
    // The tax liability and the two credits (Taxliability .. TaxcreditnumCons).
    static void addCreditColumns(ReportRow& row, int language, double taxLiability, double medicalCredit,
                                 double additionalMedicalCredit);
    // The two medical aid contributions (EmpERMedAidCont .. EmpEEMedAidContnum).
    void addMedicalColumns(ReportRow& row, int language) const;

    SharedState& shared_;
    bool stale_ = false;
    YearPtr year_;
    std::int16_t age_ = 0;
    double salary_ = 0;
    double employerMedical_ = 0;
    double employeeMedical_ = 0;
    double employerFund_ = 0;
    double employeeFund_ = 0;
    double commissions_ = 0;
    double bonus_ = 0;
    double travelAllowance_ = 0;

private:
    void applySetup(const Settings& setup);

    double employeeUif_ = 0;
    double employerUif_ = 0;
    double uifLimit_ = 0;
    double skillLevy_ = 0;
    double rate_ = 0.8;
    RateOption rateOpt_ = RateOption::Rate80; // until a choice or a stored rate of 0.2
    bool setupPanel_ = false;
    PrintChoice printChoice_;
    bool infoPanel_ = false;
    int language_ = kEnglishPrint;
    std::string name_;
};

// The four periodic windows (monthly, fortnightly, weekly, daily): one beneficiary count, and
// the same UIF, skills levy, credit and total steps after their own calculatePeriodTax.
class PeriodicTaxWindow : public TaxWindowModel {
public:
    using TaxWindowModel::TaxWindowModel;

    // numMedAidBens: beneficiaries (main member and dependants), 0..99.
    void setBeneficiaries(int n);
    int beneficiaries() const { return beneficiaries_; }

    // Results of the last calculation, unrounded.
    struct Results {
        double fundDeduction = 0;           // allowable retirement-fund deduction
        double taxableTravel = 0;           // taxable part of the travel allowance
        double uifEmployee = 0;             // numMAns1
        double uifEmployer = 0;             // numMAns2
        double sdl = 0;                     // numMAns3
        double taxLiability = 0;            // tax liability of the period, numMAns
        double medicalCredit = 0;           // numTaxCredit
        double additionalMedicalCredit = 0; // numMTCForContri
        double totalTaxDeduction = 0;       // numTaxLiability
    };
    const Results& results() const { return r_; }

    // What the result fields show: the deduction rounded to whole rand (halves to even), the rest
    // as held (the fields show two decimals).
    struct Display {
        double allowableFundDeduction;  // numAllowableRFundDed
        double uifEmployee;             // numMAns1
        double uifEmployer;             // numMAns2
        double sdl;                     // numMAns3
        double taxLiability;            // numMAns
        double medicalCredit;           // numTaxCredit
        double additionalMedicalCredit; // numMTCForContri
        double totalTaxDeduction;       // numTaxLiability
    };
    Display display() const;

protected:
    // The steps after calculatePeriodTax, once the deduction, the tax liability and the medical
    // credit are set: UIF on the base capped at the period's limit, the skills levy, the
    // additional credit for 65 and over, and the total.
    void finishCalculation(double periodUifLimit);

    // The layout of one periodic printout.
    struct PrintForm {
        const char* table;
        const char* templateName;
        const char* previewTitle;
        const char* typeEnglish;
        const char* typeAfrikaans;
        const char* travelAfrikaans; // TravAll in Afrikaans
        bool travelSplit;            // TravOne/TravTwo (monthly) instead of RecBefNum
    };
    // The periodic windows' printout row; `periodColumns` (SDate .. EDateNum) go after RAContNum.
    PrintJob periodicPrint(const PrintForm& form, int language, const ReportRow& periodColumns) const;

    std::int16_t beneficiaries_ = 0;
    Results r_;
};

} // namespace gx
