// Natives about the world around the player that the game takes and mostly keeps to itself: the
// densities, fleeing peds, ambient police, trains and boats, the game's own area clears, the
// player's last vehicle, the mission-entity flag, gravity, the time scale and the pause map's fog.
// What the game keeps of them for longer than a frame is kept here and read back through
// sim_worldEffects; the per-frame ones are only counted, as every call is (sim_nativeCallsOf), which
// keeps the 420,009 calls of a map reveal cheap.
#include "internal.h"

namespace {

constexpr uint64_t kVehicleDensity = 0x03D84ECC9F9C8B14ULL;
constexpr uint64_t kRandomVehicleDensity = 0x6F1E15F3E06E2BBBULL;
constexpr uint64_t kParkedVehicleDensity = 0xC729E2B501205689ULL;
constexpr uint64_t kPedDensity = 0x20E10293D13ADD21ULL;
constexpr uint64_t kAmbientPedDensity = 0x5E3FC76785AA9EBCULL;
constexpr uint64_t kScenarioPedDensity = 0x1DF591DA54F2AAC0ULL;
constexpr uint64_t kPedsFleeFrom = 0xD0E214F52A3E6759ULL;
constexpr uint64_t kRandomPolice = 0xFDB2AC92EFD1974DULL;
constexpr uint64_t kRandomTrains = 0x817D5675EEA93911ULL;
constexpr uint64_t kRandomBoats = 0xB1C924780BB2BB92ULL;
constexpr uint64_t kExtraTraffic = 0xFA3FF61B2CBDA50CULL;
constexpr uint64_t CLEAR_AREA = 0x15882A4EC477D569ULL;
constexpr uint64_t kClearAreaOfProjectiles = 0x42BDE8F724C70DB8ULL;
constexpr uint64_t kClearAreaOfObjects = 0xFD6FD4BF7921A605ULL;
constexpr uint64_t kPlayersLastVehicle = 0xF4F4E615D069188DULL;
constexpr uint64_t kIsMissionEntity = 0xB24B442EEC7E6F09ULL;
constexpr uint64_t kGravityLevel = 0x469B4D7149A5CD26ULL;
constexpr uint64_t kRevealMapPoint = 0xA99134918CCB7BFDULL;
constexpr uint64_t kRevealMapDone = 0x0815AC2C9CD55EF4ULL;
constexpr uint64_t SET_TIME_SCALE = 0xAF7AB7A9697D509FULL;

// What the game keeps: as a fresh game has it.
SimWorldEffects effects{1.0f, 0, 1, 1, 1, 0, 0};
Entity lastVehicle;

// What the sim keeps nothing of beyond the call.
void noEffect(const uint64_t*, int, uint64_t*) {}

template <int SimWorldEffects::*Field>
void setSwitch(const uint64_t* args, int count, uint64_t*) {
    effects.*Field = static_cast<int>(natives::u32At(args, count, 0));
}

void setTimeScale(const uint64_t* args, int count, uint64_t*) { effects.timeScale = natives::floatAt(args, count, 0); }

// The vehicle the player sits in, else the one it sat in last.
void playersLastVehicle(const uint64_t*, int, uint64_t* result) {
    const Entity current = world::vehicleOf(world::player());
    if (current != Entity{}) lastVehicle = current;
    natives::answerEntity(result, world::find(lastVehicle) ? lastVehicle : Entity{});
}

void isMissionEntity(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    natives::answer32(result, body && (body->state.flags & SIM_MISSION) ? 1 : 0);
}

// {x, y}, {z, w}, the map.
void revealMapPoint(const uint64_t*, int, uint64_t*) { ++effects.revealedPoints; }

// 1, the map.
void revealMapDone(const uint64_t*, int, uint64_t*) { ++effects.revealsFinished; }

}  // namespace

namespace natives {

void registerPopulation() {
    add(kVehicleDensity, 1, noEffect);
    add(kRandomVehicleDensity, 1, noEffect);
    add(kParkedVehicleDensity, 1, noEffect);
    add(kPedDensity, 1, noEffect);
    add(kAmbientPedDensity, 1, noEffect);
    add(kScenarioPedDensity, 1, noEffect);
    add(kPedsFleeFrom, 2, noEffect);
    add(kRandomPolice, 1, setSwitch<&SimWorldEffects::randomPolice>);
    add(kRandomTrains, 1, setSwitch<&SimWorldEffects::randomTrains>);
    add(kRandomBoats, 1, setSwitch<&SimWorldEffects::randomBoats>);
    add(kExtraTraffic, 1, noEffect);
    add(CLEAR_AREA, 4, noEffect);
    add(kClearAreaOfProjectiles, 3, noEffect);
    add(kClearAreaOfObjects, 3, noEffect);
    add(kPlayersLastVehicle, 0, playersLastVehicle);
    add(kIsMissionEntity, 2, isMissionEntity);
    add(kGravityLevel, 1, setSwitch<&SimWorldEffects::gravity>);
    add(kRevealMapPoint, 3, revealMapPoint);
    add(kRevealMapDone, 2, revealMapDone);
    add(SET_TIME_SCALE, 1, setTimeScale);
}

void resetPopulation() {
    effects = SimWorldEffects{1.0f, 0, 1, 1, 1, 0, 0};
    lastVehicle = Entity{};
}

}  // namespace natives

SIM_API void sim_worldEffects(SimWorldEffects* out) {
    if (out) *out = effects;
}

SIM_API void sim_setPlayersLastVehicle(Entity vehicle) { lastVehicle = vehicle; }
