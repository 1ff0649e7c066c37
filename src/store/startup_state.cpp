/*
 * Keeps the start-up row and the program settings in one SQLite file, opened afresh for each
 * operation. Reads go through openForRead, which creates a missing store but opens an existing one
 * read-only; failures fall back to fixed values. Writes go through openForWrite, which also puts
 * the schema in place and may replace a damaged file, and then run one statement in a transaction.
 * The optional errors passed around here are set on failure, so a true condition means something
 * went wrong.
 */
#include "store/startup_state.h"

#include <filesystem>
#include <optional>

#include "core/program_folder.h"
#include "core/publisher.h"
#include "store/settings_store.h"
#include "store/sqlite_db.h"

namespace gx {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool isUnreadable(const sql::Error& e) {
    // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26).
    const int primary = e.code & 0xff;
    return primary == 11 || primary == 26;
}

struct DefaultSetting {
    const char* name;
    const char* value;
};
// The tax year has no entry, so its row is absent until written and reads leave it empty.
const DefaultSetting kDefaultSettings[] = {
    {kSettingUpdateServer, kDefaultUpdateServer},
    {kSettingVideoLecturesServer, kDefaultVideoLecturesServer},
    {kSettingCalculatorPrograms, kDefaultCalculatorPrograms},
};

// Creates what is missing: both tables, the one StartupState row (a new installation: about
// box on, no disclaimer accepted yet) and the default program settings.
std::optional<sql::Error> ensureSchema(sql::Db& db) {
    // Any early return below rolls back through tx, so a half-made schema is not left behind.
    sql::Transaction tx(db);
    if (tx.beginError())
        return tx.beginError();
    if (auto e = db.exec("CREATE TABLE IF NOT EXISTS StartupState (ViewAbout INTEGER, Var1 TEXT)"))
        return e;
    if (auto e = db.exec("CREATE TABLE IF NOT EXISTS ProgramSettings (Name TEXT PRIMARY KEY, Value TEXT)"))
        return e;
    {
        // The inner scope finalises this statement, which still stands on its row, before the
        // commit.
        sql::Statement count = db.prepare("SELECT count(*) FROM StartupState");
        if (!count.ok())
            return count.error();
        if (count.step() && count.columnInt(0) == 0) {
            if (auto e = db.exec("INSERT INTO StartupState (ViewAbout, Var1) VALUES (1, '0')"))
                return e;
        }
    }
    for (const auto& d : kDefaultSettings) {
        // IGNORE relies on Name being the primary key: a row already there keeps its value, and
        // only missing names are added.
        sql::Statement ins =
            db.prepare("INSERT OR IGNORE INTO ProgramSettings (Name, Value) VALUES (?1, ?2)");
        ins.bind(1, std::string(d.name)).bind(2, std::string(d.value));
        if (auto e = ins.run())
            return e;
    }
    return tx.commit();
}

// Opens the store for reading, creating it when it does not exist yet. nullopt when it
// cannot be read; the file is then left alone.
std::optional<sql::Db> openForRead(const std::string& path) {
    std::error_code ec;
    // Checked before opening, since opening in create mode would itself make the file.
    const bool existed = std::filesystem::exists(path, ec);
    sql::Db db;
    if (!existed) {
        if (db.open(path, sql::Db::Mode::ReadWriteCreate) || ensureSchema(db))
            return std::nullopt;
        return db;
    }
    // Opening alone does not prove the file is a database; checkReadable() makes SQLite read it.
    // No schema is added here, so callers must cope with a missing table.
    if (db.open(path, sql::Db::Mode::ReadOnly) || db.checkReadable())
        return std::nullopt;
    return db;
}

// Opens the store for writing, with the schema in place.
std::optional<sql::Db> openForWrite(const std::string& path) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    sql::Db db;
    std::optional<sql::Error> err = db.open(path, sql::Db::Mode::ReadWriteCreate);
    if (!err)
        err = db.checkReadable();
    // Only a damaged file or one that is not a database is moved aside. A locked or inaccessible
    // store gives another code and stays where it is.
    if (err && existed && isUnreadable(*err)) {
        // The connection must let go of the file before it is renamed.
        db.close();
        if (fileMarkedReadOnly(path) || moveAside(path).empty())
            return std::nullopt;
        err = db.open(path, sql::Db::Mode::ReadWriteCreate);
    }
    if (err || ensureSchema(db))
        return std::nullopt;
    return db;
}

// The SQL must take its one value as ?1. The row to update exists because openForWrite has run
// ensureSchema.
bool updateRow(const std::string& path, const char* sql, const sql::Value& value) {
    auto db = openForWrite(path);
    if (!db)
        return false;
    // Declared after db and before st, so on an early return the statement is finalised first,
    // then the rollback runs, then the store closes.
    sql::Transaction tx(*db);
    if (tx.beginError())
        return false;
    sql::Statement st = db->prepare(sql);
    st.bind(1, value);
    if (st.run())
        return false;
    // Finalises the statement so that nothing is pending on the connection at COMMIT.
    st = sql::Statement();
    return !tx.commit();
}

} // namespace

std::string startupStorePath() {
    return dataFile("Startup.db");
}

std::int16_t parseVar1(std::string_view text) {
    const std::string_view s = trim(text);
    // Five characters at most keep value within 99999, so the sum below cannot overflow. "32767"
    // is kept; "32768", "-1" and "12x" give 0.
    if (s.empty() || s.size() > 5)
        return 0;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value > 32767 ? 0 : static_cast<std::int16_t>(value);
}

std::vector<std::string> splitProgramList(std::string_view text) {
    std::vector<std::string> out;
    while (!text.empty()) {
        const auto cut = text.find(';');
        // Without a further semicolon cut is npos, and substr then takes all the remaining text.
        const std::string_view item = trim(text.substr(0, cut));
        if (!item.empty())
            out.emplace_back(item);
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + 1);
    }
    return out;
}

StartupState readStartupState(const std::string& path) {
    const StartupState unreadable{false, 0};
    std::error_code ec;
    // Only a definite "not there" counts as new. If the check itself fails, the store is tried
    // below and may come back as unreadable.
    if (!std::filesystem::exists(path, ec) && !ec) {
        // A new installation, even where the folder cannot be written.
        openForRead(path);
        return StartupState{true, 0};
    }
    auto db = openForRead(path);
    if (!db)
        return unreadable;
    // The lowest rowid is also the row the two writers update, so reads and writes agree even if
    // there are several.
    sql::Statement st = db->prepare("SELECT ViewAbout, Var1 FROM StartupState ORDER BY rowid LIMIT 1");
    if (!st.ok() || !st.step())
        return unreadable;
    StartupState state;
    state.showAbout = !st.columnIsNull(0) && st.columnInt(0) != 0;
    state.disclaimerVersion = st.columnIsNull(1) ? 0 : parseVar1(st.columnText(1));
    return state;
}

bool writeViewAbout(const std::string& path, bool viewAbout) {
    return updateRow(
        path, "UPDATE StartupState SET ViewAbout = ?1 WHERE rowid = (SELECT min(rowid) FROM StartupState)",
        sql::Value{static_cast<std::int64_t>(viewAbout ? 1 : 0)});
}

// Stored as text. A number parseVar1 refuses, such as 40000, is written but reads back as 0.
bool writeVar1(const std::string& path, int versionNumber) {
    return updateRow(path,
                     "UPDATE StartupState SET Var1 = ?1 WHERE rowid = (SELECT min(rowid) FROM StartupState)",
                     sql::Value{std::to_string(versionNumber)});
}

ProgramSettings readProgramSettings(const std::string& path) {
    ProgramSettings s;
    s.updateServer = kDefaultUpdateServer;
    s.videoLecturesServer = kDefaultVideoLecturesServer;
    std::string programs = kDefaultCalculatorPrograms;
    if (auto db = openForRead(path)) {
        sql::Statement st = db->prepare("SELECT Name, Value FROM ProgramSettings");
        while (st.ok() && st.step()) {
            // A NULL value keeps the default, whereas an empty string replaces it; an empty
            // program list thus gives no programs.
            if (st.columnIsNull(1))
                continue;
            const std::string name = st.columnText(0);
            const std::string value = st.columnText(1);
            if (name == kSettingUpdateServer)
                s.updateServer = value;
            else if (name == kSettingVideoLecturesServer)
                s.videoLecturesServer = value;
            else if (name == kSettingCalculatorPrograms)
                programs = value;
            else if (name == kSettingTaxYear)
                s.taxYear = value;
        }
    }
    s.calculatorPrograms = splitProgramList(programs);
    return s;
}

bool writeProgramSetting(const std::string& path, const std::string& name, const std::string& value) {
    auto db = openForWrite(path);
    if (!db)
        return false;
    sql::Transaction tx(*db);
    if (tx.beginError())
        return false;
    // REPLACE works through the primary key on Name, so an existing row is replaced, not
    // duplicated.
    sql::Statement st = db->prepare("INSERT OR REPLACE INTO ProgramSettings (Name, Value) VALUES (?1, ?2)");
    st.bind(1, name).bind(2, value);
    if (st.run())
        return false;
    st = sql::Statement();
    return !tx.commit();
}

} // namespace gx
