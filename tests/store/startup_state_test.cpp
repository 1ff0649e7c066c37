/*
 * Exercises the start-up store and the program settings against real SQLite files. Each fixture
 * test gets an empty folder and a path at which nothing exists yet, then puts a file there through
 * the functions under test, raw bytes or plain SQL, and checks what the readers make of it. New,
 * readable, damaged and uncreatable stores are told apart by the values returned and by the files
 * left in the folder. Parsing of the stored version and of the program list is also checked
 * directly on text.
 */
#include "store/startup_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/publisher.h"
#include "store/sqlite_db.h"

namespace fs = std::filesystem;

namespace gx {
namespace {

class StartupStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps tests apart when several run at once; a leftover folder
        // under the same name is cleared before use.
        dir_ = fs::temp_directory_path() / ("gx-startup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Only the path is built here, so a test that writes nothing first starts without a store.
        path_ = (dir_ / "Startup.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        // Deleting the contents needs write and search rights on the folder. Both calls take an
        // error code, so a failed cleanup does not throw out of TearDown.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    void writeFile(const std::string& bytes) {
        // Opening for output truncates, so these bytes replace whatever store was there; the
        // stream closes on return, before the test reads the path.
        std::ofstream f(path_, std::ios::binary);
        f << bytes;
    }
    // A failed ASSERT leaves only this helper, and the calling test carries on. The parameter does
    // not hide the namespace sql, because a name before :: is looked up only among namespaces and
    // types.
    void exec(const std::string& sql) {
        sql::Db db;
        ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadWriteCreate));
        ASSERT_FALSE(db.exec(sql)) << sql;
    }
    int keptFiles() const {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir_))
            n += e.path().filename().string().find(".unreadable-") != std::string::npos;
        return n;
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(StartupStateTest, NewInstallationShowsTheAboutBoxAndTheDisclaimer) {
    EXPECT_EQ(readStartupState(path_), (StartupState{true, 0}));
    EXPECT_TRUE(fs::exists(path_));
    // Reading again finds the row that was made.
    EXPECT_EQ(readStartupState(path_), (StartupState{true, 0}));
}

TEST_F(StartupStateTest, WritesSurviveAndLeaveTheOtherFieldAlone) {
    ASSERT_TRUE(writeVar1(path_, 120));
    EXPECT_EQ(readStartupState(path_), (StartupState{true, 120}));
    ASSERT_TRUE(writeViewAbout(path_, false));
    EXPECT_EQ(readStartupState(path_), (StartupState{false, 120}));
    ASSERT_TRUE(writeViewAbout(path_, true));
    ASSERT_TRUE(writeVar1(path_, 130));
    EXPECT_EQ(readStartupState(path_), (StartupState{true, 130}));
    // Still one row: the writes edit it in place.
    sql::Db db;
    ASSERT_FALSE(db.open(path_, sql::Db::Mode::ReadOnly));
    // The aggregate gives one result row even for an empty table, so the count is what proves a
    // single row; with exactly one, the bare Var1 is that row's value.
    auto st = db.prepare("SELECT count(*), Var1 FROM StartupState");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), 1);
    EXPECT_EQ(st.columnText(1), "130");
}

TEST_F(StartupStateTest, UnreadableStoreCountsAsNoAboutBoxAndNoDisclaimerAccepted) {
    writeFile(std::string(4096, 'x'));
    EXPECT_EQ(readStartupState(path_), (StartupState{false, 0}));
    EXPECT_EQ(keptFiles(), 0) << "reading leaves the file alone";

    // A readable store without the table or the row reads the same way.
    fs::remove(path_);
    // The file of x bytes had to go first, since SQL cannot run on something that is not a
    // database.
    exec("CREATE TABLE Other (x)");
    EXPECT_EQ(readStartupState(path_), (StartupState{false, 0}));
    fs::remove(path_);
    exec("CREATE TABLE StartupState (ViewAbout INTEGER, Var1 TEXT)");
    EXPECT_EQ(readStartupState(path_), (StartupState{false, 0}));
}

TEST_F(StartupStateTest, WritingOverAnUnreadableStoreKeepsItAndStartsAfresh) {
    writeFile(std::string(4096, 'x'));
    ASSERT_TRUE(writeVar1(path_, 120));
    // The old file stays in the same folder under a name containing ".unreadable-", beside the new
    // store.
    EXPECT_EQ(keptFiles(), 1);
    EXPECT_EQ(readStartupState(path_).disclaimerVersion, 120);
}

TEST_F(StartupStateTest, WriteFailureIsReportedNotHidden) {
    // A folder that does not exist cannot take a store, whoever runs the test.
    const std::string nowhere = (dir_ / "missing" / "Startup.db").string();
    EXPECT_FALSE(writeVar1(nowhere, 120));
    EXPECT_FALSE(writeViewAbout(nowhere, false));
    EXPECT_FALSE(writeProgramSetting(nowhere, kSettingUpdateServer, "x"));
    // The new installation is still recognised where nothing can be created.
    EXPECT_EQ(readStartupState(nowhere), (StartupState{true, 0}));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(StartupStateTest, Var1IsReadAsA16BitWholeNumber) {
    // The whole text must be a number, apart from surrounding spaces. 32767 is the largest signed
    // 16-bit value; 32768 gives 0 rather than being clamped or wrapped. Leading zeros stay
    // decimal: "00120" is 120, not octal 80.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"120", 120}, {" 120 ", 120},   {"0", 0},     {"", 0},       {"12a", 0},     {"-5", 0},
        {"1.2", 0},   {"32767", 32767}, {"32768", 0}, {"999999", 0}, {"00120", 120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseVar1(c.text), c.expected) << '"' << c.text << '"';

    // These are SQL literals with their own quotes, so NULL goes in as a real null and not as
    // text.
    for (const char* stored : {"'abc'", "NULL", "'99999'"}) {
        fs::remove(path_);
        exec(std::string("CREATE TABLE StartupState (ViewAbout INTEGER, Var1 TEXT); "
                         "INSERT INTO StartupState VALUES (0, ") +
             stored + ")");
        EXPECT_EQ(readStartupState(path_), (StartupState{false, 0})) << stored;
    }
}

TEST_F(StartupStateTest, ProgramSettingsHaveDefaultsAndCanBeChanged) {
    ProgramSettings s = readProgramSettings(path_);
    EXPECT_EQ(s.updateServer, "");
    EXPECT_EQ(s.videoLecturesServer, kDefaultVideoLecturesServer);
    // Must stop the test here, as front() on an empty vector is undefined.
    ASSERT_FALSE(s.calculatorPrograms.empty());
    EXPECT_EQ(s.calculatorPrograms.front(), "gnome-calculator");

    ASSERT_TRUE(writeProgramSetting(path_, kSettingUpdateServer, "http://127.0.0.1:9"));
    // Splits into " mycalc ", " " and "other"; trimming gives "mycalc", the blank piece is
    // dropped, and two entries remain in order.
    ASSERT_TRUE(writeProgramSetting(path_, kSettingCalculatorPrograms, " mycalc ; ;other"));
    s = readProgramSettings(path_);
    EXPECT_EQ(s.updateServer, "http://127.0.0.1:9");
    EXPECT_EQ(s.calculatorPrograms, (std::vector<std::string>{"mycalc", "other"}));
    // Settings written before the first start do not hide the new installation.
    EXPECT_EQ(readStartupState(path_), (StartupState{true, 0}));

    // Overwrites the store holding the settings just written, so the defaults must come back
    // instead of the earlier address.
    writeFile("not a store");
    s = readProgramSettings(path_);
    EXPECT_EQ(s.updateServer, "");
    EXPECT_EQ(s.videoLecturesServer, kDefaultVideoLecturesServer);
}

TEST(ProgramList, SplitsOnSemicolons) {
    EXPECT_EQ(splitProgramList(""), std::vector<std::string>{});
    EXPECT_EQ(splitProgramList(";;"), std::vector<std::string>{});
    EXPECT_EQ(splitProgramList("a"), std::vector<std::string>{"a"});
    EXPECT_EQ(splitProgramList(" a ;b;; c "), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
} // namespace gx
