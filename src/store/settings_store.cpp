#include "store/settings_store.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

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
    case SetupColumn::EmployeeUIF: return s.EmployeeUIF;
    case SetupColumn::EmployerUIF: return s.EmployerUIF;
    case SetupColumn::UIFLimit: return s.UIFLimit;
    case SetupColumn::SkillLevy: return s.SkillLevy;
    case SetupColumn::TAIncRate8020: return s.TAIncRate8020;
    case SetupColumn::PensionCont: return s.PensionCont;
    case SetupColumn::EmployerPenCont: return s.EmployerPenCont;
    case SetupColumn::ProvCont: return s.ProvCont;
    case SetupColumn::EmployerProvCont: return s.EmployerProvCont;
    case SetupColumn::CompCarFBRate8020: return s.CompCarFBRate8020;
    case SetupColumn::CompCarMPYesNo: return s.CompCarMPYesNo ? 1 : 0;
    }
    return 0;
}

void set(Settings& s, SetupColumn c, double v) {
    switch (c) {
    case SetupColumn::EmployeeUIF: s.EmployeeUIF = v; break;
    case SetupColumn::EmployerUIF: s.EmployerUIF = v; break;
    case SetupColumn::UIFLimit: s.UIFLimit = v; break;
    case SetupColumn::SkillLevy: s.SkillLevy = v; break;
    case SetupColumn::TAIncRate8020: s.TAIncRate8020 = v; break;
    case SetupColumn::PensionCont: s.PensionCont = v; break;
    case SetupColumn::EmployerPenCont: s.EmployerPenCont = v; break;
    case SetupColumn::ProvCont: s.ProvCont = v; break;
    case SetupColumn::EmployerProvCont: s.EmployerProvCont = v; break;
    case SetupColumn::CompCarFBRate8020: s.CompCarFBRate8020 = v; break;
    case SetupColumn::CompCarMPYesNo: s.CompCarMPYesNo = v != 0; break;
    }
}

const char* columnType(SetupColumn c) { return c == SetupColumn::CompCarMPYesNo ? "INTEGER" : "REAL"; }

Message warning(const std::string& text) { return Message{kProgramTitle, text, Message::Icon::Warning, {}}; }

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Creates whatever is missing: the table, any column, the first row. Returns what was repaired.
std::optional<sql::Error> ensureSchema(sql::Db& db, bool& repaired) {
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

std::optional<sql::Error> readRow(sql::Db& db, Settings& out) {
    std::string cols;
    for (std::size_t i = 0; i < kAll.size(); ++i)
        cols += (i ? ", " : "") + sql::quoteIdent(setupColumnName(kAll[i]));
    sql::Statement st = db.prepare("SELECT " + cols + " FROM Setup ORDER BY rowid LIMIT 1");
    if (!st.ok())
        return st.error();
    if (!st.step())
        return st.error() ? st.error() : sql::Error{0, "the table Setup holds no row"};
    for (std::size_t i = 0; i < kAll.size(); ++i) {
        if (!st.columnIsNull(static_cast<int>(i)))
            set(out, kAll[i], st.columnDouble(static_cast<int>(i)));
    }
    return std::nullopt;
}

bool isUnreadable(const sql::Error& e) {
    // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26): the file is not a store we can read.
    int primary = e.code & 0xff;
    return primary == 11 || primary == 26;
}

}  // namespace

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

SettingsLoad loadSettings(const std::string& path) {
    SettingsLoad result;
    const std::string name = fileName(path);
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    const bool readOnly = existed && fileMarkedReadOnly(path);

    sql::Db db;
    auto openErr = db.open(path, readOnly ? sql::Db::Mode::ReadOnly : sql::Db::Mode::ReadWriteCreate);
    std::optional<sql::Error> err = openErr ? openErr : db.checkReadable();

    if (err && existed && isUnreadable(*err)) {
        db.close();
        if (readOnly) {
            result.message = warning("The settings store " + name +
                                     " cannot be read and is marked read-only, so it was left as it is. "
                                     "The delivered settings are used.");
            return result;
        }
        std::string kept = moveAside(path);
        if (kept.empty()) {
            result.message = warning("The settings store " + name +
                                     " cannot be read and could not be moved aside. The delivered settings "
                                     "are used and nothing was written.");
            return result;
        }
        result.message = warning("The settings store " + name + " could not be read. It was kept as " +
                                 fileName(kept) + " and a new store with the delivered settings was created.");
        err = db.open(path, sql::Db::Mode::ReadWriteCreate);
    } else if (!existed && !err) {
        result.message = warning("The settings store " + name +
                                 " was not found. A new store with the delivered settings was created.");
    }
    if (err) {
        result.message = warning("The settings store " + name + " could not be opened (" + err->message +
                                 "). The delivered settings are used.");
        return result;
    }

    if (!readOnly) {
        bool repaired = false;
        if (auto e = ensureSchema(db, repaired)) {
            result.message = warning("The settings store " + name + " could not be prepared (" + e->message +
                                     "). The delivered settings are used.");
            return result;
        }
        if (repaired && existed && !result.message)
            result.message = warning("The settings store " + name +
                                     " was incomplete; the missing parts were added with the delivered settings.");
    }
    if (auto e = readRow(db, result.settings)) {
        result.settings = Settings{};
        result.message = warning("The settings in " + name + " could not be read (" + e->message +
                                 "). The delivered settings are used.");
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
    if (!std::filesystem::exists(path, ec)) {
        // Recreate the store first, the same way loading does.
        auto load = loadSettings(path);
        if (!std::filesystem::exists(path, ec))
            return fail(load.message ? load.message->text : "the store could not be created");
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
            st.bind(static_cast<int>(i + 1), static_cast<std::int64_t>(values.CompCarMPYesNo ? 1 : 0));
        else
            st.bind(static_cast<int>(i + 1), get(values, columns[i]));
    }
    if (auto e = st.run())
        return fail(e->message);
    st = sql::Statement();
    if (auto e = tx.commit())
        return fail(e->message);
    result.ok = true;
    return result;
}

}  // namespace gx
