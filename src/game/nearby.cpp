#include "game/nearby.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/guard.h"
#include "core/log.h"
#include "game/engine_build.h"
#include "game/entities.h"
#include "game/memory.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/vehicle.h"
#include "game/slots.h"

namespace {

// A list record of more entries than this is taken for garbage.
constexpr uint64_t kMostEntries = 512;
// The ped list native's last word.
constexpr int32_t kAnyPedType = -1;
// Probes: the player's spot, then eight points on a circle at 0.6 of the radius, each searching half
// the radius.
constexpr int kFirstProbe = -1;
constexpr int kLastProbe = 7;
constexpr float kProbeStep = 0.785398f;
constexpr float kProbeRing = 0.6f;
constexpr float kProbeReach = 0.5f;
using nearby::kRadiansPerDegree;
// The projection native is given up after this many failures without a single success.
constexpr int kProjectionFailuresAllowed = 600;
constexpr float kNearestDepth = 0.2f;
constexpr float kFallbackFov = 50.0f;
constexpr float kNarrowestFov = 1.0f;
constexpr float kWidestFov = 170.0f;
// Votes: the head sits this far above the player's position; a side needs this many votes and more
// than this many times the other side's; a frame whose two readings differ less than this, or whose
// better reading points less than this toward the head, does not vote.
constexpr float kHeadHeight = 0.4f;
constexpr int kVotesNeeded = 12;
constexpr int kVoteMargin = 4;
constexpr float kVoteSpread = 0.4f;
constexpr float kVoteAim = 0.8f;
constexpr float kShortestLook = 0.00001f;

enum Units { kUndecided = 0, kDegrees = 1, kRadians = 2 };

// What was learned of the camera and the projection since load, and the aim memory: the UI script's.
struct State {
    int units = kUndecided;
    int degreeVotes = 0;
    int radianVotes = 0;
    int projectionFailures = 0;
    bool projectionWorked = false;
    float screenAspect = 16.0f / 9.0f;
    Entity lastAimed;
    double lastAimedAt = 0;
};
State state;

// One of the game's lists around an entity: the native (asked for once per hash) and its call, which
// fills a zeroed 64-byte out-area with the record's address in the first 8 bytes.
struct NearbyList {
    uint64_t native;
    void (*fill)(const Entity& centre, uint64_t (&area)[8]);
};
void fillPedList(const Entity& centre, uint64_t (&area)[8]) { natives::ped::pedNearbyPeds(centre, area, kAnyPedType); }
constexpr NearbyList kPedList{natives::ped::kGetPedNearbyPeds, fillPedList};
constexpr NearbyList kVehicleList{natives::ped::kNearbyVehicles, natives::ped::pedNearbyVehicles};

// Calls a list native and reads the record its out-area points at: false when the build lacks the
// native or there is no readable record of at most 512 entries.
bool readList(const NearbyList& list, const Entity& centre, std::vector<Entity>* entries) {
    if (!natives::hasNative(list.native)) return false;
    uint64_t area[8] = {};
    list.fill(centre, area);
    const uint64_t record = area[0];
    const engine::NearbyNumbers& layout = engine_build::buildTable()->nearby;
    if (!guard::isReadableRange(record, layout.listHeaderSize)) return false;
    uint64_t count = 0;
    if (!guard::read(reinterpret_cast<const void*>(record + layout.listCount), &count, sizeof count)) return false;
    if (count > kMostEntries) return false;
    const uint64_t bytes = count * sizeof(Entity);
    if (!guard::isReadableRange(record + layout.listEntries, bytes)) return false;
    entries->assign(count, Entity{});
    return guard::read(reinterpret_cast<const void*>(record + layout.listEntries), entries->data(), bytes);
}

bool contains(const std::vector<Entity>& list, const Entity& entity) {
    return std::find(list.begin(), list.end(), entity) != list.end();
}

bool hasRoom(const std::vector<Entity>& result, int max) { return static_cast<int>(result.size()) < max; }

// What gathering around the player accepts: not the excluded entity, once, existing, of the kind and
// within the radius.
struct Gathering {
    Entity excluded;
    Vec3 centre;
    float radius = 0;
    int max = 0;
    bool peds = true;
    std::vector<Entity> result;
    // Each taken entity's distance from the centre, read once when it was taken: a sort that asked
    // the game for both positions at every comparison would cost a native call per look.
    std::vector<float> distances;
};

void offer(Gathering& gathering, const Entity& candidate) {
    if (!hasRoom(gathering.result, gathering.max) || entities::sameEntity(candidate, gathering.excluded) ||
        contains(gathering.result, candidate))
        return;
    if (gathering.peds) {
        if (!entities::isPed(candidate) || natives::ped::pedIsPlayer(candidate)) return;
    } else if (!entities::entityExists(candidate) || !natives::entity::entityIsAVehicle(candidate)) {
        return;
    }
    const float away = entities::distance(natives::entity::entityPosition(candidate), gathering.centre);
    if (away > gathering.radius) return;
    gathering.result.push_back(candidate);
    gathering.distances.push_back(away);
}

// Offers every entry of the game's list around the player; false when no list could be had.
bool gatherFromList(Gathering& gathering, const Entity& player) {
    std::vector<Entity> entries;
    if (!readList(gathering.peds ? kPedList : kVehicleList, player, &entries)) return false;
    for (const Entity& entry : entries) {
        if (entities::entityIsSet(entry)) offer(gathering, entry);
    }
    return true;
}

Entity probe(const Vec3& point, float reach, bool peds) {
    if (!peds) return natives::vehicle::closestVehicle(point, reach);
    Entity found;
    return natives::ped::closestPed(point, reach, &found) ? found : Entity{};
}

// The nine probes: the centre, then the ring, until the result is full.
void gatherByProbes(Gathering& gathering) {
    for (int i = kFirstProbe; i <= kLastProbe && hasRoom(gathering.result, gathering.max); ++i) {
        Vec3 point = gathering.centre;
        if (i != kFirstProbe) {
            point.x += std::cos(i * kProbeStep) * kProbeRing * gathering.radius;
            point.y += std::sin(i * kProbeStep) * kProbeRing * gathering.radius;
        }
        const Entity found = probe(point, kProbeReach * gathering.radius, gathering.peds);
        if (!gathering.peds || entities::entityIsSet(found)) offer(gathering, found);
    }
}

Gathering gatherAroundPlayer(const Entity& player, float radius, int max, bool peds) {
    Gathering gathering;
    if (!entities::entityIsSet(player)) return gathering;
    gathering.excluded = peds ? player : entities::playerVehicle();
    gathering.centre = natives::entity::entityPosition(player);
    gathering.radius = radius;
    gathering.max = max;
    gathering.peds = peds;
    if (!gatherFromList(gathering, player)) gatherByProbes(gathering);
    return gathering;
}

// The entries of the game's list around an existing centre that the test takes, in list order.
template <typename Takes>
std::vector<Entity> listAround(const NearbyList& list, const Entity& centre, int max, Takes takes) {
    std::vector<Entity> result;
    std::vector<Entity> entries;
    if (!entities::entityExists(centre) || !readList(list, centre, &entries)) return result;
    for (const Entity& entry : entries) {
        if (entities::entityIsSet(entry) && hasRoom(result, max) && takes(entry)) result.push_back(entry);
    }
    return result;
}

Vec3 lookDirection(const Vec3& rotation, float scale) {
    const float pitch = rotation.x * scale, yaw = rotation.z * scale;
    return entities::makeVec3(-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch));
}

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 minus(const Vec3& a, const Vec3& b) { return entities::makeVec3(a.x - b.x, a.y - b.y, a.z - b.z); }

bool onScreen(float value) { return value >= 0.0f && value <= 1.0f; }

// The game's own projection: true with *x and *y set when it answered with a point on the screen.
bool projectByGame(const Vec3& point, float* x, float* y) {
    float fx = 0, fy = 0;
    if (!natives::camera::screenCoordFromWorldCoord(point, &fx, &fy)) return false;
    if (!onScreen(fx) || !onScreen(fy)) return false;
    *x = fx;
    *y = fy;
    return true;
}

// Projects through the rendered camera; the field of view is always degrees.
bool projectByCamera(const Vec3& point, float* x, float* y) {
    const Vec3 cam = natives::camera::renderedCameraPosition();
    const Vec3 rot = natives::camera::renderedCameraRotation();
    float fov = natives::camera::renderedCameraFov();
    if (!(fov > kNarrowestFov && fov < kWidestFov)) fov = kFallbackFov;
    const float scale = state.units == kRadians ? 1.0f : kRadiansPerDegree;
    const float yaw = rot.z * scale;
    const Vec3 f = lookDirection(rot, scale);
    const Vec3 r = entities::makeVec3(std::cos(yaw), std::sin(yaw), 0.0f);
    const Vec3 u = entities::makeVec3(std::sin(yaw) * f.z, -std::cos(yaw) * f.z, std::cos(yaw) * f.y - std::sin(yaw) * f.x);
    const Vec3 d = minus(point, cam);
    const float depth = dot(f, d);
    if (depth < kNearestDepth) return false;
    const float t = std::tan(fov * 0.5f * kRadiansPerDegree) * depth;
    *x = dot(r, d) / (state.screenAspect * t) * 0.5f + 0.5f;
    *y = 0.5f - dot(u, d) / t * 0.5f;
    return onScreen(*x) && onScreen(*y);
}

}  // namespace

namespace nearby {

std::vector<Entity> nearbyPeds(float radius, int max) { return nearbyPeds(natives::player::playerPed(), radius, max); }

std::vector<Entity> nearbyPeds(const Entity& player, float radius, int max) {
    const Gathering gathering = gatherAroundPlayer(player, radius, max, true);
    std::vector<size_t> order(gathering.result.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return gathering.distances[a] < gathering.distances[b]; });
    std::vector<Entity> nearest;
    nearest.reserve(order.size());
    for (size_t i : order) nearest.push_back(gathering.result[i]);
    return nearest;
}

std::vector<Entity> nearbyVehicles(float radius, int max) {
    return gatherAroundPlayer(natives::player::playerPed(), radius, max, false).result;
}

std::vector<Entity> pedsAroundEntity(const Entity& centre, int max) {
    const Entity player = natives::player::playerPed();
    return listAround(kPedList, centre, max, [&](const Entity& entry) {
        return !entities::sameEntity(entry, player) && !entities::sameEntity(entry, centre) && entities::isPed(entry) &&
               !natives::ped::pedIsPlayer(entry);
    });
}

std::vector<Entity> vehiclesAroundEntity(const Entity& centre, int max) {
    const Entity own = entities::playerVehicle();
    return listAround(kVehicleList, centre, max, [&](const Entity& entry) {
        return !entities::sameEntity(entry, own) && entities::entityExists(entry) && natives::entity::entityIsAVehicle(entry);
    });
}

bool worldToScreen(const Vec3& point, float* x, float* y) {
    if (natives::hasNative(natives::camera::kGetScreenCoordFromWorldCoord) &&
        state.projectionFailures < kProjectionFailuresAllowed) {
        if (projectByGame(point, x, y)) {
            state.projectionWorked = true;
            return true;
        }
        if (state.projectionWorked) return false;
        ++state.projectionFailures;
    }
    return projectByCamera(point, x, y);
}

void setScreenAspect(float widthOverHeight) { state.screenAspect = widthOverHeight; }

void learnRotationUnits(const Entity& player) {
    if (state.units != kUndecided || !natives::camera::gameplayCameraSettled()) return;
    if (!entities::entityIsSet(player)) return;
    const Vec3 cam = natives::camera::gameplayCameraPosition();
    const Vec3 rot = natives::camera::gameplayCameraRotation();
    Vec3 head = natives::entity::entityPosition(player);
    head.z += kHeadHeight;
    const Vec3 d = minus(head, cam);
    const float length = std::sqrt(dot(d, d));
    const Vec3 toHead = length > kShortestLook ? entities::makeVec3(d.x / length, d.y / length, d.z / length) : entities::makeVec3(0, 1, 0);
    const float g = dot(lookDirection(rot, kRadiansPerDegree), toHead);
    const float r = dot(lookDirection(rot, 1.0f), toHead);
    if (std::fabs(g - r) < kVoteSpread) return;
    if (g > kVoteAim && g > r) ++state.degreeVotes;
    if (r > kVoteAim && r > g) ++state.radianVotes;
    if (state.degreeVotes >= kVotesNeeded && state.degreeVotes > kVoteMargin * state.radianVotes) {
        state.units = kDegrees;
        util::log("camera rotations are degrees");
    } else if (state.radianVotes >= kVotesNeeded && state.radianVotes > kVoteMargin * state.degreeVotes) {
        state.units = kRadians;
        util::log("camera rotations are radians");
    }
}

bool rotationsInDegrees() { return state.units != kRadians; }

Vec3 rotationToDirection(const Vec3& rotation) {
    return lookDirection(rotation, rotationsInDegrees() ? kRadiansPerDegree : 1.0f);
}

void trackAim(double now, const Entity& player) {
    const Entity target = entities::playerAimTarget();
    if (!entities::entityIsSet(target) || !entities::isPed(target) || entities::sameEntity(target, player) || natives::entity::entityIsDead(target) ||
        game::isGuard(target))
        return;
    state.lastAimed = target;
    state.lastAimedAt = now;
}

Entity aimedPed(double maxAgeSeconds) {
    const Entity target = entities::playerAimTarget();
    if (entities::entityIsSet(target) && entities::isPed(target) && !game::isGuard(target)) return target;
    if (entities::entityIsSet(state.lastAimed) && util::nowSeconds() - state.lastAimedAt <= maxAgeSeconds &&
        entities::entityExists(state.lastAimed) && !natives::entity::entityIsDead(state.lastAimed))
        return state.lastAimed;
    return Entity{};
}

void resetNearbyState() { state = State{}; }

}  // namespace nearby
