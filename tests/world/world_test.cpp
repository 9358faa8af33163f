/*
 * Drives the world step against a simulated game, one frame at a time, and judges it by what
 * reached that game: how often a native was called, the last arguments it got, and the state of
 * entities and world effects afterwards. Switches, game speed, rioter and frozen lists are
 * process-wide, so the fixture resets them around each test, and tests that loop over cases call
 * SetUp again between cases. A test sets switches, lets frames pass through ticks, then compares
 * call counts, because many rules here are about how often something is sent. The last tests go
 * through the job queue instead, where plain simulator frames carry the work forward.
 */
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/jobs.h"
#include "core/hash.h"
#include "game/natives.h"
#include "game/natives/clock.h"
#include "game/natives/entity.h"
#include "game/natives/world.h"
#include "game/nearby.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "player/service.h"
#include "sim.h"
#include "world/game_speed.h"
#include "world/mission.h"
#include "world/reveal_map.h"

namespace {

constexpr uint64_t kSetTimeScale = natives::clock::kSetTimeScale;
constexpr uint64_t kTaskCombatPed = 0xF8453B7B0E991B7BULL;
constexpr ModelKey kPedModel = 0x00A1A1A1A1A1A1A1ULL;
constexpr ModelKey kCarModel = 0x00B2B2B2B2B2B2B2ULL;

// Native arguments travel as 64-bit words with a float's bits in the low half, so the upper half
// is dropped and the rest copied bit for bit: 0x3F000000 gives 0.5. A numeric cast would turn the
// bit pattern into a huge number instead.
float floatOf(uint64_t word) {
    const uint32_t bits = static_cast<uint32_t>(word);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float lastTimeScale() {
    // Starts at 0 so that, if no argument is copied out, the result is 0.0, which matches none of
    // the speeds the tests expect.
    uint64_t word = 0;
    sim_lastNativeArgs(kSetTimeScale, &word, 1);
    return floatOf(word);
}

struct World : ::testing::Test {
    // Runs before each test and again by hand inside tests with several cases. A module whose
    // state a test changes needs its reset here, or one case would start with the switches and
    // timers of the case before.
    void SetUp() override {
        sim_resetGame();
        world::resetState();
        game_speed::resetGameSpeed();
        mission::resetMissionState();
        reveal_map::resetRevealState();
        spawning::resetSpawningState();
        natives::resetNativesState();
        nearby::resetNearbyState();
        player::resetPlayerState();
        sim_runFrames(1);
    }
    // The speed and the switches outlive the fixture, so they are put back for whatever test runs
    // next in the same process.
    void TearDown() override {
        world::resetState();
        game_speed::resetGameSpeed();
        *effects::effects() = effects::Effects{};
        // SetUp has no reset for the slots, so a guard callback installed by a test is dropped
        // here.
        game::slots() = game::Slots{};
    }
    // An ambient ped or vehicle dx metres along from the player.
    Entity add(int type, float dx) {
        Vec3 at{};
        sim_entityPosition(sim_playerPed(), &at);
        at.x += dx;
        // The sideways 3 m keep an entity off the player's own spot even when dx is 0. Real
        // distance is therefore slightly more than dx: 9 gives about 9.5 m.
        at.y += 3.0f;
        const Entity entity = sim_addEntity(type, type == SIM_PED ? kPedModel : kCarModel, &at, 0.0f);
        sim_setPopulationType(entity, 4);
        return entity;
    }
    // Frames of the world step, as the UI script runs it.
    void ticks(int frames) {
        // The frame runs first and the time is read afterwards, on each pass, so the step sees the
        // clock as that frame left it. Reading the time once before the loop would stop the timed
        // switches from coming due.
        for (int i = 0; i < frames; ++i) {
            sim_runFrames(1);
            world::tick(util::nowSeconds(), sim_playerPed());
        }
    }
};

// The counts separate holding from restoring: ten frames at 0.5 send ten calls, while the next ten
// at 1.0005 add just one, taking the total to 11. That one call carries exactly 1.0, not the
// 1.0005 that was set.
TEST_F(World, HoldsTheGameSpeedEveryFrameAndSendsNormalBackOnce) {
    ticks(10);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), 0u) << "nothing while the speed is normal";
    game_speed::gameSpeed() = 0.5f;
    ticks(10);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), 10u);
    EXPECT_EQ(lastTimeScale(), 0.5f);
    game_speed::gameSpeed() = 1.0005f;
    ticks(10);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), 11u) << "within 0.001 of 1.0 counts as normal";
    EXPECT_EQ(lastTimeScale(), 1.0f);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.timeScale, 1.0f);
}

// Sets both kinds of value, switches that act on the game and choices that only shape how a switch
// acts, then checks that allOff resets the first kind and keeps the second.
TEST_F(World, AllOffPutsTheGameBackAndLeavesTheChoicesThatStay) {
    world::Switches& s = world::switches();
    s.traffic = world::kDensityNone;
    s.peds = 1;
    s.noRandomPolice = true;
    s.gravity = 2;
    s.pedsFlee = true;
    s.keepAreaClear = true;
    s.riotIncludesYou = true;
    s.spareStoryMissions = false;
    s.clearRadius = 3;
    s.clearWhat = world::kVehicles;
    game_speed::gameSpeed() = 0.25f;
    ticks(5);
    natives::world::setGravityLevel(2);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    // Trains stop because traffic is None, and random police because of its own switch.
    EXPECT_EQ(effects.randomTrains, 0);
    EXPECT_EQ(effects.randomPolice, 0);
    // The five ticks at 0.25 have already sent the speed, so allOff is measured against this
    // count.
    const uint64_t speedCalls = sim_nativeCallsOf(kSetTimeScale);
    world::allOff();
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), speedCalls + 1);
    EXPECT_EQ(lastTimeScale(), 1.0f);
    EXPECT_EQ(game_speed::gameSpeed(), 1.0f);
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.timeScale, 1.0f);
    EXPECT_EQ(effects.gravity, 0);
    EXPECT_EQ(effects.randomPolice, 1);
    EXPECT_EQ(effects.randomTrains, 1);
    EXPECT_EQ(effects.randomBoats, 1);
    EXPECT_EQ(s.traffic, world::kDensityNormal);
    EXPECT_EQ(s.peds, world::kDensityNormal);
    EXPECT_FALSE(s.noRandomPolice || s.pedsFlee || s.keepAreaClear || s.riot || s.freeze);
    EXPECT_EQ(s.gravity, 0);
    // These four were moved away from their reset values above, so finding them unchanged shows
    // that allOff left them alone.
    EXPECT_TRUE(s.riotIncludesYou);
    EXPECT_FALSE(s.spareStoryMissions);
    EXPECT_EQ(s.clearRadius, 3);
    EXPECT_EQ(s.clearWhat, world::kVehicles);
    // Taken after allOff, so that any density call allOff makes itself is not counted against the
    // idle frames that follow.
    const uint64_t densityCalls = sim_nativeCallsOf(natives::world::kVehicleDensity);
    ticks(5);
    EXPECT_EQ(sim_nativeCallsOf(kSetTimeScale), speedCalls + 1) << "normal is sent once";
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kVehicleDensity), densityCalls);
    // All five calls come from the ticks before allOff; the five frames after it add none.
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kPedsFleeFrom), 5u);
}

// Compares the total number of native calls rather than one hash, so a restore sent needlessly for
// any feature fails the test.
TEST_F(World, AllOffSendsNothingForWhatWasNeverChanged) {
    ticks(3);
    const uint64_t before = sim_nativeCallCount();
    world::allOff();
    EXPECT_EQ(sim_nativeCallCount(), before);
}

// The switch holds an index, not a multiplier: traffic 1 must arrive as 0.25 and peds 6 as 2.0,
// each on all three natives of its group.
TEST_F(World, TheDensitiesAreHeldEveryFrameWithTheirMultiplier) {
    world::switches().traffic = 1;
    world::switches().peds = 6;
    ticks(4);
    for (const uint64_t hash : {natives::world::kVehicleDensity, natives::world::kRandomVehicleDensity,
                                natives::world::kParkedVehicleDensity}) {
        EXPECT_EQ(sim_nativeCallsOf(hash), 4u);
        uint64_t word = 0;
        sim_lastNativeArgs(hash, &word, 1);
        EXPECT_EQ(floatOf(word), 0.25f);
    }
    for (const uint64_t hash : {natives::world::kPedDensity, natives::world::kAmbientPedDensity,
                                natives::world::kScenarioPedDensity}) {
        uint64_t word = 0;
        sim_lastNativeArgs(hash, &word, 1);
        EXPECT_EQ(floatOf(word), 2.0f);
    }
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRandomTrains), 0u) << "trains only go with None";
}

// A density of None clears within 100 m every second, unless Keep Area Clear (50 m here) does the clearing.
TEST_F(World, ADensityOfNoneClearsAroundThePlayerUnlessKeepAreaClearIsOn) {
    for (const bool keepAreaClear : {false, true}) {
        SetUp();
        Vec3 at{};
        sim_entityPosition(sim_playerPed(), &at);
        // 70 m lies between the two radii: inside the 100 m of the density clearing and outside
        // the 50 m of Keep Area Clear. Which of them ran therefore decides whether the ped
        // survives.
        at.x += 70.0f;
        const Entity ped = sim_addEntity(SIM_PED, 0x00A1A1A1A1A1A1A1ULL, &at, 0.0f);
        world::switches().peds = world::kDensityNone;
        world::switches().keepAreaClear = keepAreaClear;
        // Seventy frames are a little over a second at 60 a second, enough for a clearing that
        // repeats every second to come round.
        ticks(70);
        EXPECT_EQ(sim_entityExists(ped) != 0, keepAreaClear) << "Keep Area Clear " << keepAreaClear;
    }
}

// Which density is None says what the clearing takes: the traffic the cars, the pedestrians the
// people on foot, both everything; Normal for both clears nothing.
TEST_F(World, TheDensityClearingTakesWhatTheNoneDensityStandsFor) {
    struct Case {
        int traffic, peds;
        bool walkerStays, carStays;
    };
    const Case cases[] = {{world::kDensityNone, world::kDensityNormal, true, false},
                          {world::kDensityNormal, world::kDensityNone, false, true},
                          {world::kDensityNone, world::kDensityNone, false, false},
                          {world::kDensityNormal, world::kDensityNormal, true, true}};
    for (const Case& c : cases) {
        SetUp();
        const Entity walker = add(SIM_PED, 9.0f);
        const Entity car = add(SIM_VEHICLE, 30.0f);
        world::switches().traffic = c.traffic;
        world::switches().peds = c.peds;
        // Two frames are enough because the first clearing doesn't wait out a full interval.
        ticks(2);
        EXPECT_EQ(sim_entityExists(walker) != 0, c.walkerStays) << c.traffic << "/" << c.peds;
        EXPECT_EQ(sim_entityExists(car) != 0, c.carStays) << c.traffic << "/" << c.peds;
    }
}

// The first press only brings a notification; the second, which would start the reveal, reports
// the lacking native without calling it.
TEST_F(World, RevealMapSaysSoWhenTheGameLacksItsNative) {
    sim_setNativeAvailable(natives::world::kRevealMapPoint, 0);
    sim_clearTranscript();
    reveal_map::revealMap();
    reveal_map::revealMap();
    // Made available again before the assertions, since a failing ASSERT leaves the test at once
    // and would skip this line.
    sim_setNativeAvailable(natives::world::kRevealMapPoint, 1);
    ASSERT_EQ(sim_notificationCount(), 2);
    EXPECT_STREQ(sim_notification(1), "Reveal Map: this game build doesn't have the native it needs");
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRevealMapPoint), 0u);
}

// A press that comes too late counts as a new first press. After 1.0 s the player dies and one
// prompt was shown; after 3.5 s the player lives and there are two.
TEST_F(World, ForceMissionFailWantsASecondPressWithinThreeSeconds) {
    struct Case {
        const char* what;
        double secondPressAfter;
        bool wasted;
    };
    for (const Case& c : {Case{"soon after", 1.0, true}, Case{"too late", 3.5, false}}) {
        SetUp();
        // Turned on so the confirmed press has to switch it off for the player to die; an
        // unconfirmed press must leave it on.
        effects::effects()->godMode = 1;
        sim_clearTranscript();
        mission::forceMissionFail();
        EXPECT_EQ(sim_entityHealth(sim_playerPed()), 200) << c.what;
        sim_advanceClock(c.secondPressAfter);
        mission::forceMissionFail();
        EXPECT_EQ(sim_entityHealth(sim_playerPed()) == 0, c.wasted) << c.what;
        EXPECT_EQ(effects::effects()->godMode == 0, c.wasted) << c.what;
        int prompts = 0;
        for (int i = 0; i < sim_notificationCount(); ++i)
            prompts += std::string(sim_notification(i)) == "Press Force Mission Fail again within 3 s to confirm";
        EXPECT_EQ(prompts, c.wasted ? 1 : 2) << c.what;
    }
}

// The player, whoever rides with the player and the peds seated in a car stay free; the car a
// stranger drives freezes, and nothing is frozen twice however many rescans find it.
TEST_F(World, FreezeHoldsWhatIsAroundButNeitherThePlayerNorTheRidersNorPeopleInCars) {
    const Entity playerCar = add(SIM_VEHICLE, 0.0f);
    sim_setPedInVehicle(sim_playerPed(), playerCar, -1);
    const Entity passenger = add(SIM_PED, 0.0f);
    sim_setPedInVehicle(passenger, playerCar, 0);
    const Entity walker = add(SIM_PED, 9.0f);
    const Entity car = add(SIM_VEHICLE, 12.0f);
    const Entity driver = add(SIM_PED, 12.0f);
    sim_setPedInVehicle(driver, car, -1);
    // Far enough away to be outside the freeze range, so it must stay free.
    const Entity beyond = add(SIM_PED, 90.0f);
    world::switches().freeze = true;
    ticks(1);
    EXPECT_TRUE(sim_entityFrozen(walker));
    EXPECT_TRUE(sim_entityFrozen(car));
    for (const Entity& free : {sim_playerPed(), playerCar, passenger, driver, beyond})
        EXPECT_FALSE(sim_entityFrozen(free)) << free.w0;
    const uint64_t freezes = sim_nativeCallsOf(natives::entity::kFreeze);
    // The walker and the stranger's car, one call each.
    EXPECT_EQ(freezes, 2u);
    // At 60 frames a second this is 2.5 s, time for rescans to meet the same entities again.
    ticks(150);
    EXPECT_EQ(sim_nativeCallsOf(natives::entity::kFreeze), freezes) << "each entity is frozen once";
    world::unfreezeAll();
    EXPECT_FALSE(sim_entityFrozen(walker));
    EXPECT_FALSE(sim_entityFrozen(car));
    EXPECT_TRUE(world::frozenList().empty());
}

// The first 24 peds around form the crowd: each is armed once with the cheat loadouts taken in turn
// and set on another rioter, and on the player only with Riot Includes You.
TEST_F(World, ARiotArmsACrowdOfAtMost24AndSetsThemOnEachOther) {
    const char* loadouts[] = {"LOADOUT_CHEAT_BASIC_WEAPONS", "LOADOUT_CHEAT_GUNSLINGER_WEAPONS",
                              "LOADOUT_CHEAT_HEAVY_WEAPONS"};
    for (const bool includesYou : {false, true}) {
        SetUp();
        // Six more peds than the crowd may hold, from 5 to 34 m along, so the limit of 24 is
        // really reached.
        for (int i = 0; i < 30; ++i) add(SIM_PED, 5.0f + static_cast<float>(i));
        world::switches().riot = true;
        world::switches().riotIncludesYou = includesYou;
        bool playerTargeted = false;
        // Targets can change between passes, so the player being picked is gathered over six
        // samples two seconds apart rather than read once at the end.
        for (int pass = 0; pass < 6; ++pass) {
            ticks(2 * 60);
            for (const Entity& ped : world::rioterList()) {
                SimBodyState state{};
                sim_bodyState(ped, &state);
                playerTargeted = playerTargeted || state.combatTarget == sim_playerPed();
            }
        }
        const std::vector<Entity>& rioters = world::rioterList();
        ASSERT_EQ(rioters.size(), 24u) << "Riot Includes You " << includesYou;
        for (size_t i = 0; i < rioters.size(); ++i) {
            ASSERT_EQ(sim_pedWeaponCollectionCount(rioters[i]), 1) << i;
            // Loadouts follow the order in the rioter list: entries 0, 3 and 6 get the first, 1, 4
            // and 7 the second. Exactly one collection each shows that later passes don't arm
            // anyone again.
            EXPECT_EQ(sim_pedWeaponCollection(rioters[i], 0), util::joaat(loadouts[i % 3])) << i;
            SimBodyState state{};
            sim_bodyState(rioters[i], &state);
            EXPECT_NE(state.combatTarget, rioters[i]) << i;
            bool aimsAtRioter = false;
            for (const Entity& other : rioters) aimsAtRioter = aimsAtRioter || state.combatTarget == other;
            EXPECT_TRUE(aimsAtRioter || (includesYou && state.combatTarget == sim_playerPed())) << i;
        }
        EXPECT_EQ(playerTargeted, includesYou);
        EXPECT_GE(sim_nativeCallsOf(kTaskCombatPed), 24u);
    }
}

// A ped the bodyguards' slot names as a guard is neither frozen nor drawn into a riot.
TEST_F(World, FreezeAndRiotLeaveTheBodyguardsAlone) {
    const Entity guard = add(SIM_PED, 4.0f);
    const Entity walker = add(SIM_PED, 6.0f);
    // The guard is captured by value because the callback stays in the slots until TearDown, after
    // this function's locals are gone.
    game::slots().isGuard = [guard](const Entity& ped) { return ped == guard; };
    world::switches().freeze = true;
    world::switches().riot = true;
    ticks(3 * 60);
    EXPECT_TRUE(sim_entityFrozen(walker));
    EXPECT_FALSE(sim_entityFrozen(guard));
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(world::rioterList().empty());
    for (const Entity& rioter : world::rioterList()) EXPECT_NE(rioter, guard);
    EXPECT_EQ(sim_pedWeaponCollectionCount(guard), 0);
}

// No Random Police is sent again every 0.75 s and Keep Area Clear clears every 1.5 s, on the first
// frame that finds its time come.
TEST_F(World, NoRandomPoliceAndKeepAreaClearRunOnTheirOwnBeat) {
    world::switches().noRandomPolice = true;
    world::switches().keepAreaClear = true;
    const Entity first = add(SIM_PED, 9.0f);
    ticks(1);
    EXPECT_FALSE(sim_entityExists(first));
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRandomPolice), 1u);
    const Entity second = add(SIM_PED, 9.0f);
    // With the first tick at 0, these frames end near 1.33 s, past the police beat at 0.75 s but
    // short of the clear at 1.5 s. The next 15 reach about 1.58 s, past both.
    ticks(80);
    EXPECT_TRUE(sim_entityExists(second)) << "not yet 1.5 s since the last clear";
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRandomPolice), 2u) << "at 0 and 0.75 s";
    ticks(15);
    EXPECT_FALSE(sim_entityExists(second));
    EXPECT_EQ(sim_nativeCallsOf(natives::world::kRandomPolice), 3u) << "and at 1.5 s";
    // Starts at 1 so that reading 0 proves the argument was copied out and was off.
    uint64_t word = 1;
    sim_lastNativeArgs(natives::world::kRandomPolice, &word, 1);
    EXPECT_EQ(word, 0u);
}

// Packs a point the way the native receives it, x in the low 32 bits and y in the high: (1, 2)
// gives 0x400000003F800000. The cast must come before the shift, as shifting a 32-bit value by 32
// is undefined.
uint64_t pointWords(float x, float y) {
    uint32_t a, b;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    return a | static_cast<uint64_t>(b) << 32;
}

// Every 25 m point from the south-west corner to the north-east one, on the pause map, then the
// game's end of the reveal on the same map.
TEST_F(World, TheRevealJobCoversTheMapAndEndsTheReveal) {
    SimWorldEffects before{};
    sim_worldEffects(&before);
    ASSERT_TRUE(jobs::queue("reveal", reveal_map::revealMapJob));
    // The cap ends the test if the job never finishes. It leaves room for a job spread over many
    // frames, needing at least 21 points a frame on average.
    for (int frame = 0; frame < 20000; ++frame) {
        sim_runFrames(1);
        if (!jobs::busy()) break;
    }
    SimWorldEffects after{};
    sim_worldEffects(&after);
    // Both edges count. Going back from the last point in 25 m steps, 572 steps west of 3800 is
    // -10500 and 732 steps south of 9600 is -8700, so 573 by 733 points, 420009 in all.
    EXPECT_EQ(after.revealedPoints - before.revealedPoints, 573 * 733);
    EXPECT_EQ(after.revealsFinished - before.revealsFinished, 1);
    uint64_t words[3] = {};
    ASSERT_EQ(sim_lastNativeArgs(natives::world::kRevealMapPoint, words, 3), 3);
    EXPECT_EQ(words[0], pointWords(3800.0f, 9600.0f));
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0x36548962u);
    ASSERT_EQ(sim_lastNativeArgs(natives::world::kRevealMapDone, words, 2), 2);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 0x36548962u);
}

// A reveal the full job queue refused is not left marked running: the next press asks again.
TEST_F(World, ARevealTheQueueRefusesLeavesNothingRunning) {
    // Fills the queue to the point where the reveal's own job is refused; each filler must be
    // accepted for that to hold.
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(jobs::queue("filler", [] {}));
    sim_clearTranscript();
    reveal_map::revealMap();
    sim_advanceClock(1.0);
    reveal_map::revealMap();
    // This third press must prompt again. Had the refused reveal stayed marked as running,
    // notification 3 would not be the prompt.
    reveal_map::revealMap();
    // Runs the fillers out, so a reveal that had slipped into the queue would show up in the
    // revealed points checked at the end.
    for (int frame = 0; frame < 200 && jobs::busy(); ++frame) sim_runFrames(1);
    const char* prompt = "Press Reveal Map again to clear the fog from the whole map. It can't be undone";
    ASSERT_EQ(sim_notificationCount(), 4);
    EXPECT_STREQ(sim_notification(0), prompt);
    EXPECT_STREQ(sim_notification(1), "Revealing the map...");
    EXPECT_STREQ(sim_notification(3), prompt);
    SimWorldEffects effects{};
    sim_worldEffects(&effects);
    EXPECT_EQ(effects.revealedPoints, 0);
}

}  // namespace
