// The real Quorvane.asi loaded into the simulated hook and game.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sim.h"
#include "support/session.h"

namespace {

constexpr const char* kReady =
    "[Quorvane] v0.11.1-alpha ready (game 1794606036, RiriVode 011100, VIctory): F7 opens the menu";

TEST(Startup, AttachRegistersTwoScriptsAndTheKeyboardHandler) {
    const std::wstring folder = session::prepare("attach");
    HMODULE plugin = session::loadPlugin(folder);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(sim_scriptCount(plugin), 2);
    EXPECT_EQ(sim_keyboardHandlerCount(), 1);
}

TEST(Startup, ReadyLineAndGreetingOnTheKnownBuild) {
    const std::wstring folder = session::prepare("ready");
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(session::logCount(kReady), 1);
    EXPECT_NE(session::readLogFile(folder).find(kReady), std::string::npos);
    const auto shown = session::notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Quorvane v0.11.1-alpha ready: F7 opens the menu (pad: RB + Left)");
    // The greeting is shown only: the log has its own ready line.
    EXPECT_EQ(session::logCount("opens the menu (pad:"), 0);
}

TEST(Startup, UntestedBuildIsNamedButNothingIsSkipped) {
    const std::wstring folder = session::prepare("untested");
    sim_setGameVersion(1234567);
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(session::logCount("[Quorvane] v0.11.1-alpha ready (game 1234567, RiriVode 011100, VIctory)"), 1);
    const auto shown = session::notifications();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Quorvane v0.11.1-alpha: untested game build 1234567 (made for Xbox Series 1.0.2.1)");
}

// The figures of a report line, -1 where one is missing.
struct PerfReport {
    double frameAverage = -1;
    double frameWorst = -1;
    double stepAverage = -1;
    double stepWorst = -1;
};

PerfReport perfReportOf(const char* step) {
    PerfReport report;
    for (const std::string& line : session::logLines()) {
        const size_t figures = line.find("a second): Quorvane ");
        if (figures == std::string::npos) continue;
        std::sscanf(line.c_str() + figures, "a second): Quorvane %lf ms a frame on average, %lf ms at worst",
                    &report.frameAverage, &report.frameWorst);
        const size_t named = line.find(std::string(step) + " ");
        if (named != std::string::npos)
            std::sscanf(line.c_str() + named + std::strlen(step), " %lf ms avg, %lf worst", &report.stepAverage,
                        &report.stepWorst);
    }
    return report;
}

TEST(Startup, PerfLogTimesTheFrameAndReportsEveryTenSeconds) {
    for (const char* value : {"1", "2"}) {
        const std::wstring folder = session::prepare("perf");
        session::writeFile(folder, L"mods\\Quorvane\\settings.ini",
                           std::string("# Quorvane settings\r\nperf_log = ") + value + "\r\n");
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_runFrames(1);
        EXPECT_EQ(session::logCount(
                      "[Quorvane] perf: perf_log=1: Quorvane's per-frame steps are timed and logged every 10 s"),
                  1);
        EXPECT_EQ(sim_perfLogValue(), 1);
        // The menu open: the menu step draws the main page every frame, work that takes real time
        // while the game clock stands still within the frame.
        sim_keyDown(session::kMenuKey);
        sim_runFrames(1);
        sim_keyUp(session::kMenuKey);
        sim_runFrames(589);
        EXPECT_EQ(session::logCount(" frames in "), 0);
        sim_runFrames(20);
        EXPECT_EQ(session::logCount("[Quorvane] perf: 601 frames in 10 s (60.1 a second): Quorvane "), 1) << value;
        const PerfReport report = perfReportOf("navigation::tick");
        EXPECT_GT(report.stepAverage, 0) << value;
        EXPECT_GT(report.stepWorst, 0) << value;
        EXPECT_GT(report.frameAverage, 0) << value;
        // The frame holds the step.
        EXPECT_GE(report.frameWorst, report.stepWorst) << value;
    }
}

TEST(Startup, PerfLogWorksWithoutTheHooksSetPerfLog) {
    const std::wstring folder = session::prepare("perf-without-export");
    sim_setExportAvailable("setPerfLog", 0);
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", "perf_log=1\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(620);
    EXPECT_EQ(sim_perfLogValue(), 0);
    EXPECT_EQ(session::logCount(" frames in 10 s"), 1);
}

TEST(Startup, NoTimingWithoutPerfLog) {
    const std::wstring folder = session::prepare("no-perf");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(700);
    EXPECT_EQ(session::logCount("[Quorvane] perf:"), 0);
}

// The plug-in must load beside any game: no runtime DLL of the toolchain may be among its imports,
// and it exports nothing, so the addon host never mistakes it (or its runtime) for an addon.
TEST(Startup, ThePluginImportsOnlySystemDllsAndRiriVodeAndExportsNothing) {
    HMODULE image = LoadLibraryExW((session::binDir() + L"Quorvane.asi").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(image, nullptr);
    const auto base = reinterpret_cast<const uint8_t*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u);
    bool hook = false;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        const std::string name = reinterpret_cast<const char*>(base + d->Name);
        hook = hook || name == "RiriVode.dll";
        EXPECT_TRUE(name == "RiriVode.dll" || name == "KERNEL32.dll" || name == "msvcrt.dll" || name == "USER32.dll" ||
                    name == "WINHTTP.dll" || name == "HID.DLL" || name == "SETUPAPI.dll" || name == "ntdll.dll")
            << name;
    }
    EXPECT_TRUE(hook);
    const IMAGE_DATA_DIRECTORY& exports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exports.VirtualAddress != 0) {
        const auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
        EXPECT_EQ(dir->NumberOfFunctions, 0u);
        EXPECT_EQ(dir->NumberOfNames, 0u);
        if (dir->NumberOfNames > 0) {
            const auto* names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
            ADD_FAILURE() << "first export: " << reinterpret_cast<const char*>(base + names[0]);
        }
    }
    FreeLibrary(image);
}

TEST(Startup, DetachUnregistersEverything) {
    const std::wstring folder = session::prepare("detach");
    HMODULE plugin = session::loadPlugin(folder);
    ASSERT_NE(plugin, nullptr);
    sim_runFrames(10);
    ASSERT_TRUE(sim_unloadPlugin(plugin));
    EXPECT_EQ(sim_scriptCount(nullptr), 0);
    EXPECT_EQ(sim_keyboardHandlerCount(), 0);
    sim_runFrames(10);
}

// The C++ runtime's exception pool, made by every copy's start-up, goes with the copy: reload after
// reload, nothing large stays behind.
TEST(Startup, AnUnloadGivesBackTheLargeBlocksTheCopyTook) {
    const std::wstring folder = session::prepare("large-blocks");
    const int before = sim_largeHeapBlocks();
    for (int copy = 0; copy < 2; ++copy) {
        HMODULE plugin = session::loadPlugin(folder);
        ASSERT_NE(plugin, nullptr);
        sim_runFrames(10);
        EXPECT_GT(sim_largeHeapBlocks(), before) << copy;
        ASSERT_TRUE(sim_unloadPlugin(plugin));
        EXPECT_EQ(sim_largeHeapBlocks(), before) << copy;
    }
}

// The game steps of the frame run in the real plug-in: the camera is asked about while the rotation
// units are learned, and the player's aim is followed every frame.
TEST(Startup, TheFrameLearnsTheRotationUnitsAndFollowsTheAim) {
    const std::wstring folder = session::prepare("game-steps");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(30);
    EXPECT_GT(sim_nativeCallsOf(0xB7CB1BED799F158EULL), 0u);  // is the camera settled
    EXPECT_GE(sim_nativeCallsOf(0xF47CF152597E83EEULL), 29u);  // what the player aims at
}

}  // namespace
