#pragma once
// The game's ped natives, each spelled once beside its typed wrapper: what kind of ped it is and
// what it is doing (the gait and the other state tests the movement controllers ask), its vehicle,
// its ragdoll and health setup, its own ways (personality, brawling style, values, config flags), its
// vitals, the game's lists and probes of peds around a point, ped creation through the script
// program, and outfit pieces.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// The wrappers check nothing: the game answers for a null or missing ped. Where engine:: or game::
// names a wrapper, it is this one.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::ped {

// ---- what the ped is ----
constexpr uint64_t kIsPlayer = 0x73934974EDACB3CBULL;
inline bool pedIsPlayer(const Entity& ped) { return natives::readBool(natives::call(kIsPlayer, ped)); }

// False for an animal.
constexpr uint64_t kIsHuman = 0x566D8862467FF9E2ULL;
inline bool pedIsHuman(const Entity& ped) { return natives::readBool(natives::call(kIsHuman, ped)); }

// The game's dead-or-dying test (a ped that went down counts).
constexpr uint64_t kIsDeadOrDying = 0x7736AFC7CCE82124ULL;
inline bool pedIsDeadOrDying(const Entity& ped) { return natives::readBool(natives::call(kIsDeadOrDying, ped, 1)); }

// The game's sex test: non-zero for a ped that counts as male.
constexpr uint64_t kIsMale = 0x8B7745B99260A055ULL;
inline bool pedIsMale(const Entity& ped) { return natives::readI32(natives::call(kIsMale, ped)) != 0; }

// ---- what the ped is doing ----
constexpr uint64_t kIsRagdoll = 0xA7E3A4AAB81B1688ULL;
inline bool pedIsRagdoll(const Entity& ped) { return natives::readBool(natives::call(kIsRagdoll, ped)); }

// The ped holds its phone up.
constexpr uint64_t kPhoneUp = 0x7D0DA88AD501AD08ULL;
inline bool pedPhoneUp(const Entity& ped) { return natives::readI32(natives::call(kPhoneUp, ped, 0)) != 0; }

constexpr uint64_t kIsShooting = 0x32F80E5ECB9E97D7ULL;
inline bool pedIsShooting(const Entity& ped) { return natives::readBool(natives::call(kIsShooting, ped)); }

constexpr uint64_t kIsFleeing = 0xC7E07B7D44331FF4ULL;
inline bool pedIsFleeing(const Entity& ped) { return natives::readBool(natives::call(kIsFleeing, ped)); }

// The game's second in-the-air test, beside the entity's.
constexpr uint64_t kIsAirborne = 0x0E3B205C046D5EFDULL;
inline bool pedIsAirborne(const Entity& ped) { return natives::readBool(natives::call(kIsAirborne, ped)); }

constexpr uint64_t kIsOnFoot = 0x4C80A64DFE011982ULL;
inline bool pedIsOnFoot(const Entity& ped) { return natives::readBool(natives::call(kIsOnFoot, ped)); }

constexpr uint64_t kIsJumping = 0xFF5F4068312543A6ULL;
inline bool pedIsJumping(const Entity& ped) { return natives::readBool(natives::call(kIsJumping, ped)); }

constexpr uint64_t kIsSprinting = 0xD3F03E97A81BA832ULL;
inline bool pedIsSprinting(const Entity& ped) { return natives::readBool(natives::call(kIsSprinting, ped)); }

constexpr uint64_t kIsRunning = 0xE890D75D3AD79003ULL;
inline bool pedIsRunning(const Entity& ped) { return natives::readBool(natives::call(kIsRunning, ped)); }

constexpr uint64_t kIsWalking = 0xD464F8E521B3E7B4ULL;
inline bool pedIsWalking(const Entity& ped) { return natives::readBool(natives::call(kIsWalking, ped)); }

// The ped is in water; asked in the landing catch's list of tests.
constexpr uint64_t kIsInWater = 0x53BB98DC221A3EDAULL;
// The same test of any entity: a vehicle afloat or sunk answers true.
inline bool entityIsInWater(const Entity& entity) { return natives::readBool(natives::call(kIsInWater, entity)); }
// More tests of states in which the game moves the ped itself; what each one is has not been
// settled, only that a movement controller stays out while it answers true.
constexpr uint64_t kStateTest1 = 0xED6A4B3D621CD89CULL;
constexpr uint64_t kStateTest2 = 0xB74019DCAC1734B0ULL;
constexpr uint64_t kStateTest3 = 0x0A8CF4A1EE838F2EULL;
constexpr uint64_t kStateTest4 = 0x901064EEAAD847DBULL;
constexpr uint64_t kStateTest5 = 0x0D0FF113D58B1E2AULL;
constexpr uint64_t kStateTest6 = 0xF0E3EDFF82317425ULL;
// The answer of a test that takes the ped alone and answers a bool: one of the state tests above, or
// any named test of that shape, for the controllers' lists of them.
inline bool pedPassesTest(uint64_t test, const Entity& ped) { return natives::readBool(natives::call(test, ped)); }

// The game's movement mode of the ped (the fight trace's "move").
constexpr uint64_t kMoveMode = 0x03514C0A2156DBEDULL;
inline int32_t pedMoveMode(const Entity& ped) { return natives::readI32(natives::call(kMoveMode, ped)); }

// The fight trace's "sees it".
constexpr uint64_t kSeesEntity = 0x9EF2F8DE152BD21CULL;
inline bool pedSeesEntity(const Entity& ped, const Entity& target) {
    return natives::readBool(natives::call(kSeesEntity, ped, target));
}

// The bodyguards' test of one ped against another within a tolerance (they pass 15 and 30).
constexpr uint64_t kPedPedFloat = 0xF5ABA55C28E9B624ULL;
inline bool callNativePedPedFloat(const Entity& ped, const Entity& other, float tolerance) {
    return natives::readBool(natives::call(kPedPedFloat, ped, other, tolerance));
}

// ---- vehicles ----
// Non-zero while the ped sits in a vehicle (every caller passes 0, 0, 0).
constexpr uint64_t kIsInAnyVehicle = 0xE2DA35F466854298ULL;
inline int32_t pedInAnyVehicle(const Entity& ped, uint32_t a, uint32_t b, uint32_t c) {
    return natives::readI32(natives::call(kIsInAnyVehicle, ped, a, b, c));
}

// The vehicle the ped sits in, null on foot.
constexpr uint64_t kVehicleIsIn = 0xE5D157829F6B52FEULL;
inline Entity pedVehicle(const Entity& ped) { return natives::readEntity(natives::call(kVehicleIsIn, ped, 0)); }

// Seats the ped: -1 the driver, then 0 and up.
constexpr uint64_t kSetPedIntoVehicle = 0x61E3F9C208A4F29DULL;
inline void setPedIntoVehicle(const Entity& ped, const Entity& vehicle, int32_t seat) {
    natives::call(kSetPedIntoVehicle, ped, vehicle, seat);
}

// ---- setup ----
// The ped's movement rate: 1 as the game has it, above 1 faster.
constexpr uint64_t kSetMoveRate = 0x5AF5C62EF7A407F0ULL;
inline void setPedMoveRate(const Entity& ped, float rate) { natives::call(kSetMoveRate, ped, rate); }

constexpr uint64_t kSetMaxHealth = 0x7A68274AE9918309ULL;
inline void setPedMaxHealth(const Entity& ped, int32_t health) { natives::call(kSetMaxHealth, ped, health); }

// The two switches of whether the ped may ragdoll; the game wants both, in this order.
constexpr uint64_t kSetCanRagdoll = 0xA95AB1D54ED7C88FULL;
inline void setPedCanRagdollFirst(const Entity& ped, bool allowed) { natives::call(kSetCanRagdoll, ped, allowed); }
constexpr uint64_t kSetCanRagdollToo = 0x16F545DA2066C11AULL;
inline void setPedCanRagdollSecond(const Entity& ped, bool allowed) {
    natives::call(kSetCanRagdollToo, ped, allowed);
}

// The flags of what may not make the ped ragdoll, set while its ragdoll is off and cleared when on.
constexpr uint64_t kSetRagdollBlockingFlags = 0x988D727BD996A138ULL;
inline void setPedRagdollBlockingFlags(const Entity& ped, uint32_t flags) {
    natives::call(kSetRagdollBlockingFlags, ped, flags);
}
constexpr uint64_t kClearRagdollBlockingFlags = 0x302FF5B42792EFE0ULL;
inline void clearPedRagdollBlockingFlags(const Entity& ped, uint32_t flags) {
    natives::call(kClearRagdollBlockingFlags, ped, flags);
}

// The switch the bodyguards set (to 1) after the blocking flags.
constexpr uint64_t kRagdollBlockSwitch = 0xE4B883B7859ACA96ULL;
inline void setPedRagdollBlockSwitch(const Entity& ped) { natives::call(kRagdollBlockSwitch, ped, 1); }

// Two settings the bodyguards give one number each (100 and 400).
constexpr uint64_t kPedIntA = 0xE2B62149851047A3ULL;
inline void callNativePedIntA(const Entity& ped, int32_t value) { natives::call(kPedIntA, ped, value); }
constexpr uint64_t kPedIntB = 0x66F8AD239EB25FDDULL;
inline void callNativePedIntB(const Entity& ped, int32_t value) { natives::call(kPedIntB, ped, value); }

// ---- the ped's own ways: personality, brawling style, values by id, config flags, melee ----
constexpr uint64_t kPersonality = 0x4507736D2852C381ULL;
inline uint32_t pedPersonality(const Entity& ped) { return natives::readU32(natives::call(kPersonality, ped)); }

constexpr uint64_t kSetPersonality = 0xF8EFA055DB37D109ULL;
inline void setPedPersonality(const Entity& ped, uint32_t personality) {
    natives::call(kSetPersonality, ped, personality);
}

// The moves it fights with bare-handed.
constexpr uint64_t kBrawlingStyle = 0xBBA013AE1394A641ULL;
inline uint32_t pedBrawlingStyle(const Entity& ped) { return natives::readU32(natives::call(kBrawlingStyle, ped)); }

constexpr uint64_t kSetBrawlingStyle = 0xD7732A927457C33BULL;
inline void setPedBrawlingStyle(const Entity& ped, uint32_t style) { natives::call(kSetBrawlingStyle, ped, style); }

// One of the ped's integer values by the game's id.
constexpr uint64_t kPedValue = 0xD6FBF21F5B371DC1ULL;
inline int32_t pedValue(const Entity& ped, int32_t id) { return natives::readI32(natives::call(kPedValue, ped, id)); }

constexpr uint64_t kSetPedValue = 0xA2B82B1AA25ED1FDULL;
inline void setPedValue(const Entity& ped, int32_t id, int32_t value) { natives::call(kSetPedValue, ped, id, value); }

// A config flag's raw value by the game's id; non-zero is set.
constexpr uint64_t kConfigFlag = 0x376D4AEC811ACEE7ULL;
inline int32_t pedConfigFlag(const Entity& ped, int32_t id) {
    return natives::readI32(natives::call(kConfigFlag, ped, id));
}

constexpr uint64_t kSetConfigFlag = 0x40BE3B9CE6EC01B3ULL;
inline void setPedConfigFlag(const Entity& ped, int32_t id, int32_t value) {
    natives::call(kSetConfigFlag, ped, id, value);
}

// A setting given one fixed hash before a player's body has its blocking flags cleared; what it does
// is the game's.
constexpr uint64_t kFixedSetting = 0xFC4BC5C80947D031ULL;
inline void callNativePedFixedSetting(const Entity& ped, uint32_t hash) { natives::call(kFixedSetting, ped, hash); }

constexpr uint64_t kInMelee = 0xE152AEA6B1DF64D3ULL;
inline bool pedInMelee(const Entity& ped) { return natives::readBool(natives::call(kInMelee, ped)); }

// ---- vitals: six of them by index, 1 the armour ----
constexpr uint64_t kVitalCapacity = 0x9B2B5774602469A3ULL;
inline float pedVitalCapacity(const Entity& ped, int32_t index) {
    return natives::readFloat(natives::call(kVitalCapacity, ped, index));
}

constexpr uint64_t kVitalValue = 0x8A0D044446E8FB87ULL;
inline float pedVitalValue(const Entity& ped, int32_t index) {
    return natives::readFloat(natives::call(kVitalValue, ped, index));
}

constexpr uint64_t kSetVitalValue = 0xC3357AF4A6E5DEC9ULL;
inline void setPedVitalValue(const Entity& ped, float value, int32_t index) {
    natives::call(kSetVitalValue, ped, value, index);
}

// The armour profile by its name hash; a ped wearing a vest then has armour capacity.
constexpr uint64_t kSetArmourProfile = 0x3A50383585BB93AAULL;
inline void setPedArmourProfile(const Entity& ped, uint32_t profile) {
    natives::call(kSetArmourProfile, ped, profile);
}

// ---- peds and vehicles around: lists and probes ----
// The game's list around the centre: its record's address lands in the first word of the 64-byte
// area; pedType -1 is every kind.
constexpr uint64_t kGetPedNearbyPeds = 0x8173B594DC070A03ULL;
inline void pedNearbyPeds(const Entity& centre, uint64_t (&area)[8], int32_t pedType) {
    natives::call(kGetPedNearbyPeds, centre, uint64_t{reinterpret_cast<uintptr_t>(area)}, pedType);
}

constexpr uint64_t kNearbyVehicles = 0x05DEF27D30079634ULL;
inline void pedNearbyVehicles(const Entity& centre, uint64_t (&area)[8]) {
    natives::call(kNearbyVehicles, centre, uint64_t{reinterpret_cast<uintptr_t>(area)});
}

// The ped nearest the point within the radius: true with *found set when the game found one.
constexpr uint64_t kGetClosestPed = 0x58807E9B3CC54789ULL;
inline bool closestPed(const Vec3& point, float radius, Entity* found) {
    natives::OutArea area;
    if (!natives::readBool(natives::call(kGetClosestPed, point, radius, 1, 1, &area, 0, 0, 0, 0))) return false;
    *found = natives::readEntity(area.words);
    return true;
}

// ---- creation and deletion ----
// Starts the script program's asynchronous ped creation of a loaded model with the program's task
// type; the first result word is the task record's address.
constexpr uint64_t kCreatePedAsync = 0x84FAC91ED5FE7B56ULL;
inline uint64_t createPedAsync(ModelKey model, const Vec3& position, float heading, uint32_t taskType) {
    return natives::readU64(natives::call(kCreatePedAsync, model, natives::firstWord(position), natives::secondWord(position),
                                    heading, uint64_t{1}, uint64_t{0}, uint64_t{1}, uint64_t{0}, uint64_t{0},
                                    uint64_t{0xFF0F0403}, uint64_t{1}, uint64_t{0}, uint64_t{0}, taskType));
}

// Through the address of a fresh copy of the handle.
constexpr uint64_t kDelete = 0x066C9A3A33F10EBFULL;
inline void deletePed(const Entity& ped) { natives::callWithHandleCopy(kDelete, ped); }

// ---- outfit pieces ----
// Puts the piece (its key and the word that comes with it) on the ped; true when the game took it.
constexpr uint64_t kPutPieceOnPed = 0x33E80177B03DA5B6ULL;
inline bool putPieceOnPed(const Entity& ped, uint64_t key, uint32_t word) {
    return natives::readBool(natives::call(kPutPieceOnPed, ped, key, word, uint32_t{1}));
}

// A native the game's piece loader works with; the metaped module needs it present, and calls it
// only through the loader.
constexpr uint64_t kPieceLoaderCompanion = 0xD91AA37E72B91618ULL;

}  // namespace natives::ped
