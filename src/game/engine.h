#pragma once
// The typed face of the game for the features that talk to it most (the bodyguards' fight logic, the
// visuals' labels, arrows and minimap blips, the speedometer): one small function per question or
// order, each calling one native (sometimes two) with its fixed extra words and answering a plain
// typed value, so that feature code never spells a native hash. An operation that is one native as
// the game takes it is called by its wrapper's one name in its area header under game/natives/
// (natives::ped::pedIsDeadOrDying), not through here; these convert, check or call a few. The
// build-dependent operations of the engine module (combat profile, attribute and float reads, wanted
// level, down and dead tests) are in game/engine_build.h, included here with the area headers those
// features call.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses the area wrappers of game/natives/, game/entities.h, game/nearby.h and game/spawning.h
// for the calls and for the camera rotation units.
// Runs on the two RiriVode scripts only (the UI script's steps and worker jobs), where natives may be
// called; createPed may wait for the model, so only where waiting is allowed.
//
// No wrapper checks that an entity exists unless its comment says so: the game answers for a missing
// one. Blip ids are 32-bit; 0 is no blip, and the blip-adding natives also answer -1 for none.
//
// Sections: Point3 helpers; ped state; ped tasks; ped setup; blips;
// camera, clock and waypoint; loadouts.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/engine_build.h"
#include "game/entities.h"
#include "game/natives/combat.h"
#include "game/natives/entity.h"
#include "game/natives/group.h"
#include "game/natives/ped.h"
#include "game/natives/task.h"
#include "game/natives/vehicle.h"
#include "game/nearby.h"

namespace engine {

// A point or offset in the world. It goes to a native as two words ({x, y}, then z in the low half)
// and to a game helper as a Vec3 with w = 0; a position read back is the first three floats.
struct Point3 {
    float x = 0, y = 0, z = 0;
};

// ---- the game helpers (game/entities.h, game/spawning.h) with Point3 in place of Vec3 ----
Point3 entityPosition(const Entity& entity);
void setEntityPosition(const Entity& entity, const Point3& position);
// The world position of a point in the entity's own axes: x to its side, y forward, z up.
Point3 offsetFromEntity(const Entity& entity, float x, float y, float z);
// The ground's height under the point's x and y; true with *z set when found.
bool groundZ(const Point3& position, float* z);
// Creates a ped through the game's script task, else RiriVode's spawn; true with *out set when made.
bool createPed(ModelKey model, const Point3& position, float heading, Entity* out);
// The point's screen position as fractions of the window; true when it is on the screen.
bool worldToScreen(const Point3& point, float* x, float* y);

// ---- ped state ----
// The ped sits in a vehicle.
bool pedInAnyVehicle(const Entity& ped);
bool playerIsFreeAiming();
bool playerIsShooting();

// ---- ped tasks ----
// Walks or runs at the speed to the point given in the target's own axes, and keeps following.
void taskGoToEntityOffset(const Entity& ped, const Entity& target, const Point3& offset, float speed);
// Clears the ped's tasks, by the on-foot or the in-vehicle native.
void clearPedTasks(const Entity& ped, bool onFoot);
// Keeps the game from giving the ped tasks of its own.
void lockPedTasks(const Entity& ped);

// ---- ped setup ----
// Seats the ped; true when the game now has exactly that ped in the seat (false for somebody else or
// nobody).
bool putPedInVehicleSeat(const Entity& ped, const Entity& vehicle, int seat);
// The maximum health, then the health, both to the value.
void setPedMaxAndHealth(const Entity& ped, int value);
void setPedInvincible(const Entity& entity, bool on);
void setPedCanRagdoll(const Entity& ped, bool allowed);
void setPedRagdollBlockFlags(const Entity& ped);
// The bodyguards pass 100 and 400.
void callNativesPedIntInt(const Entity& ped, int a, int b);

// ---- blips: minimap markers ----
// A blip of the style at the point; the id, 0 or -1 for none.
int addBlipForCoord(const Point3& position, uint32_t styleHash);
// False without a call when the blip or the modifier is 0; true once asked.
bool addBlipModifier(int blip, uint32_t modifierHash);
// Ties the blip to an existing entity; the game's new id replaces blip unless it answered none.
// Answers whether blip (new or kept) exists; false without a call for blip 0 or a missing entity.
bool attachBlipToEntity(int& blip, const Entity& entity);
// False for blip 0; true once moved.
bool setBlipCoords(int blip, const Point3& position);
// Nothing when the blip or the sprite is 0.
void setBlipSprite(int blip, uint32_t spriteHash);
// False for blip 0; true once scaled.
bool setBlipScale(int blip, float scale);
// False for blip 0.
bool blipExists(int blip);
// Removes the blip and sets it to 0; nothing for 0.
void removeBlip(int& blip);
// The running build has all five natives minimap blips need (asked once each, in order, stopping at
// the first missing one).
bool blipNativesPresent();

// ---- camera, clock and waypoint ----
// Where the rendered camera is.
Point3 cameraPosition();
// The rendered camera's heading (its rotation's z) in radians, whichever units the build answers in.
float cameraHeading();
// The game's time of day; a null pointer is left out.
void clockTime(int* hours, int* minutes);
// The map waypoint: true with *out set while one is placed; false (out untouched) otherwise.
bool waypointPosition(Point3* out);

// ---- loadouts ----
// How many cheat loadouts giveCheatLoadout takes.
int loadoutCount();
// Their English labels by index: "Basic", "Gunslinger", "Heavy", "Stealth".
const std::vector<std::string>& loadoutNames();

}  // namespace engine
