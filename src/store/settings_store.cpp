#include "store/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/echo_text.h"
#include "core/field_limits.h"
#include "core/tax_years.h"
#include "store/sqlite_db.h"

namespace gx {

namespace {

const std::vector<SetupColumn> kAll = {
    SetupColumn::EmployeeUIF,     SetupColumn::EmployerUIF,       SetupColumn::UIFLimit,
    SetupColumn::SkillLevy,       SetupColumn::TAIncRate8020,     SetupColumn::PensionCont,
    SetupColumn::EmployerPenCont, SetupColumn::ProvCont,          SetupColumn::EmployerProvCont,
    SetupColumn::CompCarFBRate8020, SetupColumn::CompCarMPYesNo,
};
const std::vector<SetupColumn> kTax = {SetupColumn::EmployeeUIF, SetupColumn::EmployerUIF, SetupColumn::UIFLimit,
                                       SetupColumn::SkillLevy, SetupColumn::TAIncRate8020};

double get(const Settings& s, SetupColumn c) {
    switch (c) {
    case SetupColumn::EmployeeUIF: return s.employeeUIF;
    case SetupColumn::EmployerUIF: return s.employerUIF;
    case SetupColumn::UIFLimit: return s.uifLimit;
    case SetupColumn::SkillLevy: return s.skillsLevy;
    case SetupColumn::TAIncRate8020: return s.travelInclusionRate;
    case SetupColumn::PensionCont: return s.pensionPercent;
    case SetupColumn::EmployerPenCont: return s.employerPensionPercent;
    case SetupColumn::ProvCont: return s.providentPercent;
    case SetupColumn::EmployerProvCont: return s.employerProvidentPercent;
    case SetupColumn::CompCarFBRate8020: return s.companyCarInclusionRate;
    case SetupColumn::CompCarMPYesNo: return s.maintenancePlan ? 1 : 0;
    }
    return 0;
}

void set(Settings& s, SetupColumn c, double v) {
    switch (c) {
    case SetupColumn::EmployeeUIF: s.employeeUIF = v; break;
    case SetupColumn::EmployerUIF: s.employerUIF = v; break;
    case SetupColumn::UIFLimit: s.uifLimit = v; break;
    case SetupColumn::SkillLevy: s.skillsLevy = v; break;
    case SetupColumn::TAIncRate8020: s.travelInclusionRate = v; break;
    case SetupColumn::PensionCont: s.pensionPercent = v; break;
    case SetupColumn::EmployerPenCont: s.employerPensionPercent = v; break;
    case SetupColumn::ProvCont: s.providentPercent = v; break;
    case SetupColumn::EmployerProvCont: s.employerProvidentPercent = v; break;
    case SetupColumn::CompCarFBRate8020: s.companyCarInclusionRate = v; break;
    case SetupColumn::CompCarMPYesNo: s.maintenancePlan = v != 0; break;
    }
}

const char* columnType(SetupColumn c) { return c == SetupColumn::CompCarMPYesNo ? "INTEGER" : "REAL"; }

Message warning(const std::string& text) { return Message{kProgramTitle, text, Message::Icon::Warning, {}}; }

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Why no store can be made: its levies come from a tax-year file, and none could be read.
constexpr const char* kNoYearForLevies =
    "the delivered settings take their UIF and skills-levy figures from a tax-year file, and no "
    "tax-year file could be read";

// The store's header field user_version holds this while the row is the delivered settings put
// in place of a store that could not be read: every load says so until a Setup panel saves.
constexpr std::int64_t kDeliveredInPlace = 0x47584453;

std::int64_t userVersion(sql::Db& db) {
    sql::Statement st = db.prepare("PRAGMA user_version");
    return st.ok() && st.step() ? st.columnInt(0) : 0;
}

// Whether the table, every column and the first row are there: reads only, so that a store
// another program is reading is never locked for writing by a mere load.
bool schemaComplete(sql::Db& db) {
    if (!db.tableExists("Setup"))
        return false;
    const auto have = db.columnNames("Setup");
    for (SetupColumn c : kAll) {
        bool found = false;
        for (const auto& h : have)
            found = found || h == setupColumnName(c);
        if (!found)
            return false;
    }
    sql::Statement count = db.prepare("SELECT count(*) FROM Setup");
    return count.ok() && count.step() && count.columnInt(0) > 0;
}

// Creates whatever is missing: the table, any column, the first row. Returns what was repaired.
std::optional<sql::Error> ensureSchema(sql::Db& db, bool& repaired) {
    // Zeros in place of the levies would stay in the store after the year file is mended.
    if (!deliveredLevies().known)
        return sql::Error{0, kNoYearForLevies};
    const Settings delivered;
    sql::Transaction tx(db);
    if (tx.beginError())
        return tx.beginError();
    if (!db.tableExists("Setup")) {
        std::string ddl = "CREATE TABLE Setup (";
        for (std::size_t i = 0; i < kAll.size(); ++i) {
            ddl += (i ? ", " : "") + sql::quoteIdent(setupColumnName(kAll[i])) + " " + columnType(kAll[i]);
        }
        ddl += ")";
        if (auto e = db.exec(ddl))
            return e;
        repaired = true;
    } else {
        auto have = db.columnNames("Setup");
        for (SetupColumn c : kAll) {
            bool found = false;
            for (const auto& h : have)
                found = found || h == setupColumnName(c);
            if (found)
                continue;
            // The column name is our own constant; the default value is a number we own too.
            char def[64];
            std::snprintf(def, sizeof def, "%.17g", get(delivered, c));
            if (auto e = db.exec("ALTER TABLE Setup ADD COLUMN " + sql::quoteIdent(setupColumnName(c)) + " " +
                                 columnType(c) + " DEFAULT " + def))
                return e;
            repaired = true;
        }
    }
    sql::Statement count = db.prepare("SELECT count(*) FROM Setup");
    if (!count.ok())
        return count.error();
    if (count.step() && count.columnInt(0) == 0) {
        std::string cols, params;
        for (std::size_t i = 0; i < kAll.size(); ++i) {
            cols += (i ? ", " : "") + sql::quoteIdent(setupColumnName(kAll[i]));
            params += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql::Statement ins = db.prepare("INSERT INTO Setup (" + cols + ") VALUES (" + params + ")");
        for (std::size_t i = 0; i < kAll.size(); ++i) {
            if (kAll[i] == SetupColumn::CompCarMPYesNo)
                ins.bind(static_cast<int>(i + 1), static_cast<std::int64_t>(get(delivered, kAll[i])));
            else
                ins.bind(static_cast<int>(i + 1), get(delivered, kAll[i]));
        }
        if (auto e = ins.run())
            return e;
        repaired = true;
    }
    count = sql::Statement();
    return tx.commit();
}

// A stored value as a number: a text must be a number in full ('1250abc' is not 1250).
std::optional<double> storedNumber(const sql::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    if (auto* t = std::get_if<std::string>(&v)) {
        if (!decimalText(*t))
            return std::nullopt;
        const double d = std::strtod(t->c_str(), nullptr);
        if (!typedExactly(*t, d))
            return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::string shownStored(const sql::Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        if (std::fabs(*d) < 1e16 && *d == std::trunc(*d))
            return std::to_string(static_cast<long long>(*d));
        return shortestText(*d);
    }
    if (auto* t = std::get_if<std::string>(&v))
        return "'" + echoText(*t, 40) + "'";
    return "?";
}

// Reads the row; a value no Setup panel could have written keeps the delivered value and is
// listed in `replaced` ("UIFLimit -inf").
std::optional<sql::Error> readRow(sql::Db& db, Settings& out, std::vector<std::string>& replaced) {
    std::string cols;
    for (std::size_t i = 0; i < kAll.size(); ++i)
        cols += (i ? ", " : "") + sql::quoteIdent(setupColumnName(kAll[i]));
    sql::Statement st = db.prepare("SELECT " + cols + " FROM Setup ORDER BY rowid LIMIT 1");
    if (!st.ok())
        return st.error();
    if (!st.step())
        return st.error() ? st.error() : sql::Error{0, "the table Setup holds no row"};
    for (std::size_t i = 0; i < kAll.size(); ++i) {
        const sql::Value v = st.column(static_cast<int>(i));
        if (std::holds_alternative<std::monostate>(v)) {
            replaced.push_back(std::string(setupColumnName(kAll[i])) + " empty (NULL)");
            continue;
        }
        const auto number = storedNumber(v);
        if (number && storedValueFits(kAll[i], *number))
            set(out, kAll[i], *number);
        else
            replaced.push_back(std::string(setupColumnName(kAll[i])) + " " + shownStored(v));
    }
    return std::nullopt;
}

bool isUnreadable(const sql::Error& e) {
    // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26): the file is not a store we can read.
    int primary = e.code & 0xff;
    return primary == 11 || primary == 26;
}

struct Replacement {
    enum class Result { Replaced, AlreadyReplaced, Failed } result = Result::Failed;
    std::string kept; // the damaged store's new name
};

// What a load finds: settings to read, a store that holds none (and why), or a failure that
// says nothing about the file itself (a lock held elsewhere, a folder closed to us).
struct Probe {
    std::optional<std::string> damage;
    std::optional<sql::Error> error;
};

Probe judged(const std::optional<sql::Error>& e) {
    Probe p;
    const sql::Error err = e.value_or(sql::Error{0, "the store could not be read"});
    if (isUnreadable(err))
        p.damage = "the file is damaged: " + err.message;
    else
        p.error = err;
    return p;
}

// A store holds settings when SQLite reads it and its Setup table has a row. An empty file, one
// without the table or its row, or one that SQLite finds damaged on the way to the row holds
// none: no repair brings the user's settings back, so it is kept aside like any damaged store
// and the delivered settings put in its place say so until Setup is saved.
Probe probe(sql::Db& db, const std::string& path) {
    if (auto e = db.checkReadable())
        return judged(e);
    sql::Statement table =
        db.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Setup' COLLATE NOCASE");
    if (!table.step())
        return judged(table.error());
    Probe p;
    if (table.columnInt(0) == 0) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        p.damage = !ec && size == 0 ? "the file is empty" : "it holds no Setup table";
        return p;
    }
    sql::Statement rows = db.prepare("SELECT count(*) FROM Setup");
    if (!rows.step())
        return judged(rows.error());
    if (rows.columnInt(0) == 0)
        p.damage = "its Setup table holds no row";
    return p;
}

// Whether the store at `path` still holds no settings; a store that cannot be judged (held by
// another program) is not damaged as far as this run knows, and is left where it is.
bool stillDamaged(const std::string& path) {
    sql::Db db;
    if (auto e = db.open(path, sql::Db::Mode::ReadOnly))
        return isUnreadable(*e);
    return probe(db, path).damage.has_value();
}

// A name of its own beside `path`, for a store made whole before it is put in place.
std::string freshName(const std::string& path) {
    static std::atomic<unsigned> made{0};
    return path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
}

// A new store with the delivered settings at `fresh`; `marked`: as the delivered settings put
// in place of a damaged store.
std::optional<sql::Error> makeFresh(const std::string& fresh, bool marked) {
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
    sql::Db db;
    bool repaired = false;
    std::optional<sql::Error> e = db.open(fresh, sql::Db::Mode::ReadWriteCreate);
    if (!e)
        e = ensureSchema(db, repaired);
    if (!e && marked)
        e = db.exec("PRAGMA user_version = " + std::to_string(kDeliveredInPlace));
    db.close();
    if (e)
        std::filesystem::remove(fresh, ec);
    return e;
}

// The first store in a data folder, put in place whole: no run ever meets it empty or half
// made (which would be a damaged store). A store another run put there first is kept.
std::optional<sql::Error> createMissing(const std::string& path) {
    const std::string fresh = freshName(path);
    if (auto e = makeFresh(fresh, false))
        return e;
    std::error_code ec;
    std::optional<sql::Error> out;
    if (::link(fresh.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        // A file system without links: the plain rename, unless a store came meanwhile.
        if (!std::filesystem::exists(path, ec)) {
            std::filesystem::rename(fresh, path, ec);
            if (ec)
                out = sql::Error{0, ec.message()};
        }
    }
    std::filesystem::remove(fresh, ec);
    return out;
}

// Puts a new store with the delivered settings, marked as such, in place of the damaged one,
// which is kept under another name. Runs that meet the same damaged store at once take turns on
// a lock of the damaged file; the first replaces it and the others find it replaced.
Replacement replaceDamaged(const std::string& path) {
    Replacement out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Gone already: another run is replacing it, or has.
        out.result = errno == ENOENT ? Replacement::Result::AlreadyReplaced : Replacement::Result::Failed;
        return out;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::flock(fd, LOCK_EX) != 0)
        return out;
    struct stat locked {}, now {};
    if (::fstat(fd, &locked) != 0 || ::stat(path.c_str(), &now) != 0 || locked.st_ino != now.st_ino ||
        locked.st_dev != now.st_dev || !stillDamaged(path)) {
        out.result = Replacement::Result::AlreadyReplaced;
        return out;
    }

    // The new store is made whole beside the old one and renamed over it, so that no run ever
    // opens a half-made store or none at all.
    const std::string fresh = freshName(path);
    std::error_code ec;
    if (makeFresh(fresh, true))
        return out;
    std::time_t t = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    for (int i = 0; i < 100 && out.kept.empty(); ++i) {
        std::string target = path + ".unreadable-" + stamp + (i ? "-" + std::to_string(i) : "");
        if (::link(path.c_str(), target.c_str()) == 0)
            out.kept = target;
        else if (errno != EEXIST)
            break;
    }
    if (out.kept.empty()) {
        // No second name for the same file here (a file system without links): move it aside.
        out.kept = moveAside(path);
        if (out.kept.empty()) {
            std::filesystem::remove(fresh, ec);
            return out;
        }
    }
    std::filesystem::rename(fresh, path, ec);
    if (ec) {
        std::filesystem::remove(fresh, ec);
        return out;
    }
    out.result = Replacement::Result::Replaced;
    return out;
}

}  // namespace

const DeliveredLevies& deliveredLevies() {
    static const DeliveredLevies levies = [] {
        DeliveredLevies d;
        YearPtr y = processTaxYears().find(kDefaultTaxYear);
        if (!y && !taxYears().years().empty()) {
            // The default year's file is damaged or gone: the earliest year that could be read
            // seeds the store, so that one bad file does not stop every other year.
            y = taxYears().years().front();
        }
        if (y) {
            d.known = true;
            d.employeeUIF = y->uifEmployeePercent;
            d.employerUIF = y->uifEmployerPercent;
            d.uifLimit = y->uifMonthlyCeiling;
            d.skillLevy = y->sdlPercent;
        }
        return d;
    }();
    return levies;
}

const char* setupColumnName(SetupColumn c) {
    switch (c) {
    case SetupColumn::EmployeeUIF: return "EmployeeUIF";
    case SetupColumn::EmployerUIF: return "EmployerUIF";
    case SetupColumn::UIFLimit: return "UIFLimit";
    case SetupColumn::SkillLevy: return "SkillLevy";
    case SetupColumn::TAIncRate8020: return "TAIncRate8020";
    case SetupColumn::PensionCont: return "PensionCont";
    case SetupColumn::EmployerPenCont: return "EmployerPenCont";
    case SetupColumn::ProvCont: return "ProvCont";
    case SetupColumn::EmployerProvCont: return "EmployerProvCont";
    case SetupColumn::CompCarFBRate8020: return "CompCarFBRate8020";
    case SetupColumn::CompCarMPYesNo: return "CompCarMPYesNo";
    }
    return "";
}

const FieldSpec* setupPanelSpec(SetupColumn c) {
    // The percentages: three digits and three decimals, 0 to 100.
    auto percent = [](const char* key, const char* control) {
        return FieldSpec{.key = key, .control = control, .kind = FieldKind::Decimal, .digits = 3,
                         .decimals = 3, .max = 100};
    };
    static const FieldSpec employeeUIF = percent("employeeUIF", "numEmpEUIF");
    static const FieldSpec employerUIF = percent("employerUIF", "numEmpRUIF");
    static const FieldSpec uifLimit{.key = "uifLimit", .control = "numUIFLimit", .kind = FieldKind::Integer,
                                    .digits = 6, .max = 999999};
    static const FieldSpec skillsLevy = percent("skillsLevy", "numSkillPercent");
    static const FieldSpec pension = percent("pensionPercent", "numPenContPerc");
    static const FieldSpec employerPension = percent("employerPensionPercent", "numPenPercentage");
    switch (c) {
    case SetupColumn::EmployeeUIF: return &employeeUIF;
    case SetupColumn::EmployerUIF: return &employerUIF;
    case SetupColumn::UIFLimit: return &uifLimit;
    case SetupColumn::SkillLevy: return &skillsLevy;
    case SetupColumn::PensionCont: return &pension;
    case SetupColumn::EmployerPenCont: return &employerPension;
    default: return nullptr;
    }
}

bool storedValueFits(SetupColumn c, double v) {
    if (const FieldSpec* spec = setupPanelSpec(c))
        return numberFits(*spec, v);
    switch (c) {
    case SetupColumn::TAIncRate8020:
    case SetupColumn::CompCarFBRate8020: return std::isfinite(v) && v > 0 && v <= 1;
    case SetupColumn::CompCarMPYesNo: return v == 0 || v == 1 || v == -1;
    default: return std::isfinite(v);
    }
}

const std::vector<SetupColumn>& taxWindowColumns() { return kTax; }
const std::vector<SetupColumn>& allSetupColumns() { return kAll; }

bool fileMarkedReadOnly(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string moveAside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    for (int i = 0; i < 100; ++i) {
        std::string target = path + ".unreadable-" + stamp + (i ? "-" + std::to_string(i) : "");
        std::error_code ec;
        if (std::filesystem::exists(target, ec))
            continue;
        std::filesystem::rename(path, target, ec);
        return ec ? std::string() : target;
    }
    return {};
}

SettingsLoad loadSettings(const std::string& path, int busyTimeoutMs) {
    SettingsLoad result;
    const std::string name = fileName(path);
    // The user's own settings could not be had: say so, and let no figure be worked out with
    // the delivered ones in their place.
    auto failed = [&](const std::string& why) {
        result.settings = Settings{};
        result.readFailed = true;
        result.deliveredInPlace = result.replacedNow = false;
        result.refusedValues.clear();
        result.message = Message{kProgramTitle,
                                 "The settings in " + name + " could not be read (" + why +
                                     "), so nothing is worked out with other settings. If another program "
                                     "is using the store, close it and try again.",
                                 Message::Icon::Error,
                                 {}};
        return result;
    };

    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    if (!existed && !deliveredLevies().known) {
        // Nothing to make the store from: say why, and leave no empty file behind for a later
        // run to take for a damaged store.
        result.settings = Settings{};
        result.readFailed = true;
        result.message = Message{kProgramTitle,
                                 "The settings store " + name + " could not be made: " + std::string(kNoYearForLevies) +
                                     ". Mend the tax-year file or add one to taxyears/ in the data folder, and try again.",
                                 Message::Icon::Error,
                                 {}};
        return result;
    }
    // A store that was not there yet (the first start in a data folder) is simply made with the
    // delivered settings: nothing was lost, so there is nothing to warn about.
    if (!existed)
        if (auto e = createMissing(path))
            return failed(e->message);
    const bool readOnly = fileMarkedReadOnly(path);

    sql::Db db;
    Probe found;
    auto openStore = [&] {
        db.close();
        found = Probe{};
        if (auto e = db.open(path, readOnly ? sql::Db::Mode::ReadOnly : sql::Db::Mode::ReadWrite)) {
            found = judged(e);
            return;
        }
        db.setBusyTimeout(busyTimeoutMs);
        found = probe(db, path);
    };
    openStore();

    std::vector<std::string> replaced;
    for (int attempt = 0;; ++attempt) {
        if (found.error)
            return failed(found.error->message);
        if (!found.damage) {
            // Only a store that lacks a column is written to; reading one takes no write lock.
            if (!readOnly && !schemaComplete(db)) {
                bool repaired = false;
                if (auto e = ensureSchema(db, repaired))
                    found = judged(e);
                else if (repaired && !result.message)
                    result.message = warning("The settings store " + name +
                                             " was incomplete; the missing columns were added with the delivered "
                                             "settings.");
            }
            if (!found.damage && !found.error) {
                replaced.clear();
                result.settings = Settings{};
                if (auto e = readRow(db, result.settings, replaced))
                    found = judged(e);
            }
            if (found.error)
                return failed(found.error->message);
            if (!found.damage)
                break;
        }
        // The store holds no settings to read: kept under another name, and the delivered
        // settings put in its place, marked as such.
        db.close();
        if (attempt > 0)
            return failed(*found.damage + ", also after the store was replaced");
        if (readOnly)
            return failed(*found.damage + "; the file is marked read-only, so it was left as it is");
        result.message.reset();
        const Replacement moved = replaceDamaged(path);
        if (moved.result == Replacement::Result::Failed)
            return failed(*found.damage + ", and the file could not be moved aside");
        if (moved.result == Replacement::Result::Replaced) {
            result.replacedNow = true;
            result.message = warning("The settings store " + name + " could not be read (" + *found.damage +
                                     "). It was kept as " + fileName(moved.kept) +
                                     " and a new store with the delivered settings was created.");
        }
        openStore();
    }

    result.deliveredInPlace = userVersion(db) == kDeliveredInPlace;
    if (!result.message && result.deliveredInPlace)
        result.message = warning("The settings store " + name +
                                 " holds the delivered settings, put in place when the store could not be read; "
                                 "your own settings are not in use. Check the values on a Setup panel and press "
                                 "OK to keep them as yours.");
    if (!replaced.empty()) {
        std::string text = "The settings store " + name +
                           " holds values that the Setup panel does not allow; the delivered value is used "
                           "for each of them:";
        for (const auto& r : replaced)
            text += "\n" + r;
        result.refusedValues = text;
        if (result.message)
            result.message->text += "\n\n" + text;
        else
            result.message = warning(text);
    }
    return result;
}

SettingsSave saveSettings(const std::string& path, const Settings& values, const std::vector<SetupColumn>& columns) {
    SettingsSave result;
    const std::string name = fileName(path);
    auto fail = [&](const std::string& why) {
        result.ok = false;
        result.message = Message{kProgramTitle,
                                 "The settings could not be saved to " + name + ": " + why +
                                     ". The settings stored before are unchanged.",
                                 Message::Icon::Error,
                                 {}};
        return result;
    };
    if (fileMarkedReadOnly(path))
        return fail("the file is read-only");

    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || stillDamaged(path)) {
        // Made, or kept aside and replaced, first, the same way loading does; the replacement
        // is said, as a load says it.
        auto load = loadSettings(path);
        if (load.readFailed || !std::filesystem::exists(path, ec))
            return fail(load.message ? load.message->text : "the store could not be created");
        if (load.replacedNow && load.message) {
            result.message = load.message;
            result.message->text += " The values of this Setup panel were saved to it.";
        }
    }
    sql::Db db;
    if (auto e = db.open(path, sql::Db::Mode::ReadWrite))
        return fail(e->message);
    if (auto e = db.checkReadable())
        return fail(e->message);
    bool repaired = false;
    if (auto e = ensureSchema(db, repaired))
        return fail(e->message);

    sql::Transaction tx(db);
    if (tx.beginError())
        return fail(tx.beginError()->message);
    std::string assign;
    for (std::size_t i = 0; i < columns.size(); ++i)
        assign += (i ? ", " : "") + sql::quoteIdent(setupColumnName(columns[i])) + " = ?" + std::to_string(i + 1);
    sql::Statement st =
        db.prepare("UPDATE Setup SET " + assign + " WHERE rowid = (SELECT min(rowid) FROM Setup)");
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == SetupColumn::CompCarMPYesNo)
            st.bind(static_cast<int>(i + 1), static_cast<std::int64_t>(values.maintenancePlan ? 1 : 0));
        else
            st.bind(static_cast<int>(i + 1), get(values, columns[i]));
    }
    if (auto e = st.run())
        return fail(e->message);
    st = sql::Statement();
    // The row is the user's own now.
    if (userVersion(db) == kDeliveredInPlace)
        if (auto e = db.exec("PRAGMA user_version = 0"))
            return fail(e->message);
    if (auto e = tx.commit())
        return fail(e->message);
    result.ok = true;
    return result;
}

std::optional<Message> windowNotice(const SettingsLoad& load, bool& reminded) {
    if (load.readFailed)
        return load.message;
    if (!load.deliveredInPlace) {
        reminded = false;
        return load.message;
    }
    const bool said = reminded;
    reminded = true;
    if (load.replacedNow || !said)
        return load.message;
    if (!load.refusedValues.empty())
        return warning(load.refusedValues);
    return std::nullopt;
}

}  // namespace gx
