#include "core/display_rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gx {

namespace {

// Adds one unit of the last digit to a string of decimal digits, carrying through the nines.
void addOneInTheLastPlace(std::string& all) {
    std::size_t i = all.size();
    while (i > 0 && all[i - 1] == '9')
        all[--i] = '0';
    if (i == 0)
        all.insert(all.begin(), '1');
    else
        ++all[i - 1];
}

} // namespace

DisplayDigits roundForDisplay(double v, int decimals) {
    const std::size_t places = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
    // Room for the longest fixed form of a double (a subnormal's 300-odd zeros after the point).
    char buf[400];
    // Without a precision, to_chars gives the shortest form that reads back as the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    const std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto point = digits.find('.');
    DisplayDigits out;
    out.whole = std::string(point == std::string_view::npos ? digits : digits.substr(0, point));
    out.fraction = point == std::string_view::npos ? std::string() : std::string(digits.substr(point + 1));
    if (out.fraction.size() > places) {
        const char next = out.fraction[places];
        bool up = next > '5';
        if (next == '5') {
            // The shortest form has no trailing zeros: a lone 5 is an exact half.
            const bool exactHalf = out.fraction.size() == places + 1;
            if (!exactHalf || places > 0)
                up = true; // above the half, or a half of a cent: away from zero
            else
                up = !out.whole.empty() && (out.whole.back() - '0') % 2 == 1; // half a rand: to even
        }
        out.fraction.resize(places);
        if (up) {
            std::string all = out.whole + out.fraction; // the value in units of the last place
            addOneInTheLastPlace(all);
            out.whole = all.substr(0, all.size() - places);
            out.fraction = all.substr(all.size() - places);
        }
    }
    out.fraction.resize(places, '0');
    out.whole.erase(0, std::min(out.whole.find_first_not_of('0'), out.whole.size()));
    return out;
}

bool displayNegative(double v, const DisplayDigits& digits) {
    return v < 0 && (digits.whole.find_first_not_of('0') != std::string::npos ||
                     digits.fraction.find_first_not_of('0') != std::string::npos);
}

double roundedForDisplay(double v, int decimals) {
    if (!std::isfinite(v))
        return v;
    const DisplayDigits d = roundForDisplay(v, decimals);
    const std::string text = (d.whole.empty() ? std::string("0") : d.whole) + '.' + d.fraction + '0';
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return displayNegative(v, d) ? -out : out;
}

std::string displayText(double v, int decimals, char separator) {
    if (!std::isfinite(v))
        return {};
    const DisplayDigits d = roundForDisplay(v, decimals);
    const std::string& whole = d.whole.empty() ? std::string("0") : d.whole;
    std::string out;
    out.reserve(whole.size() + whole.size() / 3 + d.fraction.size() + 2);
    if (displayNegative(v, d))
        out += '-';
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && separator != '\0' && (whole.size() - i) % 3 == 0)
            out += separator;
        out += whole[i];
    }
    if (!d.fraction.empty()) {
        out += '.';
        out += d.fraction;
    }
    return out;
}

} // namespace gx
