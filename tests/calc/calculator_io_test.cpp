// The checks every command-line key passes, the CSV cell reading of batch, and the row path
// that adapters use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "calc/calculator_io.h"
#include "taxengine/tax_year.h"

namespace {

using gx::FieldKind;
using gx::FieldSpec;
using gx::io::json;

// After the kind come the digits before the point, the decimals, the minimum, the maximum, the
// text length and the choices. Here two digits and the range 0 to 99 say the same thing, so 100
// breaks both.
const FieldSpec kAge{"age", "numAge", FieldKind::Integer, 2, 0, 0, 99, 0, {}};
// The limits act separately: 100.001 fits three digits and three decimals, so the range refuses
// it, while 1.0005 is in range and fails on its fourth decimal.
const FieldSpec kPercent{"rate", "numRate", FieldKind::Decimal, 3, 3, 0, 100, 0, {}};
// A minimum and maximum that are both 0 mean no range; read literally they would refuse every
// amount but 0. The eight digits do the bounding: 99999999.99 and its negative pass, 100000000
// does not.
const FieldSpec kAmount{"amount", "numAmt", FieldKind::Decimal, 8, 2, 0, 0, 0, {}}; // digits only, sign free
// The range is held as day numbers, the same scale that parseCell writes to slot.number for a
// date.
const FieldSpec kDate{
    "startDate", "dtStart", FieldKind::Date, 0, 0, gx::taxyear::kFirstDay, gx::taxyear::kLastDay, 0, {}};
// The 5 counts characters, not bytes, so accented UTF-8 text may be longer in memory than the
// limit suggests.
const FieldSpec kName{"name", "Text1", FieldKind::Text, 0, 0, 0, 0, 5, {}};
const FieldSpec kFlag{"logBook", "chkLog", FieldKind::Boolean, 0, 0, 0, 0, 0, {}};
const FieldSpec kSchedule{"schedule", "opt", FieldKind::Choice, 0, 0, 0, 0, 0, {"none", "monthly", "annual"}};
// The choices are stored as text, but these are numeric, so JSON must give the number: 0.8 passes
// and "0.8" is refused. The word choices of kSchedule work the other way round and need a string.
const FieldSpec kRate8020{"rate8020", "opt", FieldKind::Choice, 0, 0, 0, 0, 0, {"0.8", "0.2"}};

// The C++ literal decides the JSON type under test: 40 becomes an integer, 40.0 a float, "40" a
// string and nullptr a JSON null.
struct ValueCase {
    const FieldSpec* spec;
    json value;
    bool ok;
};

TEST(CheckValue, TypesDigitsDecimalsAndRanges) {
    // Rows sit on both sides of each limit. 40.0 counts as whole because its value is, whatever
    // its JSON type. 0.07 guards the decimals check against binary rounding: 0.07 * 100 gives
    // 7.000000000000001 in doubles, so a bare "is it whole after scaling" test would refuse it.
    // 29/02/2024 is a real day but one before the range, while 31/04/2024 is no day at all.
    const std::vector<ValueCase> cases = {
        {&kAge, 0, true},
        {&kAge, 99, true},
        {&kAge, 40.0, true},
        {&kAge, 100, false},
        {&kAge, -1, false},
        {&kAge, 40.5, false},
        {&kAge, "40", false},
        {&kAge, true, false},
        {&kAge, nullptr, false},
        {&kPercent, 100, true},
        {&kPercent, 0.001, true},
        {&kPercent, 0.1, true},
        {&kPercent, 99.999, true},
        {&kPercent, 12.345, true},
        {&kPercent, 1.0005, false},
        {&kPercent, 100.001, false},
        {&kPercent, -0.001, false},
        {&kAmount, 99999999.99, true},
        {&kAmount, -99999999.99, true},
        {&kAmount, 0.07, true},
        {&kAmount, 100000000, false},
        {&kAmount, 0.005, false},
        {&kDate, "01/03/2024", true},
        {&kDate, "28/02/2025", true},
        {&kDate, "1/3/2024", true},
        {&kDate, "29/02/2024", false},
        {&kDate, "01/03/2025", false},
        {&kDate, "31/04/2024", false},
        {&kDate, "01/03/24", false},
        {&kDate, "2024-03-01", false},
        {&kDate, 45352, false},
        {&kName, "abcde", true},
        {&kName, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true}, // five characters, ten bytes
        {&kName, "abcdef", false},
        {&kName, 5, false},
        {&kFlag, true, true},
        {&kFlag, false, true},
        {&kFlag, 1, false},
        {&kFlag, "true", false},
        {&kSchedule, "monthly", true},
        {&kSchedule, "Monthly", false},
        {&kSchedule, 1, false},
        {&kRate8020, 0.8, true},
        {&kRate8020, 0.2, true},
        {&kRate8020, 0.5, false},
        {&kRate8020, "0.8", false},
    };
    for (const auto& c : cases) {
        auto e = gx::io::checkValue(*c.spec, c.value);
        EXPECT_EQ(!e.has_value(), c.ok) << c.spec->key << " = " << c.value.dump();
        // A refusal must name the key and carry the same wording as describeAllowed, so that the
        // message and the described limits cannot drift apart.
        if (e) {
            EXPECT_EQ(e->key, c.spec->key);
            EXPECT_EQ(e->allowed, gx::io::describeAllowed(*c.spec));
        }
    }
}

// ok and present are separate because an empty cell is accepted yet leaves the slot unset, like a
// key left out of JSON.
struct CellCase {
    const FieldSpec* spec;
    const char* cell;
    bool ok;
    bool present;
    double number;
};

TEST(ParseCell, ReadsCsvTextsAsTheJsonValuesWouldBeRead) {
    // strtod on its own would take " 40", "inf", "nan" and "0x10", so these rows hold the cell
    // reader to a stricter grammar. Exponents and leading zeros stay allowed: "4e1" and "040" both
    // read as 40.
    const std::vector<CellCase> cases = {
        {&kAge, "40", true, true, 40},
        {&kAge, "", true, false, 0},
        {&kAge, "4e1", true, true, 40},
        {&kAge, "040", true, true, 40},
        {&kAge, "40.5", false, false, 0},
        {&kAge, "100", false, false, 0},
        {&kAge, " 40", false, false, 0},
        {&kAge, "forty", false, false, 0},
        {&kAge, "-", false, false, 0},
        {&kAmount, "-1234.56", true, true, -1234.56},
        {&kAmount, "inf", false, false, 0},
        {&kAmount, "nan", false, false, 0},
        {&kAmount, "0x10", false, false, 0},
        {&kAmount, "1.2.3", false, false, 0},
        {&kPercent, "12.345", true, true, 12.345},
        {&kPercent, "12.3456", false, false, 0},
        {&kDate, "01/03/2024", true, true, gx::taxyear::kFirstDay},
        {&kDate, "31/03/2024", true, true, gx::taxyear::kFirstMonthEnd},
        {&kDate, "30/02/2025", false, false, 0},
        {&kFlag, "true", true, true, 1},
        {&kFlag, "false", true, true, 0},
        {&kFlag, "1", false, false, 0},
        {&kRate8020, "0.2", true, true, 0.2},
        {&kRate8020, "0.20", true, true, 0.2},
        {&kRate8020, "0.3", false, false, 0},
        {&kSchedule, "annual", true, true, 0},
        {&kName, "abcdef", false, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh slot for each row keeps a value from an earlier row from passing as this one's;
        // a refused cell must leave it not present.
        gx::io::Slot slot;
        auto e = gx::io::parseCell(*c.spec, c.cell, slot);
        EXPECT_EQ(!e.has_value(), c.ok) << c.spec->key << " = '" << c.cell << "'";
        EXPECT_EQ(slot.present, c.present) << c.cell;
        // For choices and texts the number column of the table is filler and is not compared.
        if (c.present && c.spec->kind != FieldKind::Choice && c.spec->kind != FieldKind::Text) {
            EXPECT_EQ(slot.number, c.number) << c.cell;
        }
        // Choices and dates also keep the cell as written: "0.20" matches the choice 0.2, but
        // slot.text stays "0.20".
        if (c.present && (c.spec->kind == FieldKind::Choice || c.spec->kind == FieldKind::Date)) {
            EXPECT_EQ(slot.text, c.cell);
        }
    }
}

// Batch reads plain decimals by a quick route; it must give the very double a full conversion
// gives, or batch and calc would disagree in the last bit.
TEST(ParseCell, QuickDecimalsEqualAFullConversion) {
    // No range and 15 decimals, so that no generated string is refused for its shape.
    const FieldSpec any{"x", "", FieldKind::Decimal, 0, 15, 0, 0, 0, {}};
    // The fixed seed makes each run test the same strings, so a failure can be repeated.
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 200000; ++i) {
        // At most 15 digits: read as an integer they stay below 2^53 and are exact in a double,
        // and so is the power of ten, which lets a single division round correctly.
        const int digits = 1 + static_cast<int>(rng() % 15);
        std::string s = rng() % 4 == 0 ? "-" : "";
        for (int d = 0; d < digits; ++d)
            s += static_cast<char>('0' + rng() % 10);
        // point is the number of digits after the decimal point. With "-123" and point 2 the
        // insert goes at 4 - 2 = 2, giving "-1.23"; point 0 gives "-123.", and point equal to
        // digits leaves the string without one.
        const int point = static_cast<int>(rng() % (digits + 1));
        if (point < digits)
            s.insert(s.size() - static_cast<std::size_t>(point), ".");
        gx::io::Slot slot;
        auto e = gx::io::parseCell(any, s, slot);
        ASSERT_FALSE(e.has_value()) << s;
        ASSERT_EQ(slot.number, std::strtod(s.c_str(), nullptr)) << s;
    }
}

TEST(CheckInput, NestedKeysAreDeclaredWithDots) {
    const std::vector<FieldSpec> specs = {
        kAge,
        {"beneficiaries.Jan", "", FieldKind::Integer, 2, 0, 0, 99, 0, {}},
        {"beneficiaries.Feb", "", FieldKind::Integer, 2, 0, 0, 99, 0, {}},
        {"otherExpenses.0.description", "", FieldKind::Text, 0, 0, 0, 0, 20, {}},
        {"otherExpenses.0.amount", "", FieldKind::Decimal, 8, 2, 0, 0, 0, {}},
    };
    struct C {
        json input;
        const char* key; // nullptr: accepted
    };
    // json::array is spelled out because a braced list of string-led pairs would become an object.
    // The expected key is the shallowest part that fails: an undeclared second expense is reported
    // as otherExpenses.1, not by its amount, and a top level that is no object as "input".
    const std::vector<C> cases = {
        {json::object(), nullptr},
        {{{"age", 3}, {"beneficiaries", {{"Jan", 2}, {"Feb", 0}}}}, nullptr},
        {{{"otherExpenses", json::array({{{"description", "rent"}, {"amount", 5.5}}})}}, nullptr},
        {{{"beneficiaries", {{"Foo", 2}}}}, "beneficiaries.Foo"},
        {{{"beneficiaries", 3}}, "beneficiaries"},
        {{{"beneficiaries", {{"Jan", 200}}}}, "beneficiaries.Jan"},
        {{{"otherExpenses", json::array({{{"amount", 1}}, {{"amount", 2}}})}}, "otherExpenses.1"},
        {{{"name", "x"}}, "name"},
        {json::array(), "input"},
        {"text", "input"},
    };
    for (const auto& c : cases) {
        auto e = gx::io::checkInput(c.input, specs);
        if (!c.key) {
            // The message is evaluated only when the check fails, which is when e holds an error,
            // so reading e->line() here is valid.
            EXPECT_FALSE(e.has_value()) << c.input.dump() << ": " << e->line();
        } else {
            ASSERT_TRUE(e.has_value()) << c.input.dump();
            EXPECT_EQ(e->key, c.key) << e->line();
        }
    }
    EXPECT_FALSE(gx::io::checkInput({{"name", 5}}, specs, {"name"}).has_value())
        << "extra keys are the adapter's";
    // The allowed list shows top-level names once each, in the order of the specs: five specs give
    // three names.
    auto unknown = gx::io::checkKnownKeys({{"agee", 5}}, specs);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->allowed, "one of the keys age, beneficiaries, otherExpenses");
    EXPECT_FALSE(gx::io::checkKnownKeys({{"beneficiaries", {{"Jan", 1}}}}, specs).has_value());
}

TEST(UsageErrorLine, NamesKeyValueAndWhatIsAllowedOnOneLine) {
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((gx::io::UsageError{"age", "120", "a whole number from 0 to 99"}.line()),
              "age: value '120' is not allowed; allowed: a whole number from 0 to 99");
    auto e = gx::io::checkValue(kName, std::string(200, 'x') + "\nmore");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->line().find('\n'), std::string::npos);
    // 80 characters, then the ellipsis (three bytes in UTF-8).
    EXPECT_EQ(e->value, std::string(80, 'x') + "\xE2\x80\xA6");
    // An empty key and control characters stay readable: the C library would stop at a NUL.
    EXPECT_EQ((gx::io::UsageError{"", "1", "x"}.line()), "\"\": value '1' is not allowed; allowed: x");
    // The explicit lengths carry the NUL into the string; built from the bare literal, the key
    // would end at "em".
    EXPECT_EQ((gx::io::UsageError{std::string("em\0x", 4), std::string("a\x01", 2), "x"}.line()),
              "em\\0x: value 'a\\x01' is not allowed; allowed: x");
    EXPECT_EQ(gx::io::describeAllowed(kDate), "a dd/mm/yyyy date from 01/03/2024 to 28/02/2025");
    EXPECT_EQ(gx::io::describeAllowed(kRate8020), "0.8 or 0.2");
    EXPECT_EQ(gx::io::describeAllowed(kPercent), "a number from 0 to 100, at most 3 decimals");
}

TEST(FormatNumber, ShortestRoundTripWithoutExponentsForMoney) {
    EXPECT_EQ(gx::io::formatNumber(0), "0");
    EXPECT_EQ(gx::io::formatNumber(-0.0), "0");
    EXPECT_EQ(gx::io::formatNumber(77362), "77362");
    EXPECT_EQ(gx::io::formatNumber(1000000), "1000000");
    EXPECT_EQ(gx::io::formatNumber(0.1), "0.1");
    EXPECT_EQ(gx::io::formatNumber(-2.5), "-2.5");
    // Seventeen significant digits are needed here, since a shorter text would read back as a
    // neighbouring double.
    EXPECT_EQ(gx::io::formatNumber(1243.8000000000002), "1243.8000000000002");
    EXPECT_EQ(gx::io::formatNumber(9999999999.0), "9999999999");
    EXPECT_EQ(gx::io::formatNumber(1e20), "1e+20");
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> d(-1e9, 1e9);
    for (int i = 0; i < 10000; ++i) {
        const double v = d(rng);
        EXPECT_EQ(std::strtod(gx::io::formatNumber(v).c_str(), nullptr), v);
    }
}

// A calculator built by hand on the row path: calculators() completes every adapter this way.
gx::io::Calculator sample() {
    gx::io::Calculator c;
    c.name = "sample";
    // The order fixes the indexes used in calculateRow: input 0 is x and 1 is schedule, and
    // outputs run 0 to 3 in the order listed below.
    c.inputs = {{"x", "", FieldKind::Decimal, 3, 2, -100, 100, 0, {}}, kSchedule};
    c.outputs = {"twice", "parts.half", "positive", "schedule"};
    c.calculateRow = [](const gx::io::Row& in, gx::io::CalcContext&,
                        gx::io::RowOut& out) -> gx::io::RowOutcome {
        // 7 is the fallback when x is absent, which gives 14 for "twice" on empty input.
        const double x = in.number(0, 7);
        // The outcome has two ways to stop: a refusal message first, a usage error second. Both
        // empty means the outputs stand.
        if (x < 0)
            return {gx::Message{"Title", "negative", gx::Message::Icon::Warning, {}}, std::nullopt};
        if (x == 13)
            return {std::nullopt, gx::io::UsageError{"x", "13", "not 13"}};
        out.number(0, 2 * x);
        out.number(1, x / 2);
        out.boolean(2, x > 0);
        if (in.has(1))
            out.text(3, in.text(1, ""));
        return {};
    };
    // Called after the inputs, outputs and calculateRow are set, since calculate and validate are
    // derived from them.
    gx::io::completeFromRow(c);
    return c;
}

TEST(RowPath, CalculateAndValidateComeFromTheRowFunction) {
    const gx::io::Calculator c = sample();
    ASSERT_TRUE(c.calculate && c.validate);
    gx::SharedState shared;
    gx::io::CalcContext ctx{shared, gx::Settings{}};

    auto ok = c.calculate({{"x", 4}, {"schedule", "annual"}}, ctx);
    ASSERT_TRUE(std::holds_alternative<gx::io::CalcResult>(ok));
    // The dotted output name parts.half comes back as a nested object.
    EXPECT_EQ(std::get<gx::io::CalcResult>(ok).output,
              json({{"twice", 8.0}, {"parts", {{"half", 2.0}}}, {"positive", true}, {"schedule", "annual"}}));

    auto leftOut = c.calculate(json::object(), ctx);
    EXPECT_EQ(std::get<gx::io::CalcResult>(leftOut).output["twice"], 14.0)
        << "the fallback of a key left out";
    EXPECT_FALSE(std::get<gx::io::CalcResult>(leftOut).output.contains("schedule"))
        << "never set, never shown";

    auto refused = c.calculate({{"x", -1}}, ctx);
    // A refusal is a CalcResult with its message set, not a UsageError, so callers must look at
    // refusal before using the output.
    const auto& r = std::get<gx::io::CalcResult>(refused);
    ASSERT_TRUE(r.refusal.has_value());
    EXPECT_EQ(r.refusal->text, "negative");

    // 13 passes the per-key checks and is rejected by the row function itself; 100.5 breaks the
    // range of x, and calculateRow has no rule against it.
    EXPECT_TRUE(std::holds_alternative<gx::io::UsageError>(c.calculate({{"x", 13}}, ctx)));
    EXPECT_TRUE(std::holds_alternative<gx::io::UsageError>(c.calculate({{"x", 100.5}}, ctx)));
    EXPECT_TRUE(c.validate({{"y", 1}}).has_value());
    EXPECT_FALSE(c.validate({{"x", 13}}).has_value()) << "validate is only the per-key checks";
}

TEST(TaxSettings, KeysOverrideTheStoredRow) {
    const auto& specs = gx::io::taxSettingsSpecs();
    // Fatal on mismatch, because the lines below index into specs by position.
    ASSERT_EQ(specs.size(), 5u);
    EXPECT_FALSE(gx::io::checkValue(specs[2], 999999).has_value());
    EXPECT_TRUE(gx::io::checkValue(specs[2], 1000000).has_value());
    EXPECT_TRUE(gx::io::checkValue(specs[2], 17712.5).has_value());
    EXPECT_TRUE(gx::io::checkValue(specs[0], 100.001).has_value());
    EXPECT_FALSE(gx::io::checkValue(specs[3], 0.125).has_value());

    gx::Settings stored;
    stored.employeeUIF = 2;
    stored.uifLimit = 9000;
    stored.travelInclusionRate = 0.5; // a stored value no option shows is kept unless the key is given
    gx::Settings fromJson = stored;
    gx::io::applyTaxSettings(json{{"uifLimit", 12000}, {"skillsLevy", 0.5}}, fromJson);
    EXPECT_EQ(fromJson.employeeUIF, 2);
    EXPECT_EQ(fromJson.uifLimit, 12000);
    EXPECT_EQ(fromJson.skillsLevy, 0.5);
    EXPECT_EQ(fromJson.travelInclusionRate, 0.5);

    // Seven slots are two leading columns plus five settings, so specs[2] lands in slot 2 + 2 = 4.
    // The same 2 is passed to applyTaxSettings; slots 2 and 3 stay empty, and employeeUIF keeps
    // its stored 2.
    gx::io::Row row(7);
    gx::io::parseCell(specs[2], "12000", row.slot(4));
    gx::io::parseCell(specs[3], "0.5", row.slot(5));
    gx::io::parseCell(specs[4], "0.2", row.slot(6));
    gx::Settings fromRow = stored;
    gx::io::applyTaxSettings(row, 2, fromRow);
    EXPECT_EQ(fromRow.employeeUIF, 2);
    EXPECT_EQ(fromRow.uifLimit, 12000);
    EXPECT_EQ(fromRow.skillsLevy, 0.5);
    EXPECT_EQ(fromRow.travelInclusionRate, 0.2);
}

TEST(Registry, NamesAreUniqueAndEveryCalculatorCanBeRun) {
    std::set<std::string> names;
    for (const auto& c : gx::io::calculators()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        EXPECT_TRUE(c.calculate) << c.name;
        EXPECT_TRUE(c.validate) << c.name;
        EXPECT_FALSE(c.summary.empty()) << c.name;
        // Compares addresses, so findCalculator must return the registry's own entry rather than a
        // copy.
        EXPECT_EQ(gx::io::findCalculator(c.name), &c);
    }
    EXPECT_NE(gx::io::findCalculator("tax"), nullptr);
    EXPECT_NE(gx::io::findCalculator("rozuzeze"), nullptr);
    // Lookup is case-sensitive.
    EXPECT_EQ(gx::io::findCalculator("Tax"), nullptr);
}

} // namespace
