#include "core/program_version.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "core/message.h"

namespace gx {

int VersionNumber() {
    const std::string digits =
        std::to_string(kVersionMajor) + std::to_string(kVersionMinor) + std::to_string(kVersionRevision);
    return std::atoi(digits.c_str());
}

std::string versionText() {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%02d.%03d", kVersionMajor, kVersionMinor, kVersionRevision);
    return buf;
}

std::string mainWindowTitle() {
    return std::string(kProgramTitle) + " Ver: " + versionText();
}

std::string programNumberText() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor);
}

// from_chars, not strtod: the C locale of a Qt program follows the user's, and some locales
// (en_ZA among them) write the decimal separator as a comma.
double ProgramNumber() {
    const std::string text = programNumberText();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace gx
