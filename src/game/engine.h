#pragma once
// The typed face of the game for the features that talk to it most (the bodyguards' fight logic, the
// visuals' labels, arrows and minimap blips, the speedometer): one small function per question or
// order, each calling one native (sometimes two) with its fixed extra words and answering a plain
// typed value, so that feature code never spells a native hash. The build-dependent operations of
// the engine module (combat profile, attribute and float reads, wanted level, down and dead tests,
// the game's is-dead answer `entityIsDead`) are in game/engine_build.h, included here.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls, game/entities.h and game/nearby.h for the helpers it forwards to
// and for the camera rotation units.
// Runs on the two RiriVode scripts only (the UI script's steps and worker jobs), where natives may be
// called; requestModel waits, so only where waiting is allowed.
//
// No wrapper checks that an entity exists unless its comment says so: the game answers for a missing
// one. Blip ids are 32-bit; 0 is no blip, and the blip-adding natives also answer -1 for none.
//
// Sections: forwarders; entity and ped state; groups and relationships; ped tasks; ped setup; blips;
// camera, clock and waypoint; loadouts.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/engine_build.h"

namespace engine {

// A point or offset in the world. It goes to a native as two words ({x, y}, then z in the low half)
// and to a game helper as a Vec3 with w = 0; a position read back is the first three floats.
struct Point3 {
    float x = 0, y = 0, z = 0;
};

// ---- forwarders to the game helpers, with Point3 in place of Vec3 ----
Entity playerPed();
// The vehicle the player sits in, null on foot.
Entity playerVehicle();
bool entityExists(const Entity& entity);
// An existing ped.
bool isPed(const Entity& entity);
ModelKey entityModel(const Entity& entity);
Point3 entityPosition(const Entity& entity);
// The heading as the game gives it.
float entityHeading(const Entity& entity);
void setEntityPosition(const Entity& entity, const Point3& position);
// The world position of a point in the entity's own axes: x to its side, y forward, z up.
Point3 offsetFromEntity(const Entity& entity, float x, float y, float z);
// The ground's height under the point's x and y; true with *z set when found.
bool groundZ(const Point3& position, float* z);
// Loads the model, waiting up to timeoutMs; true when loaded. Waits: only where waiting is allowed.
bool requestModel(ModelKey key, int timeoutMs);
void releaseModel(ModelKey key);
// Creates a ped through the game's script task, else RiriVode's spawn; true with *out set when made.
bool createPed(ModelKey model, const Point3& position, float heading, Entity* out);
// Deletes the entity (never the player's ped); the handle is cleared when it went.
void deleteEntity(Entity& entity);
// One of the four cheat loadouts (0 to 3, as loadoutNames lists them) to an existing ped.
void giveCheatLoadout(const Entity& ped, int index);
// Peds around the player within the radius, nearest first, at most max.
std::vector<Entity> nearbyPeds(float radius, int max);
// Peds of the game's list around the centre, at most max.
std::vector<Entity> pedsAroundEntity(const Entity& centre, int max);
// Vehicles of the game's list around the centre, at most max.
std::vector<Entity> vehiclesAroundEntity(const Entity& centre, int max);
// The point's screen position as fractions of the window; true when it is on the screen.
bool worldToScreen(const Point3& point, float* x, float* y);
// The ped the player aims at now, else the one aimed at last when at most maxAgeSeconds ago.
Entity aimedPed(double maxAgeSeconds);
// What the player aims at now, null when nothing.
Entity playerAimTarget();

// ---- entity and ped state ----
// Health of a ped or vehicle.
int32_t entityHealth(const Entity& entity);
int32_t entityMaxHealth(const Entity& entity);
bool entityIsInAir(const Entity& entity);
// Metres per second.
float entitySpeed(const Entity& entity);
bool entityWasDamaged(const Entity& entity);
bool entityDamagedBy(const Entity& victim, const Entity& attacker);
bool pedIsPlayer(const Entity& ped);
// False for an animal.
bool pedIsHuman(const Entity& ped);
bool pedIsRagdoll(const Entity& ped);
bool pedIsShooting(const Entity& ped);
bool pedIsFleeing(const Entity& ped);
// The game's second in-the-air test, beside entityIsInAir.
bool pedIsAirborne(const Entity& ped);
// The game's dead-or-dying test (a ped that went down counts).
bool pedIsDeadOrDying(const Entity& ped);
bool pedInAnyVehicle(const Entity& ped);
// The vehicle the ped sits in, null on foot.
Entity pedVehicle(const Entity& ped);
// The ped in the seat (-1 the driver, then 0 and up), null when empty.
Entity pedInVehicleSeat(const Entity& vehicle, int seat);
bool isVehicleSeatFree(const Entity& vehicle, int seat);
// The game's movement mode of the ped (the fight trace's "move").
int32_t pedMoveMode(const Entity& ped);
// The fight trace's "sees it".
bool pedSeesEntity(const Entity& ped, const Entity& target);
bool pedInCombatWith(const Entity& ped, const Entity& target);
// Whom the game has the ped fighting, null when nobody.
Entity pedCombatTarget(const Entity& ped);
// The bodyguards' test of one ped against another within a tolerance (they pass 15 and 30).
bool callNativePedPedFloat(const Entity& ped, const Entity& other, float tolerance);
bool playerIsFreeAiming();
bool playerIsShooting();

// ---- groups (handles like entities) and relationship groups (32-bit hashes) ----
// The ped's group, null when none.
Entity pedGroup(const Entity& ped);
bool pedIsGroupMember(const Entity& ped, const Entity& group);
void setPedAsGroupMember(const Entity& ped, const Entity& group);
// The bodyguards pass false right after a guard joins the player's group.
void callNativePedGroupFlag(const Entity& ped, const Entity& group, bool flag);
void removePedFromGroup(const Entity& ped);
// The trace's "rel" and "group".
uint32_t pedRelationshipGroup(const Entity& ped);
void setPedRelationshipGroup(const Entity& ped, uint32_t hash);
// The trace's "home".
uint32_t pedHomeGroup(const Entity& ped);
void setPedHomeGroup(const Entity& ped, uint32_t hash);
// How the ped stands to the other (the trace's "relToMe").
int32_t relationshipBetween(const Entity& ped, const Entity& other);
// Calls of the bodyguards' fight logic, named by their words.
void callNativePedZeroB(const Entity& ped);
void callNativePedZeroHash(const Entity& ped, uint32_t hash);
void callNativePedPed(const Entity& ped, const Entity& other);
void callNativePedPedOne(const Entity& ped, const Entity& other);

// ---- ped tasks ----
void taskCombatPed(const Entity& ped, const Entity& target);
// Walks or runs at the speed to the point given in the target's own axes, and keeps following.
void taskGoToEntityOffset(const Entity& ped, const Entity& target, const Point3& offset, float speed);
void taskStandStill(const Entity& ped);
// Clears the ped's tasks, by the on-foot or the in-vehicle native.
void clearPedTasks(const Entity& ped, bool onFoot);
// Keeps the game from giving the ped tasks of its own.
void lockPedTasks(const Entity& ped);
void callNativePedZeroA(const Entity& ped);
void callNativePedZeroZero(const Entity& ped);

// ---- ped setup ----
// Seats the ped; true when the game now has exactly that ped in the seat (false for somebody else or
// nobody).
bool putPedInVehicleSeat(const Entity& ped, const Entity& vehicle, int seat);
void setEntityHeading(const Entity& entity, float heading);
// The ped's movement rate: 1 as the game has it, above 1 faster.
void setPedMoveRate(const Entity& ped, float rate);
// The maximum health, then the health, both to the value.
void setPedMaxAndHealth(const Entity& ped, int value);
void setPedInvincible(const Entity& entity, bool on);
void setPedCanRagdoll(const Entity& ped, bool allowed);
void setPedRagdollBlockFlags(const Entity& ped);
// Keeps the game from cleaning the entity up.
void markMissionEntity(const Entity& entity);
void clearEntityDamage(const Entity& entity);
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
