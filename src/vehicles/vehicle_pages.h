#pragma once
// The Vehicle page ("vehicle_options") and its four sub-pages (Performance, Vehicle Jump, Protection
// & Repair, Fuel & Keys), the rows lent to Vehicle Modifications, and the options the vehicle step
// holds on the vehicle the player is in: Engine Power, Top Speed Boost, Indestructible and Auto
// Repair. Other folders' rows on the Vehicle page (Auto Drive's link) come in by its key, after
// Saved Vehicles.
//
// Owns the four options (kept between runs only by Remember Options, under "vehicle_options"), the
// last few vehicles Indestructible and the top speed boost were put on, and the cached value texts of
// Refuel and Remove Tracker.
// Uses the vehicle natives (game/natives/vehicle.h, entity.h), entities::playerVehicle, the vehicle
// catalog, the other vehicle modules' pages and actions, ui/ for the pages and the hotkey-editing
// slots, util::notify and i18n.
// Runs on the UI script: the pages are registered once at start, their rows from the menu.
#include "core/types.h"

namespace vehicle_pages {

// Engine Power's list: "x1 (stock)" to "x50".
constexpr int kEngineLevels = 8;
// The multiplier of an Engine Power index (clamped to the list).
float engineMultiplier(int index);

// Registers the Vehicle page, the pages it links and its sub-pages; the Vehicle page's id. Without
// the hotkey-editing slots (ui/slots.h) the Vehicle Jump Key row is left out.
int buildPages();

// The options as the rows edit them (defaults: stock, 0 %, off, off).
int& enginePower();
int& topSpeedBoost();
bool& indestructible();
bool& autoRepair();

// Makes the vehicle invincible, undamageable and its tyres burst-proof (remembered among the last
// few so made), or gives all three back.
void setIndestructible(const Entity& vehicle, bool on);
// Top Speed Boost's percentage to the vehicle now, remembered as the one it was last applied to.
void applyTopSpeed(const Entity& vehicle);
// The tick's: the boost to a vehicle other than the one it was last applied to, when it is on or
// that vehicle still has an earlier one.
void holdTopSpeed(const Entity& vehicle);
// Indestructible and Top Speed Boost off, and every vehicle of the last few they were put on that
// still exists given its own state back.
void performanceOff();
// Fixes the vehicle: engine, body and fuel tank back to 1000, and washed.
void repair(const Entity& vehicle);

// Forgets everything this module learned or was handed since load (each test starts from it); the
// pages stay registered.
void resetVehiclePagesState();

}  // namespace vehicle_pages
