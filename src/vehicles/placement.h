#pragma once
// Vehicle placement: where a new vehicle can stand before it is created. A clear spot laid out like a
// car park around the player (or the player's vehicle), or, with On the Road, lined up on the nearest
// road from the game's road nodes; every candidate is a box on the ground that must not overlap the
// boxes of the vehicles around, sized by the model dimensions.
//
// Owns nothing: each call reads the world afresh.
// Uses the model dimensions (game/model_dimensions.h), nearby::nearbyVehicles, the player and entity
// helpers, entities::groundZ, the road node native, the spawner's list and Placement option
// (vehicles/spawn.h), the experimental setting and util::log.
// Runs on the two RiriVode scripts; the spawn job calls findSpot.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/model_dimensions.h"

namespace placement {

// A box standing on the ground. Forward is (-sin heading, cos heading), right (cos heading, sin heading).
struct Footprint {
    float x = 0;
    float y = 0;
    float z = 0;        // the height of the vehicle's origin
    float heading = 0;  // radians, as the game's heading native gives it
    float halfLength = 0;
    float halfWidth = 0;
};

// Where a new vehicle goes.
struct Spot {
    Vec3 position;        // the new vehicle's origin
    float heading = 0;    // radians
    float groundZ = 0;    // the ground height used
    uint8_t groundFound = 0;  // 1 when the ground was found at the spot itself
};

// A Beside You candidate in the reference's own frame: lateral along its right axis, forward along its
// forward axis, metres.
struct Offset {
    float lateral = 0;
    float forward = 0;
};

// How good the ground at a Beside You candidate is, best first; a candidate is taken only when its
// grade is better than the best taken so far, so kGradeNone also drops it.
constexpr int kGradeGround = 0;    // ground found near the reference's
constexpr int kGradeNoGround = 1;  // no ground found there: set at the reference's
constexpr int kGradeDrop = 2;      // ground far below (a cliff): set at the reference's
constexpr int kGradeNone = 3;      // ground far above (under a deck): never taken

// The boxes a new vehicle must keep clear of: the vehicles around, the player's, the spawner's own,
// and the player on foot.
std::vector<Footprint> collectObstacles();
// Whether two boxes overlap, with the margin kept between them.
bool overlaps(const Footprint& a, const Footprint& b, float margin);
// The spots lined up on the road nodes ahead of and around a point, nearest probe first.
std::vector<Spot> roadSpots(Vec3 from, float heading, const model_dimensions::ModelDimensions& newModel);
// The 28 Beside You candidates around a reference of those half sizes for a new model, in the order
// they are tried.
std::vector<Offset> besideCandidates(float referenceHalfLength, float referenceHalfWidth,
                                     const model_dimensions::ModelDimensions& newModel, bool besideFirst);
// The grade of a candidate's ground against the reference ground, with the height it would stand at.
int groundGrade(bool found, float ground, float referenceGround, float* z);
// A clear spot for a vehicle of that size; besideFirst tries the spots beside the reference first.
bool findSpot(const model_dimensions::ModelDimensions& newModel, bool besideFirst, Spot& out);
// The whole placement for one model as one line of text, for the diagnostics lab.
std::string placementReport(const std::string& model);

}  // namespace placement
