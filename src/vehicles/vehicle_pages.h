#pragma once
// The Vehicle page ("vehicle_options") and its four sub-pages (Performance, Vehicle Jump, Protection
// & Repair, Fuel & Keys), the rows lent to Vehicle Modifications, and the options the vehicle step
// holds on the vehicle the player is in: Engine Power, Top Speed Boost, Indestructible and Auto
// Repair.
//
// Owns the four options (kept between runs only by Remember Options, under "vehicle_options"), the
// last few vehicles Indestructible and the top speed boost were put on, the cached value texts of Refuel and Remove Tracker, and what the app lends the pages.
// Uses the vehicle natives (game/natives/vehicle.h, entity.h), game::playerVehicle, the vehicle
// catalog, the other vehicle modules' pages and actions, ui/ for the pages, util::notify and i18n.
// Runs on the UI script: the pages are registered once at start, their rows from the menu.
#include <string>

#include "core/types.h"

namespace vehicles {

// What the app lends the pages: Auto Drive lives in travel, the hotkey editing above the features.
// Without a page the Auto Drive link is left out; without all three hotkey calls, the Vehicle Jump
// Key row.
struct Lent {
    int autoDrivePage = -1;
    bool (*autoDriveActive)() = nullptr;
    void (*autoDriveUpdate)(double now) = nullptr;
    void (*captureHotkey)(int slot) = nullptr;
    void (*clearHotkey)(int slot) = nullptr;
    std::string (*hotkeyValueText)(int slot) = nullptr;
};

// Engine Power's list: "x1 (stock)" to "x50".
constexpr int kEngineLevels = 8;
// The multiplier of an Engine Power index (clamped to the list).
float engineMultiplier(int index);

// Registers the Vehicle page, the pages it links and its sub-pages; the Vehicle page's id.
int buildPages(const Lent& lent = {});
// What the app lent, for the vehicle step.
const Lent& lent();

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

}  // namespace vehicles
