// First start: the settings store made in a fresh data folder is no warning; a damaged store that
// is moved aside and replaced still is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "store/settings_store.h"

namespace fs = std::filesystem;
using namespace gx;

TEST(FirstStart, AFreshFolderGetsItsSettingsWithoutAWarningAndADamagedStoreStillWarns) {
    const fs::path dir = fs::temp_directory_path() / ("gx-first-start-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "Settings.db").string();

    const SettingsLoad fresh = loadSettings(path);
    EXPECT_FALSE(fresh.readFailed);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fresh.settings, Settings{});
    if (fresh.message)
        EXPECT_EQ(fresh.message->icon, Message::Icon::Information) << fresh.message->text;

    // The second run finds it and says nothing.
    EXPECT_FALSE(loadSettings(path).message.has_value());

    fs::remove(path);
    std::ofstream(path) << "this is not a settings store, and it is long enough to be read as a file header";
    const SettingsLoad replaced = loadSettings(path);
    ASSERT_TRUE(replaced.message.has_value());
    EXPECT_EQ(replaced.message->icon, Message::Icon::Warning);
    EXPECT_NE(replaced.message->text.find("could not be read"), std::string::npos);
    fs::remove_all(dir);
}
