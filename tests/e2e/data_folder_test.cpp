// The data folder beside the plug-in, and the one-time move of an older version's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sim.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

// Each test lays out folders, loads the plug-in, runs two frames and counts this log line. It
// stands for perf_log=1 having been read, so the count tells whether that setting took effect.
constexpr const char* kTimed = "[Quorvane] perf: perf_log=1:";

TEST(DataFolder, AnOlderFolderIsMovedIntoPlaceOnce) {
    const std::wstring folder = session::prepare("pellory");
    session::writeFile(folder, L"mods\\Pellory\\settings.ini", "perf_log=1\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount(kTimed), 1);
    EXPECT_TRUE(fs::exists(folder + L"mods\\Quorvane\\settings.ini"));
    // The old folder must be gone as well, which tells a move from a copy.
    EXPECT_FALSE(fs::exists(folder + L"mods\\Pellory"));
}

TEST(DataFolder, NothingIsMovedWhenBothExist) {
    const std::wstring folder = session::prepare("pellory-and-data");
    session::writeFile(folder, L"mods\\Pellory\\settings.ini", "perf_log=1\n");
    // The two files disagree on purpose: had the older perf_log=1 been used, the count below would
    // be 1.
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", "perf_log=0\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount(kTimed), 0);
    EXPECT_TRUE(fs::exists(folder + L"mods\\Pellory\\settings.ini"));
}

TEST(DataFolder, AFolderWhereSettingsIniShouldBeIsNoFile) {
    const std::wstring folder = session::prepare("settings-folder");
    // create_directories makes the last path component a directory too, so settings.ini exists but
    // cannot be read as a file.
    fs::create_directories(folder + L"mods\\Quorvane\\settings.ini");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount(" ready (game "), 1);
    EXPECT_EQ(session::logCount(kTimed), 0);
}

}  // namespace
