// batch reads its usual cells and writes its usual figures by quicker paths of its own
// (cli/batch_cells.h). Each must give exactly what the one rule gives: io::parseCell for a cell,
// io::appendNumber for a figure. Both are compared here on tables of the cases where they could
// part (limits, signs, zeros, calendar edges, halves) and on many random ones.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/calculator_io.h"
#include "cli/batch_cells.h"

namespace {

using gx::io::Slot;

std::string bits(double v) {
    std::uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return std::to_string(u);
}

// The same verdict, the same error text and the same slot (number to the bit, -0 included).
void expectSameReading(const gx::FieldSpec& spec, const std::string& cell) {
    const gx::cli::CellReader reader(spec);
    Slot fast{true, 12345, "stale"}, rule{true, 54321, "stale"};
    const auto a = reader.read(cell, fast);
    const auto b = gx::io::parseCell(spec, cell, rule);
    ASSERT_EQ(a.has_value(), b.has_value()) << spec.key << " '" << cell << "'";
    if (a) {
        EXPECT_EQ(a->line(), b->line()) << spec.key << " '" << cell << "'";
        return;
    }
    EXPECT_EQ(fast.present, rule.present) << spec.key << " '" << cell << "'";
    EXPECT_EQ(bits(fast.number), bits(rule.number)) << spec.key << " '" << cell << "'";
    EXPECT_EQ(fast.text, rule.text) << spec.key << " '" << cell << "'";
    EXPECT_EQ(fast.text.data() == nullptr, rule.text.data() == nullptr) << spec.key << " '" << cell << "'";
}

TEST(BatchCells, EveryCalculatorsCellsReadAsParseCellReadsThem) {
    const std::vector<std::string> table = {
        "", "0", "-0", "00", "-00", "007", "-", "--1", "+1", " 1", "1 ", "1", "-1", "9", "99", "100",
        "999", "1000", "-999", "99999999", "100000000", "-99999999", "-100000000", "999999999",
        "123456789012345", "-123456789012345", "1234567890123456", "000000000000001",
        "0000000000000000001", "1.0", "1.00", "1.5", "0.5", "-0.5", "12.345", "1,5", "15 000",
        "1,250,000", "R 15 000,00", "4e1", "1e400", "1E2", "abc", "1a", "\xD1", "true", "false",
        "0.8", "0.2", "0.80", "TRUE", "1/3/2024", "01/03/2024", "1/03/2024", "01/3/2024",
        "29/02/2024", "29/02/2025", "28/02/2025", "31/04/2024", "30/04/2024", "31/12/2024",
        "00/01/2024", "01/00/2024", "01/13/2024", "32/01/2024", "01/01/2000", "29/02/2000",
        "29/02/2100", "01/01/0000", "31/12/9999", "01-03-2024", "01/03/24", "001/03/2024",
        "0a/03/2024", "01/03/202x", "01/03/2024 ", " 01/03/2024", "1/1/2025", "28/02/2026",
        "01/03/2025", "31/03/2025", "01/03/2026"};
    int compared = 0;
    for (const auto& calc : gx::io::calculators()) {
        for (const auto& spec : calc.inputs) {
            SCOPED_TRACE(calc.name + "." + spec.key);
            for (const auto& cell : table) {
                expectSameReading(spec, cell);
                ++compared;
            }
            // The first and last day a date field takes, and the days either side.
            if (spec.kind == gx::FieldKind::Date && (spec.min != 0 || spec.max != 0)) {
                for (double day : {spec.min - 1, spec.min, spec.max, spec.max + 1})
                    expectSameReading(spec, gx::formatDate(day));
            }
            // Each side of a number field's limits.
            if (spec.kind == gx::FieldKind::Integer || spec.kind == gx::FieldKind::Decimal) {
                for (auto limit : {gx::lowestAllowed(spec), gx::highestAllowed(spec)}) {
                    if (!limit || std::fabs(*limit) > 1e15 || *limit != std::trunc(*limit))
                        continue;
                    const auto whole = static_cast<long long>(*limit);
                    for (long long v : {whole - 1, whole, whole + 1})
                        expectSameReading(spec, std::to_string(v));
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(BatchCells, RandomCellsReadAsParseCellReadsThem) {
    std::mt19937_64 rng(2025);
    const char alphabet[] = "0123456789-/., eR";
    std::vector<const gx::FieldSpec*> specs;
    for (const auto& calc : gx::io::calculators())
        for (const auto& spec : calc.inputs)
            if (spec.kind == gx::FieldKind::Integer || spec.kind == gx::FieldKind::Decimal ||
                spec.kind == gx::FieldKind::Date)
                specs.push_back(&spec);
    ASSERT_FALSE(specs.empty());
    for (int i = 0; i < 200000; ++i) {
        const gx::FieldSpec& spec = *specs[rng() % specs.size()];
        std::string cell;
        switch (rng() % 4) {
        case 0: // plain digits, now and then signed, up to 17 of them
            if (rng() % 4 == 0)
                cell += '-';
            for (int n = 1 + static_cast<int>(rng() % 17); n > 0; --n)
                cell += static_cast<char>('0' + rng() % 10);
            break;
        case 1: { // a date, real or not
            char buf[32];
            std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", static_cast<int>(rng() % 33), static_cast<int>(rng() % 14),
                          2015 + static_cast<int>(rng() % 20));
            cell = buf;
            break;
        }
        case 2: // the bytes figures and dates are made of, in any order
            for (int n = static_cast<int>(rng() % 12); n > 0; --n)
                cell += alphabet[rng() % (sizeof alphabet - 1)];
            break;
        default: // a whole figure about the size of a pay
            cell = std::to_string(static_cast<long long>(rng() % 300000000) - 150000000);
            break;
        }
        expectSameReading(spec, cell);
        if (HasFailure())
            return;
    }
}

std::string viaRule(double v) {
    std::string s = "x";
    gx::io::appendNumber(s, v);
    return s;
}

std::string viaBatch(double v) {
    std::string s = "x";
    gx::cli::appendNumber(s, v);
    return s;
}

TEST(BatchCells, FiguresAreWrittenAsAppendNumberWritesThem) {
    const double table[] = {0.0, -0.0, 1, -1, 0.5, -0.5, 2.5, 0.05, 0.125, 1.005, 1.015, 2.675,
                            177.12, 647.82, 18959.495, 17514.632999999998, 52806.53888888889, 0.1 + 0.2,
                            1.0 / 3, -2.0 / 3, 1e-6, 1e-7, 1.5e-6, 0.000001, 0.0000015, 123456.7890125,
                            999999999.5, 999999999.999999, 999999999.9999995, 1e9 - 0.5, 1e9 + 0.5, 1e9,
                            -999999999.25, 99999999.99, 0.07, 0.7, 7e-5, 1e15, 1e15 + 0.5, 1e16, 1e17,
                            1e300, -1e300, 5e-324, 2.2250738585072014e-308, 4503599627370495.5,
                            9007199254740993.0, 0.30000000000000004, 1234.5678905, 100.000001, 100.0000001,
                            std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::nan("")};
    for (double v : table)
        EXPECT_EQ(viaBatch(v), viaRule(v)) << bits(v);
}

TEST(BatchCells, RandomFiguresAreWrittenAsAppendNumberWritesThem) {
    std::mt19937_64 rng(18);
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    for (int i = 0; i < 2000000; ++i) {
        double v = 0;
        switch (rng() % 5) {
        case 0: // a decimal figure of up to nine decimals, as a payslip has
            v = static_cast<double>(static_cast<long long>(rng() % 2000000000000ULL) - 1000000000000LL) /
                kPow10[rng() % 10];
            break;
        case 1: // the halves and near-halves where rounding could part
            v = (static_cast<double>(rng() % 100000000) + 0.5) / kPow10[rng() % 7];
            break;
        case 2: // a worked figure: rates and fractions of a month
            v = static_cast<double>(rng() % 200000) * (static_cast<double>(rng() % 31 + 1) / 31.0) * 0.18;
            break;
        case 3: { // any bit pattern
            const std::uint64_t u = rng();
            std::memcpy(&v, &u, sizeof v);
            break;
        }
        default: // either side of the fast path's bound
            v = 1e9 + (static_cast<double>(rng() % 2000000) - 1000000) / kPow10[rng() % 7];
            break;
        }
        if (rng() % 2)
            v = -v;
        const std::string a = viaBatch(v), b = viaRule(v);
        ASSERT_EQ(a, b) << bits(v);
    }
}

} // namespace
