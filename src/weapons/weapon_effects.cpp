/*
 * Keeps the player's weapon supplied and turns shots into the chosen effect, one step per frame.
 * After the ammo work, tick limits the rate of impacts and passes each to applyImpact, which
 * traces the camera's sight, not the bullet's path, and acts on the point or entity found. Blasts
 * close to the player, teleports at a bad moment and deletion of protected entities are each held
 * back by their own check. The choices live in the weapon settings, read afresh each time; the
 * state here is two timers and a flag that limits the refusal message.
 */
#include "weapons/weapon_effects.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/camera.h"
#include "game/natives/character.h"
#include "game/natives/fire.h"
#include "game/natives/misc.h"
#include "game/natives/ped.h"
#include "game/natives/weapon.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "game/story.h"
#include "travel/service.h"
#include "weapons/catalog.h"
#include "weapons/give.h"
#include "weapons/weapon_settings.h"

namespace weapon_effects {

namespace {

// The timers and the refusal: the UI script's alone.
struct State {
    double nextRefill = 0;
    double nextImpact = 0;
    bool refusalTold = false;
};
State state;

// These numbers are what the Impact Effect list stores in the settings, so their order must match
// kGunModeNames.
enum GunMode : int { kOff = 0, kExplosive = 1, kIncendiary = 2, kTeleportGun = 3, kDeleteGun = 4, kForceGun = 5 };

constexpr double kRefillEvery = 0.25;
// At most 12.5 impacts a second (1 / 0.08), however fast the weapon fires.
constexpr double kImpactEvery = 0.08;
constexpr float kTraceLength = 1000.0f;
// What the trace stops at: the world, vehicles and peds.
constexpr int32_t kTraceFlags = 7;
// Three metres, already squared, so the distance test needs no square root.
constexpr float kSafeRadiusSquared = 9.0f;
constexpr float kTeleportRise = 1.0f;
constexpr float kForceAlongSight = 60.0f;
constexpr float kForceUp = 10.0f;
constexpr float kShortestSight = 0.01f;

// The Teleport Gun moves the player like any teleport, so it stands aside when the engine would; said
// once per burst, not at every shot.
bool teleportRefused() {
    // Asked in order, so an active freecam is the reason given even while a teleport is running.
    const char* reason = freecam::isActive() ? "Turn the freecam off first"
                         : teleport::isBusy() ? "Still teleporting"
                                              : nullptr;
    if (!reason) return false;
    if (!state.refusalTold) util::notify("%s", reason);
    // Stays set until tick finds the player no longer shooting, which lets the next burst tell the
    // reason again.
    state.refusalTold = true;
    return true;
}

void teleportTo(const Vec3& hit) {
    if (teleportRefused()) return;
    // Must come before the move, while the player still stands at the place an undo should return
    // to.
    bookmarks::pushUndo();
    natives::entity::setEntityPosition(entities::playerVehicleOrPed(), entities::makeVec3(hit.x, hit.y, hit.z + kTeleportRise));
}

// The Delete Gun never takes the player, the story characters or what they sit in: losing any of them
// would leave the player without a body or a way on. Mission peds are not spared: the game offers no
// answer this program knows to tell them, and a ped is deleted only when the player aims at it.
bool spared(const Entity& entity, const Entity& player) {
    const Entity people[] = {player, story::storyPed(), natives::character::otherProtagonistPed()};
    for (const Entity& person : people) {
        // A person who isn't there is skipped, so an unset handle is never compared with the
        // entity hit.
        if (!entities::entityIsSet(person)) continue;
        if (entities::sameEntity(entity, person)) return true;
        const Entity seat = natives::ped::pedVehicle(person);
        if (entities::entityIsSet(seat) && entities::sameEntity(entity, seat)) return true;
    }
    return entities::sameEntity(entity, entities::playerVehicle());
}

void push(const Entity& entity, const Vec3& hit) {
    const Vec3 camera = natives::camera::gameplayCameraPosition();
    const float dx = hit.x - camera.x, dy = hit.y - camera.y, dz = hit.z - camera.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A hit almost at the camera gives no usable direction, and the division below would blow up
    // towards infinity.
    if (length <= kShortestSight) return;
    // Scales the sight to a fixed length, so distance doesn't change the push. An offset of (30,
    // 0, 40) is 50 long, k is 1.2, and the force is (36, 0, 48 + 10).
    const float k = kForceAlongSight / length;
    natives::entity::applyForceToEntity(entity, entities::makeVec3(k * dx, k * dy, k * dz + kForceUp), false);
}

}  // namespace

bool tooCloseForBlast(float distanceSquared, float explosionSize) {
    // The limit grows with the size on the squared distance: size 4 gives 36, so 6 m, while 0.5
    // counts as 1 and keeps 3 m. Exactly at the limit is far enough.
    return distanceSquared < kSafeRadiusSquared * std::max(explosionSize, 1.0f);
}

void tick(double now, const Entity& player) {
    if (!entities::entityIsSet(player)) return;
    if (models::validationDone()) catalog::buildCatalog();
    const weapon_settings::Settings& s = weapon_settings::settings();
    // Set again each frame and never cleared here; the menu's toggle and effectsOff switch it off.
    if (s.noReload) natives::weapon::setInfiniteAmmoClip(player, true);
    if (s.infiniteAmmo && now >= state.nextRefill) {
        // The timer restarts even with empty hands, so a weapon drawn just after can wait up to a
        // quarter second for its refill.
        state.nextRefill = now + kRefillEvery;
        const uint32_t weapon = natives::weapon::currentWeapon(player);
        if (weapon != 0 && weapon != weapon_table::kUnarmed) give::refillAmmo(player, weapon);
    }
    // Inside the 0.08 s after an impact the step ends here, before asking about shooting, so a
    // short gap between shots doesn't count as the end of a burst.
    if ((s.impactEffect == kOff && !s.oneHitKills) || now < state.nextImpact) return;
    if (!natives::ped::pedIsShooting(player)) {
        state.refusalTold = false;
        return;
    }
    state.nextImpact = now + kImpactEvery;
    applyImpact(player);
}

bool aimTrace(const Entity& player, Vec3* position, Entity* entity) {
    const Vec3 from = natives::camera::gameplayCameraPosition();
    const Vec3 direction = nearby::rotationToDirection(natives::camera::gameplayCameraRotation());
    const Vec3 to = entities::makeVec3(from.x + direction.x * kTraceLength, from.y + direction.y * kTraceLength,
                                   from.z + direction.z * kTraceLength);
    const int32_t handle =
        natives::misc::startLineTrace(entities::makeVec3(from.x, from.y, from.z), to, player, kTraceFlags);
    // Asked at once: a trace the game hasn't finished in this frame counts as a miss.
    const natives::misc::TraceResult result = natives::misc::lineTraceResult(handle);
    // On a miss neither output is written, so callers must use them only after true.
    if (result.status != natives::misc::kTraceDone || !result.hit) return false;
    *position = result.end;
    if (entity) *entity = result.entity;
    return true;
}

void applyImpact(const Entity& player) {
    Vec3 hit;
    Entity entity;
    if (!aimTrace(player, &hit, &entity)) return;
    const weapon_settings::Settings& s = weapon_settings::settings();
    // The trace may meet bare world or report the player; neither may be killed, deleted or
    // pushed.
    const bool onSomething = entities::entityIsSet(entity) && !entities::sameEntity(entity, player);
    // Runs before the distance check, whose early return would otherwise stop One-Hit Kills at
    // short range with explosive rounds.
    if (s.oneHitKills && onSomething && natives::entity::entityIsAPed(entity))
        natives::entity::setEntityHealthBy(entity, 0, player);
    if (s.impactEffect == kExplosive || s.impactEffect == kIncendiary) {
        // Measured from the player's body, not from the camera the trace starts at, since it is
        // the body the blast would reach.
        const Vec3 from = natives::entity::entityPosition(player);
        const float dx = hit.x - from.x, dy = hit.y - from.y, dz = hit.z - from.z;
        if (tooCloseForBlast(dx * dx + dy * dy + dz * dz, s.explosionSize)) return;
    }
    switch (s.impactEffect) {
        case kExplosive:
            natives::fire::addExplosion(hit, s.explosionType, s.explosionSize, s.explosionSound);
            break;
        case kIncendiary: natives::fire::startScriptFire(hit); break;
        case kTeleportGun: teleportTo(hit); break;
        case kDeleteGun:
            if (onSomething && !spared(entity, player)) spawning::deleteEntity(entity);
            break;
        case kForceGun:
            if (onSomething) push(entity, hit);
            break;
        default: break;
    }
}

void effectsOff() {
    weapon_settings::Settings& s = weapon_settings::settings();
    // Remembered before the flags are cleared: the game's own switch outlives the setting and
    // needs an explicit call, made only if it was in use.
    const bool noReloadWasOn = s.noReload;
    s.infiniteAmmo = false;
    s.noReload = false;
    s.oneHitKills = false;
    s.impactEffect = kOff;
    if (noReloadWasOn) natives::weapon::setInfiniteAmmoClip(natives::player::playerPed(), false);
}

void resetEffects() { state = State{}; }

}  // namespace weapon_effects
