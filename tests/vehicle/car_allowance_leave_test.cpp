// The car allowance's "Only one amount" check waits until the field is left: typing a lease
// amount digit by digit beside a wear-and-tear amount loses no keystroke.
#include <gtest/gtest.h>

#include "core/shared_state.h"
#include "vehicle/car_allowance.h"

namespace {

using gx::CarAllowanceModel;

TEST(CarAllowanceSinglePayment, CheckedWhenTheFieldIsLeft) {
    struct Case {
        const char* typed;  // the field typed into, digit by digit
        const char* other;  // the field already holding an amount
    };
    const Case cases[] = {{"silgEdit11", "silgEdit10"}, {"silgEdit10", "silgEdit11"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        gx::SharedState s;
        CarAllowanceModel m(s);
        m.load();
        m.setRecordKept(true);
        ASSERT_FALSE(m.setNumber(c.other, 1500));
        ASSERT_FALSE(m.leaveNumber(c.other));
        for (double v : {1.0, 12.0, 120.0, 1200.0})
            EXPECT_FALSE(m.setNumber(c.typed, v)) << v;
        EXPECT_EQ(m.number(c.typed), 1200);
        const auto refused = m.leaveNumber(c.typed);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->title, "Single Payment");
        EXPECT_EQ(m.number(c.typed), 0);
        EXPECT_EQ(m.number(c.other), 1500);
        // Leaving a field that holds nothing says nothing.
        EXPECT_FALSE(m.leaveNumber(c.typed));
    }
}

} // namespace
