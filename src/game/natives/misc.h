#pragma once
// The game's natives of no other area, each spelled once beside its typed wrapper: the ground probe,
// the water surface, line traces and the loading screen.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::misc {

// The ground's height under the probe (its x and y, looking down from its z): true with *height set,
// bits as the game wrote them, when found; *height is left alone otherwise.
constexpr uint64_t kGroundZ = 0x9CE61954D5D63565ULL;
inline bool groundZFor(const Vec3& probe, float* height) {
    natives::OutArea found;
    natives::OutArea unread;
    if (!natives::readBool(natives::call(kGroundZ, probe, &found, &unread))) return false;
    *height = natives::readFloat(found.words);
    return true;
}

// The water surface under the point, looking down from its z: true with *height set when there is
// water; *height is left alone otherwise.
constexpr uint64_t kWaterHeight = 0x5D9D3FC0230C96F5ULL;
inline bool waterHeightAt(const Vec3& point, float* height) {
    natives::OutArea found;
    if (!natives::readBool(natives::call(kWaterHeight, point, &found))) return false;
    *height = natives::readFloat(found.words);
    return true;
}

// ---- line traces ----
// Starts the game's asynchronous trace of the line from one point to another against the kinds of
// the flags (7 here), ignoring one entity; the trace's handle. The -1 before the entity is the
// game's too.
constexpr uint64_t kStartLineTrace = 0x5CE1AA79C886F927ULL;
inline int32_t startLineTrace(const Vec3& from, const Vec3& to, const Entity& ignored, int32_t flags) {
    return natives::readI32(natives::call(kStartLineTrace, from, to, -1, ignored, flags));
}

// What a trace found, as the game wrote it through its four out-areas.
struct TraceResult {
    int32_t status = 0;  // kTraceDone once the game has finished the trace
    bool hit = false;
    Vec3 end;            // where the line stopped
    Vec3 normal;         // the surface's normal there
    Entity entity;       // what it stopped at, null for the world
};
constexpr int32_t kTraceDone = 2;
constexpr uint64_t kLineTraceResult = 0xAEF704E212175383ULL;
inline TraceResult lineTraceResult(int32_t handle) {
    natives::OutArea hit, end, normal, entity;
    TraceResult result;
    result.status = natives::readI32(natives::call(kLineTraceResult, handle, &hit, &end, &normal, &entity, 0));
    result.hit = natives::readBool(hit.words);
    result.end = natives::readVec3(end.words);
    result.normal = natives::readVec3(normal.words);
    result.entity = natives::readEntity(entity.words);
    return result;
}

constexpr uint64_t kLoadingScreen = 0x20D007B80AB8D37FULL;
inline bool loadingScreenUp() { return natives::readBool(natives::call(kLoadingScreen)); }

}  // namespace natives::misc
