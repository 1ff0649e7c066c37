// Company car: Delete asks first and leaves every figure on screen worked from the register that
// remains; the days-of-use field has one limit and one text.
#include <gtest/gtest.h>

#include <string>

#include "core/shared_state.h"
#include "taxengine/tax_year.h"
#include "vehicle/company_car.h"

namespace {

using gx::CompanyCarModel;

// Loads an empty register. addCar counts the end date as an offset from the first day of the tax
// year, both days included, so 199 gives 200 days.
struct Register {
    gx::SharedState shared;
    CompanyCarModel model{shared};
    Register() { model.load(); }
    void addCar(const std::string& reg, double price, double distance, double endOffset) {
        model.add();
        model.setText("txtCCRegNumber", reg);
        model.setNumber("numCCPrice", price);
        model.setNumber("numTotalDistance", distance);
        model.setDate("dtCCEndDate", gx::taxyear::kFirstDay + endOffset);
    }
    std::vector<double> shown() const {
        std::vector<double> out;
        for (const auto& c : CompanyCarModel::resultControls())
            out.push_back(model.number(c));
        return out;
    }
};

TEST(CompanyCarDelete, TheFiguresAfterDeleteAreTheOnesCalculateGives) {
    for (int deleted : {1, 2, 3}) {
        SCOPED_TRACE(deleted);
        Register t;
        t.model.setNumber("numActual3802", 117000);
        t.addCar("A1", 300000, 20000, 199);
        t.addCar("B2", 250000, 15000, 99);
        t.addCar("C3", 200000, 10000, 364);
        t.model.calculate();
        // The last car added is on screen, so back() walks 3, 2, 1: no step for car 3, two for car
        // 1.
        while (t.shared.vehicle.companyCar.currentCar != deleted)
            t.model.back();
        const gx::Message q = t.model.deleteQuestion();
        EXPECT_FALSE(q.title.empty());
        EXPECT_NE(q.text.find("?"), std::string::npos) << q.text;
        // Asking removes nothing.
        EXPECT_EQ(t.shared.vehicle.companyCar.carCount, 3);
        t.model.remove();
        const auto afterDelete = t.shown();
        // Recalculating must change nothing. With car 2 deleted, car 1's share of 117000 goes from
        // 200/665 (35187.97) to 200/565 (41415.93), so a figure left from before the delete would
        // fail here.
        t.model.calculate();
        EXPECT_EQ(afterDelete, t.shown());
    }
}

TEST(CompanyCarDays, OneLimitOneText) {
    const gx::FieldSpec& days = CompanyCarModel::daysField();
    EXPECT_EQ(days.control, "numCCMonths");
    EXPECT_EQ(days.min, 0);
    // A whole leap year has to fit in the field.
    EXPECT_GE(days.max, 366);
    gx::SharedState s;
    CompanyCarModel m(s);
    m.load();
    const gx::Message refused = m.daysOutOfRange();
    // The limit is looked up in the text as a whole number, so field and message cannot drift
    // apart.
    EXPECT_NE(refused.text.find(std::to_string(static_cast<int>(days.max))), std::string::npos) << refused.text;
    // The control's name speaks of months, but the value is in days.
    EXPECT_EQ(refused.text.find("month"), std::string::npos) << refused.text;
}

} // namespace
