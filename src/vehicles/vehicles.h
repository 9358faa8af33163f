#pragma once
// The vehicles folder's row: its frame steps (the tracker watch, No Key, fuel, paint and nitrous, the
// Mod Shop, the spawner's watch, the vehicle the player drives, the speedometer), its drawing step,
// its load, its pages and what unloading gives back; and the vehicle step itself.
//
// Owns the half-second deadline and the vehicle the top speed boost was last applied to; each other
// step keeps its own state.
// Uses vehicles/trackers.h, vehicles/nokey.h, vehicles/fuel.h, vehicles/vehiclemods.h,
// vehicles/modshop.h, vehicles/spawn.h, vehicles/driving_aids.h and vehicles/speedometer.h for the
// steps, the Vehicle and Spawner pages' builders, the options of the Vehicle pages, the vehicle natives
// and the Vehicle Jump hotkey.
// Runs on the UI script: the steps in its frame, unload from the Unload row.
#include "core/types.h"
#include "ui/feature.h"

namespace vehicles {

// The folder's frame steps, each at its place in the frame's one table (travel's Auto Drive update
// runs between fuel and paint and nitrous).
extern const feature::Step trackersStep;
extern const feature::Step nokeyStep;
extern const feature::Step fuelStep;
extern const feature::Step modsStep;
extern const feature::Step modShopStep;
extern const feature::Step spawnsStep;
extern const feature::Step vehicleStep;
extern const feature::Step speedometerStep;
// Its drawing step.
extern const feature::Step speedometerDraw;
// The folder's row.
const feature::Row& feature();

// The step "vehicles::tick", with the clock in seconds and the frame's player ped: Vehicle Jump and
// its hotkey, then the options held on the vehicle the player is in.
void tick(double now, const Entity& player);
// Unloading: what the vehicle steps hold in the game goes back to it (the tank kept full burns again,
// an indestructible car can be damaged again, nitrous given by Unlimited Nitrous comes off).
void unload();
// Forgets everything the step learned since load (each test starts from it).
void resetTickState();

}  // namespace vehicles
