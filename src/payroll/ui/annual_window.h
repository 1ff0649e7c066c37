#pragma once
// The annual PAYE window (frmAnnual). The window shows what gx::AnnualModel holds and hands it
// every entry and click; the beneficiary grid, the moving date limits and the messages are the
// model's.
#include <array>

#include "payroll/annual.h"
#include "payroll/ui/tax_window_base.h"

namespace gx::ui {

class DateEdit;
class IntegerEdit;
class NumberEdit;
class ResultField;

class AnnualWindow : public TaxWindowBase {
    Q_OBJECT
public:
    explicit AnnualWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmAnnual";

    const gx::AnnualModel& annualModel() const { return model_; }

protected:
    gx::TaxWindowModel& model() override { return model_; }
    void showInputs() override;
    void showResults() override;

private:
    QWidget* buildGrid();
    void showGrid();
    void leaveCell(int month);

    gx::AnnualModel model_;
    DateEdit* start_ = nullptr;
    DateEdit* end_ = nullptr;
    IntegerEdit* hiddenBeneficiaries_ = nullptr; // numMedAidBens
    IntegerEdit* medicalAidDeduction_ = nullptr; // silgEdit15
    std::array<NumberEdit*, 12> cells_{}; // by calendar month, index 0 January
    ResultField* deduction_ = nullptr;    // numAllowableRFundDed
    ResultField* taxLiability_ = nullptr; // numMAns
    ResultField* credit_ = nullptr;       // numTaxCredit
    ResultField* additional_ = nullptr;   // numMTCForContri
    ResultField* total_ = nullptr;        // numTaxLiability
    ResultField* paye_ = nullptr;         // numAns(1)
};

} // namespace gx::ui
