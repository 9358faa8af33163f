#pragma once
// The game's natives about a vehicle's nitrous, each spelled once beside its typed wrapper: whether it
// has nitrous, filling it, whether it fires now, and a capacity of its own.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::nitrous {

constexpr uint64_t kHasNitrous = 0xCAC43A3DF62352DDULL;
inline bool hasNitrous(const Entity& vehicle) { return natives::readBool(natives::call(kHasNitrous, vehicle)); }

// Fills the nitrous to a share of its capacity (1.0 full).
constexpr uint64_t kFillNitrous = 0xF8608BD96BB7A1E7ULL;
inline void fillNitrous(const Entity& vehicle, float share) { natives::call(kFillNitrous, vehicle, share); }

constexpr uint64_t kNitrousFiring = 0x6A3A984C13B3B0E7ULL;
inline bool nitrousFiring(const Entity& vehicle) { return natives::readBool(natives::call(kNitrousFiring, vehicle)); }

// A nitrous capacity of the vehicle's own, without a nitrous part; 0.0 takes it back.
constexpr uint64_t kSetNitrousCapacity = 0x20040CD6E8318D64ULL;
inline void setNitrousCapacity(const Entity& vehicle, float capacity) {
    natives::call(kSetNitrousCapacity, vehicle, capacity);
}

}  // namespace natives::nitrous
