// The ground field: the flat ground everywhere, and areas over it whose ground streams in some frames
// after it is first asked for, lies at its own height (a deck may span lower ground), may carry water,
// and may give way under what stands on it; and the road nodes laid over it (the rules are in sim.h,
// "the ground field").
#include <cmath>
#include <vector>

#include "internal.h"

namespace {

// How fast something sinks through ground that doesn't hold.
constexpr float kSinkSpeed = 15.0f;
// How far below its area's ground a sinking body stops: well past any floor a caller watches.
constexpr float kSinkDepth = 200.0f;
// How far from the point the road node native looks for a node: the streamed area around it, well
// past the distances its callers judge a node by.
constexpr float kRoadNodeReach = 500.0f;

struct Area {
    SimGroundArea shape{};
    bool streaming = false;
    uint64_t streamStart = 0;
    bool deck = false;
    float lowerHeight = 0;  // the ground under a deck
};

struct RoadNode {
    Vec3 position;
    float heading;
};

std::vector<Area> areas;
std::vector<RoadNode> roadNodes;

// The area that decides the ground at x, y: the last added over it, null for the flat ground.
Area* areaAt(float x, float y) {
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        const float dx = x - it->shape.x;
        const float dy = y - it->shape.y;
        if (dx * dx + dy * dy <= it->shape.radius * it->shape.radius) return &*it;
    }
    return nullptr;
}

void beginStreaming(Area& area) {
    if (area.streaming) return;
    area.streaming = true;
    area.streamStart = scripts::frameIndex();
}

bool streamed(const Area& area) {
    return area.streaming && area.shape.streamFrames >= 0 &&
           scripts::frameIndex() >= area.streamStart + static_cast<uint64_t>(area.shape.streamFrames);
}

}  // namespace

namespace terrain {

bool probe(float x, float y, float from, float* height) {
    const Area* area = areaAt(x, y);
    if (!area) {
        *height = world::groundHeight();
        return !(*height > from);
    }
    if (!streamed(*area)) return false;
    *height = area->shape.height;
    if (area->deck && *height > from) *height = area->lowerHeight;
    return !(*height > from);
}

void requestCollision(float x, float y) {
    if (Area* area = areaAt(x, y)) beginStreaming(*area);
}

bool collisionLoaded(float x, float y) {
    const Area* area = areaAt(x, y);
    return !area || (streamed(*area) && area->shape.reportsCollision);
}

bool water(float x, float y, float* surface) {
    const Area* area = areaAt(x, y);
    if (!area || !area->shape.water) return false;
    *surface = area->shape.waterSurface;
    return true;
}

void step(float seconds) {
    if (const world::Body* body = world::find(world::player())) {
        const Vec3 at = world::positionOf(*body);
        if (Area* area = areaAt(at.x, at.y)) beginStreaming(*area);
    }
    for (const Entity& entity : world::liveEntities()) {
        world::Body* body = world::find(entity);
        if (!body || body->vitals.frozen || body->motion.kinematic || world::vehicleOf(entity) != Entity{}) continue;
        const Area* area = areaAt(body->position.x, body->position.y);
        if (!area || area->shape.holds) continue;
        body->position.z = std::fmax(body->position.z - kSinkSpeed * seconds, area->shape.height - kSinkDepth);
    }
}

bool nearestRoadNode(const Vec3& point, Vec3* position, float* heading) {
    const RoadNode* nearest = nullptr;
    float nearestDistance = kRoadNodeReach;
    for (const RoadNode& node : roadNodes) {
        const float away = std::hypot(node.position.x - point.x, node.position.y - point.y, node.position.z - point.z);
        if (away > nearestDistance) continue;
        nearest = &node;
        nearestDistance = away;
    }
    if (!nearest) return false;
    *position = nearest->position;
    *heading = nearest->heading;
    return true;
}

void reset() {
    areas.clear();
    roadNodes.clear();
}

}  // namespace terrain

SIM_API int sim_addGroundArea(const SimGroundArea* area) {
    if (!area) return 0;
    areas.push_back(Area{*area, false, 0});
    return static_cast<int>(areas.size());
}

SIM_API int sim_setGroundArea(int id, const SimGroundArea* area) {
    if (!area || id < 1 || id > static_cast<int>(areas.size())) return 0;
    areas[static_cast<size_t>(id - 1)].shape = *area;
    return 1;
}

SIM_API int sim_setGroundAreaDeck(int id, float lowerHeight) {
    if (id < 1 || id > static_cast<int>(areas.size())) return 0;
    Area& area = areas[static_cast<size_t>(id - 1)];
    area.deck = true;
    area.lowerHeight = lowerHeight;
    return 1;
}

SIM_API void sim_addRoadNode(const Vec3* position, float heading) {
    if (position) roadNodes.push_back(RoadNode{Vec3{position->x, position->y, position->z, 0.0f}, heading});
}

SIM_API void sim_clearRoadNodes() { roadNodes.clear(); }
