#pragma once
// The vehicles folder's row: its frame steps (the tracker watch, No Key, fuel, paint and nitrous, the
// Mod Shop, the spawner's watch, the vehicle the player drives, the speedometer), its drawing step,
// its load, its pages and what unloading gives back; and the vehicle step itself.
//
// Owns the half-second deadline; each other step keeps its own state.
// Uses vehicles/trackers.h, vehicles/nokey.h, vehicles/fuel.h, vehicles/vehiclemods.h,
// vehicles/modshop.h, vehicles/spawn.h, vehicles/driving_aids.h and vehicles/speedometer.h for the
// steps, the Vehicle and Spawner pages' builders, the options of the Vehicle pages, the vehicle natives
// and the Vehicle Jump hotkey.
// Runs on the UI script: the steps in its frame, effectsOff from the row's switch-off, unload from its
// unload.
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
// Turn Everything Off's and unloading's: Indestructible, Top Speed Boost and Bulletproof Tires off,
// each car of the last few they were put on that still exists given its own state back.
void effectsOff();
// Unloading, after effectsOff: what the other vehicle steps hold in the game goes back to it (the
// tank kept full burns again, a spawn under way lets go of the car, the task and the model it holds,
// nitrous given by Unlimited Nitrous comes off).
void unload();
// Once, on the first frame with a player ped: what a copy gone in the middle of a spawn left held.
void recoverAfterUnload();
// Forgets everything the step learned since load (each test starts from it).
void resetTickState();

}  // namespace vehicles
