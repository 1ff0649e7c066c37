#pragma once
// The monthly PAYE window (frmMonthly): the window shows what gx::MonthlyModel holds and hands
// it every entry and click.
#include "payroll/monthly.h"
#include "payroll/ui/tax_window_base.h"

namespace gx::ui {

class DateEdit;
class NumberEdit;
class ResultField;

class MonthlyWindow : public TaxWindowBase {
    Q_OBJECT
public:
    explicit MonthlyWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmMonthly";

    const gx::MonthlyModel& monthlyModel() const { return model_; }

protected:
    gx::TaxWindowModel& model() override { return model_; }
    void showInputs() override;
    void showResults() override;

private:
    gx::MonthlyModel model_;
    NumberEdit* beneficiaries_ = nullptr;  // numMedAidBens
    DateEdit* start_ = nullptr;            // dtMStartDate
    DateEdit* end_ = nullptr;              // dtMEndDate
    ResultField* taxableTravel_ = nullptr; // numMTAAns
    PeriodicResults results_;
};

} // namespace gx::ui
