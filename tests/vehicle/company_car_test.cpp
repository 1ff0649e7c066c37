// The company-car register as the window works it: adding, deleting, browsing, which controls
// are usable, the caption, closing, and the rows of its printout.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/shared_state.h"
#include "store/report_store.h"
#include "taxengine/tax_year.h"
#include "vehicle/company_car.h"

namespace {

using gx::CompanyCarModel;

// The model works on the shared state, so shared is declared first and exists before the model is
// built. Tests act through the model and check the register behind it through r().
struct Register {
    gx::SharedState shared;
    CompanyCarModel model{shared};
    Register() { model.load(); }

    // Add, then type a registration number and a price, as a user does.
    void addCar(const std::string& reg, double price, double distance = 0) {
        // add() puts the new car on screen, and the setters after it write to that car. The
        // registration number goes first because the price box is not usable until the car has
        // one.
        model.add();
        model.setText("txtCCRegNumber", reg);
        model.setNumber("numCCPrice", price);
        model.setNumber("numTotalDistance", distance);
    }
    const gx::CompanyCarRegister& r() const { return shared.vehicle.companyCar; }
};

// Only these controls are usable (everything else disabled).
void expectOnlyEnabled(const CompanyCarModel& m, const std::set<std::string>& usable) {
    // Compares both ways: a listed control that is disabled fails, and so does an unlisted one
    // that is enabled.
    for (const auto& c : CompanyCarModel::allControls())
        EXPECT_EQ(m.enabled(c), usable.count(c) == 1) << c;
}

// Cars are numbered from 1 and cars[0] is the blank record behind an empty screen, hence the
// caption 0 of 0 before the first add.
TEST(CompanyCarRegister, AddOnAnEmptyRegisterCreatesCarOneAwaitingItsNumber) {
    Register t;
    EXPECT_EQ(t.model.caption(), "Full use of Company Car :  Vehicle number 0 of 0");
    t.model.add();
    EXPECT_EQ(t.r().carCount, 1);
    EXPECT_EQ(t.r().currentCar, 1);
    EXPECT_EQ(t.model.caption(), "Full use of Company Car :  Vehicle number 1 of 1");
    expectOnlyEnabled(t.model, {"txtCCRegNumber", CompanyCarModel::kRegCaption, "cmdAdd", "cmdOk", "cmdDelete"});
    EXPECT_EQ(t.model.takeFocus(), "txtCCRegNumber");
    // A new car starts with the whole tax year as its period.
    EXPECT_EQ(t.r().cars[1].startDate, gx::taxyear::kFirstDay);
    EXPECT_EQ(t.r().cars[1].endDate, gx::taxyear::kLastDay);
    EXPECT_FALSE(t.model.autoSplitVisible());

    // The number unlocks the figures and Calculate. Back and Forward stay off because there is no
    // second car to move to.
    t.model.setText("txtCCRegNumber", "CA 123");
    EXPECT_TRUE(t.model.enabled("numCCPrice"));
    EXPECT_TRUE(t.model.enabled("cmdCalculate"));
    EXPECT_FALSE(t.model.enabled("cmdBack"));
    EXPECT_FALSE(t.model.enabled("cmdForward"));

    // Clearing the number of the only car leaves the box, Add and Ok.
    t.model.setText("txtCCRegNumber", "");
    // Delete was usable just after add() with the same blank number but is not here, so the usable
    // set depends on how the number came to be blank.
    expectOnlyEnabled(t.model, {"txtCCRegNumber", CompanyCarModel::kRegCaption, "cmdAdd", "cmdOk"});
}

// A car without a number blocks the next add, which keeps blank cars from piling up in the
// register.
TEST(CompanyCarRegister, AddIsRefusedWhileTheCarOnScreenHasNoNumber) {
    Register t;
    t.addCar("A1", 100000);
    t.model.add();
    ASSERT_EQ(t.r().carCount, 2);
    t.model.add(); // car 2 of 2 still has no number
    EXPECT_EQ(t.r().carCount, 2);
    EXPECT_EQ(t.r().currentCar, 2);
    // A second car turns the split on and shows its box.
    EXPECT_TRUE(t.model.autoSplitVisible());
    EXPECT_EQ(t.r().autoSplit3802, 1);
    // With more cars and no number: Delete and the number box only.
    t.model.setText("txtCCRegNumber", "X");
    // A number is typed and then cleared to reach the cleared state. The outcome is the reverse of
    // the single car's: Delete stays usable while Add and Ok do not.
    t.model.setText("txtCCRegNumber", "");
    expectOnlyEnabled(t.model, {"txtCCRegNumber", CompanyCarModel::kRegCaption, "cmdDelete"});
}

// The car count is a 16-bit signed number, so 32767 is the last value it can hold and one more add
// would overflow it.
TEST(CompanyCarRegister, AFullRegisterTakesNoFurtherCar) {
    Register t;
    t.addCar("A1", 100000, 1000);
    auto& r = t.shared.vehicle.companyCar;
    // The vectors need one entry more than the count because index 0 is the blank record. The
    // copies carry car 1's number, so a missing number cannot be what refuses the add.
    r.cars.resize(32768, r.cars[1]);
    r.derived.resize(32768);
    r.carCount = 32767;
    t.model.add();
    EXPECT_EQ(r.carCount, 32767);
    EXPECT_EQ(r.currentCar, 1);
}

// Forward from the last car goes to the first, and back from the first goes to the last. The text
// and price checks show that the controls are refilled from the record moved to.
TEST(CompanyCarRegister, BackAndForwardWrapAround) {
    Register t;
    t.addCar("A1", 100000, 1000);
    t.addCar("B2", 200000, 1000);
    t.addCar("C3", 300000, 1000);
    ASSERT_EQ(t.r().currentCar, 3);
    t.model.forward();
    EXPECT_EQ(t.r().currentCar, 1);
    EXPECT_EQ(t.model.text("txtCCRegNumber"), "A1");
    t.model.back();
    EXPECT_EQ(t.r().currentCar, 3);
    EXPECT_EQ(t.model.text("txtCCRegNumber"), "C3");
    EXPECT_EQ(t.model.number("numCCPrice"), 300000);
    t.model.back();
    EXPECT_EQ(t.model.text("txtCCRegNumber"), "B2");
    EXPECT_EQ(t.model.caption(), "Full use of Company Car :  Vehicle number 2 of 3");
    for (const char* c : {"cmdBack", "cmdForward", "cmdOk", "cmdAdd", "cmdDelete", "cmdCalculate"})
        EXPECT_TRUE(t.model.enabled(c)) << c;
}

// With no cars there is nothing to wrap to: the position must stay 0 and not become 1, which would
// point past the only record.
TEST(CompanyCarRegister, BackAndForwardOnAnEmptyRegisterStayOnTheBlankRecord) {
    Register t;
    t.model.forward();
    t.model.back();
    EXPECT_EQ(t.r().currentCar, 0);
    EXPECT_EQ(t.r().carCount, 0);
    EXPECT_EQ(t.model.caption(), "Full use of Company Car :  Vehicle number 0 of 0");
}

// Later records close the gap so that numbers stay 1 to carCount. The price is checked along with
// the registration to show that the record's figures moved too.
TEST(CompanyCarRegister, DeletingCarTwoOfThreeMovesCarThreeDown) {
    Register t;
    t.addCar("A1", 100000, 1000);
    t.addCar("B2", 200000, 1000);
    t.addCar("C3", 300000, 1000);
    t.model.back();
    ASSERT_EQ(t.r().currentCar, 2);
    t.model.remove();
    EXPECT_EQ(t.r().carCount, 2);
    EXPECT_EQ(t.r().currentCar, 1);
    EXPECT_EQ(t.r().cars[1].registration, "A1");
    EXPECT_EQ(t.r().cars[2].registration, "C3");
    EXPECT_EQ(t.r().cars[2].price, 300000);
    EXPECT_EQ(t.model.text("txtCCRegNumber"), "A1");
    EXPECT_EQ(t.model.caption(), "Full use of Company Car :  Vehicle number 1 of 2");
    EXPECT_TRUE(t.model.autoSplitVisible());
}

// The box's visibility follows the number of cars, while the switch in the register keeps its
// value.
TEST(CompanyCarRegister, DeletingDownToOneCarHidesTheSplitBoxButKeepsTheSplit) {
    Register t;
    t.model.setNumber("numActual3802", 36600);
    t.addCar("A1", 200000, 1000);
    t.addCar("B2", 200000, 1000);
    // This changes B2, the car on screen, to 265 days. Before the delete A1 therefore has 365 of
    // 630 days, about 21204.76 of the 36600; afterwards it has 365 of 365.
    t.model.setDate("dtCCStartDate", gx::taxyear::kFirstDay + 100);
    t.model.calculate();
    t.model.remove();
    EXPECT_EQ(t.r().carCount, 1);
    EXPECT_FALSE(t.model.autoSplitVisible());
    EXPECT_EQ(t.r().autoSplit3802, 1);
    EXPECT_FALSE(t.model.enabled("cmdBack"));
    EXPECT_FALSE(t.model.enabled("cmdForward"));
    // The one car left takes its share of the days: all of Actual3802.
    t.model.calculateRegister();
    EXPECT_EQ(t.r().cars[1].code3802Share, 36600);
}

// The code 3802 total belongs to the register and not to a car, so it has to be cleared as well or
// the next car added would inherit it.
TEST(CompanyCarRegister, DeletingTheOnlyCarEmptiesTheRegister) {
    Register t;
    t.model.setNumber("numActual3802", 50000);
    t.addCar("A1", 200000, 1000);
    t.model.remove();
    EXPECT_EQ(t.r().carCount, 0);
    EXPECT_EQ(t.r().currentCar, 0);
    EXPECT_EQ(t.r().actual3802, 0);
    EXPECT_EQ(t.model.number("numActual3802"), 0);
    EXPECT_EQ(t.model.text("txtCCRegNumber"), "");
    // The number box is off too, since there is no car for it to describe.
    expectOnlyEnabled(t.model, {"cmdAdd", "cmdOk", "cmdCalculate", "cmdPrint"});
    EXPECT_EQ(t.model.caption(), "Full use of Company Car :  Vehicle number 0 of 0");
    // Nothing can be typed into the blank record.
    t.model.setNumber("numCCPrice", 5);
    // Index 0 must stay blank because it is what an empty register shows.
    EXPECT_EQ(t.r().cars[0].price, 0);
}

// The inner block destroys the first model before the second is built, so whatever the second one
// shows can only have come from the shared state.
TEST(CompanyCarRegister, TheRegisterOutlivesTheWindowAndInitialiseAllEmptiesIt) {
    gx::SharedState shared;
    {
        CompanyCarModel m(shared);
        m.load();
        m.add();
        m.setText("txtCCRegNumber", "A1");
        m.add();
        m.setText("txtCCRegNumber", "B2");
        // Adding the second car turned the split on. Turning it off here lets the reopened window
        // show the difference between its checkbox and the stored switch.
        m.setChecked("chkAutoCalc3802", false);
        EXPECT_FALSE(m.close().has_value());
    }
    CompanyCarModel reopened(shared);
    reopened.load();
    EXPECT_EQ(reopened.reg().carCount, 2);
    // Car 2 was on screen at closing; loading starts again at car 1.
    EXPECT_EQ(reopened.reg().currentCar, 1);
    EXPECT_EQ(reopened.text("txtCCRegNumber"), "A1");
    EXPECT_TRUE(reopened.autoSplitVisible());
    EXPECT_TRUE(reopened.checked("chkAutoCalc3802")); // its design state
    EXPECT_EQ(reopened.reg().autoSplit3802, 0);       // the switch as it was left

    shared.initialiseAll();
    EXPECT_EQ(shared.vehicle.companyCar.carCount, 0);
    EXPECT_EQ(shared.vehicle.companyCar.currentCar, 0);
    EXPECT_EQ(shared.vehicle.companyCar.actual3802, 0);
    EXPECT_EQ(shared.vehicle.companyCar.autoSplit3802, 0);
    // The blank record at index 0 remains, so the emptied register can still be shown.
    EXPECT_EQ(shared.vehicle.companyCar.cars.size(), 1u);
}

// A refused end date blocks closing until the end date field loses focus.
TEST(CompanyCarRegister, ClosingWithARejectedEndDateIsRefused) {
    Register t;
    t.addCar("A1", 100000, 1000);
    t.model.setDate("dtCCStartDate", gx::taxyear::kFirstDay + 30);
    // Entering the field sets its lower limit to the car's start date: 30 days after 01/03/2024 is
    // 31/03/2024, the first date named in the refusal.
    t.model.endDateFocus();
    EXPECT_EQ(t.model.endDateMin(), gx::taxyear::kFirstDay + 30);
    const gx::Message refused = t.model.endDateRefused(true, true);
    EXPECT_EQ(refused.title, "Incorrect Date");
    EXPECT_EQ(refused.text, "The date entered is not correct please enter a date between 31/03/2024 and 28/02/2025");
    EXPECT_EQ(refused.focusTarget, "dtCCEndDate");
    auto close = t.model.close();
    ASSERT_TRUE(close.has_value());
    // Closing names the whole tax year instead of the car's own range, and sends the user to the
    // start date, not the end date.
    EXPECT_EQ(close->text, "The dates entered are not correct please enter a dates between 01/03/2024 and 28/02/2025");
    EXPECT_EQ(close->focusTarget, "dtCCStartDate");
    t.model.endDateFocusLost();
    EXPECT_FALSE(t.model.close().has_value());
}

// calculate() leaves the new share on screen at once, where a single calculateRegister() would
// still show the earlier one.
TEST(CompanyCarCalc, OneCarTakesTheWholeCodeTotalAndTheSecondPassShowsIt) {
    Register t;
    t.addCar("A1", 300000, 0);
    t.model.setChecked("chkMaintIncluded", true);
    t.model.setNumber("numActual3802", 117000);
    t.model.calculate();
    EXPECT_EQ(t.model.number("numFB3802ThisCar"), 117000);
    EXPECT_EQ(t.model.number("numIRP53802"), 117000);
    // The figures fit 3.25% of the price a month, 9750: 80% of it is 7800, or 7800 x 12 / 52 =
    // 1800 a week, and 20% is 1950, or 1950 x 12 / 26 = 900 a fortnight.
    EXPECT_EQ(t.model.number("numMonFB80"), 7800);
    EXPECT_EQ(t.model.number("numFortFB20"), 900);
    EXPECT_EQ(t.model.number("numWeekFB80"), 1800);
    EXPECT_EQ(t.model.number("numCCMonths"), 365);
    EXPECT_EQ(t.model.number("numAdjustTaxableInc"), 116680 - 117000);
    // With one car the register's total equals that car's own adjustment, 116680 - 117000 = -320.
    EXPECT_EQ(t.model.number("numTotAdjustTaxableInc"), -320);
}

// One pass shows the share held when it began and then stores the new one, so screen and record
// agree only after a second pass.
TEST(CompanyCarCalc, TheShownSplitLagsOnePassBehindTheRecord) {
    Register t;
    t.model.setNumber("numActual3802", 36600);
    t.addCar("A1", 200000, 1000);
    t.addCar("B2", 200000, 1000);
    t.model.setDate("dtCCEndDate", gx::taxyear::kFirstDay + 99); // 100 days
    t.model.calculateRegister();
    EXPECT_EQ(t.model.number("numFB3802ThisCar"), 0); // as the pass began
    // A1 has 365 days and B2 has 100, so B2 gets 100/465 of 36600, about 7870.97.
    EXPECT_NEAR(t.r().cars[2].code3802Share, 36600.0 * 100 / 465, 1e-9);
    t.model.calculateRegister();
    EXPECT_NEAR(t.model.number("numFB3802ThisCar"), 36600.0 * 100 / 465, 1e-9);
}

// Costs and flags are filled in while the distance stays 0, so a figure worked per kilometre would
// divide by zero and give NaN or infinity.
TEST(CompanyCarCalc, ZeroDistanceShowsNoNaNAnywhere) {
    Register t;
    t.addCar("A1", 300000, 0);
    t.model.setChecked("chkBussMilage", true);
    t.model.setChecked("chkSARSTable", true);
    t.model.setNumber("numFuelReimbEmployer", 2000);
    t.model.setNumber("numEmpPaidInsurance", 5000);
    t.model.setNumber("numActual3802", 40000);
    t.model.calculate();
    for (const auto& c : CompanyCarModel::resultControls())
        EXPECT_TRUE(std::isfinite(t.model.number(c))) << c;
    EXPECT_EQ(t.model.number("numTrueInclusion"), 0);
    EXPECT_EQ(t.model.number("numFuelClaim"), 0);
    const gx::PrintJob job = t.model.viewReport();
    for (const auto& [column, value] : job.rows.at(0)) {
        // Cells hold one of several types; numbers stored as double are the ones that can be NaN
        // or infinite, so other cells are passed over.
        if (const double* d = std::get_if<double>(&value)) {
            EXPECT_TRUE(std::isfinite(*d)) << column;
        }
    }
}

TEST(CompanyCarPrint, OneRowPerCarInRegisterOrder) {
    Register t;
    t.model.setNumber("numActual3802", 30000);
    t.addCar("A1", 100000, 1000);
    t.addCar("B2", 0, 1000);
    // B2 is on screen at this point, so the flag and the business distance belong to it and to
    // neither neighbour.
    t.model.setChecked("chkBussMilage", true);
    t.model.setNumber("numBusDistance", 400);
    t.addCar("C3", 300000, 1000);
    t.model.print();
    EXPECT_TRUE(t.model.printPanelVisible());
    const gx::PrintJob job = t.model.viewReport();
    // Making the report also closes the panel that print() opened.
    EXPECT_FALSE(t.model.printPanelVisible());
    EXPECT_EQ(t.shared.printDestination, 0);
    EXPECT_EQ(job.table, "compcar");
    EXPECT_EQ(job.templateName, "compcar.rpt");
    EXPECT_EQ(job.previewTitle,
              "Full use of Company Car - To export printout click on the suitcase button or goto Help");
    ASSERT_EQ(job.rows.size(), 3u);
    // Looks a cell up by column name. A missing column is reported with ADD_FAILURE because the
    // ASSERT macros cannot be used in a function that returns a value.
    auto cell = [&](std::size_t row, const std::string& column) -> gx::sql::Value {
        for (const auto& [name, value] : job.rows[row])
            if (name == column)
                return value;
        ADD_FAILURE() << "no column " << column;
        return {};
    };
    for (std::size_t i = 0; i < 3; ++i) {
        // Rows count from 0 and cars from 1. std::get throws if the cell holds another type, so
        // these lines check the column's type as well as its value.
        EXPECT_EQ(std::get<std::int64_t>(cell(i, "CarNum")), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(std::get<std::int64_t>(cell(i, "CMVMaxNum")), 3);
        // Each row repeats the register's total, not the car's share of it.
        EXPECT_EQ(std::get<double>(cell(i, "Actual3802")), 30000);
        EXPECT_EQ(std::get<std::string>(cell(i, "CCStartDate")), "01/03/2024");
        EXPECT_EQ(std::get<std::string>(cell(i, "CCEndDate")), "28/02/2025");
        EXPECT_EQ(std::get<double>(cell(i, "CCMonths")), 365);
    }
    EXPECT_EQ(std::get<std::string>(cell(1, "CCRegNumber")), "B2");
    // The car of price 0: true inclusion 0 and its SARS claim as the adjustment.
    const double claim = std::get<double>(cell(1, "SARSDeductionClaim"));
    // A negative claim lowers taxable income.
    EXPECT_LT(claim, 0);
    EXPECT_EQ(std::get<double>(cell(1, "AdjustTaxableInc")), claim);
    EXPECT_EQ(std::get<double>(cell(1, "TrueInclusion")), 0);
    EXPECT_EQ(std::get<std::string>(cell(1, "BussMilage")), "Yes");
    EXPECT_EQ(std::get<std::string>(cell(0, "BussMilage")), "No");
    EXPECT_EQ(std::get<std::string>(cell(2, "SARSTable")), "No");
    // Without the maintenance flag the figure fits 3.5% of the price: 300000 x 0.035 = 10500, and
    // 80% of that is 8400.
    EXPECT_EQ(std::get<double>(cell(2, "MonFB80")), 8400);
}

TEST(CompanyCarPrint, PrintCalcSkipsACarWithoutDistanceOrPriceAndGoesOn) {
    Register t;
    t.addCar("A1", 0, 0);
    t.addCar("B2", 200000, 1000);
    const gx::PrintJob job = t.model.viewReport();
    // Skipping concerns the calculation only: A1 still gets its row.
    ASSERT_EQ(job.rows.size(), 2u);
    // Car 2 was still computed (the window's pass would have ended at car 1 only when car 1
    // is on screen).
    for (const auto& [name, value] : job.rows[1]) {
        if (name == "TrueInclusion") {
            EXPECT_GT(std::get<double>(value), 0);
        }
    }
}

// The blank record at index 0 must not turn up as a row.
TEST(CompanyCarPrint, AnEmptyRegisterPrintsNoRows) {
    Register t;
    EXPECT_TRUE(t.model.viewReport().rows.empty());
}

} // namespace
