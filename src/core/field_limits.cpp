#include "core/field_limits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace gx {

std::optional<DecimalText> decimalText(std::string_view t) {
    DecimalText d;
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') {
        d.negative = true;
        ++i;
    }
    std::string all;
    long pointShift = 0;
    bool sawDigit = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        all += t[i];
        sawDigit = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            all += t[i];
            --pointShift;
            sawDigit = true;
        }
    }
    if (!sawDigit)
        return std::nullopt;
    long exp = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            negExp = t[i++] == '-';
        const std::size_t start = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            if (exp < 100000000)
                exp = exp * 10 + (t[i] - '0');
        if (i == start)
            return std::nullopt;
        if (negExp)
            exp = -exp;
    }
    if (i != t.size())
        return std::nullopt;
    const auto first = all.find_first_not_of('0');
    if (first == std::string::npos)
        return DecimalText{}; // zero, of either sign
    const auto last = all.find_last_not_of('0');
    d.digits = all.substr(first, last - first + 1);
    d.exponent = exp + pointShift + static_cast<long>(all.size() - 1 - last);
    return d;
}

int decimalsNeeded(const DecimalText& d) {
    if (d.digits.empty() || d.exponent >= 0)
        return 0;
    return d.exponent < -100000 ? 100000 : static_cast<int>(-d.exponent);
}

std::string shortestText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool typedExactly(std::string_view typed, double v) {
    if (!std::isfinite(v))
        return false;
    auto a = decimalText(typed);
    auto b = decimalText(shortestText(v));
    return a && b && *a == *b;
}

namespace {

bool rangeGiven(const FieldSpec& s) {
    return s.min != 0 || s.max != 0;
}

// 10^digits less one step of the last decimal, read from its text so that it is the same
// double a user typing it gets ("99999999.99").
double readNines(int digits, int decimals) {
    std::string t(static_cast<std::size_t>(digits), '9');
    if (decimals > 0)
        t += "." + std::string(static_cast<std::size_t>(decimals), '9');
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

double digitsBound(const FieldSpec& s) {
    const int decimals = s.kind == FieldKind::Integer ? 0 : s.decimals;
    // Every number cell of a batch is checked against its bound: the usual ones are read once.
    constexpr int kDigits = 20, kDecimals = 8;
    struct Table {
        double v[kDigits][kDecimals];
        Table() {
            for (int d = 0; d < kDigits; ++d)
                for (int f = 0; f < kDecimals; ++f)
                    v[d][f] = readNines(d, f);
        }
    };
    static const Table table;
    if (s.digits >= 0 && s.digits < kDigits && decimals >= 0 && decimals < kDecimals)
        return table.v[s.digits][decimals];
    return readNines(s.digits, decimals);
}

// decimalsNeeded(decimalText(shortestText(v))) without building the texts: batch asks it of
// every figure it reads.
int decimalsOfShortest(double v) {
    if (v == std::trunc(v))
        return 0; // a whole number's shortest text has no digit after the point
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
    if (t.find_first_of("eE") != std::string_view::npos) {
        auto d = decimalText(t);
        return d ? decimalsNeeded(*d) : 0;
    }
    const auto point = t.find('.');
    // The shortest form ends in a digit other than 0 after the point.
    return point == std::string_view::npos ? 0 : static_cast<int>(t.size() - point - 1);
}

} // namespace

std::optional<double> lowestAllowed(const FieldSpec& s) {
    std::optional<double> low;
    if (rangeGiven(s))
        low = s.min;
    if (s.digits > 0 && (!low || *low < -digitsBound(s)))
        low = -digitsBound(s);
    return low;
}

std::optional<double> highestAllowed(const FieldSpec& s) {
    std::optional<double> high;
    if (rangeGiven(s))
        high = s.max;
    if (s.digits > 0 && (!high || *high > digitsBound(s)))
        high = digitsBound(s);
    return high;
}

bool numberFits(const FieldSpec& spec, double v, std::optional<int> decimals) {
    if (!std::isfinite(v))
        return false;
    // lowestAllowed and highestAllowed, with the digits' bound read once.
    const double bound = spec.digits > 0 ? digitsBound(spec) : HUGE_VAL;
    const bool range = rangeGiven(spec);
    if (v < -bound || (range && v < spec.min) || v > bound || (range && v > spec.max))
        return false;
    if (!decimals)
        decimals = decimalsOfShortest(v);
    const int allowed = spec.kind == FieldKind::Integer ? 0 : spec.decimals;
    return *decimals <= allowed;
}

}  // namespace gx
