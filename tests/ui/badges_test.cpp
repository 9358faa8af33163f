// The NEW badges: which tags count as new, the seen hashes, the seen set's text form and its load,
// marking everything seen, the dot on links, resting on a row and using it, the settings switch, and
// what the menu draws for them. Pages are the test's own; each test leaves the seen set empty.
#include "ui/badges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/file_scratch.h"
#include "core/globals.h"
#include "core/settings_store.h"
#include "input_support.h"
#include "sim.h"
#include "ui/draw.h"
#include "ui/draw_support.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/slots.h"
#include "ui/theme.h"

namespace {

using draw_support::Drawn;
using draw_support::drawnBy;
using draw_support::textsOf;

constexpr double kStep = 1.0 / 64;

// FNV-1a 32 worked out here on its own, so the module's hashes are checked against the documented texts.
uint32_t fnv(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

void frame() {
    ui::tick(sim_clockSeconds(), static_cast<float>(kStep));
    sim_advanceClock(kStep);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

std::vector<Drawn> menuFrame() {
    return drawnBy([] { ui::tick(sim_clockSeconds(), 0.2f); });
}

int dotsIn(const std::vector<Drawn>& calls, uint32_t colour) {
    int count = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == colour && std::fabs(d.call.width - ui::pxToX(5)) < 1e-6f &&
            std::fabs(d.call.height - ui::pxToY(5)) < 1e-6f)
            ++count;
    return count;
}

std::string hex8(uint32_t hash) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

// The description box's lines, joined: the texts in its colour at its left edge.
std::string descriptionIn(const std::vector<Drawn>& calls) {
    const float x = settings::globals().menuX + ui::theme().padding + 4.0f / 1920;
    std::string text;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.call.rgba == ui::theme().textDim && d.call.align == 0 &&
            std::fabs(d.call.x - x) < 1e-6f) {
            if (!text.empty()) text += ' ';
            text += d.text;
        }
    return text;
}

class Badges : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch::waitUntilWritten(settings::iniPath()));
        if (scratch::onDiskExists(settings::iniPath())) iniBefore = scratch::onDisk(settings::iniPath());
        globalsBefore = settings::globals();
        // A built-in theme: the holiday one's decorations draw small squares of their own.
        settings::globals().accent = 0;
        input_support::settle();
        ui::setWindowSize(1920, 1080);
        ui::resetBadgesState();
        ui::slots().saveSettings = [this] { savedSeen.push_back(ui::seenToText()); };
    }
    void TearDown() override {
        ui::slots().saveSettings = {};
        if (ui::menuOpen()) ui::closeMenu();
        frames(10);
        for (int id : pages_) {
            ui::Menu& page = *ui::pageAt(id);
            page.builder = {};
            page.rows.clear();
            page.newIn = nullptr;
            page.newInside = nullptr;
        }
        settings::globals() = globalsBefore;
        ui::resetBadgesState();
        scratch::waitUntilWritten(settings::iniPath());
        if (iniBefore) scratch::put(settings::iniPath(), *iniBefore);
    }

    // What the menu handed the settings saver each time it asked for a save.
    std::vector<std::string> savedSeen;

    int addPage(const char* title, const char* id, std::function<void(ui::Menu&)> builder = {}) {
        const int page = ui::newPage(title, id);
        ui::pageAt(page)->builder = std::move(builder);
        pages_.push_back(page);
        return page;
    }

    // The menu open on the page, its rows built, fully faded in.
    void openOn(int page) {
        if (!ui::menuOpen()) ui::openMenu();
        ui::openPage(page);
        frame();
    }

    std::vector<int> pages_;
    std::optional<std::string> iniBefore;
    settings::Globals globalsBefore;
};

TEST(BadgeVersions, TheBaseVersionIsTheMinorVersionWithPatchZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.11.1-alpha", "0.11.0"}, {"0.11.1", "0.11.0"}, {"1.2.3.4", "1.2.0"},
        {"1.2-beta", "1.2.0"},      {"1.2", "1.2.0"},     {"7", "7.0"},
    };
    for (const auto& [version, base] : cases) EXPECT_EQ(ui::baseVersionOf(version), base) << version;
    EXPECT_EQ(ui::baseVersion(), "0.11.0");
}

TEST_F(Badges, OnlyPatchZeroAndOneOfTheRunningMinorVersionAreNew) {
    const std::pair<const char*, bool> cases[] = {
        {"0.11.0", true},  {"0.11.1", true},   {"0.11.01", true}, {"0.11.2", false},  {"0.11.10", false},
        {"0.11.x", false}, {"0.11.1a", false}, {"0.10.0", false}, {"0.11.", false},   {"0.11.-1", false},
        {"0.11. 1", false}, {"0.1.1", false},  {"", false},       {"0.11.99999999999999999999", false},
    };
    for (const auto& [tag, isNew] : cases) EXPECT_EQ(ui::isNewTag(tag), isNew) << tag;
    EXPECT_FALSE(ui::isNewTag(nullptr));
}

TEST_F(Badges, RowsAndPagesAreSeenByTheHashOfTheirKeys) {
    const int weapons = addPage("Weapons", "weapons", [](ui::Menu& m) {
        m.addToggle("Infinite Ammo", nullptr, "", {}).setNewIn("0.11.0");
        m.addAction("Refill", "", {}).setKey("").setNewIn("0.11.1");
    });
    const int untitled = addPage("Odd Page", "");
    ui::buildPage(weapons);
    const ui::Row& ammo = ui::pageAt(weapons)->rows[0];
    const ui::Row& refill = ui::pageAt(weapons)->rows[1];
    EXPECT_EQ(ui::rowSeenHash(weapons, ammo), fnv("weapons|Infinite Ammo"));
    EXPECT_EQ(ui::rowSeenHash(weapons, refill), fnv("weapons|Refill"));  // no key: its label
    EXPECT_EQ(ui::pageSeenHash(weapons), fnv("page|weapons"));
    EXPECT_EQ(ui::pageSeenHash(untitled), fnv("page|Odd Page"));
    EXPECT_EQ(ui::dismissHash(1), fnv("all|0.11.1"));

    EXPECT_TRUE(ui::rowIsNew(weapons, ammo));
    EXPECT_EQ(ui::countNew(), 2);
    ui::markSeen(fnv("weapons|Infinite Ammo"));
    EXPECT_TRUE(ui::seenChanged());
    EXPECT_FALSE(ui::rowIsNew(weapons, ammo));
    EXPECT_TRUE(ui::rowIsNew(weapons, refill));
    EXPECT_EQ(ui::countNew(), 1);  // a change of the set is counted again at once
}

TEST_F(Badges, TheSeenTextRoundTripsAndAnotherMinorVersionForgets) {
    EXPECT_EQ(ui::seenToText(), "0.11.0:");
    ui::markSeen(1);
    ui::markSeen(0xDEADBEEF);
    const std::string text = ui::seenToText();
    EXPECT_TRUE(text == "0.11.0:00000001,deadbeef" || text == "0.11.0:deadbeef,00000001") << text;

    ui::seenFromText("");
    EXPECT_FALSE(ui::isSeen(1));
    ui::seenFromText(text);
    EXPECT_TRUE(ui::isSeen(1));
    EXPECT_TRUE(ui::isSeen(0xDEADBEEF));
    EXPECT_EQ(ui::seenToText().size(), text.size());

    struct Case {
        const char* stored;
        std::vector<uint32_t> seen;
    };
    const Case cases[] = {
        {"0.10.0:00000001", {}},                              // another minor version starts with nothing seen
        {"00000001", {}},                                     // no colon
        {"0.11.0", {}},
        {"0.11.0:", {}},
        {"0.11.0:0000abcd,,ABC,zz", {0xABCD, 0xABC, 0}},      // an empty piece is skipped, a broken one is 0
        {"0.11.0:123456789", {0}},                            // more than 32 bits
        {"0.11.1:00000001", {}},                              // the base version must match exactly
    };
    for (const Case& c : cases) {
        ui::seenFromText(c.stored);
        size_t pieces = ui::seenToText().size() - std::string("0.11.0:").size();
        EXPECT_EQ(pieces, c.seen.empty() ? 0 : c.seen.size() * 9 - 1) << c.stored;
        for (uint32_t hash : c.seen) EXPECT_TRUE(ui::isSeen(hash)) << c.stored << " " << hash;
    }
}

TEST_F(Badges, MarkAllSeenDismissesTheWholeVersionEvenForLaterPages) {
    const int page = addPage("Tools", "badges_tools", [](ui::Menu& m) {
        m.addAction("Old", "", {});
        m.addAction("Fresh", "", {}).setNewIn("0.11.0");
    });
    ui::pageAt(page)->newIn = "0.11.1";
    ui::buildPage(page);
    EXPECT_EQ(ui::countNew(), 2);
    ui::clearSeenChanged();
    ui::markAllSeen();
    EXPECT_TRUE(ui::seenChanged());
    EXPECT_EQ(ui::countNew(), 0);
    EXPECT_TRUE(ui::isSeen(ui::pageSeenHash(page)));
    EXPECT_TRUE(ui::isSeen(ui::dismissHash(0)));

    const int later = addPage("Addon", "badges_addon");
    ui::pageAt(later)->newIn = "0.11.1";
    EXPECT_FALSE(ui::isNewTag("0.11.1"));
    EXPECT_FALSE(ui::pageIsNew(later));
    EXPECT_FALSE(ui::isSeen(ui::pageSeenHash(later)));

    // The dismissal is stored in the set itself, so it comes back with the saved text.
    const std::string text = ui::seenToText();
    ui::seenFromText("");
    EXPECT_TRUE(ui::pageIsNew(later));
    ui::seenFromText(text);
    EXPECT_FALSE(ui::pageIsNew(later));
}

TEST_F(Badges, LinksCarryTheDotWithoutLoopingThroughEachOther) {
    const int tagged = addPage("Tagged", "badges_tagged", [](ui::Menu& m) { m.addAction("Plain", "", {}); });
    ui::pageAt(tagged)->newIn = "0.11.0";
    ui::buildPage(tagged);
    int a = -1, b = -1;
    a = addPage("A", "badges_a", [&b](ui::Menu& m) { m.addLink("To B", b, "", {}); });
    b = addPage("B", "badges_b", [&a](ui::Menu& m) { m.addLink("To A", a, "", {}); });
    ui::buildPage(a);
    ui::buildPage(b);
    const int hub = addPage("Hub", "badges_hub", [tagged, a](ui::Menu& m) {
        m.addLink("Tagged", tagged, "", {});
        m.addLink("Loop", a, "", {});
    });
    ui::buildPage(hub);

    EXPECT_TRUE(ui::pageHasNew(hub));      // its link leads to a page that is itself new
    EXPECT_FALSE(ui::pageHasNew(tagged));  // which holds no new row
    EXPECT_FALSE(ui::pageHasNew(a));
    EXPECT_FALSE(ui::pageHasNew(b));

    // A page not built yet answers by its newInside tag.
    const int unbuilt = addPage("Later", "badges_unbuilt", [](ui::Menu& m) { m.addAction("X", "", {}); });
    ui::pageAt(unbuilt)->newInside = "0.11.1";
    EXPECT_TRUE(ui::pageHasNew(unbuilt));

    ui::markSeen(ui::pageSeenHash(tagged));
    EXPECT_FALSE(ui::pageHasNew(hub));  // the change of the set empties the cache
}

TEST_F(Badges, TheMenuDrawsTheBadgeTheDotAndTheDescriptionNote) {
    const int inner = addPage("Inner", "badges_inner", [](ui::Menu& m) { m.addAction("Deep", "", {}).setNewIn("0.11.1"); });
    const int tagged = addPage("Tagged", "badges_tagged2", [](ui::Menu& m) { m.addAction("Plain", "", {}); });
    ui::pageAt(tagged)->newIn = "0.11.0";
    const int page = addPage("Drawn", "badges_drawn", [inner, tagged](ui::Menu& m) {
        m.addAction("Fresh", "Does it.", {}).setNewIn("0.11.0");
        m.addLink("Holds New", inner, "", {});
        m.addLink("Is New", tagged, "", {});
        m.addAction("Old", "", {});
    });
    ui::buildPage(inner);
    openOn(page);
    const uint32_t colour = ui::theme().badgeNew != 0 ? ui::theme().badgeNew : ui::theme().accent;

    std::vector<Drawn> calls = menuFrame();
    EXPECT_EQ(textsOf(calls, "NEW").size(), 2u);  // the new row and the link to a new page
    EXPECT_EQ(dotsIn(calls, colour), 1);          // the link to a page holding a new row
    EXPECT_EQ(descriptionIn(calls), "New in 0.11.0. Does it.");

    settings::globals().newTags = false;
    calls = menuFrame();
    EXPECT_EQ(textsOf(calls, "NEW").size(), 0u);
    EXPECT_EQ(dotsIn(calls, colour), 0);
    EXPECT_EQ(descriptionIn(calls), "Does it.");
}

TEST_F(Badges, RestingOnANewRowMarksItSeenAndTheSetIsSaved) {
    const int page = addPage("Dwell", "badges_dwell", [](ui::Menu& m) {
        m.addAction("Fresh", "", {}).setNewIn("0.11.0");
        m.addAction("Other", "", {}).setNewIn("0.11.0");
    });
    openOn(page);
    const uint32_t fresh = fnv("badges_dwell|Fresh"), other = fnv("badges_dwell|Other");
    frames(static_cast<int>(0.55 / kStep));
    EXPECT_FALSE(ui::isSeen(fresh));
    frames(static_cast<int>(0.1 / kStep));
    EXPECT_TRUE(ui::isSeen(fresh));
    EXPECT_FALSE(ui::isSeen(other));

    // Open, the set is written at most every 5 s.
    int waited = 0;
    while (ui::seenChanged() && waited < static_cast<int>(5.2 / kStep)) {
        frame();
        ++waited;
    }
    EXPECT_FALSE(ui::seenChanged());
    ASSERT_EQ(savedSeen.size(), 1u);
    EXPECT_NE(savedSeen[0].find(hex8(fresh)), std::string::npos) << savedSeen[0];
    input_support::press(VK_DOWN);
    input_support::release(VK_DOWN);
    frames(static_cast<int>(0.7 / kStep));
    EXPECT_TRUE(ui::isSeen(other));
    EXPECT_TRUE(ui::seenChanged());  // the last write was less than 5 s ago
    EXPECT_EQ(savedSeen.size(), 1u);

    // Closing writes at once.
    ui::closeMenu();
    frame();
    EXPECT_FALSE(ui::seenChanged());
    ASSERT_EQ(savedSeen.size(), 2u);
    EXPECT_EQ(savedSeen[1].rfind("0.11.0:", 0), 0u) << savedSeen[1];
    EXPECT_NE(savedSeen[1].find(hex8(fresh)), std::string::npos) << savedSeen[1];
    EXPECT_NE(savedSeen[1].find(hex8(other)), std::string::npos) << savedSeen[1];
}

TEST_F(Badges, UsingANewRowOfThePageOnScreenMarksItSeen) {
    int value = 0;
    const int page = addPage("Use", "badges_use", [&value](ui::Menu& m) {
        m.addAction("Run", "", {}).setNewIn("0.11.0");
        m.addInt("Step", &value, 0, 5, 1, nullptr, "", {}).setNewIn("0.11.1");
        m.addAction("Bound", "", {}).setNewIn("0.11.0");
    });
    const int other = addPage("Elsewhere", "badges_elsewhere", [](ui::Menu& m) { m.addAction("Go", "", {}); });
    openOn(page);
    ui::pageAt(page)->rows[0].activate();
    ui::pageAt(page)->rows[1].adjust(+1);
    EXPECT_TRUE(ui::isSeen(fnv("badges_use|Run")));
    EXPECT_TRUE(ui::isSeen(fnv("badges_use|Step")));

    // A row run by a key binding while another page is on screen was not looked at.
    ui::openPage(other);
    EXPECT_TRUE(ui::runBoundRow(page, 2));
    EXPECT_FALSE(ui::isSeen(fnv("badges_use|Bound")));
}

TEST_F(Badges, WithTheSwitchOffNothingCountsButPagesAreStillMarkedSeen) {
    const int page = addPage("Quiet", "badges_quiet", [](ui::Menu& m) { m.addAction("Fresh", "", {}).setNewIn("0.11.0"); });
    ui::pageAt(page)->newIn = "0.11.0";
    ui::buildPage(page);
    EXPECT_EQ(ui::countNew(), 2);
    settings::globals().newTags = false;
    EXPECT_EQ(ui::countNew(), 0);
    EXPECT_FALSE(ui::pageIsNew(page));
    EXPECT_FALSE(ui::rowIsNew(page, ui::pageAt(page)->rows[0]));

    openOn(page);
    EXPECT_TRUE(ui::isSeen(ui::pageSeenHash(page)));
    ui::pageAt(page)->rows[0].activate();
    EXPECT_TRUE(ui::isSeen(fnv("badges_quiet|Fresh")));
}

}  // namespace
