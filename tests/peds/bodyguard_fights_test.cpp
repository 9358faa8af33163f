// The bodyguards' fights as product code: when a foe stops counting (gone, down, a guard; an ordered
// one stays; else unseen for 8 s or beyond 105 m), the player in a guard's line of fire and the spot a
// guard steps to, a guard turning on the player put back twice and sent away the third time within
// 30 s, and the lab's traces: the fight lines every 2 s while there are foes, and the state dump.
#include "peds/bodyguard_fights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "core/ririvode.h"
#include "game/story.h"

#include "peds/bodyguards.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;

constexpr ModelKey kModel = 0x00C1C1C1C1C1C1C2ULL;

// The tests write straight into guardList() and foeList(), which outlive a test body, so both
// modules are reset before and after each test. The model has to be registered before pedEast can
// add peds of it.
struct BodyguardFightsTest : PedsTest {
    Vec3 player{};

    void SetUp() override {
        PedsTest::SetUp();
        bodyguards::resetState();
        bodyguard_fights::resetState();
        // Read once here: pedEast's metres are the true distance only while a test leaves the
        // player where he stands.
        sim_entityPosition(sim_playerPed(), &player);
        sim_addModel(kModel, SIM_PED, 0, 0);
    }
    void TearDown() override {
        bodyguards::resetState();
        bodyguard_fights::resetState();
        sim_removeModel(kModel);
        PedsTest::TearDown();
    }
    // A ped that many metres east of the player.
    Entity pedEast(float metres) {
        const Vec3 at{player.x + metres, player.y, player.z, 0};
        return sim_addEntity(SIM_PED, kModel, &at, 0);
    }
    // The log lines from that one on with the text, each from where the text begins.
    static std::vector<std::string> linesFrom(int first, const std::string& start) {
        std::vector<std::string> lines;
        // Callers pass the sim_logCount() they took before acting, so lines of earlier steps don't
        // count. The text may stand anywhere in a line; cutting off what precedes it lets the
        // tests compare from position 0.
        for (int i = first; i < sim_logCount(); ++i) {
            const std::string line = sim_logLine(i);
            if (const size_t at = line.find(start); at != std::string::npos) lines.push_back(line.substr(at));
        }
        return lines;
    }
    static std::string text(const Entity& e) { return story::runtimeEntityText(e); }
    // The ped's side as the lines write it.
    static std::string side(const Entity& e) {
        SimBodyState state{};
        sim_bodyState(e, &state);
        return util::formatPlain("%08X", state.relationshipGroup);
    }
};

TEST_F(BodyguardFightsTest, AFoeExpiresGoneDownAGuardOrUnseenForEightSecondsOrBeyond105Metres) {
    const Entity guard = pedEast(3);
    bodyguards::Guard hired;
    hired.ped = guard;
    bodyguards::guardList().push_back(hired);
    const Entity down = pedEast(4);
    // A ped with 15 health left already counts as down; it needn't be at zero.
    sim_setEntityHealth(down, 15);
    const Entity gone = pedEast(5);
    sim_removeEntity(gone);
    // The time is 100.0 for every case, so last seen at 92.0 is exactly 8 s ago and still counts,
    // while 91.9 is over. An order waives the sight and distance limits but not the last three
    // reasons: those foes are ordered, just seen and near, so nothing else could expire them.
    const struct Case {
        const char* what;
        Entity ped;
        double lastSeen;
        bool ordered;
        bool expired;
    } cases[] = {
        {"seen 8 s ago", pedEast(10), 92.0, false, false},
        {"seen 8.1 s ago", pedEast(10), 91.9, false, true},
        {"104 m away", pedEast(104), 100.0, false, false},
        {"106 m away", pedEast(106), 100.0, false, true},
        {"ordered, long unseen and far", pedEast(300), 1.0, true, false},
        {"down", down, 100.0, true, true},
        {"gone", gone, 100.0, true, true},
        {"a guard", guard, 100.0, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bodyguard_fights::foeExpired({c.ped, c.lastSeen, c.ordered}, 100.0), c.expired) << c.what;
}

TEST_F(BodyguardFightsTest, ThePlayerIsInTheLineOfFireBetweenNearAndLevelWithIt) {
    // The line runs 10 m east at height 0, so y is the player's distance beside it and z his
    // height above it. The cases put the sideways limit between 0.85 and 0.95 m and the height
    // limit between 1.9 and 2.1 m. On the climbing line, halfway along is 2 m up, just where the
    // player is. The last line is about 0.85 m long and never counts, though the player stands on
    // it.
    const engine::Point3 guard{0, 0, 0}, target{10, 0, 0};
    const struct Case {
        const char* what;
        engine::Point3 player, target;
        bool inLine;
    } cases[] = {
        {"on the line", {5, 0, 0}, target, true},
        {"0.85 m beside it", {5, 0.85f, 0}, target, true},
        {"0.95 m beside it", {5, -0.95f, 0}, target, false},
        {"behind the guard", {-1, 0, 0}, target, false},
        {"beyond the target", {11, 0, 0}, target, false},
        {"1.9 m above it", {5, 0, 1.9f}, target, true},
        {"2.1 m below it", {5, 0, -2.1f}, target, false},
        {"on a line that climbs", {5, 0, 2}, {10, 0, 4}, true},
        {"on a line under a metre long", {0.4f, 0.4f, 0}, {0.6f, 0.6f, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(bodyguard_fights::inLineOfFire(guard, c.target, c.player), c.inLine) << c.what;
}

TEST_F(BodyguardFightsTest, AGuardStepsTwoMetresTwentyToTheSideAwayFromThePlayer) {
    // With the target due east, the two sides are north (+y) and south (-y). A player at y 0.5
    // sends the guard to y -2.2. Having hurt the player makes the guard step even when the line is
    // clear, but a target 0.3 m away gives no usable direction, so there is no step even then.
    const engine::Point3 guard{0, 0, 1}, target{10, 0, 1};
    const struct Case {
        const char* what;
        engine::Point3 player, target;
        bool hurtYou;
        bool steps;
        float x, y;
    } cases[] = {
        {"the player a little north of the line: south", {5, 0.5f, 1}, target, false, true, 0, -2.2f},
        {"the player a little south of it: north", {5, -0.5f, 1}, target, false, true, 0, 2.2f},
        {"the player off the line", {5, 5, 1}, target, false, false, 0, 0},
        {"off the line but hurt", {5, 5, 1}, target, true, true, 0, -2.2f},
        {"hurt, the target too close to say", {5, 5, 1}, {0.3f, 0, 1}, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        engine::Point3 spot{};
        ASSERT_EQ(bodyguard_fights::stepAsideSpot(guard, c.target, c.player, c.hurtYou, &spot), c.steps) << c.what;
        // Without a step there is no spot to check.
        if (!c.steps) continue;
        EXPECT_NEAR(spot.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(spot.y, c.y, 1e-4f) << c.what;
        // The step is level: the spot keeps the guard's own height.
        EXPECT_FLOAT_EQ(spot.z, 1) << c.what;
    }
}

// Turns older than 30 s are forgotten; the third within 30 s sends the guard away.
TEST_F(BodyguardFightsTest, AGuardIsPutBackTwiceAndSentAwayTheThirdTimeWithinThirtySeconds) {
    // The limit includes the 30th second: turns at 100 and 130 still count together. At 131 the
    // turn at 100 has dropped out, leaving 110 and 131, so the guard is put back once more.
    const struct Case {
        const char* what;
        double times[3];
        bool keptLast;
    } cases[] = {
        {"three in 25 s", {100, 110, 125}, false},
        {"three in 30 s", {100, 110, 130}, false},
        {"the first 31 s before the third", {100, 110, 131}, true},
    };
    for (const Case& c : cases) {
        // Each case takes a new guard and a new ped, so no turns carry over from the case before.
        bodyguards::Guard guard;
        guard.ped = pedEast(2);
        guard.name = "Guard";
        // Target, pace and step count start away from their defaults so that the checks after the
        // first turn can see them cleared.
        guard.target = pedEast(12);
        guard.pace = 2;
        guard.fightingYouSteps = 3;
        EXPECT_TRUE(bodyguard_fights::turnedOnYou(guard, sim_playerPed(), c.times[0], "r")) << c.what;
        EXPECT_EQ(guard.target, Entity{}) << c.what;
        EXPECT_EQ(guard.pace, 0) << c.what;
        EXPECT_EQ(guard.fightingYouSteps, 0) << c.what;
        EXPECT_TRUE(bodyguard_fights::turnedOnYou(guard, sim_playerPed(), c.times[1], "r")) << c.what;
        // The count before the third turn is the index of the first line that turn logs, which
        // tells whether the guard was kept.
        const int before = sim_logCount();
        EXPECT_EQ(bodyguard_fights::turnedOnYou(guard, sim_playerPed(), c.times[2], "r"), c.keptLast) << c.what;
        ASSERT_GT(sim_logCount(), before);
        const std::string line = sim_logLine(before);
        EXPECT_NE(line.find(c.keptLast ? "): put back on your side" : "): sent away"), std::string::npos)
            << line;
    }
}

// Switched on, the first lines come at the next fight step with foes (the foe list, then each guard
// before it is handled), then not again for 2 s; none without foes, none once switched off.
TEST_F(BodyguardFightsTest, TheFightTraceWritesItsLinesEveryTwoSecondsWhileThereAreFoes) {
    bodyguards::Guard hired;
    hired.ped = pedEast(2);
    hired.name = "Guard";
    bodyguards::guardList().push_back(hired);
    const Entity foe = pedEast(12);
    // Entity texts and sides are taken from the running sim, so the expected lines hold whatever
    // handles the peds get.
    const std::string you = "bg fight: you " + text(sim_playerPed()) + " group ";
    const std::string guardLine = "bg fight:   Guard " + text(hired.ped) + ": ours ";
    int first = sim_logCount();
    bodyguard_fights::setFightTrace(true);
    EXPECT_EQ(linesFrom(first, "lab: bg trace on: bg fight lines every 2 s in a fight").size(), 1u);
    // A step without foes must not start the 2 s wait either: the lines are expected at 100.25,
    // only a quarter of a second later.
    bodyguard_fights::fightStep(100.0);
    EXPECT_TRUE(linesFrom(first, "bg fight:").empty()) << "no foes";

    bodyguards::foeList().push_back({foe, 100.0, true});
    first = sim_logCount();
    bodyguard_fights::fightStep(100.25);
    const std::vector<std::string> foes = linesFrom(first, you);
    ASSERT_EQ(foes.size(), 1u);
    EXPECT_EQ(foes[0], you + side(sim_playerPed()) + "; foes: " + text(foe) + "(" +
                           side(foe) + ", ordered)");
    const std::vector<std::string> guards = linesFrom(first, guardLine);
    ASSERT_EQ(guards.size(), 1u);
    // The line is written before the step handles the guard, so he has no target yet, neither ours
    // nor the game's. Finding the text at position 0 means the line starts with it; the rest is
    // left open.
    EXPECT_EQ(guards[0].rfind(guardLine + "-, game's - (nobody), firing 0, in that fight 0, sees it 0, group ", 0), 0u)
        << guards[0];
    // Counted from the lines at 100.25, 102.0 is 1.75 s on and silent, while 102.25 is exactly 2 s
    // on and writes. These times are exact in binary, so no rounding blurs the limit.
    first = sim_logCount();
    bodyguard_fights::fightStep(102.0);
    EXPECT_TRUE(linesFrom(first, "bg fight:").empty()) << "not within 2 s";
    bodyguard_fights::fightStep(102.25);
    ASSERT_EQ(linesFrom(first, guardLine).size(), 1u);
    // The step at 100.25 gave the guard the foe, so now our target and the game's both name it.
    EXPECT_EQ(linesFrom(first, guardLine)[0].rfind(guardLine + text(foe) + ", game's " + text(foe) + " (ours), ", 0), 0u)
        << linesFrom(first, guardLine)[0];

    first = sim_logCount();
    bodyguard_fights::setFightTrace(false);
    EXPECT_EQ(linesFrom(first, "lab: bg trace off").size(), 1u);
    // Nearly 8 s after the last lines the wait is long over, so the silence comes from the switch.
    bodyguard_fights::fightStep(110.0);
    EXPECT_TRUE(linesFrom(first, "bg fight:").empty());
}

// Without guards the dump is the player's line and one line per foe.
TEST_F(BodyguardFightsTest, TheStateDumpWithoutGuardsIsThePlayersLineAndOneLinePerFoe) {
    const Entity foe = pedEast(12);
    // logState takes no time, so the foe is stamped with the same clock for its line to read "seen
    // 0.0 s ago".
    bodyguards::foeList().push_back({foe, util::nowSeconds(), true});
    const int first = sim_logCount();
    bodyguard_fights::logState();
    // The bare "bg" catches every line of the dump, so a stray guard line would raise the count
    // above two.
    const std::vector<std::string> lines = linesFrom(first, "bg");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("bg: me " + text(sim_playerPed()) + " rel " +
                                 side(sim_playerPed()) + " group ",
                             0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find(util::formatPlain(" wanted 0 foes 1 build %u", getGameVersion())), std::string::npos)
        << lines[0];
    // The 12.0 is pedEast's 12 m, measured from the player.
    EXPECT_EQ(lines[1].rfind("bg:   foe " + text(foe) + " dist 12.0 hp ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" ordered 1 seen 0.0 s ago"), std::string::npos) << lines[1];
}

}  // namespace
