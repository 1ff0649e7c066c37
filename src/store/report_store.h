#pragma once
// Crysprin.db: one table per printout. A print routine writes its labels and figures here and
// the report engine lays them out from a template. Table and column names come only from the
// schema below; values are always bound parameters.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/chart_data.h"
#include "store/sqlite_db.h"

namespace gx {

// Column name -> value, in the order the printout writes them.
using ReportRow = std::vector<std::pair<std::string, sql::Value>>;

// Any: declared without a type, so SQLite keeps whatever is written (text or number) as it is.
enum class ColumnType { Text, Real, Integer, Any };

struct ReportColumn {
    const char* name;
    ColumnType type;
};

struct ReportTable {
    const char* name;
    bool listTable; // emptied and refilled; otherwise one row overwritten in place
    std::vector<ReportColumn> columns;
};

// The fourteen tables of the report-data store (store/report_schema.cpp).
const std::vector<ReportTable>& reportSchema();
const ReportTable* findReportTable(const std::string& name); // case-insensitive

struct ReportStoreResult {
    bool ok = false;
    std::string error;  // names the file, table or column at fault
    std::string notice; // what had to be repaired on the way (for the user), else empty
};

// Creates the store, or any missing table or column, with single-row tables holding their row.
// A file that is not a readable store is moved aside (kept) and recreated; `notice` says so.
ReportStoreResult ensureReportStore(const std::string& path, std::string* notice = nullptr);

// Single-row tables: overwrite the first row (creating it if missing) in one transaction.
ReportStoreResult overwriteFirstRow(const std::string& path, const std::string& table, const ReportRow& row);

// List tables: empty the table and add the rows, in one transaction.
ReportStoreResult replaceRows(const std::string& path, const std::string& table,
                              const std::vector<ReportRow>& rows);

// Every row of a table in rowid order, every column (for the report engine and tests).
struct ReportTableData {
    std::vector<std::string> columns;
    std::vector<std::vector<sql::Value>> rows;
};
std::optional<ReportTableData> readReportTable(const std::string& path, const std::string& table,
                                               std::string* error = nullptr);

// The rows a printout writes into one table.
struct PrintTableRows {
    std::string table;
    std::vector<ReportRow> rows;
};

// The rows of a list made one at a time as the store takes them, for a list too long to hold
// whole (a register of thousands of cars): `make(i, row)` puts row i (0 .. count-1) into `row`,
// in the order the rows are to be printed.
struct RowMaker {
    std::size_t count = 0;
    std::function<void(std::size_t index, ReportRow& row)> make;
};

// What a window's print routine hands to the runner.
struct PrintJob {
    std::string table;           // e.g. "IRP5Mon"
    std::vector<ReportRow> rows; // one row for a single-row table
    std::string templateName;    // file name in the program folder, e.g. "Monthly.rpt"
    std::string previewTitle;    // the preview window's title
    // Further tables the same printout fills (a loan printout writes Loans and its Amort
    // schedule); written in the same step as `table`.
    std::vector<PrintTableRows> otherTables = {};
    // The printout's picture (the model's own), drawn where the template has a chart element.
    ChartData chart = {};
    // When set, the rows of `table` (a list table), made as they are written; `rows` stays empty.
    std::optional<RowMaker> rowMaker = {};
};

// How long a print waits for another print's hold on the report store.
inline constexpr int kReportStoreBusyTimeoutMs = 5000;

// Reads one table of the store; nullopt with `error` set when it cannot.
using ReportTableReader = std::function<std::optional<ReportTableData>(const std::string& table, std::string* error)>;

// Writes the job's rows into the store (overwrite or replace, by the table's kind).
ReportStoreResult writePrintJob(const std::string& storePath, const PrintJob& job);

// The same, and while the store is still held against every other writer, hands `whileHeld`
// a reader of the store as just written: a printout laid out there shows its own rows even
// when other prints run at the same moment. Rows are committed after `whileHeld` returns. A
// store another print holds for longer than kReportStoreBusyTimeoutMs is a failure that says
// so, and `whileHeld` is not called.
ReportStoreResult writePrintJob(const std::string& storePath, const PrintJob& job,
                                const std::function<void(const ReportTableReader& read)>& whileHeld);
// The same for a job that is done with once written: its rows (or what it makes them from) are
// let go of as soon as they are in the store, before `whileHeld` reads them back (the job keeps
// its names and chart).
ReportStoreResult writePrintJob(const std::string& storePath, PrintJob&& job,
                                const std::function<void(const ReportTableReader& read)>& whileHeld);

} // namespace gx
