// Natives about what is around an entity and what the camera sees: the two list natives with the
// record they point their out-area at, the closest ped and vehicle probes, the player and vehicle
// tests, the gameplay and rendered camera, and the game's screen projection.
//
// The list record lives in pages the sim owns: three readable pages and a no-access page after them,
// so that a record can be made unreadable as a whole or from its entries on.
#include <cmath>

#include "internal.h"

namespace {

constexpr uint64_t kNearbyPeds = 0x8173B594DC070A03ULL;
constexpr uint64_t kNearbyVehicles = 0x05DEF27D30079634ULL;
constexpr uint64_t kClosestPed = 0x58807E9B3CC54789ULL;
constexpr uint64_t kClosestVehicle = 0xC9BAE7E4AD0BA2FCULL;
constexpr uint64_t kIsPedAPlayer = 0x73934974EDACB3CBULL;
constexpr uint64_t kIsEntityAVehicle = 0xA03313B33C26950BULL;
constexpr uint64_t kGameplayCameraPosition = 0xF467A691A6ACDFDFULL;
constexpr uint64_t kGameplayCameraRotation = 0xA7D6A859FDAD2D4AULL;
constexpr uint64_t kCameraSettled = 0xB7CB1BED799F158EULL;
constexpr uint64_t kRenderedCameraPosition = 0x13D4BE90ACAD1FDAULL;
constexpr uint64_t kRenderedCameraRotation = 0x7A22D9359FD97A42ULL;
constexpr uint64_t kRenderedCameraFov = 0xE1AF7095FB508868ULL;
constexpr uint64_t kScreenFromWorld = 0x3374F13934AF2850ULL;

// How far around its centre the game's list reaches.
constexpr float kListRange = 200.0f;
constexpr float kDefaultFov = 50.0f;
// Behind the player's starting spot, looking at its head.
constexpr Vec3 kDefaultCameraPosition{120.5f, -344.25f, 31.0f, 0.0f};
constexpr Vec3 kDefaultCameraRotation{-8.53f, 0.0f, 0.0f, 0.0f};

// The record of 16-byte entries: three readable pages; the header the product tests before it reads
// the count is 48 bytes.
natives::CountedRecord record{3, 48};
int recordLayout = SIM_RECORD_READABLE;
int64_t countShown = -1;
Vec3 cameraPosition = kDefaultCameraPosition;
Vec3 cameraRotation = kDefaultCameraRotation;  // degrees
float cameraFov = kDefaultFov;
bool rotationsInRadians = false;
bool cameraSettled = true;
int projects = SIM_PROJECT_NONE;
float projectedX = 0, projectedY = 0;

float distanceBetween(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Every live entity of the type other than the centre within the list's range, in slot order.
std::vector<Entity> around(Entity centre, int type) {
    std::vector<Entity> found;
    const world::Body* middle = world::find(centre);
    if (!middle) return found;
    for (const Entity entity : world::liveEntities()) {
        const world::Body* body = world::find(entity);
        if (entity != centre && body->type == type &&
            distanceBetween(world::positionOf(*body), world::positionOf(*middle)) <= kListRange)
            found.push_back(entity);
    }
    return found;
}

// Lays the record out as the layout asks and writes its address into the out-area at `at`.
void answerList(const uint64_t* args, int count, int at, int type) {
    auto* area = reinterpret_cast<uint64_t*>(natives::wordAt(args, count, at));
    if (!area) return;
    const std::vector<Entity> found = around(natives::entityAt(args, count, 0), type);
    const uint64_t shown = countShown >= 0 ? static_cast<uint64_t>(countShown) : found.size();
    if (const uint64_t address =
            natives::layOutCountedRecord(record, recordLayout, shown, found.data(), sizeof(Entity), found.size()))
        area[0] = address;
}

// Centre entity, the out-area's address, -1.
void nearbyPeds(const uint64_t* args, int count, uint64_t*) { answerList(args, count, 2, SIM_PED); }

// Centre entity, the out-area's address.
void nearbyVehicles(const uint64_t* args, int count, uint64_t*) { answerList(args, count, 2, SIM_VEHICLE); }

// The nearest live entity of the type within the radius of the point, the player left out; null
// when none.
Entity closest(const Vec3& point, float radius, int type) {
    Entity best;
    float bestDistance = radius;
    for (const Entity entity : world::liveEntities()) {
        const world::Body* body = world::find(entity);
        const float d = distanceBetween(world::positionOf(*body), point);
        if (entity != world::player() && body->type == type && d <= bestDistance) {
            best = entity;
            bestDistance = d;
        }
    }
    return best;
}

// Point, radius, 1, 1, the address of a 16-byte area, 0, 0, 0, 0: the ped written there and 1, or 0.
void closestPed(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = closest(natives::vectorAt(args, count, 0), natives::floatAt(args, count, 2), SIM_PED);
    natives::answerThrough(args, count, 5, ped != Entity{}, &ped, sizeof ped, result);
}

// Point, radius, 0, 70: the vehicle, null when none.
void closestVehicle(const uint64_t* args, int count, uint64_t* result) {
    natives::answerEntity(result,
                          closest(natives::vectorAt(args, count, 0), natives::floatAt(args, count, 2), SIM_VEHICLE));
}

void isPedAPlayer(const uint64_t* args, int count, uint64_t* result) {
    const Entity entity = natives::entityAt(args, count, 0);
    natives::answer32(result, entity != Entity{} && entity == world::player() ? 1 : 0);
}

void isEntityAVehicle(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    natives::answer32(result, body && body->type == SIM_VEHICLE ? 1 : 0);
}

void cameraAt(const uint64_t*, int, uint64_t* result) { natives::answerVector(result, cameraPosition); }

// The rendered camera is a script camera while the game renders one, else the game's own.
void renderedAt(const uint64_t*, int, uint64_t* result) {
    Vec3 position = cameraPosition;
    story::renderedScriptCamera(&position);
    natives::answerVector(result, position);
}

// Rotation order (2); the rotation in the units the game build uses.
void cameraTurn(const uint64_t*, int, uint64_t* result) {
    const float scale = rotationsInRadians ? world::kRadiansPerDegree : 1.0f;
    natives::answerVector(result, Vec3{cameraRotation.x * scale, cameraRotation.y * scale,
                                       cameraRotation.z * scale, 0.0f});
}

void settled(const uint64_t*, int, uint64_t* result) { natives::answer32(result, cameraSettled ? 1 : 0); }

void fov(const uint64_t*, int, uint64_t* result) { natives::answer32(result, natives::bitsOf(cameraFov)); }

// Point, the address of a 16-byte area for x, one for y: both written and 1 when it projects, else 0.
void screenFromWorld(const uint64_t* args, int count, uint64_t* result) {
    auto* x = reinterpret_cast<float*>(natives::wordAt(args, count, 2));
    auto* y = reinterpret_cast<float*>(natives::wordAt(args, count, 3));
    if (!x || !y || projects == SIM_PROJECT_NONE) {
        natives::answer32(result, 0);
        return;
    }
    if (projects == SIM_PROJECT_THROUGH_CAMERA) {
        natives::answer32(result, sim_projectPoint(natives::vectorAt(args, count, 0), x, y));
        return;
    }
    *x = projectedX;
    *y = projectedY;
    natives::answer32(result, 1);
}

}  // namespace

namespace natives {

void registerNearby() {
    add(kNearbyPeds, 4, nearbyPeds);
    add(kNearbyVehicles, 3, nearbyVehicles);
    add(kClosestPed, 10, closestPed);
    add(kClosestVehicle, 5, closestVehicle);
    add(kIsPedAPlayer, 2, isPedAPlayer);
    add(kIsEntityAVehicle, 2, isEntityAVehicle);
    add(kGameplayCameraPosition, 0, cameraAt);
    add(kGameplayCameraRotation, 1, cameraTurn);
    add(kCameraSettled, 0, settled);
    add(kRenderedCameraPosition, 0, renderedAt);
    add(kRenderedCameraRotation, 1, cameraTurn);
    add(kRenderedCameraFov, 0, fov);
    add(kScreenFromWorld, 4, screenFromWorld);
}

void resetNearby() {
    recordLayout = SIM_RECORD_READABLE;
    countShown = -1;
    cameraPosition = kDefaultCameraPosition;
    cameraRotation = kDefaultCameraRotation;
    cameraFov = kDefaultFov;
    rotationsInRadians = false;
    cameraSettled = true;
    projects = SIM_PROJECT_NONE;
    projectedX = projectedY = 0;
}

}  // namespace natives

SIM_API void sim_setNearbyRecord(int layout) { recordLayout = layout; }

SIM_API void sim_setNearbyCount(int64_t count) { countShown = count; }

SIM_API void sim_setCamera(const Vec3* position, const Vec3* rotationDegrees) {
    if (position) cameraPosition = *position;
    if (rotationDegrees) cameraRotation = *rotationDegrees;
}

SIM_API void sim_setCameraFov(float degrees) { cameraFov = degrees; }

SIM_API void sim_setCameraRadians(int radians) { rotationsInRadians = radians != 0; }

SIM_API void sim_setCameraSettled(int settledNow) { cameraSettled = settledNow != 0; }

SIM_API void sim_setScreenProjection(int projectsNow, float x, float y) {
    projects = projectsNow;
    projectedX = x;
    projectedY = y;
}

SIM_API int sim_projectPoint(Vec3 point, float* x, float* y) {
    return natives::projectThroughCamera(point, cameraPosition, cameraRotation, cameraFov, x, y) ? 1 : 0;
}
