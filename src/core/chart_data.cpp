/*
 * Turns figures into chart label text, with "*" standing in for NaN and infinity.
 */
#include "core/chart_data.h"

#include <cmath>
#include <cstdio>

#include "core/display_rounding.h"

namespace gx {

std::string chartAmount(double v) {
    if (!std::isfinite(v))
        return "*";
    const std::string shown = displayText(v, 2, ' ');
    // The minus moves ahead of the R: -1234.5 becomes "-1 234.50", then "-R 1 234.50".
    return shown.front() == '-' ? "-R " + shown.substr(1) : "R " + shown;
}

std::string chartPercent(double v) {
    if (!std::isfinite(v))
        return "*";
    return displayText(v, 1) + "%";
}

std::string chartRate(double v) {
    if (!std::isfinite(v))
        return "*";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g%%", v);
    return buf;
}

} // namespace gx
