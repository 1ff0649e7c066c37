#pragma once
// The rounding of a figure for display, the one rule every screen and printout that shows an
// amount to a fixed number of places follows.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace gx {

// The digits of a figure rounded for display: `whole` without leading zeros (empty below 1),
// `fraction` exactly as many digits as were asked for. The sign is the caller's to show.
struct DisplayDigits {
    std::string whole;
    std::string fraction;
};

// |v| rounded to `decimals` places, half away from zero, on the shortest decimal form of v: a
// half as the user typed it (1.005, 2.5) goes up even where the binary value lies just below it.
// v must be finite.
inline DisplayDigits roundForDisplay(double v, int decimals) {
    const std::size_t places = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
    // Room for the longest fixed form of a double (a subnormal's 300-odd zeros after the point).
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    const std::string digits(buf, res.ptr);
    const auto point = digits.find('.');
    DisplayDigits out;
    out.whole = point == std::string::npos ? digits : digits.substr(0, point);
    out.fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
    if (out.fraction.size() > places) {
        const bool up = out.fraction[places] >= '5';
        out.fraction.resize(places);
        if (up) {
            std::string all = out.whole + out.fraction; // the value in units of the last place
            std::size_t i = all.size();
            while (i > 0 && all[i - 1] == '9')
                all[--i] = '0';
            if (i == 0)
                all.insert(all.begin(), '1');
            else
                ++all[i - 1];
            out.whole = all.substr(0, all.size() - places);
            out.fraction = all.substr(all.size() - places);
        }
    }
    out.fraction.resize(places, '0');
    out.whole.erase(0, std::min(out.whole.find_first_not_of('0'), out.whole.size()));
    return out;
}

} // namespace gx
