// The bodyguards in the real plug-in, driven with keys and rows found by their labels: a squad of
// three hired in formation and set up as guards (a mission entity on the player's side and in the
// player's group, the combat setup, Tough's health, the Gunslinger loadout), held and followed
// again, brought over and dismissed; police models refused by the hire; a story character and a
// police ped refused by Recruit Aimed Ped, another ped recruited; Clear Area leaving a guard. The
// fights: two guards defending the player against a shooter and splitting over two foes, stepping out
// of his line of fire and regrouping when left behind, boarding the player's car after 2.5 s and
// placed beside him 4 s after he got out, a guard that hurt the player three times in 30 s sent away. After a reload the same guards taken back with their setup; a
// state.ini naming a dead ped, the player, junk, or peds of an earlier run of the game takes nothing
// and deletes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/hash.h"
#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"
#include "support/task_log.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ULL;
constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
constexpr uint64_t kPedGroupFlag = 0x4C0DB9B8D1D0BDBFULL;
constexpr uint64_t kPedZeroHash = 0x79B61FEAF10E504EULL;
constexpr uint64_t kPedIntA = 0xE2B62149851047A3ULL;
constexpr uint64_t kPedIntB = 0x66F8AD239EB25FDDULL;
constexpr uint64_t kTaskCombat = 0xF8453B7B0E991B7BULL;
constexpr uint64_t kGoToEntityOffset = 0xCA847381CFB51BD1ULL;
constexpr uint64_t kSetPedIntoVehicle = 0x61E3F9C208A4F29DULL;
constexpr uint64_t kLeaveVehicle = 0xC090DDB8AFB2AB20ULL;
constexpr uint64_t kLockTasksToo = 0xF043FD1068E2C789ULL;
constexpr int kFightStepFrames = 15;
constexpr uint32_t kJason = 0x072B3FF4;
constexpr ModelKey kClerk = 0x000000000C0FFEE5ULL;
constexpr ModelKey kOfficer = 0x000000000C0FFEE1ULL;
constexpr ModelKey kStory = 0x000000000C0FFEE7ULL;
constexpr char kExperimental[] = "experimental = 1\n";
const char* const kHighEnd = "s_m_x_aa_privatesecurityhighend_00";
const char* const kHigh = "s_m_x_aa_privatesecurityhigh_00";

const keypress::Keyboard kKeys = session::keyboard();

// The formation's first three places in the player's frame.
constexpr float kSlots[3][2] = {{-1.4f, -1.2f}, {1.4f, -1.2f}, {-2.4f, -2.6f}};

ModelKey keyOf(const char* name) { return util::murmurLower(name); }

using session::pedsOf;
using task_log::Task;
using task_log::tasksOf;

SimBodyState stateOf(const Entity& e) {
    SimBodyState state{};
    sim_bodyState(e, &state);
    return state;
}

using session::positionOf;

bool lastWordsNamed(uint64_t hash, const Entity& ped) {
    const std::vector<uint64_t> words = session::lastNativeArgs(hash);
    return words.size() >= 2 && words[0] == ped.w0 && words[1] == ped.w1;
}

// The plug-in started with the player facing north on flat ground at its height.
Vec3 start(const char* name, const std::string& settings, const std::string& catalog) {
    const std::wstring folder = session::prepare(name, settings);
    if (!catalog.empty()) session::writeFile(folder, L"mods\\Quorvane\\peds.txt", catalog);
    sim_setEntityHeading(sim_playerPed(), 0);
    const Vec3 player = positionOf(sim_playerPed());
    sim_setGroundHeight(player.z);
    EXPECT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    return player;
}

void runUntilNotified(const std::string& text) {
    for (int frame = 0; frame < 20 * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
}

// Each guard stands at one of the first slots around the point, on the ground.
void expectInFormation(const std::vector<Entity>& guards, const Vec3& around) {
    for (const auto& slot : kSlots) {
        int there = 0;
        for (const Entity& guard : guards) {
            const Vec3 at = positionOf(guard);
            there += std::fabs(at.x - (around.x + slot[0])) < 0.05f && std::fabs(at.y - (around.y + slot[1])) < 0.05f &&
                     std::fabs(at.z - around.z) < 0.05f;
        }
        EXPECT_EQ(there, 1) << slot[0] << ", " << slot[1];
    }
}

TEST(Bodyguards, ASquadOfThreeIsHiredInFormationSetUpHeldFollowedBroughtAndDismissed) {
    const Vec3 player = start("bodyguards-squad", kExperimental, "");
    for (const char* model : {kHighEnd, kHigh}) sim_addModel(keyOf(model), SIM_PED, 0, 3);
    const SimBodyState own = stateOf(sim_playerPed());
    session::openPage({"Spawner", "Bodyguards"});
    ASSERT_EQ(session::drawnValue("Spawn Squad"), "0 / 7");
    ASSERT_TRUE(session::goToRow(kKeys, "Squad Size"));
    keypress::tap(kKeys, VK_RIGHT);
    ASSERT_EQ(session::centredValue("Squad Size"), "3");
    session::choose("Spawn Squad");
    runUntilNotified("3 bodyguards ready");
    ASSERT_EQ(session::notified("3 bodyguards ready"), 1);
    sim_runFrames(2);

    // The models alternate by the number hired before.
    const std::vector<Entity> guards = pedsOf({keyOf(kHighEnd), keyOf(kHigh)});
    ASSERT_EQ(guards.size(), 3u);
    EXPECT_EQ(pedsOf({keyOf(kHighEnd)}).size(), 2u);
    expectInFormation(guards, player);
    EXPECT_EQ(session::logCount("bodyguards: hired S M X Aa Privatesecurityhighend 00 ("), 2);
    EXPECT_EQ(session::logCount("bodyguards: hired S M X Aa Privatesecurityhigh 00 ("), 1);
    for (const Entity& guard : guards) {
        const SimBodyState state = stateOf(guard);
        EXPECT_TRUE(state.flags & SIM_MISSION);
        EXPECT_FALSE(state.flags & SIM_INVINCIBLE);
        EXPECT_EQ(state.relationshipGroup, own.relationshipGroup);
        EXPECT_EQ(state.homeGroup, own.relationshipGroup);
        EXPECT_EQ(state.group, sim_playerGroup());
        EXPECT_EQ(sim_entityMaxHealth(guard), 400);
        EXPECT_EQ(sim_entityHealth(guard), 400);
        for (int setting = 0; setting < 4; ++setting) EXPECT_GE(sim_pedCombatSetting(guard, setting), 0) << setting;
        ASSERT_EQ(sim_pedWeaponCollectionCount(guard), 1);
        EXPECT_EQ(sim_pedWeaponCollection(guard, 0), sim_nameHash("LOADOUT_CHEAT_GUNSLINGER_WEAPONS"));
    }
    const Entity last = guards.back();
    EXPECT_TRUE(lastWordsNamed(kPedZeroHash, last));
    EXPECT_EQ(session::lastNativeArgs(kPedZeroHash).back(), own.relationshipGroup);
    EXPECT_EQ(session::lastNativeArgs(kPedIntA).back(), 100u);
    EXPECT_EQ(session::lastNativeArgs(kPedIntB).back(), 400u);
    EXPECT_EQ(session::lastNativeArgs(kPedGroupFlag).back(), 0u);
    EXPECT_EQ(session::drawnValue("Spawn Squad"), "3 / 7");
    // One row a guard below Orders, with its health and distance (the long names cut short).
    ASSERT_TRUE(session::goToRow(kKeys, "Orders"));
    keypress::tap(kKeys, VK_DOWN, 3);
    EXPECT_EQ(session::drawnValue("Orders"), "Following you");
    EXPECT_EQ(session::drawnValue("2. S M X Aa Privatesecurityhigh 00"), "HP 400  2 m");
    EXPECT_EQ(session::drawnCount("HP 400  2 m"), 2);
    EXPECT_EQ(session::drawnCount("HP 400  4 m"), 1);

    // Held: out of the player's group, standing still, and left out of the regroup every 2 s.
    const uint64_t stood = sim_nativeCallsOf(kStandStill);
    session::choose("Hold Position");
    EXPECT_EQ(sim_nativeCallsOf(kStandStill), stood + 3);
    sim_runFrames(3 * kFramesPerSecond);
    for (const Entity& guard : guards) EXPECT_EQ(stateOf(guard).group, Entity{});
    ASSERT_TRUE(session::goToRow(kKeys, "Orders"));
    EXPECT_EQ(session::drawnValue("Orders"), "Holding position");

    // Follow Me: their tasks cleared, and the regroup takes them back into the group on the player's side.
    SimBodyState turned = stateOf(guards[0]);
    turned.relationshipGroup = 0x12345678;
    sim_setBodyState(guards[0], &turned);
    const uint64_t cleared = sim_nativeCallsOf(kClearTasksInVehicle);
    session::choose("Follow Me");
    EXPECT_EQ(sim_nativeCallsOf(kClearTasksInVehicle), cleared + 3);
    for (const Entity& guard : guards) {
        EXPECT_EQ(stateOf(guard).group, sim_playerGroup());
        EXPECT_EQ(stateOf(guard).relationshipGroup, own.relationshipGroup);
    }
    ASSERT_TRUE(session::goToRow(kKeys, "Orders"));
    EXPECT_EQ(session::drawnValue("Orders"), "Following you");

    // The player 40 m east: Bring Guards to Me puts them back in formation there.
    const Vec3 away{player.x + 40, player.y, player.z, 0};
    sim_setEntityPosition(sim_playerPed(), &away);
    session::choose("Bring Guards to Me");
    expectInFormation(guards, away);

    session::choose("Dismiss All");
    EXPECT_EQ(session::notified("Bodyguards dismissed"), 1);
    for (const Entity& guard : guards) EXPECT_FALSE(sim_entityExists(guard));
    sim_runFrames(2);
    ASSERT_TRUE(session::goToRow(kKeys, "Spawn Squad"));
    EXPECT_EQ(session::drawnValue("Spawn Squad"), "0 / 7");
    EXPECT_EQ(session::drawnRows("2. S M X Aa Privatesecurityhigh 00"), 0);
    session::choose("Dismiss All");
    EXPECT_EQ(session::notified("You have no bodyguards"), 1);
}

// Hires are refused by the police side, and by a police home. Both hires pick the first model: no
// guard is in the list before either.
TEST(Bodyguards, PoliceModelsAreNotHired) {
    start("bodyguards-police", "", "");
    const uint32_t police = sim_nameHash("COP");
    const ModelKey high = keyOf("s_m_m_aa_bouncerhigh_00");
    const ModelKey low = keyOf("s_m_x_aa_bouncerlow_00");
    for (const ModelKey model : {high, low}) sim_addModel(model, SIM_PED, 0, 3);
    sim_setModelGroups(high, police, 0);
    session::openPage({"Spawner", "Bodyguards"});
    ASSERT_TRUE(session::goToRow(kKeys, "Guard Type"));
    keypress::tap(kKeys, VK_RIGHT, 3);
    ASSERT_EQ(session::centredValue("Guard Type"), "Bouncers");
    const std::string refused = "Bouncers are police in this game: police can't be bodyguards";
    session::choose("Spawn One Bodyguard");
    runUntilNotified(refused);
    EXPECT_EQ(session::notified(refused), 1);
    char line[160];
    snprintf(line, sizeof line, "bodyguards: S M M Aa Bouncerhigh 00 (%016llX) is a police model (group %08X): not hired",
             static_cast<unsigned long long>(high), police);
    EXPECT_EQ(session::logCount(line), 1);

    sim_setModelGroups(high, 0, police);
    session::choose("Spawn One Bodyguard");
    for (int frame = 0; frame < 20 * kFramesPerSecond && session::notified(refused) < 2; ++frame) sim_runFrames(1);
    EXPECT_EQ(session::notified(refused), 2);
    snprintf(line, sizeof line, "bodyguards: S M M Aa Bouncerhigh 00 (%016llX) is a police model (group ",
             static_cast<unsigned long long>(high));
    EXPECT_EQ(session::logCount(line), 2);
    EXPECT_TRUE(pedsOf({high, low}).empty());
    EXPECT_EQ(session::drawnValue("Spawn Squad"), "0 / 7");
}

TEST(Bodyguards, RecruitRefusesStoryCharactersAndPoliceTakesAnotherAndClearAreaLeavesIt) {
    const Vec3 player = start("bodyguards-recruit", "",
                              "Shops|a_m_y_clerk_test|0x000000000C0FFEE5|name=Clerk\n"
                              "Police|a_m_y_cop_test|0x000000000C0FFEE1|name=Officer\n");
    for (const ModelKey model : {kClerk, kOfficer, kStory}) sim_addModel(model, SIM_PED, 0, 3);
    sim_setModelGroups(kOfficer, 0, sim_nameHash("COP"));
    const auto add = [&](ModelKey model, float north) {
        const Vec3 at{player.x, player.y + north, player.z, 0};
        return sim_addEntity(SIM_PED, model, &at, 0);
    };
    const Entity jason = add(kStory, 5);
    sim_setStoryPed(kJason, jason);
    const Entity officer = add(kOfficer, 6);
    const Entity clerk = add(kClerk, 7);
    const Entity walker = add(kClerk, 9);
    session::openPage({"Spawner", "Bodyguards"});

    sim_setPlayerAimTarget(jason);
    session::choose("Recruit Aimed Ped");
    EXPECT_EQ(session::notified("Story characters can't be bodyguards"), 1);
    sim_setPlayerAimTarget(officer);
    session::choose("Recruit Aimed Ped");
    EXPECT_EQ(session::notified("Police can't be bodyguards: the game turns them on you when you're wanted"), 1);
    for (const Entity& refused : {jason, officer}) {
        EXPECT_FALSE(stateOf(refused).flags & SIM_MISSION);
        EXPECT_EQ(stateOf(refused).group, Entity{});
    }

    // Aimed at and let go: still the one 15 s later.
    sim_setPlayerAimTarget(clerk);
    sim_runFrames(5);
    sim_setPlayerAimTarget(Entity{});
    sim_runFrames(15 * kFramesPerSecond);
    session::choose("Recruit Aimed Ped");
    EXPECT_EQ(session::notified("Clerk works for you now"), 1);
    EXPECT_TRUE(stateOf(clerk).flags & SIM_MISSION);
    EXPECT_EQ(stateOf(clerk).group, sim_playerGroup());
    EXPECT_EQ(sim_pedWeaponCollectionCount(clerk), 1);
    sim_runFrames(2);
    ASSERT_TRUE(session::goToRow(kKeys, "1. Clerk"));
    sim_setPlayerAimTarget(clerk);
    session::choose("Recruit Aimed Ped");
    EXPECT_EQ(session::notified("That's already one of your bodyguards"), 1);
    sim_setPlayerAimTarget(Entity{});

    // Clear Area removes the walker and leaves the guard.
    keypress::tap(kKeys, VK_BACK, 2);
    session::follow({"World", "Clear Area", "Clear Area"});
    EXPECT_FALSE(sim_entityExists(walker));
    EXPECT_TRUE(sim_entityExists(clerk));
}

// The hire of the page's Squad Size (2) of Private Security, ready; the guards in the world's order.
std::vector<Entity> hireTwo() {
    for (const char* model : {kHighEnd, kHigh}) sim_addModel(keyOf(model), SIM_PED, 0, 3);
    session::openPage({"Spawner", "Bodyguards"});
    session::choose("Spawn Squad");
    runUntilNotified("2 bodyguards ready");
    EXPECT_EQ(session::notified("2 bodyguards ready"), 1);
    sim_runFrames(2);
    return pedsOf({keyOf(kHighEnd), keyOf(kHigh)});
}

Entity pedAt(const Vec3& player, float east, float north) {
    const Vec3 at{player.x + east, player.y + north, player.z, 0};
    return sim_addEntity(SIM_PED, kClerk, &at, 0);
}

// A ped 20 m ahead of the player, shooting.
Entity shooterAhead(const Vec3& player) {
    sim_addModel(kClerk, SIM_PED, 0, 3);
    const Entity shooter = pedAt(player, 0, 20);
    SimBodyState firing = stateOf(shooter);
    firing.flags |= SIM_SHOOTING;
    sim_setBodyState(shooter, &firing);
    return shooter;
}

TEST(Bodyguards, TwoGuardsDefendYouAgainstAShooterAndSplitOverTwoFoes) {
    const Vec3 player = start("bodyguards-defend", "", "");
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    const Entity shooter = shooterAhead(player);
    const Entity bystander = pedAt(player, -10, 5);
    sim_runFrames(2 * kFightStepFrames);

    // The first guard goes for the only foe; the second keeps following.
    ASSERT_EQ(tasksOf(guards[0], kTaskCombat).size(), 1u);
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat)[0].entity(0), shooter);
    EXPECT_EQ(stateOf(guards[0]).combatTarget, shooter);
    EXPECT_TRUE(tasksOf(guards[1], kTaskCombat).empty());
    ASSERT_FALSE(tasksOf(guards[1], kGoToEntityOffset).empty());
    // Whom it follows, the point in his frame as {x, y} and z, then the speed.
    const Task follow = tasksOf(guards[1], kGoToEntityOffset).back();
    EXPECT_EQ(follow.entity(0), sim_playerPed());
    EXPECT_FLOAT_EQ(follow.vector(2).x, 1.4f);
    EXPECT_FLOAT_EQ(follow.vector(2).y, -1.2f);
    EXPECT_FLOAT_EQ(follow.number(4), 1.0f) << "the player stands: walking pace";
    // In a fight they leave the player's group, which the regroup doesn't undo while foes remain.
    for (const Entity& guard : guards) EXPECT_EQ(stateOf(guard).group, Entity{});

    // A second foe, farther, fighting the player: the second guard takes it, the first keeps its own.
    const Entity attacker = pedAt(player, 30, 0);
    ASSERT_TRUE(sim_setInCombatWith(attacker, sim_playerPed(), 1));
    sim_runFrames(2 * kFightStepFrames);
    EXPECT_EQ(stateOf(guards[0]).combatTarget, shooter);
    EXPECT_EQ(stateOf(guards[1]).combatTarget, attacker);
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat).size(), 1u) << "no new order for the same foe";
    for (const Entity& guard : guards) EXPECT_TRUE(tasksOf(guard, kTaskCombat).back().entity(0) != bystander);
    EXPECT_EQ(sim_unknownNativeCount(), 0);
    EXPECT_EQ(sim_miscalledNativeCount(), 0);
}

// In a fight: a guard with the player between it and its foe runs 2.2 m to the side away from him,
// and takes its foe again 2 s later; left more than 7 m from their slots, both guards run back to them,
// and one back at its slot takes its foe again.
TEST(Bodyguards, InAFightAGuardStepsOutOfYourLineOfFireAndGuardsLeftBehindRegroup) {
    const Vec3 player = start("bodyguards-aside", "", "");
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    const Entity shooter = shooterAhead(player);
    sim_runFrames(2 * kFightStepFrames);
    ASSERT_EQ(tasksOf(guards[0], kTaskCombat).size(), 1u);

    // 3 m behind the player, who stands between it and the shooter ahead.
    const Vec3 behind{player.x, player.y - 3, player.z, 0};
    sim_setEntityPosition(guards[0], &behind);
    sim_runFrames(kFightStepFrames + 1);
    const Task aside = tasksOf(guards[0], kGoToEntityOffset).back();
    EXPECT_EQ(aside.entity(0), sim_playerPed());
    EXPECT_NEAR(aside.vector(2).x, -2.2f, 1e-3f);
    EXPECT_NEAR(aside.vector(2).y, -3.0f, 1e-3f);
    EXPECT_FLOAT_EQ(aside.number(4), 3.0f);
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat).size(), 1u) << "no combat order while stepping aside";
    while (sim_frameIndex() < aside.frame + static_cast<uint64_t>(2.3 * kFramesPerSecond)) sim_runFrames(1);
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat).size(), 2u);
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat).back().entity(0), shooter);

    // Back at its slot, then the player 10 m east.
    const Vec3 slot{player.x + kSlots[0][0], player.y + kSlots[0][1], player.z, 0};
    sim_setEntityPosition(guards[0], &slot);
    const Vec3 east{player.x + 10, player.y, player.z, 0};
    sim_setEntityPosition(sim_playerPed(), &east);
    sim_runFrames(2 * kFramesPerSecond);
    for (int i = 0; i < 2; ++i) {
        const Task back = tasksOf(guards[i], kGoToEntityOffset).back();
        EXPECT_EQ(back.entity(0), sim_playerPed()) << i;
        EXPECT_FLOAT_EQ(back.vector(2).x, kSlots[i][0]) << i;
        EXPECT_FLOAT_EQ(back.vector(2).y, kSlots[i][1]) << i;
        EXPECT_FLOAT_EQ(back.number(4), 3.0f) << i;
    }
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat).size(), 2u) << "no combat order while regrouping";
    const Vec3 eastSlot{east.x + kSlots[0][0], east.y + kSlots[0][1], east.z, 0};
    sim_setEntityPosition(guards[0], &eastSlot);
    sim_runFrames(kFightStepFrames + 1);
    EXPECT_EQ(tasksOf(guards[0], kTaskCombat).size(), 3u);
    EXPECT_EQ(sim_unknownNativeCount(), 0);
}

TEST(Bodyguards, AGuardBoardsYourCarAfterTwoAndAHalfSecondsAndIsPutBesideYouFourSecondsAfterYouGetOut) {
    start("bodyguards-ride", "", "");
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    sim_addModel(0x00000000CA7CA7C1ULL, SIM_VEHICLE, 0, 0);
    const Entity car = session::addVehicleBesidePlayer(0x00000000CA7CA7C1ULL);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    const uint64_t gotIn = sim_frameIndex();
    sim_runFrames(static_cast<int>(2.4 * kFramesPerSecond));
    for (const Entity& guard : guards) EXPECT_EQ(sim_pedVehicle(guard), Entity{}) << "not before 2.5 s";
    sim_runFrames(static_cast<int>(0.7 * kFramesPerSecond));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sim_pedVehicle(guards[i]), car);
        EXPECT_EQ(sim_pedSeat(guards[i]), i) << "the first free seats";
        const std::vector<Task> seated = tasksOf(guards[i], kSetPedIntoVehicle);
        ASSERT_FALSE(seated.empty());
        EXPECT_GT(seated.back().frame - gotIn, 2.5 * kFramesPerSecond);
    }

    // Out of the car: each guard is asked to leave; the game lets the second out, holds the first in its
    // seat, and 4 s later the first is put at its slot beside the player.
    sim_setPedKeepsSeat(guards[0], 1);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), Entity{}, 0));
    const Vec3 out = positionOf(sim_playerPed());
    sim_runFrames(kFightStepFrames + 1);
    for (const Entity& guard : guards) ASSERT_EQ(tasksOf(guard, kLeaveVehicle).size(), 1u);
    const uint64_t asked = tasksOf(guards[0], kLeaveVehicle)[0].frame;
    EXPECT_EQ(sim_pedVehicle(guards[1]), Entity{});
    while (sim_frameIndex() < asked + static_cast<uint64_t>(3.9 * kFramesPerSecond)) sim_runFrames(1);
    EXPECT_EQ(sim_pedVehicle(guards[0]), car) << "not before 4 s";
    sim_runFrames(static_cast<int>(0.6 * kFramesPerSecond));
    EXPECT_EQ(sim_pedVehicle(guards[0]), Entity{});
    const float heading = sim_entityHeading(sim_playerPed());
    const Vec3 at = positionOf(guards[0]);
    // Slot 0, 1.4 m to the player's left and 1.2 m behind, in his frame.
    const float x = -1.4f * std::cos(heading) + 1.2f * std::sin(heading);
    const float y = -1.4f * std::sin(heading) - 1.2f * std::cos(heading);
    EXPECT_NEAR(at.x, out.x + x, 0.05f);
    EXPECT_NEAR(at.y, out.y + y, 0.05f);
    EXPECT_EQ(tasksOf(guards[0], kLeaveVehicle).size(), 1u);
}

TEST(Bodyguards, AGuardThatHurtsYouThreeTimesInThirtySecondsIsSentAway) {
    start("bodyguards-turn", "", "");
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    const Entity turncoat = guards[1];
    const uint32_t yours = stateOf(sim_playerPed()).relationshipGroup;
    for (int hit = 1; hit <= 3; ++hit) {
        SimBodyState turned = stateOf(turncoat);
        turned.relationshipGroup = 0x0BADF00D;
        sim_setBodyState(turncoat, &turned);
        const uint64_t locks = sim_nativeCallsOf(kLockTasksToo);
        ASSERT_TRUE(sim_setDamagedBy(sim_playerPed(), turncoat));
        sim_runFrames(kFightStepFrames + 1);
        if (hit < 3) {
            EXPECT_EQ(session::logCount("): put back on your side"), hit);
            EXPECT_EQ(stateOf(turncoat).relationshipGroup, yours) << hit;
            EXPECT_GT(sim_nativeCallsOf(kLockTasksToo), locks) << hit;
            EXPECT_TRUE(sim_entityExists(turncoat));
            sim_runFrames(10 * kFramesPerSecond);
        }
    }
    EXPECT_EQ(session::logCount("turned on you (after you 0, firing at you 0, fighting you 0, hurt you 1; our target -, "
                                "side 0BADF00D"),
              3);
    EXPECT_EQ(session::logCount("): sent away"), 1);
    EXPECT_EQ(session::notified("S M X Aa Privatesecurityhigh 00 kept turning on you: sent away"), 1);
    EXPECT_FALSE(sim_entityExists(turncoat));
    EXPECT_TRUE(sim_entityExists(guards[0]));
    EXPECT_EQ(session::drawnValue("Spawn Squad"), "1 / 7");
}

// A copy loaded after its hook dropped the one before finds the guards still in the world.
TEST(Bodyguards, AfterAReloadTheSameGuardsAreTakenBackWithTheirSetup) {
    const std::wstring folder = session::prepare("bodyguards-reload", "");
    sim_setEntityHeading(sim_playerPed(), 0);
    const Vec3 player = positionOf(sim_playerPed());
    sim_setGroundHeight(player.z);
    HMODULE first = session::start(folder);
    ASSERT_NE(first, nullptr);
    sim_runFrames(30);
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    const std::string saved = session::readFile(folder, L"mods\\Quorvane\\state.ini");
    EXPECT_NE(saved.find("bodyguards=" + session::handleText(guards[0]) + "," + session::handleText(guards[1]) + "\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("bodyguards_session=" + session::thisGameRun() + "\n"), std::string::npos) << saved;
    ASSERT_TRUE(sim_unloadPlugin(first));
    // While no copy looks after them, the game moves them off the player's side and out of his group.
    for (const Entity& guard : guards) {
        SimBodyState drifted = stateOf(guard);
        drifted.relationshipGroup = 0x0BADF00D;
        drifted.group = Entity{};
        sim_setBodyState(guard, &drifted);
    }
    const uint64_t setups = sim_nativeCallsOf(kPedIntB);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount("bodyguards: 2 taken back after a reload"), 1);
    EXPECT_GE(sim_nativeCallsOf(kPedIntB), setups + 2);
    const uint32_t yours = stateOf(sim_playerPed()).relationshipGroup;
    for (const Entity& guard : guards) {
        EXPECT_EQ(stateOf(guard).relationshipGroup, yours);
        EXPECT_EQ(stateOf(guard).homeGroup, yours);
        EXPECT_EQ(stateOf(guard).group, sim_playerGroup());
        for (int setting = 0; setting < 4; ++setting) EXPECT_GE(sim_pedCombatSetting(guard, setting), 0) << setting;
    }
    session::openPage({"Spawner", "Bodyguards"});
    EXPECT_EQ(session::drawnValue("Spawn Squad"), "2 / 7");
    session::choose("Dismiss All");
    for (const Entity& guard : guards) EXPECT_FALSE(sim_entityExists(guard));
    EXPECT_EQ(sim_unknownNativeCount(), 0);
}

bool untouched(const Entity& ped) {
    return sim_entityExists(ped) && !(stateOf(ped).flags & SIM_MISSION) && stateOf(ped).group == Entity{};
}

TEST(Bodyguards, AStateFileNamingADeadPedThePlayerOrJunkTakesNothingAndDeletesNothing) {
    const std::wstring folder = session::prepare("bodyguards-bad-state", "");
    sim_addModel(kClerk, SIM_PED, 0, 3);
    const Vec3 player = positionOf(sim_playerPed());
    const Entity dead = pedAt(player, 3, 0);
    sim_setPedDead(dead, 1);
    const Entity npc = pedAt(player, 4, 0);
    const std::string list = session::handleText(dead) + "," + session::handleText(sim_playerPed()) + "," +
                             session::handleText(npc) + "0,junk";
    session::writeFile(folder, L"mods\\Quorvane\\state.ini",
                       "bodyguards=" + list + "\nbodyguards_session=" + session::thisGameRun() + "\n");
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount(" not taken back: "), 4);
    EXPECT_EQ(session::logCount((session::handleText(npc) + "0 not taken back: not two 16-digit words").c_str()), 1);
    EXPECT_EQ(session::logCount("taken back after a reload"), 0);
    EXPECT_TRUE(sim_entityExists(dead));
    EXPECT_TRUE(untouched(npc));
    EXPECT_TRUE(sim_entityExists(sim_playerPed()));
    EXPECT_EQ(session::readFile(folder, L"mods\\Quorvane\\state.ini").find("bodyguards=\n") != std::string::npos,
              true);
}

// After a restart of the game its handles name other peds: a copy loaded then leaves them alone.
TEST(Bodyguards, PedsGivenTheHandlesOfGuardsOfAnEarlierRunAreLeftAlone) {
    const std::wstring folder = session::prepare("bodyguards-restart", "");
    HMODULE first = session::start(folder);
    ASSERT_NE(first, nullptr);
    sim_runFrames(30);
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    ASSERT_TRUE(sim_unloadPlugin(first));
    sim_restartGame();
    sim_setGameFolder(folder.c_str());
    sim_addModel(kClerk, SIM_PED, 0, 3);
    const Vec3 player = positionOf(sim_playerPed());
    std::vector<Entity> npcs;
    for (int i = 0; i < 2; ++i) npcs.push_back(pedAt(player, 5.0f + static_cast<float>(i), 0));
    EXPECT_EQ(npcs, guards) << "the game hands the same handles to new peds";
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(2);
    EXPECT_EQ(session::logCount(" not taken back: from an earlier run of the game"), 2);
    for (const Entity& npc : npcs) EXPECT_TRUE(untouched(npc));
    session::openPage({"Spawner", "Bodyguards"});
    EXPECT_EQ(session::drawnValue("Spawn Squad"), "0 / 7");
}

void setSpeed(const Entity& ped, float speed) {
    SimBodyState state = stateOf(ped);
    state.speed = speed;
    sim_setBodyState(ped, &state);
}

// Guards left 33 m behind are put back at their slots, not again within 4 s; they follow at the pace of
// the player's speed, and a guard standing still far from him is ordered again while it lags.
TEST(Bodyguards, KeepUpPutsGuardsBackEveryFourSecondsAndTheyFollowAtYourPace) {
    const Vec3 player = start("bodyguards-keep-up", "", "");
    const std::vector<Entity> guards = hireTwo();
    ASSERT_EQ(guards.size(), 2u);
    const Vec3 east{player.x + 33, player.y, player.z, 0};
    sim_setEntityPosition(sim_playerPed(), &east);
    sim_runFrames(kFightStepFrames + 1);
    for (const Entity& guard : guards) {
        EXPECT_NEAR(std::fabs(positionOf(guard).x - east.x), 1.4f, 0.05f);
        EXPECT_NEAR(positionOf(guard).y, east.y - 1.2f, 0.05f);
    }
    const Vec3 further{east.x + 33, east.y, east.z, 0};
    sim_setEntityPosition(sim_playerPed(), &further);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_LT(positionOf(guards[0]).x, further.x - 20) << "not again within 4 s";
    sim_runFrames(static_cast<int>(1.5 * kFramesPerSecond));
    EXPECT_NEAR(std::fabs(positionOf(guards[0]).x - further.x), 1.4f, 0.05f);

    // The pace follows the player's speed: walking below 2.2 m/s, running below 5, else sprinting.
    const float paces[][2] = {{4.0f, 2.0f}, {6.0f, 3.0f}, {1.0f, 1.0f}};
    for (const auto& pace : paces) {
        setSpeed(sim_playerPed(), pace[0]);
        for (const Entity& guard : guards) setSpeed(guard, pace[0]);
        sim_runFrames(static_cast<int>(1.5 * kFramesPerSecond));
        for (const Entity& guard : guards)
            EXPECT_FLOAT_EQ(tasksOf(guard, kGoToEntityOffset).back().number(4), pace[1]) << pace[0];
    }

    // 6 m away: one moving along gets no new order; one standing still is ordered again as it lags.
    const Vec3 ahead{further.x, further.y + 6, further.z, 0};
    sim_setEntityPosition(sim_playerPed(), &ahead);
    setSpeed(sim_playerPed(), 0);
    setSpeed(guards[0], 1.0f);
    setSpeed(guards[1], 0);
    sim_runFrames(kFramesPerSecond);
    const size_t moving = tasksOf(guards[0], kGoToEntityOffset).size();
    const size_t standing = tasksOf(guards[1], kGoToEntityOffset).size();
    sim_runFrames(5 * kFramesPerSecond);
    EXPECT_EQ(tasksOf(guards[0], kGoToEntityOffset).size(), moving);
    EXPECT_GE(tasksOf(guards[1], kGoToEntityOffset).size(), standing + 3);
}

}  // namespace
