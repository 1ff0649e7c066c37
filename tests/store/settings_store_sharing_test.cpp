// Settings.db shared with other programs and other runs: a reader elsewhere never blocks a load,
// and a store that holds the delivered settings in
// place of the user's, or an empty Setup column, is said.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "store/settings_store.h"

namespace fs = std::filesystem;
using namespace gx;

namespace {

// The folder name holds the process id as well as the test name, so two runs at the same time do
// not share a store.
class SettingsSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("gx-settings-sharing-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "Settings.db").string();
    }
    void TearDown() override {
        // With an error code the removal cannot throw, so a failed cleanup does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string bytesOf(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    // Changes the file through plain SQLite, past the store's own checks, to set up contents that
    // saveSettings would not write. A failed ASSERT leaves only this helper, not the calling test.
    void exec(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    fs::path dir_;
    std::string path_;
};

// Another program with a read transaction open on the store, as `sqlite3` holds one.
class Reader {
public:
    explicit Reader(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        // A plain BEGIN takes no lock; the SELECT that follows starts the read, and the open
        // transaction then holds it until the destructor commits.
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        ok_ = sqlite3_exec(db_, "SELECT * FROM Setup", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Reader() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

}  // namespace

TEST_F(SettingsSharingTest, AnotherProgramsReadTransactionDoesNotHoldALoadUp) {
    Settings mine;
    mine.employeeUIF = 2;
    mine.uifLimit = 20000;
    ASSERT_TRUE(saveSettings(path_, mine, allSetupColumns()).ok);
    // Opened after the save, because an open reader can keep a writer from committing.
    Reader reader(path_);
    ASSERT_TRUE(reader.ok());
    const auto before = std::chrono::steady_clock::now();
    SettingsLoad load = loadSettings(path_, 3000);
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(load.readFailed) << (load.message ? load.message->text : "");
    EXPECT_FALSE(load.message) << load.message->text;
    EXPECT_EQ(load.settings, mine);
    // The load was given a wait of 3000, so one that sat waiting for the reader to finish would go
    // past this limit.
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
}

// The first load moves the file aside and says so. Later loads find a sound store, yet must go on
// saying that its values are the delivered ones, because the user's own were lost.
TEST_F(SettingsSharingTest, AReplacedStoreSaysSoUntilSetupIsSaved) {
    {
        std::ofstream f(path_, std::ios::binary);
        f << std::string(4096, 'x');
    }
    SettingsLoad first = loadSettings(path_);
    ASSERT_TRUE(first.message);
    EXPECT_NE(first.message->text.find("could not be read"), std::string::npos);
    // Two rounds show that loading, and giving the reminder, does not end it.
    for (int i = 0; i < 2; ++i) {
        SettingsLoad again = loadSettings(path_);
        EXPECT_FALSE(again.readFailed);
        EXPECT_EQ(again.settings, Settings{});
        ASSERT_TRUE(again.message) << "load " << i;
        EXPECT_NE(again.message->text.find("delivered settings"), std::string::npos) << again.message->text;
    }
    Settings mine;
    mine.skillsLevy = 2;
    // Saving just the tax window's columns is enough to end the reminder.
    ASSERT_TRUE(saveSettings(path_, mine, taxWindowColumns()).ok);
    SettingsLoad saved = loadSettings(path_);
    EXPECT_FALSE(saved.message) << saved.message->text;
    EXPECT_EQ(saved.settings.skillsLevy, 2);
}

TEST_F(SettingsSharingTest, AnEmptySetupColumnIsNamedAndTheOthersKept) {
    Settings mine;
    mine.employerUIF = 3;
    ASSERT_TRUE(saveSettings(path_, mine, allSetupColumns()).ok);
    // Two columns are emptied so that the message has to name both and not stop at the first.
    exec("UPDATE Setup SET SkillLevy = NULL, CompCarMPYesNo = NULL");
    SettingsLoad load = loadSettings(path_);
    ASSERT_TRUE(load.message);
    EXPECT_NE(load.message->text.find("SkillLevy"), std::string::npos) << load.message->text;
    EXPECT_NE(load.message->text.find("CompCarMPYesNo"), std::string::npos) << load.message->text;
    EXPECT_EQ(load.settings.employerUIF, 3);
    // An empty column falls back to its delivered value, while employerUIF keeps the saved 3.
    EXPECT_EQ(load.settings.skillsLevy, Settings{}.skillsLevy);
}
