// The one rounding rule for shown figures, read by the loans grid and the report engine.
#include <gtest/gtest.h>

#include <string>

#include "core/display_rounding.h"

namespace {

TEST(DisplayRounding, HalfAwayFromZeroOnTheShortestDecimalForm) {
    struct Case {
        double v;
        int decimals;
        const char* whole;
        const char* fraction;
    };
    const Case cases[] = {
        {1.005, 2, "1", "01"},         // binary value just below the half: the typed half goes up
        {2.5, 0, "3", ""},             // no places
        {-2.5, 0, "3", ""},            // the sign is the caller's
        {999.995, 2, "1000", "00"},    // the carry runs through every nine
        {0.994, 2, "", "99"},          // below 1: no whole digit
        {0.996, 2, "1", "00"},         // carried into a new whole digit
        {1234.5, 3, "1234", "500"},    // padded to the places asked for
        {0, 2, "", "00"},              //
        {4.9e-324, 2, "", "00"},       // a subnormal's long fixed form
        {1.7976931348623157e308, 2, "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368", "00"},
    };
    for (const auto& c : cases) {
        const gx::DisplayDigits d = gx::roundForDisplay(c.v, c.decimals);
        EXPECT_EQ(d.whole, c.whole) << c.v << " to " << c.decimals;
        EXPECT_EQ(d.fraction, c.fraction) << c.v << " to " << c.decimals;
    }
}

} // namespace
