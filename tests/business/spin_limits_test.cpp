// The inflation window's spins stop at the limits its edits take (rate -5 to 40, period 0 to 40):
// a spin never wraps round to a figure the user did not choose, and at a limit it stays and beeps.
#include <gtest/gtest.h>

#include <cmath>

#include "business/inflation.h"

namespace {

using gx::InflationModel;

TEST(InflationSpinLimits, StopAtTheEditLimitsAndBeep) {
    struct Case {
        const char* name;
        double period, rate;
        bool (InflationModel::*step)();
        double periodAfter, rateAfter;
        bool beep;
    };
    const Case cases[] = {
        {"rate 35 up", 3, 35, &InflationModel::spinRateUp, 3, 35.25, false},
        {"rate 39.9 up stops at 40", 3, 39.9, &InflationModel::spinRateUp, 3, 40, false},
        {"rate 40 up stays", 3, 40, &InflationModel::spinRateUp, 3, 40, true},
        {"rate -5 down stays", 3, -5, &InflationModel::spinRateDown, 3, -5, true},
        {"rate -4.9 down stops at -5", 3, -4.9, &InflationModel::spinRateDown, 3, -5, false},
        {"period 40 up stays", 40, 6, &InflationModel::spinPeriodUp, 40, 6, true},
        {"period 0 up", 0, 6, &InflationModel::spinPeriodUp, 1, 6, false},
        {"period 1 down", 1, 6, &InflationModel::spinPeriodDown, 0, 6, false},
        {"period 0 down stays", 0, 6, &InflationModel::spinPeriodDown, 0, 6, true},
    };
    const auto& fields = InflationModel::fields();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx::SharedState shared;
        InflationModel m(shared);
        m.setPresentCost(1000);
        m.setPeriod(c.period);
        m.setRate(c.rate);
        EXPECT_EQ((m.*c.step)(), c.beep);
        EXPECT_EQ(m.values().period, c.periodAfter);
        EXPECT_NEAR(m.values().rate, c.rateAfter, 1e-12);
        // What a spin leaves is what typing accepts.
        for (const auto& f : fields) {
            const double v = f.key == "rate" ? m.values().rate : f.key == "period" ? m.values().period : f.min;
            EXPECT_GE(v, f.min) << f.key;
            EXPECT_LE(v, f.max) << f.key;
        }
    }
}

} // namespace
