// The World pages in the real plug-in, driven with keys: Clear Area keeping the player, the story
// character and the player's cars and removing the rest; a riot of one ped; Turn Everything Off and
// Unload leaving nothing frozen, armed or held; Reveal Map's two presses and its job handing the frame
// back as it goes; the Mission page's Force Mission Fail and its two rows without a native.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kJason = 0x072B3FF4;
constexpr ModelKey kJasonModel = 0x00E5E5E5E5E5E5E5ULL;
constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;
constexpr uint64_t kClearArea = 0x15882A4EC477D569ULL;
constexpr uint64_t kTaskCombatPed = 0xF8453B7B0E991B7BULL;
constexpr uint64_t kLockTasks = 0x9268240B607556B2ULL;
constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
constexpr uint64_t kVehicleDensity = 0x03D84ECC9F9C8B14ULL;
constexpr uint64_t kSetTimeScale = 0xAF7AB7A9697D509FULL;
constexpr int kRevealPoints = 573 * 733;
constexpr int kPointsBetweenLooks = 64;

// Each tap through the sim, two frames after it.
const keypress::Keyboard kKeys = session::keyboard();

std::wstring start(const char* name) {
    const std::wstring folder = session::prepare(name);
    EXPECT_NE(session::start(folder), nullptr);
    return folder;
}

Vec3 besidePlayer(float dx) {
    Vec3 at{};
    sim_entityPosition(sim_playerPed(), &at);
    at.x += dx;
    at.y += 3.0f;
    return at;
}

Entity add(int type, float dx) {
    const Vec3 at = besidePlayer(dx);
    const Entity entity = sim_addEntity(type, type == SIM_PED ? kPedModel : kCarModel, &at, 0.0f);
    sim_setPopulationType(entity, 4);
    return entity;
}

// From the closed menu to a page, row by row.
void follow(std::initializer_list<const char*> rows) { session::openPage(rows); }

bool lastWordsAre(uint64_t hash, const Entity& entity, uint64_t value) {
    const std::vector<uint64_t> words = session::lastNativeArgs(hash);
    return words.size() >= 3 && words[0] == entity.w0 && words[1] == entity.w1 && words[2] == value;
}

// The player plays another ped while Jason's own, taken over from an earlier copy in this run of the
// game, waits hidden under the player: the story character's ped Clear Area must keep.
TEST(World, ClearAreaKeepsThePlayerTheStoryCharacterAndThePlayersCarsAndRemovesTheRest) {
    const std::wstring folder = session::prepare("world-clear");
    const Vec3 at{10, 10, 30, 0};
    const Entity jason = sim_addEntity(SIM_PED, kJasonModel, &at, 0);
    sim_setStoryPed(kJason, jason);
    sim_setEntityVisible(jason, 0);
    session::writeFile(folder, L"mods\\Quorvane\\state.ini",
                       "# Quorvane runtime state\naway=1\noriginal_char=072B3FF4\noriginal_ped=" +
                           session::handleText(jason) + "\noriginal_session=" + session::thisGameRun() + "\n");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(120);
    ASSERT_EQ(session::logCount("restore state: away from story character 0x072B3FF4 (this run of the game)"), 1);

    // On foot beside the car the player left.
    const Entity player = sim_playerPed();
    const Entity ownCar = add(SIM_VEHICLE, 6.0f);
    sim_setPlayersLastVehicle(ownCar);
    const Entity walker = add(SIM_PED, 9.0f);
    const Entity car = add(SIM_VEHICLE, 12.0f);
    const Entity driver = add(SIM_PED, 12.0f);
    sim_setPedInVehicle(driver, car, -1);
    follow({"World", "Clear Area", "Clear Area"});
    EXPECT_EQ(session::notified("Cleared 50 m: 2 peds, 1 vehicles, kept 2 (yours or story mission)"), 1);
    EXPECT_EQ(session::logCount("world: clear 50 m (Everything): 2 peds, 1 vehicles removed, 2 kept, game clear on"),
              1);
    EXPECT_EQ(session::logCount("world: clear 50 m found "), 1);
    EXPECT_EQ(sim_nativeCallsOf(kClearArea), 1u);
    const std::vector<uint64_t> clearWords = session::lastNativeArgs(kClearArea);
    ASSERT_EQ(clearWords.size(), 4u);
    EXPECT_EQ(clearWords[2], session::floatWords(50.0f, 0.0f)) << "the radius";
    EXPECT_EQ(clearWords[3], 0x0B5C0583u) << "the game's own clear's flags";
    EXPECT_TRUE(sim_entityExists(player));
    EXPECT_TRUE(sim_entityExists(jason));
    EXPECT_TRUE(sim_entityExists(ownCar));
    EXPECT_FALSE(sim_entityExists(walker));
    EXPECT_FALSE(sim_entityExists(car));
    EXPECT_FALSE(sim_entityExists(driver));

    // In the car with a friend, Peds only.
    sim_setPedInVehicle(player, ownCar, -1);
    const Entity friendly = add(SIM_PED, 6.0f);
    sim_setPedInVehicle(friendly, ownCar, 0);
    const Entity another = add(SIM_PED, 9.0f);
    const Entity parked = add(SIM_VEHICLE, 14.0f);
    keypress::tap(kKeys, VK_DOWN, 2);
    keypress::tap(kKeys, VK_RIGHT);
    ASSERT_EQ(session::centredValue("Clear What"), "Peds");
    session::choose(kKeys, "Clear Area");
    EXPECT_EQ(session::notified("Cleared 50 m: 1 peds, kept 2 (yours or story mission)"), 1);
    EXPECT_EQ(sim_nativeCallsOf(kClearArea), 1u) << "the game's own clear is only for Everything";
    EXPECT_TRUE(sim_entityExists(ownCar));
    EXPECT_TRUE(sim_entityExists(friendly));
    EXPECT_TRUE(sim_entityExists(jason));
    EXPECT_TRUE(sim_entityExists(parked));
    EXPECT_FALSE(sim_entityExists(another));
}

TEST(World, ARiotOfOnePedArmsItAndGivesItNobodyToFight) {
    start("world-riot");
    const Entity ped = add(SIM_PED, 8.0f);
    follow({"World", "Riot Mode"});
    ASSERT_EQ(session::drawnValue("Riot Mode"), "ON");
    sim_runFrames(5 * kFramesPerSecond);
    EXPECT_EQ(sim_pedWeaponCollectionCount(ped), 1) << "armed once, however many passes";
    EXPECT_TRUE(lastWordsAre(kLockTasks, ped, 1));
    EXPECT_EQ(sim_nativeCallsOf(kTaskCombatPed), 0u);
    SimBodyState state{};
    sim_bodyState(ped, &state);
    EXPECT_EQ(state.combatTarget, Entity{});
    session::choose(kKeys, "Riot Mode");
    EXPECT_TRUE(lastWordsAre(kLockTasks, ped, 0));
    EXPECT_TRUE(lastWordsAre(kClearTasksInVehicle, ped, 0));
}

// Freeze, Riot, Gravity, Traffic Density None and No Random Police on, then switched off by the menu.
TEST(World, TurnEverythingOffAndUnloadLeaveNothingFrozenArmedOrHeld) {
    struct Case {
        const char* what;
        std::vector<const char*> rows;
        const char* notification;
    };
    const Case cases[] = {
        {"Turn Everything Off", {"Settings", "Turn Everything Off"}, "All Quorvane effects off"},
        {"Unload", {"Settings", "Advanced", "Unload Quorvane"}, "Quorvane unloaded"},
    };
    for (const Case& c : cases) {
        start("world-off");
        const Entity ped = add(SIM_PED, 8.0f);
        // A mission's car: Traffic Density None's clearing spares it, Freeze doesn't.
        const Entity car = add(SIM_VEHICLE, 12.0f);
        sim_setPopulationType(car, 7);
        follow({"World", "Freeze Traffic & Peds", "Riot Mode"});
        session::goToRow(kKeys, "Gravity");
        keypress::tap(kKeys, VK_RIGHT);
        ASSERT_EQ(session::centredValue("Gravity"), "Low") << c.what;
        session::choose(kKeys, "Traffic & Peds");
        session::goToRow(kKeys, "Traffic Density");
        keypress::tap(kKeys, VK_LEFT, 4);
        ASSERT_EQ(session::centredValue("Traffic Density"), "None") << c.what;
        session::choose(kKeys, "No Random Police");
        sim_runFrames(3 * kFramesPerSecond);
        SimWorldEffects effects{};
        sim_worldEffects(&effects);
        ASSERT_TRUE(sim_entityFrozen(ped) && sim_entityFrozen(car)) << c.what;
        ASSERT_EQ(sim_pedWeaponCollectionCount(ped), 1) << c.what;
        ASSERT_EQ(effects.gravity, 1) << c.what;
        ASSERT_EQ(effects.randomPolice, 0) << c.what;
        ASSERT_EQ(effects.randomTrains, 0) << c.what;

        keypress::tap(kKeys, VK_BACK, 2);
        for (const char* row : c.rows) session::choose(kKeys, row);
        EXPECT_EQ(session::notified(c.notification), 1) << c.what;
        EXPECT_FALSE(sim_entityFrozen(ped)) << c.what;
        EXPECT_FALSE(sim_entityFrozen(car)) << c.what;
        EXPECT_TRUE(lastWordsAre(kLockTasks, ped, 0)) << c.what;
        EXPECT_TRUE(lastWordsAre(kClearTasksInVehicle, ped, 0)) << c.what;
        sim_worldEffects(&effects);
        EXPECT_EQ(effects.gravity, 0) << c.what;
        EXPECT_EQ(effects.randomPolice, 1) << c.what;
        EXPECT_EQ(effects.randomTrains, 1) << c.what;
        EXPECT_EQ(effects.randomBoats, 1) << c.what;
        EXPECT_EQ(effects.timeScale, 1.0f) << c.what;
        EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), 0u) << c.what << ": the speed was never changed";
        const uint64_t densityCalls = sim_nativeCallsOf(kVehicleDensity);
        const uint64_t freezeCalls = sim_nativeCallsOf(kFreeze);
        sim_runFrames(3 * kFramesPerSecond);
        EXPECT_EQ(sim_nativeCallsOf(kVehicleDensity), densityCalls) << c.what << ": the densities are the game's";
        EXPECT_EQ(sim_nativeCallsOf(kFreeze), freezeCalls) << c.what;
        EXPECT_FALSE(sim_entityFrozen(ped)) << c.what;
    }
}

float lastTimeScale() {
    const std::vector<uint64_t> words = session::lastNativeArgs(kSetTimeScale);
    float value = 0;
    if (!words.empty()) std::memcpy(&value, &words[0], sizeof value);
    return value;
}

// The game speed is sent every frame while it differs from 1.0, and 1.0 once when it comes back,
// whether the row brings it back or Turn Everything Off does.
TEST(World, TheGameSpeedIsHeldAndSentBackOnce) {
    start("world-speed");
    follow({"World", "Time & Weather"});
    session::goToRow(kKeys, "Game Speed");
    keypress::tap(kKeys, VK_LEFT);
    ASSERT_EQ(session::centredValue("Game Speed"), "0.95x");
    uint64_t calls = sim_nativeCallsOf(kSetTimeScale);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), calls + kFramesPerSecond);
    EXPECT_NEAR(lastTimeScale(), 0.95f, 1e-6f);
    keypress::tap(kKeys, VK_RIGHT);
    calls = sim_nativeCallsOf(kSetTimeScale);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), calls) << "1.0 went once, on the frame of the change";
    EXPECT_EQ(lastTimeScale(), 1.0f);

    keypress::tap(kKeys, VK_LEFT, 2);
    ASSERT_EQ(session::centredValue("Game Speed"), "0.90x");
    keypress::tap(kKeys, VK_BACK, 2);
    session::choose(kKeys, "Settings");
    session::goToRow(kKeys, "Turn Everything Off");
    calls = sim_nativeCallsOf(kSetTimeScale);
    keypress::tap(kKeys, VK_RETURN);
    const uint64_t afterOff = sim_nativeCallsOf(kSetTimeScale);
    EXPECT_EQ(afterOff, calls + 1) << "1.0 once, on the frame of the switch-off";
    EXPECT_EQ(lastTimeScale(), 1.0f);
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), afterOff);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.timeScale, 1.0f);
}

int revealedPoints() {
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    return effects.revealedPoints;
}

// A second press more than 4 s after the first only asks again; one within 4 s reveals the map in a
// worker job that gives the frame back after a look at the clock every 64 points.
TEST(World, RevealMapWantsTwoPressesAndRevealsOverManyFrames) {
    start("world-reveal");
    const char* prompt = "Press Reveal Map again to clear the fog from the whole map. It can't be undone";
    follow({"World", "Reveal Map"});
    EXPECT_EQ(session::notified(prompt), 1);
    sim_runFrames(5 * kFramesPerSecond);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified(prompt), 2);
    EXPECT_EQ(revealedPoints(), 0);

    sim_runFrames(kFramesPerSecond);
    sim_tapKey(VK_RETURN);
    // The points each frame revealed, from the frame that reads the press on.
    std::vector<int> perFrame;
    int seen = 0;
    for (int frame = 0; frame < 60 * kFramesPerSecond && session::notified("Map revealed: open the pause map") == 0;
         ++frame) {
        if (frame == 3) sim_tapKey(VK_RETURN);
        sim_runFrames(1);
        const int now = revealedPoints();
        if (now > seen) perFrame.push_back(now - seen);
        seen = now;
    }
    EXPECT_EQ(session::notified("Revealing the map..."), 1);
    EXPECT_EQ(session::notified("Already revealing the map: give it a few seconds"), 1);
    ASSERT_EQ(session::notified("Map revealed: open the pause map"), 1);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.revealedPoints, kRevealPoints);
    EXPECT_EQ(effects.revealsFinished, 1);
    ASSERT_GT(perFrame.size(), 1u);
    for (size_t i = 0; i + 1 < perFrame.size(); ++i)
        EXPECT_EQ(perFrame[i] % kPointsBetweenLooks, 0) << "frame " << i << " of the reveal";
    const std::string logged = "world: reveal map: 420009 points over 14300 x 18300 m in ";
    const std::string frames = " (" + std::to_string(perFrame.size() - 1) + " frames)";
    int matching = 0;
    for (const std::string& line : session::logLines())
        matching += line.find(logged) != std::string::npos && line.find(frames) != std::string::npos;
    EXPECT_EQ(matching, 1) << "the log counts the frames it gave back";
}

bool invincible(const Entity& ped) {
    SimBodyState state{};
    sim_bodyState(ped, &state);
    return (state.flags & SIM_INVINCIBLE) != 0;
}

// Force Mission Fail asks first, then gets the player wasted with God Mode switched off; the two rows
// no native of this build can do are marked so and only say it.
TEST(World, ForceMissionFailWastesThePlayerOnTheSecondPressAndTheOtherRowsAreNotAvailable) {
    start("world-mission");
    const Entity ped = sim_playerPed();
    follow({"Player", "God Mode"});
    ASSERT_TRUE(invincible(ped));
    keypress::tap(kKeys, VK_BACK);
    session::choose(kKeys, "Mission");
    int notAvailable = 0;
    for (int i = 0; i < sim_drawCount(); ++i)
        notAvailable += sim_draw(i)->kind == SIM_DRAW_TEXT && std::string(sim_draw(i)->text) == "N/A";
    EXPECT_EQ(notAvailable, 2) << "the two rows without a native";
    session::choose(kKeys, "Abort Mission Directly");
    session::choose(kKeys, "Skip to Next Checkpoint");
    EXPECT_EQ(session::notified("Abort Mission Directly: not available in this game build"), 1);
    EXPECT_EQ(session::notified("Skip to Next Checkpoint: not available in this game build"), 1);
    session::choose(kKeys, "Force Mission Fail (Wasted)");
    EXPECT_EQ(session::notified("Press Force Mission Fail again within 3 s to confirm"), 1);
    EXPECT_EQ(sim_entityHealth(ped), 200);
    EXPECT_TRUE(invincible(ped));
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(sim_entityHealth(ped), 0);
    EXPECT_FALSE(invincible(ped));
    EXPECT_EQ(session::notified("Press Force Mission Fail again within 3 s to confirm"), 1);
}

}  // namespace
