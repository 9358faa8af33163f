#pragma once
// The game's model natives, each spelled once beside its typed wrapper: asking for a model to be
// loaded, whether it is, letting it go, and what kind of model a key names. The model questions answer
// in one byte.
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
inline void requestModelLoad(ModelKey model) { game::call(kRequestModel, model, 0); }

constexpr uint64_t kModelLoaded = 0x622A2E49ED7C4747ULL;
inline bool modelIsLoaded(ModelKey model) { return game::readByteBool(game::call(kModelLoaded, model)); }

constexpr uint64_t kReleaseModel = 0xD742B065B5269106ULL;
inline void releaseModelLoad(ModelKey model) { game::call(kReleaseModel, model); }

// ---- what a key names ----
constexpr uint64_t IS_MODEL_A_PED = 0x292E82253C0F6216ULL;
inline bool modelIsAPed(ModelKey model) { return game::readByteBool(game::call(IS_MODEL_A_PED, model)); }

constexpr uint64_t IS_MODEL_A_VEHICLE = 0xD21824F5CAB09D98ULL;
inline bool modelIsAVehicle(ModelKey model) { return game::readByteBool(game::call(IS_MODEL_A_VEHICLE, model)); }

constexpr uint64_t kIsBoatModel = 0xA48BC4EA86630383ULL;
inline bool modelIsABoat(ModelKey model) { return game::readByteBool(game::call(kIsBoatModel, model)); }

// The game has a model of the key.
constexpr uint64_t kIsModelValid = 0xF848F103C6D37271ULL;
inline bool modelIsValid(ModelKey model) { return game::readByteBool(game::call(kIsModelValid, model)); }

}  // namespace natives::streaming
