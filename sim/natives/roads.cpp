// The road network: the native that gives the road node nearest a point, with its heading.
#include "internal.h"

namespace {

constexpr uint64_t kClosestRoadNode = 0x34DBCCABDC3002B3ULL;

// The point as a vector, the address of a 16-byte area for the node's position, the address of a
// float for its heading, then three words the game reads as the kind of node and the search's
// settings. The nearest node within reach: its position {x, y, z, 0} and heading written, answer 1;
// none: answer 0 and both areas left alone.
void closestRoadNode(const uint64_t* args, int count, uint64_t* result) {
    const Vec3 point = natives::vectorAt(args, count, 0);
    Vec3 position{};
    float heading = 0;
    const bool found = terrain::nearestRoadNode(point, &position, &heading);
    natives::answerThrough(args, count, 3, found, &heading, sizeof heading, result);
    natives::answerThrough(args, count, 2, found, &position, sizeof position, result);
}

}  // namespace

namespace natives {

void registerRoads() { add(kClosestRoadNode, 7, closestRoadNode); }

}  // namespace natives
