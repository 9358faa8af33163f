// What a shot does in the game (sim.h, "gunfire"): line traces that the game finishes some frames
// after they start, in a small pool of records that keep what their last trace found, the weapon in a ped's hands and its magazine, dropping a weapon and emptying the
// ammo, explosions and fires at a point, and the forces and kills the natives hand out, kept for the
// tests to read.
#include <algorithm>
#include <cmath>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t kStartLineTrace = 0x5CE1AA79C886F927ULL;
constexpr uint64_t kLineTraceResult = 0xAEF704E212175383ULL;
constexpr uint64_t kCurrentWeapon = 0x465FE2ABC5781BB4ULL;
constexpr uint64_t kInfiniteAmmoClip = 0x494358BE0455E1F9ULL;
constexpr uint64_t kDropCurrentWeapon = 0x1AFD2C98310B39A2ULL;
constexpr uint64_t kFillLoadedAmmo = 0x543FAA0BF5D54848ULL;
constexpr uint64_t kRemoveAllAmmo = 0x14344DEBE47C3F21ULL;
constexpr uint64_t kAddExplosion = 0x6256DACF8290A709ULL;
constexpr uint64_t kStartScriptFire = 0xFBAFC777947C9E81ULL;
// What a ped holds when its hands are empty.
constexpr uint32_t kUnarmed = 0x5595784F;
// The result native's statuses: the game is still tracing, and done.
constexpr int32_t kTracing = 1;
constexpr int32_t kTraceDone = 2;
// How big a body is to a trace: a ball round its position.
constexpr float kPedRadius = 0.5f;
constexpr float kVehicleRadius = 2.0f;
// The game's trace records: a finished result nobody asked for is let go after a few frames.
constexpr size_t kTraceRecords = 16;
constexpr uint64_t kResultKeptFrames = 2;

// What a trace found.
struct Trace {
    bool hit = false;
    Vec3 end;
    Vec3 normal;
    Entity entity;
};

// One of the game's trace records: the trace under way in it, and what the record holds, which is
// its last finished trace's result until the one under way finishes.
struct TraceRecord {
    int32_t handle = 0;  // 0: free
    uint64_t readyFrame = 0;
    Trace coming;
    Trace held;
};

struct State {
    int traceDelay = 0;
    int32_t nextTrace = 1;
    TraceRecord records[kTraceRecords];
    std::vector<SimExplosion> explosions;
    std::vector<Vec3> fires;
    std::vector<SimForce> forces;
    std::vector<SimKill> kills;
};
State state;

Vec3 along(const Vec3& from, const Vec3& to, float t) {
    return Vec3{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t, 0.0f};
}

// Where along the line (0 to 1) it first enters the ball, or a value above 1 when it misses.
float entersBall(const Vec3& from, const Vec3& to, const Vec3& centre, float radius) {
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float fx = from.x - centre.x, fy = from.y - centre.y, fz = from.z - centre.z;
    const float a = dx * dx + dy * dy + dz * dz;
    const float b = 2.0f * (fx * dx + fy * dy + fz * dz);
    const float c = fx * fx + fy * fy + fz * fz - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (a <= 0.0f || discriminant < 0.0f) return 2.0f;
    const float t = (-b - std::sqrt(discriminant)) / (2.0f * a);
    return t >= 0.0f ? t : 2.0f;
}

float radiusOf(const world::Body& body) { return body.type == SIM_VEHICLE ? kVehicleRadius : kPedRadius; }

// The nearest body on the line (a seated ped is its vehicle's to hit), else the flat ground.
Trace trace(const Vec3& from, const Vec3& to, Entity ignored) {
    Trace found;
    float nearest = 2.0f;
    for (const Entity entity : world::liveEntities()) {
        const world::Body* body = world::find(entity);
        if (!body || entity == ignored || world::vehicleOf(entity) != Entity{}) continue;
        const float t = entersBall(from, to, world::positionOf(*body), radiusOf(*body));
        if (t > nearest) continue;
        nearest = t;
        found.entity = entity;
    }
    const float ground = world::groundHeight();
    if (from.z != to.z) {
        const float t = (ground - from.z) / (to.z - from.z);
        if (t >= 0.0f && t < nearest) {
            nearest = t;
            found.entity = Entity{};
        }
    }
    if (nearest > 1.0f) return found;
    found.hit = true;
    found.end = along(from, to, nearest);
    if (const world::Body* body = world::find(found.entity)) {
        const Vec3 centre = world::positionOf(*body);
        const float r = radiusOf(*body);
        found.normal =
            Vec3{(found.end.x - centre.x) / r, (found.end.y - centre.y) / r, (found.end.z - centre.z) / r, 0.0f};
    } else {
        found.normal = Vec3{0.0f, 0.0f, 1.0f, 0.0f};
    }
    return found;
}

bool finished(const TraceRecord& record) { return scripts::frameIndex() >= record.readyFrame; }

// The trace's result is in the record once it has finished.
TraceRecord* recordOf(int32_t handle) {
    for (TraceRecord& record : state.records) {
        if (!handle || record.handle != handle) continue;
        if (finished(record)) record.held = record.coming;
        return &record;
    }
    return nullptr;
}

// From, to, -1, the entity left out, the flags: the trace's handle, in the first free record (0 when
// every record is taken). A record is free once its result was read, or a while after it finished.
void startTrace(const uint64_t* args, int count, uint64_t* result) {
    TraceRecord* free = nullptr;
    for (TraceRecord& record : state.records) {
        if (record.handle && !(finished(record) && scripts::frameIndex() >= record.readyFrame + kResultKeptFrames))
            continue;
        free = &record;
        break;
    }
    if (!free) return;
    recordOf(free->handle);
    free->coming = trace(natives::vectorAt(args, count, 0), natives::vectorAt(args, count, 2),
                         natives::entityAt(args, count, 5));
    free->readyFrame = scripts::frameIndex() + static_cast<uint64_t>(state.traceDelay);
    free->handle = state.nextTrace++;
    natives::answer32(result, static_cast<uint32_t>(free->handle));
}

void write(uint64_t address, const void* value, size_t size) {
    if (address) std::memcpy(reinterpret_cast<void*>(address), value, size);
}

// Handle, then the four out-areas (hit flag, end, normal, entity) and 0: the status. The areas get
// what the trace's record holds whatever the status; an unknown handle gets 0 and nothing.
void traceResult(const uint64_t* args, int count, uint64_t* result) {
    TraceRecord* record = recordOf(static_cast<int32_t>(natives::u32At(args, count, 0)));
    if (!record) return;
    const Trace& held = record->held;
    const uint32_t hit = held.hit ? 1 : 0;
    write(natives::wordAt(args, count, 1), &hit, sizeof hit);
    write(natives::wordAt(args, count, 2), &held.end, sizeof held.end);
    write(natives::wordAt(args, count, 3), &held.normal, sizeof held.normal);
    write(natives::wordAt(args, count, 4), &held.entity, sizeof held.entity);
    if (!finished(*record)) {
        natives::answer32(result, kTracing);
        return;
    }
    natives::answer32(result, kTraceDone);
    record->handle = 0;
}

// Ped, the area for the hash, 0, 0: a live ped holds its weapon, or its bare hands.
void currentWeapon(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = natives::entityAt(args, count, 0);
    const world::Body* body = world::find(ped);
    const uint32_t held = weapons_sim::current(ped);
    const uint32_t weapon = held ? held : kUnarmed;
    natives::answerThrough(args, count, 2, body && body->type == SIM_PED, &weapon, sizeof weapon, result);
}

// Ped, on.
void infiniteAmmoClip(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* body = natives::bodyAt(args, count, 0)) body->weapons.noReload = natives::u32At(args, count, 2) != 0;
}

void dropCurrent(const uint64_t* args, int count, uint64_t*) {
    weapons_sim::dropCurrent(natives::entityAt(args, count, 0));
}

void removeAllAmmo(const uint64_t* args, int count, uint64_t*) {
    weapons_sim::emptyAmmo(natives::entityAt(args, count, 0));
}

// The sim keeps no loaded magazine apart from the ammo: the call log holds the words.
void noEffect(const uint64_t*, int, uint64_t*) {}

// Point, type, size, audible, 0, 1.0.
void addExplosion(const uint64_t* args, int count, uint64_t*) {
    state.explosions.push_back(SimExplosion{natives::vectorAt(args, count, 0),
                                            static_cast<int32_t>(natives::u32At(args, count, 2)),
                                            natives::floatAt(args, count, 3),
                                            static_cast<int32_t>(natives::u32At(args, count, 4))});
}

// Point, then four words: the fire's handle.
void startFire(const uint64_t* args, int count, uint64_t* result) {
    state.fires.push_back(natives::vectorAt(args, count, 0));
    natives::answer32(result, static_cast<uint32_t>(state.fires.size()));
}

// One of a record's entries into out: 1, or 0 for an index it hasn't.
template <typename T>
int copyAt(const std::vector<T>& record, int index, T* out) {
    if (index < 0 || static_cast<size_t>(index) >= record.size() || !out) return 0;
    *out = record[static_cast<size_t>(index)];
    return 1;
}

}  // namespace

namespace gunfire_sim {

void noteForce(Entity entity, const Vec3& force, bool inEntityFrame) {
    if (world::find(entity)) state.forces.push_back(SimForce{entity, force, inEntityFrame ? 1 : 0});
}

void noteHealth(Entity entity, int health, Entity source) {
    if (health <= 0 && world::find(entity)) state.kills.push_back(SimKill{entity, source});
}

void registerNatives() {
    natives::add(kStartLineTrace, 8, startTrace);
    natives::add(kLineTraceResult, 6, traceResult);
    natives::add(kCurrentWeapon, 5, currentWeapon);
    natives::add(kInfiniteAmmoClip, 3, infiniteAmmoClip);
    natives::add(kDropCurrentWeapon, 6, dropCurrent);
    natives::add(kFillLoadedAmmo, 2, noEffect);
    natives::add(kRemoveAllAmmo, 2, removeAllAmmo);
    natives::add(kAddExplosion, 7, addExplosion);
    natives::add(kStartScriptFire, 6, startFire);
}

void reset() { state = State{}; }

}  // namespace gunfire_sim

SIM_API void sim_setTraceDelay(int frames) { state.traceDelay = std::max(frames, 0); }
SIM_API int sim_traceCount() { return state.nextTrace - 1; }
SIM_API int sim_setPedShooting(Entity ped, int shooting) {
    world::Body* body = world::find(ped);
    if (!body) return 0;
    body->state.flags = shooting ? body->state.flags | SIM_SHOOTING : body->state.flags & ~SIM_SHOOTING;
    return 1;
}
SIM_API int sim_setPedCurrentWeapon(Entity ped, uint32_t hash) { return weapons_sim::hold(ped, hash) ? 1 : 0; }
SIM_API int sim_pedNoReload(Entity ped) {
    const world::Body* body = world::find(ped);
    return body && body->weapons.noReload ? 1 : 0;
}
SIM_API int sim_fireRounds(Entity ped, int rounds) {
    const world::Body* body = world::find(ped);
    if (!body) return 0;
    if (!body->weapons.noReload) weapons_sim::spendAmmo(ped, rounds);
    return 1;
}
SIM_API int sim_explosionCount() { return static_cast<int>(state.explosions.size()); }
SIM_API int sim_explosion(int index, SimExplosion* out) { return copyAt(state.explosions, index, out); }
SIM_API int sim_fireCount() { return static_cast<int>(state.fires.size()); }
SIM_API int sim_fire(int index, Vec3* out) { return copyAt(state.fires, index, out); }
SIM_API int sim_forceCount() { return static_cast<int>(state.forces.size()); }
SIM_API int sim_force(int index, SimForce* out) { return copyAt(state.forces, index, out); }
SIM_API int sim_killCount() { return static_cast<int>(state.kills.size()); }
SIM_API int sim_kill(int index, SimKill* out) { return copyAt(state.kills, index, out); }
