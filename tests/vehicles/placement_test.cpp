/*
 * Checks where a spawned vehicle is put, against a simulated game. The box overlap, the candidate
 * grid and the ground grades are tested first as plain calculations; the later tests run the whole
 * search, with cars, ground patches and road nodes laid out around the player. Expected spots are
 * mostly rebuilt from the same grid offsets, turned into world points by the fixture's point().
 * The simulated world and the placement settings outlast a test, so the fixture puts them back,
 * and tables whose cases leave cars or ground behind call TearDown and SetUp between cases.
 */
#include "vehicles/placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/jobs.h"
#include "core/hash.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/misc.h"
#include "game/natives/streaming.h"
#include "game/natives/vehicle.h"
#include "sim.h"
#include "support/session.h"
#include "vehicles/spawn.h"

namespace {

using placement::Footprint;
using model_dimensions::ModelDimensions;
using placement::Offset;
using placement::Spot;

constexpr ModelKey kCar = 0x6C1A7E0D2B3F4A51ULL;  // no box from the game: the typical car
constexpr ModelKey kVan = 0x6C1A7E0D2B3F4A52ULL;
// Half length, half width, and the height of the origin above the ground. A spot on ground at 30
// therefore has z = 30 + 1.0 + 0.35 = 31.35, the 0.35 being clearance.
constexpr ModelDimensions kTypical{kCar, 2.6f, 1.15f, 1.0f};
constexpr float kGround = 30.0f;
// Far from where the other vehicle tests put their cars.
constexpr float kHereX = 1500.0f;
constexpr float kHereY = 1500.0f;
constexpr float kNear = 0.001f;
constexpr const char* kOnTheRoadLine = "[Quorvane] spawn: on the road, ";
constexpr const char* kFallBackLine =
    "[Quorvane] spawn: no clear road slot nearby (or no road node from the game): placing it beside you";

// ---- the box test ----

struct OverlapCase {
    const char* name;
    Footprint b;
    // The free distance asked for between the boxes, added to the sum of their half sizes: two
    // half lengths of 2 and a margin of 1.2 need 5.2 between centres.
    float margin;
    bool overlap;
};

// Boxes that just touch count as overlapping. Heights are compared first in effect: 3.4 m apart
// still meets and 3.6 m does not, whatever the plan view says.
TEST(Overlaps, BoxesMeetByHeightCircleAndFourAxesWithTheMargin) {
    // Heading 0 points along y, so this box reaches 2 m along y and 1 m along x. Turned a quarter,
    // the reaches swap: a turned box 3.5 m ahead is clear (2 + 1 = 3), while one 2.5 m aside is
    // hit (1 + 2 = 3).
    const Footprint a{0, 0, 0, 0, 2.0f, 1.0f};
    const float quarter = 1.5707964f, eighth = 0.7853982f;
    // Two cases need more than the axes of `a`. The half-turned box overlaps on both of them, but
    // across its own length the centres are 3.32 apart against reaches of 2.62. The corner case is
    // inside 3.2 and 5.2 on the axes, yet its centres are 6.04 apart and the two circles with the
    // margin reach only 5.67.
    const OverlapCase cases[] = {
        {"on top of each other", {0, 0, 0, 0, 2, 1}, 0, true},
        {"end to end, touching", {0, 4.0f, 0, 0, 2, 1}, 0, true},
        {"end to end, a hair apart", {0, 4.01f, 0, 0, 2, 1}, 0, false},
        {"side by side, touching", {2.0f, 0, 0, 0, 2, 1}, 0, true},
        {"side by side, apart", {2.5f, 0, 0, 0, 2, 1}, 0, false},
        {"side by side, inside the margin", {2.5f, 0, 0, 0, 2, 1}, 1.2f, true},
        {"end to end, just inside the margin", {0, 5.19f, 0, 0, 2, 1}, 1.2f, true},
        {"end to end, just past the margin", {0, 5.21f, 0, 0, 2, 1}, 1.2f, false},
        {"turned across, clear ahead", {0, 3.5f, 0, quarter, 2, 1}, 0, false},
        {"turned across, reaching aside", {2.5f, 0, 0, quarter, 2, 1}, 0, true},
        {"turned half way, parted along its own axis", {2.2f, 2.5f, 0, eighth, 2, 0.5f}, 0, false},
        {"corner to corner, inside the margin on both axes but beyond the circles", {3.15f, 5.15f, 0, 0, 2, 1}, 1.2f,
         false},
        {"one level up, within the gap", {0, 0, 3.4f, 0, 2, 1}, 1.2f, true},
        {"one level down, past the gap", {0, 0, -3.6f, 0, 2, 1}, 1.2f, false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(placement::overlaps(a, c.b, c.margin), c.overlap) << c.name;
        // The answer must not depend on which box comes first; a test that used the axes of one
        // box only would differ here for the half-turned case.
        EXPECT_EQ(placement::overlaps(c.b, a, c.margin), c.overlap) << c.name << " (the other way round)";
    }
}

// ---- the Beside You grid ----

struct CandidateCase {
    // Half sizes, like those in ModelDimensions: 0.5 by 0.5 for a player on foot, 2.0 by 1.0 for a
    // 4 x 2 m vehicle.
    float refLength, refWidth;
    ModelDimensions model;
    bool besideFirst;
    int index;
    float lateral, forward;
};

// Indexes 0 to 6 are the row ahead, 7 and 8 the two sides, 9 to 15 and 16 to 22 the further rows,
// and 23 to 27 the row behind. Within a row the middle comes first, then right and left by turns.
// With besideFirst the sides become 0 and 1 and the row ahead 2 to 8; from 9 on nothing changes.
TEST(BesideYou, TwentyEightCandidatesAheadBesideFurtherAndBehindInTurn) {
    // Gaps are 2.0 m lengthwise and 1.8 m sideways. For the typical car on foot: ahead 0.5 + 2.6 +
    // 2.0 = 5.1, row pitch 5.2 + 2.0 = 7.2, column 2.3 + 1.8 = 4.1, side 0.5 + 1.15 + 1.8 = 3.45.
    // The third row is then at 5.1 + 2 * 7.2 = 19.5.
    const ModelDimensions big{kVan, 3.0f, 1.5f, 1.1f};
    // On foot with the typical car: ahead 5.1, row pitch 7.2, column 4.1, side 3.45, behind 5.1.
    // A 4 x 2 m vehicle with a 6 x 3 m one: ahead 7, row pitch 8, column 4.8, side 4.3, behind 7.
    const CandidateCase cases[] = {
        {0.5f, 0.5f, kTypical, false, 0, 0, 5.1f},     {0.5f, 0.5f, kTypical, false, 1, 4.1f, 5.1f},
        {0.5f, 0.5f, kTypical, false, 2, -4.1f, 5.1f}, {0.5f, 0.5f, kTypical, false, 5, 12.3f, 5.1f},
        {0.5f, 0.5f, kTypical, false, 6, -12.3f, 5.1f}, {0.5f, 0.5f, kTypical, false, 7, 3.45f, 0},
        {0.5f, 0.5f, kTypical, false, 8, -3.45f, 0},   {0.5f, 0.5f, kTypical, false, 9, 0, 12.3f},
        {0.5f, 0.5f, kTypical, false, 16, 0, 19.5f},   {0.5f, 0.5f, kTypical, false, 22, -12.3f, 19.5f},
        {0.5f, 0.5f, kTypical, false, 23, 0, -5.1f},   {0.5f, 0.5f, kTypical, false, 24, 4.1f, -5.1f},
        {0.5f, 0.5f, kTypical, false, 27, -8.2f, -5.1f}, {0.5f, 0.5f, kTypical, true, 0, 3.45f, 0},
        {0.5f, 0.5f, kTypical, true, 1, -3.45f, 0},    {0.5f, 0.5f, kTypical, true, 2, 0, 5.1f},
        {0.5f, 0.5f, kTypical, true, 9, 0, 12.3f},     {0.5f, 0.5f, kTypical, true, 23, 0, -5.1f},
        {2.0f, 1.0f, big, false, 0, 0, 7.0f},          {2.0f, 1.0f, big, false, 3, 9.6f, 7.0f},
        {2.0f, 1.0f, big, false, 7, 4.3f, 0},          {2.0f, 1.0f, big, false, 16, 0, 23.0f},
        {2.0f, 1.0f, big, true, 1, -4.3f, 0},          {2.0f, 1.0f, big, true, 26, 9.6f, -7.0f},
    };
    for (const CandidateCase& c : cases) {
        const std::vector<Offset> offsets = placement::besideCandidates(c.refLength, c.refWidth, c.model, c.besideFirst);
        // Stops the test on a wrong count, as the lookups by index below would otherwise read past
        // the end.
        ASSERT_EQ(offsets.size(), 28u);
        EXPECT_NEAR(offsets[c.index].lateral, c.lateral, kNear) << c.index << (c.besideFirst ? " beside first" : "");
        EXPECT_NEAR(offsets[c.index].forward, c.forward, kNear) << c.index << (c.besideFirst ? " beside first" : "");
    }
}

struct GradeCase {
    bool found;
    float ground;
    int grade;
    float z;
};

// The limit lies between 2.4 and 2.6 m either way from the reference ground of 30. Higher ground
// is refused, lower ground is a drop, and a failed probe has its own grade. Only the good grade
// passes on the probed height; the other three give the reference ground back.
TEST(BesideYou, GroundGradesAgainstTheReferenceGround) {
    const GradeCase cases[] = {
        {true, 30.0f, placement::kGradeGround, 30.0f},   {true, 32.4f, placement::kGradeGround, 32.4f},
        {true, 27.6f, placement::kGradeGround, 27.6f},   {true, 32.6f, placement::kGradeNone, 30.0f},
        {true, 34.0f, placement::kGradeNone, 30.0f},     {true, 27.4f, placement::kGradeDrop, 30.0f},
        {true, 27.0f, placement::kGradeDrop, 30.0f},     {false, 0.0f, placement::kGradeNoGround, 30.0f},
    };
    for (const GradeCase& c : cases) {
        // A value no case expects, so a grade that left z unwritten would show.
        float z = -1;
        EXPECT_EQ(placement::groundGrade(c.found, c.ground, 30.0f, &z), c.grade) << c.ground;
        EXPECT_NEAR(z, c.z, kNear) << c.ground;
    }
}

// ---- placement in the game ----

// Each test starts with the player on foot on flat ground at a quiet spot, Beside You chosen, and
// leaves the game as it found it: its cars gone, its ground patches shrunk to nothing, no road nodes.
struct Placement : ::testing::Test {
    std::vector<Entity> made;
    // Ids of the ground patches, which TearDown needs in order to shrink them.
    std::vector<int> patches;
    Vec3 playerWas{};
    float headingWas = 0;

    void SetUp() override {
        model_dimensions::resetState();
        natives::resetNativesState();
        const Entity player = sim_playerPed();
        sim_entityPosition(player, &playerWas);
        headingWas = sim_entityHeading(player);
        stand(0.0f);
        spawn::placement() = spawn::kBesideYou;
        globals::globals().experimental = true;
    }
    void TearDown() override {
        const Entity player = sim_playerPed();
        // The player leaves the vehicle before the cars are removed, so that none is taken away
        // with the player still in it.
        sim_setPedInVehicle(player, Entity{}, -1);
        for (const Entity& vehicle : made) sim_removeEntity(vehicle);
        const SimGroundArea nothing{-90000, -90000, 0, 0, 0, 1, 1, 0, 0};
        for (int id : patches) sim_setGroundArea(id, &nothing);
        sim_clearRoadNodes();
        sim_setGroundHeight(kGround);
        // The native comes back before the resetNativesState further down, so that the next lookup
        // finds it.
        sim_setNativeAvailable(natives::vehicle::kClosestRoadNode, 1);
        sim_setEntityPosition(player, &playerWas);
        sim_setEntityHeading(player, headingWas);
        spawn::placement() = spawn::kBesideYou;
        globals::globals().experimental = true;
        natives::resetNativesState();
        model_dimensions::resetState();
    }

    // x and y are offsets from the quiet spot, but z is an absolute height.
    static Vec3 here(float x, float y, float z) { return Vec3{kHereX + x, kHereY + y, z, 0}; }
    static void stand(float heading, float z = kGround) {
        const Vec3 at = here(0, 0, z);
        sim_setEntityPosition(sim_playerPed(), &at);
        sim_setEntityHeading(sim_playerPed(), heading);
    }
    // The world point of an offset in the frame of a reference at `here` facing the heading.
    static Vec3 point(const Offset& offset, float heading, float z) {
        // Lateral is positive to the right. A positive heading turns counter-clockwise from +y, so
        // at a quarter turn 5 m forward is 5 m toward -x.
        return here(offset.lateral * std::cos(heading) - offset.forward * std::sin(heading),
                    offset.lateral * std::sin(heading) + offset.forward * std::cos(heading), z);
    }
    Entity vehicle(ModelKey model, const Vec3& at, float heading = 0) {
        made.push_back(sim_addEntity(SIM_VEHICLE, model, &at, heading));
        return made.back();
    }
    // A disc of ground at that height, loaded as the ground around the player is.
    int patch(const Vec3& centre, float radius, float height, int streamFrames = 0) {
        const SimGroundArea area{centre.x, centre.y, radius, height, streamFrames, 1, 1, 0, 0};
        patches.push_back(sim_addGroundArea(&area));
        // A negative count marks ground that never loads, so it is not requested. For other
        // patches the request and one frame come before the test probes them.
        if (streamFrames >= 0) natives::streaming::requestCollisionAt(centre);
        sim_runFrames(1);
        return patches.back();
    }
    // A failed search is reported but does not stop the test; the caller then compares a default
    // Spot.
    static Spot found(const ModelDimensions& model = kTypical, bool besideFirst = false) {
        Spot spot;
        EXPECT_TRUE(placement::findSpot(model, besideFirst, spot));
        return spot;
    }
    static void expectAt(const Spot& spot, const Vec3& at, const char* what) {
        EXPECT_NEAR(spot.position.x, at.x, kNear) << what;
        EXPECT_NEAR(spot.position.y, at.y, kNear) << what;
        EXPECT_NEAR(spot.position.z, at.z, kNear) << what;
    }
};

TEST_F(Placement, OnFootOnFlatGroundTheSpotStraightAheadWinsFacingYourWay) {
    const float heading = 0.6f;
    stand(heading);
    const Spot spot = found();
    // Half sizes of you and the car plus the 2.0 m gap make 5.1 m. The heading of 0.6 shows that
    // the offset turns with you and is not laid along the world axes.
    expectAt(spot, point(Offset{0, 0.5f + 2.6f + 2.0f}, heading, kGround + 1.0f + 0.35f), "straight ahead");
    EXPECT_NEAR(spot.heading, heading, kNear);
    EXPECT_NEAR(spot.groundZ, kGround, kNear);
    EXPECT_EQ(spot.groundFound, 1);
}

TEST_F(Placement, AGroundedSpotEndsTheSearchAfterTwoGroundProbes) {
    // The counter runs on through all tests, so only the difference counts. Two probes mean that
    // the 27 candidates after the first were not probed.
    const uint64_t probes = sim_nativeCallsOf(natives::misc::kGroundZ);
    found();
    EXPECT_EQ(sim_nativeCallsOf(natives::misc::kGroundZ) - probes, 2u);  // under you, then the spot
}

struct ReferenceCase {
    const char* name;
    float standAt;
    float deckTop;  // a deck over you, 0 none
    float groundZ;
    uint8_t groundFound;
};

// Without usable ground under you, your height less 1 m is the reference. On the roof that is 40 -
// 1 = 39; the ground at 30 is a drop from there, so the spot is set at 39 with groundFound 0.
// Under the deck, the spot 5.1 m ahead lies outside the 3 m patch and finds the real ground at 30.
TEST_F(Placement, YourGroundIsTheProbedOneOnlyWhenItLiesJustUnderYou) {
    const ReferenceCase cases[] = {
        {"on the ground", kGround, 0, kGround, 1},
        {"under a deck the probe finds above you", kGround, kGround + 4.0f, kGround, 1},
        {"on a roof 10 m up the probe doesn't see", kGround + 10.0f, 0, kGround + 9.0f, 0},
    };
    for (const ReferenceCase& c : cases) {
        stand(0, c.standAt);
        // The patch height is the top of the deck, and the height given here is the ground below
        // it.
        if (c.deckTop > 0) sim_setGroundAreaDeck(patch(here(0, 0, 0), 3.0f, c.deckTop), kGround);
        const Spot spot = found();
        EXPECT_NEAR(spot.groundZ, c.groundZ, kNear) << c.name;
        EXPECT_EQ(spot.groundFound, c.groundFound) << c.name;
        // Clears the deck and the player's height before the next case, which assumes flat ground.
        TearDown();
        SetUp();
    }
}

TEST_F(Placement, WithoutThePlayerPedThereIsNoSpot) {
    Spot spot;
    // Puts the player's arrival far in the future, so there is no ped to place a vehicle beside.
    sim_setPlayerFromFrame(sim_frameIndex() + 1000000);
    EXPECT_FALSE(placement::findSpot(kTypical, false, spot));
    // TearDown does not restore this, so it is done here. The second search also shows that the
    // missing ped was the only reason for the failure.
    sim_setPlayerFromFrame(0);
    EXPECT_TRUE(placement::findSpot(kTypical, false, spot));
}

TEST_F(Placement, BesideFirstTriesTheRightOfYourVehicleThenTheLeft) {
    // Opposite corners of the model's box: 6 m long, 2.4 m wide, with the origin 1.1 m above the
    // bottom, hence the height of the van below.
    const Vec3 low{-1.2f, -3.0f, -1.1f, 0}, high{1.2f, 3.0f, 1.5f, 0};
    sim_setModelBox(kVan, &low, &high);
    const float heading = -0.4f;
    const Entity van = vehicle(kVan, here(0, 0, kGround + 1.1f), heading);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), van, -1));
    // Half widths of the van and the car plus the 1.8 m sideways gap: 4.15 m. In a vehicle the
    // distances start from its sizes, not from the 0.5 m used on foot.
    const float side = 1.2f + 1.15f + 1.8f;
    const Vec3 right = point(Offset{side, 0}, heading, kGround + 1.0f + 0.35f);
    const Vec3 left = point(Offset{-side, 0}, heading, kGround + 1.0f + 0.35f);
    const Spot first = found(kTypical, true);
    expectAt(first, right, "right of the van");
    EXPECT_NEAR(first.heading, heading, kNear);
    // Takes the right-hand spot, so the next search has to move on to the second candidate.
    vehicle(kCar, Vec3{right.x, right.y, kGround + 1.0f, 0}, heading);
    expectAt(found(kTypical, true), left, "left of the van, the right taken");
    // Not beside first: ahead of the van, past its own length.
    expectAt(found(kTypical, false), point(Offset{0, 3.0f + 2.6f + 2.0f}, heading, kGround + 1.35f), "ahead");
}

TEST_F(Placement, InACrowdedStreetItLandsClearOfEveryVehicleAndYou) {
    const std::vector<Offset> grid = placement::besideCandidates(0.5f, 0.5f, kTypical, false);
    std::vector<Vec3> parked;
    // Fills the row ahead, both sides and the second row, so the third row, from index 16, is the
    // first with room.
    for (int i = 0; i < 16; ++i) parked.push_back(point(grid[static_cast<size_t>(i)], 0, kGround + 1.0f));
    parked.push_back(here(-2.0f, 16.0f, kGround + 1.0f));  // double parked between the rows
    for (const Vec3& at : parked) vehicle(kCar, at);
    const Spot spot = found();
    for (const Vec3& at : parked) {
        // All these cars share one heading, so being clear along either axis is enough: 2.3 + 1.2
        // = 3.5 m sideways or 5.2 + 1.2 = 6.4 m lengthwise.
        const bool apart = std::fabs(spot.position.x - at.x) >= 2 * 1.15f + 1.2f ||
                           std::fabs(spot.position.y - at.y) >= 2 * 2.6f + 1.2f;
        EXPECT_TRUE(apart) << "a car at " << at.x - kHereX << ", " << at.y - kHereY;
    }
    // On foot you count as an obstacle with half sizes of 0.6 m.
    EXPECT_TRUE(std::fabs(spot.position.x - kHereX) >= 0.6f + 1.15f + 1.2f ||
                std::fabs(spot.position.y - kHereY) >= 0.6f + 2.6f + 1.2f);
    EXPECT_EQ(spot.groundFound, 1);
    // Index 16 is 2 m aside and 3.5 m ahead of the double-parked car, too near on both axes. Index
    // 17 is 6.1 m aside of it and 7.2 m past the second row, so it is the first clear one.
    expectAt(spot, point(grid[17], 0, kGround + 1.35f), "the second column of the third row");
}

struct CliffCase {
    const char* name;
    int unloadedAt;  // a candidate over ground that never loads, -1 none
    int ledgeAt;     // a candidate over a ledge at your height, -1 none
    int taken;
    uint8_t groundFound;
};

// Good ground beats a spot with no ground found, and that beats a drop. Among equals the earlier
// candidate wins, which is why the first is taken when every one is over the drop.
TEST_F(Placement, OverACliffEdgeAtYourGroundOnlyWhenNothingBetterIsClear) {
    const CliffCase cases[] = {
        {"all over the drop", -1, -1, 0, 0},
        {"a spot where no ground is found, behind you", 23, -1, 23, 0},
        {"a ledge far ahead", 23, 16, 16, 1},
    };
    const std::vector<Offset> grid = placement::besideCandidates(0.5f, 0.5f, kTypical, false);
    for (const CliffCase& c : cases) {
        // Lowers the ground everywhere to 27, which is 3 m down and so a drop; the small patch on
        // the next line keeps your own ground at 30.
        sim_setGroundHeight(kGround - 3.0f);
        patch(here(0, 0, 0), 2.0f, kGround);
        if (c.unloadedAt >= 0) patch(point(grid[static_cast<size_t>(c.unloadedAt)], 0, 0), 1.0f, kGround, -1);
        if (c.ledgeAt >= 0) patch(point(grid[static_cast<size_t>(c.ledgeAt)], 0, 0), 1.0f, kGround);
        const Spot spot = found();
        // The height is the same in all three cases: over a drop or unknown ground the car is set
        // at your ground level, not at 27.
        expectAt(spot, point(grid[static_cast<size_t>(c.taken)], 0, kGround + 1.35f), c.name);
        EXPECT_NEAR(spot.groundZ, kGround, kNear) << c.name;
        EXPECT_EQ(spot.groundFound, c.groundFound) << c.name;
        TearDown();
        SetUp();
    }
}

TEST_F(Placement, UnderABridgeDeckFourMetresUpTheSpotIsDropped) {
    const std::vector<Offset> grid = placement::besideCandidates(0.5f, 0.5f, kTypical, false);
    const int deck = patch(point(grid[0], 0, 0), 1.5f, kGround + 4.0f);
    // Seen from above, the deck is ground 4 m over yours, past the limit for higher ground, so the
    // first candidate is refused and the one to its right is taken.
    sim_setGroundAreaDeck(deck, kGround);
    const Spot spot = found();
    expectAt(spot, point(grid[1], 0, kGround + 1.35f), "beside the deck");
    EXPECT_EQ(spot.groundFound, 1);
    // A ramp 2 m up is still ground to stand on.
    const SimGroundArea ramp{point(grid[0], 0, 0).x, point(grid[0], 0, 0).y, 1.5f, kGround + 2.0f, 0, 1, 1, 0, 0};
    // Reuses the patch as plain ground at 32, within the limit, so the first candidate is good
    // again and the car stands on the ramp's height.
    sim_setGroundArea(deck, &ramp);
    const Spot onRamp = found();
    expectAt(onRamp, point(grid[0], 0, kGround + 2.0f + 1.35f), "on the ramp");
    EXPECT_NEAR(onRamp.groundZ, kGround + 2.0f, kNear);
}

// Obstacles are compared by height as well as in plan: the car below stands at 31, the one to be
// placed at 34 + 1 or higher, and a difference of 4 m is past the gap that counts as another
// level.
TEST_F(Placement, OnABridgeACarOnTheRoadFourMetresBelowDoesNotBlock) {
    const std::vector<Offset> grid = placement::besideCandidates(0.5f, 0.5f, kTypical, false);
    const float deckTop = kGround + 4.0f;
    stand(0, deckTop);
    sim_setGroundAreaDeck(patch(here(0, 0, 0), 40.0f, deckTop), kGround);
    float road = 0;  // the car's road, as seen from under the deck
    // Confirms that the simulated place really has two levels; without the lower road the test
    // would prove nothing about a car under a bridge.
    ASSERT_TRUE(natives::misc::groundZFor(point(grid[0], 0, kGround + 2.0f), &road));
    EXPECT_NEAR(road, kGround, kNear);
    const Entity below = vehicle(kCar, point(grid[0], 0, kGround + 1.0f));
    const Spot spot = found();
    expectAt(spot, point(grid[0], 0, deckTop + 1.35f), "over the car below");
    EXPECT_NEAR(spot.groundZ, deckTop, kNear);
    const Vec3 up = point(grid[0], 0, deckTop + 1.0f);
    // The same car lifted to deck level does block, so height was the only thing that let the
    // first search pass.
    sim_setEntityPosition(below, &up);
    expectAt(found(), point(grid[1], 0, deckTop + 1.35f), "beside the car on the deck");
}

// Vehicles come first and you last, but only on foot. In a vehicle your ped adds no box of its
// own, as the vehicle's box already covers that place.
TEST_F(Placement, ObstaclesAreTheVehiclesAroundYoursAndYouOnFoot) {
    const Entity close = vehicle(kCar, here(5, 0, kGround + 1.0f), 0.25f);
    vehicle(kCar, here(70, 0, kGround + 1.0f));  // beyond the 60 m
    std::vector<Footprint> boxes = placement::collectObstacles();
    // Stops on a wrong count before the boxes are read by index.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[0].x, kHereX + 5, kNear);
    EXPECT_NEAR(boxes[0].heading, 0.25f, kNear);
    EXPECT_NEAR(boxes[0].halfLength, 2.6f, kNear);
    EXPECT_NEAR(boxes[0].halfWidth, 1.15f, kNear);
    EXPECT_NEAR(boxes[1].x, kHereX, kNear);
    EXPECT_NEAR(boxes[1].halfLength, 0.6f, kNear);
    const Vec3 low{-1.2f, -3.0f, -1.1f, 0}, high{1.2f, 3.0f, 1.5f, 0};
    sim_setModelBox(kVan, &low, &high);
    const Entity van = vehicle(kVan, here(0, 0, kGround + 1.1f), 0.5f);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), van, -1));
    boxes = placement::collectObstacles();
    ASSERT_EQ(boxes.size(), 2u);  // the car near and your van; you are in it
    EXPECT_NEAR(boxes[0].x, kHereX + 5, kNear);
    EXPECT_NEAR(boxes[1].halfLength, 3.0f, kNear);
    EXPECT_NEAR(boxes[1].heading, 0.5f, kNear);
    sim_removeEntity(close);
    EXPECT_EQ(placement::collectObstacles().size(), 1u);
}

TEST_F(Placement, ObstaclesCountAVehicleOnceAndNoneThatIsGone) {
    sim_addModel(kCar, SIM_VEHICLE, 0, 2);
    // You stay on foot, so your own box is still counted and the expected total is two.
    spawn::spawnInside() = false;
    Entity spawned;
    spawn::queueSpawn(kCar, "car", "", [&spawned](const Entity& vehicle) { spawned = vehicle; });
    // The first frame is run regardless, since the queued spawn may not count as busy yet. The
    // limit of 600 frames ends the wait if the job never finishes, and the check after the loop
    // then fails.
    for (int frame = 0; frame < 600 && (frame == 0 || jobs::busy()); ++frame) sim_runFrames(1);
    ASSERT_TRUE(entities::entityIsSet(spawned));
    made.push_back(spawned);
    ASSERT_EQ(spawn::spawnedList().size(), 1u);
    EXPECT_EQ(placement::collectObstacles().size(), 2u);  // the spawn, found around you and in the list, and you
    sim_removeEntity(spawned);
    EXPECT_EQ(placement::collectObstacles().size(), 1u);  // gone, though the list still holds it
    // The list still holds the removed vehicle; emptying it keeps the handle out of later tests.
    spawn::resetSpawnState();
    sim_removeModel(kCar);
}

// ---- the road ----

struct RoadCase {
    const char* name;
    std::vector<Vec3> nodes;  // offsets from here, heading 0.3
    // Seven slots for each distinct node within reach, so 14 stands for two nodes and 0 for none
    // accepted.
    size_t spots;
    Vec3 firstAt;  // offset of the first spot's node
};

// Reach ends between 39 and 45 m in plan and between 7.5 and 9 m in height. Nodes 2.5 m apart
// count as one, so they give 7 slots and not 14. Nodes are ordered by distance, not by when they
// were added: the one at 8 m leads although the one at 31 m was added first.
TEST_F(Placement, RoadNodesOutOfReachOrFoundTwiceGiveNoSpotsOrTheirsOnce) {
    const RoadCase cases[] = {
        {"one node found by every probe", {{0, 10, 0, 0}}, 7, {0, 10, 0, 0}},
        {"a node 45 m away", {{0, 45, 0, 0}}, 0, {}},
        {"a node 9 m below", {{0, 10, -9, 0}}, 0, {}},
        {"a node 7.5 m below", {{0, 10, -7.5f, 0}}, 7, {0, 10, -7.5f, 0}},
        {"a node 39 m away", {{0, 39, 0, 0}}, 7, {0, 39, 0, 0}},
        {"two nodes, nearest probe first", {{0, 31, 0, 0}, {0, 8, 0, 0}}, 14, {0, 8, 0, 0}},
        {"two nodes 2.5 m apart", {{0, 12, 0, 0}, {0, 14.5f, 0, 0}}, 7, {0, 12, 0, 0}},
    };
    for (const RoadCase& c : cases) {
        sim_clearRoadNodes();
        for (const Vec3& node : c.nodes) {
            const Vec3 at = here(node.x, node.y, kGround + node.z);
            sim_addRoadNode(&at, 0.3f);
        }
        const std::vector<Spot> spots = placement::roadSpots(here(0, 0, kGround), 0, kTypical);
        ASSERT_EQ(spots.size(), c.spots) << c.name;
        // Cases that expect no spots end here, as there is no first spot to look at.
        if (spots.empty()) continue;
        EXPECT_NEAR(spots[0].position.x, kHereX + c.firstAt.x, kNear) << c.name;
        EXPECT_NEAR(spots[0].position.y, kHereY + c.firstAt.y, kNear) << c.name;
        EXPECT_NEAR(spots[0].heading, 0.3f, kNear) << c.name;
    }
}

// Ground 1.5 m under the node is used, but ground 3 m under it is not, and the slots then stand at
// the node's own height. groundFound is 1 either way, since the node itself vouches for a road.
TEST_F(Placement, RoadSpotsLineUpAlongTheNodeOnItsGround) {
    struct Case {
        const char* name;
        float nodeZ, heading;
        float alongX, alongY;  // the road's forward axis
        float ground;
    };
    const float quarter = 1.5707964f;
    const Case cases[] = {
        {"radians, ground near the node", kGround + 1.5f, quarter, -1, 0, kGround},
        {"degrees are turned into radians", kGround, 90.0f, -1, 0, kGround},
        {"ground far below the node: the node's height", kGround + 3.0f, 0, 0, 1, kGround + 3.0f},
    };
    // Two half lengths, the 1.2 m margin and 0.5 m to spare: 6.9 m from slot to slot.
    const float spacing = 2 * 2.6f + 1.2f + 0.5f;
    // The node first, then one ahead, one behind and so on outward, up to 3 * 6.9 = 20.7 m each
    // way.
    const float steps[] = {0, 1, -1, 2, -2, 3, -3};
    for (const Case& c : cases) {
        sim_clearRoadNodes();
        const Vec3 node = here(0, 10, c.nodeZ);
        sim_addRoadNode(&node, c.heading);
        const std::vector<Spot> spots = placement::roadSpots(here(0, 0, kGround), 0, kTypical);
        ASSERT_EQ(spots.size(), 7u) << c.name;
        for (size_t k = 0; k < spots.size(); ++k) {
            EXPECT_NEAR(spots[k].position.x, node.x + steps[k] * spacing * c.alongX, kNear) << c.name << " " << k;
            EXPECT_NEAR(spots[k].position.y, node.y + steps[k] * spacing * c.alongY, kNear) << c.name << " " << k;
            EXPECT_NEAR(spots[k].position.z, c.ground + 1.0f + 0.35f, kNear) << c.name << " " << k;
            EXPECT_NEAR(spots[k].groundZ, c.ground, kNear) << c.name;
            // A heading beyond a full turn in radians (about 6.28) can only be degrees, so 90 has
            // to come out as a quarter turn.
            EXPECT_NEAR(spots[k].heading, c.heading > 6.3f ? quarter : c.heading, 0.0001f) << c.name;
            EXPECT_EQ(spots[k].groundFound, 1) << c.name;
        }
    }
    sim_clearRoadNodes();
    const Vec3 node = here(0, 10, kGround);
    // A heading that is not a number gives no direction to line up along, so the node yields no
    // slots at all.
    sim_addRoadNode(&node, std::nanf(""));
    EXPECT_TRUE(placement::roadSpots(here(0, 0, kGround), 0, kTypical).empty()) << "a heading that is no number";
    sim_clearRoadNodes();
    sim_addRoadNode(&node, 0.3f);
    sim_setNativeAvailable(natives::vehicle::kClosestRoadNode, 0);
    // Without this reset the module could go on using the native it found earlier in the test.
    natives::resetNativesState();
    EXPECT_TRUE(placement::roadSpots(here(0, 0, kGround), 0, kTypical).empty()) << "a game without road nodes";
}

struct OnTheRoadCase {
    const char* name;
    int placement;
    bool experimental;
    bool node;
    bool carOnNode;
    int roadStep;  // the road spot taken (0 the node, 1 one length on), -1 beside you
    // How many times each log line is expected. The fall-back line belongs to a road search that
    // found nothing; when the road is not tried at all, neither line is written.
    int onTheRoadLines, fallBackLines;
};

// The road is tried only when it is chosen and the experimental options are on. In every other
// case, and when there is no slot, the result is the usual spot 5.1 m ahead, facing your way.
TEST_F(Placement, OnTheRoadLinesItUpOnTheNearestRoadElseBesideYou) {
    const OnTheRoadCase cases[] = {
        {"on the road", spawn::kOnTheRoad, true, true, false, 0, 1, 0},
        {"the node taken by a car: the next slot along", spawn::kOnTheRoad, true, true, true, 1, 1, 0},
        {"no road node", spawn::kOnTheRoad, true, false, false, -1, 0, 1},
        {"experimental options off", spawn::kOnTheRoad, false, true, false, -1, 0, 0},
        {"Beside You chosen", spawn::kBesideYou, true, true, false, -1, 0, 0},
    };
    const float roadHeading = 0.3f;
    const Vec3 node = here(0, 10, kGround);
    const float spacing = 2 * 2.6f + 1.2f + 0.5f;
    for (const OnTheRoadCase& c : cases) {
        sim_clearRoadNodes();
        if (c.node) sim_addRoadNode(&node, roadHeading);
        // The car covers the node's own slot. The next one is 6.9 m on, which leaves 6.9 - 5.2 =
        // 1.7 m between the two cars, more than the 1.2 m margin.
        if (c.carOnNode) vehicle(kCar, Vec3{node.x, node.y, kGround + 1.0f, 0}, roadHeading);
        spawn::placement() = c.placement;
        globals::globals().experimental = c.experimental;
        // Counts are taken before the search, because the log keeps the lines of earlier cases.
        const int onTheRoad = session::logCount(kOnTheRoadLine);
        const int fallBack = session::logCount(kFallBackLine);
        const Spot spot = found();
        if (c.roadStep >= 0) {
            // Distance along the road's forward axis, which is (-sin, cos) of the heading.
            const float along = c.roadStep * spacing;
            expectAt(spot,
                     Vec3{node.x - along * std::sin(roadHeading), node.y + along * std::cos(roadHeading),
                          kGround + 1.35f, 0},
                     c.name);
            EXPECT_NEAR(spot.heading, roadHeading, kNear) << c.name;
        } else {
            expectAt(spot, here(0, 5.1f, kGround + 1.35f), c.name);
            EXPECT_NEAR(spot.heading, 0, kNear) << c.name;
        }
        EXPECT_EQ(session::logCount(kOnTheRoadLine) - onTheRoad, c.onTheRoadLines) << c.name;
        EXPECT_EQ(session::logCount(kFallBackLine) - fallBack, c.fallBackLines) << c.name;
        TearDown();
        SetUp();
    }
}

// ---- the report ----

TEST_F(Placement, TheReportGivesTheModelTheRoadTheObstaclesAndTheSpot) {
    const Vec3 node = here(0, 10, kGround);
    sim_addRoadNode(&node, 0.3f);
    vehicle(kCar, here(20, 0, kGround + 1.0f));
    // A blank name stands for cheetah2, here with the typical sizes. The two obstacles are the
    // parked car and you. The road node is reported, but Beside You is chosen, so the spot is
    // still the one 0.5 + 2.6 + 2.0 = 5.1 m ahead.
    EXPECT_EQ(placement::placementReport("  "),
              "vplace cheetah2: 5.20 x 2.30 m; road node found (1500.0, 1510.0, 30.0) heading 0.300, 10.0 m away; "
              "2 obstacles; spot (1500.0, 1505.1, 31.4) heading 0.000, 5.1 m from you");
    const Vec3 low{-1.2f, -3.0f, -1.1f, 0}, high{1.2f, 3.0f, 1.5f, 0};
    sim_setModelBox(0xABC, &low, &high);
    sim_clearRoadNodes();
    // A hexadecimal key is accepted with a capital X and printed as typed, without the leading
    // space. Its own box moves the spot to 0.5 + 3.0 + 2.0 = 5.5 m and the height to 30 + 1.1 +
    // 0.35 = 31.45. Without a node the road part is filled with zeros.
    EXPECT_EQ(placement::placementReport(" 0XABC"),
              "vplace 0XABC: 6.00 x 2.40 m; road node none (0.0, 0.0, 0.0) heading 0.000, 0.0 m away; "
              "2 obstacles; spot (1500.0, 1505.5, 31.5) heading 0.000, 5.5 m from you");
}

}  // namespace

