// The real plug-in with pads in the simulated game: a DualSense and a Switch Pro pad reach the menu
// through the plug-in's own HID reader and name the buttons in their family; without RiriVode's
// getPadState the menu reads XInput from the system folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/types.h"
#include "sim.h"
#include "support/fixtures.h"
#include "support/session.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTextSelected = 0xFFFFFFFF;
constexpr uint32_t kKeptAll = 3;  // the keyboard and the pads
constexpr uint16_t kGenericDesktop = 1, kGamePad = 5;

Bytes padded(Bytes bytes) {
    bytes.resize(64, 0);
    return bytes;
}

// One pad family as its own reports say the menu combo (right shoulder + d-pad left), the confirm and
// back buttons and nothing held, and the footer it should get.
struct Family {
    const char* name;
    uint16_t vendor, product;
    Bytes combo, confirm, back, released;
    const char* selectHint;
    const char* backHint;
    const char* closeHint;
    const char* readerLine;
    const char* openedLine;
};

const Family kFamilies[] = {
    {"DualSense", 0x054C, 0x0CE6,
     padded({0x01, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0x06, 0x02}),  // hat left, R1
     padded({0x01, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0x28, 0x00}),  // Cross
     padded({0x01, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0x48, 0x00}),  // Circle
     padded({0x01, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0x08, 0x00}),  // hat released
     "\u2715: Select", "\u25CB: Back", "R1+Left: Close",
     "[Quorvane] pads: menu buttons come from Quorvane's own HID reader (PlayStation pad)",
     "[Quorvane] pads: DualSense (USB) read for the menu by Quorvane itself (HID, read only)"},
    {"Switch Pro", 0x057E, 0x2009,
     padded({0x30, 0, 0, 0x40, 0, 0x08, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80}),  // R, left
     padded({0x30, 0, 0, 0x04, 0, 0x00, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80}),  // B, the bottom button
     padded({0x30, 0, 0, 0x08, 0, 0x00, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80}),  // A, the right one
     padded({0x30, 0, 0, 0x00, 0, 0x00, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80}),
     "B: Select", "A: Back", "R+Left: Close",
     "[Quorvane] pads: menu buttons come from Quorvane's own HID reader (Switch Pro pad)",
     "[Quorvane] pads: Switch Pro controller (USB) read for the menu by Quorvane itself (HID, read only)"},
};

void send(int device, const Bytes& report) { sim_hidSetReport(device, report.data(), static_cast<int>(report.size())); }

int drawnCount(const std::string& text) {
    int count = 0;
    for (int i = 0; i < sim_drawCount(); ++i)
        if (sim_draw(i)->kind == SIM_DRAW_TEXT && text == sim_draw(i)->text) ++count;
    return count;
}

// The last text drawn in the selection's colour: the selected row's label, after the titles.
std::string selectedText() {
    std::string found;
    for (int i = 0; i < sim_drawCount(); ++i)
        if (sim_draw(i)->kind == SIM_DRAW_TEXT && sim_draw(i)->rgba == kTextSelected) found = sim_draw(i)->text;
    return found;
}

// The reader runs on its own thread in real time: frames go on, a little apart, until the test holds.
template <typename Test>
bool framesUntil(Test test) {
    for (int i = 0; i < 300; ++i) {
        sim_runFrames(1);
        if (test()) return true;
        Sleep(1);
    }
    return false;
}

// A game folder with the plug-in; pads plugged in before the game starts are found at its first frame.
std::wstring prepare(const char* name) {
    const std::wstring folder = session::prepare(name, "accent=0\n");
    return folder;
}

void start(const std::wstring& folder) {
    ASSERT_NE(session::start(folder), nullptr);
}

TEST(Pads, HidPadsOpenAndNavigateTheMenuInTheirOwnButtonNames) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        const std::wstring folder = prepare("pads-hid");
        const int pad = sim_hidAddDevice(family.vendor, family.product, kGenericDesktop, kGamePad, 64, 0);
        send(pad, family.released);
        start(folder);
        send(pad, family.combo);
        ASSERT_TRUE(framesUntil([] { return sim_blockedInput() == kKeptAll; }));
        send(pad, family.released);
        sim_runFrames(20);
        ASSERT_EQ(selectedText(), "Player");
        // Confirm opens the selected page, back returns.
        send(pad, family.confirm);
        ASSERT_TRUE(framesUntil([] { return drawnCount("PLAYER") > 0; }));
        send(pad, family.released);
        sim_runFrames(5);
        send(pad, family.back);
        ASSERT_TRUE(framesUntil([] { return drawnCount("MAIN MENU") > 0; }));
        send(pad, family.released);
        sim_runFrames(5);
        EXPECT_EQ(drawnCount(family.selectHint), 1);
        EXPECT_EQ(drawnCount(family.backHint), 1);
        EXPECT_EQ(drawnCount(family.closeHint), 1);
        EXPECT_EQ(drawnCount("D-Pad: Navigate"), 1);
        EXPECT_EQ(session::logCount(family.readerLine), 1);
        EXPECT_EQ(session::logCount(family.openedLine), 1);
        EXPECT_EQ(session::logCount("pads: menu buttons come through"), 0);
        EXPECT_EQ(sim_hidWrites(), 0);
        // The combo closes it again; the game gets the pad back once it is let go.
        send(pad, family.combo);
        ASSERT_TRUE(framesUntil([] { return sim_drawCount() == 0; }));
        send(pad, family.released);
        ASSERT_TRUE(framesUntil([] { return sim_blockedInput() == 0; }));
    }
}

TEST(Pads, TheSourcesAreLoggedOnceAtTheFirstFrame) {
    start(prepare("pads-sources"));
    sim_runFrames(10);
    EXPECT_EQ(session::logCount("[Quorvane] pads: Xbox pads (and Steam Input / DS4Windows) through RiriVode; "
                                "PlayStation (DualShock 4, DualSense, Edge) and Switch Pro pads read by Quorvane "
                                "itself (HID, USB and Bluetooth, read only)"),
              1);
}

TEST(Pads, EachPadsSettingOffItsDefaultIsLoggedOnceInItsOrder) {
    struct Case {
        const char* settings;
        std::vector<const char*> lines;
    };
    const char* driving = "[Quorvane] keyboard: keyboard_driving=0: W and S aren't added as the throttle and brake "
                          "when the layer leaves them out";
    const char* keys = "[Quorvane] keyboard: menu_keys_only=0: the whole keyboard is kept from the game while the "
                       "menu is open (as before 0.10.2)";
    const char* filter = "[Quorvane] pads: pad_game_filter=0: the game's GameInput isn't filtered (RiriVode still "
                         "blocks XInput and SDL)";
    const char* noEmulation = "[Quorvane] pads: pad_emulation=0: a pad the layer doesn't read isn't shown to it as "
                              "an Xbox pad";
    const char* forced = "[Quorvane] pads: pad_emulation=2: a pad is shown to the layer as an Xbox pad even when the "
                         "layer's program says it reads that kind of pad itself (for a layer whose own reader is "
                         "switched off in a way Quorvane can't see)";
    const Case cases[] = {
        {"pad_game_filter=5\npad_emulation=1\nmenu_keys_only=1\nkeyboard_driving=1\n", {}},
        {"pad_game_filter=0\npad_emulation=0\nmenu_keys_only=0\nkeyboard_driving=0\n",
         {driving, keys, filter, noEmulation}},
        {"pad_emulation=2\n", {forced}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::wstring folder = session::prepare("pads-settings");
        session::writeFile(folder, L"mods\\Quorvane\\settings.ini", c.settings);
        start(folder);
        sim_runFrames(10);
        const std::vector<std::string> logged = session::logLines();
        std::vector<std::string> choices;
        for (const std::string& line : logged)
            for (const char* known : {driving, keys, filter, noEmulation, forced})
                if (line.find(known) != std::string::npos) choices.push_back(known);
        EXPECT_EQ(choices, std::vector<std::string>(c.lines.begin(), c.lines.end()));
    }
}

TEST(Pads, WithoutGetPadStateTheMenuReadsXInputFromTheSystemFolder) {
    const std::wstring folder = session::prepare("pads-xinput");
    sim_setExportAvailable("getPadState", 0);
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(session::logCount("[Quorvane] pads: Xbox pads (and Steam Input / DS4Windows) through XInput; "), 1);

    // A DLL of that name beside the game must never be the one loaded.
    DWORD flags = 0;
    const wchar_t* asked = sim_lastLibraryLoad(L"xinput1_4.dll", &flags);
    ASSERT_NE(asked, nullptr);
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_EQ(std::wstring(asked), std::wstring(system, length) + L"\\xinput1_4.dll");

    PadReport combo;
    combo.buttons = 0x0204;  // RB + d-pad left, on the third user index
    sim_setXInputPad(2, &combo, 1);
    sim_runFrames(2);
    EXPECT_EQ(sim_blockedInput(), kKeptAll);
    const PadReport released;
    sim_setXInputPad(2, &released, 1);
    sim_runFrames(3);
    sim_setXInputPad(2, &combo, 1);
    sim_runFrames(2);
    sim_setXInputPad(2, &released, 1);
    sim_runFrames(3);
    EXPECT_EQ(sim_blockedInput(), 0u);
    EXPECT_EQ(session::logCount("[Quorvane] pads: menu buttons come through XInput"), 1);
}

// Looking SDL3.dll up by name costs wine a search of the disk each time, so the layer analysis asks
// again only after a DLL was loaded or freed: never while the module list stands still, and once
// for a change, which is still seen at the next analysis.
TEST(Pads, SDL3IsLookedForWhenTheModuleListChangesNotOnATimer) {
    const std::wstring folder = prepare("pads-sdl3-lookups");
    start(folder);
    sim_runFrames(60);
    const int before = sim_moduleLookups(L"SDL3.dll");
    EXPECT_GE(before, 1);
    sim_runFrames(60 * 12);  // six analyses 2 s apart and two SDL3 steps 5 s apart
    EXPECT_EQ(sim_moduleLookups(L"SDL3.dll"), before);

    const std::wstring sdl3 = folder + L"layer\\SDL3.dll";
    CreateDirectoryW((folder + L"layer").c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(fixtures::file(L"gameinput.dll").c_str(), sdl3.c_str(), FALSE));
    const HMODULE loaded = LoadLibraryW(sdl3.c_str());
    ASSERT_NE(loaded, nullptr);
    sim_runFrames(60 * 3);
    FreeLibrary(loaded);
    EXPECT_EQ(session::logCount("[Quorvane] pads: the layer loaded SDL3.dll, which reads DualShock 4, DualSense and "
                                "Switch Pro pads. It reads these itself"),
              1);
    EXPECT_EQ(sim_moduleLookups(L"SDL3.dll"), before + 1);
    sim_runFrames(60 * 3);
    EXPECT_EQ(session::logCount("[Quorvane] pads: PlayStation and Switch Pro pads the layer doesn't read are shown to "
                                "it as an Xbox pad"),
              2);
    EXPECT_EQ(sim_moduleLookups(L"SDL3.dll"), before + 2);
}

}  // namespace
