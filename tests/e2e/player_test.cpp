// The Player pages in the real plug-in, driven with keys: God Mode held against the game's own
// reset and undone once, Heal, Set and Lock Wanted Level, Never Wanted putting the cap back, a Super
// Jump on the sim's physics, Turn Everything Off (the wanted lock and a sixth-star cap with the
// rest), and Remember Options bringing God Mode back but not Freeze Player.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr int kFramesPerSecond = 60;
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ULL;
constexpr uint64_t kSetHealth = 0x742054EA53D89812ULL;
constexpr uint64_t kSetWanted = 0x88C97E5E37D82C5FULL;
constexpr uint64_t kPlayerPed = 0x6471F11FF69D8A77ULL;
constexpr float kGround = 30.0f;

// Each tap through the sim, two frames after it.
const keypress::Keyboard kKeys = session::keyboard();

void start(const char* name, const char* settings = "") {
    const std::wstring folder = session::prepare(name, settings);
    ASSERT_NE(session::start(folder), nullptr);
}

void openPlayer() { session::openPage({"Player"}); }

// A page the Player page links to, by its row's label.
void openPlayerSubPage(const char* label) { session::openPage({"Player", label}); }

// Back from a page the Player page links to, to the main menu, and Turn Everything Off on the Settings page.
void turnEverythingOffFromPlayerSubPage() {
    keypress::tap(kKeys, VK_BACK, 2);
    session::goToRow(kKeys, "Settings");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Turn Everything Off");
    keypress::tap(kKeys, VK_RETURN);
}

bool invincible() {
    SimBodyState state{};
    sim_bodyState(sim_playerPed(), &state);
    return (state.flags & SIM_INVINCIBLE) != 0;
}

// The frame asks the game for the player's ped once and hands it to every step that works on it,
// before Remember Options' restore and after it, with every player effect off and with God Mode,
// Never Wanted and Run Speed brought back on.
TEST(PlayerPage, AClosedMenuFrameAsksForThePlayersPedOnce) {
    const char* settings[] = {"", "remember.player.God Mode=1\nremember.wanted.Never Wanted=1\n"
                                  "remember.player.Run Speed=2.0000\n"};
    for (const char* text : settings) {
        start("player-ped-asks", text);
        // While Remember Options waits out its 5 s after the ped appears, then past its restore.
        for (const int second : {1, 6}) {
            sim_runFrames(second == 1 ? kFramesPerSecond : 4 * kFramesPerSecond);
            for (int frame = 0; frame < kFramesPerSecond; ++frame) {
                const uint64_t before = sim_nativeCallsOf(kPlayerPed);
                sim_runFrames(1);
                EXPECT_EQ(sim_nativeCallsOf(kPlayerPed) - before, 1u)
                    << text << " second " << second << " frame " << frame;
            }
        }
    }
}

TEST(PlayerPage, GodModeComesBackAfterTheGameTakesItOffAndGoesOffOnce) {
    start("player-god-mode");
    const Entity ped = sim_playerPed();
    openPlayer();
    session::goToRow(kKeys, "God Mode");
    keypress::tap(kKeys, VK_RETURN);  // on
    EXPECT_TRUE(invincible());
    EXPECT_EQ(session::lastNativeArgs(kSetInvincible), (std::vector<uint64_t>{ped.w0, ped.w1, 1}));
    // The game's scripts take it off every 3 s; the half-second group puts it back.
    bool sawItTakenOff = false;
    for (int frame = 0; frame < 4 * kFramesPerSecond; ++frame) {
        sim_runFrames(1);
        sawItTakenOff |= !invincible();
    }
    EXPECT_TRUE(sawItTakenOff);
    sim_runFrames(kFramesPerSecond / 2 + 1);
    EXPECT_TRUE(invincible());

    const uint64_t callsBefore = sim_nativeCallsOf(kSetInvincible);
    keypress::tap(kKeys, VK_RETURN);  // off
    EXPECT_FALSE(invincible());
    EXPECT_EQ(session::lastNativeArgs(kSetInvincible), (std::vector<uint64_t>{ped.w0, ped.w1, 0}));
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetInvincible), callsBefore + 1);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, HealFillsHealthToTheMaximum) {
    start("player-heal");
    const Entity ped = sim_playerPed();
    sim_setEntityHealth(ped, 50);
    openPlayer();
    session::goToRow(kKeys, "Heal & Restore Vitals");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(sim_entityHealth(ped), 200);
    EXPECT_EQ(session::lastNativeArgs(kSetHealth), (std::vector<uint64_t>{ped.w0, ped.w1, 200, 0, 0, 0, 0}));
    EXPECT_EQ(session::notified("Healed"), 1);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, SetWantedLevelThenLockItAgainstTheGame) {
    start("player-wanted");
    const Entity ped = sim_playerPed();
    openPlayerSubPage("Wanted Level");
    session::goToRow(kKeys, "Stars");
    keypress::tap(kKeys, VK_RIGHT, 3);  // 3
    session::goToRow(kKeys, "Set Wanted Level");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::lastNativeArgs(kSetWanted), (std::vector<uint64_t>{ped.w0, ped.w1, 3}));
    EXPECT_EQ(session::notified("Wanted level 3 stars"), 1);
    session::goToRow(kKeys, "Lock Wanted Level");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Wanted level locked on 3"), 1);
    sim_setWantedLevel(1);  // the game lowers it
    sim_runFrames(kFramesPerSecond + 5);
    EXPECT_EQ(session::logCount("[Quorvane] player: wanted level 1 while locked: back to 3"), 1);
    EXPECT_EQ(sim_wantedCap(), 5u);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, NeverWantedHoldsZeroAndPutsTheCapItFoundBack) {
    start("player-never-wanted");
    sim_setWantedCap(4);
    sim_setWantedLevel(2);
    openPlayerSubPage("Wanted Level");
    session::goToRow(kKeys, "Never Wanted");
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(sim_wantedCap(), 0u);
    sim_setWantedLevel(3);
    sim_runFrames(2);
    SimVitals vitals{};
    sim_pedVitals(sim_playerPed(), &vitals);
    EXPECT_EQ(vitals.neverWanted, 1);
    keypress::tap(kKeys, VK_RETURN);  // off
    EXPECT_EQ(sim_wantedCap(), 4u);
    sim_pedVitals(sim_playerPed(), &vitals);
    EXPECT_EQ(vitals.neverWanted, 0);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, ASuperJumpFromStandingReachesTheChosenHeight) {
    start("player-super-jump");
    const Entity ped = sim_playerPed();
    sim_setGroundHeight(kGround);
    const Vec3 at{0, 0, kGround, 0};
    sim_setEntityPosition(ped, &at);
    sim_setPedKinematic(ped, 1);
    openPlayerSubPage("Movement");
    session::goToRow(kKeys, "Super Jump");
    keypress::tap(kKeys, VK_RETURN);  // at the default 5 m
    keypress::tap(kKeys, kMenuKey);  // closed: the jump is the game's key
    sim_pedJump(ped);
    float peak = kGround;
    for (int frame = 0; frame < 4 * kFramesPerSecond; ++frame) {
        sim_runFrames(1);
        Vec3 now{};
        sim_entityPosition(ped, &now);
        peak = std::max(peak, now.z);
    }
    // The controller's promise: at least the height asked, not much more (the jump's own take-off on top).
    EXPECT_GE(peak - kGround, 5.0f);
    EXPECT_LE(peak - kGround, 7.5f);
    SimMotion motion{};
    sim_pedMotion(ped, &motion);
    EXPECT_EQ(motion.inAir, 0);
    sim_setPedKinematic(ped, 0);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, TurnEverythingOffSwitchesEveryPlayerEffectOff) {
    start("player-everything-off");
    const Entity ped = sim_playerPed();
    openPlayer();
    session::goToRow(kKeys, "God Mode");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Movement");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Freeze Player");
    keypress::tap(kKeys, VK_RETURN);
    sim_runFrames(kFramesPerSecond);
    SimVitals vitals{};
    sim_pedVitals(ped, &vitals);
    ASSERT_TRUE(invincible());
    ASSERT_EQ(vitals.frozen, 1);
    turnEverythingOffFromPlayerSubPage();
    EXPECT_EQ(session::notified("All Quorvane effects off"), 1);
    sim_pedVitals(ped, &vitals);
    EXPECT_FALSE(invincible());
    EXPECT_EQ(vitals.frozen, 0);
    sim_runFrames(kFramesPerSecond);
    sim_pedVitals(ped, &vitals);
    EXPECT_FALSE(invincible());
    EXPECT_EQ(vitals.frozen, 0);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, TurnEverythingOffLiftsTheWantedLockAndPutsTheCapBack) {
    start("player-everything-off-wanted");
    const uint32_t capBefore = sim_wantedCap();
    openPlayerSubPage("Wanted Level");
    session::goToRow(kKeys, "Stars");
    keypress::tap(kKeys, VK_RIGHT, 6);
    session::goToRow(kKeys, "Set Wanted Level");
    keypress::tap(kKeys, VK_RETURN);
    session::goToRow(kKeys, "Lock Wanted Level");
    keypress::tap(kKeys, VK_RETURN);
    ASSERT_EQ(session::notified("Wanted level locked on 6"), 1);
    ASSERT_EQ(sim_wantedCap(), 6u);
    turnEverythingOffFromPlayerSubPage();
    EXPECT_EQ(sim_wantedCap(), capBefore);
    // The game lowers the level and nothing of ours sets it back.
    sim_setWantedLevel(1);
    const uint64_t setsBefore = sim_nativeCallsOf(kSetWanted);
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kSetWanted), setsBefore);
    EXPECT_EQ(session::logCount("[Quorvane] player: wanted level 1 while locked: back to 6"), 0);
    sim_unloadAllPlugins();
}

TEST(PlayerPage, RememberOptionsBringsGodModeBackButNotFreezePlayer) {
    start("player-remember",
          "remember.player.God Mode=1\nremember.player.Freeze Player=1\nremember.player.Run Speed=2.5000\n");
    // The key no row takes (Freeze Player) keeps the restore walking every page with a builder, one a
    // frame, after its 5 s: a second is no longer enough for them all.
    sim_runFrames(7 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("[Quorvane] remember: 2 option(s) restored"), 1);
    EXPECT_TRUE(invincible());
    SimVitals vitals{};
    sim_pedVitals(sim_playerPed(), &vitals);
    EXPECT_EQ(vitals.frozen, 0);
    sim_unloadAllPlugins();
}

}  // namespace
