/*
 * Carries feature code's questions and orders to the natives: points are widened to Vec3 on the
 * way in and cut back to three floats on the way out. Most functions pass one call straight
 * through; the others pair natives that must agree, or read the game back to learn whether an
 * order took effect. A blip's id stays with the caller, who gets it from addBlipForCoord and hands
 * it to the other blip functions. Attaching and removing take it by reference because both can
 * change it, and an id of 0 is stopped here before a native sees it.
 */
#include "game/engine.h"

#include "game/natives/blip.h"
#include "game/natives/clock.h"
#include "game/natives/player.h"
#include "game/spawning.h"

namespace {

// What minimap blips need, in the order they are asked for.
constexpr uint64_t kBlipNatives[] = {natives::blip::kAddForCoord, natives::blip::kAttachToEntity,
                                     natives::blip::kSetSprite, natives::blip::kRemove, natives::blip::kExists};

constexpr int32_t kBlipNone = -1;
constexpr uint32_t kRagdollBlockFlags = 17;
// Kept by hand beside the list in loadoutNames: a name added there needs this count raised too, or
// callers looping to loadoutCount miss it.
constexpr int kLoadouts = 4;

Vec3 toVec3(const engine::Point3& point) { return entities::makeVec3(point.x, point.y, point.z); }

// Drops the fourth component, so a Vec3 taken through Point3 and back doesn't keep its w.
engine::Point3 toPoint(const Vec3& vector) { return engine::Point3{vector.x, vector.y, vector.z}; }

}  // namespace

namespace engine {

// ---- the game helpers with Point3 in place of Vec3 ----
Point3 entityPosition(const Entity& entity) { return toPoint(natives::entity::entityPosition(entity)); }
void setEntityPosition(const Entity& entity, const Point3& position) {
    natives::entity::setEntityPosition(entity, toVec3(position));
}
Point3 offsetFromEntity(const Entity& entity, float x, float y, float z) {
    return toPoint(natives::entity::offsetFromEntity(entity, x, y, z));
}
bool groundZ(const Point3& position, float* z) { return entities::groundZ(toVec3(position), z); }
bool createPed(ModelKey model, const Point3& position, float heading, Entity* out) {
    return spawning::createPed(model, toVec3(position), heading, out);
}
bool worldToScreen(const Point3& point, float* x, float* y) { return nearby::worldToScreen(toVec3(point), x, y); }

// ---- entity and ped state ----
bool pedInAnyVehicle(const Entity& ped) { return natives::ped::pedInAnyVehicle(ped, 0, 0, 0) != 0; }
bool playerIsFreeAiming() { return natives::player::playerIsFreeAiming(natives::player::playerIndex()); }
bool playerIsShooting() { return natives::ped::pedIsShooting(natives::player::playerPed()); }

// ---- ped tasks ----
void taskGoToEntityOffset(const Entity& ped, const Entity& target, const Point3& offset, float speed) {
    natives::task::taskGoToEntityOffset(ped, target, toVec3(offset), speed);
}
// The caller says which case holds; the ped isn't asked whether it sits in a vehicle.
void clearPedTasks(const Entity& ped, bool onFoot) {
    if (onFoot)
        natives::task::clearPedTasksOnFoot(ped);
    else
        natives::task::clearPedTasksInVehicle(ped);
}
void lockPedTasks(const Entity& ped) {
    natives::task::lockPedTasksFirst(ped);
    natives::task::lockPedTasksSecond(ped);
}

// ---- ped setup ----
bool putPedInVehicleSeat(const Entity& ped, const Entity& vehicle, int seat) {
    natives::ped::setPedIntoVehicle(ped, vehicle, seat);
    // The seat is read back because the order itself reports nothing. An empty seat is ruled out
    // before the comparison, so an unset ped can't count as seated by matching an unset occupant.
    const Entity seated = natives::vehicle::pedInVehicleSeat(vehicle, seat);
    return entities::entityIsSet(seated) && entities::sameEntity(seated, ped);
}
// The maximum goes first so that it already covers the health asked for: with 400 on a ped whose
// maximum is 100, the maximum is set to 400 before the health is.
void setPedMaxAndHealth(const Entity& ped, int value) {
    natives::ped::setPedMaxHealth(ped, value);
    natives::entity::setEntityHealth(ped, value);
}
// The two switches are opposites and move together: on sets invincible true and damageable false.
// Turning it off makes the entity damageable whatever it was before, as no earlier setting is
// kept.
void setPedInvincible(const Entity& entity, bool on) {
    natives::entity::setEntityInvincible(entity, on);
    natives::entity::setEntityDamageable(entity, !on);
}
void setPedCanRagdoll(const Entity& ped, bool allowed) {
    natives::ped::setPedCanRagdollFirst(ped, allowed);
    natives::ped::setPedCanRagdollSecond(ped, allowed);
}
void setPedRagdollBlockFlags(const Entity& ped) {
    natives::ped::setPedRagdollBlockingFlags(ped, kRagdollBlockFlags);
    natives::ped::setPedRagdollBlockSwitch(ped);
}
// Each value goes to its own native, a to the first and b to the second, so swapping the arguments
// changes what both receive.
void callNativesPedIntInt(const Entity& ped, int a, int b) {
    natives::ped::callNativePedIntA(ped, a);
    natives::ped::callNativePedIntB(ped, b);
}

// ---- blips ----
int addBlipForCoord(const Point3& position, uint32_t styleHash) {
    return natives::blip::addBlipForCoord(toVec3(position), styleHash);
}
bool addBlipModifier(int blip, uint32_t modifierHash) {
    if (blip == 0 || modifierHash == 0) return false;
    natives::blip::addBlipModifier(blip, modifierHash);
    return true;
}
bool attachBlipToEntity(int& blip, const Entity& entity) {
    if (blip == 0 || !entities::entityExists(entity)) return false;
    const int32_t attached = natives::blip::attachBlipToEntity(blip, entity);
    // With blip 7, an answer of 12 makes the caller's id 12, while 0 or -1 leaves it 7. The
    // existence test below then runs on whichever id was kept, so a refused attach still gives
    // true while the old blip exists.
    if (attached != 0 && attached != kBlipNone) blip = attached;
    return natives::blip::doesBlipExist(blip);
}
bool setBlipCoords(int blip, const Point3& position) {
    if (blip == 0) return false;
    natives::blip::setBlipCoords(blip, toVec3(position));
    return true;
}
void setBlipSprite(int blip, uint32_t spriteHash) {
    if (blip != 0 && spriteHash != 0) natives::blip::setBlipSprite(blip, spriteHash);
}
bool setBlipScale(int blip, float scale) {
    if (blip == 0) return false;
    natives::blip::setBlipScale(blip, scale);
    return true;
}
bool blipExists(int blip) { return blip != 0 && natives::blip::doesBlipExist(blip); }
// Only the variable passed in is zeroed, which makes a second call on it harmless; a copy of the
// id held elsewhere keeps the old number.
void removeBlip(int& blip) {
    if (blip == 0) return;
    natives::blip::removeBlip(blip);
    blip = 0;
}
// Covers just the hashes listed in kBlipNatives; moving, scaling and modifiers have no entry
// there, so true says nothing about them.
bool blipNativesPresent() {
    for (const uint64_t hash : kBlipNatives)
        if (!natives::hasNative(hash)) return false;
    return true;
}

// ---- camera, clock and waypoint ----
Point3 cameraPosition() { return toPoint(natives::camera::renderedCameraPosition()); }
float cameraHeading() {
    const float z = natives::camera::renderedCameraRotation().z;
    // Only degrees are converted: 90 becomes about 1.571, while a build answering in radians
    // passes through unchanged. The angle isn't wrapped into a fixed range here.
    return nearby::rotationsInDegrees() ? z * nearby::kRadiansPerDegree : z;
}
void clockTime(int* hours, int* minutes) {
    const int32_t h = natives::clock::clockHours();
    const int32_t m = natives::clock::clockMinutes();
    if (hours) *hours = h;
    if (minutes) *minutes = m;
}
// The position is asked for only once a waypoint is known to be active. A null out is accepted,
// which makes the call a plain test for a waypoint.
bool waypointPosition(Point3* out) {
    if (!natives::clock::waypointActive()) return false;
    const Point3 at = toPoint(natives::clock::waypointPosition());
    if (out) *out = at;
    return true;
}

// ---- loadouts ----
int loadoutCount() { return kLoadouts; }
// Built on the first call and kept until the program ends, so the returned reference stays valid.
// A name's place in the list is its loadout index, so reordering the names relabels the loadouts.
const std::vector<std::string>& loadoutNames() {
    static const std::vector<std::string> names = {"Basic", "Gunslinger", "Heavy", "Stealth"};
    return names;
}

}  // namespace engine
