// The real plug-in with an emulator layer's module in the game folder (the layer fixture, which reads
// the keyboard through its own user32 imports): while the menu is open the layer sees the menu's keys
// up and every other key as it is, after the menu closed everything passes again, RiriVode then keeps
// only the pads, and a copy loaded after the first one adopts the stubs the first one left.
#include <gtest/gtest.h>

#include <string>

#include "sim.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr int kImports = 8;        // the fixture's import slots: four keyboard reads, four XInput ones

using LayerRead = int (*)(int);
using ImportTarget = void* (*)(int);

struct Layer {
    HMODULE module = nullptr;
    LayerRead asyncDown = nullptr;
    LayerRead stateDown = nullptr;
    LayerRead bytesDown = nullptr;
    ImportTarget importTarget = nullptr;

    // 3 when the key reads as down through all three key reads, 0 when up through all.
    int sees(DWORD vk) const {
        const int key = static_cast<int>(vk);
        return asyncDown(key) + stateDown(key) + bytesDown(key);
    }
};

// The layer's module, loaded from the game folder as the game loads it and reading the sim's keyboard.
Layer loadLayer() {
    Layer layer;
    layer.module = fixtures::loadLayer();
    if (!layer.module) return layer;
    layer.asyncDown = fixtures::exported<LayerRead>(layer.module, "layerAsyncKeyDown");
    layer.stateDown = fixtures::exported<LayerRead>(layer.module, "layerKeyStateDown");
    layer.bytesDown = fixtures::exported<LayerRead>(layer.module, "layerKeyboardStateDown");
    layer.importTarget = fixtures::exported<ImportTarget>(layer.module, "layerImportTarget");
    return layer;
}

void finish(const Layer& layer) { fixtures::finishLayer(layer.module); }

void hold(std::initializer_list<DWORD> keys) {
    for (DWORD vk : keys) sim_keyDown(vk);
}

void letGo(std::initializer_list<DWORD> keys) {
    for (DWORD vk : keys) sim_keyUp(vk);
}

TEST(KeepInput, WithTheMenuOpenTheLayerSeesItsKeysUpAndWASDAsTheyAre) {
    const std::wstring folder = session::prepare("keep-input");
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.asyncDown && layer.stateDown && layer.bytesDown && layer.importTarget);
    void* before[kImports];
    for (int i = 0; i < kImports; ++i) before[i] = layer.importTarget(i);
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(session::logCount("keyboard: with the menu open only its keys (arrows, numpad, Enter, Backspace, F7) "
                                "are kept from the game, WASD and the rest still reach it: 4 keyboard import(s) of "
                                "e2e_tests.exe"),
              1);
    for (int i = 0; i < 4; ++i) EXPECT_NE(layer.importTarget(i), before[i]) << i;
    // The XInput imports carry the emulated pad's stubs.
    for (int i = 4; i < kImports; ++i) EXPECT_NE(layer.importTarget(i), before[i]) << i;

    sim_tapKey(kMenuKey);
    hold({VK_UP, VK_NUMPAD8, VK_DOWN, 'W', 'A', 'S', 'D'});
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 2u);  // only the pads: the keyboard goes through the layer's filter
    for (DWORD vk : {DWORD{VK_UP}, DWORD{VK_NUMPAD8}, DWORD{VK_DOWN}}) EXPECT_EQ(layer.sees(vk), 0) << vk;
    for (DWORD vk : {DWORD{'W'}, DWORD{'A'}, DWORD{'S'}, DWORD{'D'}}) EXPECT_EQ(layer.sees(vk), 3) << vk;

    letGo({VK_UP, VK_NUMPAD8, VK_DOWN});
    sim_tapKey(kMenuKey);
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 0u);
    hold({VK_UP, VK_DOWN});
    sim_runFrames(30);  // half a second: the last mask's 400 ms are over
    for (DWORD vk : {DWORD{VK_UP}, DWORD{VK_DOWN}, DWORD{'W'}, DWORD{'D'}}) EXPECT_EQ(layer.sees(vk), 3) << vk;
    letGo({VK_UP, VK_DOWN, 'W', 'A', 'S', 'D'});
    finish(layer);
}

// A key binding with Keep From Game runs its row with the menu closed, and the layer never sees its key.
TEST(KeepInput, ABoundKeyKeptFromTheGameRunsItsRowAndTheLayerSeesItUp) {
    const std::wstring folder = session::prepare("keep-input-binding");
    session::writeFile(folder, L"mods\\Quorvane\\settings.ini",
                       "keybind.1=J|none|0|1|menu_settings|Turn Everything Off|Settings\n");
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.asyncDown && layer.stateDown && layer.bytesDown && layer.importTarget);
    ASSERT_NE(session::start(folder), nullptr);
    hold({'J', 'K'});
    sim_runFrames(2);
    EXPECT_EQ(layer.sees('J'), 0);
    EXPECT_EQ(layer.sees('K'), 3);
    EXPECT_EQ(session::logCount("[Quorvane] keybinds: J -> Settings > Turn Everything Off"), 1);
    int off = 0;
    for (const std::string& shown : session::notifications()) off += shown == "All Quorvane effects off";
    EXPECT_EQ(off, 1);
    EXPECT_EQ(session::logCount("no keyboard filter in this layer"), 0);
    letGo({'J', 'K'});
    finish(layer);
}

TEST(KeepInput, ACopyLoadedLaterAdoptsTheStubsTheFirstOneLeft) {
    const std::wstring folder = session::prepare("keep-input-again");
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.asyncDown && layer.stateDown && layer.bytesDown && layer.importTarget);
    HMODULE first = session::start(folder);
    ASSERT_NE(first, nullptr);
    void* stubs[4];
    for (int i = 0; i < 4; ++i) stubs[i] = layer.importTarget(i);

    // Unloaded with the menu open and the arrow held: its stubs stay and pass everything.
    sim_tapKey(kMenuKey);
    hold({VK_UP});
    sim_runFrames(2);
    ASSERT_EQ(layer.sees(VK_UP), 0);
    sim_unloadPlugin(first);
    EXPECT_EQ(layer.sees(VK_UP), 3);
    EXPECT_EQ(sim_blockedInput(), 0u);

    sim_clearTranscript();
    ASSERT_NE(session::start(folder), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(layer.importTarget(i), stubs[i]) << i;  // adopted, not stacked
    EXPECT_EQ(session::logCount("4 keyboard import(s) of e2e_tests.exe"), 1);
    sim_tapKey(kMenuKey);
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 2u);
    EXPECT_EQ(layer.sees(VK_UP), 0);
    letGo({VK_UP});
    finish(layer);
}

TEST(KeepInput, WithMenuKeysOnlyOffNoImportIsHookedAndRiriVodeKeepsTheWholeKeyboard) {
    const std::wstring folder = session::prepare("keep-input-off", "menu_keys_only = 0\n");
    const Layer layer = loadLayer();
    ASSERT_TRUE(layer.module && layer.importTarget);
    void* before = layer.importTarget(0);
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(layer.importTarget(0), before);
    EXPECT_EQ(session::logCount("keyboard import(s)"), 0);
    sim_tapKey(kMenuKey);
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), 3u);
    finish(layer);
}

// While the menu keeps only its keys and W, S, A or D is held, a line for support says what the layer
// and Windows read: at most 8 of them, 1.5 s apart.
TEST(KeepInput, TheKeyboardCheckLogsWhatTheLayerAndWindowsSayOfAHeldKey) {
    const std::wstring folder = session::prepare("keep-input-check");
    const Layer layer = loadLayer();
    ASSERT_NE(layer.module, nullptr);
    ASSERT_NE(session::start(folder), nullptr);
    hold({'S'});
    sim_runFrames(60);
    EXPECT_EQ(session::logCount("keyboard check"), 0);  // the menu is closed
    sim_tapKey(kMenuKey);
    sim_runFrames(60);  // one second
    EXPECT_EQ(session::logCount("keyboard check (menu open, S held): the layer's GetAsyncKeyState says not found; "
                                "Windows' (through RiriVode) down; the game's keyboard reading: no keyboard reading; "
                                "the game's pad: no pad reading"),
              1);
    sim_runFrames(60 * 20);
    EXPECT_EQ(session::logCount("keyboard check ("), 8);
    letGo({'S'});
    finish(layer);
}

// The layer's import tables can't be read (its import directory's page is made no-access), at the first
// look or at a later one after its stubs were placed: the step stops for the run with its log line, and
// the open menu keeps the whole keyboard through RiriVode.
TEST(KeepInput, AFaultWhileLookingAtTheLayersImportsStopsTheStep) {
    struct Case {
        const char* name;
        bool hookedFirst;  // a first look placed the stubs before the fault
    };
    for (const Case& c : {Case{"keep-input-fault", false}, Case{"keep-input-fault-later", true}}) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = session::prepare(c.name);
        const Layer layer = loadLayer();
        ASSERT_NE(layer.module, nullptr);
        auto* base = reinterpret_cast<uint8_t*>(layer.module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
        void* imports = base + nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
        DWORD previous = 0;
        if (!c.hookedFirst) {
            ASSERT_TRUE(VirtualProtect(imports, 1, PAGE_NOACCESS, &previous));
        }
        ASSERT_NE(session::start(folder), nullptr);
        if (c.hookedFirst) {
            ASSERT_TRUE(VirtualProtect(imports, 1, PAGE_NOACCESS, &previous));
        }
        sim_runFrames(60 * 25);
        EXPECT_EQ(session::logCount("pads: a fault while looking at the layer's imports: no Xbox pad emulation, and "
                                    "the menu keeps the whole keyboard from the game"),
                  1);
        EXPECT_EQ(session::logCount("keyboard import(s)"), c.hookedFirst ? 1 : 0);
        sim_tapKey(kMenuKey);
        sim_runFrames(2);
        EXPECT_EQ(sim_blockedInput(), 3u);
        VirtualProtect(imports, 1, previous, &previous);
        finish(layer);
    }
}

// The step looks for layer modules 12 times, 10 s apart: a module loaded within that time gets stubs,
// one loaded after it doesn't, and a run that never found any says so once at its 12th look.
TEST(KeepInput, LayerModulesAreLookedForTwelveTimesTenSecondsApart) {
    struct Case {
        const char* name;
        int loadAfterSeconds;  // -1: no layer module at all
        bool hooked;
    };
    const Case cases[] = {
        {"keep-input-late", 25, true},
        {"keep-input-too-late", 125, false},
        {"keep-input-none", -1, false},
    };
    for (const Case& c : cases) {
        const std::wstring folder = session::prepare(c.name);
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_setFrameStep(1.0);
        Layer layer;
        for (int second = 0; second < 130; ++second) {
            if (second == c.loadAfterSeconds) layer = loadLayer();
            sim_runFrames(1);
        }
        EXPECT_EQ(session::logCount("4 keyboard import(s)"), c.hooked ? 1 : 0) << c.name;
        EXPECT_EQ(session::logCount("keyboard: none of the layer's keyboard imports found: the menu keeps the whole "
                                    "keyboard from the game"),
                  c.hooked ? 0 : 1)
            << c.name;
        finish(layer);
    }
}

// The step walks every module of the process, but looks inside (for another copy's texts) only those
// of the game's folder: the system's modules are never searched, on the first run or a later one.
TEST(KeepInput, TheLayerImportStepLooksIntoNoModuleOutsideTheGameFolder) {
    const std::wstring folder = session::prepare("keep-input-outside");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    const HMODULE exe = GetModuleHandleW(nullptr);  // a layer module: its imports are read
    sim_watchVirtualQueries(exe);
    sim_runFrames(1);
    EXPECT_GT(sim_watchedVirtualQueries(), 0);
    for (const wchar_t* name : {L"ntdll.dll", L"kernelbase.dll", L"user32.dll"}) {
        sim_watchVirtualQueries(GetModuleHandleW(name));
        sim_advanceClock(10.0);  // the step's next run
        sim_runFrames(1);
        EXPECT_EQ(sim_watchedVirtualQueries(), 0) << static_cast<const void*>(name);
    }
    sim_reset();
}

}  // namespace
