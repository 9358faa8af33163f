// Learning a model's looks in the real plug-in: saving a person whose cap no key or catalog row names
// learns the looks of their model on a hidden, frozen, invincible stand-in 25 m below the player,
// writes them into look_items.ini and saves the person in the look that holds the cap; the stand-in
// is gone afterwards, and when the copy goes away in the middle of learning, the next copy deletes it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/hash.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
// The key of the name a_m_y_cop_01.
constexpr ModelKey kCop = 0x762EFBF9A9A19573ULL;
constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
constexpr uint64_t kInvincible = 0x3BD903475A3C78C9ULL;
constexpr uint64_t kCollision = 0xF6BAC47309907DF6ULL;
constexpr uint64_t kMissionMark = 0xF7D1A79123E63D77ULL;
// Made-up items and look keys (none of the game's data), in categories of the game's names.
constexpr uint32_t kTee = 0x7E570010;
constexpr uint32_t kCap = 0x0BAD0001;
constexpr uint32_t kVest = 0x0BAD0002;
constexpr uint32_t kBoots = 0x0BAD0003;
const uint32_t kTops = util::joaat("tshirts");
const uint32_t kHats = util::joaat("hats");
const uint32_t kFeet = util::joaat("shoes");
constexpr uint32_t kLooks[] = {0x1C0B0001, 0x1C0B0002};
constexpr char kCatalog[] = "# the learned looks test's catalog\nPolice|a_m_y_cop_01|0x762EFBF9A9A19573|name=Officer\n";
const wchar_t* const kLookFile = L"mods\\Quorvane\\look_items.ini";

std::wstring folder;
Entity officer;

bool waitFor(bool (*done)(), int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && !done(); ++frame) sim_runFrames(1);
    return done();
}

// The officer's model with two looks whose files the game has in: look 0 the cap and boots, look 1
// a vest; the officer 4 m in front of the player in a tee of its own key and the cap.
void start(const char* name) {
    folder = session::prepare(name, "");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    sim_setModelLooks(kCop, 0xF11ED0C3, kLooks, 2);
    for (uint32_t look : kLooks) sim_addMetapedItem(look, 0, 3, 0);
    const int ready[] = {0, 1};
    sim_setModelLooksReady(kCop, ready, 2);
    const SimPedPiece look0[] = {{kHats, kCap, 0, 0, 0}, {kFeet, kBoots, 0, 0, 0}};
    const SimPedPiece look1[] = {{kTops, kVest, 0, 0, 0}};
    sim_setLookPieces(kLooks[0], look0, 2);
    sim_setLookPieces(kLooks[1], look1, 1);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    Vec3 at{};
    sim_entityPosition(sim_playerPed(), &at);
    const float heading = sim_entityHeading(sim_playerPed());
    at.x -= 4 * std::sin(heading);
    at.y += 4 * std::cos(heading);
    officer = sim_addEntity(SIM_PED, kCop, &at, 0);
    const SimPedPiece pieces[] = {{kTops, kTee, 0, 0, 1}, {kHats, kCap, 0, 0, 0}};
    sim_setPedPieces(officer, pieces, 2);
}

// The officer's model's ped that isn't the officer: the stand-in while it lives.
Entity standIn() {
    for (const Entity& ped : session::pedsOf({kCop}))
        if (!(ped == officer)) return ped;
    return Entity{};
}

bool standInFrozen() {
    const Entity ped = standIn();
    return ped != Entity{} && sim_entityFrozen(ped);
}

TEST(LookItems, SavingAPersonLearnsTheLooksOfTheirModelOnAHiddenStandIn) {
    start("look-items-learn");
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitFor(standInFrozen));
    const Entity ped = standIn();
    EXPECT_EQ(session::notified("Officer: learning its model's looks (once, a few seconds)..."), 1);
    EXPECT_FALSE(sim_entityVisible(ped));
    Vec3 player{}, hidden{};
    sim_entityPosition(sim_playerPed(), &player);
    sim_entityPosition(ped, &hidden);
    EXPECT_FLOAT_EQ(hidden.z, player.z - 25);
    EXPECT_EQ(session::lastNativeArgs(kFreeze), (std::vector<uint64_t>{ped.w0, ped.w1, 1}));
    EXPECT_EQ(session::lastNativeArgs(kInvincible), (std::vector<uint64_t>{ped.w0, ped.w1, 1}));
    EXPECT_EQ(session::lastNativeArgs(kCollision), (std::vector<uint64_t>{ped.w0, ped.w1, 0, 0, 0}));
    EXPECT_EQ(session::lastNativeArgs(kMissionMark), (std::vector<uint64_t>{ped.w0, ped.w1, 1, 1}));

    ASSERT_TRUE(waitFor([] { return !session::notifications().empty() &&
                                    session::notifications().back().rfind("Saved NPC 1: ", 0) == 0; }));
    EXPECT_EQ(session::notifications().back(), "Saved NPC 1: Officer in look 0");
    EXPECT_TRUE(standIn() == Entity{}) << "the stand-in is gone";
    EXPECT_EQ(session::logCount("saved npc: learned 2 of 2 loaded looks of Officer in "), 1);
    EXPECT_EQ(session::logCount("saved npc 1: Officer wears  look 0 (1 of 1 pieces)"), 1);
    const std::string file = session::readFile(folder, kLookFile);
    EXPECT_NE(file.find("\n762EFBF9A9A19573.0=0BAD0001,0BAD0003\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\n762EFBF9A9A19573.1=0BAD0002\n"), std::string::npos) << file;

    // A model learned once isn't learned again while the copy is loaded.
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitFor([] { return session::notifications().back().rfind("Saved NPC 2: ", 0) == 0; }));
    EXPECT_EQ(session::notified("Officer: learning its model's looks (once, a few seconds)..."), 1);
    sim_unloadAllPlugins();
}

TEST(LookItems, AStandInThatACopyGoneInTheMiddleLeftIsDeletedByTheNext) {
    start("look-items-unload");
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitFor(standInFrozen));
    const Entity ped = standIn();
    ASSERT_EQ(sim_unloadAllPlugins(), 1);
    EXPECT_TRUE(sim_entityExists(ped)) << "the copy went before it could delete it";
    EXPECT_NE(session::readFile(folder, L"mods\\Quorvane\\state.ini").find("look_learning_ped=" + session::thisGameRun() +
                                                                           " " + session::handleText(ped)),
              std::string::npos);

    sim_clearTranscript();
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    EXPECT_FALSE(sim_entityExists(ped));
    EXPECT_EQ(session::logCount("saved npc: deleted the ped a copy before made to learn looks"), 1);
    EXPECT_NE(session::readFile(folder, L"mods\\Quorvane\\state.ini").find("look_learning_ped=\n"), std::string::npos);
    EXPECT_TRUE(sim_entityExists(officer));
    sim_unloadAllPlugins();
}

}  // namespace
