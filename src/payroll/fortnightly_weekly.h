#pragma once
// The fortnightly (frmFortNight) and weekly (frmWeekly) PAYE windows: one design, one code
// path, told apart only by the constants of their PayPeriodForm. Part of a pay period is given
// by two day counts, "Normal" and "This", instead of dates.
#include <optional>
#include <string>
#include <vector>

#include "payroll/tax_window_common.h"

namespace gx {

enum class PayPeriod { Fortnightly, Weekly };

// Everything in which the two windows differ.
struct PayPeriodForm {
    const char* caption;         // window caption
    int periodsPerYear;          // annualising, regular tax, DRF cap, UIF limit
    int creditDivisor;           // the period's share of the monthly medical credit
    int dayDigits;               // digits of silgEdit21 / silgEdit22
    int maxDays;                 // their maximum, also their starting value
    const char* normalCaption;   // silgEdit21's caption, also the SDate label in English
    const char* thisCaption;     // silgEdit22's caption, also the EDate label in English
    const char* normalAfrikaans; // SDate label in Afrikaans
    const char* thisAfrikaans;   // EDate label in Afrikaans
    const char* daysMessage;     // "This" days above "Normal" days
    const char* noDaysMessage;   // "This" days of 0
    const char* typeEnglish;     // TypeAM
    const char* typeAfrikaans;
    const char* templateName;
    const char* previewTitle;
};

class FortnightlyWeeklyModel : public PeriodicTaxWindow {
public:
    static constexpr const char* kTable = "IRP5Week"; // shared by both printouts
    static constexpr const char* kDaysTitle = "Incorrect Number of Days";

    // The constants of a period's window.
    static const PayPeriodForm& form(PayPeriod period);
    // The window's input edits in screen order: silgEdit14 .. numMedAidBens, silgEdit21, silgEdit22.
    static const std::vector<FieldSpec>& fields(PayPeriod period);

    // frmFortNight or frmWeekly, working in the given shared state.
    FortnightlyWeeklyModel(SharedState& shared, PayPeriod period)
        : PeriodicTaxWindow(shared), period_(period), form_(form(period)) {}

    PayPeriod period() const { return period_; }              // which window this is
    const PayPeriodForm& periodForm() const { return form_; } // its constants and captions

    // Refuses "This" days above "Normal" days, and "This" days of 0 (focus as the message says).
    std::optional<Message> calculateNow() override;

    // silgEdit21 "Normal ..." and silgEdit22 "This ..." days, 0..maxDays.
    void setNormalDays(int days);
    void setThisDays(int days);
    int normalDays() const { return normalDays_; }
    int thisDays() const { return thisDays_; }

    // The period's deduction and tax (PeriodTaxCalc in older records). Needs at least one "This"
    // day and no more than the "Normal" days. Leaves the shared taxableIncome at the annualised
    // income without the bonus.
    void calculatePeriodTax();

    // PeriodTaxPrint in older records. The IRP5Week row of the inputs and the last
    // calculation's results.
    PrintJob print(int language) const override;

protected:
    void setStartingValues() override;

private:
    PayPeriod period_;
    const PayPeriodForm& form_;
    std::int16_t normalDays_ = 0;
    std::int16_t thisDays_ = 0;
};

} // namespace gx
