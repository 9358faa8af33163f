// Editing the hotkey slots: capture results and their checks, pad combos, RiriVode's reload key,
// clearing and resetting, the value texts, the questions key bindings ask, and the Hotkeys page.
// This executable's layer is VIctory: the menu F7, Clean Recording Mode F8, Ghost Observer F9, Noclip
// F11 and First Person F5 by default.
#include "app/hotkey_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "input/keys.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/keypress.h"
#include "support/locale_files.h"
#include "ui/hotkeys.h"
#include "ui/keybinds.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "ui/text_entry.h"

namespace {

// Results a capture can hand over besides a plain key code. kPad is a flag: the tests join it with
// the two buttons, as in kPad | kLbRb.
constexpr int kEsc = text_entry::kCapturedEsc;
constexpr int kPad = text_entry::kCapturedPadCombo;
// Each value joins the bits of two buttons. kLbA and kLbRb share 0x0100, which is LB; kLbRb and
// the two RB pairs share 0x0200, which is RB.
constexpr int kLbA = 0x1100, kLbRb = 0x0300, kRbLeft = 0x0204, kRbRight = 0x0208;
constexpr int kNoclip = hotkeys::kHotkeyNoclip, kClean = hotkeys::kHotkeyCleanRecording, kMenu = hotkeys::kHotkeyMenu;
constexpr int kReload = hotkeys::kHotkeyReloadPlugins;

// A reference, so assigning Globals{} to it puts all slots back to their stored default. In
// hotkeyKeys 0 means automatic, -1 means no key and a positive value is the user's own key.
globals::Globals& record() { return globals::globals(); }

// The tests below show the modifier values: 1 reads as Ctrl and 2 as Alt. A key or pad chord of 0
// means the binding has none.
keybinds::Binding bindingOn(int key, int modifiers, int padChord, const char* page, const char* row,
                            const char* label) {
    keybinds::Binding binding;
    binding.key = key;
    binding.modifiers = modifiers;
    binding.padChord = padChord;
    binding.page = page;
    binding.row = row;
    binding.label = label;
    return binding;
}

struct HotkeySettings : ::testing::Test {
    std::optional<std::string> before;
    // The simulator's notifications and log are counted on from earlier tests, so each test
    // remembers where its own begin.
    int notificationStart = 0;
    int logStart = 0;

    void SetUp() override {
        // Saves are written in the background. Reading before an earlier save has landed would
        // keep the wrong contents for TearDown to put back.
        ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        before = locale_files::readWhole(globals::iniPath());
        reset();
        // Taken after reset, so that anything reset itself might show is not counted as the
        // test's.
        notificationStart = sim_notificationCount();
        logStart = sim_logCount();
    }

    void TearDown() override {
        scratch::putBack(globals::iniPath(), before);
        reset();
    }

    // Every slot automatic, no binding, RiriVode's reload key Insert and taking changes.
    static void reset() {
        record() = globals::Globals{};
        hotkey_settings::resetHotkeySettingsState();
        keybinds::resetState();
        // Number 1 is the simulator's plugin reload key. It lives outside the record, so resetting
        // Globals doesn't touch it.
        sim_setHookKey(1, VK_INSERT);
        sim_refuseHookKeys(0);
    }

    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (int i = notificationStart; i < sim_notificationCount(); ++i) texts.push_back(sim_notification(i));
        return texts;
    }

    std::string lastShown() const {
        const auto texts = shown();
        return texts.empty() ? "<none>" : texts.back();
    }

    std::string savedValue(const char* key) {
        // Waits for the background write, then loads the file afresh, so the value comes from the
        // disk and not from memory. "<missing>" tells an absent key from a saved "none".
        EXPECT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        util::Settings file;
        file.load(globals::iniPath());
        return file.get(key, "<missing>");
    }
};

TEST_F(HotkeySettings, AnAutomaticSlotHoldingTheKeyMovesAndAUserSetOneRefuses) {
    hotkey_settings::keyCaptured(kNoclip, VK_F8);
    EXPECT_EQ(record().hotkeyKeys[kNoclip], VK_F8);
    // Which key Clean Recording Mode moves to is not fixed here: it must be a real key other than
    // F8, and the message must name that same key.
    const int moved = hotkeys::hotkeyKey(kClean);
    EXPECT_NE(moved, VK_F8);
    EXPECT_GT(moved, 0);
    EXPECT_EQ(lastShown(), "Noclip: F8 (Clean Recording Mode moves to " + keys::name(moved) + ")");
    EXPECT_EQ(savedValue("noclip_key"), "F8");

    // The second half differs in one thing: F8 is now stored for Clean Recording Mode and no
    // longer its automatic key. The capture is refused and Noclip stays at 0.
    record() = globals::Globals{};
    record().hotkeyKeys[kClean] = VK_F8;
    hotkey_settings::keyCaptured(kNoclip, VK_F8);
    EXPECT_EQ(record().hotkeyKeys[kNoclip], 0);
    EXPECT_EQ(lastShown(), "F8 is already Clean Recording Mode: change that one first");
}

TEST_F(HotkeySettings, CaptureResultsAndTheirMessages) {
    // The binding is on Alt+J, yet the capture below hands over a plain J and is still refused:
    // the key counts as taken whatever its modifiers.
    keybinds::bindings() = {bindingOn('J', 2, 0, "player", "God Mode", "Player")};
    struct Case {
        int slot, storedBefore, result;
        const char* shown;
        int storedAfter;
    };
    // Esc gives different results by slot: Noclip goes from F6 to -1, no key, while the menu goes
    // back to 0, its automatic F7, so that it can't be left without a key.
    const Case cases[] = {
        {kNoclip, 0, text_entry::kCaptureCancelled, "Noclip unchanged", 0},
        {kNoclip, VK_F6, kEsc, "Noclip: no key", -1},
        {kMenu, VK_F6, kEsc, "Open / Close Menu: back to F7 (the menu always has a key)", 0},
        {kNoclip, 0, VK_INSERT,
         "Insert is RiriVode's plugin reload (Settings > Hotkeys > Reload Plugins): pick another key", 0},
        {kNoclip, 0, 'J', "Alt+J runs Player > God Mode: change that key binding first", 0},
        {kNoclip, 0, VK_F6, "Noclip: F6", VK_F6},
    };
    for (const Case& c : cases) {
        record().hotkeyKeys[c.slot] = c.storedBefore;
        hotkey_settings::keyCaptured(c.slot, c.result);
        EXPECT_EQ(lastShown(), c.shown) << c.result;
        EXPECT_EQ(record().hotkeyKeys[c.slot], c.storedAfter) << c.shown;
        // Refused, cancelled and stored captures alike must end the capture.
        EXPECT_EQ(hotkey_settings::capturingSlot(), -1);
        // Starts the next case from automatic slots, so a key stored by one case can't clash with
        // the next.
        record() = globals::Globals{};
    }
    // In the file -1 is written as the word "none".
    record().hotkeyKeys[kNoclip] = VK_F6;
    hotkey_settings::keyCaptured(kNoclip, kEsc);
    EXPECT_EQ(savedValue("noclip_key"), "none");
}

TEST_F(HotkeySettings, PadCombosWithMenuButtonsSayTheyWorkWithTheMenuClosed) {
    struct Case {
        int slot, combo;
        const char* shown;  // null: checked by prefix below
        int storedAfter;
    };
    // The note about the closed menu comes with LB + A for Clean Recording Mode, but not for the
    // menu slot itself, nor for LB + RB. RB + Left is refused for Noclip because it is the menu's
    // default pair.
    const Case cases[] = {
        {kClean, kLbA, "Clean Recording Mode: LB + A on a pad (with the menu closed)", kLbA},
        {kMenu, kLbA, "Open / Close Menu: LB + A on a pad", kLbA},
        {kNoclip, kLbRb, "Noclip: LB + RB on a pad", kLbRb},
        {kNoclip, kRbLeft, "RB + Left is already Open / Close Menu: change that one first", 0},
        {kReload, kLbRb, "Reload Plugins: LB + RB on a pad", kLbRb},
    };
    for (const Case& c : cases) {
        hotkey_settings::keyCaptured(c.slot, kPad | c.combo);
        EXPECT_EQ(lastShown(), c.shown);
        EXPECT_EQ(record().hotkeyPads[c.slot], c.storedAfter) << c.shown;
        record() = globals::Globals{};
    }
    // RB + Right is refused for all slots, Reload Plugins included. The checks pin the start and
    // end of the message and leave the reason between them open; rfind with position 0 equal to 0
    // means "starts with".
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        hotkey_settings::keyCaptured(slot, kPad | kRbRight);
        EXPECT_EQ(lastShown().rfind("RB + Right is ", 0), 0u) << slot;
        EXPECT_NE(lastShown().find(": pick another pair"), std::string::npos) << slot;
        EXPECT_EQ(record().hotkeyPads[slot], 0) << slot;
    }
    // Set after the loops, because this binding would make the LB + RB cases above fail.
    keybinds::bindings() = {bindingOn(0, 0, kLbRb, "p", "r", "P")};
    hotkey_settings::keyCaptured(kNoclip, kPad | kLbRb);
    EXPECT_EQ(lastShown(), "LB + RB runs P > r: change that key binding first");
}

TEST_F(HotkeySettings, ReloadPluginsKeyIsRiriVodesOwn) {
    struct Case {
        int userNoclip;  // Noclip's stored key
        bool refuse;
        int result;
        const char* shown;
        int hookAfter;
    };
    // Each row ends with the key RiriVode should hold afterwards. It stays Insert when the capture
    // is cancelled, the key is taken or RiriVode refuses, and changes only for F9 and for Esc,
    // which gives 0.
    const Case cases[] = {
        {0, false, VK_INSERT, "Reload Plugins unchanged", VK_INSERT},
        {VK_F6, false, VK_F6, "F6 is already Noclip: change that one first", VK_INSERT},
        {0, false, VK_OEM_3, "` is RiriVode's console: pick another key", VK_INSERT},
        {0, true, VK_F6, "RiriVode didn't take F6 for Reload Plugins", VK_INSERT},
        {0, true, kEsc, "RiriVode didn't take no key for Reload Plugins", VK_INSERT},
        {0, false, VK_F9, "Reload Plugins: F9 (kept in RiriVode.ini)", VK_F9},
        {0, false, kEsc, "Reload Plugins: no key (the console's reload command and a pad combo still work)", 0},
    };
    for (const Case& c : cases) {
        sim_setHookKey(1, VK_INSERT);
        record().hotkeyKeys[kNoclip] = c.userNoclip;
        sim_refuseHookKeys(c.refuse ? 1 : 0);
        hotkey_settings::keyCaptured(kReload, c.result);
        // VK_OEM_3 is a different character on different keyboard layouts, so its name is left out
        // of the comparison.
        if (c.result == VK_OEM_3)
            EXPECT_NE(lastShown().find("RiriVode's console: pick another key"), std::string::npos);
        else
            EXPECT_EQ(lastShown(), c.shown);
        EXPECT_EQ(sim_hookKey(1), c.hookAfter) << c.shown;
        record() = globals::Globals{};
    }
    sim_refuseHookKeys(0);
    // Searching from logStart passes over lines logged by earlier tests.
    EXPECT_GE(sim_findLog("hotkeys: RiriVode's plugin reload: Insert -> F9", logStart), 0);
    EXPECT_GE(sim_findLog("hotkeys: RiriVode's plugin reload: Insert -> none", logStart), 0);
}

TEST_F(HotkeySettings, ClearingReloadPluginsLeavesInsertToTheSlotThatHasIt) {
    sim_setHookKey(1, VK_F9);
    record().hotkeyKeys[kNoclip] = VK_INSERT;
    record().hotkeyPads[kReload] = kLbRb;
    // Insert is Noclip's here, so Reload Plugins can't go back to it and keeps F9. The pad combo
    // is cleared all the same, and there are two messages: the reason, then the result.
    hotkey_settings::clearHotkey(kReload);
    EXPECT_EQ(sim_hookKey(1), VK_F9);
    EXPECT_EQ(record().hotkeyPads[kReload], 0);
    const auto texts = shown();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Insert is the Noclip hotkey: Reload Plugins keeps its key");
    EXPECT_EQ(texts[1], "Reload Plugins cleared: F9");

    // With Insert free again, the same call now brings the key back from F9 to Insert.
    record().hotkeyKeys[kNoclip] = 0;
    hotkey_settings::clearHotkey(kReload);
    EXPECT_EQ(sim_hookKey(1), VK_INSERT);
    EXPECT_EQ(lastShown(), "Reload Plugins cleared: Insert");
}

TEST_F(HotkeySettings, ClearingAndResettingGoBackToTheAutomaticKeys) {
    record().hotkeyKeys[kMenu] = VK_F6;
    record().hotkeyPads[kMenu] = kLbRb;
    // Clearing means going back to the defaults, not to nothing: the key returns to F7 and the pad
    // to RB + Left.
    hotkey_settings::clearHotkey(kMenu);
    EXPECT_EQ(record().hotkeyKeys[kMenu], 0);
    EXPECT_EQ(hotkeys::hotkeyPadChord(kMenu), kRbLeft);
    EXPECT_EQ(lastShown(), "Open / Close Menu cleared: F7 (auto) / RB+Left");

    // Slots 0 to 9 keep their key in the record; slot 10, Reload Plugins, doesn't. Clearing the
    // waypoint slot makes it automatic again, but it has no default key, so the text still says
    // "no key".
    for (int slot = 0; slot < 10; ++slot) record().hotkeyKeys[slot] = -1;
    hotkey_settings::clearHotkey(hotkeys::kHotkeyWaypoint);
    EXPECT_EQ(lastShown(), "Teleport to Waypoint cleared: no key");

    // A reset covers the record's keys and pads but leaves RiriVode's reload key alone, so F10
    // must still be there at the end.
    sim_setHookKey(1, VK_F10);
    record().hotkeyPads[kNoclip] = kLbRb;
    hotkey_settings::resetHotkeys();
    EXPECT_EQ(lastShown(), "Hotkeys reset: F7 / F8 / F9 / F11 / F5");
    EXPECT_EQ(record().hotkeyPads[kNoclip], 0);
    EXPECT_EQ(record().hotkeyKeys[hotkeys::kHotkeyRestoreCharacter], 0);
    EXPECT_EQ(sim_hookKey(1), VK_F10);
    EXPECT_EQ(savedValue("noclip_pad"), "none");
}

TEST_F(HotkeySettings, ValueTextsAndTheQuestionsBindingsAsk) {
    // Three kinds of slot are set up: no key with a pad pair, a key chosen by the user, and the
    // menu left automatic. The text puts the key first and the pad after a slash, "-" stands for
    // no key and "(auto)" marks a default.
    record().hotkeyKeys[kNoclip] = -1;
    record().hotkeyPads[kNoclip] = kLbRb;
    record().hotkeyKeys[kClean] = VK_F6;
    EXPECT_EQ(hotkey_settings::hotkeyValueText(kMenu), "F7 (auto) / RB+Left");
    EXPECT_EQ(hotkey_settings::hotkeyValueText(kNoclip), "- / LB+RB");
    EXPECT_EQ(hotkey_settings::hotkeyValueText(kClean), "F6");
    EXPECT_EQ(hotkey_settings::hotkeyValueText(kReload), "Insert");
    // An automatic slot without a default key looks the same as one set to no key.
    EXPECT_EQ(hotkey_settings::hotkeyValueText(hotkeys::kHotkeyVehicleJump), "-");

    std::string why;
    EXPECT_TRUE(hotkey_settings::keyIsHotkey(VK_F7, &why));
    EXPECT_EQ(why, "F7 is the Open / Close Menu hotkey");
    EXPECT_TRUE(hotkey_settings::keyIsHotkey(VK_INSERT, &why));
    EXPECT_EQ(why, "Insert is the Reload Plugins hotkey");
    // The reason may be null when the caller wants just the answer.
    EXPECT_FALSE(hotkey_settings::keyIsHotkey('J', nullptr));
    // Automatic slots are stored as 0, so a key of 0 must not be taken for a match with them.
    EXPECT_FALSE(hotkey_settings::keyIsHotkey(0, nullptr));
    EXPECT_TRUE(hotkey_settings::padComboTaken(kRbLeft, &why));
    EXPECT_EQ(why, "RB + Left is the Open / Close Menu hotkey");
    // Taken because Noclip was given LB + RB at the top of this test; LB + A below belongs to no
    // slot and is free.
    EXPECT_TRUE(hotkey_settings::padComboTaken(kLbRb, &why));
    EXPECT_EQ(why, "LB + RB is the Noclip hotkey");
    EXPECT_TRUE(hotkey_settings::padComboTaken(kRbRight, &why));
    EXPECT_EQ(why.rfind("RB + Right is ", 0), 0u);
    EXPECT_FALSE(hotkey_settings::padComboTaken(kLbA, nullptr));
}

TEST_F(HotkeySettings, TheHotkeysPageRowsInOrder) {
    menu::Menu page;
    hotkey_settings::buildHotkeysPage(page);
    const std::vector<std::string> labels = {
        "Open / Close Menu", "Clean Recording Mode", "Ghost Observer", "Noclip", "First Person",
        "Teleport to Waypoint", "Undo Last Teleport", "Auto Drive to Waypoint", "Vehicle Jump",
        "Restore Original Character", "Reload Plugins", "Reset Hotkeys", "Pad", "Emulator"};
    ASSERT_EQ(page.rows.size(), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const menu::Row& row = page.rows[i];
        EXPECT_EQ(row.label, labels[i]);
        // Rows 5 to 10, Teleport to Waypoint to Reload Plugins, and the Pad row carry the "new"
        // mark; the others must have none.
        const bool isNew = (i >= 5 && i <= 10) || labels[i] == "Pad";
        EXPECT_EQ(row.newIn != nullptr, isNew) << labels[i];
        // The first eleven rows stand in slot order, so the row's index is also its slot number.
        // The last of them, Reload Plugins, has its own hint because clearing it goes back to
        // Insert.
        if (i <= 10) {
            EXPECT_EQ(row.rightHint, i == 10 ? "Back to Insert" : "Clear Hotkey");
            EXPECT_EQ(row.valueText(), hotkey_settings::hotkeyValueText(static_cast<int>(i)));
        }
    }
    EXPECT_EQ(page.rows[12].valueText(), "RB + Left");
    EXPECT_EQ(page.rows[13].valueText(), "VIctory");
    EXPECT_EQ(page.rows[0].description.rfind("Press this, then the key you want: F1-F12", 0), 0u);

    const int id = hotkey_settings::registerHotkeysPage();
    EXPECT_EQ(menu::pageAt(id)->id, "hotkeys");
    EXPECT_STREQ(menu::pageAt(id)->newInside, "0.11.0");
    // Registering again must return the page that is already there and not add a second one.
    EXPECT_EQ(hotkey_settings::registerHotkeysPage(), id);
}

// A key as RiriVode hands it to the keyboard handler: down, then up.
const keypress::Keyboard kKeys{keyboard::keyboardHandler};

// Through the UI script's frames: the row's capture prompt, then the key the capture hands over.
TEST_F(HotkeySettings, ACaptureShowsItsPromptAndStoresTheKeyItGets) {
    hotkey_settings::captureHotkey(kNoclip);
    // The slot counts as capturing straight away, before a frame has run.
    EXPECT_EQ(hotkey_settings::capturingSlot(), kNoclip);
    sim_runFrames(1);
    EXPECT_EQ(hotkey_settings::hotkeyValueText(kNoclip), "Key or 2 pad buttons...");
    // The prompt replaces the value of the slot being captured; the other slots still show theirs.
    EXPECT_EQ(hotkey_settings::hotkeyValueText(kClean), "F8 (auto)");
    // Backspace cancels the capture, so the message says "unchanged" and the slot stays automatic.
    // The frames that follow let the UI script pick up the result.
    keypress::tap(kKeys, VK_BACK);
    sim_runFrames(2);
    EXPECT_EQ(lastShown(), "Noclip unchanged");
    EXPECT_EQ(record().hotkeyKeys[kNoclip], 0);

    // A cancelled capture must not stand in the way of a new one on the same slot.
    hotkey_settings::captureHotkey(kNoclip);
    sim_runFrames(1);
    keypress::tap(kKeys, VK_F6);
    sim_runFrames(2);
    EXPECT_FALSE(text_entry::isCapturingKey());
    EXPECT_EQ(lastShown(), "Noclip: F6");
    EXPECT_EQ(savedValue("noclip_key"), "F6");
}

// A binding written at once right after a queued save of the global settings keeps both.
TEST_F(HotkeySettings, ABindingSavedRightAfterAQueuedSettingsChangeKeepsBoth) {
    const std::wstring folder = std::filesystem::path(globals::iniPath()).parent_path().wstring() + L"\\";
    // Keeps the background writer busy, so the settings saved next are still waiting when the
    // binding is written. Otherwise they might reach the disk first and the case would not be
    // tested.
    const std::wstring busy = scratch::occupyWriter(folder);
    record().menuX = 0.5f;
    settings::save();
    // Makes sure the save really is still queued before going on.
    ASSERT_TRUE(util::pendingContents(globals::iniPath(), nullptr));
    keybinds::bindings() = {bindingOn('J', 1, 0, "p", "r", "P")};
    keybinds::save();
    // Lets the writer go on; the file is read once the queue has been written.
    ASSERT_TRUE(scratch::release(busy));
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    const std::string disk = scratch::onDisk(globals::iniPath());
    // Both changes must be in the one file: the menu position from the queued save, 0.5 written
    // with four decimals, and the Ctrl+J binding saved after it.
    EXPECT_NE(disk.find("menu_x=0.5000\n"), std::string::npos);
    EXPECT_NE(disk.find("keybind.1=Ctrl+J|none|0|1|p|r|P\n"), std::string::npos);
}

}  // namespace
