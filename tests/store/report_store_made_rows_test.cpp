// A print job whose list rows are made one at a time as the store takes them: written as the
// same rows held in the job would be, and checked against the schema row by row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/report_store.h"
#include "store/sqlite_db.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

class MadeRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gx_made_rows_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string store(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// Rows whose columns change along the list (a column left out, then back, then one more),
// with texts, whole numbers, amounts and no value.
std::vector<ReportRow> listRows() {
    std::vector<ReportRow> rows;
    for (int i = 1; i <= 7; ++i) {
        ReportRow row{{"CarNum", sql::Value{std::int64_t{i}}}, {"CMVMaxNum", sql::Value{std::int64_t{7}}}};
        if (i != 3 && i != 4)
            row.push_back({"CCRegNumber", sql::Value{"CA " + std::to_string(i)}});
        if (i >= 5)
            row.push_back({"CCPrice", sql::Value{1000.25 * i}});
        if (i == 6)
            row.push_back({"CCMake", sql::Value{}});
        rows.push_back(row);
    }
    return rows;
}

PrintJob madeJob(std::vector<ReportRow> rows) {
    const std::size_t count = rows.size();
    return PrintJob{"compcar", {}, "compcar.rpt", "", {}, {},
                    RowMaker{count, [rows](std::size_t i, ReportRow& row) { row = rows[i]; }}};
}

TEST_F(MadeRowsTest, TheTableIsTheOneTheHeldRowsWrite) {
    const auto rows = listRows();
    // Something to replace: the list is emptied first.
    ASSERT_TRUE(writePrintJob(store("made.db"), PrintJob{"compcar", {rows[0], rows[1]}, "compcar.rpt", ""}).ok);
    ASSERT_TRUE(writePrintJob(store("held.db"), PrintJob{"compcar", rows, "compcar.rpt", ""}).ok);
    const ReportStoreResult r = writePrintJob(store("made.db"), madeJob(rows));
    ASSERT_TRUE(r.ok) << r.error;
    const auto held = readReportTable(store("held.db"), "compcar");
    const auto made = readReportTable(store("made.db"), "compcar");
    ASSERT_TRUE(held && made);
    ASSERT_EQ(held->rows.size(), 7u);
    EXPECT_EQ(held->columns, made->columns);
    EXPECT_EQ(held->rows, made->rows);
}

TEST_F(MadeRowsTest, ARowWithAColumnTheTableLacksWritesNothing) {
    const auto before = listRows();
    ASSERT_TRUE(writePrintJob(store("s.db"), PrintJob{"compcar", before, "compcar.rpt", ""}).ok);
    for (std::size_t bad : {0u, 4u}) {
        SCOPED_TRACE(bad);
        auto rows = listRows();
        rows[bad].push_back({"NoSuchColumn", sql::Value{1.0}});
        const ReportStoreResult r = writePrintJob(store("s.db"), madeJob(rows));
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("NoSuchColumn"), std::string::npos) << r.error;
        const auto kept = readReportTable(store("s.db"), "compcar");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->rows.size(), before.size());
    }
    // Only a list table's rows are made as they are written.
    PrintJob single = madeJob({ReportRow{{"AGE", sql::Value{std::int64_t{40}}}}});
    single.table = "darorud";
    EXPECT_FALSE(writePrintJob(store("s.db"), single).ok);
}

} // namespace
