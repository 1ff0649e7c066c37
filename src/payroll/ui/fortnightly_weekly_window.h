#pragma once
// The fortnightly (frmFortNight) and weekly (frmWeekly) PAYE windows: one window, told apart by
// the pay period its gx::FortnightlyWeeklyModel is made for (caption, day counts, messages,
// printout all come from the model's constants).
#include <functional>

#include "payroll/fortnightly_weekly.h"
#include "payroll/ui/tax_window_base.h"

namespace gx::ui {

class NumberEdit;

class FortnightlyWeeklyWindow : public TaxWindowBase {
    Q_OBJECT
public:
    FortnightlyWeeklyWindow(gx::SharedState& shared, gx::PayPeriod period, QWidget* parent = nullptr);

    static constexpr const char* kFortnightlyName = "frmFortNight";
    static constexpr const char* kWeeklyName = "frmWeekly";
    static const char* objectNameFor(gx::PayPeriod period);

    // What the window factory calls to open the window of one pay period.
    static std::function<QWidget*(gx::SharedState&, QWidget*)> creator(gx::PayPeriod period);

    const gx::FortnightlyWeeklyModel& periodModel() const { return model_; }

protected:
    gx::TaxWindowModel& model() override { return model_; }
    void showInputs() override;
    void showResults() override;

private:
    gx::FortnightlyWeeklyModel model_;
    NumberEdit* beneficiaries_ = nullptr; // numMedAidBens
    NumberEdit* normalDays_ = nullptr;    // silgEdit21
    NumberEdit* thisDays_ = nullptr;      // silgEdit22
    PeriodicResults results_;
};

} // namespace gx::ui
