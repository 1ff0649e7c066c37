#pragma once
// The annual PAYE window (frmAnnual): a period inside the tax year, normally the whole year,
// with the medical credit worked out month by month from a grid of beneficiary counts.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "payroll/tax_window_common.h"
#include "taxengine/annual_paye.h"

namespace gx {

class AnnualModel : public TaxWindowModel {
public:
    static constexpr const char* kCaption = "Annual";
    static constexpr const char* kTable = "IRP5Ann";
    static constexpr const char* kTemplate = "Annual.rpt";
    static constexpr const char* kPreviewTitle =
        "Annual - To export printout click on the suitcase button or goto Help";
    static constexpr int kMaxBeneficiaries = 24;
    // The refusal of a grid cell above kMaxBeneficiaries, quoting it.
    static std::string tooManyBeneficiariesText();

    explicit AnnualModel(SharedState& shared) : TaxWindowModel(shared) {}

    // The window's input edits, in screen order: silgEdit1 .. silgEdit8, dtStartDate, dtEndDate.
    static const std::vector<FieldSpec>& fields(const YearFigures& y = processYearFigures());
    // The twelve grid cells in screen order numAnnCalcBens(3) .. numAnnCalcBens(2), keyed "Mar" .. "Feb".
    static const std::vector<FieldSpec>& gridFields();
    // The two edits under the grid frame that cannot be seen: numMedAidBens and silgEdit15.
    static const std::vector<FieldSpec>& hiddenFields();
    // Control name and grid key ("Mar") of a calendar month 1..12.
    static std::string gridControl(int month);
    static const char* monthKey(int month);

    std::optional<Message> calculateNow() override;

    // ---- beneficiary grid (value changes: stored, nothing recalculated) ----
    void setBeneficiaries(int month, int count); // month 1 (January) .. 12; count 0..99
    int beneficiaries(int month) const { return monthBeneficiaries_[static_cast<std::size_t>(month - 1)]; }
    const MonthCounts& beneficiaryCounts() const { return monthBeneficiaries_; }
    // A grid cell loses the focus: above kMaxBeneficiaries it becomes kMaxBeneficiaries and the
    // message is returned.
    std::optional<Message> leaveBeneficiaryCell(int month);
    // cmdDuplicate: each cell above the maximum, in month order 1..12, becomes the maximum with its
    // own message (to be shown one by one), then the March count is copied into all twelve cells.
    // No recalculation.
    std::vector<Message> duplicate();

    // ---- dates (day numbers) ----
    // dtStartDate / dtEndDate get the focus: the start's latest date becomes the current end,
    // the end's earliest date becomes the current start.
    void focusStartDate() { startLatest_ = end_; }
    void focusEndDate() { endEarliest_ = start_; }
    // The allowed range of each date edit as last set (the window applies it to its edits).
    double startEarliest() const;                       // the year's first day
    double startLatest() const { return startLatest_; } // the end date at the start's last focus
    double endEarliest() const { return endEarliest_; } // the start date at the end's last focus
    double endLatest() const;                           // the year's last day
    // An entry in the date edit: stored when it is a date inside the edit's allowed range and
    // keeps start <= end; otherwise refused with the "Incorrect Date" message (value unchanged).
    std::optional<Message> setStartDate(double day);
    std::optional<Message> setEndDate(double day);
    std::optional<Message> enterStartDate(const std::string& text); // dd/mm/yyyy typed
    std::optional<Message> enterEndDate(const std::string& text);
    // The rejection messages of the two date edits (focus back to the edit).
    Message startDateRejected() const;
    Message endDateRejected() const;
    double startDate() const { return start_; } // day numbers
    double endDate() const { return end_; }

    // The medical aid contribution deduction of the hidden edit silgEdit15: not used in the
    // calculation, printed in MedAidBensnum.
    void setMedicalAidDeduction(std::int32_t v) { medicalAidDeduction_ = v; }
    std::int32_t medicalAidDeduction() const { return medicalAidDeduction_; }

    // Results of the last Calculate, unrounded.
    struct Results {
        double days = 0;                    // days in the period
        double fundDeduction = 0;           // allowable retirement-fund deduction
        double taxLiability = 0;            // tax liability
        double medicalCredit = 0;           // medical scheme fees tax credit (a sum of whole rand)
        double additionalMedicalCredit = 0; // additional credit, 65 and over
        double totalTaxDeduction = 0;       // total tax deduction and PAYE
    };
    const Results& results() const { return r_; }

    // What the result fields show: the fund deduction rounded to whole rand (halves to even), the
    // rest as held.
    struct Display {
        double allowableFundDeduction;  // numAllowableRFundDed
        double taxLiability;            // numMAns
        double medicalCredit;           // numTaxCredit
        double additionalMedicalCredit; // numMTCForContri
        double totalTaxDeduction;       // numTaxLiability
        double paye;                    // numAns(1)
    };
    Display display() const;

    // AnnualTaxPrint in older records. The IRP5Ann row of the inputs as held and the last
    // Calculate's results.
    PrintJob print(int language) const override;

protected:
    void setStartingValues() override;

private:
    MonthCounts monthBeneficiaries_{}; // index 0 January .. 11 December
    double start_ = 0;
    double end_ = 0;
    double startLatest_ = 0;
    double endEarliest_ = 0;
    std::int32_t medicalAidDeduction_ = 0;
    Results r_;
};

} // namespace gx
