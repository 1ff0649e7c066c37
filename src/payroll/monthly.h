#pragma once
// The monthly PAYE window (frmMonthly): one calendar month of the tax year, or part of one,
// with UIF, the skills levy and the medical credits.
#include <optional>
#include <string>
#include <vector>

#include "payroll/tax_window_common.h"

namespace gx {

class MonthlyModel : public PeriodicTaxWindow {
public:
    static constexpr const char* kCaption = "Monthly";
    static constexpr const char* kTable = "IRP5Mon";
    static constexpr const char* kTemplate = "Monthly.rpt";
    static constexpr const char* kPreviewTitle =
        "Monthly - To export printout click on the suitcase button or goto Help";

    explicit MonthlyModel(SharedState& shared) : PeriodicTaxWindow(shared) {}

    // The window's input edits in screen order: silgEdit9 .. numMedAidBens, dtMStartDate, dtMEndDate.
    static const std::vector<FieldSpec>& fields(const YearFigures& y = processYearFigures());

    // Refuses start and end in different months, or a start day after the end day.
    std::optional<Message> calculateNow() override;

    // ---- dates (day numbers); the edits accept the year's first to its last day ----
    // An entry in the date edit: stored when it is a date in the range, else refused with the
    // "Incorrect Date" message (value unchanged, focus back to the edit).
    std::optional<Message> setStartDate(double day);
    std::optional<Message> setEndDate(double day);
    std::optional<Message> enterStartDate(const std::string& text); // dd/mm/yyyy typed
    std::optional<Message> enterEndDate(const std::string& text);
    Message startDateRejected() const;
    Message endDateRejected() const; // names the start date's text
    double startDate() const { return start_; }
    double endDate() const { return end_; }

    // What the periodic result fields show plus numMTAAns, the taxable travel allowance rounded
    // to whole rand (halves to even).
    double taxableTravelAllowanceShown() const;
    // Days worked in the month of the last calculation.
    double daysWorked() const { return daysWorked_; }

    // The results of calculatePeriodTax.
    struct PeriodTax {
        double fundDeduction = 0; // allowable retirement-fund deduction (capped at the year's cap / 12)
        double taxableTravel = 0; // taxable travel allowance
        double days = 0;          // days worked
        double taxLiability = 0;  // the month's tax liability
    };
    // The month's deduction and tax (PeriodTaxCalc in older records). Leaves the shared
    // taxableIncome at the annualised income without the bonus.
    PeriodTax calculatePeriodTax();

    // PeriodTaxPrint in older records. The IRP5Mon row of the inputs and the last
    // calculation's results.
    PrintJob print(int language) const override;

protected:
    void setStartingValues() override;

private:
    double start_ = 0;
    double end_ = 0;
    double daysWorked_ = 0;
};

} // namespace gx
