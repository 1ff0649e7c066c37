// The company-car window's model: an end mileage below the start mileage is refused when the
// field is left, and the register's totals do not depend on which car is on screen.
#include <gtest/gtest.h>

#include "core/shared_state.h"
#include "vehicle/company_car.h"

namespace {

using gx::CompanyCarModel;

struct Register {
    gx::SharedState shared;
    CompanyCarModel model{shared};
    Register() { model.load(); }
    void addCar(const std::string& reg, double price) {
        model.add();
        model.setText("txtCCRegNumber", reg);
        model.setNumber("numCCPrice", price);
    }
    const gx::CompanyCarRegister& r() const { return shared.vehicle.companyCar; }
};

TEST(CompanyCarMileage, AnEndMileageBelowTheStartIsRefusedWhenLeft) {
    struct Case {
        double start, end;
        const char* left;
        bool refused;
    };
    const Case cases[] = {
        {50000, 10000, "numEndMileage", true},
        {50000, 10000, "numStartMileage", true},
        {50000, 50000, "numEndMileage", false},
        {50000, 0, "numEndMileage", false}, // no reading: the total distance is typed
        {0, 10000, "numEndMileage", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end) + " " + c.left);
        Register t;
        t.addCar("CA 1", 300000);
        t.model.setNumber("numStartMileage", c.start);
        t.model.setNumber("numEndMileage", c.end);
        auto m = t.model.mileageLeft(c.left);
        ASSERT_EQ(m.has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(m->title, CompanyCarModel::kMileageTitle);
            EXPECT_NE(m->text.find("50 000"), std::string::npos) << m->text;
            EXPECT_EQ(m->focusTarget, c.left);
            // The refused reading is gone from the field and the car.
            EXPECT_EQ(t.model.number(c.left), 0);
        }
        // No pass ever forms a negative distance or wipes the inclusion.
        t.model.calculate();
        EXPECT_GE(t.r().cars[1].totalDistance, 0);
        EXPECT_GT(t.model.number("numTrueInclusion"), 0);
    }
}

TEST(CompanyCarMileage, APassNeverFormsANegativeDistance) {
    // Readings put into the register directly (as a stored register could hold them).
    Register t;
    t.addCar("CA 1", 300000);
    auto& car = t.shared.vehicle.companyCar.cars[1];
    car.startMileage = 50000;
    car.endMileage = 10000;
    t.model.calculate();
    EXPECT_GE(t.r().cars[1].totalDistance, 0);
    EXPECT_GT(t.r().derived[1].taxableBenefit, 0);
}

TEST(CompanyCarTotals, TheCarOnScreenDoesNotChangeTheRegistersTotals) {
    // Car 1 has neither price nor distance, car 2 a price; car 3 has distance and no price.
    Register t;
    t.addCar("A", 0);
    t.addCar("B", 300000);
    t.addCar("C", 0);
    t.model.setNumber("numTotalDistance", 10000);
    t.model.setNumber("numBusDistance", 4000);
    t.model.setChecked("chkBussMilage", true);
    t.model.setNumber("numActualExpEmployee", 9000);
    std::vector<double> totals, claims;
    for (int shown = 1; shown <= 3; ++shown) {
        t.model.forward(); // 3 -> 1 -> 2 -> 3
        t.model.calculate();
        SCOPED_TRACE("car on screen " + std::to_string(t.r().currentCar));
        totals.push_back(t.model.number("numTotAdjustTaxableInc"));
        claims.push_back(t.model.number("numTotAdjustTaxableIncSARS"));
        double sum = 0;
        for (std::size_t i = 1; i <= 3; ++i)
            sum += t.r().cars[i].taxableIncomeAdjustment;
        EXPECT_DOUBLE_EQ(totals.back(), sum);
    }
    EXPECT_DOUBLE_EQ(totals[0], totals[1]);
    EXPECT_DOUBLE_EQ(totals[1], totals[2]);
    EXPECT_DOUBLE_EQ(claims[0], claims[1]);
    EXPECT_DOUBLE_EQ(claims[1], claims[2]);
    // The car without a price adjusts by its SARS claim, wherever it stands.
    EXPECT_DOUBLE_EQ(t.r().cars[3].taxableIncomeAdjustment, t.r().derived[3].sarsDeductionClaim);
    EXPECT_NE(totals[0], 0);
}

} // namespace
