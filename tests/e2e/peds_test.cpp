// The peds pages in the real plug-in, driven with keys and rows found by their labels: a catalog
// model become from Choose a Model and the story character brought back, exactly as before, with
// Restore Original Character; a story character whose ped the game hands out only after 30 polls
// become from Story Characters; a ped spawned 3 m ahead facing the player and deleted again;
// a typed key; Despawn Previous; rejected models and the two ways into the catalog; the Restore
// Character Key picked and cleared on its row; and the body become fighting like Jason, by the
// switch on While You're a Model, with its Check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kLucia = 0xD058819F;
constexpr ModelKey kLuciaModel = 0x00B1B1B1B1B1B1B1ULL;
// The key the test's catalog line gives a_m_y_cop_01.
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr ModelKey kSergeant = 0x000000000C0FFEE4ULL;
constexpr uint64_t kMarkMission = 0xF7D1A79123E63D77ULL;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ULL;
constexpr uint64_t kRecordPed = 0x9351E011CE38F58EULL;
constexpr uint64_t kBringIn = 0x88668B8DF3523C56ULL;
constexpr float kPi = 3.1415927f;
// The test's own catalog: made-up entries, none of them the game's data.
constexpr char kCatalog[] =
    "# the peds test's catalog\n"
    "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n"
    "Police|a_f_y_cop_test|0x000000000C0FFEE4|name=Sergeant\n"
    "Animals/Birds/Sky|a_c_gull_test|0x000000000C0FFEE2|name=Gull\n"
    "Ghosts|a_m_y_ghost_test|0x000000000C0FFEE3|name=Ghost\n";
// The ped the game's model check asks about first (player_story000_00's key): the check runs once the
// game answers it.
constexpr ModelKey kPedCalibration = 0x6B13B6B43F959856ULL;
constexpr ModelKey kGull = 0x000000000C0FFEE2ULL;

const keypress::Keyboard kKeys = session::keyboard();

struct Body {
    Entity ped;
    ModelKey model = 0;
    Vec3 at{};
    float heading = 0;
    int health = 0;
    bool visible = false;
    bool frozen = false;
};

Body bodyOf(const Entity& ped) {
    Body b;
    b.ped = ped;
    b.model = sim_entityModel(ped);
    sim_entityPosition(ped, &b.at);
    b.heading = sim_entityHeading(ped);
    b.health = sim_entityHealth(ped);
    b.visible = sim_entityVisible(ped) != 0;
    b.frozen = sim_entityFrozen(ped) != 0;
    return b;
}

std::wstring folder;
Entity jason;

// The player is Jason in his own ped, the catalog the test's, its models in the game.
void start(const char* name, const char* settings = "") {
    folder = session::prepare(name, settings);
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    jason = session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    sim_addModel(kSergeant, SIM_PED, 0, 3);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

std::vector<Entity> livePeds() {
    std::vector<Entity> all(256);
    all.resize(static_cast<size_t>(sim_liveEntities(all.data(), 256)));
    std::erase_if(all, [](const Entity& e) { return sim_entityType(e) != SIM_PED; });
    return all;
}

// The one ped of the world that isn't among those.
Entity newPed(const std::vector<Entity>& before) {
    for (const Entity& e : livePeds())
        if (std::find(before.begin(), before.end(), e) == before.end()) return e;
    return Entity{};
}

std::string stateFile() { return session::readFile(folder, L"mods\\Quorvane\\state.ini"); }

TEST(Peds, BecomeACatalogModelAndComeBackExactlyAsBefore) {
    start("peds-become");
    const Body before = bodyOf(jason);
    session::openPage({"Player", "Model Changer", "Choose a Model", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("You are now Officer"));
    const Entity body = sim_playerPed();
    EXPECT_FALSE(body == jason);
    EXPECT_EQ(sim_entityModel(body), kCop);
    EXPECT_FALSE(sim_entityVisible(jason)) << "Jason is kept hidden";
    EXPECT_GE(session::logCount("model change: now 0x000000000C0FFEE1"), 1);
    // The way back is kept for a reload.
    const std::string away = stateFile();
    EXPECT_NE(away.find("away=1"), std::string::npos) << away;
    EXPECT_NE(away.find("original_ped=" + session::handleText(jason)), std::string::npos) << away;

    keypress::tap(kKeys, VK_BACK, 2);
    EXPECT_EQ(session::drawnValue("Current Model"), "Officer");
    EXPECT_EQ(session::drawnValue("While You're a Model"), "story on hold");
    session::choose("Restore Original Character");
    ASSERT_TRUE(waitForNotification("You're yourself again"));
    EXPECT_EQ(session::notified("Restoring your character..."), 1);
    EXPECT_TRUE(sim_playerPed() == jason);
    const Body after = bodyOf(jason);
    EXPECT_EQ(after.model, before.model);
    EXPECT_EQ(after.health, before.health);
    EXPECT_TRUE(after.visible);
    EXPECT_FALSE(after.frozen);
    EXPECT_FALSE(sim_entityExists(body)) << "the made body is gone";
    EXPECT_GE(session::logCount("restore: you're story character 0x072B3FF4 again (the ped kept hidden)"), 1);
    EXPECT_NE(stateFile().find("away=0"), std::string::npos);
    sim_runFrames(10);
    EXPECT_EQ(session::drawnValue("While You're a Model"), "-");
    // Nothing left to do: it says so.
    session::choose("Restore Original Character");
    EXPECT_TRUE(waitForNotification("You're already your own character"));
}

// Lucia's ped comes 90 frames after the game is asked: some 30 polls of 50 ms.
TEST(Peds, BecomeAStoryCharacterWhosePedComesLate) {
    start("peds-story", "experimental=1\n");
    sim_addModel(kLuciaModel, SIM_PED, 0, 3);
    sim_setStoryModels(kLucia, kLuciaModel, 0);
    sim_setStoryBringIn(kLucia, 90, nullptr, 1);
    const uint64_t polls = sim_nativeCallsOf(kRecordPed);
    session::openPage({"Player", "Model Changer", "Story Characters"});
    session::choose("Become Lucia");
    ASSERT_TRUE(waitForNotification("You are now Lucia"));
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kLuciaModel);
    EXPECT_GE(sim_nativeCallsOf(kRecordPed) - polls, 30u);
    EXPECT_EQ(sim_nativeCallsOf(kBringIn), 1u);
    // A character the game never hands out, after some 3 s of asking.
    sim_setStoryBringIn(kLucia, -1, nullptr, 1);
    sim_setStoryPed(kLucia, Entity{});
    const uint64_t asked = sim_frameIndex();
    session::choose("Spawn Lucia");
    ASSERT_TRUE(waitForNotification("Lucia isn't available at this point of the story"));
    EXPECT_GE(sim_frameIndex() - asked, 170u);
    EXPECT_LE(sim_frameIndex() - asked, 240u);
    session::choose("Become Chester");
    EXPECT_TRUE(waitForNotification("Chester isn't available at this point of the story"));
}

TEST(Peds, SpawnAPedAheadFacingThePlayerAndDeleteIt) {
    start("peds-spawn");
    const Body player = bodyOf(jason);
    const std::vector<Entity> before = livePeds();
    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("Spawned Officer"));
    const Entity ped = newPed(before);
    ASSERT_TRUE(sim_entityExists(ped));
    const Body made = bodyOf(ped);
    EXPECT_EQ(made.model, kCop);
    EXPECT_NEAR(made.at.x, player.at.x - 3.0f * std::sin(player.heading), 0.01f);
    EXPECT_NEAR(made.at.y, player.at.y + 3.0f * std::cos(player.heading), 0.01f);
    EXPECT_NEAR(made.at.z, player.at.z, 0.01f);
    EXPECT_NEAR(made.heading, player.heading + kPi, 0.001f);
    EXPECT_EQ(session::lastNativeArgs(kMarkMission), (std::vector<uint64_t>{ped.w0, ped.w1, 1, 1}));
    EXPECT_EQ(session::lastNativeArgs(kSetHeading),
              (std::vector<uint64_t>{ped.w0, ped.w1, session::floatWords(player.heading + kPi, 0)}));
    EXPECT_EQ(session::logCount("ped spawn \"Officer\": key 0x000000000C0FFEE1 loaded 1 ped 1"), 1);

    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::goToRow(kKeys, "Delete Last Spawned") ? session::drawnValue("Delete Last Spawned") : "",
              "Officer");
    EXPECT_EQ(session::drawnValue("Delete All Spawned"), "1");
    session::choose("Delete Last Spawned");
    sim_runFrames(2);
    EXPECT_FALSE(sim_entityExists(ped));
    EXPECT_EQ(session::notified("Deleted Officer"), 1);
    EXPECT_EQ(session::drawnValue("Delete Last Spawned"), "");
}

TEST(Peds, DespawnPreviousDeletesTheOneBefore) {
    start("peds-despawn");
    session::openPage({"Spawner", "Ped Spawner"});
    session::choose("Despawn Previous");
    EXPECT_EQ(session::drawnValue("Despawn Previous"), "ON");
    const int peds = sim_entityCount(SIM_PED);
    for (int nth = 1; nth <= 2; ++nth) {
        session::choose("Police");
        session::choose("Officer");
        for (int frame = 0; frame < 10 * kFramesPerSecond && session::notified("Spawned Officer") < nth; ++frame)
            sim_runFrames(1);
        keypress::tap(kKeys, VK_BACK);
    }
    EXPECT_EQ(session::notified("Spawned Officer"), 2);
    EXPECT_EQ(sim_entityCount(SIM_PED), peds + 1) << "the first one went when the second came";
    EXPECT_EQ(session::drawnValue("Delete All Spawned"), "1");
}

// A typed 64-bit key spawns its model, named as typed.
TEST(Peds, SpawnByATypedKey) {
    start("peds-typed");
    const std::vector<Entity> before = livePeds();
    session::openPage({"Spawner", "Ped Spawner"});
    session::choose("Spawn by Model Name...");
    session::typeAndConfirm("0x000000000C0FFEE1");
    ASSERT_TRUE(waitForNotification("Spawned 0x000000000C0FFEE1"));
    EXPECT_EQ(sim_entityModel(newPed(before)), kCop);
}

// The game rejects the ghost: its category is left out of Choose a Model until Show Rejected Models
// is on, and then its row is unavailable. The Animals reached from the Ped Spawner spawn, those
// reached from Choose a Model become.
TEST(Peds, RejectedModelsAndTheTwoWaysIntoTheCatalog) {
    start("peds-catalog");
    sim_addModel(kPedCalibration, SIM_PED, 0, 0);
    sim_addModel(kGull, SIM_PED, 0, 3);
    sim_runFrames(10);
    session::openPage({"Player", "Model Changer", "Choose a Model"});
    // The row shortens the value to its room.
    EXPECT_EQ(session::drawnValue("Models Checked").rfind("3 accepted / 4 checked / 4 ", 0), 0u);
    EXPECT_EQ(session::drawnRows("Ghosts"), 0);
    EXPECT_EQ(session::drawnValue("Police"), "2");
    EXPECT_EQ(session::drawnValue("Animals"), "1");
    session::choose("Show Rejected Models");
    sim_runFrames(2);
    EXPECT_EQ(session::drawnRows("Ghosts"), 1);
    session::choose("Ghosts");
    ASSERT_TRUE(session::goToRow(kKeys, "Ghost"));
    EXPECT_NE(session::drawnText().find("REJECTED by this game build"), std::string::npos);
    EXPECT_GE(session::drawnCount("N/A"), 1);
    keypress::tap(kKeys, VK_BACK);
    session::follow({"Animals", "Birds"});
    ASSERT_TRUE(session::goToRow(kKeys, "Gull"));
    EXPECT_NE(session::drawnText().find("Become this ped. Model \"a_c_gull_test\""), std::string::npos);
    // Back past Animals, Choose a Model, Model Changer and Player to the main menu.
    keypress::tap(kKeys, VK_BACK, 5);
    session::follow({"Spawner", "Ped Spawner", "Animals", "Birds"});
    ASSERT_TRUE(session::goToRow(kKeys, "Gull"));
    EXPECT_NE(session::drawnText().find("Spawn this ped. Model \"a_c_gull_test\""), std::string::npos);
}

// The key for Restore Original Character is the hotkey editing's row on While You're a Model.
TEST(Peds, TheRestoreCharacterKeyIsPickedAndClearedOnItsRow) {
    start("peds-key");
    session::openPage({"Player", "Model Changer", "While You're a Model"});
    ASSERT_TRUE(session::goToRow(kKeys, "Restore Character Key"));
    EXPECT_EQ(session::drawnValue("Restore Character Key"), "-");
    keypress::tap(kKeys, VK_RETURN);
    keypress::tap(kKeys, VK_F10);
    sim_runFrames(5);
    EXPECT_EQ(session::drawnValue("Restore Character Key"), "F10");
    keypress::tap(kKeys, VK_RIGHT);
    sim_runFrames(5);
    EXPECT_EQ(session::drawnValue("Restore Character Key"), "-");
}

// Fight Like Your Character (on at start) gives the body become Jason's personality and brawling
// style; the Check then finds them his. Switched off, the next body stays as the game made it.
TEST(Peds, TheBodyBecomeFightsLikeYourCharacterByItsSwitch) {
    start("peds-as-player");
    const uint32_t personality = sim_pedPersonality(jason);
    const uint32_t style = sim_pedBrawlingStyle(jason);
    session::openPage({"Player", "Model Changer", "Choose a Model", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("You are now Officer"));
    const Entity officer = sim_playerPed();
    EXPECT_EQ(sim_pedPersonality(officer), personality);
    EXPECT_EQ(sim_pedBrawlingStyle(officer), style);
    EXPECT_EQ(session::logCount("as player: new ped "), 1);

    keypress::tap(kKeys, VK_BACK, 2);
    session::choose("While You're a Model");
    session::choose("Check");
    sim_runFrames(5);
    const std::vector<std::string> shown = session::notifications();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
        return text.starts_with("side yours, moves yours, personality yours, max health ");
    })) << "the Check's answer";
    EXPECT_EQ(session::logCount("as player check: "), 1);

    session::choose("Fight Like Your Character");
    keypress::tap(kKeys, VK_BACK);
    for (const char* row : {"Choose a Model", "Police", "Sergeant"}) session::choose(row);
    ASSERT_TRUE(waitForNotification("You are now Sergeant"));
    const Entity sergeant = sim_playerPed();
    EXPECT_FALSE(sergeant == officer);
    EXPECT_NE(sim_pedPersonality(sergeant), personality) << "the sergeant's own, the game's";
    EXPECT_EQ(session::logCount("as player: new ped "), 1) << "nothing applied, nothing logged";
}

}  // namespace
