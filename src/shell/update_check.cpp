/*
 * Turns the server setting and the published version text into values the update check can use.
 * Input it rejects falls to a neutral result, 0 for a number and an empty string for an address,
 * and no network work is done here.
 */
#include "shell/update_check.h"

#include <charconv>
#include <cmath>

#include "core/publisher.h"

namespace gx {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The result is a view into the caller's buffer and must not outlive it.
std::string_view trim(std::string_view s) {
    // A byte-order mark is what some editors put in front of a one-line text file.
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Trailing slashes are dropped and path is appended as it stands, so path has to bring its own
// leading slash. A server without a scheme gets http.
std::string joinUrl(const std::string& server, const char* path) {
    std::string_view base = trim(server);
    if (base.empty())
        return {};
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    std::string url(base);
    if (url.find("://") == std::string::npos)
        url = "http://" + url;
    return url + path;
}

} // namespace

double parseWebNumber(std::string_view text) {
    const std::string_view s = trim(text);
    if (s.empty())
        return 0;
    // Only plain digits with at most one point: from_chars alone would also take a sign,
    // "inf" and "nan".
    int points = 0, digits = 0;
    for (char c : s) {
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return 0;
    }
    if (points > 1 || digits == 0)
        return 0;
    double value = 0;
    // from_chars expects a point whatever the locale. The end test demands that the whole text was
    // used, and ec catches a number too large for a double.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value) || value <= 0)
        return 0;
    return value;
}

bool updateIssued(double webNumber, double programNumber) {
    // The comparison is decimal: 1.3 beats 1.2, but 1.10 reads as 1.1 and does not beat 1.9.
    return webNumber > 0 && webNumber > programNumber;
}

std::string updateFileUrl(const std::string& server) {
    return joinUrl(server, kUpdateFilePath);
}

std::string videoLecturesUrl(const std::string& server) {
    return joinUrl(server, kVideoLecturesPath);
}

} // namespace gx
