#pragma once
// Clearing the peds and vehicles around the player: who is found (the game's nearby lists, spread
// from ped to ped, and whoever sits in the vehicles found), who is always kept (the player, the story
// character, other players, anyone riding with the player, the current and last vehicle, and with
// Spare Story Missions a story mission's own), and the Clear Area action with its notification.
//
// Owns nothing between calls: the switches are world/world.h's.
// Uses the nearby lists, the entity, seat and delete helpers, the own-spawn list and the bodyguards'
// slot (game/slots.h) of game access, the world natives (game/natives/world.h), the experimental setting and util::log / util::notify.
// Runs on the UI script only.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "world/world.h"

namespace clear_area {

// The seats whose occupants count as the player's riders: the driver's (entities::kDriverSeat) and the
// first three passengers', 0 to this.
constexpr int kLastRiderSeat = 2;

// The peds and the vehicles found around the player, each once.
struct AreaEntities {
    std::vector<Entity> peds;
    std::vector<Entity> vehicles;
};

// What a clear did; an entity gone before its turn counts as removed, one the game wouldn't delete
// counts neither removed nor kept.
struct ClearResult {
    int32_t pedsRemoved = 0;
    int32_t vehiclesRemoved = 0;
    int32_t kept = 0;
};

// How many found peds the collection spreads from for the radius: 4 up to 30 m, 10 up to 60 m, 20 up
// to 120 m, else 40.
int clearRounds(float radius);
// The peds and vehicles within the radius of the player, each list at most max long; nothing without
// a player ped.
AreaEntities collectArea(float radius, int max, int rounds);
// The ped is never cleared, frozen or set rioting: the player, the story character, a player, a
// bodyguard, or seated in seats -1 to 2 of the player's vehicle (when there is one).
bool isProtected(const Entity& ped, const Entity& playerVehicle);
// The ped sits in seats -1 to 2 of the vehicle.
bool isInVehicle(const Entity& ped, const Entity& vehicle);
// The entities counted by the game's population type, the mission-entity flag and own spawns.
std::string populationText(const std::vector<Entity>& entities);
// Removes what isn't kept within the radius; in population mode the program's own spawns and, for
// Peds, every vehicle are kept too, and the game's own clear never runs.
ClearResult clearArea(float radius, world::ClearWhat what, int rounds, bool logPopulation, bool populationMode);
// The Clear Area action: the rows' radius and what, with its notification and log line.
void clearAreaNow();
// The lab's "area" command: what is around, then the game's own clear with the flags, and what it took.
void labArea(float radius, uint32_t flags);

}  // namespace clear_area
