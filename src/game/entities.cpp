#include "game/entities.h"

#include <cmath>
#include <iterator>

#include "core/hash.h"
#include "core/ririvode.h"
#include "game/natives.h"

namespace {

// The natives these helpers call, by hash; where the game's own name is known it is the name.
constexpr uint64_t kPlayerPed = 0x6471F11FF69D8A77ULL;
constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ULL;
constexpr uint64_t kEntityPosition = 0x6C660BB25792A0F9ULL;
constexpr uint64_t kEntityHeading = 0x91D0AAF83DCF226AULL;
constexpr uint64_t kEntityModel = 0x6DEF2C9A2589560CULL;
constexpr uint64_t kSetEntityPosition = 0xF9F5FD94F97BC258ULL;
constexpr uint64_t kSetEntityHeading = 0xBA3B9AE430D463F9ULL;
constexpr uint64_t kOffsetFromEntity = 0x4F1ED7B7E7660CD7ULL;
constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ULL;
constexpr uint64_t kIsEntityAPed = 0xD225B15A307E896EULL;
constexpr uint64_t kPedInAnyVehicle = 0xE2DA35F466854298ULL;
constexpr uint64_t kVehiclePedIsIn = 0xE5D157829F6B52FEULL;
constexpr uint64_t kSeatOccupant = 0x8F49AC9944BF22DDULL;
constexpr uint64_t SET_PED_INTO_VEHICLE = 0x61E3F9C208A4F29DULL;
constexpr uint64_t kPlayerIndex = 0x26A8372BB81C7A4FULL;
constexpr uint64_t kPlayerAimTarget = 0xF47CF152597E83EEULL;
constexpr uint64_t kSetEntityVisible = 0x37B27ED0E86B4B03ULL;
constexpr uint64_t GIVE_WEAPON_COLLECTION_TO_PED = 0x338DA2FB7665FB50ULL;
constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ULL;
constexpr uint64_t kModelLoaded = 0x622A2E49ED7C4747ULL;
constexpr uint64_t kReleaseModel = 0xD742B065B5269106ULL;
constexpr uint64_t IS_MODEL_A_PED = 0x292E82253C0F6216ULL;
constexpr uint64_t IS_MODEL_A_VEHICLE = 0xD21824F5CAB09D98ULL;
constexpr uint64_t kIsBoatModel = 0xA48BC4EA86630383ULL;
constexpr uint64_t kIsModelValid = 0xF848F103C6D37271ULL;

constexpr int kDriverSeat = -1;
constexpr int kLastSeat = 15;
constexpr int kNoSeat = -2;
// The ground probe starts this high and looks down.
constexpr float kProbeHeight = 1000.0f;
constexpr int kModelWaitMs = 50;
// The float exponent's bits: all ones is infinite or not a number.
constexpr uint32_t kExponentBits = 0x7F800000;

// By loadout index.
constexpr const char* kLoadouts[] = {"LOADOUT_CHEAT_BASIC_WEAPONS", "LOADOUT_CHEAT_GUNSLINGER_WEAPONS",
                                     "LOADOUT_CHEAT_HEAVY_WEAPONS", "LOADOUT_CHEAT_STEALTH_WEAPONS"};

// The position native's words after the position: four flags and a -1.0 the game wants.
void placeAt(const Entity& entity, const Vec3& position) {
    game::call(kSetEntityPosition, entity, position, 0, 0, 0, 0, -1.0f);
}

Entity vehicleOfPed(const Entity& ped) { return game::readEntity(game::call(kVehiclePedIsIn, ped, 0)); }

Entity seatOccupant(const Entity& vehicle, int seat) {
    return game::readEntity(game::call(kSeatOccupant, vehicle, seat));
}

// A model question answered in one byte; key 0 answers false without a call.
bool askModel(uint64_t hash, ModelKey key) { return key && game::readByteBool(game::call(hash, key)); }

}  // namespace

namespace game {

Entity playerPed() { return readEntity(call(kPlayerPed)); }

bool entityExists(const Entity& entity) { return entityIsSet(entity) && readBool(call(kEntityExists, entity)); }

bool entityIsSet(const Entity& entity) { return entity.w0 != 0 || entity.w1 != 0; }

bool sameEntity(const Entity& a, const Entity& b) { return a == b; }

Vec3 entityPosition(const Entity& entity) { return readVec3(call(kEntityPosition, entity, 0)); }

float entityHeading(const Entity& entity) { return readFloat(call(kEntityHeading, entity)); }

ModelKey entityModel(const Entity& entity) { return entityIsSet(entity) ? readU64(call(kEntityModel, entity)) : 0; }

void setEntityPosition(const Entity& entity, const Vec3& position) { placeAt(entity, position); }

Vec3 offsetFromEntity(const Entity& entity, float x, float y, float z) {
    return readVec3(call(kOffsetFromEntity, entity, makeVec3(x, y, z)));
}

bool groundZ(Vec3 position, float* z) {
    position.z = kProbeHeight;
    OutArea height;
    OutArea unread;
    if (!readBool(call(kGroundZ, position, &height, &unread))) return false;
    const uint32_t bits = readU32(height.words);
    *z = readFloat(height.words);
    return (bits & kExponentBits) != kExponentBits;
}

bool isPed(const Entity& entity) { return entityExists(entity) && readBool(call(kIsEntityAPed, entity)); }

int32_t pedInAnyVehicle(const Entity& ped, uint32_t a, uint32_t b, uint32_t c) {
    return readI32(call(kPedInAnyVehicle, ped, a, b, c));
}

Entity playerVehicle() { return vehicleOfPed(playerPed()); }

Entity playerVehicleOrPed() {
    const Entity vehicle = playerVehicle();
    return entityIsSet(vehicle) ? vehicle : playerPed();
}

bool playerIsDriver() {
    const Entity player = playerPed();
    if (pedInAnyVehicle(player, 0, 0, 0) == 0) return false;
    const Entity vehicle = vehicleOfPed(player);
    if (!entityExists(vehicle)) return false;
    return sameEntity(seatOccupant(vehicle, kDriverSeat), player);
}

int seatOfPed(const Entity& vehicle, const Entity& ped) {
    if (!entityExists(vehicle)) return kNoSeat;
    for (int seat = kDriverSeat; seat <= kLastSeat; ++seat)
        if (sameEntity(seatOccupant(vehicle, seat), ped)) return seat;
    return kNoSeat;
}

void placePed(const Entity& ped, const Vec3& position, float heading, const Entity& vehicle, int seat) {
    if (seat >= kDriverSeat && entityExists(vehicle)) {
        call(SET_PED_INTO_VEHICLE, ped, vehicle, seat);
        return;
    }
    placeAt(ped, position);
    call(kSetEntityHeading, ped, heading);
}

uint32_t playerIndex() { return readU32(call(kPlayerIndex)); }

Entity playerAimTarget() {
    const uint32_t index = playerIndex();
    OutArea target;
    if (!readBool(call(kPlayerAimTarget, index, &target))) return Entity{};
    return readEntity(target.words);
}

void setEntityVisible(const Entity& entity, uint32_t visible) { call(kSetEntityVisible, entity, visible); }

void makeVisible(const Entity& entity) {
    if (entityIsSet(entity)) setEntityVisible(entity, 1);
}

void giveCheatLoadout(const Entity& ped, int index) {
    // Compared as unsigned, so a negative index is out of range too.
    if (static_cast<unsigned>(index) >= std::size(kLoadouts) || !entityExists(ped)) return;
    call(GIVE_WEAPON_COLLECTION_TO_PED, ped, util::joaat(kLoadouts[index]), util::joaat("loadout"));
}

bool requestModel(ModelKey key, int timeoutMs) {
    if (!key) return false;
    call(kRequestModel, key, 0);
    // The time is counted, not measured: each pass adds its 50 ms whatever the frames took.
    for (int spent = 0; spent < timeoutMs; spent += kModelWaitMs) {
        if (readByteBool(call(kModelLoaded, key))) return true;
        scriptWait(kModelWaitMs);
        call(kRequestModel, key, 0);
    }
    return readByteBool(call(kModelLoaded, key));
}

void releaseModel(ModelKey key) {
    if (key) call(kReleaseModel, key);
}

bool isPedModel(ModelKey key) { return askModel(IS_MODEL_A_PED, key); }

bool isVehicleModel(ModelKey key) { return askModel(IS_MODEL_A_VEHICLE, key); }

bool isBoatModel(ModelKey key) { return askModel(kIsBoatModel, key); }

bool isModelValid(ModelKey key) { return askModel(kIsModelValid, key); }

Vec3 makeVec3(float x, float y, float z) { return Vec3{x, y, z, 0.0f}; }

float distance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace game
