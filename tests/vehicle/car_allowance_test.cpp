// The car allowance window's behaviour beyond its figures (those are in the case table): stored
// values, the method's layout, Esc and Enter, the single-payment rule and the printout row.
#include <gtest/gtest.h>

#include <map>

#include "core/shared_state.h"
#include "taxengine/tax_year.h"
#include "vehicle/car_allowance.h"

namespace {

using gx::CarAllowanceModel;

TEST(KilometreSplit, TruncTwoIsTheLargestCentNotAbove) {
    // Rounding is downwards, so -0.001 gives -0.01 and not 0. The last two pairs guard against
    // binary error: 0.29 * 100 comes out just under 29 in a double, and a bare floor would give
    // 0.28.
    const std::pair<double, double> cases[] = {
        {9073.972602739726, 9073.97}, {18000, 18000}, {0.019999, 0.01}, {-0.001, -0.01}, {2.3, 2.3}, {0.29, 0.29}};
    for (const auto& [x, expected] : cases)
        EXPECT_DOUBLE_EQ(gx::trunc2(x), expected) << x;
}

TEST(CarAllowance, StoredValuesOutliveTheWindowButTheDatesStartAgain) {
    gx::SharedState shared;
    {
        // The inner scope destroys this model before the second one is built, so whatever the
        // second one shows can only have come through the shared state.
        CarAllowanceModel m(shared);
        m.load();
        m.setNumber("silgEdit1", 250000);
        m.setCarName("Polo");
        // Both end days count: the first day plus 99 makes 100 days of use.
        m.setDate("dtCarAlEndDate", gx::taxyear::kFirstDay + 99);
        m.setInclude("Check1", false);
        m.calculate();
        EXPECT_EQ(m.values().days, 100);
        m.close();
    }
    CarAllowanceModel reopened(shared);
    reopened.load();
    EXPECT_EQ(reopened.number("silgEdit1"), 250000);
    EXPECT_EQ(reopened.values().carName, "Polo");
    EXPECT_EQ(reopened.values().includeFuel, 0);
    // The shortened period is not kept. The end date is back on the year's last day and the count
    // is 365 again, although the amount, the name and the fuel choice survived.
    EXPECT_EQ(reopened.endDate(), gx::taxyear::kLastDay);
    EXPECT_EQ(reopened.values().days, 365);

    // Read from the shared state directly, not through the open model. The two include flags reset
    // to 1, not 0, so fuel, switched off above, counts again.
    shared.initialiseAll();
    EXPECT_EQ(shared.vehicle.carAllowance.vehicleValue, 0);
    EXPECT_EQ(shared.vehicle.carAllowance.carName, "");
    EXPECT_EQ(shared.vehicle.carAllowance.includeFuel, 1);
    EXPECT_EQ(shared.vehicle.carAllowance.includeMaintenance, 1);
    EXPECT_EQ(shared.vehicle.carAllowance.recordKept, 0);
}

TEST(CarAllowance, EachMethodEnablesItsOwnFields) {
    gx::SharedState shared;
    CarAllowanceModel m(shared);
    m.load();
    EXPECT_TRUE(m.deemedPaneVisible());
    EXPECT_FALSE(m.coverVisible());
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(m.enabled("silgEdit" + std::to_string(i))) << i;
    for (int i = 6; i <= 11; ++i)
        EXPECT_FALSE(m.enabled("silgEdit" + std::to_string(i))) << i;
    EXPECT_TRUE(m.enabled("dtCarAlStartDate"));

    m.setNumber("silgEdit1", 250000);
    m.setNumber("silgEdit3", 30000);
    m.setNumber("silgEdit5", 12000);
    m.calculate();
    // Kept so that the figure can be compared after the switch of method.
    const double deemed = m.values().deemed.deduction;
    EXPECT_GT(deemed, 0);

    // Switching only changes the layout; the new pane keeps its own last figures.
    m.setRecordKept(true);
    EXPECT_FALSE(m.deemedPaneVisible());
    EXPECT_TRUE(m.coverVisible());
    // Nothing has been calculated since the switch, so the actual-cost result is still 0 and the
    // deemed one is untouched.
    EXPECT_EQ(m.values().actual.deduction, 0);
    EXPECT_EQ(m.values().deemed.deduction, deemed);
    for (int i = 2; i <= 11; ++i)
        EXPECT_TRUE(m.enabled("silgEdit" + std::to_string(i))) << i;
    // With records kept the period no longer applies, so the dates and their labels are disabled.
    for (const char* c : {"dtCarAlStartDate", "dtCarAlEndDate", "lblPeriod", "lblStartDate", "lblEndDate"})
        EXPECT_FALSE(m.enabled(c)) << c;
}

TEST(CarAllowance, EscPutsBackTheValueTheFieldHadOnFocusAndEnterGoesToOk) {
    gx::SharedState shared;
    CarAllowanceModel m(shared);
    m.load();
    m.setNumber("silgEdit2", 5000);
    // The value to go back to is taken here, at focus. 5000 must therefore be set before this call
    // and 7000 after it; Esc then drops the 7000.
    m.focusGained("silgEdit2");
    m.setNumber("silgEdit2", 7000);
    std::string restored;
    m.escape(&restored);
    EXPECT_EQ(restored, "silgEdit2");
    EXPECT_EQ(m.values().allowance, 5000);

    // The name was never set, so the value to go back to is the empty string.
    m.focusGained("Text1");
    m.setCarName("changed");
    m.escape(&restored);
    EXPECT_EQ(m.values().carName, "");

    m.focusGained("dtCarAlEndDate");
    m.setDate("dtCarAlEndDate", gx::taxyear::kFirstDay + 10);
    m.escape(&restored);
    EXPECT_EQ(m.endDate(), gx::taxyear::kLastDay);

    // A button has no value to put back, so no field is reported, not even one left in the string
    // by an earlier Esc.
    m.focusGained("cmdCalculate");
    m.escape(&restored);
    EXPECT_EQ(restored, "");

    m.enter();
    EXPECT_EQ(m.takeFocus(), "cmdOk");
}

TEST(CarAllowance, WearAndTearBesideALeaseIsRefusedEitherWay) {
    gx::SharedState shared;
    CarAllowanceModel m(shared);
    m.load();
    m.setRecordKept(true);
    // Judged when the field is left.
    EXPECT_FALSE(m.setNumber("silgEdit11", 6000).has_value());
    // One amount alone is accepted; the refusal needs both fields to be non-zero.
    EXPECT_FALSE(m.leaveNumber("silgEdit11").has_value());
    EXPECT_FALSE(m.setNumber("silgEdit10", 9000).has_value());
    auto refused = m.leaveNumber("silgEdit10");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->title, "Single Payment");
    EXPECT_EQ(refused->text, "Only one amount for either Wear & Tear or Lease payments will be accepted");
    EXPECT_EQ(refused->focusTarget, "silgEdit10");
    // The field being left loses its amount and the other keeps its own: 9000 goes to 0 while the
    // lease stays at 6000.
    EXPECT_EQ(m.values().wearAndTear, 0);
    EXPECT_EQ(m.values().lease, 6000);

    // Clearing the lease lets the 9000 be accepted, which sets up the same clash from the other
    // side.
    m.setNumber("silgEdit11", 0);
    EXPECT_FALSE(m.setNumber("silgEdit10", 9000).has_value());
    EXPECT_FALSE(m.leaveNumber("silgEdit10").has_value());
    EXPECT_FALSE(m.setNumber("silgEdit11", 100).has_value());
    refused = m.leaveNumber("silgEdit11");
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->focusTarget, "silgEdit11");
    EXPECT_EQ(m.values().lease, 0);
    EXPECT_EQ(m.values().wearAndTear, 9000);
}

// Turns the job's first row into a map by column name. A job without rows makes at(0) throw, which
// fails the test, and a repeated name keeps its last value. Reading a column with [] adds it when
// absent, so absence is tested with count.
std::map<std::string, gx::sql::Value> columns(const gx::PrintJob& job) {
    std::map<std::string, gx::sql::Value> c;
    for (const auto& [name, value] : job.rows.at(0))
        c[name] = value;
    return c;
}

TEST(CarAllowance, PrintWritesTheCommonColumnsThenTheMethodsOwn) {
    gx::SharedState shared;
    CarAllowanceModel m(shared);
    m.load();
    m.setCarName("Golf");
    m.setNumber("silgEdit1", 250000);
    m.setNumber("silgEdit2", 120000);
    m.setNumber("silgEdit3", 30000);
    m.setNumber("silgEdit5", 12000);
    m.setInclude("Check1", false);
    // No calculate call comes before this, yet the row below carries worked-out figures. Printing
    // shows a panel first; the job itself comes from viewReport or printDirect.
    m.print();
    EXPECT_TRUE(m.printPanelVisible());
    EXPECT_EQ(m.takeFocus(), "cmdPD");
    gx::PrintJob deemed = m.viewReport("A. Employee");
    EXPECT_EQ(deemed.templateName, "caepnrk.rpt");
    EXPECT_EQ(deemed.previewTitle, "Car Allowance - To export printout click on the suitcase button or goto Help");
    auto c = columns(deemed);
    EXPECT_EQ(std::get<std::string>(c["TPName"]), "A. Employee");
    EXPECT_EQ(std::get<std::int64_t>(c["CARNO"]), 1);
    EXPECT_EQ(std::get<std::string>(c["mta01"]), "Golf");
    EXPECT_EQ(std::get<std::string>(c["FCDet"]), "Fuel costs not included");
    EXPECT_EQ(std::get<std::string>(c["MCDet"]), "Maintenance costs");
    // fc is 0 and adds nothing, so tatc is just 360.5633 rounded to 360.6.
    EXPECT_EQ(std::get<double>(c["fc"]), 0);
    EXPECT_DOUBLE_EQ(std::get<double>(c["fce"]), 297.0633);
    EXPECT_DOUBLE_EQ(std::get<double>(c["tatc"]), 360.6); // 297.0633 + 63.5, one decimal
    EXPECT_EQ(std::get<std::string>(c["DateStart"]), "01/03/2024");
    EXPECT_EQ(std::get<std::string>(c["DateEnd"]), "28/02/2025");
    // Columns of the other method must be left out of the row, not written as zero.
    EXPECT_EQ(c.count("mta08"), 0u);
    EXPECT_EQ(c.count("pu"), 0u);

    m.setRecordKept(true);
    m.print();
    gx::PrintJob actual = m.printDirect("");
    // Printing directly leaves its destination in the shared state, outside the returned job.
    EXPECT_EQ(shared.printDestination, 1);
    EXPECT_EQ(actual.templateName, "caeprk.rpt");
    // Replaces the whole map, so no column of the deemed row can linger and upset the absence
    // checks.
    c = columns(actual);
    EXPECT_EQ(c.count("mta08"), 1u);
    EXPECT_EQ(c.count("totcost"), 1u);
    EXPECT_EQ(c.count("fce"), 0u);
    EXPECT_EQ(c.count("FCDet"), 0u);
}

} // namespace
