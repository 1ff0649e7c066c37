#pragma once
// RozuzEze (frmDaroRud): the breakdown of the annual tax on one taxable income. Its inputs and
// results live in the shared state, so the window itself holds nothing; the income is the
// tax table's own taxableIncome, which every tax calculator also sets.
#include <optional>
#include <vector>

#include "core/field_spec.h"
#include "core/print_choice.h"
#include "store/report_store.h"
#include "core/shared_state.h"

namespace gx {

class RozuzEzeModel {
public:
    static constexpr const char* kCaption = "RozuzEze";
    static constexpr const char* kTable = "darorud";
    static constexpr const char* kTemplate = "kwiktep.rpt";
    static constexpr const char* kPreviewTitle =
        "RozuzEze - To export printout click on the suitcase button or goto Help";

    explicit RozuzEzeModel(SharedState& shared) : s_(shared), year_(shared.year) {}

    // The tax year the window works in, kept while it lives.
    const YearFigures& year() const { return *year_; }

    // sidbEdit1(0) taxableIncome, sidbEdit1(1) age.
    static const std::vector<FieldSpec>& fields();

    // Value changes: stored, nothing recalculated.
    void setTaxableIncome(double income);
    void setAge(double age);  // rounded to a whole number, halves to even

    // Calculate.
    void calculate();
    // The window became the active child window: Calculate, so that it shows the income another
    // calculator left in the tax table; but an income of 0 has no tax to break down (its
    // "average rate" would be the first band's rate on nothing), so the window opened empty, or
    // left at 0 by another calculator, shows its results blank until a Calculate asks for them.
    // Results already worked out on 0 stay shown.
    void activated();
    // An input changed since the last Calculate: the results are shown blank, never printed.
    bool resultsStale() const { return stale_; }

    // The ten shown values, in the order of the window (sidbEdit1(0) .. sidbEdit1(9)).
    struct Display {
        double taxableIncome;
        double age;
        double bandBase;
        double bandRate;
        double taxAboveLower;
        double totalTax;
        double rebate;
        double taxCommitment;
        double averageRateBefore;
        double averageRateAfter;
    };
    Display display() const;

    // Print panel (Frame1).
    bool printPanelVisible() const { return printChoice_.visible(); }
    void showPrintPanel() { printChoice_.show(); }
    // cmdPrint: Calculate, then the panel, so the page matches the inputs beside it.
    void openPrintPanel() {
        calculate();
        printChoice_.show();
    }
    void hidePrintPanel() { printChoice_.hide(); }
    // cmdPD / cmdVR: set printDestination (1 printer, 0 preview), hide the panel, and return the
    // printout (the darorud row and the template) for the runner; nothing (an empty job) while
    // the results are out of date.
    PrintJob printDirect();
    PrintJob viewReport();
    // The darorud row of the last calculation (DaroRudPrint in older records).
    PrintJob printout() const;

private:
    SharedState& s_;
    YearPtr year_;
    PrintChoice printChoice_;
    bool stale_ = true;                  // nothing worked out in this window yet
    std::optional<double> calculatedOn_; // the income of this window's last Calculate
};

}  // namespace gx
