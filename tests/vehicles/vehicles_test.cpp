#include "vehicles/vehicles.h"

#include <gtest/gtest.h>

#include "core/clock.h"
#include "game/vmods.h"
#include "sim.h"
#include "vehicles/fuel.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"
#include "vehicles/nokey.h"
#include "vehicles/trackers.h"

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

    vehicles::tick(util::nowSeconds(), sim_playerPed());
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

    vehicles::tick(util::nowSeconds(), sim_playerPed());
    const int tank = sim_findLog("[Quorvane] fuel: infinite fuel on the vehicle you're in", 0);
    const int part = sim_findLog("[Quorvane] mod shop: Slot 00C0FFEE: Part 1A2B3C4D (1A2B3C4D) didn't show", 0);
    ASSERT_GE(tank, 0);
    ASSERT_GE(part, 0);
    EXPECT_LT(tank, part);

    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    sim_removeEntity(car);
    fuel::resetState();
    modshop::resetState();
    modshop::resetPartNamesState();
}

}  // namespace
