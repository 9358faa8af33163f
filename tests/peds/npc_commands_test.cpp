// The NPC Inspector's commands as product code: the selection guard before every one, the task lock
// pair before the commands that lock, what each sends to the game (read from the ped's task log and
// the natives' words), Attack Nearest Ped's target, Delete and the outfit swap refusing Jason, Lucia
// and the bodyguards, and the clone and swap jobs.
#include "peds/npc_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/hash.h"
#include "game/slots.h"
#include "peds/npc.h"
#include "peds/scenarios.h"
#include "peds_support.h"
#include "support/task_log.h"

namespace {

using peds_support::AlonePlayerTest;

constexpr uint64_t kLockFirst = 0x9268240B607556B2ULL;
constexpr uint64_t kLockSecond = 0xF043FD1068E2C789ULL;
constexpr uint64_t kFlee = 0x9202831602BAE8A5ULL;
constexpr uint64_t kCombat = 0xF8453B7B0E991B7BULL;
constexpr uint64_t kHandsUp = 0x865806EF0D154CE6ULL;
constexpr uint64_t kCower = 0x716F71EAC14E0161ULL;
constexpr uint64_t kJump = 0xFB1F984EF51BF79EULL;
constexpr uint64_t kWander = 0xD8B095E444631F88ULL;
constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ULL;
constexpr uint64_t kClear = 0xE9500D321E10C3EDULL;
constexpr uint64_t kScenario = 0xEDD6EAB0ADB4ABC9ULL;
constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
constexpr uint32_t kJason = 0x072B3FF4;
constexpr char kSelectFirst[] = "Select a ped first (Next Ped, or aim at one and use Select Aimed Ped)";

using task_log::Task;
using task_log::tasksOf;

uint64_t floatWord(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A 32-bit word as the natives layer pushes it.
uint64_t i32(int32_t value) { return static_cast<uint32_t>(value); }

struct Commands : AlonePlayerTest {
    Entity you;
    void SetUp() override {
        AlonePlayerTest::SetUp();
        npc::resetState();
        you = sim_playerPed();
    }
    void TearDown() override {
        npc::resetState();
        AlonePlayerTest::TearDown();
    }
    std::vector<uint64_t> playerWords() const { return {you.w0, you.w1}; }
};

// Every command without a selection, or with a selected ped that is gone: the selection drops, the
// player is told how to choose, and nothing goes to the game.
TEST_F(Commands, EveryCommandWantsASelectedPedFirst) {
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"freeze", npc_commands::freeze},       {"unfreeze", npc_commands::unfreeze},
        {"clone", npc_commands::cloneSelected}, {"delete", npc_commands::deleteSelected},
        {"bring", npc_commands::bringToMe},     {"go to", npc_commands::goToPed},
        {"play as", npc_commands::playAsSelected},
        {"weapons", npc_commands::giveWeapons}, {"next outfit", [] { npc_commands::changeOutfitVariant(1); }},
        {"flee", npc_commands::fleeFromYou},    {"attack you", npc_commands::attackYou},
        {"attack nearest", npc_commands::attackNearest}, {"hands up", npc_commands::handsUp},
        {"cower", npc_commands::cower},         {"jump", npc_commands::jump},
        {"wander", npc_commands::wander},       {"stand", npc_commands::standStill},
        {"clear", npc_commands::clearTasks},    {"scenario", npc_commands::playScenario},
    };
    for (const auto& [what, run] : commands) {
        SCOPED_TRACE(what);
        for (const bool gone : {false, true}) {
            Entity ped;
            if (gone) {
                ped = addPed(5, 0);
                sim_removeEntity(ped);
            }
            npc::select(ped);
            const int notices = notified(kSelectFirst);
            const uint64_t calls = sim_nativeCallCount();
            run();
            EXPECT_EQ(notified(kSelectFirst), notices + 1);
            EXPECT_FALSE(jobs::busy());
            EXPECT_EQ(sim_nativeCallsOf(kFreeze) + sim_nativeCallsOf(kLockFirst) + sim_nativeCallsOf(kCombat), 0u);
            EXPECT_LE(sim_nativeCallCount() - calls, 2u) << "existence checks alone";
            EXPECT_EQ(npc::selectedPed(), Entity{});
        }
    }
}

// What each task command sends to the selected ped, with Lock Tasks on: the commands that lock send
// the pair first; Clear Tasks lets go of the first lock whatever the switch says.
TEST_F(Commands, EachTaskCommandSendsItsNativeAfterTheLockWhereItLocks) {
    const std::vector<uint64_t> you = playerWords();
    const auto with = [](std::vector<uint64_t> a, std::initializer_list<uint64_t> b) {
        a.insert(a.end(), b);
        return a;
    };
    const Task lock1{kLockFirst, {1}}, lock2{kLockSecond, {1}};
    const struct Case {
        const char* what;
        void (*run)();
        std::vector<Task> locked, unlocked;
    } cases[] = {
        {"flee", npc_commands::fleeFromYou, {lock1, lock2, {kFlee, with(you, {0, 0})}}, {{kFlee, with(you, {0, 0})}}},
        {"attack you", npc_commands::attackYou, {lock1, lock2, {kCombat, with(you, {0, 0, 0, 0})}},
         {{kCombat, with(you, {0, 0, 0, 0})}}},
        {"hands up", npc_commands::handsUp, {lock1, lock2, {kHandsUp, with({10000}, {you[0], you[1], i32(-1), 0})}},
         {{kHandsUp, with({10000}, {you[0], you[1], i32(-1), 0})}}},
        {"cower", npc_commands::cower, {lock1, lock2, {kCower, {10000, you[0], you[1], 0}}},
         {{kCower, {10000, you[0], you[1], 0}}}},
        {"jump", npc_commands::jump, {{kJump, {1}}}, {{kJump, {1}}}},
        {"wander", npc_commands::wander, {{kWander, {floatWord(10.0f), 10}}}, {{kWander, {floatWord(10.0f), 10}}}},
        {"stand still", npc_commands::standStill, {{kStandStill, {15000}}}, {{kStandStill, {15000}}}},
        {"clear", npc_commands::clearTasks, {{kLockFirst, {0}}, {kClear, {0, 0}}}, {{kLockFirst, {0}}, {kClear, {0, 0}}}},
    };
    for (const Case& c : cases) {
        for (const bool lock : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (lock ? " locked" : " unlocked"));
            const Entity ped = addPed(5, 0);
            npc::select(ped);
            npc::lockTasks() = lock;
            c.run();
            EXPECT_EQ(tasksOf(ped), lock ? c.locked : c.unlocked);
        }
    }
}

// The target is the ped nearest to the player other than the selected one, within 60 m.
TEST_F(Commands, AttackNearestPedFightsTheNearestToThePlayerButTheSelectedOne) {
    const Entity selectedOne = addPed(3, 0);
    npc::select(selectedOne);
    npc::lockTasks() = false;
    addPed(61, 0);
    npc_commands::attackNearest();
    EXPECT_EQ(notified("No other ped nearby"), 1);
    EXPECT_TRUE(tasksOf(selectedOne).empty());

    addPed(20, 90);
    const Entity nearest = addPed(8, 180);
    npc_commands::attackNearest();
    ASSERT_EQ(tasksOf(selectedOne).size(), 1u);
    EXPECT_EQ(tasksOf(selectedOne)[0], (Task{kCombat, {nearest.w0, nearest.w1, 0, 0, 0, 0}}));
    SimBodyState body{};
    ASSERT_TRUE(sim_bodyState(selectedOne, &body));
    EXPECT_EQ(body.combatTarget, nearest);
}

// Play Scenario: nothing to play without a list; else the chosen one, locked first.
TEST_F(Commands, PlayScenarioStartsTheChosenOneOrSaysThereAreNone) {
    const Entity ped = addPed(5, 0);
    npc::select(ped);
    npc_commands::playScenario();
    EXPECT_EQ(notified("No scenarios in Quorvane\\scenarios.txt yet"), 1);
    EXPECT_TRUE(tasksOf(ped).empty());

    game::slots().addonCatalogLines = [](int) { return std::vector<std::string>{"Smoke|0x11", "Sit|0x22"}; };
    scenarios::load();
    game::slots().addonCatalogLines = {};
    sim_addScenario(0x22);
    npc::scenarioIndex() = 1;
    npc_commands::playScenario();
    const std::vector<Task> sent = tasksOf(ped);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Task{kLockFirst, {1}}));
    EXPECT_EQ(sent[2], (Task{kScenario, {0x22, 0, 1, 0, floatWord(-1.0f), 0}}));
    EXPECT_EQ(sim_pedScenario(ped), 0x22u);
    scenarios::resetState();
}

// Play As Selected Ped queues Play as NPC's take-over of the selected ped.
TEST_F(Commands, PlayAsQueuesTheTakeOverOfTheSelectedPed) {
    const npc::Commands c = npc_commands::commands();
    ASSERT_TRUE(c.playAs);
    c.playAs();
    EXPECT_EQ(jobs::queuedCount(), 0u) << "nobody selected";
    const Entity ped = addPed(5, 0);
    npc::select(ped);
    c.playAs();
    ASSERT_EQ(jobs::queuedCount(), 1u);
    EXPECT_STREQ(jobs::nextName(), "Switching to an NPC");
    jobs::resetState();
}

TEST_F(Commands, FreezeBringAndGoToMoveAndPinThePed) {
    const Entity ped = addPed(10, 90);
    npc::select(ped);
    npc_commands::freeze();
    EXPECT_EQ(sim_entityFrozen(ped), 1);
    npc_commands::unfreeze();
    EXPECT_EQ(sim_entityFrozen(ped), 0);

    // Facing north: in front is 2 m north of the player.
    npc_commands::bringToMe();
    Vec3 at{};
    sim_entityPosition(ped, &at);
    EXPECT_NEAR(at.x, player.x, 0.01f);
    EXPECT_NEAR(at.y, player.y + 2, 0.01f);

    // The ped facing east: 2 m behind it is 2 m west of it, and the undo list hears of it first.
    sim_setEntityHeading(ped, -1.5707964f);
    const Vec3 away{player.x + 30, player.y + 30, player.z, 0};
    sim_setEntityPosition(ped, &away);
    Vec3 whenAsked{};
    peds::slots().pushUndo = [&] { sim_entityPosition(sim_playerPed(), &whenAsked); };
    npc_commands::goToPed();
    EXPECT_NEAR(whenAsked.x, player.x, 0.01f) << "recorded before the move";
    Vec3 now{};
    sim_entityPosition(sim_playerPed(), &now);
    EXPECT_NEAR(now.x, away.x - 2, 0.01f);
    EXPECT_NEAR(now.y, away.y, 0.01f);
}

// Delete: a ped the game keeps stays selected; Jason's ped and a bodyguard aren't asked for at all.
TEST_F(Commands, DeleteLeavesAKeptPedSelectedAndRefusesStoryCharactersAndGuards) {
    const Entity kept = addPed(5, 0);
    sim_setEntityDeletable(kept, 0);
    npc::select(kept);
    npc_commands::deleteSelected();
    EXPECT_EQ(notified("The game kept this ped (mission peds can refuse)"), 1);
    EXPECT_EQ(npc::selectedPed(), kept);

    const Entity jason = addPed(6, 0);
    sim_setPedCharacter(jason, kJason);
    const Entity guard = addPed(7, 0);
    game::slots().isGuard = [&](const Entity& ped) { return ped == guard; };
    for (const Entity& staying : {jason, guard}) {
        npc::select(staying);
        const int before = sim_notificationCount();
        npc_commands::deleteSelected();
        ASSERT_EQ(sim_notificationCount(), before + 1);
        EXPECT_NE(std::string(sim_notification(before)).find("can't be deleted: story characters and bodyguards stay"),
                  std::string::npos);
        EXPECT_TRUE(sim_entityExists(staying));
    }

    const Entity gone = addPed(8, 0);
    npc::select(gone);
    npc_commands::deleteSelected();
    EXPECT_EQ(notified("Deleted"), 1);
    EXPECT_FALSE(sim_entityExists(gone));
    EXPECT_EQ(npc::selectedPed(), Entity{});
}

// The outfit swap over a catalog of the test's own: the variant stands where the old ped stood,
// facing its way, and is selected; a model with one variant, Jason and a guard are refused.
TEST_F(Commands, TheOutfitSwapPutsTheVariantInPlaceOrSaysWhyNot) {
    useCatalog("Gangs|g_m_y_crew_01\nGangs|g_m_y_crew_02\nOther|a_m_y_cop_01\n");
    const ModelKey first = util::murmurLower("g_m_y_crew_01");
    const ModelKey second = util::murmurLower("g_m_y_crew_02");
    sim_addModel(first, SIM_PED, 0, 0);
    sim_addModel(second, SIM_PED, 0, 2);
    const Vec3 at{player.x + 4, player.y + 4, player.z, 0};
    const Entity old = sim_addEntity(SIM_PED, first, &at, 1.0f);
    added.push_back(old);

    npc::select(addPed(5, 0));
    npc_commands::changeOutfitVariant(1);
    EXPECT_EQ(notified("No other outfit variant of A M Y Cop 01 is known") +
                  notified("No other outfit variant of a_m_y_cop_01 is known"),
              1);

    game::slots().isGuard = [&](const Entity& ped) { return ped == old; };
    npc::select(old);
    npc_commands::changeOutfitVariant(1);
    EXPECT_FALSE(jobs::busy());
    EXPECT_TRUE(sim_entityExists(old));
    game::slots().isGuard = {};

    npc_commands::changeOutfitVariant(-1);
    ASSERT_TRUE(jobs::busy());
    peds_support::finishJobs();
    EXPECT_EQ(notified("Now wearing G M Y Crew 02"), 1);
    EXPECT_FALSE(sim_entityExists(old));
    const Entity made = npc::selectedPed();
    ASSERT_TRUE(sim_entityExists(made));
    added.push_back(made);
    EXPECT_EQ(sim_entityModel(made), second);
    Vec3 there{};
    sim_entityPosition(made, &there);
    EXPECT_NEAR(there.x, at.x, 0.01f);
    EXPECT_NEAR(there.y, at.y, 0.01f);
    EXPECT_NEAR(sim_entityHeading(made), 1.0f, 0.001f);
    sim_removeModel(first);
    sim_removeModel(second);
}

// Clone: a ped of the same model 1.5 m to its side, not selected; Give Weapons hands the chosen set.
TEST_F(Commands, CloneMakesACopyBesideItAndGiveWeaponsHandsTheSet) {
    const Entity ped = addPed(5, 0);
    npc::select(ped);
    npc_commands::cloneSelected();
    peds_support::finishJobs();
    EXPECT_EQ(notified("Cloned"), 1);
    EXPECT_EQ(npc::selectedPed(), ped);
    std::vector<Entity> all(256);
    all.resize(static_cast<size_t>(sim_liveEntities(all.data(), 256)));
    Entity clone;
    for (const Entity& e : all)
        if (sim_entityType(e) == SIM_PED && sim_entityModel(e) == cop && !(e == ped)) clone = e;
    ASSERT_TRUE(sim_entityExists(clone));
    added.push_back(clone);
    Vec3 a{}, b{};
    sim_entityPosition(ped, &a);
    sim_entityPosition(clone, &b);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 1.5f, 0.01f);

    npc::weaponSet() = 2;
    npc_commands::giveWeapons();
    EXPECT_EQ(notified("Gave the Heavy set"), 1);
    EXPECT_EQ(sim_pedWeaponCollectionCount(ped), 1);
}

}  // namespace
