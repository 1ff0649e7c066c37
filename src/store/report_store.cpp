/*
 * Creates, repairs, fills and reads the SQLite file that printouts are laid out from. A print job
 * goes through writeJob: its names are checked against the schema, ensureReportStore creates or
 * completes the file, beginWrite takes the write lock, and the rows are written and read back
 * inside one transaction that is committed last. The write helpers whose names end in `In` expect
 * that transaction to be open already. Failures travel up as an sql::Error or a message and end as
 * a ReportStoreResult.
 */
#include "store/report_store.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "store/settings_store.h"

namespace gx {

namespace {

// Ignores case, as SQLite does for table and column names. The size test comes first because
// std::equal runs the length of `a` and would read past a shorter `b`; the casts are needed since
// std::tolower is undefined for negative char values other than EOF.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The pointer leads into the static schema and stays valid. insertRow and the update code use the
// result without a null test, so their names have to pass checkNames first.
const ReportColumn* findColumn(const ReportTable& t, const std::string& name) {
    for (const auto& c : t.columns)
        if (sameName(c.name, name))
            return &c;
    return nullptr;
}

// Type and default of a column as declared. A new row reads as zeros and empty labels, so a
// printout of a fresh store shows a blank form rather than missing values.
std::string columnDecl(const ReportColumn& c) {
    std::string d = sql::quoteIdent(c.name);
    switch (c.type) {
    case ColumnType::Text:
        return d + " TEXT DEFAULT ''";
    case ColumnType::Real:
        return d + " REAL DEFAULT 0";
    case ColumnType::Integer:
        return d + " INTEGER DEFAULT 0";
    case ColumnType::Any:
        return d + " DEFAULT ''";
    }
    return d;
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

ReportStoreResult failure(const std::string& message) {
    ReportStoreResult r;
    r.error = message;
    return r;
}

// SQLite's extended codes carry the primary code in the low byte: 267 is 11 + 256, and 267 & 0xff
// gives 11 again, so finer kinds of corruption count too.
bool isUnreadable(const sql::Error& e) {
    // SQLITE_CORRUPT (11) and SQLITE_NOTADB (26): the file is not a store we can read.
    const int primary = e.code & 0xff;
    return primary == 11 || primary == 26;
}

// Creates what is missing; `repaired` tells whether an existing store lacked anything.
std::optional<sql::Error> ensureSchema(sql::Db& db, bool& repaired) {
    // One transaction covers the whole repair; an early return leaves before the commit at the
    // end, so a store is not left half completed.
    sql::Transaction tx(db);
    if (tx.beginError())
        return tx.beginError();
    for (const ReportTable& t : reportSchema()) {
        if (!db.tableExists(t.name)) {
            std::string ddl = "CREATE TABLE " + sql::quoteIdent(t.name) + " (";
            for (std::size_t i = 0; i < t.columns.size(); ++i)
                ddl += (i ? ", " : "") + columnDecl(t.columns[i]);
            ddl += ")";
            if (auto e = db.exec(ddl))
                return e;
            repaired = true;
        } else {
            // Only names are compared, not types. ALTER TABLE puts a new column last, so in an
            // older store the column order can differ from the schema; inserts and updates name
            // their columns and do not depend on it.
            const auto have = db.columnNames(t.name);
            for (const ReportColumn& c : t.columns) {
                if (std::any_of(have.begin(), have.end(),
                                [&](const std::string& h) { return sameName(h, c.name); }))
                    continue;
                if (auto e =
                        db.exec("ALTER TABLE " + sql::quoteIdent(t.name) + " ADD COLUMN " + columnDecl(c)))
                    return e;
                repaired = true;
            }
        }
        // Lists may stand empty; the other tables need a row, which DEFAULT VALUES below fills
        // from the column defaults.
        if (t.listTable)
            continue;
        sql::Statement count = db.prepare("SELECT count(*) FROM " + sql::quoteIdent(t.name));
        if (!count.ok())
            return count.error();
        if (!count.step())
            return count.error() ? count.error()
                                 : sql::Error{0, "cannot count the rows of " + std::string(t.name)};
        const bool empty = count.columnInt(0) == 0;
        count = sql::Statement();
        if (empty) {
            if (auto e = db.exec("INSERT INTO " + sql::quoteIdent(t.name) + " DEFAULT VALUES"))
                return e;
            repaired = true;
        }
    }
    return tx.commit();
}

// Resolves the table and every column of every row against the schema before anything is
// opened, so a bad name writes nothing.
std::optional<std::string> checkNames(const std::string& table, const std::vector<ReportRow>& rows,
                                      const ReportTable*& out) {
    out = findReportTable(table);
    if (!out)
        return "The report store has no table " + table + ".";
    for (const ReportRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!findColumn(*out, row[i].first))
                return "The table " + std::string(out->name) + " has no column " + row[i].first + ".";
            // Compares with the earlier names regardless of case: Sal followed by SAL is refused.
            // SQLite itself would accept a column assigned twice in an UPDATE and keep only the
            // last value.
            for (std::size_t j = 0; j < i; ++j)
                if (sameName(row[j].first, row[i].first))
                    return "The column " + row[i].first + " of table " + out->name + " is given twice.";
        }
    }
    return std::nullopt;
}

std::optional<sql::Error> openForWriting(sql::Db& db, const std::string& path) {
    if (auto e = db.open(path, sql::Db::Mode::ReadWrite))
        return e;
    if (auto e = db.checkReadable())
        return e;
    // SQLite may open a write-protected file for reading only although writing was asked for, so
    // this is tested here and not left to fail at the first write.
    if (db.readOnly())
        return sql::Error{0, "the file is read-only"};
    return std::nullopt;
}

std::optional<sql::Error> insertRow(sql::Db& db, const ReportTable& t, const ReportRow& row) {
    // An empty column list is not valid in SQLite, hence DEFAULT VALUES. Otherwise columns absent
    // from the row take their declared defaults.
    if (row.empty())
        return db.exec("INSERT INTO " + sql::quoteIdent(t.name) + " DEFAULT VALUES");
    std::string cols, params;
    // For Sal and SalNum this gives the two quoted names and "?1, ?2", with the names in the
    // schema's spelling, not the caller's.
    for (std::size_t i = 0; i < row.size(); ++i) {
        cols += (i ? ", " : "") + sql::quoteIdent(findColumn(t, row[i].first)->name);
        params += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    sql::Statement st =
        db.prepare("INSERT INTO " + sql::quoteIdent(t.name) + " (" + cols + ") VALUES (" + params + ")");
    for (std::size_t i = 0; i < row.size(); ++i)
        st.bind(static_cast<int>(i + 1), row[i].second);
    return st.run();
}

} // namespace

const ReportTable* findReportTable(const std::string& name) {
    for (const auto& t : reportSchema())
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

ReportStoreResult ensureReportStore(const std::string& path, std::string* notice) {
    ReportStoreResult result;
    const std::string name = fileName(path);
    std::error_code ec;
    // Noted before the open, which would create the file; it later separates a repaired store from
    // a brand-new one, which gets no notice.
    const bool existed = std::filesystem::exists(path, ec);
    if (existed && fileMarkedReadOnly(path))
        return failure("The report store " + name + " is read-only.");

    sql::Db db;
    std::optional<sql::Error> err = db.open(path, sql::Db::Mode::ReadWriteCreate);
    if (!err) {
        db.setBusyTimeout(kReportStoreBusyTimeoutMs);
        // SQLite reads the file only when it is first used, so opening a file that is no database
        // can succeed; this check brings the fault out.
        err = db.checkReadable();
    }
    // Only a file that is corrupt or no database is moved. Another error, such as a lock held
    // elsewhere, leaves it in place and ends in the message below.
    if (err && existed && isUnreadable(*err)) {
        // An open handle can keep the file from being renamed, as it does on Windows.
        db.close();
        const std::string kept = moveAside(path);
        if (kept.empty())
            return failure("The report store " + name + " cannot be read and could not be moved aside.");
        result.notice = "The report store " + name + " could not be read. It was kept as " + fileName(kept) +
                        " and a new, empty report store was created.";
        err = db.open(path, sql::Db::Mode::ReadWriteCreate);
        if (!err)
            db.setBusyTimeout(kReportStoreBusyTimeoutMs);
    }
    if (err)
        return failure("The report store " + name + " could not be opened (" + err->message + ").");

    bool repaired = false;
    if (auto e = ensureSchema(db, repaired))
        return failure("The report store " + name + " could not be prepared (" + e->message + ").");
    // After a move aside `existed` is still true and filling the new file has set `repaired`, so
    // without the empty test this text would replace the one that names the kept file.
    if (repaired && existed && result.notice.empty())
        result.notice =
            "The report store " + name + " was incomplete; the missing tables and columns were added.";
    if (notice)
        *notice = result.notice;
    result.ok = true;
    return result;
}

namespace {

// Inside an open transaction: the first row overwritten (added when there is none).
std::optional<sql::Error> overwriteFirstRowIn(sql::Db& db, const ReportTable& t, const ReportRow& row) {
    const std::string q = sql::quoteIdent(t.name);
    // min(rowid) returns a row even for an empty table, with NULL in it; that NULL, not a missing
    // row, says there is nothing to overwrite.
    sql::Statement first = db.prepare("SELECT min(rowid) FROM " + q);
    if (!first.ok())
        return first.error();
    std::optional<std::int64_t> rowid;
    if (first.step() && !first.columnIsNull(0))
        rowid = first.columnInt(0);
    if (first.error())
        return first.error();
    first = sql::Statement();
    if (!rowid)
        return insertRow(db, t, row);
    if (row.empty())
        return std::nullopt;
    std::string assign;
    for (std::size_t i = 0; i < row.size(); ++i)
        assign += (i ? ", " : "") + sql::quoteIdent(findColumn(t, row[i].first)->name) + " = ?" +
                  std::to_string(i + 1);
    // The rowid takes the number after the values: three columns use ?1 to ?3 and the rowid ?4.
    // Columns the row leaves out keep what they held, where an insert would give them defaults.
    sql::Statement st =
        db.prepare("UPDATE " + q + " SET " + assign + " WHERE rowid = ?" + std::to_string(row.size() + 1));
    for (std::size_t i = 0; i < row.size(); ++i)
        st.bind(static_cast<int>(i + 1), row[i].second);
    st.bind(static_cast<int>(row.size() + 1), *rowid);
    return st.run();
}

// Inside an open transaction: the table emptied and refilled.
std::optional<sql::Error> replaceRowsIn(sql::Db& db, const ReportTable& t, const std::vector<ReportRow>& rows) {
    // The emptying is part of the caller's transaction, so if a later insert fails and the caller
    // does not commit, the former rows remain.
    std::optional<sql::Error> e = db.exec("DELETE FROM " + sql::quoteIdent(t.name));
    for (std::size_t i = 0; !e && i < rows.size(); ++i)
        e = insertRow(db, t, rows[i]);
    return e;
}

// Inside an open transaction: the table emptied and refilled from rows made one at a time, each
// let go of once written. A row with the same columns as the one before is written by the same
// statement with its own values; a row with other columns is checked against the schema first
// (`bad` then names the fault, and nothing more is written).
std::optional<sql::Error> replaceMadeRowsIn(sql::Db& db, const ReportTable& t, const RowMaker& maker,
                                            std::optional<std::string>& bad) {
    std::optional<sql::Error> e = db.exec("DELETE FROM " + sql::quoteIdent(t.name));
    ReportRow row;
    std::vector<std::string> columns; // those of the statement below
    sql::Statement insert;
    for (std::size_t i = 0; !e && i < maker.count; ++i) {
        // `row` is not cleared between calls: `make` receives what it filled in last time and has
        // to replace it.
        maker.make(i, row);
        // Values are bound by position, so the statement is reused only when the names and their
        // order agree. The comparison is exact: CarNum after CARNUM merely costs a new prepare. A
        // thousand rows alike are checked and prepared once.
        bool same = insert.ok() && row.size() == columns.size();
        for (std::size_t c = 0; same && c < row.size(); ++c)
            same = row[c].first == columns[c];
        if (!same) {
            insert = sql::Statement();
            const ReportTable* checked = nullptr;
            // Returning no error here does not mean success; the caller has to test `bad` too.
            if ((bad = checkNames(t.name, {row}, checked)))
                return std::nullopt;
            if (row.empty()) {
                e = insertRow(db, t, row);
                continue;
            }
            std::string cols, params;
            columns.clear();
            for (std::size_t c = 0; c < row.size(); ++c) {
                cols += (c ? ", " : "") + sql::quoteIdent(findColumn(t, row[c].first)->name);
                params += (c ? ", ?" : "?") + std::to_string(c + 1);
                columns.push_back(row[c].first);
            }
            insert = db.prepare("INSERT INTO " + sql::quoteIdent(t.name) + " (" + cols + ") VALUES (" + params + ")");
        }
        for (std::size_t c = 0; c < row.size(); ++c)
            insert.bind(static_cast<int>(c + 1), row[c].second);
        e = insert.run();
        // SQLite refuses new bindings on a statement that has run until it is reset.
        insert.reset();
    }
    return e;
}

std::optional<ReportTableData> readTableIn(sql::Db& db, const std::string& table, const std::string& name,
                                           std::string* error) {
    auto fail = [&](const std::string& message) -> std::optional<ReportTableData> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const ReportTable* t = findReportTable(table);
    if (!t)
        return fail("The report store has no table " + table + ".");
    if (!db.tableExists(t->name))
        return fail("The report store " + name + " has no table " + t->name + ".");
    // Ordering by rowid gives list rows back as they were inserted. The columns come from the
    // file, so one the schema no longer names is still returned.
    sql::Statement st = db.prepare("SELECT * FROM " + sql::quoteIdent(t->name) + " ORDER BY rowid");
    if (!st.ok())
        return fail("The table " + std::string(t->name) + " could not be read (" + st.error()->message +
                    ").");
    ReportTableData data;
    for (int i = 0; i < st.columnCount(); ++i)
        data.columns.push_back(st.columnName(i));
    while (st.step()) {
        std::vector<sql::Value> row;
        row.reserve(static_cast<std::size_t>(st.columnCount()));
        for (int i = 0; i < st.columnCount(); ++i)
            row.push_back(st.column(i));
        data.rows.push_back(std::move(row));
    }
    // The loop also ends when a step fails, so its end alone does not show that all rows were
    // read.
    if (st.error())
        return fail("The table " + std::string(t->name) + " could not be read (" + st.error()->message +
                    ").");
    return data;
}

// Opens the store for a write and takes its write lock, waiting for another print's hold.
std::optional<std::string> beginWrite(sql::Db& db, std::optional<sql::Transaction>& tx, const std::string& path) {
    const std::string name = fileName(path);
    if (auto e = openForWriting(db, path))
        return "The report store " + name + " could not be opened for writing (" + e->message + ").";
    db.setBusyTimeout(kReportStoreBusyTimeoutMs);
    // Constructing the transaction starts it, so it can only be made once the store is open and
    // the wait time set; that is why the caller passes an empty optional.
    tx.emplace(db);
    if (auto e = tx->beginError()) {
        if ((e->code & 0xff) == 5 || (e->code & 0xff) == 6) // SQLITE_BUSY, SQLITE_LOCKED
            return "The report store " + name + " is in use by another print and could not be had within " +
                   std::to_string(kReportStoreBusyTimeoutMs / 1000) + " seconds, so nothing was printed.";
        return "The report store " + name + " could not be written (" + e->message + ").";
    }
    return std::nullopt;
}

ReportStoreResult written(const std::string& table, const std::string& name, const std::optional<sql::Error>& e) {
    if (e)
        return failure("The table " + table + " in " + name + " could not be written (" + e->message + ").");
    ReportStoreResult ok;
    ok.ok = true;
    return ok;
}

} // namespace

// Expects a store that ensureReportStore has already prepared. `db` is declared before `tx` so
// that the transaction is destroyed while its database still exists; replaceRows and writeJob keep
// the same order.
ReportStoreResult overwriteFirstRow(const std::string& path, const std::string& table, const ReportRow& row) {
    const ReportTable* t = nullptr;
    if (auto bad = checkNames(table, {row}, t))
        return failure(*bad);
    sql::Db db;
    std::optional<sql::Transaction> tx;
    if (auto bad = beginWrite(db, tx, path))
        return failure(*bad);
    std::optional<sql::Error> e = overwriteFirstRowIn(db, *t, row);
    if (!e)
        e = tx->commit();
    return written(t->name, fileName(path), e);
}

ReportStoreResult replaceRows(const std::string& path, const std::string& table,
                              const std::vector<ReportRow>& rows) {
    const ReportTable* t = nullptr;
    if (auto bad = checkNames(table, rows, t))
        return failure(*bad);
    sql::Db db;
    std::optional<sql::Transaction> tx;
    if (auto bad = beginWrite(db, tx, path))
        return failure(*bad);
    std::optional<sql::Error> e = replaceRowsIn(db, *t, rows);
    if (!e)
        e = tx->commit();
    return written(t->name, fileName(path), e);
}

std::optional<ReportTableData> readReportTable(const std::string& path, const std::string& table,
                                               std::string* error) {
    const std::string name = fileName(path);
    auto fail = [&](const std::string& message) -> std::optional<ReportTableData> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!findReportTable(table))
        return fail("The report store has no table " + table + ".");
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return fail("The report store " + name + " was not found.");
    sql::Db db;
    auto e = db.open(path, sql::Db::Mode::ReadOnly);
    if (!e)
        e = db.checkReadable();
    if (e)
        return fail("The report store " + name + " could not be read (" + e->message + ").");
    return readTableIn(db, table, name, error);
}

ReportStoreResult writePrintJob(const std::string& storePath, const PrintJob& job) {
    return writePrintJob(storePath, job, [](const ReportTableReader&) {});
}

namespace {

// `release`: the job itself, whose rows are let go of once they are in the store, before the
// reader reads them back (a register of thousands of cars is then never held twice).
ReportStoreResult writeJob(const std::string& storePath, const PrintJob& job, PrintJob* release,
                           const std::function<void(const ReportTableReader& read)>& whileHeld) {
    // The job's own rows, not a copy: a register of thousands of cars is written as it stands.
    struct TableRows {
        const std::string& table;
        const std::vector<ReportRow>& rows;
    };
    // The main table comes first; `defs` is filled in the same order, so defs[i] describes
    // tables[i].
    std::vector<TableRows> tables{{job.table, job.rows}};
    for (const auto& other : job.otherTables)
        tables.push_back({other.table, other.rows});
    std::vector<const ReportTable*> defs;
    for (const auto& table : tables) {
        const ReportTable* t = nullptr;
        if (auto bad = checkNames(table.table, table.rows, t))
            return failure(*bad);
        // `defs` is empty only on the first pass, so only the main table can take its rows from
        // the maker.
        const bool made = defs.empty() && job.rowMaker;
        const std::size_t count = made ? job.rowMaker->count : table.rows.size();
        // Exactly one row is required, neither 0 nor 2, which is what lets the write below take
        // rows.front().
        if (!t->listTable && count != 1)
            return failure("The table " + std::string(t->name) + " holds one row; " + std::to_string(count) +
                           " were given.");
        if (made && (!t->listTable || !job.rows.empty() || !job.rowMaker->make))
            return failure("The rows of the table " + std::string(t->name) +
                           " are to be made as they are written, and only a list can be.");
        defs.push_back(t);
    }
    std::string notice;
    ReportStoreResult ensured = ensureReportStore(storePath, &notice);
    if (!ensured.ok)
        return ensured;
    const std::string name = fileName(storePath);
    sql::Db db;
    std::optional<sql::Transaction> tx;
    ReportStoreResult result;
    if (auto bad = beginWrite(db, tx, storePath)) {
        result = failure(*bad);
    } else {
        std::optional<sql::Error> e;
        std::optional<std::string> badRow;
        std::size_t i = 0;
        for (; !e && !badRow && i < tables.size(); ++i)
            e = i == 0 && job.rowMaker ? replaceMadeRowsIn(db, *defs[i], *job.rowMaker, badRow)
                : defs[i]->listTable   ? replaceRowsIn(db, *defs[i], tables[i].rows)
                                       : overwriteFirstRowIn(db, *defs[i], tables[i].rows.front());
        if (badRow) {
            result = failure(*badRow);
        } else if (e) {
            // The loop has already moved on when it stops: an error in Amort, table 1 after Loans,
            // leaves i at 2, so the table at fault is defs[i - 1].
            result = written(defs[i - 1]->name, name, e);
        } else {
            if (release) {
                // Cleared first, since its entries refer to the vectors released next. Swapping
                // with a temporary gives the memory back, where clear() would keep the capacity.
                tables.clear();
                std::vector<ReportRow>().swap(release->rows);
                for (auto& other : release->otherTables)
                    std::vector<ReportRow>().swap(other.rows);
                release->rowMaker.reset();
            }
            // The reader uses this same connection and so sees the rows before they are committed.
            // It refers to locals of this function and must not be kept after `whileHeld` returns.
            whileHeld([&](const std::string& table, std::string* error) {
                return readTableIn(db, table, name, error);
            });
            result = written(defs.front()->name, name, tx->commit());
        }
    }
    // Set for failures as well, so the user learns of a repair even when the write then fails.
    result.notice = notice;
    return result;
}

} // namespace

ReportStoreResult writePrintJob(const std::string& storePath, const PrintJob& job,
                                const std::function<void(const ReportTableReader& read)>& whileHeld) {
    return writeJob(storePath, job, nullptr, whileHeld);
}

ReportStoreResult writePrintJob(const std::string& storePath, PrintJob&& job,
                                const std::function<void(const ReportTableReader& read)>& whileHeld) {
    // A named rvalue reference is an lvalue, so the same object goes in twice, once for reading
    // and once for release. The rows go only after all tables have been written; a failure before
    // that leaves the job whole.
    return writeJob(storePath, job, &job, whileHeld);
}

} // namespace gx
