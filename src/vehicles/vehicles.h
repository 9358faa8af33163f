#pragma once
// The vehicles' one per-frame step, which runs the per-frame work of every vehicle module in its fixed
// order, and what unloading gives back of it.
//
// Owns the half-second deadline and the vehicle the top speed boost was last applied to; each other
// step keeps its own state.
// Uses vehicles/trackers.h, vehicles/nokey.h, vehicles/fuel.h, Auto Drive's step as the app lends it
// (vehicles/vehicle_pages.h), vehicles/vehiclemods.h, vehicles/modshop.h, vehicles/spawn.h and
// vehicles/driving_aids.h, the options of the Vehicle pages, the vehicle natives and the Vehicle Jump
// hotkey.
// Runs on the UI script: tick is a step of its frame, unload runs from the Unload row.
#include "core/types.h"

namespace vehicles {

// The UI script's step "vehicles::tick", with the clock in seconds and the frame's player ped (the
// frame asks the game for it once).
void tick(double now, const Entity& player);
// Unloading: what the vehicle steps hold in the game goes back to it (the tank kept full burns again,
// an indestructible car can be damaged again, nitrous given by Unlimited Nitrous comes off).
void unload();
// Forgets everything the step learned since load (each test starts from it).
void resetTickState();

}  // namespace vehicles
