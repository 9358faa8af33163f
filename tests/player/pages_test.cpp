/*
 * Builds the player pages and checks their order, links, row keys and remember settings, then
 * activates some rows and compares the game with how it was before. The page tree is made once and
 * shared, so tests call playerPage() first and then find pages by id or by their offset from the
 * first one. built() rebuilds a page before its rows are read, because the rows depend on which
 * pages and handed rows are registered at that moment. The tests that activate rows work on the
 * simulator's one player ped, so they start by resetting the effects record.
 */
#include "player/pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/entities.h"
#include "player/effects.h"
#include "player/movement.h"
#include "player/player.h"
#include "sim.h"
#include "ui/menu.h"

namespace {

constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;

// The page tree once for the whole executable: page ids are handed out only once.
int playerPage() {
    // A function-local static is initialised on the first call alone, so whichever test runs first
    // builds the tree and the others get the same id.
    static const int page = player::buildPages();
    return page;
}

menu::Menu& built(int page) {
    // Returns the live page, not a copy, so rows found in it may move or vanish if the page is
    // built again.
    menu::buildPage(page);
    return *menu::pageAt(page);
}

// Gives the first row with that key, or null. The pointer leads into the page's own rows, so
// callers that go on to activate a row take a copy of it.
const menu::Row* rowOf(menu::Menu& page, const char* key) {
    for (const menu::Row& row : page.rows)
        if (row.key == key) return &row;
    return nullptr;
}

// Gives the first page with that id, or -1. The Cash & Bank page has an empty id and cannot be
// found this way; its test uses the offset from the first page.
int pageWithId(const char* id) {
    for (int page = 0; page < menu::pageCount(); ++page)
        if (menu::pageAt(page)->id == id) return page;
    return -1;
}

TEST(PlayerPages, ThePagesComeInOrderAndTheSubPagesAreRememberedWithThePlayerPage) {
    const int first = playerPage();
    const struct {
        const char* id;
        const char* rememberId;
    } pages[] = {{"player", ""},
                 {"", ""},  // Cash & Bank
                 {"wanted", ""},
                 {"heat", ""},
                 {"player_abilities", "player"},
                 {"player_movement", "player"},
                 {"player_first_person", "player"},
                 {"jason_lucia", "player"},
                 {"criminal_profile", ""},
                 {"relationship", ""}};
    // Relies on buildPages handing out ten ids in a row, starting with the one it returns.
    for (int i = 0; i < static_cast<int>(std::size(pages)); ++i) {
        EXPECT_EQ(menu::pageAt(first + i)->id, pages[i].id);
        EXPECT_EQ(menu::pageAt(first + i)->rememberId, pages[i].rememberId) << pages[i].id;
    }
    // The rows another folder hands for the Player page (the camera's First Person link) come in after
    // the links by key to pages not registered here (Wardrobe, Model Changer, Animations).
    menu::addRowsTo("player", [](menu::Menu& page) { page.addInfo("Handed Row", "", {}); });
    std::vector<std::string> keys;
    // This build comes before the Wardrobe and Animations pages exist, so their links must be
    // absent. The expected list holds only as long as nothing has registered them earlier in the
    // run.
    for (const menu::Row& row : built(first).rows) keys.push_back(row.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"God Mode", "Heal & Restore Vitals", "Wanted Level",
                                              "Health & Abilities", "Movement", "Handed Row", "Cash & Bank",
                                              "Jason & Lucia"}));
    // Registering a page with the right id is enough: the next build of the Player page links to
    // it, with no change to that page. Model Changer is not registered, so its link stays out of
    // the second list too.
    const int wardrobe = menu::newPage("Wardrobe", "wardrobe");
    const int animations = menu::newPage("Animations", "animations");
    keys.clear();
    std::vector<int> targets;
    for (const menu::Row& row : built(first).rows) {
        keys.push_back(row.key);
        targets.push_back(row.targetPage);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"God Mode", "Heal & Restore Vitals", "Wanted Level",
                                              "Health & Abilities", "Movement", "Wardrobe", "Animations",
                                              "Handed Row", "Cash & Bank", "Jason & Lucia"}));
    // Indexes 5 and 6 are the two new links, after the five rows from God Mode to Movement. Their
    // targets must be the ids just handed out.
    EXPECT_EQ(targets[5], wardrobe);
    EXPECT_EQ(targets[6], animations);
}

// The Heat page is new and left out of Remember Options; the Wanted Level page links it last, and
// the Jason & Lucia page links the two records' pages before Bring Other Protagonist.
TEST(PlayerPages, TheHeatAndRecordsPagesSitWhereTheirLinksAre) {
    playerPage();
    const int heat = pageWithId("heat");
    ASSERT_NE(heat, -1);
    EXPECT_STREQ(menu::pageAt(heat)->newIn, "0.11.0");
    EXPECT_FALSE(menu::pageAt(heat)->remembered);
    std::vector<std::string> keys;
    for (const menu::Row& row : built(heat).rows) keys.push_back(row.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Heat Level", "Clear Heat", "Clear Identification", "Clothing Icon",
                                              "Appearance Icon", "Vehicle Icon"}));
    const menu::Menu& wanted = built(pageWithId("wanted"));
    // Guards the back() calls below, which are undefined on an empty list.
    ASSERT_FALSE(wanted.rows.empty());
    EXPECT_EQ(wanted.rows.back().key, "Heat");
    EXPECT_EQ(wanted.rows.back().targetPage, heat);
    const menu::Menu& jasonLucia = built(pageWithId("jason_lucia"));
    // The count is asserted first because the rows are then read by index.
    ASSERT_EQ(jasonLucia.rows.size(), 3u);
    EXPECT_EQ(jasonLucia.rows[0].targetPage, pageWithId("criminal_profile"));
    EXPECT_EQ(jasonLucia.rows[1].targetPage, pageWithId("relationship"));
    EXPECT_EQ(jasonLucia.rows[2].key, "Bring Other Protagonist");
}

TEST(PlayerPages, FreezePlayerIsNotRememberedAndPoliceIgnoreYouIsKeptUnderPlayer) {
    playerPage();
    const menu::Row* freeze = rowOf(built(pageWithId("player_movement")), "Freeze Player");
    ASSERT_NE(freeze, nullptr);
    EXPECT_FALSE(freeze->remembered);
    const menu::Row* police = rowOf(built(pageWithId("wanted")), "Police Ignore You");
    ASSERT_NE(police, nullptr);
    // The Wanted Level page has no remember id of its own, so this row names the page it is kept
    // under. A row without such a name holds null here.
    ASSERT_NE(police->rememberPage, nullptr);
    EXPECT_STREQ(police->rememberPage, "player");
}

TEST(PlayerPages, AnEffectToggleUndoesItsSwitchOnceWhenItGoesOff) {
    playerPage();
    *effects::effects() = effects::Effects{};
    menu::Menu& movement = built(pageWithId("player_movement"));
    const menu::Row* freeze = rowOf(movement, "Freeze Player");
    ASSERT_NE(freeze, nullptr);
    // A copy stays usable whatever happens to the page's rows while the toggle runs.
    menu::Row row = *freeze;
    row.activate();
    EXPECT_EQ(effects::effects()->freezePlayer, 1);
    // Read between the two presses, so the count covers the switch-off alone: exactly one freeze
    // call, after which the ped must be free.
    const uint64_t calls = sim_nativeCallsOf(kFreeze);
    row.activate();
    EXPECT_EQ(effects::effects()->freezePlayer, 0);
    EXPECT_EQ(sim_nativeCallsOf(kFreeze), calls + 1);
    SimVitals vitals{};
    sim_pedVitals(sim_playerPed(), &vitals);
    EXPECT_EQ(vitals.frozen, 0);
}

// The rows hand the record as it was to the switch-off, so what they turned on in the game goes
// with them: a row whose toggle undoes nothing leaves the game changed.
TEST(PlayerPages, TheIgnoreAndSuperJumpRowsLeaveTheGameAsItWasOnceOff) {
    playerPage();
    *effects::effects() = effects::Effects{};
    player::resetPlayerState();
    movement::resetMovementState();
    const Entity ped = sim_playerPed();
    const auto ignored = [ped] {
        SimVitals vitals{};
        sim_pedVitals(ped, &vitals);
        return vitals.everyoneIgnores;
    };
    const auto protection = [ped] {
        SimBodyState body{};
        sim_bodyState(ped, &body);
        return body.flags & (SIM_INVINCIBLE | SIM_NO_RAGDOLL);
    };
    // Compared with the values found here instead of zero, so the test asks just that the rows put
    // back what they met.
    const int32_t ignoredBefore = ignored();
    const uint32_t protectionBefore = protection();
    Vec3 at{};
    sim_entityPosition(ped, &at);

    // Copied because the rows are pressed twice, with a tick and other pages built in between.
    menu::Row everyone = *rowOf(built(pageWithId("player_abilities")), "Everyone Ignores You");
    menu::Row jump = *rowOf(built(pageWithId("player_movement")), "Super Jump");
    everyone.activate();
    jump.activate();
    // The jump has to be under way when the tick runs, or Super Jump would have nothing to arm on.
    sim_pedJump(ped);
    // The toggles record what is wanted and the tick carries it out. One tick must do both jobs,
    // and the two asserts below make sure that there is something to undo.
    player::tick(100.0, natives::player::playerPed());
    ASSERT_EQ(ignored(), 1);
    ASSERT_TRUE(movement::superJumpState().armed);
    everyone.activate();
    jump.activate();
    EXPECT_EQ(ignored(), ignoredBefore);
    EXPECT_EQ(protection(), protectionBefore);

    // The jump pressed above ends on the ground, where the player stood.
    sim_setPedKinematic(ped, 1);
    sim_runFrames(120);
    sim_setPedKinematic(ped, 0);
    sim_setEntityPosition(ped, &at);
    player::resetPlayerState();
    movement::resetMovementState();
}

}  // namespace

namespace {

// On the build it binds to, the rows that change money through the game's code are experimental;
// Set BuckMe is never available.
TEST(PlayerPages, TheCashAndBankRowsAreExperimentalHereAndSetBuckMeNever) {
    const int first = playerPage();
    // Cash & Bank is the second page of the tree, directly after the Player page.
    menu::Menu& cash = built(first + 1);
    EXPECT_EQ(cash.title, "Cash & Bank");
    std::vector<std::string> keys;
    for (const menu::Row& row : cash.rows) {
        keys.push_back(row.key);
        // Expected per row: one key is unavailable and every other row is experimental, so a new
        // row added as fully available fails here by name.
        const menu::Availability expected =
            row.key == "Set BuckMe" ? menu::Availability::Unavailable : menu::Availability::Experimental;
        EXPECT_EQ(row.availability, expected) << row.key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Cash", "Cash Amount", "Add Cash", "Set Cash", "Lock Cash", "BuckMe",
                                              "BuckMe Amount", "Add BuckMe", "Lock BuckMe", "Set BuckMe"}));
    const menu::Row* add = rowOf(cash, "Add Cash");
    ASSERT_NE(add, nullptr);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix; the sentence checked next may stand anywhere.
    EXPECT_EQ(add->description.rfind("Pays the Cash Amount to the character you control", 0), 0u) << add->description;
    EXPECT_NE(add->description.find(" The Cash row above shows the new amount at once"), std::string::npos);
}

}  // namespace
