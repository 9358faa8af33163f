/*
 * Finds a clear place to set down a new vehicle near the player. Every vehicle or person in the
 * way becomes a flat rotated box, and a candidate counts only if its own box keeps the margin from
 * all of them. findSpot first tries slots along nearby road nodes when that placement is chosen
 * and experimental features are on, then a grid around the player's vehicle, or around the player
 * on foot, where the ground under each cell decides how good it is. placementReport runs the same
 * search and describes the result as text.
 */
#include "vehicles/placement.h"

#include <cmath>

#include "core/globals.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"
#include "game/nearby.h"
#include "vehicles/spawn.h"

namespace {

namespace vn = natives::vehicle;

// Room kept around every box: a door can open and nobody is clipped.
constexpr float kMargin = 1.2f;
// Boxes further apart in height than this are on different levels (a bridge over a road).
constexpr float kLevelGap = 3.5f;

constexpr float kObstacleRadius = 60.0f;
// Limits only the search for nearby vehicles: the player's own vehicle and the spawned ones are
// added on top, whatever their distance.
constexpr int kMostNearby = 64;
// The box that keeps a new vehicle off a player on foot. kFootHalfSize is separate: it only sets
// where the grid around that player begins.
constexpr float kPedHalfSize = 0.6f;

// On foot the player counts as a small box whose origin stands this far above the ground.
constexpr float kFootHalfSize = 0.5f;
constexpr float kFootOriginHeight = 1.0f;
// The ground under the reference is believed when it lies at most this far above its origin and less
// than this far below where its base should be.
constexpr float kReferenceGroundAbove = 0.5f;
constexpr float kReferenceGroundBelow = 3.0f;
// A candidate's ground further than this from the reference's is a deck above or a drop below.
constexpr float kGroundStep = 2.5f;
// Set down a little above the ground, so the wheels settle instead of starting inside it.
constexpr float kDropHeight = 0.35f;

// The gaps of the Beside You grid on top of the margin: in front and behind, between columns and beside.
constexpr float kLengthGap = 0.8f;
constexpr float kWidthGap = 0.6f;
constexpr int kRowLength = 7;
constexpr int kFurtherRows = 2;
// Rows take their columns from the front of kColumns, so the shorter row behind uses 0, 1, -1, 2
// and -2. No row length may exceed kRowLength.
constexpr int kBehindLength = 5;
// The columns of a row, in the order tried: straight on, then out to each side in turn.
constexpr int kColumns[kRowLength] = {0, 1, -1, 2, -2, 3, -3};

// The road: how far ahead the nodes are asked for, nearest to the spawn first.
constexpr float kProbeDistances[] = {8.0f, 18.0f, 0.0f, 30.0f};
constexpr int32_t kRoadNodeKind = 1;
constexpr float kRoadNodeSearch = 3.0f;
constexpr int32_t kRoadNodeFlags = 0;
constexpr float kFarthestNode = 40.0f;
constexpr float kNodeLevels = 8.0f;
// Probes a few metres apart can return the same node, and its slots would then be listed twice.
constexpr float kSameNode = 3.0f;
// A heading beyond a full turn in radians can only be degrees.
constexpr float kMostRadians = 6.3f;
constexpr float kRadiansPerDegree = 0.0174533f;
constexpr float kRoadSlotGap = 0.5f;
constexpr float kRoadGroundNear = 2.0f;

constexpr const char* kDefaultReportModel = "cheetah2";

// A flat vector in the ground plane: a unit direction when it comes from a heading, a plain
// difference between two centres in overlaps.
struct Axis {
    float x;
    float y;
};

// Headings are radians, counterclockwise from +y: 0 faces +y with +x on the right, and a quarter
// turn (1.571) faces -x.
Axis forwardOf(float heading) { return Axis{-std::sin(heading), std::cos(heading)}; }
Axis rightOf(float heading) { return Axis{std::cos(heading), std::sin(heading)}; }
float dot(const Axis& a, const Axis& b) { return a.x * b.x + a.y * b.y; }

float flatDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// z is the height of the vehicle's origin, not of the ground. Boxes to be compared must all use
// it, since overlaps tells levels apart by the difference.
placement::Footprint footprintOf(float x, float y, float z, float heading, const model_dimensions::ModelDimensions& size) {
    return placement::Footprint{x, y, z, heading, size.halfLength, size.halfWidth};
}

bool clearOfAll(const placement::Footprint& box, const std::vector<placement::Footprint>& obstacles) {
    for (const placement::Footprint& obstacle : obstacles)
        if (placement::overlaps(box, obstacle, kMargin)) return false;
    return true;
}

bool contains(const std::vector<Entity>& list, const Entity& entity) {
    for (const Entity& other : list)
        if (entities::sameEntity(other, entity)) return true;
    return false;
}

// The road node nearest the point as the game gives it, its heading in radians; false when none.
bool roadNodeNear(const Vec3& point, Vec3* node, float* heading) {
    if (!vn::closestRoadNode(point, node, heading)) return false;
    // 90 becomes about 1.571, while a heading of 1.571 is left as it is.
    if (std::fabs(*heading) > kMostRadians) *heading *= kRadiansPerDegree;
    return true;
}

// Accepts a node only near the player in distance and height and away from those already taken.
// The finite check must come first: a NaN fails every comparison below and would pass as usable.
bool usableNode(const Vec3& node, float heading, const Vec3& from, const std::vector<Vec3>& taken) {
    if (!std::isfinite(node.x) || !std::isfinite(node.y) || !std::isfinite(node.z) || !std::isfinite(heading))
        return false;
    if (flatDistance(node, from) > kFarthestNode || std::fabs(node.z - from.z) > kNodeLevels) return false;
    for (const Vec3& other : taken)
        if (flatDistance(node, other) <= kSameNode) return false;
    return true;
}

// On the Road: the first road spot clear of every obstacle, logged; false when there is none.
bool roadSpot(const Vec3& from, float heading, const model_dimensions::ModelDimensions& newModel,
              const std::vector<placement::Footprint>& obstacles, placement::Spot& out) {
    for (const placement::Spot& spot : placement::roadSpots(from, heading, newModel)) {
        // Tested at the height the vehicle comes to rest, without the drop height, so that it
        // compares with the origins of standing vehicles.
        const placement::Footprint box = footprintOf(spot.position.x, spot.position.y,
                                                    spot.groundZ + newModel.originHeight, spot.heading, newModel);
        if (!clearOfAll(box, obstacles)) continue;
        out = spot;
        util::log("spawn: on the road, %.1f m from you", static_cast<double>(flatDistance(spot.position, from)));
        return true;
    }
    util::log("spawn: no clear road slot nearby (or no road node from the game): placing it beside you");
    return false;
}

}  // namespace

namespace placement {

// Boxes for all that a new vehicle must not touch. The three sources can name the same vehicle, so
// each is taken once, and one that no longer exists is skipped before its position is read.
std::vector<Footprint> collectObstacles() {
    std::vector<Entity> candidates = nearby::nearbyVehicles(kObstacleRadius, kMostNearby);
    const Entity own = entities::playerVehicle();
    if (entities::entityIsSet(own)) candidates.push_back(own);
    for (const Entity& spawned : spawn::spawnedList()) candidates.push_back(spawned);
    std::vector<Entity> seen;
    std::vector<Footprint> boxes;
    for (const Entity& vehicle : candidates) {
        if (contains(seen, vehicle)) continue;
        seen.push_back(vehicle);
        if (!entities::entityExists(vehicle)) continue;
        const Vec3 at = natives::entity::entityPosition(vehicle);
        boxes.push_back(footprintOf(at.x, at.y, at.z, natives::entity::entityHeading(vehicle),
                                    model_dimensions::modelDimensions(entities::entityModel(vehicle))));
    }
    const Entity player = natives::player::playerPed();
    // A seated player is already covered by the vehicle's box, so the small box is added only on
    // foot.
    if (!entities::entityIsSet(own) && entities::entityExists(player)) {
        const Vec3 at = natives::entity::entityPosition(player);
        boxes.push_back(Footprint{at.x, at.y, at.z, 0.0f, kPedHalfSize, kPedHalfSize});
    }
    return boxes;
}

bool overlaps(const Footprint& a, const Footprint& b, float margin) {
    if (std::fabs(a.z - b.z) > kLevelGap) return false;
    const Axis d{b.x - a.x, b.y - a.y};
    const float reach = std::hypot(b.halfLength, b.halfWidth) + std::hypot(a.halfLength, a.halfWidth) + margin;
    // Cheap way out before the axes: if even the circles around the boxes are further apart than
    // the margin, the boxes are too. Both sides are squared to save a root.
    if (dot(d, d) > reach * reach) return false;
    const Axis af = forwardOf(a.heading), ar = rightOf(a.heading);
    const Axis bf = forwardOf(b.heading), br = rightOf(b.heading);
    for (const Axis& n : {af, ar, bf, br}) {
        const float extent = std::fabs(dot(n, af)) * a.halfLength + std::fabs(dot(n, ar)) * a.halfWidth +
                             std::fabs(dot(n, bf)) * b.halfLength + std::fabs(dot(n, br)) * b.halfWidth + margin;
        if (std::fabs(dot(n, d)) > extent) return false;
    }
    return true;
}

// Slots in the order they should be tried: all seven of one node before the next, nodes in probe
// order. Empty when the game lacks the native or gives no usable node.
std::vector<Spot> roadSpots(Vec3 from, float heading, const model_dimensions::ModelDimensions& newModel) {
    std::vector<Spot> spots;
    if (!natives::hasNative(vn::kClosestRoadNode)) return spots;
    const Axis ahead = forwardOf(heading);
    std::vector<Vec3> nodes;
    std::vector<float> headings;
    for (float distance : kProbeDistances) {
        const Vec3 probe = entities::makeVec3(from.x + distance * ahead.x, from.y + distance * ahead.y, from.z);
        Vec3 node;
        float nodeHeading = 0;
        if (!roadNodeNear(probe, &node, &nodeHeading) || !usableNode(node, nodeHeading, from, nodes)) continue;
        nodes.push_back(node);
        headings.push_back(nodeHeading);
    }
    // Leaves consecutive slots just clear of each other: a half length of 2.4 gives 4.8 + 1.2 +
    // 0.5 = 6.5 m, so the slots lie at 0, 6.5, -6.5, 13 m and so on along the node's heading.
    const float spacing = 2.0f * newModel.halfLength + kMargin + kRoadSlotGap;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Axis along = forwardOf(headings[i]);
        for (int step : kColumns) {
            const Vec3 p = entities::makeVec3(nodes[i].x + step * spacing * along.x, nodes[i].y + step * spacing * along.y,
                                          nodes[i].z);
            float ground = 0;
            // Ground that isn't found, or is 2 m or more off the node, gives way to the node's own
            // height. The negated comparison also turns away a NaN.
            if (!entities::groundZ(p, &ground) || !(std::fabs(ground - nodes[i].z) < kRoadGroundNear)) ground = nodes[i].z;
            spots.push_back(Spot{entities::makeVec3(p.x, p.y, ground + newModel.originHeight + kDropHeight), headings[i],
                                 ground, 1});
        }
    }
    return spots;
}

// Offsets from the reference, lateral to its right and forward along its heading, best first. With
// both vehicles 2.4 by 1.0 in half sizes, the first row is 6.8 m ahead with columns 3.8 m apart,
// the pair beside stands at 3.8 m to each side, further rows at 13.6 and 20.4 m, and the last row
// 6.8 m behind.
std::vector<Offset> besideCandidates(float referenceHalfLength, float referenceHalfWidth,
                                     const model_dimensions::ModelDimensions& newModel, bool besideFirst) {
    const float hl = newModel.halfLength, hw = newModel.halfWidth;
    const float ahead = referenceHalfLength + hl + kMargin + kLengthGap;
    const float rowPitch = 2.0f * hl + kMargin + kLengthGap;
    // The pitch exceeds the width plus margin that overlaps asks for, so a vehicle parked in one
    // column doesn't block the next.
    const float column = 2.0f * hw + kMargin + kWidthGap;
    const float side = referenceHalfWidth + hw + kMargin + kWidthGap;
    const float behind = referenceHalfLength + hl + kMargin + kLengthGap;
    std::vector<Offset> offsets;
    const auto row = [&](float forward, int length) {
        for (int i = 0; i < length; ++i) offsets.push_back(Offset{kColumns[i] * column, forward});
    };
    const auto besidePair = [&] {
        offsets.push_back(Offset{side, 0.0f});
        offsets.push_back(Offset{-side, 0.0f});
    };
    if (besideFirst) besidePair();
    row(ahead, kRowLength);
    if (!besideFirst) besidePair();
    for (int further = 1; further <= kFurtherRows; ++further) row(ahead + further * rowPitch, kRowLength);
    row(-behind, kBehindLength);
    return offsets;
}

int groundGrade(bool found, float ground, float referenceGround, float* z) {
    *z = referenceGround;
    if (!found) return kGradeNoGround;
    if (ground > referenceGround + kGroundStep) return kGradeNone;
    if (ground <= referenceGround - kGroundStep) return kGradeDrop;
    *z = ground;
    return kGradeGround;
}

// On false, out is left untouched. Without a player ped there is nothing to place beside.
bool findSpot(const model_dimensions::ModelDimensions& newModel, bool besideFirst, Spot& out) {
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) return false;
    const Entity vehicle = entities::playerVehicle();
    const Entity reference = entities::entityIsSet(vehicle) ? vehicle : player;
    const Vec3 p = natives::entity::entityPosition(reference);
    const float h = natives::entity::entityHeading(reference);
    model_dimensions::ModelDimensions own{0, kFootHalfSize, kFootHalfSize, kFootOriginHeight};
    if (entities::entityIsSet(vehicle)) own = model_dimensions::modelDimensions(entities::entityModel(vehicle));

    // Where the base of the reference should be, kept when the ground reading can't be believed.
    // With an origin at 11.0 standing 1.0 high this is 10.0, and a reading is taken only above 7.0
    // and up to 11.5.
    float referenceGround = p.z - own.originHeight;
    float under = 0;
    if (entities::groundZ(p, &under) && under <= p.z + kReferenceGroundAbove &&
        under > referenceGround - kReferenceGroundBelow)
        referenceGround = under;

    const std::vector<Footprint> obstacles = collectObstacles();
    // When no road slot is clear, the search goes on with the grid below, using the same
    // obstacles.
    if (spawn::placement() == spawn::kOnTheRoad && globals::globals().experimental && roadSpot(p, h, newModel, obstacles, out))
        return true;

    const Axis right = rightOf(h), forward = forwardOf(h);
    int best = kGradeNone;
    for (const Offset& offset : besideCandidates(own.halfLength, own.halfWidth, newModel, besideFirst)) {
        const float x = p.x + offset.lateral * right.x + offset.forward * forward.x;
        const float y = p.y + offset.lateral * right.y + offset.forward * forward.y;
        float ground = 0, z = 0;
        const bool found = entities::groundZ(entities::makeVec3(x, y, p.z), &ground);
        const int grade = groundGrade(found, ground, referenceGround, &z);
        // Only a strictly better grade replaces the spot held, so among equals the earlier
        // candidate wins. Comparing grades first also saves the box tests for candidates that
        // couldn't win.
        if (grade >= best || !clearOfAll(footprintOf(x, y, z + newModel.originHeight, h, newModel), obstacles))
            continue;
        out = Spot{entities::makeVec3(x, y, z + newModel.originHeight + kDropHeight), h, z,
                   static_cast<uint8_t>(grade == kGradeGround ? 1 : 0)};
        best = grade;
        // No later candidate can beat real ground at the right height, so the search ends here;
        // lesser grades are held only as a fallback.
        if (grade == kGradeGround) break;
    }
    return best < kGradeNone;
}

// Changes nothing in the world. The search follows the current placement setting, so the spot may
// be a road slot.
std::string placementReport(const std::string& model) {
    std::string name = util::trim(model);
    if (name.empty()) name = kDefaultReportModel;
    const model_dimensions::ModelDimensions dims = model_dimensions::modelDimensions(models::typedKey(name));
    std::string text = util::formatPlain("vplace %s: %.2f x %.2f m", name.c_str(), 2.0 * dims.halfLength,
                                         2.0 * dims.halfWidth);
    const Vec3 p = natives::entity::entityPosition(entities::playerVehicleOrPed());
    Vec3 node{};
    float heading = 0;
    // This node is reported as the game gives it, without usableNode's limits, so roadSpots may
    // still refuse it.
    const bool found = natives::hasNative(vn::kClosestRoadNode) && roadNodeNear(p, &node, &heading);
    if (!found) {
        // A failed lookup may have written part of its results; the report then prints zeros.
        node = Vec3{};
        heading = 0;
    }
    text += util::formatPlain("; road node %s (%.1f, %.1f, %.1f) heading %.3f, %.1f m away", found ? "found" : "none",
                              static_cast<double>(node.x), static_cast<double>(node.y), static_cast<double>(node.z),
                              static_cast<double>(heading), found ? static_cast<double>(flatDistance(node, p)) : 0.0);
    text += util::formatPlain("; %zu obstacles", collectObstacles().size());
    Spot spot;
    if (findSpot(dims, false, spot)) {
        text += util::formatPlain("; spot (%.1f, %.1f, %.1f) heading %.3f, %.1f m from you",
                                  static_cast<double>(spot.position.x), static_cast<double>(spot.position.y),
                                  static_cast<double>(spot.position.z), static_cast<double>(spot.heading),
                                  static_cast<double>(flatDistance(spot.position, p)));
    } else {
        text += "; no clear spot";
    }
    return text;
}

}  // namespace placement
