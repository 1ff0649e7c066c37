/*
 * Checks how typed amounts are read, from fixed tables and from random figures. Three tests drive
 * gx::readAmount with a JSON table, with texts that hold no digit, and with grouped figures
 * against their plain spelling. The other two take random plain figures from one shared generator,
 * comparing gx::readPlainFigure with std::from_chars and the two ways through readAmount with each
 * other. The random generators have fixed seeds, so a failure comes back on the next run with the
 * same figure.
 */
#include "core/amount_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// A missing or broken file makes parse throw, and a file without "cases" makes at() throw, so the
// table cannot be skipped unnoticed.
nlohmann::json amountCases() {
    std::ifstream in(GROSSUP_CASES_DIR "/amounts/amount_text.json");
    return nlohmann::json::parse(in).at("cases");
}

TEST(AmountText, TheTableOfTypedFigures) {
    const nlohmann::json cases = amountCases();
    // An empty table would let the loop pass without checking anything.
    ASSERT_GT(cases.size(), 0u);
    for (const auto& c : cases) {
        const std::string text = c.at("text");
        const int decimals = c.at("decimals");
        const gx::AmountReading r = gx::readAmount(text, decimals);
        const std::string what = "'" + text + "' with " + std::to_string(decimals) + " decimals";
        // A case with a "value" must read as exactly that number, one marked "unfinished" as
        // Unfinished, and one with neither as Refused.
        if (c.contains("value")) {
            EXPECT_EQ(r.status, gx::AmountStatus::Number) << what;
            EXPECT_EQ(r.value, c.at("value").get<double>()) << what;
        } else if (c.value("unfinished", false)) {
            EXPECT_EQ(r.status, gx::AmountStatus::Unfinished) << what;
        } else {
            EXPECT_EQ(r.status, gx::AmountStatus::Refused) << what;
        }
    }
}

// A sign or the rand sign alone, in either order, counts as Empty with the value 0, and not as
// Refused or Unfinished.
TEST(AmountText, NoDigitsIsAClearedBox) {
    for (const char* t : {"", "-", "R", "R ", "-R ", "R -"}) {
        const gx::AmountReading r = gx::readAmount(t, 2);
        EXPECT_EQ(r.status, gx::AmountStatus::Empty) << "'" << t << "'";
        EXPECT_EQ(r.value, 0) << t;
    }
}

// Any figure written with its digits grouped in threes, by spaces or by commas, with either
// decimal mark that is not also the grouping, reads as the plain figure does.
TEST(AmountText, GroupedFiguresReadAsPlainOnes) {
    std::mt19937_64 rng(8);
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(rng() % 3);
        const std::uint64_t whole = rng() % 1000000000000ULL;
        std::string frac;
        // From none up to `decimals` digits, so a figure never has more places than the reader is
        // told to allow.
        const int fracDigits = decimals == 0 ? 0 : static_cast<int>(rng() % (decimals + 1));
        for (int d = 0; d < fracDigits; ++d)
            frac += static_cast<char>('0' + rng() % 10);
        const bool negative = rng() % 4 == 0;
        const std::string digits = std::to_string(whole);
        const char group = rng() % 2 ? ' ' : ',';
        std::string grouped;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            // A separator goes in where the number of digits still to come is a multiple of three.
            // "1234567" gets one with 6 and one with 3 digits left: 1,234,567.
            if (k > 0 && (digits.size() - k) % 3 == 0)
                grouped += group;
            grouped += digits[k];
        }
        // With commas between the groups only a point can be the decimal mark; with spaces either
        // one can.
        const char mark = group == ',' ? '.' : (rng() % 2 ? '.' : ',');
        std::string plain = (negative ? "-" : "") + digits;
        if (!frac.empty()) {
            grouped += mark + frac;
            plain += "." + frac;
        }
        grouped = (negative ? "-" : "") + grouped;
        // Two decimals at most: "1,000" with three is the one text that reads either way.
        const gx::AmountReading a = gx::readAmount(grouped, decimals);
        const gx::AmountReading b = gx::readAmount(plain, decimals);
        ASSERT_EQ(a.status, gx::AmountStatus::Number) << grouped;
        ASSERT_EQ(b.status, gx::AmountStatus::Number) << plain;
        ASSERT_EQ(a.value, b.value) << grouped;
        ASSERT_EQ(b.value, std::stod(plain)) << plain;
        // A whole part of zero counts as no whole digits, although it is written as "0".
        ASSERT_EQ(a.wholeDigits, whole == 0 ? 0 : static_cast<int>(digits.size())) << grouped;
    }
}

// A random figure in the plain form: an optional minus, up to 15 digits (leading zeros too), and
// sometimes a "." among or after them.
std::string randomPlainFigure(std::mt19937_64& rng) {
    const int count = 1 + static_cast<int>(rng() % 15);
    std::string digits;
    // About four digits in ten come out as zero, so leading and trailing zeros turn up often.
    for (int d = 0; d < count; ++d)
        digits += static_cast<char>('0' + (rng() % 3 == 0 ? 0 : rng() % 10));
    // The point may land at either end, which gives forms such as ".5" and "5.".
    if (rng() % 3 != 0)
        digits.insert(rng() % (digits.size() + 1), 1, '.');
    return (rng() % 4 == 0 ? "-" : "") + digits;
}

// The plain form is the value a full conversion of the text gives, its sign included ("-0").
TEST(AmountText, PlainFiguresAreTheFullConversion) {
    std::mt19937_64 rng(15);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = randomPlainFigure(rng);
        gx::PlainFigure figure;
        ASSERT_TRUE(gx::readPlainFigure(text, figure)) << text;
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // The sign is kept apart from the magnitude, so that "-0" can come out as negative zero.
        // The equality below cannot tell -0.0 from 0.0, hence the signbit check after it.
        const double value = figure.negative ? -figure.magnitude() : figure.magnitude();
        ASSERT_EQ(value, expected) << text;
        ASSERT_EQ(std::signbit(value), std::signbit(expected)) << text;
        // -1 stands for no point at all, and 0 for a point with nothing after it: "5" gives -1,
        // "5." gives 0 and "12.34" gives 2.
        ASSERT_EQ(figure.decimals, static_cast<int>(text.find('.') == std::string::npos
                                                         ? -1
                                                         : text.size() - text.find('.') - 1))
            << text;
    }
    struct Case {
        const char* text;
        bool plain;
    };
    // The limit is 15 digits in all, on both sides of the point and with zeros counted:
    // "-12345678901234.5" has 15 and is plain, "0.000000000000000" has 16 and is not.
    for (const Case& c : {Case{"123456789012345", true}, Case{"-12345678901234.5", true}, Case{".5", true},
                          Case{"5.", true}, Case{"-0", true}, Case{"1234567890123456", false},
                          Case{"0.000000000000000", false}, Case{"", false}, Case{"-", false}, Case{".", false},
                          Case{"-.", false}, Case{"1.2.3", false}, Case{"+1", false}, Case{"--1", false},
                          Case{"1-", false}, Case{"4e1", false}, Case{"1 000", false}, Case{"1,5", false},
                          Case{"R1", false}}) {
        gx::PlainFigure figure;
        EXPECT_EQ(gx::readPlainFigure(c.text, figure), c.plain) << "'" << c.text << "'";
    }
}

// The plain form has a quick path through readAmount; the rand sign in front sends the same
// figure the long way, which must read it alike in every respect.
TEST(AmountText, PlainFiguresReadAsAfterTheRandSign) {
    std::mt19937_64 rng(16);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = randomPlainFigure(rng);
        // Many of these figures have more places than `decimals` allows, so the two ways must also
        // agree on status and value there.
        for (int decimals = 0; decimals <= 3; ++decimals) {
            const gx::AmountReading quick = gx::readAmount(text, decimals);
            const gx::AmountReading full = gx::readAmount("R " + text, decimals);
            const std::string what = "'" + text + "' with " + std::to_string(decimals) + " decimals";
            ASSERT_EQ(quick.status, full.status) << what;
            ASSERT_EQ(quick.value, full.value) << what;
            ASSERT_EQ(std::signbit(quick.value), std::signbit(full.value)) << what;
            ASSERT_EQ(quick.wholeDigits, full.wholeDigits) << what;
            ASSERT_EQ(quick.negative, full.negative) << what;
        }
    }
}

} // namespace
