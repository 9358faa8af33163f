/*
 * Moves the player, or the vehicle the player sits in, to a target and makes sure the ground there
 * holds. A request is checked on the UI script, claims the busy flag and queues a job; the job
 * notes the origin, freezes the entity, waits frame by frame until the ground or its collision
 * answers, places it, lets it go and arms the sink watch. The per-frame tick then compares the
 * entity's height with the watch's floor and queues a put-back job when it has dropped below. Both
 * sides share one state object, and its generation number tells a queued put-back that a newer
 * teleport has begun.
 */
#include "travel/teleport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/clock.h"
#include "core/events.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/model_dimensions.h"
#include "game/natives.h"
#include "game/story.h"
#include "game/natives/entity.h"
#include "game/natives/misc.h"
#include "game/natives/streaming.h"
#include "player/service.h"
#include "travel/bookmarks.h"

namespace {

constexpr const char* kJobName = "Teleporting";
// The heights a ground search holds the entity at, and how long at most at each: low first, where
// most places are, then ever higher for hills and roofs the probe can't see from below.
constexpr teleport::Probe kProbes[] = {{40, 1400}, {140, 700}, {8, 700}, {280, 600},
                                       {450, 600}, {650, 600}, {850, 600}};
// A place whose height is known is tried just above it first.
constexpr float kHintAbove = 30.0f;
constexpr int32_t kHintWaitMs = 700;
constexpr float kHintFrom = 1.0f;
// A probe this high also asks for the collision near the sea-level ground below it.
constexpr float kHighProbe = 60.0f;
constexpr float kLowCollisionZ = 20.0f;
// Without a hint one pass over the table waits about 5200 ms, so a place that never answers gets a
// second pass, cut off during its last probe.
constexpr int32_t kSearchLimitMs = 10000;
// Settling on the ground found: stable this long, with the collision reported or the settle wait
// run; in any case no longer than the last.
constexpr double kStableSeconds = 0.2;
constexpr double kSettleWaitSeconds = 0.6;
constexpr double kSettleLongestSeconds = 1.5;
constexpr float kGroundMoved = 0.3f;
// Only water found after the time limit: the sea floor is taken to lie this deep.
constexpr float kSeaFloor = -30.0f;
constexpr float kSeaLevelBelow = -0.5f;
// The water test's two probe heights above the ground, and the answers that count.
constexpr float kWaterJustAbove = 3.0f;
constexpr float kWaterHighAbove = 40.0f;
constexpr float kWaterAboveGround = 0.3f;
constexpr float kWaterBelowGround = 80.0f;
constexpr float kWaterLowest = -20.0f;
constexpr float kWaterHighest = 300.0f;
// Placing: above the surface, and how far below the placement sinking begins.
constexpr float kPedOnGround = 1.0f;
constexpr float kPedOnWater = 0.5f;
constexpr float kVehicleAboveOrigin = 0.3f;
// The floors are measured down from different heights: an exact spot's from its own z, the others
// from the ground. An exact spot at z 50 counts as sinking below 42, ground at 25 below 21.
constexpr float kExactFloorBelow = 8.0f;
constexpr float kGroundFloorBelow = 4.0f;
constexpr float kWaterFloorBelow = 10.0f;
// Holding: at least, at most, and how long the probe must keep seeing ground when the collision
// native stays silent.
constexpr int32_t kHoldMinMs = 250;
constexpr int32_t kHoldMaxMs = 3000;
constexpr int32_t kPutBackMinMs = 500;
constexpr double kGroundSeenSeconds = 0.6;
constexpr double kWatchSeconds = 2.5;
constexpr int32_t kPutBacks = 2;
// state.ini's flag: 1 while a search or a hold keeps the player (or the car) frozen.
constexpr char kHeldKey[] = "teleport_holding";

// The watch, the generation and the water native's presence: written by the UI script (tick) and
// by worker jobs (execute, the put-back), which never run at once.
struct State {
    teleport::SinkWatch watch;
    // Raised by each execute; a put-back carries the value it was queued under and does nothing
    // once the two differ.
    uint32_t generation = 0;
    // The native is looked up at the first water test only, and the answer is kept in
    // waterPresent.
    bool waterAsked = false;
    bool waterPresent = false;
    // Whether state.ini says a search or a hold keeps the player frozen, for the copy after a hot
    // reload to unfreeze; stopped once Unload has, so that every wait of the job still running ends
    // and lets go.
    bool recorded = false;
    bool stopped = false;
};
State state;

int32_t msSince(double start) { return static_cast<int32_t>((util::nowSeconds() - start) * 1000.0); }

// Also true once unload has been called, whatever the entity's condition. The waiting loops test
// this each frame, which is how they come to end.
bool goneOrDead(const Entity& entity) {
    return state.stopped || !entities::entityExists(entity) || natives::entity::entityIsDead(entity);
}

// Writes state.ini only when the flag changes, so freezing again during the same teleport costs no
// second write.
void recordHeld() {
    if (state.recorded) return;
    story::writeRuntimeInt(kHeldKey, 1);
    state.recorded = true;
}

void recordLetGo() {
    if (!state.recorded) return;
    story::writeRuntimeInt(kHeldKey, 0);
    state.recorded = false;
}

// Only the player's own ped can stay frozen here, and only while Freeze Player is on; a vehicle is
// let go in either case. The velocity is zeroed so that the entity starts from rest at its new
// place.
void unfreeze(const Entity& entity) {
    const bool keepFrozen = entities::isPed(entity) && entities::sameEntity(entity, natives::player::playerPed()) &&
                            effects::effects()->freezePlayer != 0;
    natives::entity::freezeEntity(entity, keepFrozen);
    natives::entity::setEntityVelocity(entity, Vec3{});
}

void frame() { scriptWait(0); }

// Replaces whatever watch stood before, with no put-backs counted yet. The origin travels along
// because the last resort is to take the entity back there.
void armWatch(const Entity& entity, const Vec3& placed, float floor, const Vec3& origin, float originHeading,
              const std::string& label) {
    state.watch = teleport::SinkWatch{true,  entity, placed, floor, origin, originHeading,
                                      label, util::nowSeconds() + kWatchSeconds, 0};
}

// No ground search: the given z is used as it is. A hold that runs out of time still counts as
// placed; it only changes the log text to "not confirmed", and the sink watch covers what follows.
teleport::Result placeExact(const teleport::Target& target, const Entity& entity, const Vec3& origin,
                            float originHeading, const std::string& label) {
    const double start = util::nowSeconds();
    Vec3 spot = target.position;
    spot.w = 0;
    bool collision = false;
    const bool held = teleport::holdAt(entity, spot, kHoldMinMs, kHoldMaxMs, &target, &collision);
    teleport::release(entity);
    teleport::Result result;
    result.elapsedMs = msSince(start);
    util::log("teleport: %s: exact spot (%.1f, %.1f, %.1f), collision %s in %d ms", label.c_str(),
              static_cast<double>(spot.x), static_cast<double>(spot.y), static_cast<double>(spot.z),
              teleport::exactCollisionText(held, collision), result.elapsedMs);
    armWatch(entity, spot, spot.z - kExactFloorBelow, origin, originHeading, label);
    if (!target.quiet) util::notify("Teleported to %s", label.c_str());
    result.ok = true;
    result.groundZ = result.finalZ = spot.z;
    return result;
}

// The search returns with the entity still frozen, so each way out of here has to let it go:
// directly, or through returnTo.
teleport::Result searchAndPlace(const teleport::Target& target, const Entity& entity, const Vec3& origin,
                                float originHeading, uint32_t undoEntry, const std::string& label) {
    const float x = target.position.x;
    const float y = target.position.y;
    const teleport::GroundProbe probe = teleport::findGround(entity, x, y, target.position.z);
    teleport::Result result;
    result.elapsedMs = probe.elapsedMs;
    // Tested before probe.ok, because a search cut short by death or unload also comes back not
    // ok. Otherwise a dead entity would be carried back to the origin and the player told that the
    // ground didn't load.
    if (goneOrDead(entity)) {
        // The search froze it: a body or a wreck left frozen would hang at the probe height.
        teleport::release(entity);
        return result;
    }
    if (!probe.ok) {
        util::log("teleport: %s: no ground at (%.1f, %.1f) after %d ms: back where you were", label.c_str(),
                  static_cast<double>(x), static_cast<double>(y), probe.elapsedMs);
        teleport::returnTo(entity, origin, originHeading);
        // Only the entry this teleport recorded: the list may have lost its oldest, or gained a newer
        // entry, since.
        bookmarks::dropUndo(undoEntry);
        util::notify("%s: the ground there didn't load (off the map?), so you're back where you were",
                     label.c_str());
        return result;
    }
    const bool ped = entities::isPed(entity);
    const float offset = teleport::placementOffset(ped, probe.inWater, ped ? 0.0f : model_dimensions::originHeight(entity));
    const float finalZ = probe.surfaceZ + offset;
    const Vec3 placed = entities::makeVec3(x, y, finalZ);
    // Position and heading are set while the entity is still frozen; letting go comes last, so it
    // can't fall in between.
    natives::entity::setEntityPosition(entity, placed);
    if (target.hasHeading) teleport::applyHeading(entity, target);
    teleport::release(entity);

    std::string water;
    if (probe.seaLevel)
        water = ", sea level";
    else if (probe.inWater)
        water = util::formatPlain(", water %.1f", static_cast<double>(probe.surfaceZ));
    util::log("teleport: %s: (%.1f, %.1f) ground %.1f%s found in %d ms (held at %.0f m, collision %s), put at %.1f",
              label.c_str(), static_cast<double>(x), static_cast<double>(y), static_cast<double>(probe.groundZ),
              water.c_str(), probe.elapsedMs, static_cast<double>(probe.heldAt),
              probe.collisionReported ? "reported loaded" : "found by probe", static_cast<double>(finalZ));
    // On land with ground 25 the floor is 21. In water it is taken from the lower of bed and
    // surface, leaving room to dive: bed -30 and surface 0 give -40.
    const float floor = probe.inWater ? std::fmin(probe.groundZ, probe.surfaceZ) - kWaterFloorBelow
                                      : probe.groundZ - kGroundFloorBelow;
    armWatch(entity, placed, floor, origin, originHeading, label);
    if (!target.quiet) {
        if (probe.inWater)
            util::notify("Teleported to %s (in the water)", label.c_str());
        else
            util::notify("Teleported to %s", label.c_str());
    }
    result.ok = true;
    result.inWater = probe.inWater;
    result.groundZ = probe.groundZ;
    result.finalZ = finalZ;
    return result;
}

teleport::Result executeHeld(const teleport::Target& target) {
    const Entity entity = entities::playerVehicleOrPed();
    if (goneOrDead(entity)) {
        util::notify("Can't teleport right now");
        return {};
    }
    // Origin and heading are read before anything moves the entity; the failed search and the sink
    // watch both return to them.
    const Vec3 origin = natives::entity::entityPosition(entity);
    const float originHeading = natives::entity::entityHeading(entity);
    // Has to come before the move, since the undo list records where the player is at the moment
    // of the call.
    const uint32_t undoEntry = target.recordUndo ? bookmarks::pushUndo() : 0;
    // The old watch belongs to the previous placement; left on, it could pull the entity back
    // there after this teleport.
    state.watch.active = false;
    const std::string label = target.label.empty() ? i18n::translate("there") : target.label;
    if (target.mode == teleport::kExactSpot) return placeExact(target, entity, origin, originHeading, label);
    return searchAndPlace(target, entity, origin, originHeading, undoEntry, label);
}

// The put-back job the sink watch queues with a copy of itself.
void putBack(teleport::SinkWatch copy, uint32_t generation) {
    // A newer teleport has started since this was queued, so the stored spot is no longer where
    // the player should be.
    if (generation != state.generation) return;
    // The attempt count starts at 0: the first two sinkings put the entity back on top, the third
    // takes it to the origin.
    if (copy.attempt >= kPutBacks) {
        teleport::returnTo(copy.entity, copy.origin, copy.originHeading);
        util::notify("%s: the ground there wouldn't hold you, so you're back where you were", copy.label.c_str());
        return;
    }
    // No heading is passed, so the entity keeps the one it has. The minimum is 500 ms here instead
    // of 250, giving ground that already failed once longer to load.
    teleport::holdAt(copy.entity, copy.placed, kPutBackMinMs, kHoldMaxMs, nullptr, nullptr);
    teleport::release(copy.entity);
    copy.active = true;
    copy.attempt += 1;
    // Each put-back gets a full new watch period, while the floor stays that of the first
    // placement.
    copy.deadline = util::nowSeconds() + kWatchSeconds;
    state.watch = copy;
}

}  // namespace

namespace teleport {

// A hint of 55 puts a probe at 85 m in front of the table; a hint of 1 or less adds nothing, so a
// target with z 0 starts at 40 m.
std::vector<Probe> probePlan(float hintZ) {
    std::vector<Probe> plan;
    if (hintZ > kHintFrom) plan.push_back(Probe{hintZ + kHintAbove, kHintWaitMs});
    plan.insert(plan.end(), std::begin(kProbes), std::end(kProbes));
    return plan;
}

float placementOffset(bool isPed, bool inWater, float originHeight) {
    if (!isPed) return originHeight + kVehicleAboveOrigin;
    return inWater ? kPedOnWater : kPedOnGround;
}

const char* exactCollisionText(bool held, bool collisionReported) {
    if (!held) return "not confirmed";
    return collisionReported ? "reported loaded" : "found by probe";
}

// The limits themselves are allowed, so x 16000 passes. NaN and infinity fail on every axis, even
// z in a ground search, where any finite value will do.
bool onMap(const Vec3& position, bool exactSpot) {
    const auto within = [](float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; };
    return within(position.x, -kMapHalfExtent, kMapHalfExtent) && within(position.y, -kMapHalfExtent, kMapHalfExtent) &&
           (exactSpot ? within(position.z, kLowestZ, kHighestZ) : std::isfinite(position.z));
}

bool request(const Target& target) {
    if (!onMap(target.position, target.mode == kExactSpot)) {
        util::log("teleport: %s refused: %g %g %g is off the map", target.label.empty() ? "there" : target.label.c_str(),
                  static_cast<double>(target.position.x), static_cast<double>(target.position.y),
                  static_cast<double>(target.position.z));
        util::notify("That's off the map: x and y go from -16000 to 16000, z from -200 to 2600");
        return false;
    }
    if (freecam::isActive()) {
        util::notify("Turn the freecam off first");
        return false;
    }
    if (isBusy()) {
        util::notify("Still teleporting");
        return false;
    }
    // Claimed here and not in the job, so that a second request is refused while the first still
    // waits in the queue. The job gives the claim back when it ends; if the queue refuses it, the
    // lambda never runs and the claim is given back below.
    const uint32_t claim = claimBusy();
    if (!jobs::queue(kJobName, [copy = target, claim]() mutable {
            run(std::move(copy));
            releaseBusy(claim);
        })) {
        releaseBusy(claim);
        return false;
    }
    return true;
}

// The event carries the height the entity was really put at, not the target's z, which may only
// have been a hint. A failed teleport posts nothing.
Result run(Target&& target) {
    const Result result = execute(target);
    if (result.ok)
        events::postTeleported(entities::makeVec3(target.position.x, target.position.y, result.finalZ), result.inWater);
    return result;
}

Result execute(const Target& target) {
    // Called from a request's job the flag is already the request's; called on its own (a sweep, a
    // test command) it is this call's, and only this call clears it.
    const uint32_t claim = isBusy() ? 0 : claimBusy();
    // Makes any put-back queued earlier stale, even if this teleport then fails.
    ++state.generation;
    const Result result = executeHeld(target);
    releaseBusy(claim);
    return result;
}

void tick(double now) {
    SinkWatch& watch = state.watch;
    // While a teleport or a put-back is busy the watch is left alone, because the job may be
    // holding the entity at heights that say nothing about sinking.
    if (!watch.active || isBusy()) return;
    // In noclip or the freecam a low z no longer means the ground gave way, so the watch ends for
    // good instead of pausing.
    if (now > watch.deadline || goneOrDead(watch.entity) || noclip::isActive() || freecam::isActive()) {
        watch.active = false;
        return;
    }
    const float z = natives::entity::entityPosition(watch.entity).z;
    if (z >= watch.floor) return;
    // The job gets its own copy, since state.watch may be rearmed. The watch is switched off at
    // once so that the next frames don't queue the same put-back again.
    SinkWatch copy = watch;
    watch.active = false;
    const uint32_t claim = claimBusy();
    util::log("teleport: %s: sank to z %.1f (floor %.1f): %s", copy.label.c_str(), static_cast<double>(z),
              static_cast<double>(copy.floor), copy.attempt < kPutBacks ? "put back on top" : "going back");
    const uint32_t generation = state.generation;
    if (!jobs::queue(kJobName, [copy, generation, claim] {
            putBack(copy, generation);
            releaseBusy(claim);
        }))
        releaseBusy(claim);
}

// Works in two phases: hold the entity at one height after another until the ground answers, then
// stand it on that ground until the reading is steady. It returns with the entity still frozen,
// also on failure, so the caller must release it.
GroundProbe findGround(const Entity& entity, float x, float y, float hintZ) {
    GroundProbe probe;
    const double begin = util::nowSeconds();
    const std::vector<Probe> plan = probePlan(hintZ);
    freeze(entity);
    float ground = 0;
    bool found = false;
    while (!found && msSince(begin) < kSearchLimitMs) {
        for (const Probe& step : plan) {
            const double stepStart = util::nowSeconds();
            const Vec3 spot = entities::makeVec3(x, y, step.height);
            natives::entity::setEntityPosition(entity, spot);
            for (;;) {
                if (goneOrDead(entity)) {
                    probe.elapsedMs = msSince(begin);
                    return probe;
                }
                // Collision is asked for and the position set again on each frame of the wait,
                // which keeps the entity over the spot while the ground streams in.
                natives::streaming::requestCollisionAt(spot);
                if (step.height > kHighProbe) natives::streaming::requestCollisionAt(entities::makeVec3(x, y, kLowCollisionZ));
                natives::entity::setEntityPosition(entity, spot);
                if (entities::groundZ(spot, &ground)) {
                    found = true;
                    probe.heldAt = step.height;
                    break;
                }
                // Tested after the ground was asked for, so each height tried gets at least one
                // reading, however slow the frame.
                if (msSince(stepStart) >= step.waitMs || msSince(begin) >= kSearchLimitMs) break;
                frame();
            }
            if (found || msSince(begin) >= kSearchLimitMs) break;
        }
    }
    if (!found) {
        // With the bed taken as -30, waterHeight probes from -27 and 40 and accepts a surface
        // between -20 and 50. If that fails too, ok stays false and the caller takes the entity
        // back.
        float surface = 0;
        if (waterHeight(x, y, kSeaFloor, &surface)) {
            probe.ok = probe.inWater = true;
            probe.groundZ = kSeaFloor;
            probe.surfaceZ = surface;
        }
        probe.elapsedMs = msSince(begin);
        return probe;
    }

    // The dry offset is used while settling; whether the spot is water is decided only after the
    // ground height is final.
    const float offset = placementOffset(entities::isPed(entity), false,
                                         entities::isPed(entity) ? 0.0f : model_dimensions::originHeight(entity));
    const double settleStart = util::nowSeconds();
    double stableStart = settleStart;
    for (;;) {
        if (goneOrDead(entity)) {
            probe.elapsedMs = msSince(begin);
            return probe;
        }
        natives::entity::setEntityPosition(entity, entities::makeVec3(x, y, ground + offset));
        natives::streaming::requestCollisionAt(entities::makeVec3(x, y, ground));
        float again = 0;
        // The first answer may come from coarse or partly loaded ground. A change of more than 0.3
        // m, say from 25.0 to 25.4, is taken over and starts the steady time again; smaller ones
        // are ignored.
        if (entities::groundZ(entities::makeVec3(x, y, ground), &again) && std::fabs(again - ground) > kGroundMoved) {
            ground = again;
            stableStart = util::nowSeconds();
        }
        const bool loaded = natives::streaming::collisionLoadedAround(entity);
        // Kept once true, so a later frame without the answer doesn't erase it from the log line.
        probe.collisionReported |= loaded;
        const double now = util::nowSeconds();
        const bool stable = now - stableStart >= kStableSeconds;
        // The earliest way out is 0.2 s with the collision reported and 0.6 s without; ground that
        // keeps moving is accepted as it stands after 1.5 s.
        if ((stable && (loaded || now - settleStart >= kSettleWaitSeconds)) || now - settleStart >= kSettleLongestSeconds)
            break;
        frame();
    }
    probe.ok = true;
    probe.groundZ = probe.surfaceZ = ground;
    float surface = 0;
    if (waterHeight(x, y, ground, &surface)) {
        probe.inWater = true;
        probe.surfaceZ = surface;
    } else if (ground < kSeaLevelBelow) {
        // Ground at -2 with no water reported gives surface 0, so a ped is put at 0.5 and not on
        // the sea bed.
        probe.inWater = probe.seaLevel = true;
        probe.surfaceZ = 0;
    }
    probe.elapsedMs = msSince(begin);
    return probe;
}

bool waterHeight(float x, float y, float ground, float* surface) {
    if (!state.waterAsked) {
        state.waterAsked = true;
        state.waterPresent = natives::hasNative(natives::misc::kWaterHeight);
    }
    if (!state.waterPresent) return false;
    // The low probe finds water close over the ground, the high one a surface further up. Ground
    // at 10 is probed from 13 and 50, ground at -25 from -22 and 40.
    for (const float from : {ground + kWaterJustAbove, std::fmax(ground, 0.0f) + kWaterHighAbove}) {
        float height = 0;
        if (!natives::misc::waterHeightAt(entities::makeVec3(x, y, from), &height)) continue;
        // The answer must fit the ground as well as the fixed range: for ground at 10 only
        // surfaces between 10.3 and 90 count. Anything else moves on to the next probe height.
        if (std::isfinite(height) && height > ground + kWaterAboveGround && height < ground + kWaterBelowGround &&
            height > kWaterLowest && height < kWaterHighest) {
            *surface = height;
            return true;
        }
    }
    return false;
}

// Never lets go by itself: the caller must release the entity whatever comes back. *collision is
// only ever set to true, so the caller has to start it at false.
bool holdAt(const Entity& entity, const Vec3& spot, int minMs, int maxMs, const Target* headingFrom,
            bool* collision) {
    const double start = util::nowSeconds();
    double groundSince = -1;
    freeze(entity);
    natives::entity::setEntityPosition(entity, spot);
    if (headingFrom) applyHeading(entity, *headingFrom);
    for (;;) {
        if (goneOrDead(entity)) return false;
        const int32_t elapsed = msSince(start);
        natives::streaming::requestCollisionAt(spot);
        natives::entity::setEntityPosition(entity, spot);
        float ground = 0;
        const double now = util::nowSeconds();
        if (entities::groundZ(spot, &ground)) {
            if (groundSince < 0) groundSince = now;
        } else {
            // One missed reading starts the count again; the 0.6 s of seen ground must be
            // unbroken.
            groundSince = -1;
        }
        const bool loaded = natives::streaming::collisionLoadedAround(entity);
        if (loaded && collision) *collision = true;
        // A loaded collision is enough once minMs has passed. Without it the ground must have been
        // seen for 0.6 s, so a 250 ms minimum then has no effect.
        if (elapsed >= minMs && (loaded || (groundSince >= 0 && now - groundSince >= kGroundSeenSeconds))) return true;
        if (elapsed >= maxMs) return false;
        frame();
    }
}

void freeze(const Entity& entity) {
    if (noclip::isActive()) return;
    // Recorded before the entity is frozen, so there is no moment when it is frozen without
    // state.ini saying so.
    recordHeld();
    natives::entity::freezeEntity(entity, true);
}

void release(const Entity& entity) {
    // Cleared before the early return: with the entity gone or noclip flying it, the flag would
    // otherwise stay 1 and the next load would recover from a hold that had ended.
    recordLetGo();
    if (!entities::entityExists(entity) || noclip::isActive()) return;
    unfreeze(entity);
}

// Only raises the flag; the job still waiting sees it through goneOrDead and does the releasing
// itself.
void unload() { state.stopped = true; }

void recoverAfterUnload() {
    if (story::readRuntimeInt(kHeldKey, 0) == 0) return;
    // The flag doesn't say which of the two was held, so both are let go. It is cleared only
    // afterwards, and Freeze Player still keeps the ped frozen if it is on.
    for (const Entity& entity : {entities::playerVehicle(), natives::player::playerPed()})
        if (entities::entityExists(entity)) unfreeze(entity);
    story::writeRuntimeInt(kHeldKey, 0);
    util::log("teleport: recovered after an unload during a teleport: the player let go");
}

void applyHeading(const Entity& entity, const Target& target) {
    if (target.hasHeading) natives::entity::setEntityHeading(entity, target.heading);
}

// The Target serves only to carry the heading into holdAt; its position stays unused. The entity
// is released even if the hold timed out, and no new sink watch is armed.
void returnTo(const Entity& entity, const Vec3& spot, float heading) {
    Target back;
    back.hasHeading = true;
    back.heading = heading;
    holdAt(entity, spot, kHoldMinMs, kHoldMaxMs, &back, nullptr);
    release(entity);
}

// A reference to the live watch, so what it shows changes with later ticks and jobs; copy it to
// keep a snapshot.
const SinkWatch& sinkWatch() { return state.watch; }

void resetState() {
    state = State{};
    resetBusyState();
}

}  // namespace teleport
