/*
 * Wraps the game's natives in helpers that answer questions about entities, seats and models, seat
 * or move peds, and load models. Many of them turn away null entities through entityIsSet or
 * entityExists, and zero model keys through askModel, before a native is reached. No state is kept
 * between calls, and requestModel yields through scriptWait between its checks.
 */
#include "game/entities.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "core/hash.h"
#include "core/ririvode.h"
#include "game/natives/misc.h"
#include "game/natives/streaming.h"
#include "game/natives/vehicle.h"
#include "game/natives/weapon.h"

namespace {

constexpr int kLastSeat = 15;
// The ground probe starts this high and looks down.
constexpr float kProbeHeight = 1000.0f;
constexpr int kModelWaitMs = 50;
// The float exponent's bits: all ones is infinite or not a number.
constexpr uint32_t kExponentBits = 0x7F800000;

// By loadout index.
constexpr const char* kLoadouts[] = {"LOADOUT_CHEAT_BASIC_WEAPONS", "LOADOUT_CHEAT_GUNSLINGER_WEAPONS",
                                     "LOADOUT_CHEAT_HEAVY_WEAPONS", "LOADOUT_CHEAT_STEALTH_WEAPONS"};

// A model question answered by the game; key 0 answers false without a call.
bool askModel(bool (*question)(ModelKey), ModelKey key) { return key && question(key); }

}  // namespace

namespace entities {

bool entityExists(const Entity& entity) { return entityIsSet(entity) && natives::entity::doesEntityExist(entity); }

bool entityIsSet(const Entity& entity) { return entity.w0 != 0 || entity.w1 != 0; }

bool sameEntity(const Entity& a, const Entity& b) { return a == b; }

ModelKey entityModel(const Entity& entity) { return entityIsSet(entity) ? natives::entity::entityModelKey(entity) : 0; }

bool groundZ(Vec3 position, float* z) {
    position.z = kProbeHeight;
    // The native writes to this local, so *z stays untouched when nothing is found. position is a
    // copy, so raising its z doesn't reach the caller.
    float height = 0;
    if (!natives::misc::groundZFor(position, &height)) return false;
    *z = height;
    // Tested on the bits: infinity is 0x7F800000 and masks to the full exponent, so it answers
    // false, while 1000.0f is 0x447A0000 and masks to 0x44000000, so it answers true.
    return (std::bit_cast<uint32_t>(height) & kExponentBits) != kExponentBits;
}

bool isPed(const Entity& entity) { return entityExists(entity) && natives::entity::entityIsAPed(entity); }

void rememberTouched(std::vector<Entity>& touched, const Entity& entity) {
    // A repeat returns before the size test, so it neither pushes out another entity nor becomes
    // newer itself. With eight held, a ninth new one drops the first.
    if (!entityIsSet(entity) || std::find(touched.begin(), touched.end(), entity) != touched.end()) return;
    if (touched.size() >= kMostTouched) touched.erase(touched.begin());
    touched.push_back(entity);
}

Entity playerVehicle() { return natives::ped::pedVehicle(natives::player::playerPed()); }

Entity playerVehicleOrPed() {
    const Entity vehicle = playerVehicle();
    return entityIsSet(vehicle) ? vehicle : natives::player::playerPed();
}

bool playerIsDriver() {
    const Entity player = natives::player::playerPed();
    if (natives::ped::pedInAnyVehicle(player, 0, 0, 0) == 0) return false;
    const Entity vehicle = natives::ped::pedVehicle(player);
    if (!entityExists(vehicle)) return false;
    // Asks who sits in the driver seat, so a passenger gets false.
    return sameEntity(natives::vehicle::pedInVehicleSeat(vehicle, entities::kDriverSeat), player);
}

int seatOfPed(const Entity& vehicle, const Entity& ped) {
    if (!entityExists(vehicle)) return entities::kNoSeat;
    for (int seat = entities::kDriverSeat; seat <= kLastSeat; ++seat)
        if (sameEntity(natives::vehicle::pedInVehicleSeat(vehicle, seat), ped)) return seat;
    return entities::kNoSeat;
}

void placePed(const Entity& ped, const Vec3& position, float heading, const Entity& vehicle, int seat) {
    // kNoSeat (-2) falls through to the position, so an answer of seatOfPed can be passed in as it
    // is. When the ped is seated, position and heading go unused.
    if (seat >= entities::kDriverSeat && entityExists(vehicle)) {
        natives::ped::setPedIntoVehicle(ped, vehicle, seat);
        return;
    }
    natives::entity::setEntityPosition(ped, position);
    natives::entity::setEntityHeading(ped, heading);
}

Entity playerAimTarget() {
    Entity target;
    // target counts only when the native answers true; otherwise a fresh null entity is returned,
    // whatever target holds.
    return natives::player::playerAimedEntity(natives::player::playerIndex(), &target) ? target : Entity{};
}

void makeVisible(const Entity& entity) {
    if (entityIsSet(entity)) natives::entity::setEntityVisible(entity, 1);
}

void giveCheatLoadout(const Entity& ped, int index) {
    // Compared as unsigned, so a negative index is out of range too.
    if (static_cast<unsigned>(index) >= std::size(kLoadouts) || !entityExists(ped)) return;
    natives::weapon::giveWeaponCollectionToPed(ped, util::joaat(kLoadouts[index]), util::joaat("loadout"));
}

// Each pass checks, waits and asks again: a timeoutMs of 120 gives passes at 0, 50 and 100, so the
// wait is rounded up to 150 ms.
bool requestModel(ModelKey key, int timeoutMs) {
    if (!key) return false;
    natives::streaming::requestModelLoad(key);
    // The time is counted, not measured: each pass adds its 50 ms whatever the frames took.
    for (int spent = 0; spent < timeoutMs; spent += kModelWaitMs) {
        if (natives::streaming::modelIsLoaded(key)) return true;
        scriptWait(kModelWaitMs);
        natives::streaming::requestModelLoad(key);
    }
    // Catches a load that finished during the last wait; with a timeoutMs of 0 or less the loop is
    // skipped and this is the only check.
    return natives::streaming::modelIsLoaded(key);
}

void releaseModel(ModelKey key) {
    // requestModel doesn't release on a timeout, so a caller answered false still has its request
    // to release here.
    if (key) natives::streaming::releaseModelLoad(key);
}

bool isPedModel(ModelKey key) { return askModel(natives::streaming::modelIsAPed, key); }

bool isVehicleModel(ModelKey key) { return askModel(natives::streaming::modelIsAVehicle, key); }

bool isBoatModel(ModelKey key) { return askModel(natives::streaming::modelIsABoat, key); }

bool isModelValid(ModelKey key) { return askModel(natives::streaming::modelIsValid, key); }

Vec3 makeVec3(float x, float y, float z) { return Vec3{x, y, z, 0.0f}; }

float distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace entities
