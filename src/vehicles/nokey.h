#pragma once
// No Key: unlocks a vehicle and clears its immobilizer so that it starts without the game's key item,
// at once for the vehicle the player is in, and for every vehicle the spawner creates while No Key
// Needed is on: as it appears, and again 1 s and 4 s later, which undoes the game locking it again.
//
// Owns the No Key Needed switch (on at load) and the No Key list of spawned vehicles still to unlock.
// Uses the lock and immobilizer natives (game/natives/vehicle.h) after entities::entityExists and
// natives::hasNative, util::log and util::nowSeconds.
// Runs on the two RiriVode scripts: trackSpawned in the spawn job on the worker script, the rest on the
// UI script. The list takes no lock: the two scripts never run at the same moment.
#include <vector>

#include "core/types.h"

namespace nokey {

// A spawned vehicle on the No Key list: when it was spawned (clock seconds) and which of its three
// unlocks comes next.
struct PendingUnlock {
    Entity vehicle;
    double spawnedAt = 0;
    int attempt = 0;
};

// The No Key Needed switch, for its row to edit.
bool& noKeyNeeded();
// The game has the three unlock natives.
bool available();
// Unlocks the vehicle (lock state 1) and clears its immobilizer; false when the vehicle or one of the
// natives is missing.
bool unlock(const Entity& vehicle);
// A vehicle the spawner just created goes on the No Key list (when No Key Needed is on), its newest
// entry; the oldest falls off past 64.
void trackSpawned(const Entity& vehicle);
// Unlocks the listed vehicles whose time has come and drops those done or gone.
void tick(double now);
// The No Key list, oldest first.
const std::vector<PendingUnlock>& pendingUnlocks();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace nokey
