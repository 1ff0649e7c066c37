#pragma once
// The company-car window: the register of cars in the shared state, the fringe benefit and
// assessment adjustment of every car (calculateRegister), adding, deleting and browsing, which
// controls are usable when, and the printout (printJob). The benefit rule of one car is in
// company_car_benefit.h; the printout's row in company_car_print.cpp.
//
// The window's fields hand what they show to the car on screen: a value the program puts into
// an entry field becomes that car's record value, just as a typed one does. The model keeps what
// every control shows (CompanyCarScreen), so the window only mirrors it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/field_spec.h"
#include "core/message.h"
#include "core/print_choice.h"
#include "core/shared_state.h"
#include "store/report_store.h"
#include "vehicle/company_car_benefit.h"

namespace gx {

// Every control of the company-car window the model keeps a state for, in the order
// CompanyCarModel::allControls() lists their names.
enum class CompanyCarControl : std::uint8_t {
    // One car's entry fields (CompanyCarModel::carFields()).
    Registration,
    Make,
    Model,
    YearOfManufacture,
    Price,
    MaintenancePlan,
    StartDate,
    EndDate,
    EndMileage,
    StartMileage,
    TotalDistance,
    BusinessDistance,
    LogBook,
    SarsFuelTable,
    EmployeeFuelCost,
    FuelReimbursedByEmployer,
    EmployeeInsurance,
    EmployeeLicence,
    EmployeeMaintenance,
    Code3802Share,
    // The register's own.
    Actual3802,
    AutoSplit3802,
    // The results (CompanyCarModel::resultControls()).
    DaysOfUse,
    PrivateDistance,
    TaxableBenefit,
    TaxableBenefitTotal,
    ExpensesClaim,
    TaxableIncomeAdjustment,
    SarsDeductionClaim,
    TotalAdjustment,
    TotalSarsClaim,
    FuelComponent,
    FuelClaim,
    AdditionalExpenses,
    Irp5Code3802,
    Monthly80,
    Monthly20,
    Fortnightly80,
    Fortnightly20,
    Weekly80,
    Weekly20,
    // Buttons and the registration number's caption: an enabled state only.
    Ok,
    Back,
    Add,
    Delete,
    Forward,
    Calculate,
    Print,
    RegistrationCaption,
    Count
};

// What the company-car window shows: one member per control, and whether each is usable.
struct CompanyCarScreen {
    std::string registration; // txtCCRegNumber
    std::string make;
    std::string model;
    std::string yearOfManufacture;
    double price = 0;
    bool maintenancePlan = false;
    double startDate = 0; // dates as day numbers
    double endDate = 0;
    double endMileage = 0;
    double startMileage = 0;
    double totalDistance = 0;
    double businessDistance = 0;
    bool logBook = false;
    bool sarsFuelTable = false;
    double employeeFuelCost = 0;
    double fuelReimbursedByEmployer = 0;
    double employeeInsurance = 0;
    double employeeLicence = 0;
    double employeeMaintenance = 0;
    double code3802Share = 0;

    double actual3802 = 0;
    bool autoSplit3802 = false;

    double daysOfUse = 0;
    double privateDistance = 0;
    double taxableBenefit = 0;
    double taxableBenefitTotal = 0; // the same figure again, in the totals column
    double expensesClaim = 0;
    double taxableIncomeAdjustment = 0;
    double sarsDeductionClaim = 0;
    double totalAdjustment = 0;
    double totalSarsClaim = 0;
    double fuelComponent = 0;
    double fuelClaim = 0;
    double additionalExpenses = 0;
    double irp5Code3802 = 0;
    double monthly80 = 0;
    double monthly20 = 0;
    double fortnightly80 = 0;
    double fortnightly20 = 0;
    double weekly80 = 0;
    double weekly20 = 0;

    std::array<bool, static_cast<std::size_t>(CompanyCarControl::Count)> enabled{};
    // A name the window asks about that is none of the controls above.
    bool othersEnabled = false;
};

class CompanyCarModel {
public:
    static constexpr const char* kCaptionStart = "Full use of Company Car : ";
    static constexpr const char* kTable = "compcar";
    static constexpr const char* kHeadTable = "compcarhead"; // the printout's heading, one row
    static constexpr const char* kTemplate = "compcar.rpt";
    static constexpr const char* kPreviewTitle =
        "Full use of Company Car - To export printout click on the suitcase button or goto Help";
    static constexpr const char* kDateTitle = "Incorrect Date";
    static constexpr const char* kRegCaption = "lblCCRegNumber"; // "Vehicle registration number"
    static constexpr const char* kMileageTitle = "Incorrect mileage";

    // An end mileage of 0 is no reading (the total distance is typed); any other lies at or
    // above the start mileage.
    static bool mileageFits(double start, double end) { return gx::mileageFits(start, end); }

    explicit CompanyCarModel(SharedState& shared) : s_(shared), year_(shared.year) {}

    // The tax year the window works in, kept while it lives.
    const YearFigures& year() const { return *year_; }
    // The register needs the year's fringe-benefit rates, and a car on the SARS table its cost
    // scale: without them the calculation is refused with this message.
    std::optional<Message> yearRefusal() const;
    // The register outlives the window: one typed in another year keeps that year's dates when
    // the window is opened again in this one. A car whose dates are not inside this year is
    // refused (as the command line refuses such a date): no figure is worked out or printed for
    // the register, and Calculate and Print bring this message. Empty when every car fits.
    std::optional<Message> datesRefusal() const;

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
    // Puts car `car` (1 .. carCount) on screen without a calculation pass (the command line
    // starts from a register it filled itself).
    void showCar(std::int16_t car);

    // Changes from the window (typed, or clicked).
    void setText(const std::string& control, const std::string& text);
    void setNumber(const std::string& control, double value);
    void setChecked(const std::string& control, bool on);
    void setDate(const std::string& control, double dayNumber);

    // The window became the active window: Ok is usable again.
    void activated() { enable(CompanyCarControl::Ok); }

    // Buttons.
    void add();
    void back();
    void forward();
    // cmdDelete asks this first (Yes removes the car on screen, No keeps it).
    Message deleteQuestion() const;
    void remove(); // cmdDelete answered Yes
    void calculate(); // cmdCalculate: a single car takes actual3802, then two passes
    // The command line in bulk (calc --lines): the caller filled cars 1 .. carCount, actual3802
    // and autoSplit3802 into an empty register; car `car` goes on screen and Calculate is pressed.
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
    void cancelPrint() { printChoice_.hide(); }
    bool printPanelVisible() const { return printChoice_.visible(); }

    // One calculation pass over the register that shows the car on screen (cmdCalculate runs
    // two; adding, browsing and closing one).
    void calculateRegister();
    // The pass before a printout: the figures the rows print. The period amounts are left as
    // the last calculateRegister() worked them out.
    void calculateForPrint();
    // The printout of every car, after calculateForPrint().
    PrintJob printJob();

    // Dates: limits move when an edit gains focus; refused entries bring a message.
    void startDateFocus();
    void endDateFocus();
    void endDateFocusLost() { rw().endDateRejected = 0; }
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

    // What the window shows, by control name (the window's boundary; names resolve through
    // one table of the controls above). A name that is no control of its kind reads as 0, empty
    // or unticked.
    const CompanyCarScreen& screen() const { return screen_; }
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
    CompanyCarRecord& current() { return rw().cars[static_cast<std::size_t>(rw().currentCar)]; }

    // The program puts a value into a control; entry fields hand it to the car on screen.
    void show(CompanyCarControl control, double value);
    void showText(CompanyCarControl control, const std::string& text);
    void showChecked(CompanyCarControl control, bool on);
    void showRecord(std::size_t index);
    void showTotals();
    void showBlankResults();
    void showZeroResults(); // every result but the two totals
    void regNumberRule();

    void move(int step); // cmdBack (-1) and cmdForward (+1)
    void setAll(bool on);
    void enable(CompanyCarControl control, bool on = true);

    // The figures of one car after its days and distance (through the period amounts when
    // `periods`); daysOfAllCars divides the code 3802 total among the cars.
    void computeCar(std::size_t i, double daysOfAllCars, bool periods);
    // One calculation pass over the records (calculateRegister without what it shows); the totals.
    void passCars();
    void sumTotals();

    SharedState& s_;
    YearPtr year_;
    CompanyCarScreen screen_;
    bool autoSplitVisible_ = false;
    PrintChoice printChoice_;
    bool stale_ = false;
    std::string focus_;
    double startMin_ = 0, startMax_ = 0, endMin_ = 0, endMax_ = 0;
};

} // namespace gx
