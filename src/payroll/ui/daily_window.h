#pragma once
// The daily PAYE window (frmDaily): the window shows what gx::DailyModel holds and hands it
// every entry and click.
#include "payroll/daily.h"
#include "payroll/ui/tax_window_base.h"

namespace gx::ui {

class NumberEdit;

class DailyWindow : public TaxWindowBase {
    Q_OBJECT
public:
    explicit DailyWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmDaily";

    const gx::DailyModel& dailyModel() const { return model_; }

protected:
    gx::TaxWindowModel& model() override { return model_; }
    void showInputs() override;
    void showResults() override;

private:
    gx::DailyModel model_;
    NumberEdit* beneficiaries_ = nullptr; // numMedAidBens
    PeriodicResults results_;
};

} // namespace gx::ui
