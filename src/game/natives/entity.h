#pragma once
// The game's entity natives, each spelled once beside its typed wrapper: existence and kind, place and
// heading, health and damage, in the air and speed, visibility, collision and freezing, physics, and
// the natives that delete an entity or hand it back.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// The wrappers check nothing: the game answers for a null or missing entity (game/entities.h has the
// helpers that check first). Where engine:: or game:: names a wrapper, it is this one.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::entity {

// ---- existence, kind and model ----
constexpr uint64_t kExists = 0xD1F0E9882BD42914ULL;
inline bool doesEntityExist(const Entity& entity) { return natives::readBool(natives::call(kExists, entity)); }

constexpr uint64_t kIsAPed = 0xD225B15A307E896EULL;
inline bool entityIsAPed(const Entity& entity) { return natives::readBool(natives::call(kIsAPed, entity)); }

constexpr uint64_t kIsAVehicle = 0xA03313B33C26950BULL;
inline bool entityIsAVehicle(const Entity& entity) { return natives::readBool(natives::call(kIsAVehicle, entity)); }

constexpr uint64_t kModel = 0x6DEF2C9A2589560CULL;
inline ModelKey entityModelKey(const Entity& entity) { return natives::readU64(natives::call(kModel, entity)); }

// How the game's population made the entity: 1 to 5 are its ambient kinds.
constexpr uint64_t kPopulationType = 0x492847A4521D779DULL;
inline uint32_t entityPopulationType(const Entity& entity) {
    return natives::readU32(natives::call(kPopulationType, entity));
}

// ---- place and heading ----
// Where the entity is; living asks the position a living ped has (the lead switch keeps that spot).
constexpr uint64_t kPosition = 0x6C660BB25792A0F9ULL;
inline Vec3 entityPosition(const Entity& entity, bool living = false) {
    return natives::readVec3(natives::call(kPosition, entity, living));
}

// The heading as the game gives it.
constexpr uint64_t kHeading = 0x91D0AAF83DCF226AULL;
inline float entityHeading(const Entity& entity) { return natives::readFloat(natives::call(kHeading, entity)); }

// The position as given (w and all), then four flags and a -1.0 the game wants.
constexpr uint64_t kSetPosition = 0xF9F5FD94F97BC258ULL;
inline void setEntityPosition(const Entity& entity, const Vec3& position) {
    natives::call(kSetPosition, entity, position, 0, 0, 0, 0, -1.0f);
}

// The other position native: the position, then three flags and a -1.0; the story manager parks the
// hidden character's body with it.
constexpr uint64_t kMove = 0x53E25C7ADC65CCAEULL;
inline void moveEntity(const Entity& entity, const Vec3& position) {
    natives::call(kMove, entity, position, 1, 1, 0, -1.0f);
}

constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ULL;
inline void setEntityHeading(const Entity& entity, float heading) { natives::call(kSetHeading, entity, heading); }

// The world position of a point in the entity's own axes: x to its side, y forward, z up.
constexpr uint64_t kOffsetFrom = 0x4F1ED7B7E7660CD7ULL;
inline Vec3 offsetFromEntity(const Entity& entity, float x, float y, float z) {
    return natives::readVec3(natives::call(kOffsetFrom, entity, Vec3{x, y, z, 0.0f}));
}

// ---- health, damage, motion ----
// Health of a ped or vehicle.
constexpr uint64_t kHealth = 0x158C3F087DC97878ULL;
inline int32_t entityHealth(const Entity& entity) { return natives::readI32(natives::call(kHealth, entity)); }

constexpr uint64_t kMaxHealth = 0x92E8F3C3EA28A89FULL;
inline int32_t entityMaxHealth(const Entity& entity) { return natives::readI32(natives::call(kMaxHealth, entity, 0)); }

// The health, then four zero words.
constexpr uint64_t kSetHealth = 0x742054EA53D89812ULL;
inline void setEntityHealth(const Entity& entity, int32_t health) {
    natives::call(kSetHealth, entity, health, 0, 0, 0, 0);
}

// The same health on the source's account: a kill is credited to that entity.
inline void setEntityHealthBy(const Entity& entity, int32_t health, const Entity& source) {
    natives::call(kSetHealth, entity, health, source, 0, 0);
}

constexpr uint64_t kIsInAir = 0xB68DFF497791C813ULL;
inline bool entityIsInAir(const Entity& entity) { return natives::readBool(natives::call(kIsInAir, entity)); }

// Metres per second.
constexpr uint64_t kGetEntitySpeed = 0x5ACC207E04945AEFULL;
inline float entitySpeed(const Entity& entity) { return natives::readFloat(natives::call(kGetEntitySpeed, entity)); }

// Metres from the entity down to the ground under it; the 1 is what the game wants there.
constexpr uint64_t kHeightAboveGround = 0x5F709C16F2C4A451ULL;
inline float heightAboveGround(const Entity& entity) {
    return natives::readFloat(natives::call(kHeightAboveGround, entity, int32_t{1}));
}

// The game's is-dead answer (its own test, without a down health).
constexpr uint64_t kIsDead = 0x18AFB44582A4E077ULL;
inline bool entityIsDead(const Entity& entity) { return natives::readBool(natives::call(kIsDead, entity)); }

constexpr uint64_t kWasDamaged = 0xD2AD278166CB163BULL;
inline bool entityWasDamaged(const Entity& entity) { return natives::readBool(natives::call(kWasDamaged, entity)); }

constexpr uint64_t kDamagedBy = 0xEEBC537984918413ULL;
inline bool entityDamagedBy(const Entity& victim, const Entity& attacker) {
    return natives::readBool(natives::call(kDamagedBy, victim, attacker, 1, 0));
}

constexpr uint64_t kClearDamage = 0xB23102F044E65382ULL;
inline void clearEntityDamage(const Entity& entity) { natives::call(kClearDamage, entity); }

constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ULL;
inline void setEntityInvincible(const Entity& entity, bool on) { natives::call(kSetInvincible, entity, on); }

// The switch the game wants beside invincibility: off while invincible.
constexpr uint64_t kSetDamageable = 0x46F179E0F2F92ADDULL;
inline void setEntityDamageable(const Entity& entity, bool on) { natives::call(kSetDamageable, entity, on); }

// ---- visibility, collision, freezing, keeping ----
constexpr uint64_t kSetVisible = 0x37B27ED0E86B4B03ULL;
inline void setEntityVisible(const Entity& entity, uint32_t visible) { natives::call(kSetVisible, entity, visible); }

constexpr uint64_t kIsVisible = 0x805BFB3500369134ULL;
inline bool entityIsVisible(const Entity& entity) { return natives::readBool(natives::call(kIsVisible, entity)); }

// How opaque the entity is drawn, 0 (not seen at all) to 255, then a 0 the game wants.
constexpr uint64_t kSetAlpha = 0xE2618458F20896D4ULL;
inline void setEntityAlpha(const Entity& entity, int32_t alpha) { natives::call(kSetAlpha, entity, alpha, 0); }

// The entity is drawn with the game's own alpha again.
constexpr uint64_t kResetAlpha = 0xB88626548BB4610BULL;
inline void resetEntityAlpha(const Entity& entity) { natives::call(kResetAlpha, entity); }

// The game takes the switch twice, then a 0.
constexpr uint64_t kSetCollision = 0xF6BAC47309907DF6ULL;
inline void setEntityCollision(const Entity& entity, bool on) { natives::call(kSetCollision, entity, on, on, 0); }

constexpr uint64_t kFreeze = 0x294E68AB82610485ULL;
inline void freezeEntity(const Entity& entity, bool frozen) { natives::call(kFreeze, entity, frozen); }

// Keeps the game from cleaning the entity up.
constexpr uint64_t kMarkMission = 0xF7D1A79123E63D77ULL;
inline void markMissionEntity(const Entity& entity) { natives::call(kMarkMission, entity, 1, 1); }

// ---- physics ----
constexpr uint64_t kVelocity = 0x95BE623A0D24F67EULL;
inline Vec3 entityVelocity(const Entity& entity) { return natives::readVec3(natives::call(kVelocity, entity, 0)); }

constexpr uint64_t kSetVelocity = 0x91692E90E3664484ULL;
inline void setEntityVelocity(const Entity& entity, const Vec3& velocity) {
    natives::call(kSetVelocity, entity, velocity);
}

// The rotation in degrees (x pitch, y roll, z heading), asked and set in rotation order 2.
constexpr uint64_t kRotation = 0x3CD34B701F635079ULL;
inline Vec3 entityRotation(const Entity& entity) { return natives::readVec3(natives::call(kRotation, entity, int32_t{2})); }
constexpr uint64_t kSetRotation = 0x0121BBE16337CEB2ULL;
inline void setEntityRotation(const Entity& entity, const Vec3& rotation) {
    natives::call(kSetRotation, entity, rotation, int32_t{2}, int32_t{1});
}

// The unit vector the entity faces along.
constexpr uint64_t kForwardVector = 0xA44F6468DBED263FULL;
inline Vec3 entityForwardVector(const Entity& entity) {
    return natives::readVec3(natives::call(kForwardVector, entity));
}

// A force of type 1 at the entity's centre, in its own frame (x to its side, y ahead) or the world's;
// the game wants the bone 0 and four flags around the frame switch.
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ULL;
inline void applyForceToEntity(const Entity& entity, const Vec3& force, bool inEntityFrame) {
    natives::call(kApplyForce, entity, 1, force, Vec3{}, 0, inEntityFrame, 1, 1, 0, 1);
}

// How upright the entity stands: 1 on its wheels, 0 on its side, -1 upside down.
constexpr uint64_t kUprightValue = 0xAE9F3C41A9C67419ULL;
inline float entityUprightValue(const Entity& entity) {
    return natives::readFloat(natives::call(kUprightValue, entity));
}

// A force of a type at the entity's centre in the world's axes, with the four flags the caller gives
// the game after it: the vehicle aids push with type 1, a change of velocity in m/s.
constexpr uint64_t kApplyForceFlagged = 0xACCB24C8CE258313ULL;
inline void applyForceFlagged(const Entity& entity, int32_t type, const Vec3& force, int32_t a, int32_t b, int32_t c,
                              int32_t d) {
    natives::call(kApplyForceFlagged, entity, type, force, a, b, c, d);
}

// ---- letting go: these take the address of a fresh copy of the handle ----
constexpr uint64_t kDelete = 0x42E65B68B32C7387ULL;
inline void deleteEntity(const Entity& entity) { natives::callWithHandleCopy(kDelete, entity); }

// Gives a ped the player borrowed back to the game.
constexpr uint64_t kHandBack = 0xE9D4698BB68E2D07ULL;
inline void handBackEntity(const Entity& entity) { natives::callWithHandleCopy(kHandBack, entity); }

}  // namespace natives::entity
