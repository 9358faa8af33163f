#include "peds/nearby_npcs.h"

#include <algorithm>
#include <cmath>

#include "game/entities.h"
#include "game/nearby.h"
#include "game/slots.h"
#include "game/story.h"

namespace {

constexpr int kMostPeds = 64;
constexpr float kPickReach = 10.0f;
// Nearer than this a ped is in front of the player whatever its direction: it stands on their toes.
constexpr float kAlwaysFaced = 0.5f;
// The cosine of about 35 degrees off straight ahead.
constexpr float kFacedCosine = 0.82f;
// An ahead point this near the player gives no direction to measure against.
constexpr float kNoDirection = 0.001f;

}  // namespace

namespace nearby_npcs {

std::vector<Entity> facedFirst(float radius) {
    std::vector<Entity> peds = nearby::nearbyPeds(radius, kMostPeds);
    const Entity player = natives::player::playerPed();
    if (peds.size() < 2 || !entities::entityExists(player)) return peds;
    const Vec3 at = natives::entity::entityPosition(player);
    const Vec3 ahead = natives::entity::offsetFromEntity(player, 0, 1.0f, 0);
    const float forwardX = ahead.x - at.x;
    const float forwardY = ahead.y - at.y;
    const float length = std::hypot(forwardX, forwardY);
    if (length < kNoDirection) return peds;
    std::ranges::stable_partition(peds, [&](const Entity& ped) {
        const Vec3 there = natives::entity::entityPosition(ped);
        const float dx = there.x - at.x;
        const float dy = there.y - at.y;
        const float dist = std::hypot(dx, dy);
        return dist < kAlwaysFaced || (dx * forwardX + dy * forwardY) / (dist * length) > kFacedCosine;
    });
    return peds;
}

Entity pedToCopy() {
    const Entity story = story::storyPed();
    for (const Entity& ped : facedFirst(kPickReach))
        if (!entities::sameEntity(ped, story) && !game::isGuard(ped) && !natives::ped::pedIsDeadOrDying(ped) &&
            natives::ped::pedIsHuman(ped))
            return ped;
    return Entity{};
}

}  // namespace nearby_npcs
