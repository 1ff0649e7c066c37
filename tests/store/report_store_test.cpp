/*
 * These tests drive the report store through a real SQLite file in a temporary folder.
 * ensureReportStore builds or repairs the file, overwriteFirstRow writes the tables that hold a
 * single row, replaceRows writes the list tables, and writePrintJob chooses between the two by the
 * kind of table. Results are read back with readReportTable or a direct count, so a test sees what
 * reached the file and not just what a call returned. Besides normal writes, the tests pin down
 * what is left behind after a refused write, an unreadable file and a missing table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "store/report_store.h"
#include "store/sqlite_db.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, named after the test, and starts with no Crysprin.db in it: SetUp
// only works out the path. A test that needs a store first must make one.
class ReportStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gx_report_store_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown, so leftovers are cleared before the folder
        // is made.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "Crysprin.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Counts through its own read-only connection, so counting can neither create the file nor add
    // a row that a test expects to be there. db.open gives a false result on success, hence
    // EXPECT_FALSE.
    std::int64_t count(const std::string& table) {
        sql::Db db;
        EXPECT_FALSE(db.open(path_, sql::Db::Mode::ReadOnly));
        sql::Statement st = db.prepare("SELECT count(*) FROM " + sql::quoteIdent(table));
        EXPECT_TRUE(st.step());
        return st.columnInt(0);
    }

    // The value of one column in the first row, as SQLite holds it.
    sql::Value cell(const std::string& table, const std::string& column) {
        std::string error;
        auto data = readReportTable(path_, table, &error);
        EXPECT_TRUE(data) << error;
        // EXPECT_TRUE above does not stop the function, so this guard keeps the code below from
        // reading a row that does not exist.
        if (!data || data->rows.empty())
            return {};
        for (std::size_t i = 0; i < data->columns.size(); ++i)
            if (data->columns[i] == column)
                return data->rows.front()[i];
        // A column name misspelled in a test fails here and is not mistaken for an empty value.
        // The match above is exact, so the name must have the case the table gives it.
        ADD_FAILURE() << "no column " << column;
        return {};
    }

    fs::path dir_;
    std::string path_;
};

// Binary mode and stream buffer iterators keep every byte, white space included, as the
// byte-for-byte comparison needs.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ReportSchema, HoldsTheFifteenTablesWithUniqueColumns) {
    const std::set<std::string> expected = {
        "IRP5Ann", "IRP5Mon", "IRP5Week", "IRP5Day",  "darorud",  "SalPackage", "traveldeduction",
        "compcar", "compcarhead", "Loans", "Amort", "BondBust", "BondComp", "Inflation", "DailyBal"};
    std::set<std::string> names;
    for (const auto& t : reportSchema()) {
        names.insert(t.name);
        std::set<std::string> cols;
        for (const auto& c : t.columns) {
            std::string lower(c.name);
            // SQLite treats column names that differ only in case as the same, so names are
            // lowered before the duplicate check: "Sal" and "SAL" would count as one name twice.
            // The cast matters because tolower is undefined for a negative char.
            for (auto& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(cols.insert(lower).second) << t.name << "." << c.name << " twice";
        }
        // Just compcar and Amort hold lists; compcarhead, despite its name, is a single-row table.
        EXPECT_EQ(t.listTable, std::string(t.name) == "compcar" || std::string(t.name) == "Amort") << t.name;
    }
    EXPECT_EQ(names, expected);
    // Lookup ignores case but returns the schema's own spelling. The ASSERT comes first because
    // the next line reads through the pointer.
    ASSERT_NE(findReportTable("irp5week"), nullptr);
    EXPECT_STREQ(findReportTable("irp5week")->name, "IRP5Week");
    EXPECT_EQ(findReportTable("IRP5Year"), nullptr);
}

TEST_F(ReportStoreTest, CreatesEveryTableWithOneRowInSingleRowTablesOnly) {
    // Starting from a non-empty text shows that the call clears the notice when it has nothing to
    // report, as when it creates a new store.
    std::string notice = "stale";
    auto r = ensureReportStore(path_, &notice);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(notice, "");
    for (const auto& t : reportSchema()) {
        // Single-row tables are given their row at creation, while a list starts empty.
        EXPECT_EQ(count(t.name), t.listTable ? 0 : 1) << t.name;
        std::string error;
        auto data = readReportTable(path_, t.name, &error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(data->columns.size(), t.columns.size()) << t.name;
    }
    // A fresh row reads as a blank form: empty labels, zero figures.
    EXPECT_EQ(cell("IRP5Mon", "Sal"), sql::Value{std::string()});
    EXPECT_EQ(cell("IRP5Mon", "SalNum"), sql::Value{0.0});
    // Running it again changes nothing and adds no second row.
    ASSERT_TRUE(ensureReportStore(path_, &notice).ok);
    EXPECT_EQ(notice, "");
    EXPECT_EQ(count("IRP5Mon"), 1);
}

TEST_F(ReportStoreTest, AddsAMissingTableColumnAndRowAndSaysSo) {
    {
        sql::Db db;
        ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWriteCreate));
        // A table with two of its columns and no row, so both the missing columns and the missing
        // row have to be added.
        ASSERT_FALSE(db.exec("CREATE TABLE darorud (AGE INTEGER, TAXINCOME REAL)"));
    }
    std::string notice;
    ASSERT_TRUE(ensureReportStore(path_, &notice).ok);
    EXPECT_NE(notice.find("Crysprin.db"), std::string::npos) << notice;
    EXPECT_EQ(count("darorud"), 1);
    EXPECT_EQ(count("Amort"), 0);
    // This column was not in the table made above, so the write succeeds only if the repair added
    // it. The slash means the name must be quoted in SQL.
    EXPECT_TRUE(overwriteFirstRow(path_, "darorud", {{"TAXCOM4/2", sql::Value{5010.5}}}).ok);
    EXPECT_EQ(cell("darorud", "TAXCOM4/2"), sql::Value{5010.5});
}

TEST_F(ReportStoreTest, OverwritingTwiceKeepsOneRowWithTheSecondValues) {
    ASSERT_TRUE(ensureReportStore(path_).ok);
    auto first = overwriteFirstRow(path_, "IRP5Ann",
                                   {{"TypeAM", sql::Value{std::string("Annual Check")}},
                                    {"AgeNum", sql::Value{std::int64_t{40}}},
                                    {"SalNum", sql::Value{300000.0}},
                                    {"SDateNum", sql::Value{std::string("01/03/2024")}}});
    ASSERT_TRUE(first.ok) << first.error;
    // The table and AgeNum are spelled in another case here, and still reach the same row and
    // column.
    auto second = overwriteFirstRow(path_, "irp5ann",
                                    {{"TypeAM", sql::Value{std::string("Jaarlikse Inkomste")}},
                                     {"agenum", sql::Value{std::int64_t{66}}},
                                     {"SalNum", sql::Value{12.5}}});
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(count("IRP5Ann"), 1);
    EXPECT_EQ(cell("IRP5Ann", "TypeAM"), sql::Value{std::string("Jaarlikse Inkomste")});
    EXPECT_EQ(cell("IRP5Ann", "AgeNum"), sql::Value{std::int64_t{66}});
    EXPECT_EQ(cell("IRP5Ann", "SalNum"), sql::Value{12.5});
    // A column the second printout did not write keeps what the first left.
    EXPECT_EQ(cell("IRP5Ann", "SDateNum"), sql::Value{std::string("01/03/2024")});
}

TEST_F(ReportStoreTest, OverwriteCreatesTheRowWhenTheTableHasNone) {
    ASSERT_TRUE(ensureReportStore(path_).ok);
    {
        sql::Db db;
        ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWrite));
        // With no row left, a plain UPDATE would change nothing and still succeed, so the write
        // must make sure a row exists.
        ASSERT_FALSE(db.exec("DELETE FROM Inflation"));
    }
    ASSERT_TRUE(overwriteFirstRow(path_, "Inflation", {{"PresCost", sql::Value{1000.0}}}).ok);
    EXPECT_EQ(count("Inflation"), 1);
    EXPECT_EQ(cell("Inflation", "PresCost"), sql::Value{1000.0});
}

// The column must hold either type: text "7" comes back as text and integer 5 as an integer.
// Numeric affinity in SQLite would turn the text into a number.
TEST_F(ReportStoreTest, EDateNumKeepsTextAndNumbersAsWritten) {
    ASSERT_TRUE(ensureReportStore(path_).ok);
    ASSERT_TRUE(overwriteFirstRow(path_, "IRP5Week", {{"EDateNum", sql::Value{std::string("7")}}}).ok);
    EXPECT_EQ(cell("IRP5Week", "EDateNum"), sql::Value{std::string("7")});
    ASSERT_TRUE(overwriteFirstRow(path_, "IRP5Week", {{"EDateNum", sql::Value{std::int64_t{5}}}}).ok);
    EXPECT_EQ(cell("IRP5Week", "EDateNum"), sql::Value{std::int64_t{5}});
}

TEST_F(ReportStoreTest, ReplaceRowsEmptiesTheListAndAddsTheRowsInOrder) {
    ASSERT_TRUE(ensureReportStore(path_).ok);
    auto rows = [](int n) {
        std::vector<ReportRow> out;
        for (int i = 1; i <= n; ++i)
            out.push_back({{"Year", sql::Value{std::int64_t{i}}}, {"Capital", sql::Value{100.0 * i}}});
        return out;
    };
    ASSERT_TRUE(replaceRows(path_, "Amort", rows(5)).ok);
    // Three rows after five: if the list were not emptied first, eight would be found, and if rows
    // were only overwritten, five.
    ASSERT_TRUE(replaceRows(path_, "Amort", rows(3)).ok);
    std::string error;
    auto data = readReportTable(path_, "Amort", &error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Rows count from 0 and years from 1, so the row at i = 2 holds Year 3 and Capital 300.0.
        // The indexes 0 and 1 rely on Year and Capital being the first two columns of Amort.
        EXPECT_EQ(data->rows[i][0], sql::Value{static_cast<std::int64_t>(i + 1)});
        EXPECT_EQ(data->rows[i][1], sql::Value{100.0 * static_cast<double>(i + 1)});
    }
    // An empty list is a valid write and leaves the table empty.
    ASSERT_TRUE(replaceRows(path_, "compcar", {}).ok);
    EXPECT_EQ(count("compcar"), 0);
}

TEST_F(ReportStoreTest, UnknownNamesAreRefusedByNameAndNothingIsWritten) {
    ASSERT_TRUE(ensureReportStore(path_).ok);
    // Known values to compare with later: any refused write that got through in part would change
    // them.
    ASSERT_TRUE(overwriteFirstRow(path_, "IRP5Mon", {{"SalNum", sql::Value{1.0}}}).ok);
    ASSERT_TRUE(replaceRows(path_, "Amort", {{{"Year", sql::Value{std::int64_t{1}}}}}).ok);

    struct Case {
        std::string table;
        ReportRow row;
        std::string named;
    };
    // In order: an unknown column, a column name with a quote and SQL in it, the same column twice
    // in different case, and an unknown table. Each row begins with a valid SalNum of 2.0, so
    // writing columns before checking them all would show.
    const Case cases[] = {
        {"IRP5Mon", {{"SalNum", sql::Value{2.0}}, {"SalaryNum", sql::Value{3.0}}}, "SalaryNum"},
        {"IRP5Mon",
         {{"SalNum", sql::Value{2.0}}, {"x\"; DROP TABLE IRP5Mon; --", sql::Value{3.0}}},
         "DROP TABLE"},
        {"IRP5Mon", {{"SalNum", sql::Value{2.0}}, {"salnum", sql::Value{3.0}}}, "salnum"},
        {"IRP5Month", {{"SalNum", sql::Value{2.0}}}, "IRP5Month"},
    };
    for (const auto& c : cases) {
        auto r = overwriteFirstRow(path_, c.table, c.row);
        EXPECT_FALSE(r.ok) << c.named;
        EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
    }
    EXPECT_EQ(cell("IRP5Mon", "SalNum"), sql::Value{1.0});

    // The first row is valid and the second is not. Amort must still hold its old row with Year 1,
    // so neither the emptying nor the first insert may remain.
    auto list = replaceRows(path_, "Amort",
                            {{{"Year", sql::Value{std::int64_t{7}}}}, {{"Balance", sql::Value{1.0}}}});
    EXPECT_FALSE(list.ok);
    EXPECT_NE(list.error.find("Balance"), std::string::npos) << list.error;
    EXPECT_EQ(count("Amort"), 1);
    EXPECT_EQ(cell("Amort", "Year"), sql::Value{std::int64_t{1}});
}

TEST_F(ReportStoreTest, GarbageFileIsMovedAsideByteForByteAndTheStoreRecreated) {
    // 24 + 5000 + 3 = 5027 bytes, longer than SQLite's 100-byte file header, so the content and
    // not the length makes it unreadable.
    const std::string garbage = std::string("This is not a database.\n") + std::string(5000, '\x7f') + "end";
    {
        std::ofstream out(path_, std::ios::binary);
        out << garbage;
    }
    std::string notice;
    auto r = ensureReportStore(path_, &notice);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;

    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind("Crysprin.db.unreadable-", 0) == 0)
            kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    // The user has to be able to find the old file, so the notice must give the name it was moved
    // to.
    EXPECT_NE(notice.find(kept.front().filename().string()), std::string::npos) << notice;
    EXPECT_EQ(readBytes(kept.front().string()), garbage);
    EXPECT_EQ(count("IRP5Day"), 1);
}

// No ensureReportStore call comes first: writePrintJob has to create the store itself.
TEST_F(ReportStoreTest, WritePrintJobCreatesTheStoreAndWritesByTheTablesKind) {
    PrintJob job{"darorud",
                 {{{"AGE", sql::Value{std::int64_t{40}}}, {"TAXINCOME", sql::Value{370500.0}}}},
                 "kwiktep.rpt",
                 "RozuzEze"};
    auto r = writePrintJob(path_, job);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(cell("darorud", "TAXINCOME"), sql::Value{370500.0});
    EXPECT_EQ(count("darorud"), 1);

    PrintJob list{"compcar", {}, "compcar.rpt", ""};
    for (int i = 1; i <= 3; ++i)
        list.rows.push_back(
            {{"CarNum", sql::Value{std::int64_t{i}}}, {"CMVMaxNum", sql::Value{std::int64_t{3}}}});
    ASSERT_TRUE(writePrintJob(path_, list).ok);
    EXPECT_EQ(count("compcar"), 3);

    // A single-row table has no place for a second row, so the job is refused and not cut short.
    PrintJob twoRows = job;
    twoRows.rows.push_back(job.rows.front());
    EXPECT_FALSE(writePrintJob(path_, twoRows).ok);
    EXPECT_FALSE(writePrintJob(path_, PrintJob{"nosuch", {}, "", ""}).ok);
}

TEST_F(ReportStoreTest, ReadingAMissingStoreOrTableNamesIt) {
    std::string error;
    EXPECT_FALSE(readReportTable(path_, "IRP5Mon", &error));
    EXPECT_NE(error.find("Crysprin.db"), std::string::npos) << error;
    {
        sql::Db db;
        ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWriteCreate));
        // A sound database without the report tables, so the second error must name the table
        // where the first named the file.
        ASSERT_FALSE(db.exec("CREATE TABLE other (a)"));
    }
    EXPECT_FALSE(readReportTable(path_, "IRP5Mon", &error));
    EXPECT_NE(error.find("IRP5Mon"), std::string::npos) << error;
}
