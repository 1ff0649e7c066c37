#pragma once
// The release's version numbers and the forms the program shows them in.
#include <string>

#include "core/grossup_version.h"

namespace gx {

inline constexpr int kVersionMajor = GROSSUP_VERSION_MAJOR;
inline constexpr int kVersionMinor = GROSSUP_VERSION_MINOR;
inline constexpr int kVersionRevision = GROSSUP_VERSION_REVISION;

// Major, minor and revision written one after the other, read as a whole number (1, 2, 0 -> 120).
// The disclaimer is shown again whenever this grows past the stored Var1.
int VersionNumber();

// "1.02.000": minor with at least two digits, revision with at least three.
std::string versionText();

// "Grossup 2025 Ver: 1.02.000".
std::string mainWindowTitle();

// Major "." minor with no leading zeros, read as a decimal number (1.2). The update check
// compares the published version against this.
double ProgramNumber();
std::string programNumberText();

} // namespace gx
