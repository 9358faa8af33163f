/*
 * Drives the player step against a simulated game and checks what it leaves on the ped, in the
 * wanted system and in the notifications. A test writes switches into the shared effects struct,
 * lets run() feed frames to player::tick on a clock the test owns, and reads the result back
 * through the sim_ calls. Undoing goes through player::applyEffectsOff, which is handed a copy of
 * the effects from before the change, or through player::effectsOff. That state is global, so the
 * fixture resets it before a test and turns the effects off afterwards.
 */
#include "player/player.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <cstdint>

#include "core/hash.h"
#include "core/jobs.h"
#include "game/engine_build.h"
#include "game/entities.h"
#include "player/effects.h"
#include "player/movement.h"
#include "player/pages.h"
#include "sim.h"

namespace {

// Ids of game functions as sim_nativeCallsOf counts them. The counts are running totals, so a test
// reads one before the step it looks at and compares afterwards.
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ULL;
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ULL;
constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
constexpr uint64_t kAddFocus = 0x8C63A2329E25363CULL;

uint32_t wantedLevel() { return engine_build::playerWantedLevel(); }

// The player step keeps deadlines on the clock it is handed; each test starts it over from the same time.
constexpr double kStart = 10000;

struct PlayerTest : ::testing::Test {
    Entity player;
    double now = 0;

    // The starting point the numbers in the tests rest on: a living ped at 200 of 200 health, no
    // wanted level and a cap of 5. The module states and the effects go back first, and the
    // transcript is cleared last, so a test doesn't start with entries from the set-up itself.
    void SetUp() override {
        player::resetPlayerState();
        movement::resetMovementState();
        now = kStart;
        *effects::effects() = effects::Effects{};
        player = sim_playerPed();
        sim_setWantedLevel(0);
        sim_setWantedCap(5);
        sim_setEntityMaxHealth(player, 200);
        sim_setEntityHealth(player, 200);
        sim_setPedDead(player, 0);
        sim_clearTranscript();
    }
    void TearDown() override {
        player::effectsOff();
    }
    // Frames of the player step at 60 a second for that many seconds.
    void run(double seconds) {
        // The clock is a member, so a second run() goes on where the first ended and deadlines
        // carry over. With 1.0 / 60.0 seconds exactly one frame runs, since the first step already
        // lands on the end. The player's ped is asked for again in each frame, so a change of ped
        // is seen on the next one.
        for (double end = now + seconds; now < end; now += 1.0 / 60.0) player::tick(now, natives::player::playerPed());
    }
    bool notified(const std::string& text) const {
        for (int i = 0; i < sim_notificationCount(); ++i)
            if (text == sim_notification(i)) return true;
        return false;
    }
    SimVitals vitals() const {
        SimVitals out{};
        sim_pedVitals(player, &out);
        return out;
    }
};

TEST(CapRestore, TheCapReadWhenNeverWantedWentOnComesBackWithinTheUsualFive) {
    // A saved cap of 1 to 5 comes back as it was. Anything outside that range, such as 6, 0 or -1,
    // becomes 5, so a cap read while it was raised or held at zero isn't kept for good.
    const struct {
        int32_t saved, restored;
    } cases[] = {{6, 5}, {0, 5}, {-1, 5}, {1, 1}, {3, 3}, {5, 5}};
    for (const auto& c : cases) EXPECT_EQ(player::capToRestore(c.saved), c.restored) << c.saved;
}

TEST(Regeneration, OneStepHealsAFiftiethOfTheBarAtLeastOneNeverPastTheTop) {
    // A bar of 200 gains 8 a step, so 100 becomes 108, while 195 stops at the top of 200. Small
    // bars still move: with a maximum of 20 or 24 the step is 1. Zero health is healed like any
    // other number here; leaving a dead ped alone is not this function's job.
    const struct {
        int32_t health, maximum, healed;
    } cases[] = {{10, 20, 11}, {1, 24, 2}, {100, 200, 108}, {195, 200, 200}, {0, 200, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(player::healedHealth(c.health, c.maximum), c.healed) << c.health << "/" << c.maximum;
}

TEST(MoneyText, DigitsAreGroupedInThreesAfterTheDollar) {
    // The minus sign goes between the dollar and the digits and takes no part in the grouping.
    // INT64_MIN is the edge to keep: its magnitude is one more than int64_t can hold, so simply
    // negating the amount would overflow.
    const struct {
        int64_t amount;
        const char* text;
    } cases[] = {{0, "$0"},           {999, "$999"},
                 {1000, "$1,000"},    {20000, "$20,000"},
                 {999999999, "$999,999,999"}, {-1500, "$-1,500"},
                 {INT64_MIN, "$-9,223,372,036,854,775,808"}};
    for (const auto& c : cases) EXPECT_EQ(player::moneyText(c.amount), c.text) << c.amount;
}

// The clamp writes back into the shared struct, not just into what the frame uses. Run speed is
// held to 1 to 5 and jump height to 2 to 50: 7 becomes 5, 0.5 becomes 1, a height of 80 becomes
// 50, and the pair 2.5 and 10 stays as it is.
TEST_F(PlayerTest, StoredValuesOutOfRangeAreClampedOnTheNextFrame) {
    const struct {
        float runSpeed, jumpHeight, runAfter, jumpAfter;
    } cases[] = {{7.0f, 1.0f, 5.0f, 2.0f}, {0.5f, 80.0f, 1.0f, 50.0f}, {2.5f, 10.0f, 2.5f, 10.0f}};
    for (const auto& c : cases) {
        effects::effects()->runSpeed = c.runSpeed;
        effects::effects()->jumpHeight = c.jumpHeight;
        run(1.0 / 60.0);
        EXPECT_EQ(effects::effects()->runSpeed, c.runAfter);
        EXPECT_EQ(effects::effects()->jumpHeight, c.jumpAfter);
    }
}

TEST_F(PlayerTest, GodModeIsPutBackAfterTheGameTakesItOffAndUndoneOnceWhenSwitchedOff) {
    effects::effects()->godMode = 1;
    run(0.1);
    SimBodyState state{};
    sim_bodyState(player, &state);
    EXPECT_TRUE(state.flags & SIM_INVINCIBLE);
    // Plays the game's part: the flag is taken off behind the player step's back. The 0.6 seconds
    // that follow give the step time to put it on again.
    state.flags &= ~SIM_INVINCIBLE;
    sim_setBodyState(player, &state);
    run(0.6);
    sim_bodyState(player, &state);
    EXPECT_TRUE(state.flags & SIM_INVINCIBLE);

    // This has to be a copy. The switch is changed in place in the shared struct, and
    // applyEffectsOff finds what went off by comparing the two; a reference would show no
    // difference.
    const effects::Effects before = *effects::effects();
    effects::effects()->godMode = 0;
    const uint64_t freezeCalls = sim_nativeCallsOf(kFreeze);
    const uint64_t visibleCalls = sim_nativeCallsOf(kSetVisible);
    player::applyEffectsOff(before);
    sim_bodyState(player, &state);
    EXPECT_FALSE(state.flags & SIM_INVINCIBLE);
    // Only what was on is undone.
    EXPECT_EQ(sim_nativeCallsOf(kFreeze), freezeCalls);
    EXPECT_EQ(sim_nativeCallsOf(kSetVisible), visibleCalls);
    // Counted after the undo, so the second that follows shows that a switched-off god mode makes
    // no further calls, not even to repeat the off state.
    const uint64_t invincibleCalls = sim_nativeCallsOf(kSetInvincible);
    run(1.0);
    EXPECT_EQ(sim_nativeCallsOf(kSetInvincible), invincibleCalls);
}

TEST_F(PlayerTest, NeverWantedHoldsTheCapAtZeroAndPutsTheSavedCapBack) {
    const struct {
        uint32_t capBefore, capAfter;
    } cases[] = {{6, 5}, {0, 5}, {3, 3}};
    for (const auto& c : cases) {
        sim_setWantedCap(c.capBefore);
        // applyEffectsOff is also the way in: with neverWanted off in the copy and on in the
        // struct, the cap drops to 0 before a single frame has run.
        effects::Effects before = *effects::effects();
        effects::effects()->neverWanted = 1;
        player::applyEffectsOff(before);
        EXPECT_EQ(sim_wantedCap(), 0u);
        // The game hands out three stars although the cap is 0. The frames have to bring the level
        // down as well, as the cap alone doesn't undo it.
        sim_setWantedLevel(3);
        run(0.1);
        EXPECT_EQ(wantedLevel(), 0u);
        EXPECT_EQ(vitals().neverWanted, 1);
        // Taken again, because the copy from above still has neverWanted off. Comparing with that
        // one would show no switch going off, and the saved cap would not come back.
        before = *effects::effects();
        effects::effects()->neverWanted = 0;
        player::applyEffectsOff(before);
        EXPECT_EQ(sim_wantedCap(), c.capAfter) << c.capBefore;
        EXPECT_EQ(vitals().neverWanted, 0);
    }
}

TEST_F(PlayerTest, TheSixthStarRaisesTheCapAndAnyLowerLevelBringsFiveBack) {
    // Six stars need a cap of 6, so the setter raises the cap along with the level. Both ways down
    // are covered, a lower level and clearing it, since a cap left at 6 would let the game go on
    // to a sixth star by itself.
    player::setWantedLevel(6);
    EXPECT_EQ(sim_wantedCap(), 6u);
    player::setWantedLevel(2);
    EXPECT_EQ(sim_wantedCap(), 5u);
    player::setWantedLevel(6);
    player::clearWantedLevel();
    EXPECT_EQ(sim_wantedCap(), 5u);
    EXPECT_TRUE(notified("Wanted level cleared"));
}

TEST_F(PlayerTest, TheWantedLockSetsTheLevelBackWithinASecondAndSetZeroKeepsZero) {
    player::setWantedLevel(3);
    *player::wantedLockFlag() = true;
    // The flag alone isn't enough: this call takes the level to hold from the present one, here 3,
    // and tells the player.
    player::wantedLockChanged();
    EXPECT_TRUE(notified("Wanted level locked on 3"));
    run(0.1);
    sim_setWantedLevel(1);
    // A little more than the second within which the lock must act, so the test doesn't hang on
    // the exact frame of the check.
    run(1.1);
    EXPECT_EQ(wantedLevel(), 3u);
    // A new level chosen while the lock is on becomes the level that is held. Zero counts as a
    // level like the others: two stars from the game go back to 0.
    effects::effects()->stars = 0;
    player::setWantedFromStars();
    sim_setWantedLevel(2);
    run(1.1);
    EXPECT_EQ(wantedLevel(), 0u);
    *player::wantedLockFlag() = false;
}

TEST_F(PlayerTest, RegenerationWaitsAfterAHitAndNeverHealsAPedThatIsDown) {
    // With a bar of 20 a healing step is one point, so the number of steps can be read off the
    // health: 10 to 11 on the first frames, and just one more by 0.55 seconds.
    sim_setEntityMaxHealth(player, 20);
    sim_setEntityHealth(player, 10);
    effects::effects()->fastHealthRegeneration = 1;
    run(0.05);
    EXPECT_EQ(sim_entityHealth(player), 11);
    run(0.5);
    EXPECT_EQ(sim_entityHealth(player), 12);
    // A drop from 12 to 5 between two frames counts as a hit. Healing then stays away for at least
    // 1.4 seconds and has begun again by 2.1.
    sim_setEntityHealth(player, 5);
    run(1.4);
    EXPECT_EQ(sim_entityHealth(player), 5);
    run(0.7);
    EXPECT_GT(sim_entityHealth(player), 5);
    sim_setPedDead(player, 1);
    const int down = sim_entityHealth(player);
    run(2.0);
    EXPECT_EQ(sim_entityHealth(player), down);
}

TEST_F(PlayerTest, NoRagdollGivesTheRagdollBackToThePedLeftBehind) {
    const Vec3 at{5, 5, 30, 0};
    const Entity other = sim_addEntity(SIM_PED, 0x1001, &at, 0);
    effects::effects()->noRagdoll = 1;
    run(0.1);
    // The player moves into another ped while the switch stays on. The flag has to follow, and the
    // ped left behind must get its ragdoll back, since later frames no longer touch it.
    sim_setPlayerPed(other);
    run(0.1);
    SimBodyState state{};
    sim_bodyState(player, &state);
    EXPECT_FALSE(state.flags & SIM_NO_RAGDOLL);
    sim_bodyState(other, &state);
    EXPECT_TRUE(state.flags & SIM_NO_RAGDOLL);
    const effects::Effects before = *effects::effects();
    effects::effects()->noRagdoll = 0;
    player::applyEffectsOff(before);
    sim_bodyState(other, &state);
    EXPECT_FALSE(state.flags & SIM_NO_RAGDOLL);
    // The first ped becomes the player's again before the other is removed, so TearDown doesn't
    // work on a ped that is gone.
    sim_setPlayerPed(player);
    sim_removeEntity(other);
}

TEST_F(PlayerTest, TurningEverythingOffResetsTheValuesAndUndoesTheSwitches) {
    // A reference on purpose: effectsOff resets the shared struct in place, and the checks below
    // read the new values through it.
    effects::Effects& fx = *effects::effects();
    fx.stars = 4;
    fx.jumpHeight = 20;
    fx.runSpeed = 3;
    fx.freezePlayer = fx.invisible = 1;
    run(0.1);
    EXPECT_EQ(vitals().frozen, 1);
    // No frame runs after this call, so the unfreezing and the return to visible must happen
    // inside it. The values go to their resting points: no stars, jump height 5, run speed 1.
    player::effectsOff();
    EXPECT_EQ(fx.stars, 0);
    EXPECT_EQ(fx.jumpHeight, 5.0f);
    EXPECT_EQ(fx.runSpeed, 1.0f);
    EXPECT_EQ(fx.freezePlayer, 0);
    EXPECT_EQ(vitals().frozen, 0);
    EXPECT_EQ(sim_entityVisible(player), 1);
}

TEST_F(PlayerTest, SwitchingSuperJumpOffTakesTheJumpProtectionOffAtOnceOrOnTheNextFrame) {
    constexpr uint32_t kProtection = SIM_INVINCIBLE | SIM_NO_RAGDOLL;
    Vec3 at{};
    sim_entityPosition(player, &at);
    SimBodyState body{};
    sim_bodyState(player, &body);
    // The flags the ped had before are the measure, not zero, so protection that was there for
    // another reason would have to survive.
    const uint32_t start = body.flags & kProtection;
    // The first round switches off through applyEffectsOff, which must act at once. The second
    // only changes the struct and leaves the next frame to notice it.
    for (const bool byRow : {true, false}) {
        // The jump has to come before the frame: super jump arms, and puts its protection on, when
        // the step sees the ped jumping.
        sim_pedJump(player);
        effects::effects()->superJump = 1;
        run(1.0 / 60.0);
        ASSERT_TRUE(movement::superJumpState().armed) << byRow;
        sim_bodyState(player, &body);
        ASSERT_EQ(body.flags & kProtection, kProtection) << byRow;
        const effects::Effects before = *effects::effects();
        effects::effects()->superJump = 0;
        if (byRow)
            player::applyEffectsOff(before);
        else
            run(1.0 / 60.0);
        sim_bodyState(player, &body);
        EXPECT_EQ(body.flags & kProtection, start) << byRow;
        // The jump pressed above ends on the ground, where the player stood.
        sim_setPedKinematic(player, 1);
        sim_runFrames(120);
        sim_setPedKinematic(player, 0);
        sim_setEntityPosition(player, &at);
    }
}

TEST_F(PlayerTest, IgnoringSwitchesAreUndoneInTheGameWhenSwitchedOffAndStayOff) {
    const struct {
        // Member pointers pair a switch with the field it moves in the game's vitals, so both
        // switches go through the same steps.
        uint8_t effects::Effects::*flag;
        int32_t SimVitals::*inGame;
    } cases[] = {{&effects::Effects::policeIgnoreYou, &SimVitals::policeIgnore},
                 {&effects::Effects::everyoneIgnoresYou, &SimVitals::everyoneIgnores}};
    for (const auto& c : cases) {
        const int32_t start = vitals().*c.inGame;
        effects::effects()->*c.flag = 1;
        run(0.6);
        ASSERT_EQ(vitals().*c.inGame, 1);
        const effects::Effects before = *effects::effects();
        effects::effects()->*c.flag = 0;
        player::applyEffectsOff(before);
        EXPECT_EQ(vitals().*c.inGame, start);
        // A second of frames after the undo shows that nothing sets the ignoring again; the check
        // right before it covers the undo alone.
        run(1.0);
        EXPECT_EQ(vitals().*c.inGame, start);
    }
}

TEST_F(PlayerTest, TurningEverythingOffPutsTheMoveRateBack) {
    SimMotion motion{};
    ASSERT_TRUE(sim_pedMotion(player, &motion));
    const float start = motion.moveRate;
    effects::effects()->runSpeed = 3;
    run(1.0 / 60.0);
    sim_pedMotion(player, &motion);
    // One frame at run speed 3 must already raise the rate. Without this check the test would also
    // pass if the rate had never changed.
    ASSERT_GT(motion.moveRate, start);
    player::effectsOff();
    sim_pedMotion(player, &motion);
    EXPECT_FLOAT_EQ(motion.moveRate, start);
}

TEST_F(PlayerTest, TurningEverythingOffLiftsTheWantedLockAndPutsTheUsualCapBack) {
    // Six stars are chosen so that there are two things to undo, the lock on the level and the
    // raised cap.
    effects::effects()->stars = 6;
    player::setWantedFromStars();
    *player::wantedLockFlag() = true;
    player::wantedLockChanged();
    ASSERT_EQ(sim_wantedCap(), 6u);
    player::effectsOff();
    EXPECT_FALSE(*player::wantedLockFlag());
    EXPECT_EQ(sim_wantedCap(), 5u);
    // Nothing holds the level any more: what the game sets stays.
    sim_setWantedLevel(1);
    run(1.1);
    EXPECT_EQ(wantedLevel(), 1u);
}

TEST_F(PlayerTest, ArmourVestGivesTheProfilesArmourOrRefillsWhatIsWorn) {
    SimVitals fresh = vitals();
    // Index 1 of the vitals is the armour. A capacity of 0 means the ped has no bar to fill, so
    // the vest has to be requested and the answer awaited over the frames.
    fresh.capacity[1] = 0;
    fresh.value[1] = 0;
    sim_setPedVitals(player, &fresh);
    player::armourVest(now);
    EXPECT_EQ(player::armourRequest(), 1);
    run(0.1);
    EXPECT_EQ(player::armourRequest(), 0);
    EXPECT_TRUE(notified("Armour on: 100 / 100"));
    SimVitals worn = vitals();
    // Now there is a capacity, so the vest fills 30 up to 100 on the spot: no request is left open
    // and no frame is needed.
    worn.value[1] = 30;
    sim_setPedVitals(player, &worn);
    player::armourVest(now);
    EXPECT_EQ(player::armourRequest(), 0);
    EXPECT_TRUE(notified("Armour refilled: 100 / 100"));
    EXPECT_EQ(player::armourText(), "100 / 100");
}

TEST_F(PlayerTest, ArmourThatNeverComesEndsAfterTheVestsWaitWithItsMessage) {
    sim_setArmourFromProfile(0);
    SimVitals fresh = vitals();
    fresh.capacity[1] = 0;
    sim_setPedVitals(player, &fresh);
    player::armourVest(now);
    EXPECT_EQ(player::armourText(), "...");
    run(1.0);
    // The request moves from 1, just asked, to 2 while the armour is still awaited, and back to 0
    // when the wait ends. The two runs add up to 16 seconds, past the 15 second limit.
    EXPECT_EQ(player::armourRequest(), 2);
    run(15.0);
    EXPECT_EQ(player::armourRequest(), 0);
    EXPECT_TRUE(notified(
        "No armour: the vest didn't give any within 15 s (RiriVode.log has the vitals: please send it)"));
    EXPECT_EQ(player::armourText(), "none");
    // SetUp doesn't touch this setting, so the test puts it back itself.
    sim_setArmourFromProfile(1);
}

// Without armour from the profile the vest of the ped's body goes on its look, unless the ped is
// Jason's or Lucia's, whose wardrobe dresses them (here it has none to read, so nothing goes on).
TEST_F(PlayerTest, WithoutTheProfilesArmourTheVestGoesOnAnyoneButTheStoryCharacters) {
    constexpr uint32_t kMensVest = 0x63EEBFA8, kWomensVest = 0xAA9DECEF;
    sim_setGameVersion(0x6AF783D4);
    sim_setGameImage(0x6AF783D4, 0x0B06D000);
    sim_setArmourFromProfile(0);
    for (uint32_t vest : {kMensVest, kWomensVest}) sim_addMetapedItem(vest, util::joaat("armortorso"), 3, 0);
    struct Case {
        int male;
        bool story;
        uint32_t vest;
    };
    for (const Case& c : {Case{1, false, kMensVest}, Case{0, false, kWomensVest}, Case{1, true, 0}}) {
        // Components are pairs of two numbers, here two pairs. A vest that is put on becomes the
        // third pair, which is why the count rises to 3 and its item is read at index 5.
        const uint32_t base[] = {util::joaat("basetops"), 0x7E57B101, util::joaat("basebottoms"), 0x7E57B102};
        sim_setPedComponents(player, base, 2);
        sim_setPedMale(player, c.male);
        if (c.story) sim_setStoryPed(0x072B3FF4, player);
        SimVitals fresh = vitals();
        fresh.capacity[1] = 0;
        sim_setPedVitals(player, &fresh);
        player::armourVest(now);
        run(1.0);
        EXPECT_EQ(player::armourRequest(), 2);
        EXPECT_TRUE(jobs::busy()) << "the story characters' vest is a job of their wardrobe";
        // The bound of 900 frames ends the test with a failure instead of a hang if the job never
        // finishes.
        for (int frame = 0; frame < 900 && jobs::busy(); ++frame) sim_runFrames(1);
        uint32_t pairs[16] = {};
        const int count = sim_pedComponents(player, pairs, 8);
        EXPECT_EQ(count, c.story ? 2 : 3);
        if (!c.story) {
            EXPECT_EQ(pairs[5], c.vest);
        }
        // Lets the armour wait of 15 seconds run out, so the next character starts without an open
        // request.
        run(15.0);
        if (c.story) sim_setStoryPed(0x072B3FF4, Entity{});
    }
    sim_setPedMale(player, 1);
    sim_setPedComponents(player, nullptr, -1);
    sim_setArmourFromProfile(1);
}

TEST_F(PlayerTest, RefillFocusAddsUntilTheMeterStopsRisingAndSaysWhenFocusIsOff) {
    SimVitals with = vitals();
    with.focusOn = 0;
    sim_setPedVitals(player, &with);
    // One count serves both halves: with Focus off the refill must make no call, so the 5 found at
    // the end all belong to the second refill.
    const uint64_t adds = sim_nativeCallsOf(kAddFocus);
    player::refillFocus();
    EXPECT_TRUE(notified("No Focus to refill: this character's Focus is off"));
    EXPECT_EQ(sim_nativeCallsOf(kAddFocus), adds);
    EXPECT_EQ(player::focusText(), "off");
    with.focusOn = 1;
    with.focus = 0;
    sim_setPedVitals(player, &with);
    // The refill needs no known maximum. It adds, reads the meter and stops when an add no longer
    // raises it, which costs one extra call at the top.
    player::refillFocus();
    EXPECT_EQ(vitals().focus, 13.0f);
    // 0 -> 4 -> 8 -> 12 -> 13, then one add that no longer raises it.
    EXPECT_EQ(sim_nativeCallsOf(kAddFocus) - adds, 5u);
    EXPECT_EQ(player::focusText(), "13.0");
}

TEST_F(PlayerTest, UnlimitedFocusTopsTheMeterUpFourTimesASecond) {
    SimVitals with = vitals();
    with.focusOn = 1;
    with.focus = 0;
    sim_setPedVitals(player, &with);
    effects::effects()->unlimitedFocus = 1;
    const uint64_t adds = sim_nativeCallsOf(kAddFocus);
    // The adds fall at about 0, 0.25, 0.5 and 0.75 seconds: the first frame tops up at once, then
    // a deadline spaces them out.
    run(1.0);
    EXPECT_EQ(sim_nativeCallsOf(kAddFocus) - adds, 4u);
}

TEST_F(PlayerTest, AResetForgetsTheWantedLockTheArmourRequestAndTheDeadlines) {
    SimVitals fresh = vitals();
    fresh.focusOn = 1;
    fresh.capacity[1] = 0;
    sim_setPedVitals(player, &fresh);
    effects::effects()->unlimitedFocus = 1;
    run(1.0);
    player::armourVest(now);
    *player::wantedLockFlag() = true;
    ASSERT_EQ(player::armourRequest(), 1);
    // Deadlines are absolute times. Without this reset the next top-up would still be due around
    // kStart + 1, and the second run, which starts over at kStart, would see none of the four.
    player::resetPlayerState();
    EXPECT_EQ(player::armourRequest(), 0);
    EXPECT_FALSE(*player::wantedLockFlag());
    // Back on the clock the first run started from, the top-up comes on its first frame again.
    now = kStart;
    const uint64_t adds = sim_nativeCallsOf(kAddFocus);
    run(1.0);
    EXPECT_EQ(sim_nativeCallsOf(kAddFocus) - adds, 4u);
}

TEST_F(PlayerTest, BringOtherProtagonistMovesThemInFrontOrSaysTheyAreMissing) {
    sim_setOtherProtagonist(Entity{});
    player::bringOtherProtagonist();
    EXPECT_TRUE(notified("The other character is not available"));
    const Vec3 away{500, 500, 30, 0};
    const Entity other = sim_addEntity(SIM_PED, 0x1001, &away, 0);
    sim_setOtherProtagonist(other);
    player::bringOtherProtagonist();
    EXPECT_TRUE(notified("Brought the other character"));
    Vec3 at{}, mine{};
    sim_entityPosition(other, &at);
    sim_entityPosition(player, &mine);
    // The distance is measured flat, without the height, so the ground under the two may differ.
    EXPECT_NEAR(std::hypot(at.x - mine.x, at.y - mine.y), 2.5f, 0.01f);
    // The sim lets go of the character before the ped is removed, so it doesn't keep one that no
    // longer exists.
    sim_setOtherProtagonist(Entity{});
    sim_removeEntity(other);
}

}  // namespace
