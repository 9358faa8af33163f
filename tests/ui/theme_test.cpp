/*
 * Drives the theme module against real files in the data folder and checks the applied colours,
 * sizes, flags and pictures. The path is the same in much of it: a file is written, scanThemes
 * lists it, the selection index in globals picks it, and applying it fills the Theme that theme()
 * returns. Built-in themes hold indices 0 to 5 and files follow from 6, so a file's index can move
 * at a rescan while its id does not. Files, selection and the simulated clock and log are shared
 * by the whole process, so tests clean up after themselves and compare log and texture counts with
 * a number taken beforehand.
 */
#include "ui/theme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/text.h"
#include "sim.h"
#include "theme_support.h"
#include "ui/menu.h"
#include "ui/slots.h"

namespace {

using theme_support::logsSince;
using theme_support::png;
using theme_support::put;

// Every test starts from an empty themes folder, no addons and the built-in default selection.
struct Themes : ::testing::Test {
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    // Runs before and after a test. The scan comes last because it lists whatever the folders and
    // the addon slot hold at that moment, and may itself rewrite the selection.
    static void clean() {
        theme_support::remove(L"themes");
        theme_support::remove(L"addons");
        slots::slots().themeAddons = {};
        globals::globals().accent = 5;
        theme::resetThemeState();
        theme::scanThemes();
    }
};

// Writes a theme file, rescans, selects it and returns the applied theme.
const theme::Theme& applyFile(const std::string& fileName, const std::string& text) {
    // Reusing a file name overwrites the earlier text, so a table of cases needs just one file on
    // disk.
    put(L"themes\\" + util::toWide(fileName), text);
    theme::scanThemes();
    // The first file listed gets index 6, after the six built-ins. A file that the scan did not
    // list would give -1 here.
    globals::globals().accent = theme::themeIndex(fileName);
    // Applied explicitly because a rewritten file often keeps its old index, and an unchanged
    // selection alone is no sign that the text differs.
    theme::applyTheme();
    // A reference, not a copy: values needed after a later apply are copied out first, as the
    // picture tests do.
    return theme::theme();
}

// Ids in list order, files only: the built-in themes are not part of themeFiles().
std::vector<std::string> listedIds() {
    std::vector<std::string> ids;
    for (const theme::ThemeFile& file : theme::themeFiles()) ids.push_back(file.id);
    return ids;
}

// ---- colours -----------------------------------------------------------------------------

TEST(ThemeColour, ParsesHexAndDecimalForms) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t expected;
    };
    // Results are packed as RRGGBBAA, with FF for a missing alpha. Decimal parts are clamped one
    // by one, so 300,-5,0,10 becomes FF 00 00 0A. A part counts up to its first non-digit and as 0
    // without one: "12abc, 7 ,x" gives 0C 07 00. Three parts are the least accepted, and a fifth
    // is ignored.
    const Case cases[] = {
        {"#FF0000", true, 0xFF0000FF},
        {"#ff000080", true, 0xFF000080},
        {"  #a66bff\t", true, 0xA66BFFFF},
        {"#FF00", false, 0},
        {"#GG0000", false, 0},
        {"#FF0000FF00", false, 0},
        {"#", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"255, 128, 0", true, 0xFF8000FF},
        {"300,-5,0,10", true, 0xFF00000A},
        {"1,2,3,4,5", true, 0x01020304},
        {"12abc, 7 ,x", true, 0x0C0700FF},
        {"99999999999999999999,0,0", true, 0xFF0000FF},
        {"10,20", false, 0},
        {"junk", false, 0},
    };
    for (const Case& c : cases) {
        // A marker value, so that a rejected text is also shown to leave the caller's colour
        // untouched.
        uint32_t out = 0x12345678;
        EXPECT_EQ(theme::parseColor(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.expected : 0x12345678u) << c.text;
    }
}

// ---- built-in themes ---------------------------------------------------------------------

TEST_F(Themes, BuiltInThemesSetOnlyTheirAccents) {
    struct Case {
        const char* name;
        uint32_t accent, accent2;
    };
    // The order matters: a row's position is the theme index it is checked against.
    const Case cases[] = {
        {"Vice Violet", 0xA66BFFFF, 0xFF5FA8FF},   {"Neon Pink", 0xFF3EA5FF, 0x2EE6FFFF},
        {"Ocean Cyan", 0x2EE6FFFF, 0xFF3EA5FF},    {"Sunset Drive", 0xFF8A3DFF, 0xFF3E7EFF},
        {"Miami Mint", 0x3CF5BEFF, 0x2EE6FFFF},    {"Christmas (Limited)", 0xFF3B4EFF, 0x34D67AFF},
    };
    const std::vector<std::string> names = theme::themeNames();
    ASSERT_EQ(names.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        // Setting the index is enough; the next call of theme() notices the change and applies the
        // new selection.
        globals::globals().accent = i;
        const theme::Theme& t = theme::theme();
        EXPECT_EQ(names[static_cast<size_t>(i)], cases[i].name);
        EXPECT_EQ(t.appliedIndex, i);
        EXPECT_EQ(theme::themeAccent(), cases[i].accent) << cases[i].name;
        EXPECT_EQ(theme::themeAccent2(), cases[i].accent2) << cases[i].name;
        // The Christmas look of index 5 is the menu drawing's; its theme values are the defaults.
        EXPECT_EQ(t.bannerTop, 0x2A1450FFu);
        EXPECT_EQ(t.bannerBottom, 0x0F0A1CFFu);
        EXPECT_FALSE(t.snow);
        EXPECT_FALSE(t.candyCane);
        EXPECT_FLOAT_EQ(t.rowHeight, 0.0335f);
        EXPECT_FLOAT_EQ(t.textRow, 0.018f);
        EXPECT_EQ(t.rowsVisible, 11);
        EXPECT_EQ(t.logoImage, -1);
        EXPECT_TRUE(t.appliedId.empty());
    }
}

TEST_F(Themes, SelectionPastTheListFallsBackToViceViolet) {
    globals::globals().accent = 9;
    // Merely reading a colour corrects the selection: index 9 with six themes is written back to
    // globals as 0. A rescan treats such an index differently, see
    // BuiltInSelectionIsClampedByARescan.
    EXPECT_EQ(theme::themeAccent(), 0xA66BFFFFu);
    EXPECT_EQ(theme::theme().appliedIndex, 0);
    EXPECT_EQ(globals::globals().accent, 0);
}

// ---- theme files -------------------------------------------------------------------------

TEST_F(Themes, FileColoursSizesFlagsAndName) {
    // Mixes good and bad lines on purpose. Spaces around keys and values and the \r of a Windows
    // line end must be dropped, and neither the unusable colour nor the unknown key may stop the
    // lines after it.
    const theme::Theme& t = applyFile("mine.ini",
                                   "# Quorvane theme file\n"
                                   "name =  My Theme \r\n"
                                   "base=Miami Mint\n"
                                   "panel=#11223344\n"
                                   "text=10,20,30\n"
                                   "footer=not a colour\n"
                                   "row_height=0.05\n"
                                   "padding=0.02\n"
                                   "rows_visible=15\n"
                                   "row_stripes=0\n"
                                   "snow=7\n"
                                   "unknown_key=1\n");
    EXPECT_EQ(theme::themeFiles()[0].name, "My Theme");
    EXPECT_EQ(t.appliedId, "mine.ini");
    EXPECT_EQ(t.accent, 0x3CF5BEFFu);
    EXPECT_EQ(t.accent2, 0x2EE6FFFFu);
    EXPECT_EQ(t.panel, 0x11223344u);
    // Decimal 10, 20, 30 is 0A, 14, 1E in hex, with the alpha filled in as FF.
    EXPECT_EQ(t.text, 0x0A141EFFu);
    // "not a colour" does not parse, so the footer keeps its default instead of turning black.
    EXPECT_EQ(t.footer, 0x07050DF5u);
    EXPECT_FLOAT_EQ(t.rowHeight, 0.05f);
    EXPECT_FLOAT_EQ(t.padding, 0.02f);
    EXPECT_EQ(t.rowsVisible, 15);
    EXPECT_FALSE(t.rowStripes);
    // Flags are not limited to 0 and 1: 7 also means on.
    EXPECT_TRUE(t.snow);
    // Not mentioned in the file, so the default stays.
    EXPECT_TRUE(t.bannerLines);
}

TEST_F(Themes, ChristmasBaseInAnyCase) {
    // Unlike built-in index 5, a file based on the Christmas theme gets the snow, the candy cane
    // and the red and green banner as real theme values.
    const theme::Theme& plain = applyFile("xmas.ini", "base=  christmas (LIMITED) \n");
    EXPECT_EQ(plain.accent, 0xFF3B4EFFu);
    EXPECT_EQ(plain.accent2, 0x34D67AFFu);
    EXPECT_TRUE(plain.snow);
    EXPECT_TRUE(plain.candyCane);
    EXPECT_EQ(plain.bannerTop, 0x7A1426FFu);
    EXPECT_EQ(plain.bannerBottom, 0x0D2617FFu);

    // The file's own keys win over what the base brings, one by one: the banner's top changes
    // while its bottom stays, and snow goes off while the candy cane stays on.
    const theme::Theme& own =
        applyFile("xmas.ini", "base=Christmas (limited)\nbanner_top=#010203\nsnow=0\naccent=#00FF00\n");
    EXPECT_EQ(own.bannerTop, 0x010203FFu);
    EXPECT_EQ(own.bannerBottom, 0x0D2617FFu);
    EXPECT_FALSE(own.snow);
    EXPECT_TRUE(own.candyCane);
    EXPECT_EQ(own.accent, 0x00FF00FFu);
    EXPECT_EQ(own.accent2, 0x34D67AFFu);
}

TEST_F(Themes, UnknownOrMissingBaseStartsFromViceViolet) {
    // A name that matches no theme, a wholly empty file and an empty value must all end at the
    // same start.
    for (const char* text : {"base=Nope\n", "", "base=\n"}) {
        const theme::Theme& t = applyFile("b.ini", text);
        EXPECT_EQ(t.accent, 0xA66BFFFFu) << text;
        EXPECT_FALSE(t.snow) << text;
    }
}

TEST_F(Themes, NumbersAreClampedThenScaled) {
    struct Case {
        const char* text;
        // A pointer to member, so that one table can check any float field of the theme.
        float theme::Theme::*field;
        float expected;
    };
    // The order of clamping and scaling shows in the third row: text_scale 3 is held at 2 and
    // text_row 0.5 at 0.3, giving 0.6. Scaling first would have ended at the limit of 0.3.
    // size_scale doubles the row and banner heights, the latter from its default, but not the
    // padding, and text_scale leaves border_width alone.
    const Case cases[] = {
        {"text_scale=3", &theme::Theme::textScale, 2.0f},
        {"text_scale=abc", &theme::Theme::textScale, 1.0f},
        {"text_scale=3\ntext_row=0.5", &theme::Theme::textRow, 0.6f},
        {"text_scale=0.1", &theme::Theme::textTitle, 0.011f},
        {"size_scale=2\nrow_height=0.04", &theme::Theme::rowHeight, 0.08f},
        {"size_scale=2\npadding=0.02", &theme::Theme::padding, 0.02f},
        {"size_scale=2", &theme::Theme::bannerHeight, 0.176f},
        {"banner_height=-1", &theme::Theme::bannerHeight, 0.0f},
        {"text_scale=2\nborder_width=0.2", &theme::Theme::borderWidth, 0.2f},
        {"border_width=3", &theme::Theme::borderWidth, 0.3f},
        {"glow_size=0.1", &theme::Theme::glowSize, 0.1f},
        {"glow_size=12", &theme::Theme::glowSize, 0.3f},
        {"glow_size=-1", &theme::Theme::glowSize, 0.0f},
        {"logo_scale=5", &theme::Theme::logoScale, 1.5f},
        {"logo_scale=0", &theme::Theme::logoScale, 0.2f},
        {"banner_image_opacity=-1", &theme::Theme::bannerImageOpacity, 0.0f},
        {"selection_image_opacity=0.25", &theme::Theme::selectionImageOpacity, 0.25f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(applyFile("n.ini", c.text).*c.field, c.expected) << c.text;

    // Held between 4 and 20. Text that is no number leaves the default of 11, and a 0x prefix is
    // read as hex.
    for (const auto& [text, rows] : std::vector<std::pair<const char*, int>>{
             {"rows_visible=2", 4}, {"rows_visible=100", 20}, {"rows_visible=x", 11}, {"rows_visible=0x10", 16}})
        EXPECT_EQ(applyFile("n.ini", text).rowsVisible, rows) << text;
}

TEST_F(Themes, FileGoneAfterTheScanAppliesDefaults) {
    put(L"themes\\gone.ini", "base=Neon Pink\npanel=#010101\n");
    theme::scanThemes();
    // The index has to be looked up while the file is listed; the removal below is not followed by
    // a scan, so the entry stays selectable.
    globals::globals().accent = theme::themeIndex("gone.ini");
    theme_support::remove(L"themes\\gone.ini");
    theme::applyTheme();
    // Neither the Neon Pink base nor the panel colour survives, since the file is read when
    // applied and not remembered from the scan.
    EXPECT_EQ(theme::theme().accent, 0xA66BFFFFu);
    EXPECT_EQ(theme::theme().panel, 0x0E0A17E0u);
    // The id still names the missing file, so the selection itself is not given up until a rescan.
    EXPECT_EQ(theme::theme().appliedId, "gone.ini");
}

TEST_F(Themes, AppliedLineOncePerFileVersion) {
    // Taken before the first apply, so that the three applies of the same unchanged file below
    // must share a single line.
    const int from = sim_logCount();
    applyFile("logged.ini", "name=Logged\n");
    theme::applyTheme();
    theme::applyTheme();
    EXPECT_EQ(logsSince(from, "theme: Logged (logged.ini) applied"), 1);
}

// ---- the list ----------------------------------------------------------------------------

TEST_F(Themes, ListIsSortedByNameAndKeepsTheSelection) {
    // File names and display names sort in opposite orders here, which shows that the display name
    // decides: b.ini, called Alpha, comes before a.ini, called beta.
    put(L"themes\\b.ini", "name=Alpha\n");
    put(L"themes\\a.ini", "name=beta\n");
    // Without a name key the file name minus its extension is shown, here "plain".
    put(L"themes\\plain.ini", "panel=#000000\n");
    put(L"themes\\notes.txt", "name=Not A Theme\n");
    // A folder with a matching name must not be listed as a theme, nor the .txt file above.
    std::filesystem::create_directories(std::filesystem::path(theme::themesDir()) / L"folder.ini");
    EXPECT_EQ(theme::scanThemes(), 3);
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"b.ini", "a.ini", "plain.ini"}));
    EXPECT_EQ(theme::themeNames(), (std::vector<std::string>{"Vice Violet", "Neon Pink", "Ocean Cyan", "Sunset Drive",
                                                          "Miami Mint", "Christmas (Limited)", "Alpha", "beta",
                                                          "plain"}));
    EXPECT_EQ(theme::themeCount(), 9);
    // Six built-ins plus second place among the files gives 7. Ids are matched without regard to
    // case.
    EXPECT_EQ(theme::themeIndex("A.INI"), 7);
    EXPECT_EQ(theme::themeIndex("missing.ini"), -1);
    EXPECT_EQ(theme::themeId(7), "a.ini");
    // Built-in themes have no id, and an index past the end (9 of 9) gives the same empty answer.
    EXPECT_EQ(theme::themeId(5), "");
    EXPECT_EQ(theme::themeId(9), "");

    globals::globals().accent = 7;
    put(L"themes\\0.ini", "name=Aardvark\n");
    theme::scanThemes();
    // Aardvark sorts to the front and pushes a.ini from 7 to 8. The selection follows the id; had
    // the number stayed, the user would suddenly be looking at Alpha.
    EXPECT_EQ(globals::globals().accent, 8);
    EXPECT_EQ(theme::themeId(globals::globals().accent), "a.ini");
    EXPECT_EQ(theme::theme().appliedId, "a.ini");

    // The selected file disappearing selects the first built-in theme.
    theme_support::remove(L"themes\\a.ini");
    theme::scanThemes();
    EXPECT_EQ(globals::globals().accent, 0);
}

TEST_F(Themes, BuiltInSelectionIsClampedByARescan) {
    globals::globals().accent = 3;
    theme::scanThemes();
    EXPECT_EQ(globals::globals().accent, 3);
    globals::globals().accent = 40;
    theme::scanThemes();
    // A rescan holds an index past the end at the last theme, here 5, where theme() would have
    // gone to 0.
    EXPECT_EQ(globals::globals().accent, 5);
}

TEST(ThemeOrder, NamesCompareWithoutCaseAndPrefixesFirst) {
    // The ids are left empty, so only the names can decide.
    const auto less = [](const char* a, const char* b) { return theme::themeNameLess({"", a}, {"", b}); };
    EXPECT_TRUE(less("alpha", "Beta"));
    EXPECT_TRUE(less("Dark", "dark blue"));
    EXPECT_FALSE(less("dark blue", "DARK"));
    // Names equal but for case are not less than each other, as a sort's ordering requires.
    EXPECT_FALSE(less("Same", "same"));
    // The accented letter starts with byte 0xC3. Compared as a negative signed char it would
    // wrongly come before the Z.
    EXPECT_TRUE(less("Zed", "\xC3\xA9t\xC3\xA9"));
}

TEST_F(Themes, AddonThemesAreCappedAndNamedByTheirAddon) {
    // Ten more than the 50 that one addon may contribute.
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%02d.ini", i);
        put(L"addons\\neon\\themes\\" + util::toWide(name), "");
    }
    put(L"addons\\glow\\themes\\one.ini", "name=Shine\n");
    put(L"themes\\own.ini", "");
    // The scan asks this slot for the addons, as pairs of folder id and display name. The third id
    // tries to climb out of the addons folder and adds nothing to the list.
    slots::slots().themeAddons = [] {
        return std::vector<slots::ThemeAddon>{{"neon", "Neon Pack"}, {"glow", "Glow"}, {"..\\themes", "Sneaky"}};
    };
    // 50 of neon's 60, one from glow and one from the themes folder. The cap counts per addon, so
    // neon's surplus does not push out the others.
    EXPECT_EQ(theme::scanThemes(), 52);
    int neon = 0;
    for (const theme::ThemeFile& file : theme::themeFiles()) {
        if (file.id.rfind("neon/", 0) == 0) {
            ++neon;
            // The files are empty, so the part after the addon's name comes from the file name:
            // "neon/t07.ini" is shown as "Neon Pack: t07".
            EXPECT_EQ(file.name, "Neon Pack: " + file.id.substr(5, 3));
        }
    }
    EXPECT_EQ(neon, 50);
    const int glow = theme::themeIndex("GLOW/one.ini");
    // Stops the test here when the theme is not found; -1 cast to size_t would index far past the
    // names.
    ASSERT_GE(glow, 6);
    EXPECT_EQ(theme::themeNames()[static_cast<size_t>(glow)], "Glow: Shine");
    EXPECT_EQ(theme::themeFolder("glow/one.ini"), util::dataDir() + L"addons\\glow\\themes\\");
    EXPECT_EQ(theme::themeFilePath("glow/one.ini"), util::dataDir() + L"addons\\glow\\themes\\one.ini");
    EXPECT_EQ(theme::themeFilePath("own.ini"), theme::themesDir() + L"own.ini");
    EXPECT_EQ(theme::themesDir(), util::dataDir() + L"themes\\");
}

TEST_F(Themes, RescanRefreshesTheThemeRowOptions) {
    const int page = menu::newPage("Appearance Test", "appearance_test");
    menu::pageAt(page)->addList("Accent Color", &globals::globals().accent, {"old"}, "", nullptr);
    // A list row without a value pointer; the refresh has to cope with the null and leave the
    // row's options alone.
    menu::pageAt(page)->addList("Other", nullptr, {"kept"}, "", nullptr);
    put(L"themes\\row.ini", "name=Row Theme\n");
    theme::scanThemes();
    // The scan replaced the stale "old" in place, without the page being built again.
    EXPECT_EQ(menu::pageAt(page)->rows[0].options, theme::themeNames());
    EXPECT_EQ(menu::pageAt(page)->rows[0].options.back(), "Row Theme");
    EXPECT_EQ(menu::pageAt(page)->rows[1].options, (std::vector<std::string>{"kept"}));
}

// ---- the write-time watch ----------------------------------------------------------------

TEST_F(Themes, EditedFileIsAppliedAgainWithinASecond) {
    put(L"themes\\live\\pic.png", png(8, 8));
    applyFile("live.ini", "panel=#111111\nbackground_image=live\\pic.png\n");
    // Kept as a plain number, to be compared after the file has been applied again.
    const int firstPicture = theme::theme().backgroundImage;
    ASSERT_GE(firstPicture, 0);
    // Line the once-a-second check up with now.
    sim_advanceClock(1.0);
    // Uses up the check that is due now, so the next one comes a full second later and the two
    // half-second steps below have a known start.
    theme::watchThemeFile();

    put(L"themes\\live.ini", "panel=#222222\nbackground_image=live\\pic.png\n");
    // A new write time, whatever the file system's own resolution.
    FILETIME time;
    ASSERT_TRUE(theme::fileWriteTime(theme::themeFilePath("live.ini"), &time));
    // One step of the high half is 2^32 units of 100 ns, about seven minutes, far more than any
    // file system rounds away.
    time.dwHighDateTime += 1;
    HANDLE file = CreateFileW(theme::themeFilePath("live.ini").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The two null times leave creation and last access as they are.
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);

    // The file has already changed, but no time has passed since the last check, so the old colour
    // must still be there; the same holds after half a second.
    theme::watchThemeFile();
    EXPECT_EQ(theme::theme().panel, 0x111111FFu);
    sim_advanceClock(0.5);
    theme::watchThemeFile();
    EXPECT_EQ(theme::theme().panel, 0x111111FFu);
    sim_advanceClock(0.5);
    theme::watchThemeFile();
    EXPECT_EQ(theme::theme().panel, 0x222222FFu);
    // Its pictures are made again.
    EXPECT_GE(theme::theme().backgroundImage, 0);
    // pic.png itself did not change, yet it gets a new texture, so an edited picture would show up
    // as well.
    EXPECT_NE(theme::theme().backgroundImage, firstPicture);

    // Unchanged since: the next checks apply nothing, and make no heap allocation.
    const int picture = theme::theme().backgroundImage;
    sim_advanceClock(1.0);
    // Counted after the clock step and right before the call, so that only the watch is measured,
    // and in a second where its check is really due.
    const uint32_t before = sim_heapAllocationsSoFar();
    theme::watchThemeFile();
    EXPECT_EQ(sim_heapAllocationsSoFar() - before, 0u);
    EXPECT_EQ(theme::theme().backgroundImage, picture);
}

TEST(ThemeFiles, WriteTimeOfAMissingFile) {
    FILETIME time{};
    EXPECT_FALSE(theme::fileWriteTime(util::dataDir() + L"no such file.ini", &time));
}

// ---- pictures ----------------------------------------------------------------------------

TEST_F(Themes, PicturesAreCachedByFullPathFailuresToo) {
    put(L"themes\\logo.png", png(200, 50));
    put(L"themes\\text.png", "not a picture");
    const int from = sim_logCount();
    const int textures = sim_textureCount();
    // The same picture is used twice, next to one missing file and one that exists but is no PNG.
    const std::string text =
        "logo_image=logo.png\nbanner_image=missing.png\nfooter_image=text.png\nselection_image=logo.png\n";
    const theme::Theme& first = applyFile("pics.ini", text);
    EXPECT_GE(first.logoImage, 0);
    EXPECT_EQ(first.selectionImage, first.logoImage);
    // 200 by 50 is an aspect of 4.
    EXPECT_FLOAT_EQ(first.logoAspect, 4.0f);
    EXPECT_EQ(first.bannerImage, -1);
    EXPECT_EQ(first.footerImage, -1);
    EXPECT_EQ(first.backgroundImage, -1);
    const int logo = first.logoImage;
    theme::applyTheme();
    EXPECT_EQ(theme::theme().logoImage, logo);
    // One new texture for two uses and two applies; the two failures made none.
    EXPECT_EQ(sim_textureCount(), textures + 1);
    // Failures are remembered too: the second apply neither tries the file again nor logs it
    // again.
    EXPECT_EQ(logsSince(from, "theme: image missing.png not found or not a PNG"), 1);
    EXPECT_EQ(logsSince(from, "theme: image text.png not found or not a PNG"), 1);

    // The same name in an addon's folder is another picture.
    put(L"addons\\pack\\themes\\logo.png", png(10, 10));
    put(L"addons\\pack\\themes\\p.ini", "logo_image=logo.png\n");
    slots::slots().themeAddons = [] { return std::vector<slots::ThemeAddon>{{"pack", "Pack"}}; };
    theme::scanThemes();
    globals::globals().accent = theme::themeIndex("pack/p.ini");
    EXPECT_GE(theme::theme().logoImage, 0);
    // The cache goes by full path, so this logo.png is not mistaken for the one in the themes
    // folder.
    EXPECT_NE(theme::theme().logoImage, logo);
    EXPECT_FLOAT_EQ(theme::theme().logoAspect, 1.0f);

    // Emptying the cache makes each picture again, and tries the failures again.
    theme::clearThemePictures();
    const int again = sim_logCount();
    globals::globals().accent = theme::themeIndex("pics.ini");
    EXPECT_NE(theme::theme().logoImage, logo);
    EXPECT_EQ(logsSince(again, "theme: image missing.png not found or not a PNG"), 1);
}

TEST_F(Themes, UnreadableLogoKeepsTheDefaultAspect) {
    // A height of 0 gives no usable aspect, although the sim still makes a texture from the
    // header.
    put(L"themes\\flat.png", png(100, 0));
    const theme::Theme& t = applyFile("flat.ini", "logo_image=flat.png\n");
    EXPECT_GE(t.logoImage, 0);
    EXPECT_FLOAT_EQ(t.logoAspect, 1.0f);
    util::Settings file;
    file.set("logo_image", "flat.png");
    float aspect = -1;
    theme::themeImage(file, "logo_image", &aspect);
    // themeImage itself reports 0 for an unknown aspect; the applied theme above keeps its default
    // of 1 instead.
    EXPECT_FLOAT_EQ(aspect, 0.0f);
}

// A logo_image value that themeImage refuses, with no texture, no aspect and one log line saying why.
void expectRefused(const char* value, const char* reason) {
    util::Settings file;
    file.set("logo_image", value);
    // Several values share one reason, so only lines logged from here on are counted.
    const int from = sim_logCount();
    // Starts at -1 so that the 0 expected below must have been written by the call.
    float aspect = -1;
    EXPECT_EQ(theme::themeImage(file, "logo_image", &aspect), -1) << value;
    EXPECT_EQ(aspect, 0.0f) << value;
    EXPECT_EQ(logsSince(from, reason), 1) << value;
}

TEST_F(Themes, PicturePathsMayNotLeaveTheirFolder) {
    // The targets really exist, so a refusal cannot be confused with a file that was not found.
    put(L"outside.png", png(4, 1));
    put(L"themes\\sub\\ok.png", png(4, 1));
    put(L"themes\\x.png", png(4, 1));
    // themeImage is given no folder, so a theme from the themes folder is applied first to place
    // the relative names there.
    applyFile("safe.ini", "");
    // The spelling decides, not where the path ends up: sub/../x.png would lead back to an
    // existing picture inside the folder and is still refused. c:x.png has no slash, but is
    // relative to the current folder of drive C.
    const char* refused[] = {"..\\outside.png", "../outside.png", "sub\\..\\..\\outside.png", "sub/../x.png",
                             "C:\\Windows\\win.ini", "c:x.png", "\\x.png", "/x.png", "\\\\server\\share\\x.png",
                             "x.png:stream", ".."};
    for (const char* value : refused) expectRefused(value, "refused: a theme's pictures must be inside its folder");
    for (const char* value : {"sub\\ok.png", "sub/ok.png", "x.png", "./x.png"}) {
        util::Settings file;
        file.set("logo_image", value);
        EXPECT_GE(theme::themeImage(file, "logo_image", nullptr), 0) << value;
    }
    // A name that merely starts with two dots is an ordinary (here missing) file.
    util::Settings dots;
    dots.set("logo_image", "..x.png");
    const int from = sim_logCount();
    EXPECT_EQ(theme::themeImage(dots, "logo_image", nullptr), -1);
    EXPECT_EQ(logsSince(from, "theme: image ..x.png not found or not a PNG"), 1);
    // The fixture clears only the themes and addons folders, so this file has to go by hand.
    theme_support::remove(L"outside.png");
}

// Reading a device can wait for good and freeze the game: such names are refused before any open.
TEST_F(Themes, PicturesNamedAfterDevicesAreRefused) {
    applyFile("devices.ini", "");
    // Windows finds a device behind a name in either case, with an extension, or with trailing
    // spaces or dots, and the check covers these forms in any part of the path.
    for (const char* value : {"aux.png", "AUX", "aux .png", "COM1.png", "sub/nul.txt", "con\\x.png", "CONOUT$",
                              "lpt9.png.", "Clock$.png"})
        expectRefused(value, "refused: it names a device");
    // Names that only begin like a device. They are not on disk either, so the result is -1 as
    // well and the log line is what tells the two outcomes apart.
    for (const char* value : {"auxiliary.png", "com10.png"}) {
        util::Settings file;
        file.set("logo_image", value);
        const int from = sim_logCount();
        EXPECT_EQ(theme::themeImage(file, "logo_image", nullptr), -1) << value;
        EXPECT_EQ(logsSince(from, "not found or not a PNG"), 1) << value;
    }
    const int from = sim_logCount();
    // The same refusal through a whole theme file: the theme is still applied, just without the
    // two pictures.
    const theme::Theme& t = applyFile("logo-aux.ini", "logo_image = aux.png\nbanner_image=COM1.png\n");
    EXPECT_EQ(t.logoImage, -1);
    EXPECT_EQ(t.bannerImage, -1);
    EXPECT_FLOAT_EQ(t.logoAspect, 1.0f);
    EXPECT_EQ(logsSince(from, "theme: image aux.png refused: it names a device"), 1);
    EXPECT_EQ(logsSince(from, "theme: image COM1.png refused: it names a device"), 1);
}

TEST(ThemeTitles, TitlePictureOncePerPageAndOnlyFromTheTitlesFolder) {
    put(L"titles\\title_test.png", png(800, 100));
    // A real picture one level above the titles folder, which an id such as ..\title_escape would
    // reach if it were joined to the path unchecked.
    put(L"title_escape.png", png(800, 100));
    menu::Menu page;
    page.id = "title_test";
    const int textures = sim_textureCount();
    const int texture = theme::pageTitleTexture(page);
    EXPECT_GE(texture, 0);
    // The page keeps its texture, so the second call below returns it without making another.
    EXPECT_EQ(page.titleImage, texture);
    EXPECT_EQ(theme::pageTitleTexture(page), texture);
    EXPECT_EQ(sim_textureCount(), textures + 1);

    for (const char* id :
         {"", "no_title_here", "..\\title_escape", "../title_escape", "a:b", "..", "sub\\title_test", "aux",
          "COM1", "nul.old"}) {
        menu::Menu other;
        other.id = id;
        EXPECT_EQ(theme::pageTitleTexture(other), -1) << id;
        EXPECT_EQ(other.titleImage, -1) << id;
    }
    // None of these ids made a texture, not even those pointing at the existing file above.
    EXPECT_EQ(sim_textureCount(), textures + 1);
    // This test has no fixture, so it removes its own files.
    theme_support::remove(L"titles");
    theme_support::remove(L"title_escape.png");
}

}  // namespace
