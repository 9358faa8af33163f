#include "peds/npc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/files.h"
#include "peds_support.h"
#include "sim.h"
#include "ui/menu.h"

namespace {

using peds_support::PedsTest;

constexpr ModelKey kModel = 0x000000000C0FFEE1ULL;

// The player stands where nobody else is, away from the peds of the world's start.
struct NpcTest : PedsTest {
    std::vector<Entity> added;
    Vec3 start{};
    Vec3 player{};

    void SetUp() override {
        PedsTest::SetUp();
        npc::resetState();
        sim_addModel(kModel, SIM_PED, 0, 0);
        sim_entityPosition(sim_playerPed(), &start);
        player = Vec3{start.x + 2000, start.y, start.z, 0};
        sim_setEntityPosition(sim_playerPed(), &player);
    }
    void TearDown() override {
        npc::resetState();
        for (const Entity& ped : added) sim_removeEntity(ped);
        sim_setEntityPosition(sim_playerPed(), &start);
        PedsTest::TearDown();
    }
    // A ped that distant east of the player.
    Entity addPed(float east) {
        const Vec3 at{player.x + east, player.y, player.z, 0};
        added.push_back(sim_addEntity(SIM_PED, kModel, &at, 0));
        return added.back();
    }
};

// Three peds 5, 10 and 20 m away, and one more selected at some distance (or nobody selected), at
// the default radius of 40 m: whom Next (+1) or Previous (-1) selects, and how long the list is.
TEST_F(NpcTest, NextAndPreviousGoAlongTheScanNearestFirstAndWrap) {
    struct Case {
        const char* what;
        int selected;   // 0 to 2 one of the three, 3 the fourth ped, -1 nobody
        float fourthAt;  // how distant the fourth ped stands; 0: there is none
        int step;
        int expected;  // as selected
        size_t listed;
    };
    const Case cases[] = {
        {"nobody selected: the nearest", -1, 0, 1, 0, 3},
        {"the next", 0, 0, 1, 1, 3},
        {"the previous", 1, 0, -1, 0, 3},
        {"the last wraps to the first", 2, 0, 1, 0, 3},
        {"the first wraps back to the last", 0, 0, -1, 2, 3},
        {"walked out, still within 60 m: kept first", 3, 59, 1, 0, 4},
        {"walked out, kept first: Previous wraps to the last", 3, 59, -1, 2, 4},
        {"beyond 60 m: out of the list, the nearest next", 3, 61, 1, 0, 3},
        {"beyond 60 m: Previous also starts at the nearest", 3, 61, -1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Entity> peds = {addPed(5), addPed(10), addPed(20)};
        if (c.fourthAt > 0) peds.push_back(addPed(c.fourthAt));
        npc::select(c.selected >= 0 ? peds[static_cast<size_t>(c.selected)] : Entity{});
        npc::cycle(c.step);
        EXPECT_EQ(npc::selectedPed(), peds[static_cast<size_t>(c.expected)]);
        EXPECT_EQ(npc::scanList().size(), c.listed);
        npc::reset();
        for (const Entity& ped : added) sim_removeEntity(ped);
        added.clear();
    }
}

TEST_F(NpcTest, WithNobodyAroundNextClearsTheSelectionAndSaysSo) {
    const Entity distant = addPed(100);
    npc::select(distant);
    npc::cycle(1);
    EXPECT_EQ(npc::selectedPed(), Entity{});
    EXPECT_EQ(notified("No peds within 40 m"), 1);
    EXPECT_EQ(npc::scanPositionText(), "0 found");
}

TEST_F(NpcTest, TheScanPositionCountsFromOneAndReadsZeroOutsideTheList) {
    const Entity nearest = addPed(5);
    addPed(10);
    const Entity outside = addPed(80);
    npc::select(outside);
    npc::scan();
    EXPECT_EQ(npc::scanPositionText(), "0 / 2");
    npc::select(nearest);
    npc::scan();
    EXPECT_EQ(npc::scanPositionText(), "1 / 2");
}

// The step drops a selection whose ped is gone; outside the Inspector's page it picks nobody.
TEST_F(NpcTest, TheStepDropsAVanishedSelectionAndPicksNobodyWithTheMenuClosed) {
    const Entity ped = addPed(5);
    npc::select(ped);
    sim_removeEntity(ped);
    npc::tick(100.0, sim_playerPed());
    addPed(7);
    npc::tick(101.0, sim_playerPed());
    EXPECT_EQ(npc::selectedPed(), Entity{});
    EXPECT_EQ(npc::scanList().size(), 1u) << "scanned all the same";
}

// The three pages in their order, the Actions and Tasks rows only for the commands handed in (Weapon
// Set with Give Weapons, Lock Tasks with the commands that lock), and the Clothing link's step.
TEST_F(NpcTest, ThePagesHoldTheirRowsInOrderAndTheCommandsHandedIn) {
    if (!menu::pageAt(menu::pageByKey("wardrobe_ped"))) menu::newPage("Clothing", "wardrobe_ped");
    const auto nothing = [] {};
    struct Case {
        const char* what;
        bool commands;
        std::vector<std::string> actions, tasks;
    };
    const Case cases[] = {
        {"no commands yet", false, {"Selected"}, {"Selected", "Play Animation"}},
        {"every command",
         true,
         {"Selected", "Freeze", "Unfreeze", "Clone", "Delete", "Bring to Me", "Go to Ped", "Play As Selected Ped",
          "Weapon Set", "Give Weapons", "Next Outfit", "Previous Outfit"},
         {"Selected", "Lock Tasks", "Flee From You", "Attack You", "Attack Nearest Ped", "Hands Up", "Cower", "Jump",
          "Wander", "Stand Still", "Clear Tasks", "Scenario", "Play Scenario", "Play Animation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        npc::Commands& set = npc::commands();
        set = npc::Commands{};
        if (c.commands)
            for (auto* command : {&set.freeze, &set.unfreeze, &set.clone, &set.remove, &set.bringToMe, &set.goToPed,
                                  &set.playAs, &set.giveWeapons, &set.nextOutfit, &set.previousOutfit,
                                  &set.fleeFromYou, &set.attackYou, &set.attackNearest, &set.handsUp, &set.cower,
                                  &set.jump, &set.wander, &set.standStill, &set.clearTasks, &set.playScenario})
                *command = nothing;
        const menu::Menu& inspector = *menu::pageAt(npc::buildPages());
        EXPECT_EQ(inspector.id, "npc_inspector");
        EXPECT_EQ(labels(inspector),
                  (std::vector<std::string>{"Scan Nearby Peds", "Scan Radius", "Next Ped", "Previous Ped",
                                            "Select Aimed Ped", "3D Selection Marker", "Selected", "Actions", "Tasks",
                                            "Clothing"}));
        const menu::Row& radius = inspector.rows[1];
        EXPECT_EQ((std::vector<int>{radius.intMin, radius.intMax, radius.intStep}), (std::vector<int>{5, 150, 5}));
        EXPECT_STREQ(radius.format, "%d m");
        EXPECT_EQ(inspector.rows[9].availability, menu::Availability::Experimental);
        const menu::Menu& actions = *menu::pageAt(inspector.rows[7].targetPage);
        const menu::Menu& tasks = *menu::pageAt(inspector.rows[8].targetPage);
        EXPECT_EQ(actions.id, "npc_actions");
        EXPECT_EQ(tasks.id, "npc_tasks");
        EXPECT_EQ(actions.rememberId, "npc_inspector");
        EXPECT_EQ(tasks.rememberId, "npc_inspector");
        EXPECT_EQ(labels(actions), c.actions);
        EXPECT_EQ(labels(tasks), c.tasks);
        for (const menu::Row& row : tasks.rows) {
            const std::string& l = row.label;
            // Its target is the ped nearest to the player, and the row says so.
            if (l == "Attack Nearest Ped") {
                EXPECT_EQ(row.description, "The selected ped fights the ped nearest to you, other than itself.");
            }
            const bool experimental = l == "Cower" || l == "Jump" || l == "Wander" || l == "Stand Still" ||
                                      l == "Clear Tasks" || l == "Play Scenario";
            EXPECT_EQ(row.availability, l == "Play Animation" ? menu::Availability::Unavailable
                                        : experimental         ? menu::Availability::Experimental
                                                               : menu::Availability::Available)
                << l;
        }
    }

    // Opening Clothing makes the selection the wardrobe's ped, when there is one.
    std::vector<Entity> dressed;
    peds::slots().dressThisPed = [&](const Entity& ped) { dressed.push_back(ped); };
    const menu::Menu& inspector = *menu::pageAt(npc::buildPages());
    inspector.rows[9].action();
    EXPECT_TRUE(dressed.empty());
    const Entity ped = addPed(5);
    npc::select(ped);
    inspector.rows[9].action();
    EXPECT_EQ(dressed, std::vector<Entity>{ped});
}

// Reloading the scenarios gives the Scenario row the new labels, back on the first when the chosen
// one is gone, and the one option that points at scenarios.txt when none are left.
TEST_F(NpcTest, ReloadingTheScenariosRefillsTheScenarioRow) {
    const std::wstring path = util::dataDir() + L"scenarios.txt";
    ASSERT_TRUE(util::writeFile(path, "Smoke|0x10\nLean|0x11\nSit|0x12\n"));
    npc::Commands& set = npc::commands();
    set = npc::Commands{};
    set.playScenario = [] {};
    const menu::Menu& inspector = *menu::pageAt(npc::buildPages());
    const menu::Menu& tasks = *menu::pageAt(inspector.rows[8].targetPage);
    const auto scenarioRow = [&] {
        for (const menu::Row& row : tasks.rows)
            if (row.label == "Scenario") return row.options;
        return std::vector<std::string>{"(no row)"};
    };
    EXPECT_EQ(scenarioRow(), (std::vector<std::string>{"Smoke", "Lean", "Sit"}));
    const struct Case {
        const char* file;
        int chosen;
        std::vector<std::string> options;
        int after;
    } cases[] = {
        {"Wave|0x20\nSmoke|0x10\nLean|0x11\n", 2, {"Wave", "Smoke", "Lean"}, 2},
        {"Wave|0x20\n", 2, {"Wave"}, 0},
        {"# nothing left\n", 0, {"(none: see scenarios.txt)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(util::writeFile(path, c.file));
        npc::scenarioIndex() = c.chosen;
        npc::reloadScenarios();
        EXPECT_EQ(scenarioRow(), c.options);
        EXPECT_EQ(npc::scenarioIndex(), c.after);
    }
    DeleteFileW(path.c_str());
    set = npc::Commands{};
}

// With scanning off the step neither scans nor picks, while Next and Previous Ped scan on their own.
TEST_F(NpcTest, WithScanningOffTheStepLeavesTheListAloneAndCyclingStillScans) {
    npc::scanNearby() = false;
    const Entity nearest = addPed(5);
    const Entity farther = addPed(10);
    npc::tick(100.0, sim_playerPed());
    EXPECT_TRUE(npc::scanList().empty());
    npc::cycle(-1);
    EXPECT_EQ(npc::selectedPed(), nearest);
    npc::cycle(-1);
    EXPECT_EQ(npc::selectedPed(), farther);
    EXPECT_EQ(npc::scanList().size(), 2u);
}

// The marker's bob moves in steps of a tenth of a second: 1.25 m and 0.06 m x sin(4 t).
TEST(NpcMarker, TheBobStepsEveryTenthOfASecond) {
    const struct {
        double now;
        double t;
    } cases[] = {{0.0, 0.0}, {0.09, 0.0}, {0.31, 0.3}, {0.39, 0.3}, {12.05, 12.0}, {12.15, 12.1}};
    for (const auto& c : cases)
        EXPECT_NEAR(npc::markerLift(c.now), 1.25 + 0.06 * std::sin(4 * c.t), 1e-5) << c.now;
}

}  // namespace
