#pragma once
// Settings.db: table Setup, one row, the user-adjustable rates. Every load and save opens the
// store, works, and closes it; no connection is held.
#include <optional>
#include <string>
#include <vector>

#include "core/field_spec.h"
#include "core/message.h"

namespace gx {

// The levy figures the delivered settings start from: the default tax year's payrollLevies
// (data/taxyears), read on first use. `known` is false when that year's file could not be read;
// the figures are then 0 and no store is seeded with them.
struct DeliveredLevies {
    bool known = false;
    double employeeUIF = 0; // per cent
    double employerUIF = 0; // per cent
    double uifLimit = 0;    // rand a month
    double skillLevy = 0;   // per cent
};
const DeliveredLevies& deliveredLevies();

struct Settings {
    // The values delivered with the program: the levies from the default year, the rest the
    // program's own. The Setup table's columns keep their own names (setupColumnName()).
    double employeeUIF = deliveredLevies().employeeUIF;
    double employerUIF = deliveredLevies().employerUIF;
    double uifLimit = deliveredLevies().uifLimit;
    double skillsLevy = deliveredLevies().skillLevy;
    double travelInclusionRate = 0.8;
    double pensionPercent = 0;
    double employerPensionPercent = 0;
    double providentPercent = 0;
    double employerProvidentPercent = 0;
    double companyCarInclusionRate = 0.8;
    bool maintenancePlan = false;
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
    // The store is there but its row could not be read (held locked by another program, the
    // folder missing or closed to us, a read-only file that cannot be read): `settings` are
    // then NOT the user's and nothing must be worked out with them. A store that was missing,
    // or unreadable and moved aside, is recreated instead and counts as read.
    bool readFailed = false;
    // The settings are the delivered ones put in place of a store that held none to read (damaged,
    // empty, or without its Setup table or row), and no Setup panel has saved since: this load
    // put them there (`replacedNow`; `message` names where the old store was kept) or an earlier
    // one did (`message` says the delivered settings are in use).
    bool deliveredInPlace = false;
    bool replacedNow = false;
    // The part of `message` that names stored values no Setup panel allows (empty when none).
    std::string refusedValues;
};

// What a window that has just loaded the settings shows of `load`. The reminder that the
// delivered settings stand in for a replaced store is shown once a run (`reminded` keeps that
// for the run, and is cleared once the store holds the user's own settings again); everything
// else, the replacement itself included, every time.
std::optional<Message> windowNotice(const SettingsLoad& load, bool& reminded);

// The limits the Setup panels put on a column (keys as the command line names them), or
// nullptr for the columns the panels show as options (the two 80%/20% factors, the maintenance
// plan) and the two provident percentages, which no panel shows.
const FieldSpec* setupPanelSpec(SetupColumn c);

// Whether a stored value is one the Setup panel could have written: within its spec; for the
// two factors any finite number in (0, 1] (a factor other than 0.8 or 0.2 stays in use); for
// the maintenance plan 0 or +-1; for the provident percentages any finite number.
bool storedValueFits(SetupColumn c, double v);

// How long a load waits for another program's write to the store to finish.
inline constexpr int kSettingsBusyTimeoutMs = 10000;

struct SettingsSave {
    bool ok = false;
    // Set on failure (and the stored row is unchanged), or with `ok` when a store that held no
    // settings to read had to be kept aside and replaced before the values were written.
    std::optional<Message> message;
};

// Reads the first row of Setup. A missing file, or a missing column, is created with the
// delivered values; a file that holds no settings to read (not a store SQLite reads, empty,
// without its Setup table or row) is moved aside (kept) and recreated, and every load says so
// until a Setup panel saves.
// A stored value outside storedValueFits is replaced by the delivered value and named in
// `message` (column and value).
SettingsLoad loadSettings(const std::string& path, int busyTimeoutMs = kSettingsBusyTimeoutMs);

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
