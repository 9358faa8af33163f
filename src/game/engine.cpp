#include "game/engine.h"

#include "game/entities.h"
#include "game/natives.h"
#include "game/nearby.h"
#include "game/spawning.h"

namespace {

using game::call;
using game::readBool;
using game::readEntity;
using game::readI32;

// Entity and ped state.
constexpr uint64_t kHealth = 0x158C3F087DC97878ULL;
constexpr uint64_t kMaxHealth = 0x92E8F3C3EA28A89FULL;
constexpr uint64_t kIsInAir = 0xB68DFF497791C813ULL;
constexpr uint64_t GET_ENTITY_SPEED = 0x5ACC207E04945AEFULL;
constexpr uint64_t kWasDamaged = 0xD2AD278166CB163BULL;
constexpr uint64_t kDamagedBy = 0xEEBC537984918413ULL;
constexpr uint64_t kIsPlayer = 0x73934974EDACB3CBULL;
constexpr uint64_t kIsHuman = 0x566D8862467FF9E2ULL;
constexpr uint64_t kIsRagdoll = 0xA7E3A4AAB81B1688ULL;
constexpr uint64_t kIsShooting = 0x32F80E5ECB9E97D7ULL;
constexpr uint64_t kIsFleeing = 0xC7E07B7D44331FF4ULL;
constexpr uint64_t kIsAirborne = 0x0E3B205C046D5EFDULL;
constexpr uint64_t kDeadOrDying = 0x7736AFC7CCE82124ULL;
constexpr uint64_t kSetMoveRate = 0x5AF5C62EF7A407F0ULL;
constexpr uint64_t kInAnyVehicle = 0xE2DA35F466854298ULL;
constexpr uint64_t kVehiclePedIsIn = 0xE5D157829F6B52FEULL;
constexpr uint64_t kSeatOccupant = 0x8F49AC9944BF22DDULL;
constexpr uint64_t kSeatFree = 0x355B131B1FAD3E4EULL;
constexpr uint64_t kMoveMode = 0x03514C0A2156DBEDULL;
constexpr uint64_t kSeesEntity = 0x9EF2F8DE152BD21CULL;
constexpr uint64_t kInCombatWith = 0x9959D871B7A60E03ULL;
constexpr uint64_t kCombatTarget = 0x6BFF5F4A3299015DULL;
constexpr uint64_t kPedPedFloat = 0xF5ABA55C28E9B624ULL;
constexpr uint64_t IS_PLAYER_FREE_AIMING = 0xB41E31626C906982ULL;
// Groups and relationships.
constexpr uint64_t kPedGroup = 0x4B18598A0E9D1ECCULL;
constexpr uint64_t kIsGroupMember = 0xCB98EE6E644FE1C7ULL;
constexpr uint64_t kSetGroupMember = 0x9A24CE4A60CB7F01ULL;
constexpr uint64_t kPedGroupFlag = 0x4C0DB9B8D1D0BDBFULL;
constexpr uint64_t kRemoveFromGroup = 0x04EB943D128BFF80ULL;
constexpr uint64_t kRelationshipGroup = 0x9D26A0FB82422FB7ULL;
constexpr uint64_t kSetRelationshipGroup = 0x7D62226D37F58B53ULL;
constexpr uint64_t kHomeGroup = 0xE84E1C71BD022F0FULL;
constexpr uint64_t kSetHomeGroup = 0xAE786617524C0DF9ULL;
constexpr uint64_t kRelationshipBetween = 0xF1508EDE145A52C5ULL;
constexpr uint64_t kPedZeroB = 0x0E8BD0B87E6522A1ULL;
constexpr uint64_t kPedZeroHash = 0x79B61FEAF10E504EULL;
constexpr uint64_t kPedPed = 0xC2735C01B8F8163DULL;
constexpr uint64_t kPedPedOne = 0x05CB045DD0DA2651ULL;
// Ped tasks.
constexpr uint64_t TASK_COMBAT_PED = 0xF8453B7B0E991B7BULL;
constexpr uint64_t kGoToEntityOffset = 0xCA847381CFB51BD1ULL;
constexpr uint64_t kStandStill = 0x126CE6A66E641EC1ULL;
constexpr uint64_t kClearTasksOnFoot = 0x834CDF67555CB075ULL;
constexpr uint64_t kClearTasksInVehicle = 0xE9500D321E10C3EDULL;
constexpr uint64_t kLockTasks = 0x9268240B607556B2ULL;
constexpr uint64_t kLockTasksToo = 0xF043FD1068E2C789ULL;
constexpr uint64_t kPedZeroA = 0xEF8BAF568B2B1FD7ULL;
constexpr uint64_t kPedZeroZero = 0xC090DDB8AFB2AB20ULL;
// Ped setup.
constexpr uint64_t SET_PED_INTO_VEHICLE = 0x61E3F9C208A4F29DULL;
constexpr uint64_t kSetHeading = 0xBA3B9AE430D463F9ULL;
constexpr uint64_t kSetMaxHealth = 0x7A68274AE9918309ULL;
constexpr uint64_t kSetHealth = 0x742054EA53D89812ULL;
constexpr uint64_t kSetInvincible = 0x3BD903475A3C78C9ULL;
constexpr uint64_t kSetDamageable = 0x46F179E0F2F92ADDULL;
constexpr uint64_t kSetCanRagdoll = 0xA95AB1D54ED7C88FULL;
constexpr uint64_t kSetCanRagdollToo = 0x16F545DA2066C11AULL;
constexpr uint64_t kRagdollBlock = 0x988D727BD996A138ULL;
constexpr uint64_t kRagdollBlockToo = 0xE4B883B7859ACA96ULL;
constexpr uint64_t kMarkMission = 0xF7D1A79123E63D77ULL;
constexpr uint64_t kClearDamage = 0xB23102F044E65382ULL;
constexpr uint64_t kPedIntA = 0xE2B62149851047A3ULL;
constexpr uint64_t kPedIntB = 0x66F8AD239EB25FDDULL;
// Blips.
constexpr uint64_t kAddBlipForCoord = 0x09692FFDAAB262ACULL;
constexpr uint64_t kAddBlipModifier = 0x40E921D099D2C9B5ULL;
constexpr uint64_t kAttachBlip = 0x62918CED7CBC0752ULL;
constexpr uint64_t SET_BLIP_COORDS = 0x1DC2B631B0098B0AULL;
constexpr uint64_t kSetBlipSprite = 0xF812ADA38B08B2CDULL;
constexpr uint64_t SET_BLIP_SCALE = 0x84D05DA82C78BBE9ULL;
constexpr uint64_t kBlipExists = 0xBF7F4C4E327D05E8ULL;
constexpr uint64_t kRemoveBlip = 0xB8555AB50D3C3625ULL;
// What minimap blips need, in the order they are asked for.
constexpr uint64_t kBlipNatives[] = {kAddBlipForCoord, kAttachBlip, kSetBlipSprite, kRemoveBlip, kBlipExists};
// Clock and waypoint.
constexpr uint64_t kClockHours = 0x3D4E6E6637D30DF7ULL;
constexpr uint64_t kClockMinutes = 0x47DC2440B1E9DDCEULL;
constexpr uint64_t kWaypointActive = 0x3954A11BDFD4E440ULL;
constexpr uint64_t kWaypointPosition = 0x3C0878C4D64CF2F8ULL;

// The fixed words the wrappers pass.
constexpr int32_t kForever = -1;
constexpr uint32_t kAttachBlipStyle = 0x48C76438;
constexpr int32_t kBlipNone = -1;
constexpr int32_t kRagdollBlockFlags = 17;
constexpr float kGoToStopRange = 0.75f;
constexpr int kLoadouts = 4;

Vec3 toVec3(const engine::Point3& point) { return game::makeVec3(point.x, point.y, point.z); }

engine::Point3 toPoint(const Vec3& vector) { return engine::Point3{vector.x, vector.y, vector.z}; }

// The first three floats of a native's answer.
engine::Point3 readPoint(const uint64_t* area) { return toPoint(game::readVec3(area)); }

// The bool answer of a native that takes just the entity.
bool entityTest(uint64_t hash, const Entity& entity) { return readBool(call(hash, entity)); }

}  // namespace

namespace engine {

// ---- forwarders ----
Entity playerPed() { return game::playerPed(); }
Entity playerVehicle() { return game::playerVehicle(); }
bool entityExists(const Entity& entity) { return game::entityExists(entity); }
bool isPed(const Entity& entity) { return game::isPed(entity); }
ModelKey entityModel(const Entity& entity) { return game::entityModel(entity); }
Point3 entityPosition(const Entity& entity) { return toPoint(game::entityPosition(entity)); }
float entityHeading(const Entity& entity) { return game::entityHeading(entity); }
void setEntityPosition(const Entity& entity, const Point3& position) {
    game::setEntityPosition(entity, toVec3(position));
}
Point3 offsetFromEntity(const Entity& entity, float x, float y, float z) {
    return toPoint(game::offsetFromEntity(entity, x, y, z));
}
bool groundZ(const Point3& position, float* z) { return game::groundZ(toVec3(position), z); }
bool requestModel(ModelKey key, int timeoutMs) { return game::requestModel(key, timeoutMs); }
void releaseModel(ModelKey key) { game::releaseModel(key); }
bool createPed(ModelKey model, const Point3& position, float heading, Entity* out) {
    return game::createPed(model, toVec3(position), heading, out);
}
void deleteEntity(Entity& entity) { game::deleteEntity(entity); }
void giveCheatLoadout(const Entity& ped, int index) { game::giveCheatLoadout(ped, index); }
std::vector<Entity> nearbyPeds(float radius, int max) { return game::nearbyPeds(radius, max); }
std::vector<Entity> pedsAroundEntity(const Entity& centre, int max) { return game::pedsAroundEntity(centre, max); }
std::vector<Entity> vehiclesAroundEntity(const Entity& centre, int max) {
    return game::vehiclesAroundEntity(centre, max);
}
bool worldToScreen(const Point3& point, float* x, float* y) { return game::worldToScreen(toVec3(point), x, y); }
Entity aimedPed(double maxAgeSeconds) { return game::aimedPed(maxAgeSeconds); }
Entity playerAimTarget() { return game::playerAimTarget(); }

// ---- entity and ped state ----
int32_t entityHealth(const Entity& entity) { return readI32(call(kHealth, entity)); }
int32_t entityMaxHealth(const Entity& entity) { return readI32(call(kMaxHealth, entity, 0)); }
bool entityIsInAir(const Entity& entity) { return entityTest(kIsInAir, entity); }
float entitySpeed(const Entity& entity) { return game::readFloat(call(GET_ENTITY_SPEED, entity)); }
bool entityWasDamaged(const Entity& entity) { return entityTest(kWasDamaged, entity); }
bool entityDamagedBy(const Entity& victim, const Entity& attacker) {
    return readBool(call(kDamagedBy, victim, attacker, 1, 0));
}
bool pedIsPlayer(const Entity& ped) { return entityTest(kIsPlayer, ped); }
bool pedIsHuman(const Entity& ped) { return entityTest(kIsHuman, ped); }
bool pedIsRagdoll(const Entity& ped) { return entityTest(kIsRagdoll, ped); }
bool pedIsShooting(const Entity& ped) { return entityTest(kIsShooting, ped); }
bool pedIsFleeing(const Entity& ped) { return entityTest(kIsFleeing, ped); }
bool pedIsAirborne(const Entity& ped) { return entityTest(kIsAirborne, ped); }
bool pedIsDeadOrDying(const Entity& ped) { return readBool(call(kDeadOrDying, ped, 1)); }
bool pedInAnyVehicle(const Entity& ped) { return readBool(call(kInAnyVehicle, ped, 0, 0, 0)); }
Entity pedVehicle(const Entity& ped) { return readEntity(call(kVehiclePedIsIn, ped, 0)); }
Entity pedInVehicleSeat(const Entity& vehicle, int seat) { return readEntity(call(kSeatOccupant, vehicle, seat)); }
bool isVehicleSeatFree(const Entity& vehicle, int seat) { return readBool(call(kSeatFree, vehicle, seat)); }
int32_t pedMoveMode(const Entity& ped) { return readI32(call(kMoveMode, ped)); }
bool pedSeesEntity(const Entity& ped, const Entity& target) { return readBool(call(kSeesEntity, ped, target)); }
bool pedInCombatWith(const Entity& ped, const Entity& target) { return readBool(call(kInCombatWith, ped, target)); }
Entity pedCombatTarget(const Entity& ped) { return readEntity(call(kCombatTarget, ped)); }
bool callNativePedPedFloat(const Entity& ped, const Entity& other, float tolerance) {
    return readBool(call(kPedPedFloat, ped, other, tolerance));
}
bool playerIsFreeAiming() { return readBool(call(IS_PLAYER_FREE_AIMING, game::playerIndex())); }
bool playerIsShooting() { return pedIsShooting(game::playerPed()); }

// ---- groups and relationships ----
Entity pedGroup(const Entity& ped) { return readEntity(call(kPedGroup, ped)); }
bool pedIsGroupMember(const Entity& ped, const Entity& group) { return readBool(call(kIsGroupMember, ped, group, 0)); }
void setPedAsGroupMember(const Entity& ped, const Entity& group) { call(kSetGroupMember, ped, group); }
void callNativePedGroupFlag(const Entity& ped, const Entity& group, bool flag) {
    call(kPedGroupFlag, ped, group, flag);
}
void removePedFromGroup(const Entity& ped) { call(kRemoveFromGroup, ped); }
uint32_t pedRelationshipGroup(const Entity& ped) { return game::readU32(call(kRelationshipGroup, ped)); }
void setPedRelationshipGroup(const Entity& ped, uint32_t hash) { call(kSetRelationshipGroup, ped, hash); }
uint32_t pedHomeGroup(const Entity& ped) { return game::readU32(call(kHomeGroup, ped)); }
void setPedHomeGroup(const Entity& ped, uint32_t hash) { call(kSetHomeGroup, ped, hash); }
int32_t relationshipBetween(const Entity& ped, const Entity& other) {
    return readI32(call(kRelationshipBetween, ped, other));
}
void callNativePedZeroB(const Entity& ped) { call(kPedZeroB, ped, 0); }
void callNativePedZeroHash(const Entity& ped, uint32_t hash) { call(kPedZeroHash, ped, 0, hash); }
void callNativePedPed(const Entity& ped, const Entity& other) { call(kPedPed, ped, other); }
void callNativePedPedOne(const Entity& ped, const Entity& other) { call(kPedPedOne, ped, other, 1); }

// ---- ped tasks ----
void taskCombatPed(const Entity& ped, const Entity& target) { call(TASK_COMBAT_PED, ped, target, 0, 0, 0, 0); }
void taskGoToEntityOffset(const Entity& ped, const Entity& target, const Point3& offset, float speed) {
    call(kGoToEntityOffset, ped, target, toVec3(offset), speed, kForever, kGoToStopRange, 1, 0, 0, 0, 0);
}
void taskStandStill(const Entity& ped) { call(kStandStill, ped, kForever); }
void clearPedTasks(const Entity& ped, bool onFoot) {
    call(onFoot ? kClearTasksOnFoot : kClearTasksInVehicle, ped, 0, 0);
}
void lockPedTasks(const Entity& ped) {
    call(kLockTasks, ped, 1);
    call(kLockTasksToo, ped, 1);
}
void callNativePedZeroA(const Entity& ped) { call(kPedZeroA, ped, 0); }
void callNativePedZeroZero(const Entity& ped) { call(kPedZeroZero, ped, 0, 0); }

// ---- ped setup ----
bool putPedInVehicleSeat(const Entity& ped, const Entity& vehicle, int seat) {
    call(SET_PED_INTO_VEHICLE, ped, vehicle, seat);
    const Entity seated = pedInVehicleSeat(vehicle, seat);
    return game::entityIsSet(seated) && game::sameEntity(seated, ped);
}
void setEntityHeading(const Entity& entity, float heading) { call(kSetHeading, entity, heading); }
void setPedMoveRate(const Entity& ped, float rate) { call(kSetMoveRate, ped, rate); }
void setPedMaxAndHealth(const Entity& ped, int value) {
    call(kSetMaxHealth, ped, value);
    call(kSetHealth, ped, value, 0, 0, 0, 0);
}
void setPedInvincible(const Entity& entity, bool on) {
    call(kSetInvincible, entity, on);
    call(kSetDamageable, entity, !on);
}
void setPedCanRagdoll(const Entity& ped, bool allowed) {
    call(kSetCanRagdoll, ped, allowed);
    call(kSetCanRagdollToo, ped, allowed);
}
void setPedRagdollBlockFlags(const Entity& ped) {
    call(kRagdollBlock, ped, kRagdollBlockFlags);
    call(kRagdollBlockToo, ped, 1);
}
void markMissionEntity(const Entity& entity) { call(kMarkMission, entity, 1, 1); }
void clearEntityDamage(const Entity& entity) { call(kClearDamage, entity); }
void callNativesPedIntInt(const Entity& ped, int a, int b) {
    call(kPedIntA, ped, a);
    call(kPedIntB, ped, b);
}

// ---- blips ----
int addBlipForCoord(const Point3& position, uint32_t styleHash) {
    return readI32(call(kAddBlipForCoord, styleHash, toVec3(position)));
}
bool addBlipModifier(int blip, uint32_t modifierHash) {
    if (blip == 0 || modifierHash == 0) return false;
    call(kAddBlipModifier, blip, modifierHash);
    return true;
}
bool attachBlipToEntity(int& blip, const Entity& entity) {
    if (blip == 0 || !game::entityExists(entity)) return false;
    const int32_t attached = readI32(call(kAttachBlip, blip, entity, kAttachBlipStyle, 0, 1));
    if (attached != 0 && attached != kBlipNone) blip = attached;
    return readBool(call(kBlipExists, blip));
}
bool setBlipCoords(int blip, const Point3& position) {
    if (blip == 0) return false;
    call(SET_BLIP_COORDS, blip, toVec3(position));
    return true;
}
void setBlipSprite(int blip, uint32_t spriteHash) {
    if (blip != 0 && spriteHash != 0) call(kSetBlipSprite, blip, spriteHash, 0);
}
bool setBlipScale(int blip, float scale) {
    if (blip == 0) return false;
    call(SET_BLIP_SCALE, blip, scale);
    return true;
}
bool blipExists(int blip) { return blip != 0 && readBool(call(kBlipExists, blip)); }
void removeBlip(int& blip) {
    if (blip == 0) return;
    game::OutArea area;
    area.words[0] = game::word(blip);
    call(kRemoveBlip, &area);
    blip = 0;
}
bool blipNativesPresent() {
    for (const uint64_t hash : kBlipNatives)
        if (!game::hasNative(hash)) return false;
    return true;
}

// ---- camera, clock and waypoint ----
Point3 cameraPosition() { return toPoint(game::renderedCameraPosition()); }
float cameraHeading() {
    const float z = game::renderedCameraRotation().z;
    return game::rotationsInDegrees() ? z * game::kRadiansPerDegree : z;
}
void clockTime(int* hours, int* minutes) {
    const int32_t h = readI32(call(kClockHours));
    const int32_t m = readI32(call(kClockMinutes));
    if (hours) *hours = h;
    if (minutes) *minutes = m;
}
bool waypointPosition(Point3* out) {
    if (!readBool(call(kWaypointActive))) return false;
    const Point3 at = readPoint(call(kWaypointPosition));
    if (out) *out = at;
    return true;
}

// ---- loadouts ----
int loadoutCount() { return kLoadouts; }
const std::vector<std::string>& loadoutNames() {
    static const std::vector<std::string> names = {"Basic", "Gunslinger", "Heavy", "Stealth"};
    return names;
}

}  // namespace engine
