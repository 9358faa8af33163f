#pragma once
// The game's ped task natives, each spelled once beside its typed wrapper: fighting, going to an
// entity, standing still, clearing a ped's tasks and locking them, and driving a vehicle somewhere
// (a car, a boat, a helicopter or a plane) or around, with the driver's speed, style and skill.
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

constexpr uint64_t kTaskCombatPed = 0xF8453B7B0E991B7BULL;
inline void taskCombatPed(const Entity& ped, const Entity& target) {
    natives::call(kTaskCombatPed, ped, target, 0, 0, 0, 0);
}

// Runs away from the other ped; the two words after it (0, 0) are the game's.
constexpr uint64_t kTaskFleePed = 0x9202831602BAE8A5ULL;
inline void taskFleePed(const Entity& ped, const Entity& from) { natives::call(kTaskFleePed, ped, from, 0, 0); }

// Hands up for ms milliseconds, facing the other ped; -1 and 0 after it are the game's.
constexpr uint64_t kTaskHandsUp = 0x865806EF0D154CE6ULL;
inline void taskHandsUp(const Entity& ped, int32_t ms, const Entity& facing) {
    natives::call(kTaskHandsUp, ped, ms, facing, int32_t{-1}, int32_t{0});
}

// Cowers for ms milliseconds from the other ped; the 0 after it is the game's.
constexpr uint64_t kTaskCower = 0x716F71EAC14E0161ULL;
inline void taskCower(const Entity& ped, int32_t ms, const Entity& from) {
    natives::call(kTaskCower, ped, ms, from, int32_t{0});
}

// Walks around as peds of the street do; 10.0 and 10 are what the game wants there.
constexpr uint64_t kTaskWander = 0xD8B095E444631F88ULL;
inline void taskWander(const Entity& ped) { natives::call(kTaskWander, ped, 10.0f, int32_t{10}); }

// Walks or runs at the speed to the offset in the target's own axes, and keeps following for ever;
// the game stops within 0.75 m of the point.
constexpr uint64_t kGoToEntityOffset = 0xCA847381CFB51BD1ULL;
constexpr float kGoToStopRange = 0.75f;
inline void taskGoToEntityOffset(const Entity& ped, const Entity& target, const Vec3& offset, float speed) {
    natives::call(kGoToEntityOffset, ped, target, offset, speed, kForever, kGoToStopRange, 1, 0, 0, 0, 0);
}

constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ULL;
// For ms milliseconds, for ever unless given.
inline void taskStandStill(const Entity& ped, int32_t ms = kForever) { natives::call(kStandStill, ped, ms); }

// Ends what the ped does on foot at once; the movement controllers use it to stop a landing dead.
constexpr uint64_t kClearTasksOnFoot = 0x834CDF67555CB075ULL;
inline void clearPedTasksOnFoot(const Entity& ped) { natives::call(kClearTasksOnFoot, ped, 0, 0); }

constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
inline void clearPedTasksInVehicle(const Entity& ped) { natives::call(kClearTasksInVehicle, ped, 0, 0); }
// The same clear with 1 in its first word, which ends a scenario the ped plays as well.
inline void clearPedTasksAndScenario(const Entity& ped) { natives::call(kClearTasksInVehicle, ped, 1, 0); }

// The pair that keeps the game from giving the ped tasks of its own; the game wants both.
constexpr uint64_t kLockTasks = 0x9268240B607556B2ULL;
inline void lockPedTasksFirst(const Entity& ped) { natives::call(kLockTasks, ped, 1); }
// The first of the pair let go again: the game may give the ped its own tasks.
inline void unlockPedTasksFirst(const Entity& ped) { natives::call(kLockTasks, ped, 0); }
constexpr uint64_t kLockTasksToo = 0xF043FD1068E2C789ULL;
inline void lockPedTasksSecond(const Entity& ped) { natives::call(kLockTasksToo, ped, 1); }

constexpr uint64_t kPedZeroA = 0xEF8BAF568B2B1FD7ULL;
inline void callNativePedZeroA(const Entity& ped) { natives::call(kPedZeroA, ped, 0); }

// The request to leave a vehicle.
constexpr uint64_t kPedZeroZero = 0xC090DDB8AFB2AB20ULL;
inline void callNativePedZeroZero(const Entity& ped) { natives::call(kPedZeroZero, ped, 0, 0); }

// ---- scenarios: the game's own animations, started by the scenario's 32-bit name hash ----
// Plays the scenario where the ped stands, for ever unless a time word is given (the NPC Inspector
// gives the game's 0); with the intro (sitting down, lighting up...) when enter is set. -1.0 and the
// zero words are what the game wants there.
constexpr uint64_t kStartScenarioInPlace = 0xEDD6EAB0ADB4ABC9ULL;
inline void taskStartScenarioInPlace(const Entity& ped, uint32_t scenario, bool enter, int32_t time = kForever) {
    natives::call(kStartScenarioInPlace, ped, scenario, time, int32_t{enter ? 1 : 0}, int32_t{0}, -1.0f,
                  int32_t{0});
}
// Plays the scenario anchored at the point, facing the heading (radians), for ever; it has no intro
// switch. The words after the time (0, 1, 0, -1.0, 0) are the game's.
constexpr uint64_t kStartScenarioAt = 0xCB50C32EB2E09E03ULL;
inline void taskStartScenarioAt(const Entity& ped, uint32_t scenario, const Vec3& at, float heading) {
    natives::call(kStartScenarioAt, ped, scenario, at, heading, kForever, int32_t{0}, int32_t{1}, int32_t{0}, -1.0f,
                  int32_t{0});
}

// ---- driving: the tasks of the ped in a vehicle's driver seat ----
// A driver and vehicle argument that names no entity: both words zero.
constexpr Entity kNoEntity{};

// Drives the car to the point at the speed (m/s) with the style's flags; the two words before the
// flags (1, 0) and the two after them (6.0, -1.0) are what the game wants there.
constexpr uint64_t kDriveToCoord = 0x9A6288581D5D55D0ULL;
inline void taskDriveToCoord(const Entity& ped, const Entity& vehicle, const Vec3& to, float speed, uint32_t flags) {
    natives::call(kDriveToCoord, ped, vehicle, to, speed, int32_t{1}, int32_t{0}, flags, 6.0f, -1.0f);
}

// Drives around with no destination at the speed with the style's flags.
constexpr uint64_t kDriveWander = 0x62CC82FFB7FEBD6AULL;
inline void taskDriveWander(const Entity& ped, const Entity& vehicle, float speed, uint32_t flags) {
    natives::call(kDriveWander, ped, vehicle, speed, flags, int32_t{0});
}

// The boat's mission to a point (mission 4: go there) at the speed with the style's flags.
constexpr uint64_t kBoatMission = 0xED8319C0EA379FECULL;
inline void taskBoatMission(const Entity& ped, const Entity& vehicle, const Vec3& to, float speed, uint32_t flags) {
    natives::call(kBoatMission, ped, vehicle, kNoEntity, kNoEntity, to, int32_t{4}, speed, flags, 6.0f, int32_t{0});
}

// The helicopter's missions: 4 flies to the point, 20 lands there. The words after the mission are
// the game's: for the flight the speed, 20.0, -1.0, 150 and 40.0; for the landing 10.0, 10.0, -1.0.
constexpr uint64_t kHeliMission = 0x785D414B252FD61EULL;
constexpr int32_t kHeliFlyTo = 4;
constexpr int32_t kHeliLand = 20;
inline void taskHeliFlyTo(const Entity& ped, const Entity& vehicle, const Vec3& to, float speed) {
    natives::call(kHeliMission, ped, vehicle, kNoEntity, kNoEntity, to, kHeliFlyTo, speed, 20.0f, -1.0f, int32_t{150},
               40.0f, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0});
}
inline void taskHeliLand(const Entity& ped, const Entity& vehicle, const Vec3& at) {
    natives::call(kHeliMission, ped, vehicle, kNoEntity, kNoEntity, at, kHeliLand, 10.0f, 10.0f, -1.0f, int32_t{0},
               int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0});
}

// The plane's mission to a point (mission 4) at the speed; 50.0, -1.0 and 300 are the game's.
constexpr uint64_t kPlaneMission = 0xAB17C477DC8FC32EULL;
inline void taskPlaneFlyTo(const Entity& ped, const Entity& vehicle, const Vec3& to, float speed) {
    natives::call(kPlaneMission, ped, vehicle, kNoEntity, kNoEntity, to, int32_t{4}, speed, 50.0f, -1.0f, int32_t{300},
               int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0});
}

// The running drive task's speed (m/s) and style flags, changed without a new task.
constexpr uint64_t kDriveTaskSpeed = 0x82CE26F7A3647B42ULL;
inline void setDriveTaskSpeed(const Entity& ped, float speed) { natives::call(kDriveTaskSpeed, ped, speed); }
constexpr uint64_t kDriveTaskStyle = 0x827750982531E41CULL;
inline void setDriveTaskStyle(const Entity& ped, uint32_t flags) { natives::call(kDriveTaskStyle, ped, flags); }

// The driver's skill and aggressiveness, 0.0 to 1.0.
constexpr uint64_t kDriverAbility = 0xFBD03A3C4E6A0057ULL;
inline void setDriverAbility(const Entity& ped, float ability) { natives::call(kDriverAbility, ped, ability); }
constexpr uint64_t kDriverAggressiveness = 0x35EFB1C358CE09F7ULL;
inline void setDriverAggressiveness(const Entity& ped, float aggressiveness) {
    natives::call(kDriverAggressiveness, ped, aggressiveness);
}

}  // namespace natives::task
