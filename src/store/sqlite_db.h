#pragma once
// A small RAII layer over SQLite's C API. Statements bind values as parameters; table and
// column names are only ever the program's own constants.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gx::sql {

// A column value as SQLite stores it.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

struct Error {
    int code = 0;         // SQLite result code, 0 when the failure is not SQLite's
    std::string message;  // what went wrong, readable by a user
};

class Statement;

class Db {
public:
    enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    Db(Db&& other) noexcept;
    Db& operator=(Db&& other) noexcept;

    // Opens the file. On failure returns the error and leaves the object closed.
    std::optional<Error> open(const std::string& path, Mode mode);
    void close();
    // How long a statement waits for another connection's lock before it fails as busy.
    void setBusyTimeout(int milliseconds);
    bool isOpen() const { return db_ != nullptr; }

    // Runs SQL without parameters (schema statements, BEGIN/COMMIT).
    std::optional<Error> exec(const std::string& sql);
    // Prepares one statement; check Statement::ok() or error().
    Statement prepare(const std::string& sql);

    bool tableExists(const std::string& table);
    std::vector<std::string> columnNames(const std::string& table);
    // The file really is a SQLite database that can be read (checks the header and schema).
    std::optional<Error> checkReadable();
    bool readOnly() const;

    std::string lastMessage() const;
    int lastCode() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    bool ok() const { return stmt_ != nullptr && !error_; }
    const std::optional<Error>& error() const { return error_; }

    // Parameters are 1-based, as in SQLite.
    Statement& bind(int index, const Value& value);
    Statement& bind(int index, double value) { return bind(index, Value{value}); }
    Statement& bind(int index, std::int64_t value) { return bind(index, Value{value}); }
    Statement& bind(int index, int value) { return bind(index, Value{static_cast<std::int64_t>(value)}); }
    Statement& bind(int index, const std::string& value) { return bind(index, Value{value}); }

    // Advances: true when a row is available, false when done or failed (see error()).
    bool step();
    // Runs to completion (for statements without rows); returns the error if any.
    std::optional<Error> run();
    void reset();

    int columnCount() const;
    std::string columnName(int i) const;
    Value column(int i) const;
    double columnDouble(int i) const;
    std::int64_t columnInt(int i) const;
    std::string columnText(int i) const;
    bool columnIsNull(int i) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::optional<Error> error_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    const std::optional<Error>& beginError() const { return beginError_; }
    std::optional<Error> commit();

private:
    Db& db_;
    bool active_ = false;
    std::optional<Error> beginError_;
};

// Double-quotes an identifier. Only for the program's own table and column names.
std::string quoteIdent(const std::string& name);

}  // namespace gx::sql
