#pragma once
// The company-car window (frmCompCar): the register of cars in the shared state, the fringe
// benefit and assessment adjustment of every car (CompCarCalc), adding, deleting and browsing,
// which controls are usable when, and the printout (CompCarPrint).
//
// The window's fields hand what they show to the car on screen: a value the program puts into
// an entry field becomes that car's record value, just as a typed one does. The model keeps what
// every control shows, so the window only mirrors it.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_spec.h"
#include "core/message.h"
#include "core/shared_state.h"
#include "store/report_store.h"

namespace gx {

class CompanyCarModel {
public:
    static constexpr const char* kCaptionStart = "Full use of Company Car : ";
    static constexpr const char* kTable = "compcar";
    static constexpr const char* kTemplate = "compcar.rpt";
    static constexpr const char* kPreviewTitle =
        "Full use of Company Car - To export printout click on the suitcase button or goto Help";
    static constexpr const char* kDateTitle = "Incorrect Date";
    static constexpr const char* kRegCaption = "lblCCRegNumber"; // "Vehicle registration number"
    static constexpr const char* kMileageTitle = "Incorrect mileage";

    // An end mileage of 0 is no reading (the total distance is typed); any other lies at or
    // above the start mileage.
    static bool mileageFits(double start, double end) { return end == 0 || end >= start; }

    explicit CompanyCarModel(SharedState& shared) : s_(shared), year_(shared.year) {}

    // The tax year the window works in, kept while it lives.
    const YearFigures& year() const { return *year_; }
    // The register needs the year's fringe-benefit rates, and a car on the SARS table its cost
    // scale: without them the calculation is refused with this message.
    std::optional<Message> yearRefusal() const;

    // The entry fields of one car (key: the command line's key within a car, control: the
    // window's control), then the register-wide numActual3802.
    static const std::vector<FieldSpec>& carFields(const YearFigures& y = processYearFigures());
    static const FieldSpec& actual3802Field();
    // numCCMonths: the days of use the dates give (shown, worked out, never typed).
    static const FieldSpec& daysField();
    // The result fields, in window order.
    static const std::vector<std::string>& resultControls();
    // Every control whose enabled state the register rules set (captions included).
    static const std::vector<std::string>& allControls();

    // Loading the window.
    void load();
    // Puts car `car` (1 .. CMVMaxNum) on screen without a calculation pass (the command line
    // starts from a register it filled itself).
    void showCar(std::int16_t car);

    // Changes from the window (typed, or clicked).
    void setText(const std::string& control, const std::string& text);
    void setNumber(const std::string& control, double value);
    void setChecked(const std::string& control, bool on);
    void setDate(const std::string& control, double dayNumber);

    // The window became the active window: Ok is usable again.
    void activated() { enable("cmdOk"); }

    // Buttons.
    void add();
    void back();
    void forward();
    // cmdDelete asks this first (Yes removes the car on screen, No keeps it).
    Message deleteQuestion() const;
    void remove(); // cmdDelete answered Yes
    void calculate(); // cmdCalculate: the single car takes Actual3802, then two passes
    // The command line in bulk (calc --lines): the caller filled cars 1 .. CMVMaxNum, Actual3802
    // and AutoSplit3802 into an empty register; car `car` goes on screen and Calculate is pressed.
    // The records and totals come out as load(), showCar(car) and calculate() leave them, but
    // what the controls would show is not kept: a register in bulk spends most of its time there.
    void calculateFilled(std::int16_t car);
    // cmdOk or the close box: empty when the window may close (after one pass).
    std::optional<Message> close();

    // Print panel: cmdPrint calculates and shows it; cmdPD / cmdVR give the printout.
    void print();
    PrintJob printDirect();
    PrintJob viewReport();
    // viewReport for a caller done with the register once it is printed (the command line):
    // the cars go into the job, which makes their rows one at a time as the store takes them,
    // so a register of thousands of cars is never held as rows, nor twice; the register is left
    // empty. The rows are those viewReport gives.
    PrintJob viewReportReleasing();
    void cancelPrint() { printPanel_ = false; }
    bool printPanelVisible() const { return printPanel_; }

    // The routines under their own names.
    void CompCarCalc();
    void PrintCalc();
    PrintJob CompCarPrint();

    // Dates: limits move when an edit gains focus; refused entries bring a message.
    void startDateFocus();
    void endDateFocus();
    void endDateFocusLost() { rw().EndDateRejected = 0; }
    double startDateMin() const { return startMin_; }
    double startDateMax() const { return startMax_; }
    double endDateMin() const { return endMin_; }
    double endDateMax() const { return endMax_; }
    Message startDateRefused(bool windowVisible);
    Message endDateRefused(bool outOfRange, bool windowVisible);
    // numEndMileage or numStartMileage was left: an end mileage below the start mileage is
    // refused (the value just left goes back to 0) with a message that focuses the field.
    std::optional<Message> mileageLeft(const std::string& control);
    // numCCMonths reported a typed value outside its range.
    Message daysOutOfRange();

    // What the window shows.
    double number(const std::string& control) const;
    std::string text(const std::string& control) const;
    bool checked(const std::string& control) const;
    double date(const std::string& control) const;
    bool enabled(const std::string& control) const;
    bool autoSplitVisible() const { return autoSplitVisible_; }
    std::string caption() const;
    // The control that should get the focus now (taken once).
    std::string takeFocus();

    const CompanyCarRegister& reg() const { return s_.vehicle.companyCar; }
    // An entry changed since the last calculation pass: the results are shown blank.
    bool resultsStale() const { return stale_; }

private:
    CompanyCarRegister& rw() { return s_.vehicle.companyCar; }
    CompanyCarRecord& current() { return rw().cars[static_cast<std::size_t>(rw().CurrentCar)]; }

    // The program puts a value into a control; entry fields hand it to the car on screen.
    void show(std::string_view control, double value);
    void showText(std::string_view control, const std::string& text);
    void showChecked(std::string_view control, bool on);
    void showRecord(std::size_t index);
    void showTotals();
    void showBlankResults();
    void regNumberRule();

    void move(int step); // cmdBack (-1) and cmdForward (+1)
    void setAll(bool on);
    void enable(std::string_view control, bool on = true);

    // The figures of one car after its days and distance (through the period amounts when
    // `periods`); daysOfAllCars divides the code 3802 total among the cars.
    void computeCar(std::size_t i, double daysOfAllCars, bool periods);
    // One calculation pass over the records (CompCarCalc without what it shows); the totals.
    void passCars();
    void sumTotals();

    SharedState& s_;
    YearPtr year_;
    // What each control shows (or whether it is enabled), by control name. The window's own
    // controls (allControls()) have fixed places, so that showing a value, which a calculation
    // does some eighty times, neither allocates nor walks a tree; any other name a caller uses
    // is kept beside them.
    template <class T>
    struct Shown {
        struct Slot {
            T value{};
            bool set = false;
        };
        std::vector<Slot> places;
        std::map<std::string, T, std::less<>> other;
        const T* find(std::string_view control) const;
        T& operator[](std::string_view control);
        void clear();
    };
    Shown<double> numbers_;
    Shown<std::string> texts_;
    Shown<bool> checks_;
    bool allEnabled_ = false;
    Shown<bool> enabledOverride_;
    bool autoSplitVisible_ = false;
    bool printPanel_ = false;
    bool stale_ = false;
    std::string focus_;
    double startMin_ = 0, startMax_ = 0, endMin_ = 0, endMax_ = 0;
};

} // namespace gx
