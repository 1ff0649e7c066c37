// The dd/mm/yyyy reader every date edit and the command line use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "taxengine/day_number.h"

using namespace gx;

namespace {

// Century years count only when divisible by 400, so 1900 has no 29 February while 2000 has one.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be 1 to 12, because the table is indexed with m - 1 unchecked.
int daysIn(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : d[m - 1];
}

// The accepted form, read the slow and obvious way: 1 or 2 digits, '/', 1 or 2 digits, '/',
// 4 digits, naming a real calendar day.
bool plainlyADate(const std::string& t, int& y, int& m, int& d) {
    std::size_t a = t.find('/');
    if (a == std::string::npos)
        return false;
    std::size_t b = t.find('/', a + 1);
    if (b == std::string::npos)
        return false;
    // Any further slash stays in the year part: "1/2/3/2024" gives "3/2024", which the digit test
    // then refuses.
    std::string ds = t.substr(0, a), ms = t.substr(a + 1, b - a - 1), ys = t.substr(b + 1);
    auto digits = [](const std::string& s) {
        for (char c : s)
            if (c < '0' || c > '9')
                return false;
        return !s.empty();
    };
    // This must come before std::stoi, which throws on empty text and on numbers too large for an
    // int.
    if (!digits(ds) || !digits(ms) || !digits(ys) || ds.size() > 2 || ms.size() > 2 || ys.size() != 4)
        return false;
    d = std::stoi(ds);
    m = std::stoi(ms);
    y = std::stoi(ys);
    // The order matters: daysIn is reached only once the month is known to be in range.
    return m >= 1 && m <= 12 && d >= 1 && d <= daysIn(y, m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> day = parseDate(text);
    int y = 0, m = 0, d = 0;
    const bool expected = plainlyADate(text, y, m, d);
    // Past this check, a day that was read also means y, m and d were filled in.
    fuzz::check(day.has_value() == expected, "'" + text + "' " + (expected ? "refused" : "accepted"));
    if (!day)
        return 0;
    fuzz::check(std::isfinite(*day) && *day == std::floor(*day), "'" + text + "' gave a day number that is not whole");
    fuzz::check(*day == dayNumber(y, m, d), "'" + text + "' gave another day than its calendar day");
    const CivilDate c = civilDate(*day);
    fuzz::check(c.year == y && c.month == m && c.day == d, "'" + text + "' does not come back as the same day");
    const std::string shown = formatDate(*day);
    const std::optional<double> back = parseDate(shown);
    // Only the days are compared, not the texts, since 1/3/2024 and 01/03/2024 name the same day.
    fuzz::check(back && *back == *day, "'" + text + "' shown as '" + shown + "' does not read back");
    return 0;
}
