/*
 * Keeps a list of spawned vehicles and unlocks each on a short schedule counted from its spawn.
 * Trackspawned adds entries with their spawn time, and tick walks the list, calls unlock for those
 * due and drops the finished ones. The switch is read only when a vehicle is added, so turning it
 * off leaves entries already listed to run out.
 */
#include "vehicles/nokey.h"

#include <algorithm>
#include <iterator>

#include "core/clock.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"

namespace {

namespace vn = natives::vehicle;

constexpr size_t kMostPending = 64;
constexpr int32_t kUnlocked = 1;
constexpr int32_t kCleared = 0;
// Seconds after the spawn of each unlock: the game locks a fresh vehicle again within the first
// seconds, and a later unlock undoes it.
constexpr double kUnlockDelays[] = {0.0, 1.0, 4.0};
constexpr int kAttempts = static_cast<int>(std::size(kUnlockDelays));

constexpr uint64_t kUnlockNatives[] = {vn::kSetLockState, vn::kImmobilizerFirst, vn::kImmobilizerSecond};

// The switch and the No Key list: the UI script's, and the spawn job's while it runs on the worker.
struct State {
    bool noKeyNeeded = true;
    std::vector<nokey::PendingUnlock> pending;
};
State state;

}  // namespace

namespace nokey {

bool& noKeyNeeded() { return state.noKeyNeeded; }

bool available() {
    return std::all_of(std::begin(kUnlockNatives), std::end(kUnlockNatives), natives::hasNative);
}

// Both checks come before the first write, so a vehicle gets all three settings or none.
bool unlock(const Entity& vehicle) {
    if (!entities::entityExists(vehicle) || !available()) return false;
    vn::setLockState(vehicle, kUnlocked);
    vn::setImmobilizerFirst(vehicle, kCleared);
    vn::setImmobilizerSecond(vehicle, kCleared);
    return true;
}

void trackSpawned(const Entity& vehicle) {
    if (!state.noKeyNeeded || !entities::entityExists(vehicle)) return;
    // A vehicle tracked again starts over with one fresh entry instead of keeping two schedules.
    std::erase_if(state.pending, [&](const PendingUnlock& entry) { return entry.vehicle == vehicle; });
    if (state.pending.size() >= kMostPending) state.pending.erase(state.pending.begin());
    state.pending.push_back(PendingUnlock{vehicle, util::nowSeconds(), 0});
}

void tick(double now) {
    for (size_t i = 0; i < state.pending.size();) {
        PendingUnlock& entry = state.pending[i];
        if (!entities::entityExists(entry.vehicle)) {
            state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Delays count from the spawn, not from the last unlock: spawned at 100, it is due at 100,
        // 101 and 104.
        if (now < entry.spawnedAt + kUnlockDelays[entry.attempt]) {
            ++i;
            continue;
        }
        const bool done = unlock(entry.vehicle);
        if (entry.attempt == 0)
            util::log("nokey: spawned vehicle %s",
                      done ? "unlocked (lock state 1, immobilizer cleared)" : "not unlocked (natives missing)");
        // A failed unlock skips the increment and is dropped without another try. The third
        // success makes attempt 3, which also drops the entry before kUnlockDelays could be read
        // past its end.
        if (done && ++entry.attempt < kAttempts) {
            ++i;
            continue;
        }
        state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

const std::vector<PendingUnlock>& pendingUnlocks() { return state.pending; }

void resetState() { state = State{}; }

}  // namespace nokey
