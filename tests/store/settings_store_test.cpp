/*
 * These tests check how the settings store loads, saves, repairs and replaces Settings.db, using
 * real files in a temporary folder. The usual path is a load that creates or checks the one Setup
 * row, a save of a chosen set of columns, and a second load to see what was kept. Other tests
 * damage, lock or write-protect the file between those steps. They then check three things
 * together: the settings returned, the message for the user and the bytes left on disk. The last
 * test follows windowNotice, which uses a flag held by the caller to decide whether a load's
 * message is shown again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/settings_store.h"
#include "store/sqlite_db.h"
#include "../support/damaged_store.h"

namespace fs = std::filesystem;
using namespace gx;

namespace {

// The process id and test name in the folder name keep parallel runs apart. SetUp creates no
// store, so the first load or save in a test meets a missing file unless the test writes one.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gx-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "Settings.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        // Some tests leave the store read-only, so its permissions are given back before removal.
        // The error code covers tests in which the file is gone.
        fs::permissions(path_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    static std::string bytesOf(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Finds the stores that were moved aside, by the mark in their file names. Tests use the count
    // to show that a replacement happened once, or not at all.
    std::vector<std::string> keptFiles() const {
        std::vector<std::string> kept;
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos)
                kept.push_back(e.path().string());
        return kept;
    }
    // Reads through its own read-only connection, because loadSettings would add a missing row and
    // so hide the fault being looked for.
    int rowCount() {
        sql::Db db;
        EXPECT_FALSE(db.open(path_, sql::Db::Mode::ReadOnly));
        auto st = db.prepare("SELECT count(*) FROM Setup");
        EXPECT_TRUE(st.step());
        return static_cast<int>(st.columnInt(0));
    }
    fs::path dir_;
    std::string path_;
};

}  // namespace

// A first start in a new data folder loses nothing, so it is not a warning.
TEST_F(SettingsStoreTest, MissingFileIsCreatedQuietlyWithTheDeliveredValues) {
    SettingsLoad load = loadSettings(path_);
    EXPECT_EQ(load.settings, Settings{});
    // The figure is written out as well as compared with Settings{}, so a changed default does not
    // pass unseen.
    EXPECT_EQ(load.settings.uifLimit, 17712);
    EXPECT_FALSE(load.message);
    EXPECT_TRUE(fs::exists(path_));
    EXPECT_EQ(rowCount(), 1);

    SettingsLoad again = loadSettings(path_);
    EXPECT_FALSE(again.message);  // a sound store loads quietly
}

TEST_F(SettingsStoreTest, SaveWritesOnlyTheGivenColumnsOfTheOneRow) {
    loadSettings(path_);
    Settings all;
    all.pensionPercent = 7.5;
    all.employerPensionPercent = 10;
    all.providentPercent = 2;
    all.employerProvidentPercent = 3;
    all.companyCarInclusionRate = 0.2;
    all.maintenancePlan = true;
    // Every column is first given a known value, so a later save that touches too much will show.
    ASSERT_TRUE(saveSettings(path_, all, allSetupColumns()).ok);

    Settings tax = all;
    tax.employeeUIF = 1.5;
    tax.employerUIF = 2.25;
    tax.uifLimit = 20000;
    tax.skillsLevy = 0.5;
    tax.travelInclusionRate = 0.2;
    tax.pensionPercent = 99;  // not a tax-window column: must not reach the store
    tax.maintenancePlan = false;
    // Only the columns named by taxWindowColumns may be written, although the struct passed in
    // also carries a changed pensionPercent and maintenancePlan.
    SettingsSave save = saveSettings(path_, tax, taxWindowColumns());
    ASSERT_TRUE(save.ok);
    EXPECT_FALSE(save.message);

    Settings back = loadSettings(path_).settings;
    EXPECT_EQ(back.employeeUIF, 1.5);
    EXPECT_EQ(back.employerUIF, 2.25);
    EXPECT_EQ(back.uifLimit, 20000);
    EXPECT_EQ(back.skillsLevy, 0.5);
    EXPECT_EQ(back.travelInclusionRate, 0.2);
    // Still 7.5 from the first save, not the 99 in the struct given to the second.
    EXPECT_EQ(back.pensionPercent, 7.5);
    EXPECT_EQ(back.employerPensionPercent, 10);
    EXPECT_EQ(back.providentPercent, 2);
    EXPECT_EQ(back.employerProvidentPercent, 3);
    EXPECT_EQ(back.companyCarInclusionRate, 0.2);
    EXPECT_TRUE(back.maintenancePlan);
    // Saving updates the row in place; an insert would leave two.
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(SettingsStoreTest, StoredOddRateIsReadUnchanged) {
    loadSettings(path_);
    Settings s;
    // Neither 0.8 nor 0.2, so this shows that a load does not round the rate to one of the usual
    // two.
    s.travelInclusionRate = 0.5;
    ASSERT_TRUE(saveSettings(path_, s, taxWindowColumns()).ok);
    EXPECT_EQ(loadSettings(path_).settings.travelInclusionRate, 0.5);
}

TEST_F(SettingsStoreTest, GarbageFileIsKeptAsideByteForByteAndReplaced) {
    const std::string garbage = "this is not a database, just some bytes \x01\x02\x03 and more text to be sure";
    {
        std::ofstream f(path_, std::ios::binary);
        f << garbage;
    }
    SettingsLoad load = loadSettings(path_);
    EXPECT_EQ(load.settings, Settings{});
    ASSERT_TRUE(load.message);
    EXPECT_NE(load.message->text.find("could not be read"), std::string::npos);
    auto kept = keptFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(bytesOf(kept[0]), garbage);
    // The message must give the new name of the old file, or the user could not find it.
    EXPECT_NE(load.message->text.find(fs::path(kept[0]).filename().string()), std::string::npos);
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(SettingsStoreTest, TruncatedStoreIsKeptAsideAndReplaced) {
    loadSettings(path_);
    std::string whole = bytesOf(path_);
    // SQLite's header takes 100 bytes. A longer file makes sure that the 60 bytes kept below are a
    // true cut through the header.
    ASSERT_GT(whole.size(), 100u);
    {
        std::ofstream f(path_, std::ios::binary | std::ios::trunc);
        f << whole.substr(0, 60);  // half a header
    }
    SettingsLoad load = loadSettings(path_);
    ASSERT_TRUE(load.message);
    auto kept = keptFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(bytesOf(kept[0]), whole.substr(0, 60));
}

TEST_F(SettingsStoreTest, ReadOnlyStoreLoadsButRefusesToSaveAndKeepsItsRow) {
    loadSettings(path_);
    Settings s;
    s.uifLimit = 12345;
    ASSERT_TRUE(saveSettings(path_, s, taxWindowColumns()).ok);
    // Taken before the file is made read-only, to show later that the refused save changed no
    // byte.
    const std::string before = bytesOf(path_);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    // Loading must work without write access, since a sound store needs no repair.
    SettingsLoad load = loadSettings(path_);
    EXPECT_EQ(load.settings.uifLimit, 12345);

    s.uifLimit = 999;
    SettingsSave save = saveSettings(path_, s, taxWindowColumns());
    EXPECT_FALSE(save.ok);
    ASSERT_TRUE(save.message);
    EXPECT_NE(save.message->text.find("read-only"), std::string::npos);
    EXPECT_EQ(bytesOf(path_), before);
    EXPECT_EQ(loadSettings(path_).settings.uifLimit, 12345);
}

TEST_F(SettingsStoreTest, MissingRowTableOrColumnIsRepaired) {
    {
        sql::Db db;
        ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWriteCreate));
        // An older or foreign layout: two of the columns and one row. The load must add the other
        // columns and keep 2.5 and 15000.
        ASSERT_FALSE(db.exec("CREATE TABLE Setup (EmployeeUIF REAL, UIFLimit REAL)"));
        ASSERT_FALSE(db.exec("INSERT INTO Setup VALUES (2.5, 15000)"));
    }
    SettingsLoad load = loadSettings(path_);
    EXPECT_EQ(load.settings.employeeUIF, 2.5);
    EXPECT_EQ(load.settings.uifLimit, 15000);
    EXPECT_EQ(load.settings.skillsLevy, 1);  // added column takes the delivered value
    ASSERT_TRUE(load.message);

    {
        sql::Db db;
        ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWrite));
        ASSERT_FALSE(db.exec("DELETE FROM Setup"));
    }
    // With the table there but its row gone, the load gives the delivered values and puts one row
    // back.
    EXPECT_EQ(loadSettings(path_).settings, Settings{});
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(SettingsStoreTest, FailedSaveInsideTheTransactionLeavesTheRowUnchanged) {
    loadSettings(path_);
    Settings s;
    s.uifLimit = 5000;
    ASSERT_TRUE(saveSettings(path_, s, taxWindowColumns()).ok);
    // Another connection holds a write lock: the save cannot commit and must say so.
    sql::Db other;
    ASSERT_FALSE(other.open(path_, sql::Db::Mode::ReadWrite));
    // An exclusive transaction keeps other connections from writing, and outside WAL mode from
    // reading too.
    ASSERT_FALSE(other.exec("BEGIN EXCLUSIVE"));
    s.uifLimit = 6000;
    SettingsSave save = saveSettings(path_, s, taxWindowColumns());
    EXPECT_FALSE(save.ok);
    EXPECT_TRUE(save.message);
    // The lock is released before the last load, which could not read past it otherwise.
    ASSERT_FALSE(other.exec("ROLLBACK"));
    other.close();
    EXPECT_EQ(loadSettings(path_).settings.uifLimit, 5000);
}

TEST_F(SettingsStoreTest, DeliveredStoreLoadsQuietlyWithTheDeliveredValues) {
    // Loads a copy, so the delivered file itself cannot be changed by the test. The checks tie
    // that file to the defaults in Settings: a change to one without the other fails here.
    fs::copy_file(std::string(GROSSUP_CASES_DIR) + "/../../data/Settings.db", path_);
    SettingsLoad load = loadSettings(path_);
    EXPECT_FALSE(load.message);
    EXPECT_EQ(load.settings, Settings{});
    EXPECT_EQ(rowCount(), 1);
}

namespace {

// The salary-package columns by the salary-package panel's limits; the factors keep the rule
// that a stored factor other than 0.8 or 0.2 stays in use.
TEST_F(SettingsStoreTest, StoredValuesAreCheckedByThePanelsLimits) {
    // The value is SQL text placed as it stands in an UPDATE, so a case can store a number, quoted
    // text or an overflowing literal.
    struct Case {
        const char* column;
        const char* sql;
        bool kept;
    };
    // Limits differ by column: 7.0001 is refused for PensionCont while 12.34567 is kept for
    // ProvCont. Text counts when all of it is a number, so '2' is kept and '17712abc' is not.
    // SQLite reads 9e999 as infinity, which is refused.
    const Case cases[] = {
        {"PensionCont", "7.5", true},           {"PensionCont", "100.5", false},
        {"PensionCont", "7.0001", false},       {"EmployerPenCont", "-1", false},
        {"EmployerPenCont", "27.5", true},      {"CompCarFBRate8020", "0.5", true},
        {"CompCarFBRate8020", "0.2", true},     {"CompCarFBRate8020", "1.5", false},
        {"CompCarFBRate8020", "0", false},      {"CompCarMPYesNo", "1", true},
        {"CompCarMPYesNo", "2", false},         {"TAIncRate8020", "0.19999999999999998", true},
        {"TAIncRate8020", "-9e999", false},     {"UIFLimit", "'17712abc'", false},
        {"UIFLimit", "'1.7712e4x'", false},     {"EmployeeUIF", "'2'", true},
        {"ProvCont", "9e999", false},           {"ProvCont", "12.34567", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.sql);
        // Each case starts from a new store with delivered values, so the one updated column is
        // the only difference.
        fs::remove(path_);
        loadSettings(path_);
        {
            sql::Db db;
            ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWrite));
            ASSERT_FALSE(db.exec(std::string("UPDATE Setup SET ") + c.column + " = " + c.sql));
        }
        SettingsLoad load = loadSettings(path_);
        EXPECT_FALSE(load.readFailed);
        if (c.kept) {
            // This works only for stored values that differ from the column's delivered value. A
            // new case that stores the default would fail here even if it was read correctly.
            EXPECT_NE(load.settings, Settings{}) << "the stored value was not used";
            EXPECT_FALSE(load.message) << load.message->text;
        } else {
            // A refused value falls back to the delivered one and the message names its column;
            // the load itself does not count as failed.
            EXPECT_EQ(load.settings, Settings{});
            ASSERT_TRUE(load.message);
            EXPECT_NE(load.message->text.find(c.column), std::string::npos) << load.message->text;
        }
    }
}

// Another program's lock outlasting the wait: the load says it failed instead of handing out
// the delivered values as the user's.
TEST_F(SettingsStoreTest, AStoreHeldLongerThanTheWaitIsAFailedLoad) {
    Settings s;
    s.employeeUIF = 2;
    ASSERT_TRUE(saveSettings(path_, s, taxWindowColumns()).ok);
    sql::Db holder;
    ASSERT_FALSE(holder.open(path_, sql::Db::Mode::ReadWrite));
    ASSERT_FALSE(holder.exec("BEGIN EXCLUSIVE"));
    // A short wait keeps the test quick, since the lock is held for the whole of it.
    SettingsLoad load = loadSettings(path_, 200);
    EXPECT_TRUE(load.readFailed);
    ASSERT_TRUE(load.message);
    EXPECT_NE(load.message->text.find("could not be read"), std::string::npos) << load.message->text;
    holder.exec("COMMIT");
    // The user's 2 is still there once the lock is gone, so a busy store was not taken for a
    // damaged one and replaced.
    EXPECT_EQ(loadSettings(path_).settings.employeeUIF, 2);
}

// Every way a store can hold no settings to read (not a store at all, empty, without its Setup
// table or row, its table's page damaged): kept aside byte for byte and replaced by the delivered
// settings, and every load says so until a Setup panel saves. Nothing is refused and nothing is
// swapped in without a word.
TEST_F(SettingsStoreTest, AStoreWithoutSettingsToReadIsKeptAsideAndSaidUntilSetupIsSaved) {
    for (const auto& damage : test::storeDamages()) {
        SCOPED_TRACE(damage.name);
        // Files moved aside in the previous round are removed, so that the count of one below
        // belongs to this damage alone.
        for (const auto& f : keptFiles())
            fs::remove(f);
        fs::remove(path_);
        damage.make(path_);
        // Read before the load, which moves the file away from this path.
        const std::string before = bytesOf(path_);

        const SettingsLoad first = loadSettings(path_);
        EXPECT_FALSE(first.readFailed) << (first.message ? first.message->text : "");
        EXPECT_EQ(first.settings, Settings{});
        ASSERT_TRUE(first.message);
        EXPECT_EQ(first.message->icon, Message::Icon::Warning);
        EXPECT_NE(first.message->text.find("could not be read"), std::string::npos) << first.message->text;
        EXPECT_NE(first.message->text.find(damage.reason), std::string::npos) << first.message->text;
        // The two flags part ways from here: replacedNow is true just for the load that did the
        // replacing, while deliveredInPlace stays true on later loads until a save.
        EXPECT_TRUE(first.replacedNow);
        EXPECT_TRUE(first.deliveredInPlace);
        const auto kept = keptFiles();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(bytesOf(kept[0]), before);
        EXPECT_NE(first.message->text.find(fs::path(kept[0]).filename().string()), std::string::npos);

        for (int run = 0; run < 3; ++run) {
            const SettingsLoad again = loadSettings(path_);
            EXPECT_FALSE(again.readFailed);
            EXPECT_EQ(again.settings, Settings{});
            ASSERT_TRUE(again.message) << "load " << run;
            EXPECT_NE(again.message->text.find("delivered settings"), std::string::npos) << again.message->text;
            EXPECT_TRUE(again.deliveredInPlace);
            EXPECT_FALSE(again.replacedNow);
        }
        // Still one file: the repeated loads found the new store sound and moved nothing more.
        EXPECT_EQ(keptFiles().size(), 1u);
        EXPECT_EQ(rowCount(), 1);

        Settings mine;
        mine.uifLimit = 15000;
        ASSERT_TRUE(saveSettings(path_, mine, taxWindowColumns()).ok);
        const SettingsLoad saved = loadSettings(path_);
        EXPECT_FALSE(saved.message) << saved.message->text;
        // The save clears the state kept with the store, so both the message and the flag are
        // gone.
        EXPECT_FALSE(saved.deliveredInPlace);
        EXPECT_EQ(saved.settings.uifLimit, 15000);
    }
}

// A Setup panel saving into such a store: it is kept aside and replaced first, the save says so,
// and the panel's values are the store's.
TEST_F(SettingsStoreTest, ASaveIntoAStoreWithoutSettingsKeepsItAsideAndSaysSo) {
    for (const auto& damage : test::storeDamages()) {
        SCOPED_TRACE(damage.name);
        for (const auto& f : keptFiles())
            fs::remove(f);
        fs::remove(path_);
        damage.make(path_);
        const std::string before = bytesOf(path_);
        Settings mine;
        mine.employeeUIF = 1.5;
        // No load comes first, so the save itself has to find the damage, move the file aside and
        // build a new store before it writes.
        const SettingsSave save = saveSettings(path_, mine, taxWindowColumns());
        EXPECT_TRUE(save.ok) << (save.message ? save.message->text : "");
        // A save can succeed and still carry a message; callers cannot take a message to mean
        // failure.
        ASSERT_TRUE(save.message);
        EXPECT_NE(save.message->text.find("could not be read"), std::string::npos) << save.message->text;
        const auto kept = keptFiles();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(bytesOf(kept[0]), before);
        const SettingsLoad load = loadSettings(path_);
        // Because the panel's values went in with the replacement, the next load has no delivered
        // settings to remind of.
        EXPECT_FALSE(load.message) << load.message->text;
        EXPECT_EQ(load.settings.employeeUIF, 1.5);
    }
}

// A store marked read-only is never moved: its damage is a failed load, every time.
TEST_F(SettingsStoreTest, AReadOnlyStoreWithoutSettingsIsAFailedLoadAndLeftAsItIs) {
    for (const auto& damage : test::storeDamages()) {
        SCOPED_TRACE(damage.name);
        std::error_code ec;
        // The round before left the file read-only. In the first round there is no file yet, and
        // the error code takes up that failure.
        fs::permissions(path_, fs::perms::owner_all, ec);
        fs::remove(path_);
        damage.make(path_);
        // The bytes are read before the permissions change and compared after the load, to show
        // that the file was neither moved nor rewritten.
        const std::string before = bytesOf(path_);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const SettingsLoad load = loadSettings(path_);
        EXPECT_TRUE(load.readFailed);
        ASSERT_TRUE(load.message);
        EXPECT_NE(load.message->text.find(damage.reason), std::string::npos) << load.message->text;
        EXPECT_TRUE(keptFiles().empty());
        EXPECT_EQ(bytesOf(path_), before);
    }
}

// The notice a window shows: the reminder that the delivered settings stand in for a replaced
// store once a run, the replacement itself and everything else every time.
TEST_F(SettingsStoreTest, AWindowRemindsOfTheDeliveredSettingsOnceARun) {
    test::storeDamages()[1].make(path_); // an empty file
    // Stands for one run of the program: the caller keeps the flag and windowNotice reads and sets
    // it.
    bool reminded = false;
    const SettingsLoad replaced = loadSettings(path_);
    // The notice of the replacement also sets the flag, so the next window does not follow it with
    // the reminder.
    ASSERT_TRUE(windowNotice(replaced, reminded));
    EXPECT_TRUE(reminded);
    EXPECT_FALSE(windowNotice(loadSettings(path_), reminded)); // the next window of the same run
    EXPECT_FALSE(windowNotice(loadSettings(path_), reminded));
    // A new flag acts as a new start of the program, so the reminder is due again.
    bool anotherRun = false;
    const auto next = windowNotice(loadSettings(path_), anotherRun);
    ASSERT_TRUE(next);
    EXPECT_NE(next->text.find("delivered settings"), std::string::npos) << next->text;

    // The values saved are the delivered ones, and the reminder still ends: what counts is that a
    // save took place, not that anything differs.
    ASSERT_TRUE(saveSettings(path_, Settings{}, taxWindowColumns()).ok);
    EXPECT_FALSE(windowNotice(loadSettings(path_), reminded));
    // A load with nothing to remind of resets the flag, so a replacement later in the run starts
    // over.
    EXPECT_FALSE(reminded);
    // Damaged again in the same run: said again.
    test::storeDamages()[0].make(path_);
    // The first call reports the new replacement and sets the flag again; the second would be only
    // the reminder, so it gives nothing.
    EXPECT_TRUE(windowNotice(loadSettings(path_), reminded));
    EXPECT_TRUE(windowNotice(loadSettings(path_), reminded) == std::nullopt);
}

}  // namespace
