// The one rounding rule for shown figures, read by the result fields, the grids, the pictures and
// the report engine: cents (and any other places) half away from zero, whole rand half to even.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/display_rounding.h"

namespace {

TEST(DisplayRounding, HalfAwayFromZeroInPlacesHalfToEvenInWholeRand) {
    struct Case {
        double v;
        int decimals;
        const char* whole;
        const char* fraction;
    };
    const Case cases[] = {
        {1.005, 2, "1", "01"},         // binary value just below the half: the typed half goes up
        {123.125, 2, "123", "13"},     // half a cent, exact in binary
        {0.285, 2, "", "29"},          // half a cent, binary just below
        {0.125, 2, "", "13"},          //
        {20.85, 1, "20", "9"},         // half of a tenth
        {2.5, 0, "2", ""},             // whole rand: a half goes to the even neighbour
        {3.5, 0, "4", ""},             //
        {0.5, 0, "", ""},              //
        {-2.5, 0, "2", ""},            // the sign is the caller's
        {-3.5, 0, "4", ""},            //
        {2.5000000000000004, 0, "3", ""}, // above the half by one unit in the last place
        {2.4999999999999996, 0, "2", ""}, // below it
        {9.5, 0, "10", ""},            // to even through a carry
        {1234.5, -1, "1234", ""},      // fewer than no places count as whole rand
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

// The shown figure as text and as a number, as a printout row carries it.
TEST(DisplayRounding, TextAndNumberOfTheShownFigure) {
    struct Case {
        double v;
        int decimals;
        char separator;
        const char* text;
        double number;
    };
    const Case cases[] = {
        {123.125, 2, ' ', "123.13", 123.13},
        {-123.125, 2, ' ', "-123.13", -123.13},
        {1234567.891, 2, ' ', "1 234 567.89", 1234567.89},
        {1234567.891, 2, '\0', "1234567.89", 1234567.89},
        {1234567.891, 2, ',', "1,234,567.89", 1234567.89},
        {-0.004, 2, ' ', "0.00", 0.0},       // no minus before nothing
        {-0.0, 0, ' ', "0", 0.0},            //
        {0.5, 2, ' ', "0.50", 0.5},          // a zero before the point
        {2500.5, 0, ' ', "2 500", 2500},     // whole rand, half to even
        {-500.5, 0, ' ', "-500", -500},      //
        {20.85, 1, ' ', "20.9", 20.9},       //
        {999999999999999.0, 0, ' ', "999 999 999 999 999", 999999999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gx::displayText(c.v, c.decimals, c.separator), c.text) << c.v << " to " << c.decimals;
        const double n = gx::roundedForDisplay(c.v, c.decimals);
        EXPECT_EQ(n, c.number) << c.v << " to " << c.decimals;
        EXPECT_FALSE(std::signbit(n) && n == 0) << c.v << ": a shown zero has no sign";
        // The shown figure shows itself again: rounding twice changes nothing.
        EXPECT_EQ(gx::displayText(n, c.decimals, c.separator), c.text) << c.v << " to " << c.decimals;
    }
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        EXPECT_EQ(gx::displayText(bad, 2), "");
        const double n = gx::roundedForDisplay(bad, 2);
        EXPECT_TRUE(std::isnan(bad) ? std::isnan(n) : n == bad);
    }
}

} // namespace
