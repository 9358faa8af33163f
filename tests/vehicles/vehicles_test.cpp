#include "vehicles/vehicles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "game/vmods.h"
#include "sim.h"
#include "support/keypress.h"
#include "ui/keyboard.h"
#include "ui/menu.h"
#include "vehicles/driving_aids.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"
#include "vehicles/nokey.h"
#include "vehicles/trackers.h"
#include "vehicle_steps.h"
#include "vehicles/vehicle_pages.h"

namespace {

constexpr ModelKey kCar = 0x4E3D2C1B0A998877ULL;

// One step with work due in all three of its modules: the tracker watch answers first, then No Key
// unlocks, then fuel takes the tank; each says so in the log, so the log's order is the step's.
TEST(VehicleStep, TheTrackersGoFirstThenNoKeyThenFuel) {
    trackers::resetState();
    nokey::resetState();
    fuel::resetState();
    vmods::resetState();
    const Vec3 at{3, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    trackers::watch(car, true, "Step Car", true);
    nokey::trackSpawned(car);
    fuel::infiniteFuel() = true;
    sim_clearTranscript();

    vehicle_steps::run(util::nowSeconds());
    const int tracker = sim_findLog("[Quorvane] Step Car has no tracker", 0);
    const int unlock = sim_findLog("[Quorvane] nokey: spawned vehicle unlocked", 0);
    const int tank = sim_findLog("[Quorvane] fuel: infinite fuel on the vehicle you're in", 0);
    ASSERT_GE(tracker, 0);
    ASSERT_GE(unlock, 0);
    ASSERT_GE(tank, 0);
    EXPECT_LT(tracker, unlock);
    EXPECT_LT(unlock, tank);

    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(car);
    trackers::resetState();
    nokey::resetState();
    fuel::resetState();
}

// The Mod Shop's step runs after fuel's: a part the game didn't take is logged after the tank.
TEST(VehicleStep, TheModShopComesAfterFuel) {
    fuel::resetState();
    vmods::resetState();
    modshop::resetState();
    const Vec3 at{3, 0, 30, 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    fuel::infiniteFuel() = true;
    modshop::fit(car, 0x00C0FFEE, 0x1A2B3C4D, false);  // an item the catalog lacks shows in no slot
    sim_advanceClock(0.5);
    sim_clearTranscript();

    vehicle_steps::run(util::nowSeconds());
    const int tank = sim_findLog("[Quorvane] fuel: infinite fuel on the vehicle you're in", 0);
    const int part = sim_findLog("[Quorvane] mod shop: Slot 00C0FFEE: Part 1A2B3C4D (1A2B3C4D) didn't show", 0);
    ASSERT_GE(tank, 0);
    ASSERT_GE(part, 0);
    EXPECT_LT(tank, part);

    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(car);
    fuel::resetState();
    modshop::resetState();
    modshop_parts::resetPartNamesState();
}

// The folder's steps with work due in each: the modules' steps by their log lines, then on the second
// frame, once the driving aids' clocks run, the engine power, Grip's push, the brake and the
// half-second block by their calls. Where Auto Drive's update runs among them is the frame's table's
// (tests/app's frame order).
TEST(VehicleStep, RunsEveryPartInItsFixedOrder) {
    trackers::resetState();
    nokey::resetState();
    fuel::resetState();
    vmods::resetState();
    modshop::resetState();
    driving_aids::resetDrivingAidsState();
    vehicle_pages::resetVehiclePagesState();
    vehicles::resetTickState();
    vehicle_pages::buildPages();
    const Vec3 at{3, 0, sim_groundHeight(), 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    ASSERT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    const Vec3 ahead{0, 30, 0, 0};
    ASSERT_TRUE(sim_setVehicleMoving(car, &ahead));
    trackers::watch(car, true, "Step Car", true);
    nokey::trackSpawned(car);
    fuel::infiniteFuel() = true;
    modshop::fit(car, 0x00C0FFEE, 0x1A2B3C4D, false);
    sim_advanceClock(0.5);
    vehicle_pages::enginePower() = 2;
    driving_aids::grip() = 3.0f;
    driving_aids::brakePower() = 1;
    vehicle_pages::indestructible() = true;
    keypress::press(keyboard::keyboardHandler, 'S');
    sim_clearTranscript();

    const double now = util::nowSeconds();
    vehicle_steps::run(now);
    const char* lines[] = {"[Quorvane] Step Car has no tracker", "[Quorvane] nokey: spawned vehicle unlocked",
                           "[Quorvane] fuel: infinite fuel on the vehicle you're in",
                           "[Quorvane] mod shop: Slot 00C0FFEE: Part 1A2B3C4D (1A2B3C4D) didn't show"};
    int previous = -1;
    for (const char* line : lines) {
        const int at = sim_findLog(line, 0);
        EXPECT_GT(at, previous) << line;
        previous = at;
    }

    sim_runFrames(1);
    // The calls on the car come in the vehicle step, after every step before it.
    uint64_t beforeVehicleStep = 0;
    feature::Frame frame;
    frame.now = now + 0.5;
    frame.player = sim_playerPed();
    for (const feature::Step* step : vehicles::feature().steps) {
        if (step == &vehicles::vehicleStep) beforeVehicleStep = sim_nativeCallCount();
        step->run(frame);
    }
    ASSERT_GT(beforeVehicleStep, 0u);
    const uint64_t order[] = {beforeVehicleStep, sim_lastCallOf(0xAD41E5E73182066BULL),
                              sim_lastCallOf(0xACCB24C8CE258313ULL), sim_lastCallOf(0x91692E90E3664484ULL),
                              sim_lastCallOf(0x3BD903475A3C78C9ULL)};
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;

    keypress::release(keyboard::keyboardHandler, 'S');
    sim_setVehicleMoving(car, nullptr);
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(car);
    trackers::resetState();
    nokey::resetState();
    fuel::resetState();
    modshop::resetState();
    modshop_parts::resetPartNamesState();
    driving_aids::resetDrivingAidsState();
    vehicle_pages::resetVehiclePagesState();
    vehicles::resetTickState();
}

// The Vehicle page's four sub-pages, each with its title and id, keep their options under the Vehicle
// page's id.
TEST(VehiclePages, TheFourSubPagesAreRememberedUnderTheVehiclePage) {
    const menu::Menu* hub = menu::pageAt(vehicle_pages::buildPages());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->title, "Vehicle");
    EXPECT_EQ(hub->id, "vehicle_options");
    struct Case {
        const char* title;
        const char* id;
    } const cases[] = {{"Performance", "vehicle_performance"},
                       {"Vehicle Jump", "vehicle_jump"},
                       {"Protection & Repair", "vehicle_protection"},
                       {"Fuel & Keys", "vehicle_fuel"}};
    for (const Case& c : cases) {
        const menu::Menu* page = nullptr;
        for (const menu::Row& row : hub->rows)
            if (row.key == c.title) page = menu::pageAt(row.targetPage);
        ASSERT_NE(page, nullptr) << c.title;
        EXPECT_EQ(page->title, c.title);
        EXPECT_EQ(page->id, c.id);
        EXPECT_EQ(page->rememberId, "vehicle_options") << c.title;
    }
}

}  // namespace
