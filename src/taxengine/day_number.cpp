/*
 * Converts between calendar dates, day numbers and dd/mm/yyyy text. The two helpers at the top
 * count from 1970 in whole-number arithmetic, and a fixed offset moves that count to the day
 * numbers the callers see. parseDate checks the text and the calendar before it converts, while
 * dayNumber takes its arguments as given.
 */
#include "taxengine/day_number.h"

#include <cmath>
#include <cstdio>

namespace gx {

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
constexpr long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so a leap day falls at the end of
    // the shifted year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March, with March as month 0: April gives (153 + 2) / 5 = 31, May (306 + 2) / 5
    // = 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

CivilDate civilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. The last day, 146096, gives
    // 145999 / 365 = 399; without the final term it would give 400, outside the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return CivilDate{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// A constant, not a value worked out at start-up: the tax-year files may be read before the
// start-up of this file's statics.
constexpr long long kEpochOffset = daysFromCivil(1899, 12, 30);
}  // namespace

int daysInMonth(int y, int m) {
    static const int k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return k[m - 1];
}

double dayNumber(int year, int month, int day) {
    return static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                               kEpochOffset);
}

// Floor, not a cast alone, so a part day belongs to the day it began in: -0.5 gives day -1
// (29/12/1899), not day 0.
CivilDate civilDate(double dn) { return civilFromDays(static_cast<long long>(std::floor(dn)) + kEpochOffset); }

std::string formatDate(double dn) {
    CivilDate c = civilDate(dn);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.day, c.month, c.year);
    return buf;
}

std::optional<double> parseDate(const std::string& text) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int idx = 0;
    for (char ch : text) {
        if (ch == '/') {
            if (++idx > 2)
                return std::nullopt;
        } else if (ch >= '0' && ch <= '9') {
            // The limit is tested before the digit is added, so a long run of digits cannot
            // overflow the int.
            if (++digits[idx] > 4)
                return std::nullopt;
            parts[idx] = parts[idx] * 10 + (ch - '0');
        } else {
            return std::nullopt;
        }
    }
    if (idx != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
        return std::nullopt;
    int d = parts[0], m = parts[1], y = parts[2];
    // The month is tested first because daysInMonth uses it as an array index. 29/02/2023 fails
    // here and 29/02/2024 passes.
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        return std::nullopt;
    return dayNumber(y, m, d);
}

}  // namespace gx
