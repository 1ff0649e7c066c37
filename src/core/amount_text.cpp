#include "core/amount_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace gx {

namespace {

struct Run {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// Longer texts are no figure anyone typed: a double holds 15 significant digits.
constexpr int kMostParts = 16;

std::size_t spaceAt(std::string_view t, std::size_t i) {
    if (t[i] == ' ')
        return 1;
    if (t.substr(i, 2) == "\xC2\xA0")
        return 2;
    if (t.substr(i, 3) == "\xE2\x80\xAF")
        return 3;
    return 0;
}

bool allZeros(std::string_view digits) {
    return digits.find_first_not_of('0') == std::string_view::npos;
}

// The digits of a figure read by the rule: at most 15 of them are read as a plain figure is
// (PlainFigure), more by a full conversion.
double decimalValue(std::string_view whole, std::string_view fraction) {
    if (whole.size() + fraction.size() <= 15) {
        PlainFigure figure;
        for (char c : whole)
            figure.digits = figure.digits * 10 + (c - '0');
        for (char c : fraction)
            figure.digits = figure.digits * 10 + (c - '0');
        figure.decimals = static_cast<int>(fraction.size());
        return figure.magnitude();
    }
    // Hundreds of digits are no figure anyone typed.
    char plain[320];
    if (whole.size() + fraction.size() + 2 > sizeof plain)
        return HUGE_VAL;
    char* p = plain;
    *p++ = '0';
    for (char c : whole)
        *p++ = c;
    if (!fraction.empty()) {
        *p++ = '.';
        for (char c : fraction)
            *p++ = c;
    }
    double v = 0;
    const auto result = std::from_chars(plain, p, v);
    return result.ec == std::errc() && std::isfinite(v) ? v : HUGE_VAL;
}

} // namespace

AmountReading readAmount(std::string_view t, int decimals) {
    AmountReading out;
    const std::size_t n = t.size();
    std::size_t i = 0;
    // The plain form, the usual cell of a batch, read as the full rule below reads it: a
    // decimal part the field cannot take is left to the rule's own verdict.
    if (PlainFigure figure; readPlainFigure(t, figure)) {
        const bool fits = figure.decimals <= decimals ||
                          (decimals == 0 && figure.decimals <= 2 && figure.digits % (figure.decimals == 1 ? 10 : 100) == 0);
        if (fits) {
            std::size_t leading = figure.negative ? 1 : 0;
            while (leading < n && t[leading] == '0')
                ++leading;
            const std::size_t wholeEnd = figure.decimals < 0 ? n : n - static_cast<std::size_t>(figure.decimals) - 1;
            double v = figure.magnitude();
            if (v != 0 && figure.negative)
                v = -v;
            out.status = AmountStatus::Number;
            out.value = v;
            out.wholeDigits = wholeEnd > leading ? static_cast<int>(wholeEnd - leading) : 0;
            out.negative = figure.negative;
            return out;
        }
    }
    bool negative = false;
    if (i < n && t[i] == '-') {
        negative = true;
        ++i;
    }
    if (i < n && t[i] == 'R') {
        ++i;
        while (i < n && spaceAt(t, i) > 0)
            i += spaceAt(t, i);
    }
    if (!negative && i < n && t[i] == '-') {
        negative = true;
        ++i;
    }
    out.negative = negative;

    // Runs of digits and the single separators between them.
    Run runs[kMostParts];
    char seps[kMostParts] = {};
    int parts = 0; // runs; separators are parts - 1
    Run current{i, 0};
    while (true) {
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++i;
            ++current.length;
        }
        if (parts == kMostParts)
            return out;
        runs[parts++] = current;
        if (i == n)
            break;
        char sep = 0;
        if (const std::size_t s = spaceAt(t, i)) {
            sep = ' ';
            i += s;
        } else if (t[i] == ',' || t[i] == '.') {
            sep = t[i++];
        } else {
            return out; // a letter or a sign in the middle
        }
        if (parts == kMostParts)
            return out;
        seps[parts] = sep; // the separator before runs[parts]
        current = Run{i, 0};
    }
    auto text = [&](int k) { return t.substr(runs[k].begin, runs[k].length); };
    const int last = parts - 1;

    if (last == 0) {
        if (runs[0].length == 0) {
            out.status = AmountStatus::Empty;
            return out;
        }
    }
    // Two separators in a row never make a figure; an empty last run is a separator just typed.
    for (int k = 1; k < last; ++k)
        if (runs[k].length == 0)
            return out;

    // Groups: a first run of one to three digits (no leading zero), then runs of exactly three,
    // all after the same separator, a space or a comma. Checked for runs 1 .. upTo.
    auto groupedUpTo = [&](int upTo, char* groupSep) {
        if (upTo < 1)
            return true;
        const std::string_view first = text(0);
        if (first.empty() || first.size() > 3 || first[0] == '0')
            return false;
        const char g = seps[1];
        if (g != ' ' && g != ',')
            return false;
        for (int k = 1; k <= upTo; ++k)
            if (seps[k] != g || runs[k].length != 3)
                return false;
        *groupSep = g;
        return true;
    };

    // Reading as a decimal mark: the last separator, a "." or a ",", before few enough digits.
    bool asDecimal = false;
    if (last >= 1 && (seps[last] == '.' || seps[last] == ',')) {
        const std::string_view fraction = text(last);
        const bool fits = static_cast<int>(fraction.size()) <= decimals ||
                          (decimals == 0 && fraction.size() <= 2 && allZeros(fraction));
        char g = 0;
        asDecimal = fits && (last == 1 || (groupedUpTo(last - 1, &g) && g != seps[last]));
    }
    // Reading as groups throughout.
    char g = 0;
    const bool asGroups = last >= 1 && runs[last].length == 3 && groupedUpTo(last, &g);

    if (asDecimal && asGroups)
        return out; // "1,000" with three decimals: either would be a guess
    if (!asDecimal && !asGroups) {
        if (last == 0) {
            // Plain digits.
        } else {
            // Groups so far, with the last one still being typed.
            char unused = 0;
            const bool typing = (seps[last] == ' ' || seps[last] == ',') && runs[last].length < 3 &&
                                (last == 1 ? (text(0).size() >= 1 && text(0).size() <= 3 && text(0)[0] != '0')
                                           : groupedUpTo(last - 1, &unused) && seps[last] == unused);
            out.status = typing ? AmountStatus::Unfinished : AmountStatus::Refused;
            return out;
        }
    }

    std::string whole;
    std::string_view fraction;
    const int wholeRuns = asDecimal ? last : parts;
    for (int k = 0; k < wholeRuns; ++k)
        whole += text(k);
    if (asDecimal) {
        fraction = text(last);
        if (decimals == 0)
            fraction = {}; // zeros only
    }
    const std::size_t significant = whole.find_first_not_of('0');
    const std::string_view digits =
        significant == std::string::npos ? std::string_view() : std::string_view(whole).substr(significant);
    double v = decimalValue(digits, fraction);
    if (!std::isfinite(v))
        return out;
    if (v != 0 && negative)
        v = -v;
    out.status = AmountStatus::Number;
    out.value = v;
    out.wholeDigits = static_cast<int>(digits.size());
    return out;
}

} // namespace gx
