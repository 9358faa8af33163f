// The game's driving tasks: a driver ped takes its vehicle to a point (a car by the roads, a boat, a
// helicopter that flies there or lands, a plane) or drives it around, at the speed the task asks;
// the driver's skill and aggressiveness, the task's speed and style changed while it runs, a
// vehicle's height above the ground, and a vehicle that rolls on at its speed once no task drives it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t kDriveToCoord = 0x9A6288581D5D55D0ULL;
constexpr uint64_t kDriveWander = 0x62CC82FFB7FEBD6AULL;
constexpr uint64_t kBoatMission = 0xED8319C0EA379FECULL;
constexpr uint64_t kHeliMission = 0x785D414B252FD61EULL;
constexpr uint64_t kPlaneMission = 0xAB17C477DC8FC32EULL;
constexpr uint64_t kDriveTaskSpeed = 0x82CE26F7A3647B42ULL;
constexpr uint64_t kDriveTaskStyle = 0x827750982531E41CULL;
constexpr uint64_t kDriverAbility = 0xFBD03A3C4E6A0057ULL;
constexpr uint64_t kDriverAggressiveness = 0x35EFB1C358CE09F7ULL;
constexpr uint64_t kBeforeMission = 0x3465D18749B305EBULL;
constexpr uint64_t kHeightAboveGround = 0x5F709C16F2C4A451ULL;

// The helicopter's landing mission and how it comes down: over the spot at the landing's speed, then
// straight down.
constexpr uint32_t kHeliLandMission = 20;
constexpr float kLandingSpeed = 10.0f;
constexpr float kDescentSpeed = 5.0f;

using driving::Driving;

// A live vehicle's record of the tasks that drove it, null for anything else.
Driving* vehicleRecord(Entity vehicle) {
    world::Body* body = world::find(vehicle);
    if (!body || body->type != SIM_VEHICLE) return nullptr;
    body->driving.driven = true;
    return &body->driving;
}

// The ped (words 0, 1) of a live ped, null otherwise.
Driving* pedDriver(const uint64_t* args, int count) {
    world::Body* body = natives::bodyAt(args, count, 0);
    return body && body->type == SIM_PED ? &body->driving : nullptr;
}

// A task for the ped and the vehicle of words 2, 3, toward the point (when the task has one).
void giveTask(const uint64_t* args, int count, int kind, const Vec3& target, float speed, uint32_t flags) {
    Driving* driver = pedDriver(args, count);
    const world::Body* car = natives::bodyAt(args, count, 2);
    if (!driver || !car || car->type != SIM_VEHICLE) return;
    driver->seen.task = kind;
    driver->seen.vehicle = natives::entityAt(args, count, 2);
    driver->seen.target = target;
    driver->seen.target.w = 0;
    driver->seen.speed = speed;
    driver->seen.flags = flags;
    vehicleRecord(driver->seen.vehicle);
}

// Ped, vehicle, {x, y}, z, speed, 1, 0, flags, 6.0, -1.0.
void driveToCoord(const uint64_t* args, int count, uint64_t*) {
    giveTask(args, count, SIM_DRIVE_TO_COORD, natives::vectorAt(args, count, 4), natives::floatAt(args, count, 6),
             natives::u32At(args, count, 9));
}

// Ped, vehicle, speed, flags, 0.
void driveWander(const uint64_t* args, int count, uint64_t*) {
    giveTask(args, count, SIM_DRIVE_WANDER, Vec3{}, natives::floatAt(args, count, 4), natives::u32At(args, count, 5));
}

// Ped, vehicle, two empty entities, {x, y}, z, mission, speed, flags, 6.0, 0.
void boatMission(const uint64_t* args, int count, uint64_t*) {
    giveTask(args, count, SIM_DRIVE_BOAT, natives::vectorAt(args, count, 8), natives::floatAt(args, count, 11),
             natives::u32At(args, count, 12));
}

// Ped, vehicle, two empty entities, {x, y}, z, mission, then the mission's words: flying there (4) the
// speed first; landing (20) comes down over the point.
void heliMission(const uint64_t* args, int count, uint64_t*) {
    const bool landing = natives::u32At(args, count, 10) == kHeliLandMission;
    giveTask(args, count, landing ? SIM_DRIVE_HELI_LAND : SIM_DRIVE_HELI, natives::vectorAt(args, count, 8),
             landing ? kLandingSpeed : natives::floatAt(args, count, 11), 0);
}

// Ped, vehicle, two empty entities, {x, y}, z, mission, speed, then the game's words.
void planeMission(const uint64_t* args, int count, uint64_t*) {
    giveTask(args, count, SIM_DRIVE_PLANE, natives::vectorAt(args, count, 8), natives::floatAt(args, count, 11), 0);
}

// Ped, speed: the running task's speed.
void driveTaskSpeed(const uint64_t* args, int count, uint64_t*) {
    if (Driving* driver = pedDriver(args, count)) driver->seen.speed = natives::floatAt(args, count, 2);
}

// Ped, flags: the running task's style.
void driveTaskStyle(const uint64_t* args, int count, uint64_t*) {
    if (Driving* driver = pedDriver(args, count)) driver->seen.flags = natives::u32At(args, count, 2);
}

void driverAbility(const uint64_t* args, int count, uint64_t*) {
    if (Driving* driver = pedDriver(args, count)) driver->seen.ability = natives::floatAt(args, count, 2);
}

void driverAggressiveness(const uint64_t* args, int count, uint64_t*) {
    if (Driving* driver = pedDriver(args, count)) driver->seen.aggressiveness = natives::floatAt(args, count, 2);
}

// Vehicle, 1, 1, 0.
void beforeMission(const uint64_t* args, int count, uint64_t*) {
    if (Driving* record = vehicleRecord(natives::entityAt(args, count, 0))) ++record->prepared;
}

float groundUnder(const Vec3& at) {
    float ground = 0;
    return terrain::probe(at.x, at.y, at.z, &ground) ? ground : world::groundHeight();
}

// Entity, 1: metres from it down to the ground under it.
void heightAboveGround(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (!body) return;
    const Vec3 at = world::positionOf(*body);
    natives::answer32(result, natives::bitsOf(at.z - groundUnder(at)));
}

void faceTowards(world::Body& car, float dx, float dy) {
    if (dx != 0.0f || dy != 0.0f) car.heading = std::atan2(-dx, dy);
}

// Moves the vehicle toward the point at the speed, in 3D or over x and y alone; true once it is there.
bool moveToward(world::Body& car, const Vec3& to, float speed, float seconds, bool flat) {
    const float dx = to.x - car.position.x;
    const float dy = to.y - car.position.y;
    const float dz = flat ? 0.0f : to.z - car.position.z;
    const float away = std::sqrt(dx * dx + dy * dy + dz * dz);
    faceTowards(car, dx, dy);
    const float reach = speed * seconds;
    if (away <= reach) {
        car.position.x = to.x;
        car.position.y = to.y;
        if (!flat) car.position.z = to.z;
        car.state.speed = 0.0f;
        return true;
    }
    car.position.x += dx / away * reach;
    car.position.y += dy / away * reach;
    car.position.z += dz / away * reach;
    car.state.speed = speed;
    return false;
}

void rollForward(world::Body& car, float distance) {
    car.position.x -= std::sin(car.heading) * distance;
    car.position.y += std::cos(car.heading) * distance;
}

// Over the spot, then straight down to the ground.
void land(world::Body& heli, const Vec3& spot, float seconds) {
    const Vec3 over{spot.x, spot.y, heli.position.z, 0.0f};
    if (!moveToward(heli, over, kLandingSpeed, seconds, true)) return;
    const float ground = groundUnder(heli.position);
    const float drop = std::min(kDescentSpeed * seconds, heli.position.z - ground);
    heli.position.z -= std::max(drop, 0.0f);
    heli.state.speed = drop > 0.0f ? kDescentSpeed : 0.0f;
}

void drive(const SimDriver& task, world::Body& car, float seconds) {
    switch (task.task) {
        case SIM_DRIVE_TO_COORD:
        case SIM_DRIVE_BOAT:
        case SIM_DRIVE_HELI:
            moveToward(car, task.target, task.speed, seconds, true);
            return;
        case SIM_DRIVE_PLANE:
            moveToward(car, task.target, task.speed, seconds, false);
            return;
        case SIM_DRIVE_HELI_LAND:
            land(car, task.target, seconds);
            return;
        case SIM_DRIVE_WANDER:
            rollForward(car, task.speed * seconds);
            car.state.speed = task.speed;
            return;
        default:
            return;
    }
}

}  // namespace

namespace driving {

void endTasks(Entity ped) {
    if (world::Body* body = world::find(ped)) body->driving.seen.task = SIM_DRIVE_NONE;
}

void step(float seconds) {
    std::vector<Entity> driven;
    world::forEachBody([&](Entity ped, world::Body& body) {
        SimDriver& task = body.driving.seen;
        if (task.task == SIM_DRIVE_NONE) return;
        // A task ends when its driver leaves the driver's seat of its vehicle.
        if (world::occupant(task.vehicle, world::kDriverSeat) != ped) {
            task.task = SIM_DRIVE_NONE;
            return;
        }
        world::Body* car = world::find(task.vehicle);
        driven.push_back(task.vehicle);
        if (car->driving.stalled) {
            car->state.speed = 0.0f;
            return;
        }
        drive(task, *car, seconds);
    });
    world::forEachBody([&](Entity vehicle, world::Body& car) {
        if (car.driving.driven && std::find(driven.begin(), driven.end(), vehicle) == driven.end())
            rollForward(car, car.state.speed * seconds);
    });
}

}  // namespace driving

namespace natives {

void registerDriving() {
    add(kDriveToCoord, 12, driveToCoord);
    add(kDriveWander, 7, driveWander);
    add(kBoatMission, 15, boatMission);
    add(kHeliMission, 21, heliMission);
    add(kPlaneMission, 19, planeMission);
    add(kDriveTaskSpeed, 3, driveTaskSpeed);
    add(kDriveTaskStyle, 3, driveTaskStyle);
    add(kDriverAbility, 3, driverAbility);
    add(kDriverAggressiveness, 3, driverAggressiveness);
    add(kBeforeMission, 5, beforeMission);
    add(kHeightAboveGround, 3, heightAboveGround);
}

}  // namespace natives

SIM_API int sim_driver(Entity ped, SimDriver* out) {
    const world::Body* body = world::find(ped);
    if (!body || body->type != SIM_PED) return 0;
    *out = body->driving.seen;
    return 1;
}

SIM_API int sim_setVehicleStalled(Entity vehicle, int stalled) {
    Driving* record = vehicleRecord(vehicle);
    if (!record) return 0;
    record->stalled = stalled != 0;
    return 1;
}

SIM_API int sim_vehiclePrepared(Entity vehicle) {
    const world::Body* body = world::find(vehicle);
    return body ? body->driving.prepared : 0;
}
