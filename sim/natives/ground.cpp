// The ground and what lies on it: how high the ground lies under a point, the collision the game
// streams in around a point or an entity, and the water surface.
#include <cmath>

#include "internal.h"

namespace {

constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ULL;
constexpr uint64_t kRequestCollision = 0x9D5FCC36F5C8DF0EULL;
constexpr uint64_t kCollisionLoaded = 0xAD4630A3414E9FF6ULL;
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ULL;

// The start point as a vector, the address of a 16-byte area for the height and the address of a
// second area the sim leaves alone. The probe looks down from the start and finds the highest ground
// at or below it (under a deck above the start, the lower ground): ground that hasn't streamed in, or
// lies above the start, isn't found (answer 0, nothing written); otherwise the height goes into the
// first area's first 4 bytes and the answer is 1.
void groundZ(const uint64_t* args, int count, uint64_t* result) {
    const Vec3 start = natives::vectorAt(args, count, 0);
    float ground = 0;
    const bool found = terrain::probe(start.x, start.y, start.z, &ground);
    natives::answerThrough(args, count, 2, found, &ground, sizeof ground, result);
}

// The point as a vector: the ground around it begins to stream. Answers nothing.
void requestCollision(const uint64_t* args, int count, uint64_t*) {
    const Vec3 at = natives::vectorAt(args, count, 0);
    terrain::requestCollision(at.x, at.y);
}

// Entity: 1 when the collision around where it is has loaded.
void collisionLoaded(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return natives::answer32(result, 0);
    const Vec3 at = world::positionOf(*body);
    natives::answer32(result, terrain::collisionLoaded(at.x, at.y) ? 1 : 0);
}

// The point as a vector, then the address of a float: looking down from the point's z, water whose
// surface lies at or below it is found (answer 1, its height written); otherwise 0, nothing written.
void waterHeight(const uint64_t* args, int count, uint64_t* result) {
    const Vec3 from = natives::vectorAt(args, count, 0);
    float surface = 0;
    const bool found = terrain::water(from.x, from.y, &surface) && !(surface > from.z);
    natives::answerThrough(args, count, 2, found, &surface, sizeof surface, result);
}

}  // namespace

namespace natives {

void registerGround() {
    add(kGroundZ, 4, groundZ);
    add(kRequestCollision, 2, requestCollision);
    add(kCollisionLoaded, 2, collisionLoaded);
    add(kWaterHeight, 3, waterHeight);
}

}  // namespace natives
