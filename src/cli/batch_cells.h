#pragma once
// How batch reads the cells of one column: the cells every payroll file is made of (plain whole
// figures such as "15000" or "-250", dates written "dd/mm/yyyy") are read here directly, with the
// column's limits worked out once; every other cell goes to io::parseCell, the one rule for a
// typed figure. A cell read here gets exactly the slot or the error parseCell gives it (the cli
// tests compare the two on tables of cases and on random cells).
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "calc/calculator_io.h"
#include "core/amount_text.h"
#include "core/field_limits.h"
#include "taxengine/day_number.h"

namespace gx::cli {

class CellReader {
public:
    explicit CellReader(const FieldSpec& spec) : spec_(&spec) {
        if (spec.kind == FieldKind::Integer || spec.kind == FieldKind::Decimal) {
            fast_ = Fast::Number;
            lowest_ = lowestAllowed(spec).value_or(-std::numeric_limits<double>::infinity());
            highest_ = highestAllowed(spec).value_or(std::numeric_limits<double>::infinity());
        } else if (spec.kind == FieldKind::Date) {
            fast_ = Fast::Date;
            ranged_ = spec.min != 0 || spec.max != 0;
        }
    }

    const FieldSpec& spec() const { return *spec_; }

    // Worked into the caller's loop over a record's cells, as the hot path of batch must be.
    [[gnu::always_inline]] std::optional<io::UsageError> read(std::string_view cell, io::Slot& slot) const {
        if (cell.empty()) {
            slot = io::Slot{};
            return std::nullopt;
        }
        if (fast_ == Fast::Number) {
            // The amount rule's own first case, a plain figure, when it is a whole one: an exact
            // whole number (no decimals needed), "-0" read as 0.
            if (PlainFigure figure; readPlainFigure(cell, figure) && figure.decimals < 0) {
                double v = static_cast<double>(figure.digits);
                if (v != 0 && figure.negative)
                    v = -v;
                if (v >= lowest_ && v <= highest_) {
                    slot = io::Slot{true, v, {}};
                    return std::nullopt;
                }
            }
        } else if (fast_ == Fast::Date && cell.size() == 10 && cell[2] == '/' && cell[5] == '/') {
            int digits[8];
            static constexpr int kAt[8] = {0, 1, 3, 4, 6, 7, 8, 9};
            bool plain = true;
            for (int i = 0; i < 8; ++i) {
                digits[i] = static_cast<unsigned char>(cell[static_cast<std::size_t>(kAt[i])]) - '0';
                plain = plain && digits[i] >= 0 && digits[i] <= 9;
            }
            if (plain) {
                const int d = digits[0] * 10 + digits[1], m = digits[2] * 10 + digits[3];
                const int y = digits[4] * 1000 + digits[5] * 100 + digits[6] * 10 + digits[7];
                if (m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m)) {
                    const double day = dayNumber(y, m, d);
                    if (!ranged_ || (day >= spec_->min && day <= spec_->max)) {
                        slot = io::Slot{true, day, cell};
                        return std::nullopt;
                    }
                }
            }
        }
        return io::parseCell(*spec_, cell, slot);
    }

    static int daysInMonth(int y, int m) {
        static constexpr int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
            return 29;
        return k[m - 1];
    }

private:
    enum class Fast { None, Number, Date };
    const FieldSpec* spec_;
    Fast fast_ = Fast::None;
    double lowest_ = 0;
    double highest_ = 0;
    bool ranged_ = false;
};

// io::appendNumber(out, v), the same text, quicker for the figures a payslip is made of: a value
// under a billion with at most six decimals (177.12, 18959.495) is written from its count of
// millionths when that count over a million is the value again. Below a billion the doubles
// lie closer together than a millionth, so no other text of six decimals or fewer reads back
// as the value: the count without its trailing zeros is the shortest text, the one
// appendNumber writes. Every other value goes to appendNumber itself.
inline void appendNumber(std::string& out, double v) {
    const double a = std::fabs(v);
    if (a < 1e9) {
        // a * 1e6 is below 1e15: the product is off by far less than a half, and the count of
        // millionths nearest to it exact. (No library rounding call: this is the hot path.)
        auto m = static_cast<std::uint64_t>(a * 1e6 + 0.5);
        if (m % 1000000 != 0 && static_cast<double>(m) / 1e6 == a) { // whole numbers go on
            int decimals = 6;
            while (m % 10 == 0) { // not a whole number, so a digit after the point stays
                m /= 10;
                --decimals;
            }
            char buf[32];
            char* p = buf + sizeof buf;
            for (int d = 0; d < decimals; ++d) {
                *--p = static_cast<char>('0' + m % 10);
                m /= 10;
            }
            *--p = '.';
            do {
                *--p = static_cast<char>('0' + m % 10);
                m /= 10;
            } while (m != 0);
            if (v < 0)
                *--p = '-';
            out.append(p, static_cast<std::size_t>(buf + sizeof buf - p));
            return;
        }
    }
    io::appendNumber(out, v);
}

} // namespace gx::cli
