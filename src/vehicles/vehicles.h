#pragma once
// The vehicles' one per-frame step, which runs the per-frame work of every vehicle module in its fixed
// order, and what unloading gives back of it.
//
// Owns the half-second deadline; each other step keeps its own state.
// Uses vehicles/trackers.h, vehicles/nokey.h, vehicles/fuel.h, Auto Drive's step as the app lends it
// (vehicles/vehicle_pages.h), vehicles/vehiclemods.h, vehicles/modshop.h, vehicles/spawn.h and
// vehicles/driving_aids.h, the options of the Vehicle pages, the vehicle natives and the Vehicle Jump
// hotkey.
// Runs on the UI script: tick is a step of its frame, effectsOff and unload run from the Settings rows.
#include "core/types.h"

namespace vehicles {

// The UI script's step "vehicles::tick", with the clock in seconds and the frame's player ped (the
// frame asks the game for it once).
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
