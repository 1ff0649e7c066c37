// The company-car register outlives its window: typed in one year and opened again in another, it
// keeps its dates, and a car whose dates are not inside the window's year is refused (as the
// command line refuses such a date) rather than worked out or printed under the other heading.
#include <gtest/gtest.h>

#include <string>

#include "core/shared_state.h"
#include "vehicle/company_car.h"

using namespace gx;

namespace {

// A register of one car over the whole of `year`, typed and calculated in that year.
void typeRegister(SharedState& shared, int year) {
    shared.year = taxYears().find(year);
    ASSERT_TRUE(shared.year);
    CompanyCarModel m(shared);
    m.load();
    m.add();
    m.setText("txtCCRegNumber", "CA 300");
    m.setNumber("numCCPrice", 300000);
    m.setChecked("chkMaintIncluded", true);
    m.calculate();
    ASSERT_FALSE(m.resultsStale());
    ASSERT_FALSE(m.datesRefusal());
}

} // namespace

TEST(CompanyCarYear, ARegisterOfAnotherYearIsRefused) {
    const struct {
        int typedIn, openedIn;
        bool refused;
    } cases[] = {
        {2026, 2025, true},
        {2025, 2026, true},
        {2026, 2026, false},
        {2025, 2025, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typedIn << " -> " << c.openedIn);
        SharedState shared;
        typeRegister(shared, c.typedIn);
        const double start = shared.vehicle.companyCar.cars[1].startDate;
        shared.year = taxYears().find(c.openedIn);
        ASSERT_TRUE(shared.year);
        CompanyCarModel m(shared);
        m.load();
        // Opened again, the results are blank at once when the dates do not fit.
        EXPECT_EQ(m.resultsStale(), c.refused);
        m.calculate();
        EXPECT_EQ(m.resultsStale(), c.refused);
        EXPECT_EQ(shared.vehicle.companyCar.cars[1].startDate, start) << "the dates are kept";
        const auto refusal = m.datesRefusal();
        ASSERT_EQ(bool(refusal), c.refused);
        m.print();
        EXPECT_EQ(m.printPanelVisible(), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(m.number("numIRP53802"), 117000);
            continue;
        }
        EXPECT_EQ(refusal->title, "Incorrect Date");
        const YearFigures& y = *shared.year;
        for (const std::string& s : {std::string("Vehicle 1 (CA 300)"), std::to_string(c.openedIn) + " tax year",
                                     y.firstDayText + " and " + y.lastDayText})
            EXPECT_NE(refusal->text.find(s), std::string::npos) << s << " in: " << refusal->text;
        // Nothing to print from a refused register, whichever way the panel was reached.
        EXPECT_TRUE(m.viewReport().table.empty());
        EXPECT_TRUE(m.printDirect().table.empty());
    }
}
