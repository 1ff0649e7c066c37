/*
 * Wraps SQLite's connection, prepared statement and transaction in objects that release them on
 * destruction, and hands failures back as Error values. A Db opens a file and makes Statements on
 * its connection; a Statement is bound, stepped and read row by row. A Statement that has failed
 * ignores further binds and steps, so a chain of calls can be checked once at its end. A
 * Transaction refers to its Db, which must outlive it.
 */
#include "store/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace gx::sql {

namespace {
// A null db (SQLite could not even allocate a connection) has no message of its own, so the
// general text for the code is used.
Error errorOf(sqlite3* db, int code) {
    Error e;
    e.code = code;
    e.message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return e;
}
}  // namespace

Db::~Db() { close(); }

Db::Db(Db&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Db& Db::operator=(Db&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

std::optional<Error> Db::open(const std::string& path, Mode mode) {
    close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails. Its message is copied first,
        // because closing the connection frees it.
        Error e = errorOf(db, rc);
        sqlite3_close(db);
        return e;
    }
    // Two seconds is the wait until setBusyTimeout() changes it; each open() starts from this
    // value again.
    sqlite3_busy_timeout(db, 2000);
    db_ = db;
    return std::nullopt;
}

void Db::setBusyTimeout(int milliseconds) {
    if (db_)
        sqlite3_busy_timeout(db_, milliseconds);
}

void Db::close() {
    if (db_) {
        // The _v2 form puts off the real close until the last statement is finalised, so a
        // Statement that outlives its Db can still be destroyed.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

std::optional<Error> Db::exec(const std::string& sql) {
    if (!db_)
        return Error{SQLITE_MISUSE, "the store is not open"};
    char* msg = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        // SQLite allocates msg and the caller must free it, so the text is copied into the Error
        // before sqlite3_free.
        Error e{rc, msg ? msg : sqlite3_errstr(rc)};
        sqlite3_free(msg);
        return e;
    }
    return std::nullopt;
}

Statement Db::prepare(const std::string& sql) { return Statement(db_, sql); }

bool Db::tableExists(const std::string& table) {
    // NOCASE because SQLite treats table names as equal whatever their case.
    Statement st = prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
    st.bind(1, table);
    return st.ok() && st.step();
}

std::vector<std::string> Db::columnNames(const std::string& table) {
    std::vector<std::string> names;
    Statement st = prepare("SELECT name FROM pragma_table_info(?1)");
    st.bind(1, table);
    while (st.ok() && st.step())
        names.push_back(st.columnText(0));
    return names;
}

std::optional<Error> Db::checkReadable() {
    if (!db_)
        return Error{SQLITE_MISUSE, "the store is not open"};
    // Reading the schema forces SQLite to read and check the file header.
    Statement st = prepare("SELECT count(*) FROM sqlite_master");
    if (!st.ok())
        return st.error();
    if (!st.step() && st.error())
        return st.error();
    return std::nullopt;
}

bool Db::readOnly() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

std::string Db::lastMessage() const { return db_ ? sqlite3_errmsg(db_) : std::string(); }
int Db::lastCode() const { return db_ ? sqlite3_errcode(db_) : 0; }

// Blank SQL prepares without an error but yields no statement: ok() is then false while error() is
// empty.
Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (!db) {
        error_ = Error{SQLITE_MISUSE, "the store is not open"};
        return;
    }
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        error_ = errorOf(db, rc);
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), error_(std::move(other.error_)) {}

// Finalises the statement held so far, so assigning an empty Statement releases one early, for
// instance ahead of a commit.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

Statement& Statement::bind(int index, const Value& value) {
    if (!stmt_ || error_)
        return *this;
    // Text is bound with SQLITE_TRANSIENT: SQLite makes its own copy, so the caller's value may go
    // away before step().
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value))
        rc = sqlite3_bind_null(stmt_, index);
    else if (auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(stmt_, index, *i);
    else if (auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(stmt_, index, *d);
    else if (auto* s = std::get_if<std::string>(&value))
        rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        error_ = errorOf(db_, rc);
    return *this;
}

bool Statement::step() {
    if (!stmt_ || error_)
        return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        error_ = errorOf(db_, rc);
    return false;
}

std::optional<Error> Statement::run() {
    while (step()) {
    }
    return error_;
}

// Clears the bindings too, so a parameter not bound again is NULL. error_ stays, so a failed
// statement remains unusable.
void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string Statement::columnName(int i) const {
    const char* n = stmt_ ? sqlite3_column_name(stmt_, i) : nullptr;
    return n ? n : "";
}

// Needs a current row, that is, a step() that returned true. A blob takes the default branch and
// comes back as a string of its bytes.
Value Statement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return Value{static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i))};
    case SQLITE_FLOAT: return Value{sqlite3_column_double(stmt_, i)};
    case SQLITE_NULL: return Value{};
    default: return Value{columnText(i)};
    }
}

double Statement::columnDouble(int i) const { return sqlite3_column_double(stmt_, i); }
std::int64_t Statement::columnInt(int i) const { return sqlite3_column_int64(stmt_, i); }
bool Statement::columnIsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

std::string Statement::columnText(int i) const {
    // The text is fetched before its length, because fetching may convert the value and change the
    // byte count. NULL and empty text both give an empty string; columnIsNull() tells them apart.
    const unsigned char* t = sqlite3_column_text(stmt_, i);
    if (!t)
        return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

Transaction::Transaction(Db& db) : db_(db) {
    // IMMEDIATE takes the write lock at once, so a busy store shows up here and not halfway
    // through the writes.
    beginError_ = db_.exec("BEGIN IMMEDIATE");
    active_ = !beginError_;
}

Transaction::~Transaction() {
    if (active_)
        db_.exec("ROLLBACK");
}

std::optional<Error> Transaction::commit() {
    if (!active_)
        return beginError_ ? beginError_ : Error{0, "no transaction"};
    auto e = db_.exec("COMMIT");
    // A failed COMMIT leaves active_ set, so the destructor still rolls back.
    if (!e)
        active_ = false;
    return e;
}

// A quote inside the name is doubled: a"b becomes "a""b".
std::string quoteIdent(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return q;
}

}  // namespace gx::sql
