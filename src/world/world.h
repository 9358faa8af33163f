#pragma once
// The World page's lasting switches and the world step: the game speed held, the densities, fleeing
// peds, no random police, Keep Area Clear, trains and boats, the density clearing, Freeze Traffic &
// Peds and Riot Mode, and switching all of it off again; and the world folder's row (the world step,
// the Time & Weather, World and Mission pages, the switch-off).
//
// Owns the switches record (the rows' values), the frozen and rioter lists, the deadlines of the timed
// steps and what it last sent for the game speed and the trains and boats.
// Uses the world natives (game/natives/world.h), the clock's time scale, the entity and nearby helpers
// of game access, game_speed::gameSpeed, the area collection and clearing of world/clear_area.h, and the
// weather's keep step and hand-back (world/weather.h), which the step and the switch-off call.
// Runs on the UI script only.
#include <cstddef>
#include <vector>

#include "core/types.h"
#include "ui/feature.h"

namespace world {

// The folder's frame step, at its place in the frame's one table.
extern const feature::Step worldStep;
// The folder's row.
const feature::Row& feature();

// An option of a list row and the number it stands for.
struct Choice {
    const char* label;
    float value;
};

// Clear Radius, metres.
inline constexpr Choice kClearRadii[] = {{"25 m", 25.0f}, {"50 m", 50.0f}, {"100 m", 100.0f}, {"250 m", 250.0f}};
// Traffic Density and Pedestrian Density: the game's multiplier.
inline constexpr Choice kDensities[] = {{"None", 0.0f},   {"x0.25", 0.25f}, {"x0.5", 0.5f}, {"x0.75", 0.75f},
                                        {"Normal", 1.0f}, {"x1.5", 1.5f},   {"x2", 2.0f}};
inline constexpr int kDensityNone = 0;
inline constexpr int kDensityNormal = 4;

enum ClearWhat : int { kEverything = 0, kPeds = 1, kVehicles = 2 };
inline constexpr const char* kClearWhatLabels[] = {"Everything", "Peds", "Vehicles"};
// The index itself is the game's gravity level.
inline constexpr const char* kGravityLabels[] = {"Normal", "Low", "Very Low", "None"};

// The rows' values, with their values at load.
struct Switches {
    int clearRadius = 1;  // 50 m
    int clearWhat = kEverything;
    bool keepAreaClear = false;
    bool spareStoryMissions = true;
    int traffic = kDensityNormal;
    int peds = kDensityNormal;
    bool pedsFlee = false;
    bool noRandomPolice = false;
    bool freeze = false;
    bool riot = false;
    bool riotIncludesYou = false;
    int gravity = 0;
};

// The one record; the pages' rows edit it in place.
Switches& switches();
// The radius Clear Radius stands for, in metres, and its label.
float clearRadiusMetres();
const char* clearRadiusLabel();

// Per-frame step with the player's ped as the frame asked for it; nothing at all without one.
void tick(double now, const Entity& player);
// The world's part of Turn Everything Off and of unloading.
void allOff();

// Freezes the entity once and lists it.
void freezeEntity(const Entity& entity);
// Unfreezes every listed entity that still exists and empties the list.
void unfreezeAll();
// Lets every listed rioter go (tasks unlocked and cleared) and empties the list.
void calmRioters();
// The frozen and rioter lists drop the entities that no longer exist.
void dropVanished();
// Appends the entity unless it is null, already listed or the list holds max: true when appended.
bool pushUnique(std::vector<Entity>& list, const Entity& entity, size_t max);
// The entities frozen, and the rioters, as listed now.
const std::vector<Entity>& frozenList();
const std::vector<Entity>& rioterList();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace world
