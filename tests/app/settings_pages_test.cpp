// The Settings tree as the UI script registered it: the pages and their rows in order, Reset UI and
// the Language row, the About page, and the walk over every registered page that keeps modes and the
// game's progress out of Remember Options.
#include "app/settings_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/locale_files.h"
#include "ui/menu.h"

namespace {

int findPage(const char* id) {
    for (int page = 0; page < ui::pageCount(); ++page)
        if (ui::pageAt(page)->id == id) return page;
    return -1;
}

std::vector<std::string> keysOf(const ui::Menu& page) {
    std::vector<std::string> keys;
    for (const ui::Row& row : page.rows) keys.push_back(row.key);
    return keys;
}

const ui::Row* rowOf(const char* pageId, const char* key) {
    const ui::Menu* page = ui::pageAt(findPage(pageId));
    if (!page) return nullptr;
    for (const ui::Row& row : page->rows)
        if (row.key == key) return &row;
    return nullptr;
}

std::string lastNotification() {
    const int count = sim_notificationCount();
    return count ? sim_notification(count - 1) : "";
}

// Each test leaves settings.ini and the record as it found them.
struct SettingsPages : ::testing::Test {
    std::optional<std::string> before;

    void SetUp() override {
        ASSERT_TRUE(scratch::waitUntilWritten(settings::iniPath()));
        before = locale_files::readWhole(settings::iniPath());
    }
    void TearDown() override {
        scratch::waitUntilWritten(settings::iniPath());
        std::error_code ignored;
        if (before)
            scratch::put(settings::iniPath(), *before);
        else
            std::filesystem::remove(settings::iniPath(), ignored);
        settings::globals() = settings::Globals{};
        main::cleanRecordingMode = false;
    }
};

TEST(SettingsTree, PagesAndRowsInOrder) {
    const struct {
        const char* id;
        const char* title;
        std::vector<std::string> keys;
    } pages[] = {
        {"menu_settings",
         "Settings",
         {"Appearance", "Language", "Remember Options", "Forget Remembered Options", "NEW Tags", "Mark All as Seen",
          "Experimental Options", "Turn Everything Off", "Advanced", "About"}},
        {"menu_appearance",
         "Appearance",
         {"Position X", "Position Y", "Menu Width", "Accent Color", "Reload Themes", "Show Logo Banner", "Snow",
          "Footer Key Hints", "Pricedown Headings", "Text Vertical Nudge", "Reset UI"}},
        {"menu_advanced",
         "Advanced",
         {"Check for Updates", "Latest Release", "Diagnostics", "Reload Data Files", "Unload Quorvane"}},
    };
    int previous = -1;
    for (const auto& expected : pages) {
        const int id = findPage(expected.id);
        ASSERT_GT(id, previous) << expected.id << ": registered in order";
        previous = id;
        const ui::Menu& page = *ui::pageAt(id);
        EXPECT_EQ(page.title, expected.title);
        EXPECT_FALSE(page.remembered) << expected.id;
        EXPECT_EQ(keysOf(page), expected.keys) << expected.id;
    }
    EXPECT_GT(findPage("diagnostics"), previous);
    EXPECT_GT(findPage("about"), findPage("diagnostics"));
    EXPECT_TRUE(ui::pageAt(findPage("diagnostics"))->builder);
}

TEST(SettingsTree, RowsTaggedNewInThisVersion) {
    for (const auto& [page, key] : {std::pair{"menu_settings", "Remember Options"}, {"menu_settings", "NEW Tags"},
                                    {"menu_advanced", "Check for Updates"}}) {
        const ui::Row* row = rowOf(page, key);
        ASSERT_NE(row, nullptr) << key;
        ASSERT_NE(row->newIn, nullptr) << key;
        EXPECT_STREQ(row->newIn, "0.11.0") << key;
    }
}

TEST(SettingsTree, TheAboutPageNamesTheVersionTheTargetAndThirtySevenCredits) {
    const ui::Menu& about = *ui::pageAt(findPage("about"));
    ASSERT_EQ(about.rows.size(), 40u);
    EXPECT_EQ(about.rows[0].label, "Quorvane");
    EXPECT_EQ(about.rows[0].valueText(), "v0.11.1-alpha");
    EXPECT_EQ(about.rows[1].valueText(), "Xbox Series 1.0.2.1");
    EXPECT_EQ(about.rows[39].label, "Offline Only");
    EXPECT_EQ(about.rows[39].description, "Story mode only. Quorvane never touches online play.");
    for (const ui::Row& row : about.rows) EXPECT_EQ(row.kind, ui::RowKind::Info) << row.label;
}

TEST(SettingsTree, DiagnosticsListsEveryNativeCheckInOrder) {
    int count = 0;
    const settings::NativeCheck* checks = settings::nativeChecks(&count);
    ASSERT_EQ(count, 27);
    ui::Menu page;
    settings::buildDiagnosticsPage(page);
    ASSERT_GE(page.rows.size(), 27u);
    const size_t first = page.rows.size() - 27;
    for (int i = 0; i < count; ++i) {
        const ui::Row& row = page.rows[first + i];
        EXPECT_EQ(row.label, std::string(checks[i].area) + ": " + checks[i].native) << i;
        const bool bound = row.valueText() == "bound";
        EXPECT_EQ(bound, row.availability == ui::Availability::Available) << row.label;
        if (checks[i].hash == 0) {
            EXPECT_TRUE(bound) << row.label;
        }
    }
}

TEST_F(SettingsPages, ResetUiKeepsTheKeysTheTagsAndExperimentalAndSetsTheRestBack) {
    settings::Globals& g = settings::globals();
    g.menuX = 0.5f;
    g.accent = 2;
    g.snow = true;
    g.language = "de-DE";
    g.newTags = false;
    g.experimental = false;
    g.hotkeyKeys[0] = VK_F6;
    g.hotkeyPads[3] = 0x0300;
    g.updateStatus = 2;
    main::cleanRecordingMode = true;
    settings::resetMenuUi();
    EXPECT_FLOAT_EQ(g.menuX, 0.03f);
    EXPECT_EQ(g.accent, 5);
    EXPECT_FALSE(g.snow);
    EXPECT_EQ(g.language, "en-US");
    EXPECT_EQ(g.updateStatus, 0);
    EXPECT_FALSE(main::cleanRecordingMode);
    EXPECT_FALSE(g.newTags);
    EXPECT_FALSE(g.experimental);
    EXPECT_EQ(g.hotkeyKeys[0], VK_F6);
    EXPECT_EQ(g.hotkeyPads[3], 0x0300);
    EXPECT_EQ(lastNotification(), "Menu UI reset");
    ASSERT_TRUE(scratch::waitUntilWritten(settings::iniPath()));
    EXPECT_NE(scratch::onDisk(settings::iniPath()).find("language=en-US\n"), std::string::npos);
}

TEST_F(SettingsPages, TheLanguageRowSavesTheCodeAndSaysItAppliesAtTheNextLoad) {
    ui::Row row = *rowOf("menu_settings", "Language");
    ASSERT_EQ(row.kind, ui::RowKind::List);
    ASSERT_EQ(row.options.size(), 8u);
    const int before = *row.intValue;
    row.adjust(+1);
    const std::string code = settings::globals().language;
    EXPECT_NE(code, "en-US");
    EXPECT_EQ(lastNotification(), "Language saved: " + code + ". Reload Quorvane to apply it.");
    ASSERT_TRUE(scratch::waitUntilWritten(settings::iniPath()));
    EXPECT_NE(scratch::onDisk(settings::iniPath()).find("language=" + code + "\n"), std::string::npos);
    *row.intValue = before;
}

// Modes and the game's own progress never come back by themselves at the next start: a row that
// switches one on must be marked not remembered by its page.
TEST(SettingsTree, NoRegisteredRowThatStartsAModeOrSetsTimeIsRemembered) {
    const char* kNeverRemembered[] = {"noclip", "freecam", "ghost observer", "freeze", "frozen", "riot",
                                      "keep area clear", "clock", "time", "game speed", "slow motion"};
    for (int id = 0; id < ui::pageCount(); ++id) {
        ui::buildPage(id);
        const ui::Menu& page = *ui::pageAt(id);
        if (!page.remembered) continue;
        for (const ui::Row& row : page.rows) {
            if (!row.remembered || row.kind == ui::RowKind::Action || row.kind == ui::RowKind::Link ||
                row.kind == ui::RowKind::Info)
                continue;
            std::string key = row.key;
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
            for (const char* word : kNeverRemembered)
                EXPECT_EQ(key.find(word), std::string::npos)
                    << page.title << " > " << row.key << ": mark it not remembered";
        }
    }
}

}  // namespace
