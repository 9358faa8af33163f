// The global settings: what settings.ini gives the record, what the record writes back, and the
// hotkey keys and pad combos with their checks. In order: the header and key names; numbers,
// switches, accent and theme file, language; hotkey keys and reserved keys; pad combos; saving and
// keeping other modules' keys; the hotkey module and the NEW badges' seen set reading the record.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "core/updates.h"
#include "support/file_scratch.h"
#include "sim.h"
#include "support/locale_files.h"
#include "ui/badges.h"
#include "ui/hotkeys.h"
#include "ui/theme.h"

namespace {

using locale_files::line;

// Expected text, kept here as its own copy: the save tests compare files with it byte for byte or
// look for it at position 0. A change to the header the settings module writes has to be repeated
// here, together with the character and line counts in the first test, down to the spaces and line
// ends.
constexpr const char* kHeader =
    "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n"
    "# Hotkeys (menu_key, clean_key, ghost_key, noclip_key, first_person_key, waypoint_key, undo_teleport_key,\n"
    "# auto_drive_key, vehicle_jump_key, restore_character_key): F1-F12, B-Z (not W/A/S/D), 0-9, Home, End,\n"
    "# Page Up, Page Down, Delete, Insert (once RiriVode's plugin reload has another key), Num 9, Num *, Num /,\n"
    "# Num -, Num +, Num ., Scroll Lock, Pause, ; ' , . / [ ] =, none (no key; not for menu_key),\n"
    "# or auto (F7/F8/F9/F11/F5; F6/F10/F9/F11/F5 under darner;\n"
    "# F4/F3/F1/F11/F12 under larp; F5/F8/Home/F11/F12 under Nerr; F4/F2/Home/F11/End under MiniXS;\n"
    "# F4/F3/F2/F11/F12 under Vodka). Not the emulator's own keys: darner F1-F3/F7/F8, larp F2/F5-F10,\n"
    "# Nerr F1-F4/F6/F7/F9/F10, MiniXS F1/F3/F5-F8/F10/F12, Vodka F5-F10.\n"
    "# Pad combos (menu_pad, clean_pad, ...: two buttons held together): two of A B X Y LB RB LT RT LS RS\n"
    "# View Menu Up Down Left Right, as RB+Left; none (menu_pad: auto, RB+Left). Not RB+Right (ViceMenu's).\n"
    "# Reload Plugins: its key is RiriVode's own (RiriVode.ini beside RiriVode.dll: [keys] reload_key=Insert, or\n"
    "# none); reload_plugins_pad is Quorvane's.\n"
    "# Key Bindings: keybind.N=<[Ctrl+][Alt+][Shift+]key, or none>|<pad combo, or none>|<when: 0 always, 1 on\n"
    "# foot, 2 in a vehicle>|<keep from game: 0/1>|<page>|<row> (the page and row by their English names).\n";

// What the first save of a fresh start writes below the header: the global keys, then the hotkeys.
constexpr const char* kDefaultGlobals =
    "menu_x=0.0300\nmenu_y=0.0700\nmenu_width=0.2500\naccent=5\ntheme_file=\nholiday_2026=1\nshow_logo=1\n"
    "snow2=0\nshow_hints=1\npricedown_headings=1\nlanguage=en-US\ntext_nudge=0.0000\nexperimental=1\n"
    "new_tags=1\nupdate_check=1\nnew_seen=0.11.0:\n";
// Ten slots have a key line and a pad line, while the eleventh, reload_plugins, has a pad line
// only. All stored defaults are 0, yet they are written in two ways: as auto for a key and for
// menu_pad, and as none for the other pad combos.
constexpr const char* kDefaultHotkeys =
    "menu_key=auto\nmenu_pad=auto\nclean_key=auto\nclean_pad=none\nghost_key=auto\nghost_pad=none\n"
    "noclip_key=auto\nnoclip_pad=none\nfirst_person_key=auto\nfirst_person_pad=none\nwaypoint_key=auto\n"
    "waypoint_pad=none\nundo_teleport_key=auto\nundo_teleport_pad=none\nauto_drive_key=auto\n"
    "auto_drive_pad=none\nvehicle_jump_key=auto\nvehicle_jump_pad=none\nrestore_character_key=auto\n"
    "restore_character_pad=none\nreload_plugins_pad=none\n";

// Counts log entries that contain the text, starting at entry index from. sim_findLog gives the
// index of the next match or a negative number, and the search resumes one entry later, so an
// entry counts once: matches at 4 and 9 with from = 4 give 2.
int logsSince(int from, const char* text) {
    int count = 0;
    for (int at = sim_findLog(text, from); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

// Each test starts from the record's defaults and its own settings.ini, and leaves the file, the
// record, the language, the theme list and RiriVode's keys as the other tests expect them.
struct GlobalSettings : locale_files::Fixture {
    // What settings.ini held before the test. TearDown hands it to putBack, so the tests can
    // overwrite or delete the file freely.
    std::optional<std::string> before;
    std::vector<std::wstring> themeFiles;
    // Log and notification counts at the end of SetUp. The simulator's lists keep growing over the
    // whole run, so logs() and notifications() count from these marks and leave out what earlier
    // tests produced.
    int logStart = 0;
    int notificationStart = 0;

    // The wait comes first because saves are written in the background: a write still pending from
    // an earlier test could otherwise land after the file is read here, or over the text a test
    // puts there. The two counts are taken last, so that nothing logged during the set-up is
    // charged to the test.
    void SetUp() override {
        ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        before = locale_files::readWhole(globals::iniPath());
        // Hook key 0 is the console and 1 the plugin reload. The values are Windows virtual key
        // codes, and 45 is Insert, which is why a hotkey set to Insert is refused unless a test
        // moves the reload elsewhere.
        sim_setHookKey(0, 192);
        sim_setHookKey(1, 45);
        globals::globals() = globals::Globals{};
        *updates::enabledFlag() = true;
        logStart = sim_logCount();
        notificationStart = sim_notificationCount();
    }

    // The update switch and the badges' seen set live outside Globals, so they are reset
    // separately from the record. The theme files have to be gone before scanThemes runs, or the
    // rescan would list them again for the tests that follow.
    void TearDown() override {
        scratch::putBack(globals::iniPath(), before);
        std::error_code ignored;
        for (const std::wstring& path : themeFiles) std::filesystem::remove(path, ignored);
        sim_setHookKey(0, 192);
        sim_setHookKey(1, 45);
        globals::globals() = globals::Globals{};
        *updates::enabledFlag() = true;
        badges::seenFromText("");
        settings::resetSettingsState();
        theme::scanThemes();
        locale_files::Fixture::TearDown();
    }

    // Replaces the whole file, then loads it into the record as it stands. The record is not reset
    // here, so loops over several cases assign a fresh Globals before each call; otherwise a value
    // from one case could pass for the default in the next.
    void loadFrom(const std::string& text) {
        scratch::put(globals::iniPath(), text);
        settings::load();
    }

    void loadWithoutFile() {
        std::error_code ignored;
        std::filesystem::remove(globals::iniPath(), ignored);
        settings::load();
    }

    // The file as the background writer leaves it.
    std::string saved() {
        // save() returns before the file is on disk, so reading without the wait could give the
        // old text. The check is an EXPECT because gtest's ASSERT macros return without a value
        // and cannot be used in a function that returns a string.
        settings::save();
        EXPECT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        return scratch::onDisk(globals::iniPath());
    }

    // Saves the current record again on each call, then parses the file. A test can therefore
    // change a field and call this once more to see the new value, but it cannot use it to look at
    // a file without rewriting it.
    util::Settings savedKeys() {
        saved();
        util::Settings file;
        file.load(globals::iniPath());
        return file;
    }

    // The path is noted before anything is written, so TearDown removes the file even if a later
    // step in the test fails.
    void addThemeFile(const std::wstring& name, const std::string& text) {
        const std::wstring path = theme::themesDir() + name;
        themeFiles.push_back(path);
        std::filesystem::create_directories(theme::themesDir());
        scratch::put(path, text);
    }

    // Every global key but the seen set away from its default.
    void changeEveryGlobal() {
        // The numbers lie inside the ranges load clamps to (menuX 0 to 0.75, menuY 0 to 0.4,
        // menuWidth 0.2 to 0.34, textNudge -0.3 to 0.3) and fit the four decimals the file holds.
        // A value outside, such as menuWidth 0.5, would come back as 0.34 and break the round
        // trips. Accent 3 is a built-in theme, so theme_file stays empty.
        globals::Globals& g = globals::globals();
        g.menuX = 0.5f;
        g.menuY = 0.125f;
        g.menuWidth = 0.3f;
        g.accent = 3;
        g.showLogo = false;
        g.snow = true;
        g.showHints = false;
        g.pricedownHeadings = false;
        g.language = "fr-FR";
        g.textNudge = -0.25f;
        g.experimental = false;
        g.newTags = false;
        *updates::enabledFlag() = false;
    }

    int logs(const char* text) const { return logsSince(logStart, text); }
    int notifications() const { return sim_notificationCount() - notificationStart; }
};

// Checks only the literal above and does not call the settings module; that the module writes the
// same text is shown by the save tests that compare with it. split also returns the empty piece
// after the final line end, hence 16 pieces for 15 lines.
TEST(SettingsHeader, IsFifteenLinesOf1373Characters) {
    const std::string header = kHeader;
    EXPECT_EQ(header.size(), 1373u);
    const std::vector<std::string> lines = util::split(header, '\n');
    ASSERT_EQ(lines.size(), 16u);  // the last "\n" ends line 15
    EXPECT_TRUE(lines.back().empty());
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(lines[i].rfind("# ", 0), 0u) << i;
}

TEST(SettingsKeys, PadKeysAreTheKeyNamesWithPad) {
    const char* expected[hotkeys::kHotkeySlots] = {"menu_pad",          "clean_pad",         "ghost_pad",
                                              "noclip_pad",        "first_person_pad",  "waypoint_pad",
                                              "undo_teleport_pad", "auto_drive_pad",    "vehicle_jump_pad",
                                              "restore_character_pad", "reload_plugins_pad"};
    // The array is in slot order, so this fixes which slot number belongs to which key name as
    // well as the spelling. Valid slots are 0 to 10; the calls below with -1 and 11 sit just
    // outside on either side and must give an empty name.
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) EXPECT_EQ(settings::padSettingKey(slot), expected[slot]);
    EXPECT_EQ(settings::padSettingKey(-1), "");
    EXPECT_EQ(settings::padSettingKey(11), "");
    EXPECT_EQ(globals::iniPath(), util::dataDir() + L"settings.ini");
}

TEST_F(GlobalSettings, NoFileKeepsEveryDefaultAndTheFirstSaveWritesEveryKey) {
    loadWithoutFile();
    const globals::Globals& g = globals::globals();
    EXPECT_FLOAT_EQ(g.menuX, 0.03f);
    EXPECT_FLOAT_EQ(g.menuY, 0.07f);
    EXPECT_FLOAT_EQ(g.menuWidth, 0.25f);
    EXPECT_EQ(g.accent, 5);
    EXPECT_TRUE(g.showLogo);
    EXPECT_FALSE(g.snow);
    EXPECT_FLOAT_EQ(g.textNudge, 0.0f);
    EXPECT_TRUE(g.experimental);
    EXPECT_TRUE(g.showHints);
    EXPECT_TRUE(g.pricedownHeadings);
    EXPECT_EQ(g.language, "en-US");
    EXPECT_EQ(i18n::languageCode(), "en-US");
    EXPECT_TRUE(g.newTags);
    EXPECT_TRUE(*updates::enabledFlag());
    EXPECT_EQ(g.updateStatus, 0);
    // The arrays have room for 16 slots, more than the 11 in use, and the spare ones must stay 0
    // too. A stored 0 means automatic for a key.
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(g.hotkeyKeys[slot], 0) << slot;
        EXPECT_EQ(g.hotkeyPads[slot], 0) << slot;
    }
    EXPECT_EQ(logs("settings: "), 0);
    EXPECT_EQ(notifications(), 0);

    // Compares the complete file, so a missing, extra or reordered key fails here. With nothing
    // seen yet, new_seen is still written: the version and a colon with no ids after it.
    EXPECT_EQ(saved(), std::string(kHeader) + kDefaultGlobals + kDefaultHotkeys);
}

// Every global key changed: the same keys in the same places, each value in its written form.
TEST_F(GlobalSettings, AChangedRecordIsWrittenInTheSameLayoutAndReadsBackTheSame) {
    loadWithoutFile();
    changeEveryGlobal();
    badges::seenFromText("0.11.0:0000abcd");
    const std::string written = saved();
    const char* changedGlobals =
        "menu_x=0.5000\nmenu_y=0.1250\nmenu_width=0.3000\naccent=3\ntheme_file=\nholiday_2026=1\nshow_logo=0\n"
        "snow2=1\nshow_hints=0\npricedown_headings=0\nlanguage=fr-FR\ntext_nudge=-0.2500\nexperimental=0\n"
        "new_tags=0\nupdate_check=0\nnew_seen=0.11.0:0000abcd\n";
    EXPECT_EQ(written, std::string(kHeader) + changedGlobals + kDefaultHotkeys);

    // Read back into a fresh record, the file is written again to the byte.
    globals::globals() = globals::Globals{};
    *updates::enabledFlag() = true;
    // Assigning a fresh Globals does not touch the seen set, so it is emptied by hand. Without
    // that, the ids would still be in memory and the second save could match even if load had
    // ignored new_seen.
    badges::seenFromText("");
    settings::load();
    EXPECT_EQ(saved(), written);
}

TEST_F(GlobalSettings, NumbersAreClampedAndUnreadableOnesKeepTheDefault) {
    // The field is a pointer to member, applied to the record after the load, so one table can
    // cover several float fields.
    struct Case {
        const char* line;
        float globals::Globals::*field;
        float expected;
    };
    // Readable numbers are clamped: menu_x=1.5 gives 0.75 and menu_x=-1 gives 0. Text that is no
    // finite number keeps the default instead, so menu_x=inf gives 0.03 and not the upper limit
    // 0.75. Neither case is logged, as the count after the loop checks.
    const Case cases[] = {
        {"menu_x=1.5", &globals::Globals::menuX, 0.75f},
        {"menu_x=-1", &globals::Globals::menuX, 0.0f},
        {"menu_x=abc", &globals::Globals::menuX, 0.03f},
        {"menu_x=nan", &globals::Globals::menuX, 0.03f},
        {"menu_x=inf", &globals::Globals::menuX, 0.03f},
        {"menu_x=0.5", &globals::Globals::menuX, 0.5f},
        {"menu_y=0.9", &globals::Globals::menuY, 0.4f},
        {"menu_y=-0.1", &globals::Globals::menuY, 0.0f},
        {"menu_width=0.1", &globals::Globals::menuWidth, 0.2f},
        {"menu_width=0.5", &globals::Globals::menuWidth, 0.34f},
        {"menu_width=0.3", &globals::Globals::menuWidth, 0.3f},
        {"text_nudge=0.5", &globals::Globals::textNudge, 0.3f},
        {"text_nudge=-0.5", &globals::Globals::textNudge, -0.3f},
        {"text_nudge=-0.1", &globals::Globals::textNudge, -0.1f},
        {"text_nudge=", &globals::Globals::textNudge, 0.0f},
    };
    for (const Case& c : cases) {
        globals::globals() = globals::Globals{};
        loadFrom(std::string("holiday_2026=1\n") + c.line + "\n");
        EXPECT_FLOAT_EQ(globals::globals().*c.field, c.expected) << c.line;
    }
    EXPECT_EQ(logs("settings: "), 0);
}

TEST_F(GlobalSettings, SwitchesAreOnForAnyNonZeroNumber) {
    struct Case {
        const char* line;
        // Points straight into the record or at the update switch. Resetting the record in the
        // loop assigns into the same object, so the pointers stay valid from case to case.
        bool* field;
        bool expected;
    };
    // An unreadable value keeps that switch's own default rather than turning it off: show_logo=x
    // stays on, while snow2=x stays off. Negative numbers count as on too, as update_check=-2
    // shows.
    const Case cases[] = {
        {"show_logo=7", &globals::globals().showLogo, true},
        {"show_logo=0", &globals::globals().showLogo, false},
        {"show_logo=x", &globals::globals().showLogo, true},
        {"snow2=1", &globals::globals().snow, true},
        {"snow2=x", &globals::globals().snow, false},
        {"show_hints=0", &globals::globals().showHints, false},
        {"pricedown_headings=0", &globals::globals().pricedownHeadings, false},
        {"experimental=0", &globals::globals().experimental, false},
        {"new_tags=0", &globals::globals().newTags, false},
        {"update_check=0", updates::enabledFlag(), false},
        {"update_check=-2", updates::enabledFlag(), true},
        {"update_check=", updates::enabledFlag(), true},
    };
    // The reset covers the record but not the update switch, so the order of the update_check
    // cases matters: 0 turns it off, -2 then has to turn it on again, and the empty value starts
    // from on.
    for (const Case& c : cases) {
        globals::globals() = globals::Globals{};
        loadFrom(std::string(c.line) + "\n");
        EXPECT_EQ(*c.field, c.expected) << c.line;
    }
}

// The switch is the release check's own: off in the file, the check's status row reads "off".
TEST_F(GlobalSettings, UpdateCheckOffReachesTheReleaseCheck) {
    loadFrom("update_check=0\n");
    EXPECT_EQ(updates::statusText(), "off");
    EXPECT_NE(saved().find("\nupdate_check=0\n"), std::string::npos);
}

TEST_F(GlobalSettings, AccentIsClampedToTheThemesAndTheHolidayPicksChristmasOnce) {
    // The upper limit depends on how many themes are listed, so it is asked for and not written as
    // a number.
    const int last = theme::themeCount() - 1;
    struct Case {
        const char* text;
        int expected;
    };
    // Without holiday_2026=1 the file's accent is overridden: accent=2 alone, or with
    // holiday_2026=0, gives 5. With the mark set, the accent 2 is kept. A theme_file that matches
    // no theme leaves the accent number in charge, so the last case gives 1.
    const Case cases[] = {
        {"accent=99\nholiday_2026=1\n", last},
        {"accent=-3\nholiday_2026=1\n", 0},
        {"accent=2\nholiday_2026=1\n", 2},
        {"accent=2\n", 5},
        {"accent=2\nholiday_2026=0\n", 5},
        {"accent=x\nholiday_2026=1\n", 5},
        {"accent=1\nholiday_2026=1\ntheme_file=no such theme.ini\n", 1},
    };
    for (const Case& c : cases) {
        globals::globals() = globals::Globals{};
        loadFrom(c.text);
        EXPECT_EQ(globals::globals().accent, c.expected) << c.text;
    }
    // The mark has to be in the saved file, or the next load would replace the player's accent
    // with 5 again.
    EXPECT_EQ(savedKeys().get("holiday_2026", ""), "1");
}

TEST_F(GlobalSettings, ThemeFileNamesTheSelectionAndIsWrittenBack) {
    addThemeFile(L"zz settings test.ini", "name=Settings Test\n");
    // The theme file's name wins over accent=2, and it is matched without regard to case. Saving
    // writes the name as it is on disk, not as it was typed in settings.ini.
    loadFrom("accent=2\nholiday_2026=1\ntheme_file=ZZ Settings Test.INI\n");
    const int index = theme::themeIndex("zz settings test.ini");
    // The built-in themes come first in the list, so a theme from a file has index 6 or higher.
    // The index can shift with the files present, which is why it is looked up by name.
    ASSERT_GE(index, 6);
    EXPECT_EQ(globals::globals().accent, index);
    EXPECT_EQ(savedKeys().get("theme_file", "?"), "zz settings test.ini");

    // A built-in selection writes the empty text.
    globals::globals().accent = 3;
    EXPECT_EQ(savedKeys().get("theme_file", "?"), "");
}

TEST_F(GlobalSettings, LanguageIsLoadedFirstAndAnUnknownCodeIsEnglish) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"language=de-DE", "de-DE"}, {"language=xx-XX", "en-US"}, {"language=", "en-US"},
        {"language=DE-de", "en-US"}, {"", "en-US"},
    };
    // Codes must match exactly, case included, so DE-de falls back to en-US just as xx-XX does.
    // The fallback replaces the code in the record as well, so the next save writes en-US and the
    // unknown code is gone from the file.
    for (const Case& c : cases) {
        globals::globals() = globals::Globals{};
        loadFrom(std::string(c.line) + "\n");
        EXPECT_EQ(globals::globals().language, c.expected) << c.line;
        EXPECT_EQ(i18n::languageCode(), c.expected) << c.line;
        EXPECT_EQ(savedKeys().get("language", ""), c.expected) << c.line;
    }
    // An empty language in the record must not reach the file as an empty value; the save writes
    // en-US in its place.
    globals::globals().language.clear();
    EXPECT_EQ(savedKeys().get("language", ""), "en-US");
}

TEST_F(GlobalSettings, HotkeyKeysAreReadTrimmedAndInAnyCase) {
    struct Case {
        const char* line;
        int slot;
        // 0 stands for automatic, -1 for no key, and anything else is a virtual key code: f8 is
        // stored as 119 and 0x7A as 122, which is F11.
        int stored;
        const char* log;  // null: nothing logged
        const char* savedAs;
    };
    // Values are trimmed and lowercased before they are checked, so the log lines quote w and
    // ctrl+f9. menu_key=none is refused because the menu must keep a key. 0x41 is the code of A, a
    // movement key, so writing it as a number does not get round the rule. Refused values are
    // stored as 0 and saved as auto; the log names the slot's default, or none for a slot such as
    // waypoint_key that has no default.
    const Case cases[] = {
        {"clean_key=none", hotkeys::kHotkeyCleanRecording, -1, nullptr, "none"},
        {"clean_key=  NONE ", hotkeys::kHotkeyCleanRecording, -1, nullptr, "none"},
        {"menu_key=none", hotkeys::kHotkeyMenu, 0,
         "settings: menu_key = none is not a key Quorvane can use; using F7", "auto"},
        {"noclip_key=  f8 ", hotkeys::kHotkeyNoclip, 119, nullptr, "F8"},
        {"ghost_key=AUTO", hotkeys::kHotkeyGhostObserver, 0, nullptr, "auto"},
        {"ghost_key=", hotkeys::kHotkeyGhostObserver, 0, nullptr, "auto"},
        {"first_person_key=0x7A", hotkeys::kHotkeyFirstPerson, 122, nullptr, "F11"},
        {"undo_teleport_key=page down", hotkeys::kHotkeyUndoTeleport, 34, nullptr, "Page Down"},
        {"waypoint_key=W", hotkeys::kHotkeyWaypoint, 0,
         "settings: waypoint_key = w is not a key Quorvane can use; using none", "auto"},
        {"ghost_key=Ctrl+F9", hotkeys::kHotkeyGhostObserver, 0,
         "settings: ghost_key = ctrl+f9 is not a key Quorvane can use; using F9", "auto"},
        {"restore_character_key=0x41", hotkeys::kHotkeyRestoreCharacter, 0,
         "settings: restore_character_key = 0x41 is not a key Quorvane can use; using none", "auto"},
    };
    for (const Case& c : cases) {
        globals::globals() = globals::Globals{};
        // Taken for each case, so that the line logged for one refused key is not counted again
        // for the next.
        const int from = sim_logCount();
        loadFrom(std::string(c.line) + "\n");
        EXPECT_EQ(globals::globals().hotkeyKeys[c.slot], c.stored) << c.line;
        EXPECT_EQ(logsSince(from, "settings: "), c.log ? 1 : 0) << c.line;
        if (c.log) {
            EXPECT_GE(sim_findLog(c.log, from), 0) << c.line;
        }
        EXPECT_EQ(savedKeys().get(hotkeys::hotkeySettingKey(c.slot), ""), c.savedAs) << c.line;
    }
    EXPECT_EQ(globals::globals().hotkeyKeys[hotkeys::kHotkeyReloadPlugins], 0);
}

TEST_F(GlobalSettings, AReservedKeyGoesBackToAutomaticWithALogLineAndANotification) {
    // Insert is the plugin reload key set in SetUp, so noclip_key falls back to its default F11.
    // menu_key=f8 in the same file is accepted, which shows that one refused key does not disturb
    // the others.
    loadFrom("noclip_key=Insert\nmenu_key=f8\n");
    const globals::Globals& g = globals::globals();
    EXPECT_EQ(g.hotkeyKeys[hotkeys::kHotkeyNoclip], 0);
    EXPECT_EQ(g.hotkeyKeys[hotkeys::kHotkeyMenu], 119);
    EXPECT_EQ(logs("settings: "), 1);
    EXPECT_EQ(logs("settings: noclip_key = Insert is RiriVode's plugin reload (Settings > Hotkeys > Reload "
                   "Plugins); using F11 instead"),
              1);
    // An ASSERT, because the next line reads the newest notification by index and needs at least
    // one to exist.
    ASSERT_EQ(notifications(), 1);
    const std::string shown = sim_notification(sim_notificationCount() - 1);
    EXPECT_NE(shown.find("Noclip: Insert is RiriVode's plugin reload (Settings > Hotkeys > Reload Plugins), so "
                         "it's F11 now"),
              std::string::npos)
        << shown;
    EXPECT_EQ(logs("so it's"), 0);  // shown only, not logged
    EXPECT_EQ(savedKeys().get("noclip_key", ""), "auto");
}

TEST_F(GlobalSettings, AReservedKeyOnASlotWithoutDefaultSaysNoKey) {
    sim_setHookKey(1, 120);  // RiriVode's reload moved to F9
    // F9 is a key the waypoint could otherwise have; it is refused only because the reload key now
    // sits there. The slot has no default to fall back on, so the log says none and the
    // notification says no key.
    loadFrom("waypoint_key=F9\n");
    EXPECT_EQ(globals::globals().hotkeyKeys[hotkeys::kHotkeyWaypoint], 0);
    EXPECT_EQ(logs("settings: waypoint_key = F9 is RiriVode's plugin reload (Settings > Hotkeys > Reload Plugins); "
                   "using none instead"),
              1);
    ASSERT_EQ(notifications(), 1);
    EXPECT_NE(std::string(sim_notification(sim_notificationCount() - 1)).find("so it's no key now"),
              std::string::npos);
}

TEST_F(GlobalSettings, TheReservedKeyNotificationIsInThePlayersLanguage) {
    write(L"en-US.ini", line("%s: %s is %s, so it's %s now", "%s: %s is %s, so it's %s now"));
    // The sentence, the hotkey's name and the key's owner are translated separately and then put
    // together, so all three need an entry for the message to be wholly German.
    write(L"de-DE.ini", line("%s: %s is %s, so it's %s now", "%s: %s gehört %s, also jetzt %s") +
                            line("Noclip", "Durchfliegen") +
                            line("RiriVode's console", "RiriVodes Konsole"));
    sim_setHookKey(0, 119);  // the console on F8
    // Language and refused key are in one file, so the language must already be in force when the
    // hotkeys are checked during the same load. The log line stays in English whatever the
    // language is.
    loadFrom("language=de-DE\nnoclip_key=F8\n");
    ASSERT_EQ(notifications(), 1);
    const std::string shown = sim_notification(sim_notificationCount() - 1);
    EXPECT_NE(shown.find("Durchfliegen: F8 gehört RiriVodes Konsole, also jetzt F11"), std::string::npos) << shown;
    EXPECT_EQ(logs("settings: noclip_key = F8 is RiriVode's console; using F11 instead"), 1);
}

TEST_F(GlobalSettings, PadCombosAreReadAndCheckedInSlotOrder) {
    struct Case {
        const char* text;
        // Expected chords by slot; entries left out of a case are 0. A chord is the two buttons'
        // bits joined: LB 0x0100 and A 0x1000 give 0x1100.
        int pads[hotkeys::kHotkeySlots];
        std::vector<const char*> logs;
    };
    // A combo used twice stays with the earlier slot: Ghost Observer is slot 2 and Noclip slot 3,
    // so Noclip loses LB+RB even when written as rb+lb. The menu's automatic combo counts as taken
    // although its stored value is 0, so clean_pad=rb+left is refused; once menu_pad is LB+RB,
    // RB+Left is free for others.
    const Case cases[] = {
        {"menu_pad=auto\nclean_pad=auto\n", {}, {}},
        {"menu_pad=\n", {}, {}},
        {"noclip_pad= lb+A \nreload_plugins_pad=LT+RT\n", {0, 0, 0, 0x1100, 0, 0, 0, 0, 0, 0, 0x0C00}, {}},
        {"clean_pad=rb+left\n", {}, {"settings: clean_pad = RB+Left is Open / Close Menu's too; none"}},
        {"ghost_pad=RB+Right\n", {}, {"settings: ghost_pad = rb+right is not two pad buttons Quorvane knows; none"}},
        {"noclip_pad=A+B+X\n", {}, {"settings: noclip_pad = a+b+x is not two pad buttons Quorvane knows; none"}},
        {"noclip_pad=A+A\n", {}, {"settings: noclip_pad = a+a is not two pad buttons Quorvane knows; none"}},
        {"noclip_pad=jump\n", {}, {"settings: noclip_pad = jump is not two pad buttons Quorvane knows; none"}},
        {"ghost_pad=LB+RB\nnoclip_pad=rb+lb\n",
         {0, 0, 0x0300},
         {"settings: noclip_pad = LB+RB is Ghost Observer's too; none"}},
        {"menu_pad=LB+RB\nclean_pad=RB+Left\n", {0x0300, 0x0204}, {}},
        {"menu_pad=LB+RB\nclean_pad=rb+lb\nreload_plugins_pad=RB+LB\n",
         {0x0300},
         {"settings: clean_pad = LB+RB is Open / Close Menu's too; none",
          "settings: reload_plugins_pad = LB+RB is Open / Close Menu's too; none"}},
    };
    for (const Case& c : cases) {
        globals::globals() = globals::Globals{};
        const int from = sim_logCount();
        loadFrom(c.text);
        for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot)
            EXPECT_EQ(globals::globals().hotkeyPads[slot], c.pads[slot]) << c.text << " slot " << slot;
        // The exact count matters as well as the texts: it catches an additional complaint about a
        // combo that should have been accepted.
        EXPECT_EQ(logsSince(from, "settings: "), static_cast<int>(c.logs.size())) << c.text;
        for (const char* log : c.logs) EXPECT_GE(sim_findLog(log, from), 0) << log;
    }
    EXPECT_EQ(hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu), 0x0300);
}

TEST_F(GlobalSettings, PadCombosAreWrittenInSettingsForm) {
    // No file is loaded here; the chords go straight into the record, so the test can also store a
    // value that load would not accept.
    globals::Globals& g = globals::globals();
    g.hotkeyPads[hotkeys::kHotkeyNoclip] = 0x1100;
    g.hotkeyPads[hotkeys::kHotkeyReloadPlugins] = 0x0C00;
    g.hotkeyPads[hotkeys::kHotkeyGhostObserver] = 0x7;  // three bits: no combo
    const util::Settings file = savedKeys();
    EXPECT_EQ(file.get("menu_pad", ""), "auto");
    EXPECT_EQ(file.get("noclip_pad", ""), "LB+A");
    EXPECT_EQ(file.get("reload_plugins_pad", ""), "LT+RT");
    EXPECT_EQ(file.get("ghost_pad", ""), "none");
    // With a stored chord the menu's line names it, even when it equals the automatic combo:
    // 0x0204 is written as RB+Left, not auto.
    g.hotkeyPads[hotkeys::kHotkeyMenu] = 0x0204;
    EXPECT_EQ(savedKeys().get("menu_pad", ""), "RB+Left");
}

TEST_F(GlobalSettings, EveryValueSurvivesASaveAndALoad) {
    globals::Globals& g = globals::globals();
    changeEveryGlobal();
    badges::seenFromText("0.11.0:0000abcd,00000001");
    // Each value has to be one that load accepts, or it would come back as 0. So the menu has a
    // real key (119, F8) and not -1, and neither 45 nor 192 is used, as those belong to the hook
    // keys. In the pads, 0x0204 (RB+Left) is allowed in slot 3 only because the menu has a combo
    // of its own, 0x1100.
    const int keys[10] = {119, -1, 36, 0, 90, 35, -1, 0, 186, 187};
    const int pads[11] = {0x1100, 0, 0x0C00, 0x0204, 0, 0x4010, 0, 0, 0x0003, 0, 0x00C0};
    for (int slot = 0; slot < 10; ++slot) g.hotkeyKeys[slot] = keys[slot];
    for (int slot = 0; slot < 11; ++slot) g.hotkeyPads[slot] = pads[slot];
    // Set to show that it is not kept: the field has no key in the file, so after the reset and
    // load it is back at 0.
    g.updateStatus = 2;
    // Has to be a copy. g is a reference to the live record, so it follows the reset below and
    // then shows the loaded values.
    const globals::Globals wrote = g;

    const std::string text = saved();
    EXPECT_EQ(text.find("update_status"), std::string::npos);
    EXPECT_EQ(text.find("reload_plugins_key"), std::string::npos);
    globals::globals() = globals::Globals{};
    badges::seenFromText("");
    settings::load();

    EXPECT_FLOAT_EQ(g.menuX, wrote.menuX);
    EXPECT_FLOAT_EQ(g.menuY, wrote.menuY);
    EXPECT_FLOAT_EQ(g.menuWidth, wrote.menuWidth);
    EXPECT_EQ(g.accent, wrote.accent);
    EXPECT_EQ(g.showLogo, wrote.showLogo);
    EXPECT_EQ(g.snow, wrote.snow);
    EXPECT_FLOAT_EQ(g.textNudge, wrote.textNudge);
    EXPECT_EQ(g.experimental, wrote.experimental);
    EXPECT_EQ(g.showHints, wrote.showHints);
    EXPECT_EQ(g.pricedownHeadings, wrote.pricedownHeadings);
    EXPECT_EQ(g.language, wrote.language);
    EXPECT_EQ(g.newTags, wrote.newTags);
    EXPECT_FALSE(*updates::enabledFlag());
    EXPECT_TRUE(badges::isSeen(0x0000abcdu));
    EXPECT_TRUE(badges::isSeen(1u));
    // Only the length is compared, because the ids may be written in either order.
    EXPECT_EQ(badges::seenToText().size(), std::string("0.11.0:0000abcd,00000001").size());
    EXPECT_EQ(g.updateStatus, 0);
    for (int slot = 0; slot < 16; ++slot) {
        EXPECT_EQ(g.hotkeyKeys[slot], wrote.hotkeyKeys[slot]) << slot;
        EXPECT_EQ(g.hotkeyPads[slot], wrote.hotkeyPads[slot]) << slot;
    }
    EXPECT_EQ(logs("settings: "), 0);
}

TEST_F(GlobalSettings, SavesKeepOtherModulesKeysInTheirPlacesAndPutTheLongHeaderOnTop) {
    loadFrom("# Quorvane settings (written by the menu; safe to edit while the game is closed)\n"
             "speedo_on=1\nmenu_x=0.1000\nremember.player.God Mode=1\nreload_plugins_key=F9\nperf_log=0\n");
    EXPECT_FLOAT_EQ(globals::globals().menuX, 0.1f);
    const std::string first = saved();
    ASSERT_EQ(first.rfind(kHeader, 0), 0u);
    const std::string body = first.substr(std::string(kHeader).size());
    // Keys already in the file keep their places, including menu_x between two keys of other
    // modules. Global keys that were missing are added after them, starting with menu_y. The old
    // reload_plugins_key line is dropped, and so is the short header, so no comment line is left
    // in the body.
    EXPECT_EQ(body.rfind("speedo_on=1\nmenu_x=0.1000\nremember.player.God Mode=1\nperf_log=0\nmenu_y=0.0700\n", 0), 0u)
        << body;
    EXPECT_EQ(body.find("reload_plugins_key"), std::string::npos);
    EXPECT_EQ(body.find('#'), std::string::npos);

    // Another module writes its own key between two saves of this one, under its short header.
    util::Settings other;
    other.load(globals::iniPath());
    other.set("speedo_on", "0");
    other.set("keybind.1", "F5|none|0|0|Player|God Mode");
    other.saveAsync(globals::iniPath(),
                    "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n");
    // The save follows the other module's saveAsync with no wait between them, so it has to build
    // on that module's keys even if its write has not reached the disk. Saving from an older copy
    // would bring back speedo_on=1 and lose keybind.1.
    globals::globals().menuX = 0.2f;
    settings::save();
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    util::Settings after;
    after.load(globals::iniPath());
    EXPECT_EQ(after.get("speedo_on", ""), "0");
    EXPECT_EQ(after.get("keybind.1", ""), "F5|none|0|0|Player|God Mode");
    EXPECT_EQ(after.get("menu_x", ""), "0.2000");
    EXPECT_EQ(after.pairs.front().first, "speedo_on");
    EXPECT_EQ(scratch::onDisk(globals::iniPath()).rfind(kHeader, 0), 0u);
}

TEST_F(GlobalSettings, TheHotkeyModuleAnswersFromTheRecord) {
    loadFrom("noclip_key=F8\nmenu_pad=LB+RB\n");
    EXPECT_EQ(hotkeys::storedHotkeyKey(hotkeys::kHotkeyNoclip), 119);
    EXPECT_EQ(hotkeys::hotkeyKey(hotkeys::kHotkeyNoclip), 119);
    EXPECT_EQ(hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu), 0x0300);
    // Setting a key through the hotkey module changes the record directly, with no copy to bring
    // in line, so the next save writes it.
    hotkeys::setStoredHotkeyKey(hotkeys::kHotkeyGhostObserver, 36);
    EXPECT_EQ(globals::globals().hotkeyKeys[hotkeys::kHotkeyGhostObserver], 36);
}

TEST_F(GlobalSettings, TheNewBadgesSeenSetLoadsAndSavesWithThem) {
    scratch::put(globals::iniPath(), "new_seen=0.11.0:0000abcd\nmenu_x=0.0300\n");
    settings::load();
    EXPECT_TRUE(badges::isSeen(0xABCD));
    badges::markSeen(7);
    settings::save();
    util::Settings file;
    // Loaded before the wait below, so this has to give the saved keys even while the background
    // write is still pending.
    file.load(globals::iniPath());
    const std::string stored = file.get("new_seen", "");
    EXPECT_TRUE(stored == "0.11.0:0000abcd,00000007" || stored == "0.11.0:00000007,0000abcd") << stored;

    // Without this wait, the pending write could land on top of the text put there next, and the
    // old version's line would never be read.
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    // The ids belong to the version in front of them. The line names 0.10.0 and not 0.11.0, so its
    // ids are dropped and 0xABCD counts as unseen again.
    scratch::put(globals::iniPath(), "new_seen=0.10.0:0000abcd\n");
    settings::load();
    EXPECT_FALSE(badges::isSeen(0xABCD));
}

// The menu writes the seen set through the saver start-up handed it.
TEST_F(GlobalSettings, TheMenuSavesTheSeenSetThroughTheGlobalSettings) {
    loadFrom("menu_x=0.2000\n");
    badges::markSeen(0x00C0FFEE);
    // There is no call to settings::save here: the frames have to notice the changed seen set and
    // save it themselves. menu_x is checked afterwards because that save writes the whole record,
    // not just new_seen.
    sim_runFrames(2);
    ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
    util::Settings file;
    file.load(globals::iniPath());
    EXPECT_NE(file.get("new_seen", "").find("00c0ffee"), std::string::npos) << file.get("new_seen", "");
    EXPECT_EQ(file.get("menu_x", ""), "0.2000");
}

}  // namespace

// The seen NEW tags are saved from the menu frame after Enter: the save changes the keys kept from
// the last read or write and reads no file, so a file another program holds shut meanwhile neither
// blocks nor refuses it; a file changed on disk since is read again and its keys are kept.
TEST_F(GlobalSettings, ASaveFromAFrameReadsNoFileButKeepsAHandEdit) {
    loadFrom("speedo_on=0\nmenu_x=0.2000\n");
    const std::wstring path = globals::iniPath();
    // Saves while a handle keeps the file from being read. A save that needed the file would fail
    // and tell the player, so the notification count must not move. The handle is closed before
    // the wait, which gives the file back to the writer and to the load that checks the result.
    const auto savedWhileHeld = [&](uint32_t seen) {
        const HANDLE held = scratch::holdUnreadable(path);
        EXPECT_NE(held, INVALID_HANDLE_VALUE);
        const int from = sim_notificationCount();
        badges::markSeen(seen);
        settings::save();
        CloseHandle(held);
        EXPECT_EQ(sim_notificationCount(), from) << (from < sim_notificationCount() ? sim_notification(from) : "");
        EXPECT_TRUE(scratch::waitUntilWritten(path));
        util::Settings file;
        EXPECT_TRUE(file.load(path));
        return file;
    };
    // Right after the start-up read, then after the first write landed.
    for (const uint32_t seen : {0xA1u, 0xA2u}) {
        const util::Settings file = savedWhileHeld(seen);
        EXPECT_EQ(file.get("speedo_on", ""), "0") << seen;
        // Ids are stored as eight lowercase hex digits, so 0xA1 is looked for as 000000a1.
        EXPECT_NE(file.get("new_seen", "").find(util::formatPlain("%08x", seen)), std::string::npos) << seen;
    }
    // Adds a key on disk behind the module's back. The next save runs with the file readable and
    // must pick hand_key up; the save after it runs with the file held, so hand_key can only
    // survive if it was taken into the kept keys.
    scratch::put(path, scratch::onDisk(path) + "hand_key=7\n");
    badges::markSeen(0xA3);
    EXPECT_NE(saved().find("hand_key=7\n"), std::string::npos);
    const util::Settings file = savedWhileHeld(0xA4);
    EXPECT_EQ(file.get("hand_key", ""), "7");
    EXPECT_EQ(file.get("speedo_on", ""), "0");
    EXPECT_NE(file.get("new_seen", "").find("000000a4"), std::string::npos);
}
