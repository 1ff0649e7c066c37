#pragma once
// The travel allowance window: the deduction against a car allowance by the
// deemed-cost method (the vehicle cost scale) or the actual-cost method (the business share of
// the costs), never above the allowance. Its values live in the shared state and outlive the
// window; the two dates start again at the whole tax year whenever the window opens.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/field_spec.h"
#include "core/message.h"
#include "core/print_choice.h"
#include "core/shared_state.h"
#include "store/report_store.h"

namespace gx {

// The kilometre split: total = closing - opening km, then business and private km.
struct KmSplit {
    double total = 0;
    double business = 0;
    double privateKm = 0;
};

// The largest multiple of 0.01 not above x.
double trunc2(double x);

// The split in its five ordered rules, for `days` days of a year of `yearDays` days and a
// log-book figure (0: none).
KmSplit kilometreSplit(double close, double open, double days, double businessIn, double yearDays);

class CarAllowanceModel {
public:
    static constexpr const char* kCaption = "Travel Allowance";
    static constexpr const char* kTable = "traveldeduction";
    static constexpr const char* kTemplateRecord = "caeprk.rpt";
    static constexpr const char* kTemplateDeemed = "caepnrk.rpt";
    static constexpr const char* kPreviewTitle =
        "Car Allowance - To export printout click on the suitcase button or goto Help";
    static constexpr const char* kDateTitle = "Incorrect Date";
    static constexpr double kNoCap = 9999999.97;

    explicit CarAllowanceModel(SharedState& shared) : s_(shared), year_(shared.year) {}

    // The tax year the window works in, kept while it lives.
    const YearFigures& year() const { return *year_; }
    // The deemed-cost method needs the year's vehicle cost scale: without it the calculation
    // is refused with this message (the fields stay at 0).
    std::optional<Message> yearRefusal() const;

    // Text1, the options, silgEdit1 .. silgEdit11, the dates, Check1 and Check2, in the order of
    // the command line's keys.
    static const std::vector<FieldSpec>& fields(const YearFigures& y = processYearFigures());
    static const FieldSpec& daysField(); // silgEdit12

    // Opening the window: the whole tax year, the stored values, the layout, one calculation.
    void load();

    // Option3 (No) / Option4 (Yes): the layout only, no calculation.
    void setRecordKept(bool kept);
    void setCarName(const std::string& name) { v().carName = name; }
    // silgEdit1 .. silgEdit11: stored as typed.
    std::optional<Message> setNumber(const std::string& control, double value);
    // The field is left (or the command line has set it): a wear-and-tear amount beside a lease
    // amount (or the other way round) is refused with the "Single Payment" message and the
    // field left goes back to 0.
    std::optional<Message> leaveNumber(const std::string& control);
    void setDate(const std::string& control, double dayNumber);
    // Check1 / Check2: stored, then recalculated.
    void setInclude(const std::string& control, bool on);

    // Recalculation (cmdCalculate, Enter, cmdOk, closing, cmdPrint).
    void calculate();
    // An amount or date changed since the last calculation: the results are shown blank.
    bool resultsStale() const { return stale_; }
    // Enter anywhere: recalculates and sends the focus to cmdOk.
    void enter();
    void close() { calculate(); }

    // Esc puts back the value a field had when it gained the focus.
    void focusGained(const std::string& control);
    // The control restored, or empty when Esc does nothing for the focused control.
    std::optional<Message> escape(std::string* restored = nullptr);

    // Print panel.
    void print();
    PrintJob printDirect(const std::string& employeeName);
    PrintJob viewReport(const std::string& employeeName);
    void cancelPrint() { printChoice_.hide(); }
    bool printPanelVisible() const { return printChoice_.visible(); }
    // The printout of the last calculation: the pane the record-kept choice shows.
    PrintJob printJob(const std::string& employeeName) const;

    // Dates.
    void startDateFocus() { startMax_ = endDate_; }
    void endDateFocus() { endMin_ = startDate_; }
    double startDateMin() const { return startMin_; }
    double startDateMax() const { return startMax_; }
    double endDateMin() const { return endMin_; }
    double endDateMax() const { return endMax_; }
    Message startDateRefused(bool windowVisible);
    Message endDateRefused(bool windowVisible);

    // What the window shows.
    const CarAllowanceValues& values() const { return s_.vehicle.carAllowance; }
    double startDate() const { return startDate_; }
    double endDate() const { return endDate_; }
    double number(const std::string& control) const; // silgEdit1 .. silgEdit12
    bool enabled(const std::string& control) const;
    bool deemedPaneVisible() const { return values().recordKept == 0; }
    bool coverVisible() const { return values().recordKept == 1; } // silgEdit14
    // The rate as shown and printed: one decimal, halves to even.
    static double shownRate(double rate);
    std::string takeFocus();

private:
    CarAllowanceValues& v() { return s_.vehicle.carAllowance; }
    double* slot(const std::string& control);
    void layout();
    void deemedCost();
    void actualCost();

    SharedState& s_;
    YearPtr year_;
    double startDate_ = 0;
    double endDate_ = 0;
    double startMin_ = 0, startMax_ = 0, endMin_ = 0, endMax_ = 0;
    std::map<std::string, bool> enabled_;
    PrintChoice printChoice_;
    std::string focus_;
    std::string focused_;      // the control that has the focus
    double focusValue_ = 0;    // its value when it got the focus
    std::string focusText_;    // Text1's text when it got the focus
    bool stale_ = false;
};

} // namespace gx
