// The ground probe: how high the ground lies under a point.
#include "internal.h"

namespace {

constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ULL;

// The start point as a vector, the address of a 16-byte area for the height and the address of a
// second area the sim leaves alone. The probe looks down from the start: ground lying above it
// isn't found (answer 0, nothing written); otherwise the height goes into the first area's first
// 4 bytes and the answer is 1.
void groundZ(const uint64_t* args, int count, uint64_t* result) {
    const Vec3 start = natives::vectorAt(args, count, 0);
    const float ground = world::groundHeight();
    natives::answerThrough(args, count, 2, !(ground > start.z), &ground, sizeof ground, result);
}

}  // namespace

namespace natives {

void registerGround() { add(kGroundZ, 4, groundZ); }

}  // namespace natives
