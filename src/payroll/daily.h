#pragma once
// The daily PAYE window (frmDaily): one day's pay, a year taken as 260 paid days.
#include <optional>
#include <vector>

#include "payroll/tax_window_common.h"

namespace gx {

class DailyModel : public PeriodicTaxWindow {
public:
    static constexpr const char* kCaption = "Daily";
    static constexpr const char* kTable = "IRP5Day";
    static constexpr const char* kTemplate = "Daily.rpt";
    static constexpr const char* kPreviewTitle =
        "Daily - To export printout click on the suitcase button or goto Help";

    explicit DailyModel(SharedState& shared) : PeriodicTaxWindow(shared) {}

    // The window's input edits in screen order: silgEdit23 .. numMedAidBens.
    static const std::vector<FieldSpec>& fields();

    // Nothing is refused: always returns no message.
    std::optional<Message> calculateNow() override;

    // The medical credit for one day: twelve monthly credits spread over 260 days.
    static double dailyMedicalCredit(int members, const YearFigures& year);

    // The day's deduction, taxable travel allowance and tax (PeriodTaxCalc in older records).
    // Leaves the shared taxableIncome at the annualised income without the bonus.
    void calculatePeriodTax();

    // PeriodTaxPrint in older records. The IRP5Day row of the inputs and the last
    // calculation's results.
    PrintJob print(int language) const override;

protected:
    void setStartingValues() override { beneficiaries_ = 0; }
};

} // namespace gx
