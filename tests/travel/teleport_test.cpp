/*
 * Checks the teleport code in two ways: the pure helpers for the probe plan, placement height and
 * collision wording are called directly, and whole teleports run against a simulated engine. A
 * request is accepted or refused at once, while the move itself takes simulated frames, so the
 * engine tests make a request, pump frames until nothing is busy, and then read the player,
 * notices, log, undo list and posted events. The simulator, module state and slots outlive a
 * single test, so the fixture resets what it uses and the tests take notice and log counts
 * beforehand to look only at what came after.
 */
#include "travel/teleport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/events.h"
#include "core/jobs.h"
#include "core/ririvode.h"
#include "game/slots.h"
#include "player/service.h"
#include "sim.h"
#include "travel/bookmarks.h"

namespace {

struct PlanCase {
    float hint;
    std::vector<teleport::Probe> expected;
};

// Compares exactly and in order, so a plan with the right probes in another sequence fails.
bool sameProbes(const std::vector<teleport::Probe>& a, const std::vector<teleport::Probe>& b) {
    // Must come before the loop, which indexes b by the size of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].height != b[i].height || a[i].waitMs != b[i].waitMs) return false;
    return true;
}

// The expected plan when the hint adds nothing. Order matters, as do the waits: 1400 + 700 + 700 +
// 4 * 600 = 5200 ms.
const std::vector<teleport::Probe> kTable = {{40, 1400}, {140, 700}, {8, 700}, {280, 600},
                                             {450, 600}, {650, 600}, {850, 600}};

// Takes the finished probe height, not the hint: a hint of 1.5 is expected to probe at 31.5, which
// is 30 higher.
std::vector<teleport::Probe> withHint(float height) {
    std::vector<teleport::Probe> plan{{height, 700}};
    plan.insert(plan.end(), kTable.begin(), kTable.end());
    return plan;
}

TEST(TeleportProbes, TheHintProbeGoesFirstOnlyAboveOneMetre) {
    // The 1.0 case pins the limit as exclusive: exactly one metre still gives the plain table, and
    // so does a negative height.
    const PlanCase cases[] = {
        {0.0f, kTable},           {1.0f, kTable},           {-12.0f, kTable},
        {1.5f, withHint(31.5f)},  {100.0f, withHint(130.0f)},
    };
    for (const PlanCase& c : cases)
        EXPECT_TRUE(sameProbes(teleport::probePlan(c.hint), c.expected)) << "hint " << c.hint;
}

TEST(TeleportProbes, AFullPassHoldsAboutFiveSecondsSoTwoFitTheTenSecondLimit) {
    int withoutHint = 0;
    for (const teleport::Probe& probe : teleport::probePlan(0)) withoutHint += probe.waitMs;
    int hinted = 0;
    // The hint adds one 700 ms probe in front of the table, hence 5200 + 700 = 5900.
    for (const teleport::Probe& probe : teleport::probePlan(50)) hinted += probe.waitMs;
    EXPECT_EQ(withoutHint, 5200);
    EXPECT_EQ(hinted, 5900);
}

TEST(TeleportPlacing, PedsAndVehiclesSitTheirOwnHeightAboveTheSurface) {
    struct Case {
        bool ped;
        bool water;
        float originHeight;
        float offset;
    };
    // A ped's offset ignores the origin height (0 and 2 both give 1.0 on ground) and drops to 0.5
    // on water. A vehicle gets its origin height plus 0.3 on either surface: 1.0 gives 1.3, 0.45
    // gives 0.75.
    const Case cases[] = {
        {true, false, 0.0f, 1.0f},  {true, true, 0.0f, 0.5f},   {true, false, 2.0f, 1.0f},
        {false, false, 1.0f, 1.3f}, {false, true, 1.0f, 1.3f},  {false, false, 0.45f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(teleport::placementOffset(c.ped, c.water, c.originHeight), c.offset)
            << (c.ped ? "ped" : "vehicle") << (c.water ? " on water" : " on ground") << " origin " << c.originHeight;
}

// The second argument matters only when the first is true; unconfirmed collision reads the same
// either way.
TEST(TeleportPlacing, AnExactSpotSaysHowItsCollisionWasConfirmed) {
    EXPECT_STREQ(teleport::exactCollisionText(true, true), "reported loaded");
    EXPECT_STREQ(teleport::exactCollisionText(true, false), "found by probe");
    EXPECT_STREQ(teleport::exactCollisionText(false, true), "not confirmed");
    EXPECT_STREQ(teleport::exactCollisionText(false, false), "not confirmed");
}

}  // namespace

namespace {

constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
// Turns seconds into frame budgets: 5 * kFramesPerSecond is 300 frames.
constexpr int kFramesPerSecond = 60;

// Each test starts from the engine as it is at load, the player on the flat ground at the origin,
// and leaves every slot it filled empty.
struct TeleportEngine : ::testing::Test {
    // Events posted during the test, in order. Tests that run several teleports clear it between
    // them so that heard[0] belongs to the current one.
    std::vector<events::Event> heard;

    void SetUp() override {
        teleport::resetState();
        bookmarks::resetState();
        *effects::effects() = effects::Effects{};
        putPlayer(0, 0, 30);
        events::slots().subscriber = [this](const events::Event& event) { heard.push_back(event); };
    }
    void TearDown() override {
        // Runs leftover work before the slots are cleared, so that a teleport still under way
        // finishes with the test's callbacks in place.
        runUntilIdle(15 * kFramesPerSecond);
        // The subscriber captured this fixture's pointer, which dangles once the test object is
        // destroyed.
        events::slots() = events::Slots{};
        game::slots() = game::Slots{};
        *effects::effects() = effects::Effects{};
    }
    static void putPlayer(float x, float y, float z) {
        const Vec3 at{x, y, z, 0};
        sim_setEntityPosition(sim_playerPed(), &at);
    }
    static Vec3 playerAt() {
        Vec3 at;
        sim_entityPosition(sim_playerPed(), &at);
        return at;
    }
    // Frames until no teleport or job is under way, at most maxFrames.
    static void runUntilIdle(int maxFrames) {
        // Reaching maxFrames is not reported here, so a test has to check the outcome itself.
        for (int frame = 0; frame < maxFrames && (teleport::isBusy() || jobs::busy()); ++frame) {
            sim_runFrames(1);
            teleport::tick(util::nowSeconds());
        }
    }
    // Frames with the UI script's sink watch in each, as the plug-in's frame runs it.
    static void runWatched(int frames) {
        // Runs the full count even when nothing is busy, because the sink watch goes on working
        // after a teleport has finished.
        for (int frame = 0; frame < frames; ++frame) {
            sim_runFrames(1);
            teleport::tick(util::nowSeconds());
        }
    }
    // Counts exact matches from index from onwards. Callers take sim_notificationCount() before
    // acting, so a count of 1 also proves the notice was not repeated.
    static int notified(const std::string& text, int from) {
        int count = 0;
        for (int i = from; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
        return count;
    }
    static teleport::Target exact(float x, float y, float z) {
        teleport::Target target;
        target.position = Vec3{x, y, z, 0};
        target.mode = teleport::kExactSpot;
        return target;
    }
};

TEST_F(TeleportEngine, APlacementPostsTheTeleportEventWithWhereThePlayerWasPut) {
    const int from = sim_notificationCount();
    ASSERT_TRUE(teleport::request(exact(5, 6, 40)));
    // Busy from the moment the request is accepted, before any frame has run.
    EXPECT_TRUE(teleport::isBusy());
    runUntilIdle(5 * kFramesPerSecond);
    // An assertion that ends the test, since heard[0] below would be out of range on an empty
    // list.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, events::Kind::Teleported);
    EXPECT_FLOAT_EQ(heard[0].position.x, 5);
    EXPECT_FLOAT_EQ(heard[0].position.y, 6);
    EXPECT_FLOAT_EQ(heard[0].position.z, 40);
    EXPECT_FALSE(heard[0].inWater);
    EXPECT_EQ(notified("Teleported to there", from), 1);
    EXPECT_FALSE(teleport::isBusy());
}

// The typed coordinates' bound holds for every target, whatever sent it (a bookmark, a place, a fix):
// off the map the request is refused and told, and nothing moves.
TEST_F(TeleportEngine, ATargetOffTheMapIsRefusedWhateverSentIt) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The limits themselves are accepted (16000, -16000, 2600, -200), while 16000.5, 2601 and -201
    // are refused. NaN needs its own cases because it compares false with everything, so a test
    // for "below the minimum or above the maximum" would let it through.
    const struct Case {
        float x, y, z;
        int32_t mode;
        bool onMap;
    } cases[] = {
        {1e8f, 0, 30, teleport::kExactSpot, false},      {0, 1e30f, 30, teleport::kExactSpot, false},
        {0, 0, 2601, teleport::kExactSpot, false},       {0, 0, -201, teleport::kExactSpot, false},
        {16000.5f, 0, 30, teleport::kExactSpot, false},  {nan, 0, 30, teleport::kExactSpot, false},
        {0, 0, inf, teleport::kExactSpot, false},        {1e8f, 0, 0, teleport::kGroundSearch, false},
        {0, -inf, 0, teleport::kGroundSearch, false},    {0, 0, nan, teleport::kGroundSearch, false},
        {16000, -16000, 2600, teleport::kExactSpot, true}, {-16000, 16000, -200, teleport::kExactSpot, true},
    };
    // No refused case has x = 1, so finding the player still at 1 shows that the target was not
    // applied.
    putPlayer(1, 2, 30);
    for (const Case& c : cases) {
        teleport::Target target = exact(c.x, c.y, c.z);
        target.mode = c.mode;
        const int from = sim_notificationCount();
        EXPECT_EQ(teleport::request(target), c.onMap) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(notified("That's off the map: x and y go from -16000 to 16000, z from -200 to 2600", from),
                  c.onMap ? 0 : 1)
            << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(teleport::isBusy(), c.onMap);
        runUntilIdle(5 * kFramesPerSecond);
        if (!c.onMap) {
            EXPECT_FLOAT_EQ(playerAt().x, 1) << c.x << " " << c.y << " " << c.z;
        }
        // The accepted cases really move the player, so the start is restored for the next one.
        putPlayer(1, 2, 30);
    }
}

TEST_F(TeleportEngine, AQuietTargetTellsOnlyItsFailure) {
    // The -1 makes this ground that never loads, so a search here has to fail.
    const SimGroundArea nowhere{7000, 7000, 50, 0, -1, 1, 1, 0, 0};
    sim_addGroundArea(&nowhere);
    const int from = sim_notificationCount();
    teleport::Target target = exact(5, 6, 40);
    target.quiet = true;
    ASSERT_TRUE(teleport::request(target));
    runUntilIdle(5 * kFramesPerSecond);
    EXPECT_EQ(sim_notificationCount(), from);
    // The same target is reused with quiet still set, so the failure notice below appears in spite
    // of it.
    target.mode = teleport::kGroundSearch;
    target.position = Vec3{7000, 7000, 0, 0};
    target.label = "nowhere";
    ASSERT_TRUE(teleport::request(target));
    // Needs more than the usual 5 seconds: the waits of one pass through the probe table already
    // add up to 5200 ms.
    runUntilIdle(15 * kFramesPerSecond);
    EXPECT_EQ(notified("nowhere: the ground there didn't load (off the map?), so you're back where you were", from), 1);
    EXPECT_EQ(heard.size(), 1u);  // the failure posts nothing
}

TEST_F(TeleportEngine, TheFreecamRefusesAndNoclipIsLeftAloneWithTheWatchStoppingAtOnce) {
    game::slots().freecamActive = [] { return true; };
    const int from = sim_notificationCount();
    EXPECT_FALSE(teleport::request(exact(5, 6, 40)));
    EXPECT_EQ(notified("Turn the freecam off first", from), 1);
    EXPECT_FALSE(teleport::isBusy());
    game::slots().freecamActive = nullptr;

    game::slots().noclipActive = [] { return true; };
    // The simulator's call counts keep running, so only the difference across the teleport means
    // anything: under noclip it must be zero.
    const uint64_t freezesBefore = sim_nativeCallsOf(kFreeze);
    ASSERT_TRUE(teleport::request(exact(5, 6, 40)));
    runUntilIdle(5 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kFreeze), freezesBefore);
    teleport::tick(util::nowSeconds());
    EXPECT_FALSE(teleport::sinkWatch().active);
}

// The undo request the freecam refuses gives its entry back: the list is as it was, newest last.
TEST_F(TeleportEngine, AnUndoTheFreecamRefusesLeavesTheListAsItWas) {
    putPlayer(4, 0, 30);
    bookmarks::pushUndo();
    putPlayer(9, 0, 30);
    bookmarks::pushUndo();
    game::slots().freecamActive = [] { return true; };
    const int from = sim_notificationCount();
    bookmarks::undoTeleport();
    EXPECT_EQ(notified("Turn the freecam off first", from), 1);
    EXPECT_EQ(notified("Back where you were (1 more to undo)", from), 0);
    EXPECT_FALSE(teleport::isBusy());
    ASSERT_EQ(bookmarks::undoCount(), 2u);
    // Checks the position as well as the count: an entry given back at the wrong end would still
    // make two, but the newest would then be x = 4.
    EXPECT_FLOAT_EQ(bookmarks::lastUndo()->position.x, 9);
}

TEST_F(TeleportEngine, FreezePlayerKeepsThePlayerFrozenAfterwards) {
    // A teleport holds the player frozen while it works, so letting go at the end has to respect
    // this setting. The second half shows the hold is released when it is off.
    effects::effects()->freezePlayer = 1;
    ASSERT_TRUE(teleport::request(exact(5, 6, 40)));
    runUntilIdle(5 * kFramesPerSecond);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 1);
    effects::effects()->freezePlayer = 0;
    ASSERT_TRUE(teleport::request(exact(7, 8, 40)));
    runUntilIdle(5 * kFramesPerSecond);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0);
}

// The ground found first moves while the player settles on it: a roof that streams in over the
// terrain, and a second move after the settle would have ended had the first not restarted it.
TEST_F(TeleportEngine, ARoofThatStreamsInWhileSettlingIsWhereThePlayerLands) {
    struct Move {
        int framesBefore;  // after the one before (the first: after the settle began)
        float height;
    };
    struct Case {
        float x;
        std::vector<Move> moves;
        float landed;
    };
    // The player lands 1 above the last surface: 17 gives 18, 20 gives 21. In the second case the
    // last move comes 5 + 9 = 14 frames after settling began.
    const Case cases[] = {
        {-900, {{0, 17}}, 18},
        {-1900, {{5, 17}, {9, 20}}, 21},
    };
    for (const Case& c : cases) {
        heard.clear();
        SimGroundArea block{c.x, 900, 50, 10, 30, 1, 1, 0, 0};
        const int id = sim_addGroundArea(&block);
        teleport::Target target;
        target.position = Vec3{c.x, 900, 0, 0};
        ASSERT_TRUE(teleport::request(target));
        // Waits for the first placement, at about 11 on ground of height 10. The player's earlier
        // heights, 30 at the start and 18 after the first case, are both above 12, so the loop
        // cannot stop early.
        for (int frame = 0; frame < 5 * kFramesPerSecond && playerAt().z > 12; ++frame) sim_runFrames(1);
        for (const Move& move : c.moves) {
            sim_runFrames(move.framesBefore);
            block.height = move.height;
            sim_setGroundArea(id, &block);
        }
        runUntilIdle(5 * kFramesPerSecond);
        EXPECT_NEAR(playerAt().z, c.landed, 0.01f) << c.x;
        ASSERT_EQ(heard.size(), 1u) << c.x;
        // The event carries the height after settling, not the one first found.
        EXPECT_FLOAT_EQ(heard[0].position.z, c.landed) << c.x;
    }
}

// Where a search or an exact spot puts the player, how its collision was confirmed, how long it took
// at most, and the floor the sink watch then holds them above.
TEST_F(TeleportEngine, EachKindOfGroundPutsThePlayerOnItsSurfaceWithItsOwnSinkFloor) {
    struct Case {
        const char* what;
        SimGroundArea area;
        bool exactSpot;
        float z;  // the exact spot's height
        float finalZ;
        bool inWater;
        float floor;
        const char* logged;
        int longestMs;
    };
    // A search adds the ped offset to the surface: water at 2 gives 2.5, ground at 5 gives 6. An
    // exact spot keeps its own height of 40. The sink floor is lower in each case: -10 over ground
    // at 0 under water, 1 for the player at 6, and 32 for the spots at 40.
    const Case cases[] = {
        {"water over ground that streams in", {1100, 1100, 50, 0, 10, 1, 1, 1, 2}, false, 0, 2.5f, true, -10,
         "ground 0.0, water 2.0 found in", 1000},
        {"ground that reports no collision", {1300, 1100, 50, 5, 10, 1, 0, 0, 0}, false, 0, 6, false, 1,
         "(held at 40 m, collision found by probe), put at 6.0", 1000},
        {"an exact spot over ground", {1500, 1100, 50, 5, 0, 1, 1, 0, 0}, true, 40, 40, false, 32,
         "exact spot (1500.0, 1100.0, 40.0), collision reported loaded in", 1000},
        {"an exact spot over ground that reports no collision", {1700, 1100, 50, 5, 0, 1, 0, 0, 0}, true, 40, 40,
         false, 32, "exact spot (1700.0, 1100.0, 40.0), collision found by probe in", 1000},
    };
    for (const Case& c : cases) {
        sim_addGroundArea(&c.area);
        heard.clear();
        teleport::Target target = exact(c.area.x, c.area.y, c.z);
        if (!c.exactSpot) target.mode = teleport::kGroundSearch;
        const int logsBefore = sim_logCount();
        ASSERT_TRUE(teleport::request(target)) << c.what;
        runUntilIdle(12 * kFramesPerSecond);
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(heard[0].position.z, c.finalZ) << c.what;
        EXPECT_EQ(heard[0].inWater, c.inWater) << c.what;
        EXPECT_FLOAT_EQ(teleport::sinkWatch().floor, c.floor) << c.what;
        const int line = sim_findLog(c.logged, logsBefore);
        ASSERT_GE(line, 0) << c.what;
        const std::string text = sim_logLine(line);
        // Takes the last " in ", since the line may hold others earlier. The number starts four
        // characters on, and stoi stops at the first character that is not a digit.
        const size_t in = text.rfind(" in ");
        ASSERT_NE(in, std::string::npos) << text;
        EXPECT_LT(std::stoi(text.substr(in + 4)), c.longestMs) << text;
    }
}

// The sink watch queues its put-back behind a job that starts another teleport first: the put-back
// then finds a newer generation and leaves the player where the newer teleport put them.
TEST_F(TeleportEngine, APutBackQueuedBeforeANewerTeleportDoesNothing) {
    SimGroundArea floor{600, -600, 50, 20, 0, 1, 1, 0, 0};
    const int id = sim_addGroundArea(&floor);
    teleport::Target target;
    target.position = Vec3{600, -600, 0, 0};
    ASSERT_TRUE(teleport::request(target));
    runUntilIdle(5 * kFramesPerSecond);
    // Without an active watch nothing would notice the sinking that the next step causes.
    ASSERT_TRUE(teleport::sinkWatch().active);
    floor.holds = 0;
    sim_setGroundArea(id, &floor);
    // The 30 frames of waiting give the player time to sink and the watch time to queue its
    // put-back while this job still runs. Calling execute inside the job then starts the newer
    // teleport ahead of that put-back.
    jobs::queue("Sweeping", [] {
        for (int frame = 0; frame < 30; ++frame) scriptWait(0);
        teleport::execute(exact(1, 2, 35));
    });
    const int logsBefore = sim_logCount();
    runWatched(2 * kFramesPerSecond);
    runUntilIdle(5 * kFramesPerSecond);
    // Proves that the watch did fire; without this the test would also pass if no put-back had
    // ever been queued.
    EXPECT_GE(sim_findLog("sank to z", logsBefore), 0);
    Vec3 at = playerAt();
    EXPECT_NEAR(at.x, 1, 0.01f);
    EXPECT_NEAR(at.y, 2, 0.01f);
    EXPECT_NEAR(at.z, 35, 0.01f);
    EXPECT_FALSE(teleport::isBusy());
}

TEST_F(TeleportEngine, ADeadPlayerIsNotMovedAndIsToldWhy) {
    const int from = sim_notificationCount();
    sim_setPedDead(sim_playerPed(), 1);
    // The request is still accepted; the refusal comes only once frames run.
    ASSERT_TRUE(teleport::request(exact(5, 6, 40)));
    runUntilIdle(5 * kFramesPerSecond);
    // The simulated ped is shared between tests, so it must be alive again for the next one.
    sim_setPedDead(sim_playerPed(), 0);
    EXPECT_EQ(notified("Can't teleport right now", from), 1);
    EXPECT_NEAR(playerAt().z, 30, 0.01f);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(bookmarks::undoCount(), 0u);
}

TEST_F(TeleportEngine, APlayerWhoDiesDuringTheSearchIsLetGoAndToldNothing) {
    SimGroundArea offMap{3000, 3000, 50, 0, -1, 1, 1, 0, 0};
    sim_addGroundArea(&offMap);
    teleport::Target target;
    target.position = Vec3{3000, 3000, 0, 0};
    ASSERT_TRUE(teleport::request(target));
    // One second falls inside the first probe's 1400 ms wait, so the search is still under way
    // when the player dies.
    sim_runFrames(kFramesPerSecond);
    ASSERT_EQ(sim_entityFrozen(sim_playerPed()), 1) << "the search holds the player";
    const int from = sim_notificationCount();
    sim_setPedDead(sim_playerPed(), 1);
    runUntilIdle(12 * kFramesPerSecond);
    EXPECT_EQ(sim_entityFrozen(sim_playerPed()), 0);
    EXPECT_EQ(sim_notificationCount(), from);
    sim_setPedDead(sim_playerPed(), 0);
}

// An exact spot is placed even where the collision never comes, after the longest hold, and says so.
TEST_F(TeleportEngine, AnExactSpotWhoseCollisionNeverComesIsPlacedAfterThreeSeconds) {
    const SimGroundArea unloaded{-5000, -5000, 50, 0, -1, 1, 1, 0, 0};
    sim_addGroundArea(&unloaded);
    const int logsBefore = sim_logCount();
    teleport::Target target = exact(-5000, -5000, 12);
    target.label = "the vault";
    target.recordUndo = true;
    ASSERT_TRUE(teleport::request(target));
    runUntilIdle(5 * kFramesPerSecond);
    // The text stops after "30", so a time such as 3016 matches without fixing the last digits.
    const int line = sim_findLog("teleport: the vault: exact spot (-5000.0, -5000.0, 12.0), collision not confirmed in 30",
                                 logsBefore);
    EXPECT_GE(line, 0);
    // An exact spot gets no offset above a surface: 12 is asked for and 12 is where the player
    // ends up.
    EXPECT_NEAR(playerAt().z, 12, 0.01f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(bookmarks::undoCount(), 1u);
    // The undo entry holds where the player stood before the move, the height of 30 given in
    // SetUp.
    EXPECT_FLOAT_EQ(bookmarks::lastUndo()->position.z, 30);
}

}  // namespace
