#pragma once
// Settings.db: table Setup, one row, the user-adjustable rates. Every load and save opens the
// store, works, and closes it; no connection is held.
#include <optional>
#include <string>
#include <vector>

#include "core/message.h"

namespace gx {

struct Settings {
    // The values delivered with the program.
    double EmployeeUIF = 1;
    double EmployerUIF = 1;
    double UIFLimit = 17712;
    double SkillLevy = 1;
    double TAIncRate8020 = 0.8;
    double PensionCont = 0;
    double EmployerPenCont = 0;
    double ProvCont = 0;
    double EmployerProvCont = 0;
    double CompCarFBRate8020 = 0.8;
    bool CompCarMPYesNo = false;
    bool operator==(const Settings&) const = default;
};

enum class SetupColumn {
    EmployeeUIF,
    EmployerUIF,
    UIFLimit,
    SkillLevy,
    TAIncRate8020,
    PensionCont,
    EmployerPenCont,
    ProvCont,
    EmployerProvCont,
    CompCarFBRate8020,
    CompCarMPYesNo,
};

const char* setupColumnName(SetupColumn c);
// The five columns the tax windows read and write.
const std::vector<SetupColumn>& taxWindowColumns();
// All eleven, for the salary-package windows.
const std::vector<SetupColumn>& allSetupColumns();

struct SettingsLoad {
    Settings settings;               // what was read, or the delivered values where it could not be
    std::optional<Message> message;  // set when the user must hear what happened to the store
};

struct SettingsSave {
    bool ok = false;
    std::optional<Message> message;  // set on failure (and the stored row is unchanged)
};

// Reads the first row of Setup. A missing file, table, row or column is created with the
// delivered values; a file that is not a readable store is moved aside (kept) and recreated.
SettingsLoad loadSettings(const std::string& path);

// Writes the given columns of the first row in one transaction. A failure leaves the stored
// row as it was and is reported, never as success.
SettingsSave saveSettings(const std::string& path, const Settings& values, const std::vector<SetupColumn>& columns);

// True when the file exists and carries no write permission for anyone: such a store is
// treated as read-only even for a user (root) whom the system would let write it.
bool fileMarkedReadOnly(const std::string& path);

// Renames an unreadable store to "<path>.unreadable-<timestamp>" and returns the new name
// (empty when it could not be moved).
std::string moveAside(const std::string& path);

}  // namespace gx
