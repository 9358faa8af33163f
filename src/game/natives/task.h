#pragma once
// The game's ped task natives, each spelled once beside its typed wrapper: fighting, going to an
// entity, standing still, clearing a ped's tasks and locking them.
//
// Owns nothing: every call gives the game an order at once.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::task {

// A task's time in milliseconds that never runs out.
constexpr int32_t kForever = -1;

constexpr uint64_t TASK_COMBAT_PED = 0xF8453B7B0E991B7BULL;
inline void taskCombatPed(const Entity& ped, const Entity& target) {
    game::call(TASK_COMBAT_PED, ped, target, 0, 0, 0, 0);
}

// Asked for by the Diagnostics page; its wrapper comes with the feature that gives the order.
constexpr uint64_t TASK_FLEE_PED = 0x9202831602BAE8A5ULL;

// Walks or runs at the speed to the offset in the target's own axes, and keeps following for ever;
// the game stops within 0.75 m of the point.
constexpr uint64_t kGoToEntityOffset = 0xCA847381CFB51BD1ULL;
constexpr float kGoToStopRange = 0.75f;
inline void taskGoToEntityOffset(const Entity& ped, const Entity& target, const Vec3& offset, float speed) {
    game::call(kGoToEntityOffset, ped, target, offset, speed, kForever, kGoToStopRange, 1, 0, 0, 0, 0);
}

constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ULL;
inline void taskStandStill(const Entity& ped) { game::call(kStandStill, ped, kForever); }

// Ends what the ped does on foot at once; the movement controllers use it to stop a landing dead.
constexpr uint64_t kClearTasksOnFoot = 0x834CDF67555CB075ULL;
inline void clearPedTasksOnFoot(const Entity& ped) { game::call(kClearTasksOnFoot, ped, 0, 0); }

constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
inline void clearPedTasksInVehicle(const Entity& ped) { game::call(kClearTasksInVehicle, ped, 0, 0); }

// The pair that keeps the game from giving the ped tasks of its own; the game wants both.
constexpr uint64_t kLockTasks = 0x9268240B607556B2ULL;
inline void lockPedTasksFirst(const Entity& ped) { game::call(kLockTasks, ped, 1); }
constexpr uint64_t kLockTasksToo = 0xF043FD1068E2C789ULL;
inline void lockPedTasksSecond(const Entity& ped) { game::call(kLockTasksToo, ped, 1); }

constexpr uint64_t kPedZeroA = 0xEF8BAF568B2B1FD7ULL;
inline void callNativePedZeroA(const Entity& ped) { game::call(kPedZeroA, ped, 0); }

// The request to leave a vehicle.
constexpr uint64_t kPedZeroZero = 0xC090DDB8AFB2AB20ULL;
inline void callNativePedZeroZero(const Entity& ped) { game::call(kPedZeroZero, ped, 0, 0); }

}  // namespace natives::task
