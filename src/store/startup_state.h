#pragma once
// Startup.db in the data folder: the one-row StartupState (about box at start-up, the version
// whose disclaimer was accepted) and the program's own settings (ProgramSettings: the update
// server, the video lectures server, the desktop calculators to try). Every operation opens the
// store, works and closes it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gx {

// The row's columns are ViewAbout and Var1.
struct StartupState {
    bool showAbout = false;
    std::int16_t disclaimerVersion = 0; // the version whose disclaimer was accepted
    bool operator==(const StartupState&) const = default;
};

struct ProgramSettings {
    std::string updateServer;
    std::string videoLecturesServer;
    std::vector<std::string> calculatorPrograms;
    std::string taxYear; // the tax year chosen in the main window; empty: the default year
};

// The names of the ProgramSettings rows.
inline constexpr const char* kSettingUpdateServer = "UpdateServer";
inline constexpr const char* kSettingVideoLecturesServer = "VideoLecturesServer";
inline constexpr const char* kSettingCalculatorPrograms = "CalculatorPrograms";
inline constexpr const char* kSettingTaxYear = "TaxYear";

// dataFile("Startup.db").
std::string startupStorePath();

// Reads the row. A store that does not exist yet is a new installation: it is created with
// ViewAbout yes and Var1 0, so the about box shows at the first start. A store that cannot be
// read counts as ViewAbout no, Var1 0 and is left as it is.
StartupState readStartupState(const std::string& path);

// Each writes one field and reports whether it was stored. Callers ignore a failure: the
// disclaimer simply shows again at the next start. A file that is not a readable store is
// moved aside (kept) and a new one made, so that one bad file cannot keep failing forever.
bool writeViewAbout(const std::string& path, bool viewAbout);
bool writeVar1(const std::string& path, int versionNumber);

// The program settings, with the delivered defaults for whatever is missing or unreadable.
ProgramSettings readProgramSettings(const std::string& path);
bool writeProgramSetting(const std::string& path, const std::string& name, const std::string& value);

// Var1 as stored (text holding digits) read back as a 16-bit whole number; anything else,
// including a number too large for 16 bits, is 0.
std::int16_t parseVar1(std::string_view text);

// "a; b ;;c" -> {"a", "b", "c"}.
std::vector<std::string> splitProgramList(std::string_view text);

} // namespace gx
