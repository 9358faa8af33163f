// Natives of the minimap and the map: blips added at a point or attached to an entity, moved,
// restyled and removed, and the waypoint the player placed.
#include "internal.h"

namespace {

constexpr uint64_t kAddBlipForCoord = 0x09692FFDAAB262ACULL;
constexpr uint64_t kAddBlipModifier = 0x40E921D099D2C9B5ULL;
constexpr uint64_t kAttachBlip = 0x62918CED7CBC0752ULL;
constexpr uint64_t kSetBlipCoords = 0x1DC2B631B0098B0AULL;
constexpr uint64_t kSetBlipSprite = 0xF812ADA38B08B2CDULL;
constexpr uint64_t kSetBlipScale = 0x84D05DA82C78BBE9ULL;
constexpr uint64_t kBlipExists = 0xBF7F4C4E327D05E8ULL;
constexpr uint64_t kRemoveBlip = 0xB8555AB50D3C3625ULL;
constexpr uint64_t kWaypointActive = 0x3954A11BDFD4E440ULL;
constexpr uint64_t kWaypointPosition = 0x3C0878C4D64CF2F8ULL;

// What the game answers for a blip it couldn't make.
constexpr int32_t kNoBlip = -1;

int32_t idAt(const uint64_t* args, int count, int at) { return static_cast<int32_t>(natives::u32At(args, count, at)); }

// The blip whose id is the first word, null when none.
SimBlip* blipAt(const uint64_t* args, int count) { return world::findBlip(idAt(args, count, 0)); }

// Style hash, {x, y}, z: the new blip's id.
void addBlipForCoord(const uint64_t* args, int count, uint64_t* result) {
    SimBlip blip{};
    blip.style = natives::u32At(args, count, 0);
    blip.position = natives::vectorAt(args, count, 1);
    blip.position.w = 0;
    blip.scale = 1.0f;
    natives::answer32(result, static_cast<uint32_t>(world::addBlip(blip)));
}

// Blip, modifier hash.
void addBlipModifier(const uint64_t* args, int count, uint64_t*) {
    if (SimBlip* blip = blipAt(args, count)) blip->modifier = natives::u32At(args, count, 1);
}

// Blip, entity, style, 0, 1: the blip under its new id, tied to the live entity; -1 for a blip or an
// entity that isn't there.
void attachBlip(const uint64_t* args, int count, uint64_t* result) {
    const Entity entity = natives::entityAt(args, count, 1);
    if (!blipAt(args, count) || !world::find(entity)) {
        natives::answer32(result, static_cast<uint32_t>(kNoBlip));
        return;
    }
    const int32_t id = world::renumberBlip(idAt(args, count, 0));
    world::findBlip(id)->entity = entity;
    natives::answer32(result, static_cast<uint32_t>(id));
}

// Blip, {x, y}, z.
void setBlipCoords(const uint64_t* args, int count, uint64_t*) {
    if (SimBlip* blip = blipAt(args, count)) {
        blip->position = natives::vectorAt(args, count, 1);
        blip->position.w = 0;
    }
}

// Blip, sprite hash, 0.
void setBlipSprite(const uint64_t* args, int count, uint64_t*) {
    if (SimBlip* blip = blipAt(args, count)) blip->sprite = natives::u32At(args, count, 1);
}

// Blip, scale.
void setBlipScale(const uint64_t* args, int count, uint64_t*) {
    if (SimBlip* blip = blipAt(args, count)) blip->scale = natives::floatAt(args, count, 1);
}

void blipExists(const uint64_t* args, int count, uint64_t* result) {
    natives::answer32(result, blipAt(args, count) ? 1 : 0);
}

// The address of a 16-byte area holding the id: the blip goes, and the area holds 0 after.
void removeBlip(const uint64_t* args, int count, uint64_t*) {
    auto* area = reinterpret_cast<uint64_t*>(natives::wordAt(args, count, 0));
    if (!area) return;
    world::removeBlip(static_cast<int32_t>(area[0]));
    area[0] = 0;
}

void waypointActive(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, world::waypoint(nullptr) ? 1 : 0);
}

// The waypoint as {x, y, z, 0}; zeros while none is placed.
void waypointPosition(const uint64_t*, int, uint64_t* result) {
    Vec3 at;
    if (world::waypoint(&at)) natives::answerVector(result, at);
}

}  // namespace

namespace natives {

void registerMap() {
    add(kAddBlipForCoord, 3, addBlipForCoord);
    add(kAddBlipModifier, 2, addBlipModifier);
    add(kAttachBlip, 6, attachBlip);
    add(kSetBlipCoords, 3, setBlipCoords);
    add(kSetBlipSprite, 3, setBlipSprite);
    add(kSetBlipScale, 2, setBlipScale);
    add(kBlipExists, 1, blipExists);
    add(kRemoveBlip, 1, removeBlip);
    add(kWaypointActive, 0, waypointActive);
    add(kWaypointPosition, 0, waypointPosition);
}

}  // namespace natives
