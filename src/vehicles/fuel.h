#pragma once
// Fuel: fills a vehicle's tank, says how full it is, and Infinite Fuel, which keeps the tank of
// whatever vehicle the player sits in full and lets it burn again once the player leaves it or the
// switch goes off.
//
// Owns the Infinite Fuel switch (off at load), the vehicle it holds full and the step's two deadlines.
// Uses the fuel natives (game/natives/vehicle.h) after entities::entityExists and natives::hasNative,
// entities::playerVehicle, util::log.
// Runs on the UI script: tick is a step of its frame, the rest is called by menu rows.
#include <string>

#include "core/types.h"

namespace fuel {

// The Infinite Fuel switch, for its row to edit.
bool& infiniteFuel();
// Fills the vehicle's tank; false when the vehicle is gone or the game lacks the fill native.
bool refuel(const Entity& vehicle);
// The game keeps the tank full (1.0) or lets it burn again (0.0); nothing when the vehicle or the
// native is missing.
void setKeepFull(const Entity& vehicle, float on);
// How full the tank is, "0%" to "100%"; "?" when the vehicle exists but its tank can't be read, ""
// when there is no vehicle.
std::string levelText(const Entity& vehicle);
// Infinite Fuel's step, every 0.5 s: the vehicle the player gets into is kept full (asked again every
// 5 s), the one left or held when the switch goes off burns again.
void tick(double now);
// The vehicle held full burns again and is forgotten: the step's own when the player leaves it, and
// unloading's, so that no tank stays kept full after the plug-in is gone.
void letGo();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace fuel
