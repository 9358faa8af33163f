#pragma once
// The game's streaming natives, each spelled once beside its typed wrapper: asking for a model to be
// loaded, whether it is, letting it go, what kind of model a key names and how big it is, and the
// collision the game streams in around a point. The model questions answer in one byte.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// The wrappers check nothing (game/entities.h's model helpers answer key 0 without a call).
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::streaming {

// ---- loading ----
constexpr uint64_t kRequestModel = 0x9DB903CF05D701C5ULL;
inline void requestModelLoad(ModelKey model) { natives::call(kRequestModel, model, 0); }

constexpr uint64_t kModelLoaded = 0x622A2E49ED7C4747ULL;
inline bool modelIsLoaded(ModelKey model) { return natives::readByteBool(natives::call(kModelLoaded, model)); }

constexpr uint64_t kReleaseModel = 0xD742B065B5269106ULL;
inline void releaseModelLoad(ModelKey model) { natives::call(kReleaseModel, model); }

// ---- what a key names ----
constexpr uint64_t kIsModelAPed = 0x292E82253C0F6216ULL;
inline bool modelIsAPed(ModelKey model) { return natives::readByteBool(natives::call(kIsModelAPed, model)); }

constexpr uint64_t kIsModelAVehicle = 0xD21824F5CAB09D98ULL;
inline bool modelIsAVehicle(ModelKey model) { return natives::readByteBool(natives::call(kIsModelAVehicle, model)); }

constexpr uint64_t kIsBoatModel = 0xA48BC4EA86630383ULL;
inline bool modelIsABoat(ModelKey model) { return natives::readByteBool(natives::call(kIsBoatModel, model)); }

// The game has a model of the key.
constexpr uint64_t kIsModelValid = 0xF848F103C6D37271ULL;
inline bool modelIsValid(ModelKey model) { return natives::readByteBool(natives::call(kIsModelValid, model)); }

// The model's box around its origin: both corners written into the areas, which the game leaves as
// they were for a model it can't measure.
constexpr uint64_t kModelDimensions = 0x2FAB58182347222AULL;
inline void modelDimensions(ModelKey model, Vec3* minimum, Vec3* maximum) {
    natives::OutArea low;
    natives::OutArea high;
    natives::call(kModelDimensions, model, &low, &high);
    *minimum = natives::readVec3(low.words);
    *maximum = natives::readVec3(high.words);
}

// ---- collision ----
// Asks the game to stream in the collision around a point.
constexpr uint64_t kRequestCollisionAt = 0x9D5FCC36F5C8DF0EULL;
inline void requestCollisionAt(const Vec3& point) { natives::call(kRequestCollisionAt, point); }

// The collision around where the entity is has loaded.
constexpr uint64_t kCollisionLoadedAround = 0xAD4630A3414E9FF6ULL;
inline bool collisionLoadedAround(const Entity& entity) {
    return natives::readBool(natives::call(kCollisionLoadedAround, entity));
}

}  // namespace natives::streaming
