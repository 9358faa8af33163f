// The simulated world: entities behind two-word handles, the player ped, who sits in which seat, what
// the player aims at and a few world fields.
// A handle is w0 = 1 << 32 | slot and w1 = the slot's generation, so a handle whose slot was reused or
// whose second word is wrong names nothing, as it must for a plug-in that keeps only one word.
#include "core/ririvode.h"
#include "internal.h"

namespace {

// Keeps every simulated entity in one vector of slots and hands out handles that pair a slot's
// index with the generation drawn when it was filled. World lookups go through find, which rejects
// stale handles, hides the player until its first frame and applies a due fall of a sinking
// vehicle. The hook calls spawnPed and spawnVehicle create entities through spawn, which can
// refuse, while the sim_ controls reach add directly. All of it shares the state declared below,
// and reset has to run before there is a player, since it creates the player ped and its group.
constexpr uint64_t kHandleTag = 0x0000000100000000ULL;
// Group handles carry another tag, so that no entity handle names a group.
constexpr uint64_t kGroupTag = 0x0000000200000000ULL;
// The spot the player starts on.
constexpr Vec3 kPlayerStart{120.5f, -340.25f, 30.0f, 0.0f};
constexpr float kPlayerHeading = 1.5707964f;  // facing -x
constexpr float kGroundHeight = 30.0f;

// Removal clears used and the body but leaves the generation. The slot can be filled again, and
// gets a new generation then.
struct Slot {
    bool used = false;
    uint64_t generation = 0;
    world::Body body;
};

std::vector<Slot> slots(1);  // slot 0 is never handed out
// Not reset with the world: handles of an earlier session never come back, unless the game was
// restarted (sim_restartGame), which hands out the last session's handles again in their order.
uint64_t generationState = 0x5EED0F5111AB1E5ULL;
// The generation state as it stood when the current session began; reset rewinds to it when
// handles are to be repeated.
uint64_t sessionStart = generationState;
bool reuseHandles = false;
Entity playerHandle;
Entity aimedAt;
// First frame in which the player can be found; 0 means from the start.
uint64_t playerFrom = 0;
float groundLevel = kGroundHeight;
uint32_t wanted = 0;
int gameSecondsNow = 12 * 3600;
Entity playerGroupHandle;
std::map<int32_t, SimBlip> blips;
// Ids start at 1, which leaves 0 free for renumberBlip to report an unknown blip.
int32_t nextBlip = 1;
bool waypointPlaced = false;
Vec3 waypointAt;
// Vehicles the game turns down (sim_refuseVehicleCreations): by the script task's native, by spawnVehicle.
int taskRefusals = 0;
int hookRefusals = 0;
// Peds the game turns down the same two ways (sim_refusePedCreations).
int pedTaskRefusals = 0;
int pedHookRefusals = 0;
// Vehicles that fall through the ground after they appear (sim_setVehicleSinking); frames -1: none.
int sinkAfterFrames = -1;
float sinkDepth = 0;

// A splitmix64 step: the state advances by an odd constant and the result is mixed from it, so the
// sequence depends on the state alone and rewinding the state repeats it exactly. Zero is replaced
// by 1, so no generation is 0.
uint64_t nextGeneration() {
    uint64_t z = (generationState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return z ? z : 1;
}

// Resolves a handle without regard to whether the player is present yet. The upper half of w0 must
// be 1, which turns away the empty handle and group handles (tag 2), and the index must lie within
// the vector before it is used. The generation is compared last, so an old handle to a refilled
// slot fails here.
Slot* slotOf(Entity entity) {
    if ((entity.w0 >> 32) != 1) return nullptr;
    const uint64_t index = entity.w0 & 0xFFFFFFFFULL;
    if (index == 0 || index >= slots.size()) return nullptr;
    Slot& slot = slots[index];
    return slot.used && slot.generation == entity.w1 ? &slot : nullptr;
}

bool playerPresent() { return scripts::frameIndex() >= playerFrom; }

// A falling vehicle whose frame has come lies where it fell to.
void settle(world::Body& body) {
    // The fall is applied lazily, by the first lookup at or after sinkFrame, not by a frame step.
    if (!body.sinkPending || scripts::frameIndex() < body.sinkFrame) return;
    // Cleared first so that the vehicle drops once; a position set afterwards stays.
    body.sinkPending = false;
    float ground = groundLevel;
    // Where the terrain has no answer, the flat ground level counts. With ground at 30 and a depth
    // of 5 the vehicle ends at z 25.
    if (!terrain::probe(body.position.x, body.position.y, body.position.z, &ground)) ground = groundLevel;
    body.position.z = ground - body.sinkDepth;
}

// Uses up one refusal if there are some left, and tells whether this creation is to be turned
// down.
bool takeRefusal(int& left) {
    if (left <= 0) return false;
    --left;
    return true;
}

int spawn(int type, ModelKey model, const Vec3* position, float heading, Entity* out) {
    // Checked ahead of the refusals, so a call with bad arguments does not use one up. On failure
    // the out handle is left as it was.
    if (!model || !position || !out) return 0;
    if (type == SIM_VEHICLE && takeRefusal(hookRefusals)) return 0;
    if (type == SIM_PED && takeRefusal(pedHookRefusals)) return 0;
    *out = world::add(type, model, *position, heading);
    return 1;
}

}  // namespace

namespace world {

// The pointer leads into the slot vector. Adding an entity can grow that vector and move the
// bodies, so do not keep the pointer across an add.
Body* find(Entity entity) {
    Slot* slot = slotOf(entity);
    if (!slot || (entity == playerHandle && !playerPresent())) return nullptr;
    settle(slot->body);
    return &slot->body;
}

// Presence alone is not enough, because the player's entity can have been removed.
Entity player() { return playerPresent() && find(playerHandle) ? playerHandle : Entity{}; }

// A handle that names nothing leaves the player as it was. The former player ped stays in the
// world as an ordinary entity.
void setPlayer(Entity ped) {
    if (find(ped)) playerHandle = ped;
}

SimVitals freshVitals() {
    SimVitals vitals{};
    // Capacity and value start equal: 0 for the vital at index 1, 100 for the others.
    for (int i = 0; i < SIM_VITAL_COUNT; ++i) vitals.capacity[i] = vitals.value[i] = i == 1 ? 0.0f : 100.0f;
    vitals.focusFull = 13.0f;
    return vitals;
}

// Takes the lowest free slot and grows the vector only when none is free. It never refuses;
// refusals are decided by the callers.
Entity add(int type, ModelKey model, const Vec3& position, float heading) {
    size_t index = 1;
    while (index < slots.size() && slots[index].used) ++index;
    if (index == slots.size()) slots.emplace_back();
    Slot& slot = slots[index];
    slot.used = true;
    slot.generation = nextGeneration();
    // A fresh body, so nothing of the slot's last entity carries over.
    slot.body = Body{};
    slot.body.type = type;
    slot.body.model = model;
    slot.body.position = position;
    slot.body.heading = heading;
    // The ped areas start after type, model, position and heading are set, so they can read them
    // from the body.
    if (type == SIM_PED) ped_traits_sim::start(slot.body);
    if (type == SIM_PED) animals_sim::start(slot.body);
    if (type == SIM_VEHICLE && sinkAfterFrames >= 0) {
        slot.body.sinkPending = true;
        // With 3 frames, a vehicle added in frame 100 falls at its first lookup from frame 103 on;
        // with 0, at its first lookup.
        slot.body.sinkFrame = scripts::frameIndex() + static_cast<uint64_t>(sinkAfterFrames);
        slot.body.sinkDepth = sinkDepth;
    }
    return Entity{kHandleTag | index, slot.generation};
}

// A seated ped is where its vehicle is, and its own stored position is not kept up to date
// meanwhile. If the vehicle has been removed, the ped's own position counts again.
Vec3 positionOf(const Body& body) {
    if (body.type == SIM_PED) {
        if (const Body* vehicle = find(body.vehicle)) return vehicle->position;
    }
    return body.position;
}

Entity vehicleOf(Entity ped) {
    const Body* body = find(ped);
    // The body may still hold the handle of a removed vehicle, so it is looked up before it is
    // reported.
    return body && find(body->vehicle) ? body->vehicle : Entity{};
}

// Only the peds record who sits where, so this scans all slots for one that names this vehicle and
// seat. Seats run from kDriverSeat to passengerSeats - 1. A player that is not present yet
// occupies nothing.
Entity occupant(Entity vehicle, int seat) {
    const Body* car = find(vehicle);
    if (!car || car->type != SIM_VEHICLE || seat < kDriverSeat || seat >= car->passengerSeats) return Entity{};
    for (size_t i = 1; i < slots.size(); ++i) {
        const Entity handle{kHandleTag | i, slots[i].generation};
        const Body* body = find(handle);
        if (body && body->type == SIM_PED && body->vehicle == vehicle && body->seat == seat) return handle;
    }
    return Entity{};
}

bool seat(Entity ped, Entity vehicle, int seat) {
    Body* body = find(ped);
    const Body* car = find(vehicle);
    if (!body || body->type != SIM_PED || !car || car->type != SIM_VEHICLE || seat < kDriverSeat ||
        seat >= car->passengerSeats)
        return false;
    // Someone else in the seat is put out first. A ped already in this very seat is not treated as
    // another occupant; it leaves and is seated again.
    const Entity before = occupant(vehicle, seat);
    if (before != Entity{} && before != ped) leaveVehicle(before);
    // Leaving the old vehicle stores the ped's position there and clears its seat, so it must come
    // before the new vehicle and seat are written.
    leaveVehicle(ped);
    body->vehicle = vehicle;
    body->seat = seat;
    return true;
}

bool refuseVehicleTask() { return takeRefusal(taskRefusals); }
bool refusePedTask() { return takeRefusal(pedTaskRefusals); }

void leaveVehicle(Entity ped) {
    Body* body = find(ped);
    if (!body || body->type != SIM_PED) return;
    // Read before the vehicle is cleared, because positionOf takes the position from it. The ped
    // ends up where the vehicle is now, not where it got in.
    body->position = positionOf(*body);
    body->vehicle = Entity{};
    body->seat = kNoSeat;
}

// The target is checked at each call, so one removed since it was set gives the empty handle.
Entity aimTarget() { return find(aimedAt) ? aimedAt : Entity{}; }

// The handles are copies in slot order, so the caller can add or remove entities while going
// through them.
std::vector<Entity> liveEntities() {
    std::vector<Entity> live;
    for (size_t i = 1; i < slots.size(); ++i) {
        const Entity handle{kHandleTag | i, slots[i].generation};
        if (find(handle)) live.push_back(handle);
    }
    return live;
}

// The visitor must not add entities while it still uses its body reference: growing the slots
// would leave that reference dangling.
void forEachBody(const std::function<void(Entity, Body&)>& visit) {
    for (size_t i = 1; i < slots.size(); ++i) {
        const Entity handle{kHandleTag | i, slots[i].generation};
        if (Body* body = find(handle)) visit(handle, *body);
    }
}

float groundHeight() { return groundLevel; }

uint32_t wantedLevel() { return wanted; }

void setWantedLevel(uint32_t level) { wanted = level; }

int gameSeconds() { return gameSecondsNow; }

Entity playerGroup() { return playerGroupHandle; }

int32_t addBlip(const SimBlip& blip) {
    const int32_t id = nextBlip++;
    blips[id] = blip;
    return id;
}

// The pointer stays good while other blips come and go, since map nodes do not move, but not after
// this blip is removed.
SimBlip* findBlip(int32_t id) {
    const auto it = blips.find(id);
    return it == blips.end() ? nullptr : &it->second;
}

bool removeBlip(int32_t id) { return blips.erase(id) != 0; }

int32_t renumberBlip(int32_t id) {
    const SimBlip* blip = findBlip(id);
    if (!blip) return 0;
    // The copy is added under the next id before the old one goes, as blip points into the old
    // entry.
    const int32_t moved = addBlip(*blip);
    removeBlip(id);
    return moved;
}

bool waypoint(Vec3* out) {
    if (waypointPlaced && out) *out = waypointAt;
    return waypointPlaced;
}

// Takes effect at the next reset, and for that reset only.
void restartHandles() { reuseHandles = true; }

void reset() {
    // The rewind comes before sessionStart is taken and before any handle is drawn. The player,
    // the first entity added, then gets the same slot and generation as in the last session.
    if (reuseHandles) generationState = sessionStart;
    reuseHandles = false;
    sessionStart = generationState;
    slots.assign(1, Slot{});
    aimedAt = Entity{};
    // Zero makes the player present at once, which the lookup at the end of reset relies on.
    playerFrom = 0;
    groundLevel = kGroundHeight;
    weather_sim::reset();
    wanted = 0;
    gameSecondsNow = 12 * 3600;
    blips.clear();
    nextBlip = 1;
    waypointPlaced = false;
    taskRefusals = hookRefusals = 0;
    pedTaskRefusals = pedHookRefusals = 0;
    sinkAfterFrames = -1;
    sinkDepth = 0;
    playerHandle = add(SIM_PED, world::kPlayerModel, kPlayerStart, kPlayerHeading);
    // Drawn right after the player's generation; changing this order would change which handles a
    // restarted game repeats.
    playerGroupHandle = Entity{kGroupTag, nextGeneration()};
    find(playerHandle)->state.group = playerGroupHandle;
}

}  // namespace world

RIRIVODE_API int spawnPed(ModelKey model, const Vec3* position, float heading, Entity* out) {
    const scripts::HookCall timed;
    return spawn(SIM_PED, model, position, heading, out);
}

RIRIVODE_API int spawnVehicle(ModelKey model, const Vec3* position, float heading, Entity* out) {
    const scripts::HookCall timed;
    return spawn(SIM_VEHICLE, model, position, heading, out);
}

SIM_API void sim_setPlayerFromFrame(uint64_t frame) { playerFrom = frame; }

SIM_API Entity sim_playerPed() { return world::player(); }

SIM_API Entity sim_addEntity(int type, ModelKey model, const Vec3* position, float heading) {
    // Goes straight to add, so pending refusals neither block it nor are used up. A null position
    // means the origin.
    if (type < SIM_PED || type > SIM_OBJECT) return Entity{};
    return world::add(type, model, position ? *position : Vec3{}, heading);
}

SIM_API int sim_removeEntity(Entity entity) {
    // Uses slotOf instead of find so that a player not yet present can be removed too.
    Slot* slot = slotOf(entity);
    if (!slot) return 0;
    // Every area's part of it goes with it.
    slot->used = false;
    slot->body = world::Body{};
    return 1;
}

SIM_API int sim_setEntityDeletable(Entity entity, int deletable) {
    world::Body* body = world::find(entity);
    if (!body) return 0;
    body->deletable = deletable != 0;
    return 1;
}

SIM_API int sim_setEntityDeleteAsks(Entity entity, int asks) {
    world::Body* body = world::find(entity);
    if (!body) return 0;
    // The asks include the one that succeeds: 3 stores 2 refusals, and 1 or less stores none.
    body->deleteRefusals = asks > 1 ? asks - 1 : 0;
    return 1;
}

// Both ways of creating a vehicle get the full count: with 2, the task and the hook each refuse
// twice.
SIM_API void sim_refuseVehicleCreations(int times) { taskRefusals = hookRefusals = times > 0 ? times : 0; }

SIM_API void sim_refusePedCreations(int times) { pedTaskRefusals = pedHookRefusals = times > 0 ? times : 0; }

// Affects only vehicles added from now on. A negative frame count turns it off.
SIM_API void sim_setVehicleSinking(float depthUnderGround, int frames) {
    sinkAfterFrames = frames < 0 ? -1 : frames;
    sinkDepth = depthUnderGround;
}

SIM_API int sim_entityExists(Entity entity) { return world::find(entity) ? 1 : 0; }

SIM_API int sim_entityPosition(Entity entity, Vec3* out) {
    const world::Body* body = world::find(entity);
    if (!body || !out) return 0;
    *out = world::positionOf(*body);
    return 1;
}

SIM_API int sim_setEntityPosition(Entity entity, const Vec3* position) {
    world::Body* body = world::find(entity);
    if (!body || !position) return 0;
    // For a seated ped this changes only its own stored position, which positionOf ignores until
    // the ped has no vehicle.
    body->position = *position;
    body->position.w = 0;
    return 1;
}

SIM_API int sim_entityType(Entity entity) {
    const world::Body* body = world::find(entity);
    return body ? body->type : 0;
}

SIM_API ModelKey sim_entityModel(Entity entity) {
    const world::Body* body = world::find(entity);
    return body ? body->model : 0;
}

SIM_API float sim_entityHeading(Entity entity) {
    const world::Body* body = world::find(entity);
    return body ? body->heading : 0.0f;
}

SIM_API int sim_setEntityHeading(Entity entity, float heading) {
    world::Body* body = world::find(entity);
    if (!body) return 0;
    body->heading = heading;
    return 1;
}

SIM_API int sim_entityHealth(Entity entity) {
    const world::Body* body = world::find(entity);
    // Minus one marks a missing entity, so it can be told from one whose health is 0.
    return body ? body->health : -1;
}

SIM_API int sim_setEntityHealth(Entity entity, int health) {
    world::Body* body = world::find(entity);
    if (!body) return 0;
    body->health = health;
    return 1;
}

SIM_API int sim_entityVisible(Entity entity) {
    const world::Body* body = world::find(entity);
    return body && body->visible ? 1 : 0;
}

SIM_API int sim_setEntityVisible(Entity entity, int visible) {
    world::Body* body = world::find(entity);
    if (!body) return 0;
    body->visible = visible != 0;
    return 1;
}

SIM_API int sim_entityCount(int type) {
    int count = 0;
    const uint64_t playerSlot = playerHandle.w0 & 0xFFFFFFFFULL;
    for (size_t i = 1; i < slots.size(); ++i) {
        // Reads the slots directly, so the player has to be left out by hand until it is present.
        if (!slots[i].used || (i == playerSlot && !playerPresent())) continue;
        if (type == 0 || slots[i].body.type == type) ++count;
    }
    return count;
}

SIM_API void sim_setGroundHeight(float height) { groundLevel = height; }
SIM_API float sim_groundHeight() { return groundLevel; }


SIM_API void sim_setGameTime(int hours, int minutes, int seconds) {
    // Wraps to one day. Hour 25 gives 90000 % 86400 = 3600, or 01:00; hour -1 gives -3600, which
    // the next line turns into 82800, or 23:00.
    const int total = ((hours * 60 + minutes) * 60 + seconds) % 86400;
    gameSecondsNow = total < 0 ? total + 86400 : total;
}
SIM_API int sim_gameTimeSeconds() { return gameSecondsNow; }

SIM_API int sim_setPedInVehicle(Entity ped, Entity vehicle, int seat) {
    // An empty vehicle handle takes the ped out; this succeeds for an existing ped even if it sat
    // nowhere.
    if (vehicle == Entity{}) {
        if (!world::find(ped)) return 0;
        world::leaveVehicle(ped);
        return 1;
    }
    return world::seat(ped, vehicle, seat) ? 1 : 0;
}

SIM_API Entity sim_pedVehicle(Entity ped) { return world::vehicleOf(ped); }

SIM_API int sim_pedSeat(Entity ped) {
    const world::Body* body = world::find(ped);
    // The stored seat can outlast a removed vehicle, so it counts only while that vehicle exists.
    return body && world::vehicleOf(ped) != Entity{} ? body->seat : world::kNoSeat;
}

SIM_API int sim_setVehicleSeats(Entity vehicle, int passengerSeats) {
    world::Body* body = world::find(vehicle);
    if (!body || body->type != SIM_VEHICLE || passengerSeats < 0 || passengerSeats > world::kMostPassengerSeats)
        return 0;
    body->passengerSeats = passengerSeats;
    return 1;
}

SIM_API void sim_setPlayerAimTarget(Entity target) { aimedAt = target; }

SIM_API int sim_pedWeaponCollectionCount(Entity ped) {
    const world::Body* body = world::find(ped);
    return body ? static_cast<int>(body->weaponCollections.size()) : 0;
}

SIM_API uint32_t sim_pedWeaponCollection(Entity ped, int index) {
    const world::Body* body = world::find(ped);
    if (!body || index < 0 || index >= static_cast<int>(body->weaponCollections.size())) return 0;
    return body->weaponCollections[static_cast<size_t>(index)];
}

SIM_API int sim_bodyState(Entity entity, SimBodyState* out) {
    const world::Body* body = world::find(entity);
    if (!body || !out) return 0;
    *out = body->state;
    return 1;
}

SIM_API int sim_setBodyState(Entity entity, const SimBodyState* state) {
    world::Body* body = world::find(entity);
    if (!body || !state) return 0;
    // Replaces the whole state, the ped's group included, so read it with sim_bodyState first to
    // change a single field.
    body->state = *state;
    return 1;
}

SIM_API Entity sim_playerGroup() { return world::playerGroup(); }

SIM_API int sim_blip(int id, SimBlip* out) {
    const SimBlip* blip = world::findBlip(id);
    if (!blip || !out) return 0;
    *out = *blip;
    return 1;
}

SIM_API void sim_setWaypoint(const Vec3* position) {
    // Null takes the waypoint away; the old position stays stored but waypoint no longer hands it
    // out.
    waypointPlaced = position != nullptr;
    if (position) waypointAt = *position;
}
