#include "core/chart_data.h"

#include <cmath>
#include <cstdio>

namespace gx {

std::string chartAmount(double v) {
    if (!std::isfinite(v))
        return "*";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v));
    std::string digits(buf);
    const auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += whole[i];
    }
    const bool negative = v < 0 && digits != "0.00";
    return std::string(negative ? "-R " : "R ") + grouped + digits.substr(point);
}

std::string chartPercent(double v) {
    if (!std::isfinite(v))
        return "*";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", v);
    return buf;
}

std::string chartRate(double v) {
    if (!std::isfinite(v))
        return "*";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", v);
    return buf;
}

} // namespace gx
