// Two copies of the plug-in, older copies, other plug-ins and a second hook in one simulated game.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "sim.h"
#include "support/session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kReadyPart = " ready (game ";

void copyInto(const std::wstring& folder, const wchar_t* from, const wchar_t* to) {
    fs::create_directories(fs::path(folder + to).parent_path());
    fs::copy_file(session::binDir() + from, folder + to, fs::copy_options::overwrite_existing);
}

// Quorvane.asi runs the game and a second copy, QuorvaneB.asi, waits; 10 frames in. The first copy.
HMODULE startOwnerAndWaiter(const char* name) {
    const std::wstring folder = session::prepare(name);
    copyInto(folder, L"Quorvane.asi", L"mods\\QuorvaneB.asi");
    HMODULE first = session::loadPlugin(folder);
    if (!first || !sim_loadPlugin((folder + L"mods\\QuorvaneB.asi").c_str())) return nullptr;
    sim_runFrames(10);
    return first;
}

TEST(Instance, SecondCopyWaitsAndTakesOverFortyFiveFramesAfterTheFirstStops) {
    const std::wstring folder = session::prepare("two-copies");
    copyInto(folder, L"Quorvane.asi", L"mods\\QuorvaneB.asi");
    HMODULE first = session::loadPlugin(folder);
    HMODULE second = sim_loadPlugin((folder + L"mods\\QuorvaneB.asi").c_str());
    ASSERT_TRUE(first && second);
    sim_runFrames(30);
    EXPECT_EQ(session::logCount(kReadyPart), 1);
    EXPECT_EQ(session::logCount("[Quorvane] instance: another Quorvane (Quorvane.asi) already runs this game; this "
                                "copy (QuorvaneB.asi) waits and does nothing"),
              1);
    EXPECT_EQ(session::logCount("[Quorvane] instance: QuorvaneB.asi at "), 1);
    EXPECT_EQ(session::logCount("is another copy of Quorvane (it waits, so it does nothing)"), 1);

    sim_pauseModule(first, 1);
    sim_runFrames(44);
    EXPECT_EQ(session::logCount("takes over"), 0);
    sim_runFrames(3);
    EXPECT_EQ(session::logCount("[Quorvane] instance: the Quorvane that ran this game stopped; this copy "
                                "(QuorvaneB.asi) takes over"),
              1);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount(kReadyPart), 2);

    sim_pauseModule(first, 0);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount("[Quorvane] instance: another copy took over this game; this copy (Quorvane.asi) "
                                "stops"),
              1);
    sim_runFrames(30);
    EXPECT_EQ(session::logCount(kReadyPart), 2);
}

TEST(Instance, UnloadingTheOwnerFreesTheGameAtOnce) {
    HMODULE first = startOwnerAndWaiter("owner-unloads");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(sim_unloadPlugin(first));
    sim_runFrames(3);
    EXPECT_EQ(session::logCount(kReadyPart), 2);
    EXPECT_EQ(session::logCount("takes over"), 0);
}

// Every copy's keyboard handler sees every key; the one that waited must not act on presses that
// were meant for the copy running the game when it takes over.
TEST(Instance, ACopyThatWaitedIgnoresThePressesMadeBeforeItTookOver) {
    HMODULE first = startOwnerAndWaiter("waiter-keys");
    ASSERT_NE(first, nullptr);
    for (int press = 0; press < 2; ++press) {
        sim_tapKey(session::kMenuKey);
        sim_runFrames(5);
    }
    ASSERT_EQ(sim_blockedInput(), 0u);  // the owner opened and closed its menu
    ASSERT_TRUE(sim_unloadPlugin(first));
    sim_runFrames(30);
    EXPECT_EQ(session::logCount(kReadyPart), 2);
    EXPECT_EQ(sim_drawCount(), 0);
    EXPECT_EQ(sim_blockedInput(), 0u);
    sim_tapKey(session::kMenuKey);
    sim_runFrames(5);
    EXPECT_GT(sim_drawCount(), 0);  // its own presses count
}

// Buttons held on the pad while the copy takes over were pressed for the other copy as well.
TEST(Instance, ACopyThatTakesOverIgnoresPadButtonsHeldFromBefore) {
    HMODULE first = startOwnerAndWaiter("waiter-pad");
    ASSERT_NE(first, nullptr);
    PadReport menuCombo;
    menuCombo.buttons = 0x0200 | 0x0004;  // RB + d-pad left
    sim_setPad(&menuCombo, 1);
    sim_runFrames(5);
    ASSERT_GT(sim_drawCount(), 0);  // the owner's menu opened
    ASSERT_TRUE(sim_unloadPlugin(first));
    sim_runFrames(30);
    EXPECT_EQ(session::logCount(kReadyPart), 2);
    EXPECT_EQ(sim_drawCount(), 0);
    const PadReport released;
    sim_setPad(&released, 1);
    sim_runFrames(3);
    sim_setPad(&menuCombo, 1);
    sim_runFrames(5);
    EXPECT_GT(sim_drawCount(), 0);  // pressed again, the combo is its own
    sim_setPad(&released, 1);
}

TEST(Instance, AnOlderCopyIsStoppedWithALogLineAndANotification) {
    const std::wstring folder = session::prepare("older-copy");
    copyInto(folder, L"fixtures\\older_copy.dll", L"mods\\QuorvaneOld.asi");
    ASSERT_NE(sim_loadPlugin((folder + L"mods\\QuorvaneOld.asi").c_str()), nullptr);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(5);
    EXPECT_EQ(session::logCount("[Quorvane] instance: QuorvaneOld.asi at "), 1);
    EXPECT_EQ(session::logCount("is another copy of Quorvane (older, or built from it): its scripts are stopped, so "
                                "nothing runs twice. Keep one of the two in the mods folder."),
              1);
    const auto shown = session::notifications();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "QuorvaneOld.asi is another copy of Quorvane: stopped it so nothing runs twice. Remove one "
                        "of them from the mods folder.");
    const int frames = session::logCount("older copy: frame");
    sim_runFrames(20);
    EXPECT_EQ(session::logCount("older copy: frame"), frames);
}

TEST(Instance, OtherPluginsOfTheFolderAreLookedAtOnceAndOthersNever) {
    const std::wstring folder = session::prepare("other-plugins");
    copyInto(folder, L"fixtures\\plain_plugin.dll", L"mods\\Helper.asi");
    copyInto(folder, L"fixtures\\plain_plugin.dll", L"elsewhere\\Outside.asi");
    ASSERT_NE(sim_loadPlugin((folder + L"mods\\Helper.asi").c_str()), nullptr);
    ASSERT_NE(sim_loadPlugin((folder + L"elsewhere\\Outside.asi").c_str()), nullptr);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(60 * 40);  // scans at start, after 5 s and after 30 s
    EXPECT_EQ(session::logCount("[Quorvane] instance: Helper.asi at "), 1);
    EXPECT_EQ(session::logCount("Outside.asi"), 0);
}

// The walk of the process's modules is a snapshot that costs milliseconds: it comes on the first
// frame, 5 s and 30 s later, then every 120 s, and in no other frame.
TEST(Instance, TheModulesAreWalkedAtStartAfterFiveAndThirtySecondsThenEveryTwoMinutes) {
    const std::wstring folder = session::prepare("module-walks");
    // The layer step of the keyboard filters and the emulated pad walks the modules too: with both
    // switched off, only the one-copy scan looks at them.
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini", "menu_keys_only = 0\npad_emulation = 0\n");
    const wchar_t* const plugins[] = {L"First.asi", L"Second.asi", L"Third.asi"};
    for (const wchar_t* name : plugins) copyInto(folder, L"fixtures\\plain_plugin.dll", (std::wstring(L"mods\\") + name).c_str());
    sim_setFrameStep(0.5);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    const double start = sim_clockSeconds();
    // A plug-in loaded a second after each scan is told of at the next one.
    const double loadAt[] = {1, 6, 31};
    const char* const lines[] = {"[Quorvane] instance: First.asi at ", "[Quorvane] instance: Second.asi at ",
                                 "[Quorvane] instance: Third.asi at "};
    double seenAt[] = {-1, -1, -1};
    for (int frame = 0; frame < 2 * 160; ++frame) {
        const double now = sim_clockSeconds() - start;
        for (int i = 0; i < 3; ++i) {
            if (now != loadAt[i]) continue;
            const HMODULE loaded = sim_loadPlugin((folder + L"mods\\" + plugins[i]).c_str());
            ASSERT_NE(loaded, nullptr);
        }
        sim_runFrames(1);
        for (int i = 0; i < 3; ++i)
            if (seenAt[i] < 0 && session::logCount(lines[i]) == 1) seenAt[i] = sim_clockSeconds() - start;
    }
    EXPECT_EQ(std::vector<double>(std::begin(seenAt), std::end(seenAt)), (std::vector<double>{5.5, 30.5, 150.5}));
}

// The one-copy scan and the layer step both walk every module, often in one frame: they share one
// snapshot of the module list, taken again only when a module came or went.
TEST(Instance, TheModuleWalksShareOneSnapshotUntilAModuleComesOrGoes) {
    const std::wstring folder = session::prepare("module-snapshots");
    copyInto(folder, L"fixtures\\plain_plugin.dll", L"mods\\Late.asi");
    sim_setFrameStep(0.5);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    const auto snapshotFrames = [](int frames) {
        int taken = 0;
        for (int frame = 0; frame < frames; ++frame) {
            sim_runFrames(1);
            SimFrameStats stats{};
            sim_lastFrameStats(&stats);
            if (stats.toolhelpCalls > 0) ++taken;
        }
        return taken;
    };
    EXPECT_EQ(snapshotFrames(2 * 160), 1);
    ASSERT_NE(sim_loadPlugin((folder + L"mods\\Late.asi").c_str()), nullptr);
    EXPECT_EQ(snapshotFrames(2 * 130), 1);
    EXPECT_EQ(session::logCount("[Quorvane] instance: Late.asi at "), 1);
}

// A scan asks a module nothing it told an earlier one, but a module loaded since is a new one, even
// in the place of one that was unloaded: its file is looked at, and a second RiriVode is warned about.
TEST(Instance, AModuleLoadedSinceTheLastScanIsLookedAtEvenWhereAnotherWas) {
    const std::wstring folder = session::prepare("late-modules");
    copyInto(folder, L"fixtures\\plain_plugin.dll", L"mods\\Early.asi");
    copyInto(folder, L"fixtures\\plain_plugin.dll", L"mods\\Later.asi");
    copyInto(folder, L"fixtures\\second_hook.dll", L"other\\RiriVode.dll");
    HMODULE early = sim_loadPlugin((folder + L"mods\\Early.asi").c_str());
    ASSERT_NE(early, nullptr);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(60);  // the scan at start
    EXPECT_EQ(session::logCount("[Quorvane] instance: Early.asi at "), 1);
    ASSERT_TRUE(sim_unloadPlugin(early));
    HMODULE later = sim_loadPlugin((folder + L"mods\\Later.asi").c_str());
    ASSERT_EQ(later, early);  // the same file's copy takes the place the first one left
    HMODULE secondHook = LoadLibraryW((folder + L"other\\RiriVode.dll").c_str());
    ASSERT_NE(secondHook, nullptr);
    sim_runFrames(60 * 5);  // the scan after 5 s
    EXPECT_EQ(session::logCount("[Quorvane] instance: Later.asi at "), 1);
    EXPECT_EQ(session::logCount("[Quorvane] instance: RiriVode is loaded 2 times ("), 1);
    sim_reset();
    FreeLibrary(secondHook);
}

TEST(Instance, ASecondHookIsWarnedAboutOnce) {
    const std::wstring folder = session::prepare("second-hook");
    copyInto(folder, L"fixtures\\second_hook.dll", L"other\\RiriVode.dll");
    HMODULE secondHook = LoadLibraryW((folder + L"other\\RiriVode.dll").c_str());
    ASSERT_NE(secondHook, nullptr);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(60 * 40);
    EXPECT_EQ(session::logCount("[Quorvane] instance: RiriVode is loaded 2 times ("), 1);
    EXPECT_EQ(session::logCount("other\\RiriVode.dll"), 1);
    int shown = 0;
    for (const std::string& text : session::notifications())
        shown += text == "RiriVode is loaded 2 times: plugins can run twice. Keep one RiriVode.dll (RiriVode.log has "
                         "the paths).";
    EXPECT_EQ(shown, 1);
    sim_reset();
    FreeLibrary(secondHook);
}

}  // namespace
