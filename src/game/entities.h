#pragma once
// The small entity, player and model helpers the whole system reads and changes the game through:
// each checks first or calls a few natives (one that is a single native as the game takes it is
// called by its area wrapper's own name, game/natives/), and two vector helpers.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses the area wrappers of game/natives/ for the calls, util::joaat for the loadout ids and
// RiriVode's scriptWait while a model loads.
// Runs on the two RiriVode scripts only (the UI script and worker jobs); requestModel waits, so only
// where waiting is allowed (a worker job, or a script that may yield).
//
// The null entity (both words zero) is never an error: entityExists, isPed and entityModel answer
// false or 0 for it without calling the game, makeVisible and giveCheatLoadout do nothing; the
// position, heading, visibility and offset wrappers of game/natives/entity.h and the vehicle
// helpers pass it on and return what the game
// answers. A ModelKey of 0 makes every model helper answer false, or do nothing, without a call.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"

namespace entities {

// The seat numbers the game and seatOfPed use beside a passenger seat's 0 to 15.
constexpr int kDriverSeat = -1;
constexpr int kNoSeat = -2;

// ---- entities ----
bool entityExists(const Entity& entity);
// Either word non-zero; no call.
bool entityIsSet(const Entity& entity);
// Both words equal; two nulls are the same. No call.
bool sameEntity(const Entity& a, const Entity& b);
ModelKey entityModel(const Entity& entity);
// The ground's height under the position's x and y, probed from 1000 down: true with *z set when
// found; a found height that isn't finite is still written to *z but answers false; not found leaves
// *z alone.
bool groundZ(Vec3 position, float* z);
// An existing ped.
bool isPed(const Entity& entity);
// The vehicle the player sits in, null on foot.
Entity playerVehicle();
// The player's vehicle, else the player ped: the body a teleport moves.
Entity playerVehicleOrPed();
// The player sits in a vehicle's driver seat.
bool playerIsDriver();
// The ped's seat in the vehicle: -1 the driver, 0 to 15 a passenger seat, -2 none (also when the
// vehicle doesn't exist or the ped sits further back than seat 15).
int seatOfPed(const Entity& vehicle, const Entity& ped);
// Into the vehicle's seat when the seat is -1 or more and the vehicle exists; otherwise onto the
// position, turned to the heading.
void placePed(const Entity& ped, const Vec3& position, float heading, const Entity& vehicle, int seat);
// What the player aims at, null when nothing.
Entity playerAimTarget();
// Adds a set entity to an effect's short list of those it changed (once; past kMostTouched the
// oldest goes), so that switching the effect off can give each that still exists its state back.
constexpr size_t kMostTouched = 8;
void rememberTouched(std::vector<Entity>& touched, const Entity& entity);
void makeVisible(const Entity& entity);
// One of the four cheat weapon loadouts (0 basic, 1 gunslinger, 2 heavy, 3 stealth) to an existing
// ped; any other index does nothing.
void giveCheatLoadout(const Entity& ped, int index);

// ---- models ----
// Asks the game to load the model, again every 50 ms until it is loaded or timeoutMs have been
// counted; true when loaded. Waits: only where waiting is allowed. Creators give 8000 ms.
bool requestModel(ModelKey key, int timeoutMs);
// Lets the game unload a model asked for.
void releaseModel(ModelKey key);
bool isPedModel(ModelKey key);
bool isVehicleModel(ModelKey key);
bool isBoatModel(ModelKey key);
bool isModelValid(ModelKey key);

// ---- vectors (no natives) ----
// {x, y, z, 0}
Vec3 makeVec3(float x, float y, float z);
// Euclidean distance over x, y and z; w is ignored.
float distance(const Vec3& a, const Vec3& b);

}  // namespace entities
