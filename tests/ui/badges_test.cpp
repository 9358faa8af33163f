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
    navigation::tick(sim_clockSeconds(), static_cast<float>(kStep));
    sim_advanceClock(kStep);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

std::vector<Drawn> menuFrame() {
    return drawnBy([] { navigation::tick(sim_clockSeconds(), 0.2f); });
}

int dotsIn(const std::vector<Drawn>& calls, uint32_t colour) {
    int count = 0;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_RECT && d.call.rgba == colour && std::fabs(d.call.width - draw::pxToX(5)) < 1e-6f &&
            std::fabs(d.call.height - draw::pxToY(5)) < 1e-6f)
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
    const float x = globals::globals().menuX + theme::theme().padding + 4.0f / 1920;
    std::string text;
    for (const Drawn& d : calls)
        if (d.call.kind == SIM_DRAW_TEXT && d.call.rgba == theme::theme().textDim && d.call.align == 0 &&
            std::fabs(d.call.x - x) < 1e-6f) {
            if (!text.empty()) text += ' ';
            text += d.text;
        }
    return text;
}

class Badges : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch::waitUntilWritten(globals::iniPath()));
        if (scratch::onDiskExists(globals::iniPath())) iniBefore = scratch::onDisk(globals::iniPath());
        globalsBefore = globals::globals();
        // A built-in theme: the holiday one's decorations draw small squares of their own.
        globals::globals().accent = 0;
        input_support::settle();
        draw::setWindowSize(1920, 1080);
        badges::resetBadgesState();
        slots::slots().saveSettings = [this] { savedSeen.push_back(badges::seenToText()); };
    }
    void TearDown() override {
        slots::slots().saveSettings = {};
        if (navigation::menuOpen()) navigation::closeMenu();
        frames(10);
        for (int id : pages_) {
            menu::Menu& page = *menu::pageAt(id);
            page.builder = {};
            page.rows.clear();
            page.newIn = nullptr;
            page.newInside = nullptr;
        }
        globals::globals() = globalsBefore;
        badges::resetBadgesState();
        scratch::waitUntilWritten(globals::iniPath());
        if (iniBefore) scratch::put(globals::iniPath(), *iniBefore);
    }

    // What the menu handed the settings saver each time it asked for a save.
    std::vector<std::string> savedSeen;

    int addPage(const char* title, const char* id, std::function<void(menu::Menu&)> builder = {}) {
        const int page = menu::newPage(title, id);
        menu::pageAt(page)->builder = std::move(builder);
        pages_.push_back(page);
        return page;
    }

    // The menu open on the page, its rows built, fully faded in.
    void openOn(int page) {
        if (!navigation::menuOpen()) navigation::openMenu();
        navigation::openPage(page);
        frame();
    }

    std::vector<int> pages_;
    std::optional<std::string> iniBefore;
    globals::Globals globalsBefore;
};

TEST(BadgeVersions, TheBaseVersionIsTheMinorVersionWithPatchZero) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.11.1-alpha", "0.11.0"}, {"0.11.1", "0.11.0"}, {"1.2.3.4", "1.2.0"},
        {"1.2-beta", "1.2.0"},      {"1.2", "1.2.0"},     {"7", "7.0"},
    };
    for (const auto& [version, base] : cases) EXPECT_EQ(badges::baseVersionOf(version), base) << version;
    EXPECT_EQ(badges::baseVersion(), "0.11.0");
}

TEST_F(Badges, OnlyPatchZeroAndOneOfTheRunningMinorVersionAreNew) {
    const std::pair<const char*, bool> cases[] = {
        {"0.11.0", true},  {"0.11.1", true},   {"0.11.01", true}, {"0.11.2", false},  {"0.11.10", false},
        {"0.11.x", false}, {"0.11.1a", false}, {"0.10.0", false}, {"0.11.", false},   {"0.11.-1", false},
        {"0.11. 1", false}, {"0.1.1", false},  {"", false},       {"0.11.99999999999999999999", false},
    };
    for (const auto& [tag, isNew] : cases) EXPECT_EQ(badges::isNewTag(tag), isNew) << tag;
    EXPECT_FALSE(badges::isNewTag(nullptr));
}

TEST_F(Badges, RowsAndPagesAreSeenByTheHashOfTheirKeys) {
    const int weapons = addPage("Weapons", "weapons", [](menu::Menu& m) {
        m.addToggle("Infinite Ammo", nullptr, "", {}).setNewIn("0.11.0");
        m.addAction("Refill", "", {}).setKey("").setNewIn("0.11.1");
    });
    const int untitled = addPage("Odd Page", "");
    menu::buildPage(weapons);
    const menu::Row& ammo = menu::pageAt(weapons)->rows[0];
    const menu::Row& refill = menu::pageAt(weapons)->rows[1];
    EXPECT_EQ(badges::rowSeenHash(weapons, ammo), fnv("weapons|Infinite Ammo"));
    EXPECT_EQ(badges::rowSeenHash(weapons, refill), fnv("weapons|Refill"));  // no key: its label
    EXPECT_EQ(badges::pageSeenHash(weapons), fnv("page|weapons"));
    EXPECT_EQ(badges::pageSeenHash(untitled), fnv("page|Odd Page"));
    EXPECT_EQ(badges::dismissHash(1), fnv("all|0.11.1"));

    EXPECT_TRUE(badges::rowIsNew(weapons, ammo));
    EXPECT_EQ(badges::countNew(), 2);
    badges::markSeen(fnv("weapons|Infinite Ammo"));
    EXPECT_TRUE(badges::seenChanged());
    EXPECT_FALSE(badges::rowIsNew(weapons, ammo));
    EXPECT_TRUE(badges::rowIsNew(weapons, refill));
    EXPECT_EQ(badges::countNew(), 1);  // a change of the set is counted again at once
}

TEST_F(Badges, TheSeenTextRoundTripsAndAnotherMinorVersionForgets) {
    EXPECT_EQ(badges::seenToText(), "0.11.0:");
    badges::markSeen(1);
    badges::markSeen(0xDEADBEEF);
    const std::string text = badges::seenToText();
    EXPECT_TRUE(text == "0.11.0:00000001,deadbeef" || text == "0.11.0:deadbeef,00000001") << text;

    badges::seenFromText("");
    EXPECT_FALSE(badges::isSeen(1));
    badges::seenFromText(text);
    EXPECT_TRUE(badges::isSeen(1));
    EXPECT_TRUE(badges::isSeen(0xDEADBEEF));
    EXPECT_EQ(badges::seenToText().size(), text.size());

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
        badges::seenFromText(c.stored);
        size_t pieces = badges::seenToText().size() - std::string("0.11.0:").size();
        EXPECT_EQ(pieces, c.seen.empty() ? 0 : c.seen.size() * 9 - 1) << c.stored;
        for (uint32_t hash : c.seen) EXPECT_TRUE(badges::isSeen(hash)) << c.stored << " " << hash;
    }
}

TEST_F(Badges, MarkAllSeenDismissesTheWholeVersionEvenForLaterPages) {
    const int page = addPage("Tools", "badges_tools", [](menu::Menu& m) {
        m.addAction("Old", "", {});
        m.addAction("Fresh", "", {}).setNewIn("0.11.0");
    });
    menu::pageAt(page)->newIn = "0.11.1";
    menu::buildPage(page);
    EXPECT_EQ(badges::countNew(), 2);
    badges::clearSeenChanged();
    badges::markAllSeen();
    EXPECT_TRUE(badges::seenChanged());
    EXPECT_EQ(badges::countNew(), 0);
    EXPECT_TRUE(badges::isSeen(badges::pageSeenHash(page)));
    EXPECT_TRUE(badges::isSeen(badges::dismissHash(0)));

    const int later = addPage("Addon", "badges_addon");
    menu::pageAt(later)->newIn = "0.11.1";
    EXPECT_FALSE(badges::isNewTag("0.11.1"));
    EXPECT_FALSE(badges::pageIsNew(later));
    EXPECT_FALSE(badges::isSeen(badges::pageSeenHash(later)));

    // The dismissal is stored in the set itself, so it comes back with the saved text.
    const std::string text = badges::seenToText();
    badges::seenFromText("");
    EXPECT_TRUE(badges::pageIsNew(later));
    badges::seenFromText(text);
    EXPECT_FALSE(badges::pageIsNew(later));
}

TEST_F(Badges, LinksCarryTheDotWithoutLoopingThroughEachOther) {
    const int tagged = addPage("Tagged", "badges_tagged", [](menu::Menu& m) { m.addAction("Plain", "", {}); });
    menu::pageAt(tagged)->newIn = "0.11.0";
    menu::buildPage(tagged);
    int a = -1, b = -1;
    a = addPage("A", "badges_a", [&b](menu::Menu& m) { m.addLink("To B", b, "", {}); });
    b = addPage("B", "badges_b", [&a](menu::Menu& m) { m.addLink("To A", a, "", {}); });
    menu::buildPage(a);
    menu::buildPage(b);
    const int hub = addPage("Hub", "badges_hub", [tagged, a](menu::Menu& m) {
        m.addLink("Tagged", tagged, "", {});
        m.addLink("Loop", a, "", {});
    });
    menu::buildPage(hub);

    EXPECT_TRUE(badges::pageHasNew(hub));      // its link leads to a page that is itself new
    EXPECT_FALSE(badges::pageHasNew(tagged));  // which holds no new row
    EXPECT_FALSE(badges::pageHasNew(a));
    EXPECT_FALSE(badges::pageHasNew(b));

    // A page not built yet answers by its newInside tag.
    const int unbuilt = addPage("Later", "badges_unbuilt", [](menu::Menu& m) { m.addAction("X", "", {}); });
    menu::pageAt(unbuilt)->newInside = "0.11.1";
    EXPECT_TRUE(badges::pageHasNew(unbuilt));

    badges::markSeen(badges::pageSeenHash(tagged));
    EXPECT_FALSE(badges::pageHasNew(hub));  // the change of the set empties the cache
}

TEST_F(Badges, TheMenuDrawsTheBadgeTheDotAndTheDescriptionNote) {
    const int inner = addPage("Inner", "badges_inner", [](menu::Menu& m) { m.addAction("Deep", "", {}).setNewIn("0.11.1"); });
    const int tagged = addPage("Tagged", "badges_tagged2", [](menu::Menu& m) { m.addAction("Plain", "", {}); });
    menu::pageAt(tagged)->newIn = "0.11.0";
    const int page = addPage("Drawn", "badges_drawn", [inner, tagged](menu::Menu& m) {
        m.addAction("Fresh", "Does it.", {}).setNewIn("0.11.0");
        m.addLink("Holds New", inner, "", {});
        m.addLink("Is New", tagged, "", {});
        m.addAction("Old", "", {});
    });
    menu::buildPage(inner);
    openOn(page);
    const uint32_t colour = theme::theme().badgeNew != 0 ? theme::theme().badgeNew : theme::theme().accent;

    std::vector<Drawn> calls = menuFrame();
    EXPECT_EQ(textsOf(calls, "NEW").size(), 2u);  // the new row and the link to a new page
    EXPECT_EQ(dotsIn(calls, colour), 1);          // the link to a page holding a new row
    EXPECT_EQ(descriptionIn(calls), "New in 0.11.0. Does it.");

    globals::globals().newTags = false;
    calls = menuFrame();
    EXPECT_EQ(textsOf(calls, "NEW").size(), 0u);
    EXPECT_EQ(dotsIn(calls, colour), 0);
    EXPECT_EQ(descriptionIn(calls), "Does it.");
}

TEST_F(Badges, RestingOnANewRowMarksItSeenAndTheSetIsSaved) {
    const int page = addPage("Dwell", "badges_dwell", [](menu::Menu& m) {
        m.addAction("Fresh", "", {}).setNewIn("0.11.0");
        m.addAction("Other", "", {}).setNewIn("0.11.0");
    });
    openOn(page);
    const uint32_t fresh = fnv("badges_dwell|Fresh"), other = fnv("badges_dwell|Other");
    frames(static_cast<int>(0.55 / kStep));
    EXPECT_FALSE(badges::isSeen(fresh));
    frames(static_cast<int>(0.1 / kStep));
    EXPECT_TRUE(badges::isSeen(fresh));
    EXPECT_FALSE(badges::isSeen(other));

    // Open, the set is written at most every 5 s.
    int waited = 0;
    while (badges::seenChanged() && waited < static_cast<int>(5.2 / kStep)) {
        frame();
        ++waited;
    }
    EXPECT_FALSE(badges::seenChanged());
    ASSERT_EQ(savedSeen.size(), 1u);
    EXPECT_NE(savedSeen[0].find(hex8(fresh)), std::string::npos) << savedSeen[0];
    input_support::press(VK_DOWN);
    input_support::release(VK_DOWN);
    frames(static_cast<int>(0.7 / kStep));
    EXPECT_TRUE(badges::isSeen(other));
    EXPECT_TRUE(badges::seenChanged());  // the last write was less than 5 s ago
    EXPECT_EQ(savedSeen.size(), 1u);

    // Closing writes at once.
    navigation::closeMenu();
    frame();
    EXPECT_FALSE(badges::seenChanged());
    ASSERT_EQ(savedSeen.size(), 2u);
    EXPECT_EQ(savedSeen[1].rfind("0.11.0:", 0), 0u) << savedSeen[1];
    EXPECT_NE(savedSeen[1].find(hex8(fresh)), std::string::npos) << savedSeen[1];
    EXPECT_NE(savedSeen[1].find(hex8(other)), std::string::npos) << savedSeen[1];
}

// The page Enter opens is seen at once and the seen set written the frame after: the frame that builds
// a page and draws it the first time writes no file of its own.
TEST_F(Badges, APageOpenedIsSeenAtOnceAndTheSetWrittenTheFrameAfter) {
    const int fresh = addPage("Fresh Page", "badges_fresh_page");
    menu::pageAt(fresh)->newIn = "0.11.0";
    const int hub = addPage("Hub", "badges_hub", [fresh](menu::Menu& m) { m.addLink("Fresh Page", fresh, "", {}); });
    openOn(hub);
    frames(static_cast<int>(5.2 / kStep));  // past the 5 s between writes
    savedSeen.clear();
    input_support::press(VK_RETURN);
    input_support::release(VK_RETURN);
    frame();
    EXPECT_EQ(navigation::currentPage(), fresh);
    EXPECT_TRUE(badges::isSeen(fnv("page|badges_fresh_page")));
    EXPECT_TRUE(savedSeen.empty());
    frame();
    ASSERT_EQ(savedSeen.size(), 1u);
    EXPECT_NE(savedSeen[0].find(hex8(fnv("page|badges_fresh_page"))), std::string::npos) << savedSeen[0];
}

TEST_F(Badges, UsingANewRowOfThePageOnScreenMarksItSeen) {
    int value = 0;
    const int page = addPage("Use", "badges_use", [&value](menu::Menu& m) {
        m.addAction("Run", "", {}).setNewIn("0.11.0");
        m.addInt("Step", &value, 0, 5, 1, nullptr, "", {}).setNewIn("0.11.1");
        m.addAction("Bound", "", {}).setNewIn("0.11.0");
    });
    const int other = addPage("Elsewhere", "badges_elsewhere", [](menu::Menu& m) { m.addAction("Go", "", {}); });
    openOn(page);
    menu::pageAt(page)->rows[0].activate();
    menu::pageAt(page)->rows[1].adjust(+1);
    EXPECT_TRUE(badges::isSeen(fnv("badges_use|Run")));
    EXPECT_TRUE(badges::isSeen(fnv("badges_use|Step")));

    // A row run by a key binding while another page is on screen was not looked at.
    navigation::openPage(other);
    EXPECT_TRUE(navigation::runBoundRow(page, 2));
    EXPECT_FALSE(badges::isSeen(fnv("badges_use|Bound")));
}

TEST_F(Badges, WithTheSwitchOffNothingCountsButPagesAreStillMarkedSeen) {
    const int page = addPage("Quiet", "badges_quiet", [](menu::Menu& m) { m.addAction("Fresh", "", {}).setNewIn("0.11.0"); });
    menu::pageAt(page)->newIn = "0.11.0";
    menu::buildPage(page);
    EXPECT_EQ(badges::countNew(), 2);
    globals::globals().newTags = false;
    EXPECT_EQ(badges::countNew(), 0);
    EXPECT_FALSE(badges::pageIsNew(page));
    EXPECT_FALSE(badges::rowIsNew(page, menu::pageAt(page)->rows[0]));

    openOn(page);
    EXPECT_TRUE(badges::isSeen(badges::pageSeenHash(page)));
    menu::pageAt(page)->rows[0].activate();
    EXPECT_TRUE(badges::isSeen(fnv("badges_quiet|Fresh")));
}

}  // namespace
