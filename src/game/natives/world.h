#pragma once
// The game's natives about the world around the player, each spelled once beside its typed wrapper:
// how many peds and vehicles the game creates, fleeing peds, ambient police, trains and boats, the
// game's own area clears, the player's last vehicle, the mission-entity flag, gravity and the pause
// map's fog.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::world {

// ---- what the game creates: each multiplier holds for the frame it is sent in ----
constexpr uint64_t kVehicleDensity = 0x03D84ECC9F9C8B14ULL;
constexpr uint64_t kRandomVehicleDensity = 0x6F1E15F3E06E2BBBULL;
constexpr uint64_t kParkedVehicleDensity = 0xC729E2B501205689ULL;
inline void setTrafficDensity(float multiplier) {
    natives::call(kVehicleDensity, multiplier);
    natives::call(kRandomVehicleDensity, multiplier);
    natives::call(kParkedVehicleDensity, multiplier);
}

constexpr uint64_t kPedDensity = 0x20E10293D13ADD21ULL;
constexpr uint64_t kAmbientPedDensity = 0x5E3FC76785AA9EBCULL;
constexpr uint64_t kScenarioPedDensity = 0x1DF591DA54F2AAC0ULL;
inline void setPedDensity(float multiplier) {
    natives::call(kPedDensity, multiplier);
    natives::call(kAmbientPedDensity, multiplier);
    natives::call(kScenarioPedDensity, multiplier);
}

// Every ambient ped runs from the ped, for this frame.
constexpr uint64_t kPedsFleeFrom = 0xD0E214F52A3E6759ULL;
inline void ambientPedsFleeFrom(const Entity& ped) { natives::call(kPedsFleeFrom, ped); }

// 0 stops the game creating ambient police, 1 lets it again.
constexpr uint64_t kRandomPolice = 0xFDB2AC92EFD1974DULL;
inline void setCreateRandomPolice(bool on) { natives::call(kRandomPolice, on); }

// Trains and boats of the traffic: 0 none, 1 as the game likes.
constexpr uint64_t kRandomTrains = 0x817D5675EEA93911ULL;
constexpr uint64_t kRandomBoats = 0xB1C924780BB2BB92ULL;
inline void setTrainsAndBoats(bool on) {
    natives::call(kRandomTrains, on);
    natives::call(kRandomBoats, on);
}

// The share of the traffic that may spawn this frame beyond what the densities allow.
constexpr uint64_t kExtraTraffic = 0xFA3FF61B2CBDA50CULL;
inline void setExtraTraffic(float share) { natives::call(kExtraTraffic, share); }

// ---- the game's own area clears ----
constexpr uint64_t kClearArea = 0x15882A4EC477D569ULL;
inline void clearArea(const Vec3& centre, float radius, uint32_t flags) {
    natives::call(kClearArea, centre, radius, flags);
}
constexpr uint64_t kClearAreaOfProjectiles = 0x42BDE8F724C70DB8ULL;
constexpr uint64_t kClearAreaOfObjects = 0xFD6FD4BF7921A605ULL;
inline void clearAreaOfProjectilesAndObjects(const Vec3& centre, float radius) {
    natives::call(kClearAreaOfProjectiles, centre, radius);
    natives::call(kClearAreaOfObjects, centre, radius);
}

// ---- entities ----
// The vehicle the player sat in last (the current one while seated), null when none.
constexpr uint64_t kPlayersLastVehicle = 0xF4F4E615D069188DULL;
inline Entity playersLastVehicle() { return natives::readEntity(natives::call(kPlayersLastVehicle)); }

// The entity is marked as a mission's.
constexpr uint64_t kIsMissionEntity = 0xB24B442EEC7E6F09ULL;
inline bool isMissionEntity(const Entity& entity) { return natives::readBool(natives::call(kIsMissionEntity, entity)); }

// ---- gravity: 0 normal, 1 low, 2 very low, 3 none ----
constexpr uint64_t kGravityLevel = 0x469B4D7149A5CD26ULL;
inline void setGravityLevel(int32_t level) { natives::call(kGravityLevel, level); }

// ---- the pause map's fog ----
// Clears the fog at the point; the value names the map.
constexpr uint64_t kRevealMapPoint = 0xA99134918CCB7BFDULL;
inline void revealMapAt(const Vec3& point, uint32_t map) { natives::call(kRevealMapPoint, point, map); }
// Ends a reveal: the map's fog is saved as it now stands.
constexpr uint64_t kRevealMapDone = 0x0815AC2C9CD55EF4ULL;
inline void finishMapReveal(uint32_t map) { natives::call(kRevealMapDone, 1, map); }

}  // namespace natives::world
