#pragma once
// The game's natives about a vehicle's mod items, each spelled once beside its typed wrapper: the
// colour and slot of a catalog item, the presets and mod items the game lists for a vehicle, applying
// a preset, taking a mod item off, and the item in one of a vehicle's slots and fitting one.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::vehicle_mods {

// ---- catalog items ----
// The item's colour through three int outputs; false when the item has none.
constexpr uint64_t kItemColour = 0xCC9674C536710C5CULL;
inline bool itemColour(uint32_t item, int32_t* red, int32_t* green, int32_t* blue) {
    natives::OutArea r, g, b;
    const bool found = natives::readBool(natives::call(kItemColour, item, &r, &g, &b));
    *red = static_cast<int32_t>(r.words[0]);
    *green = static_cast<int32_t>(g.words[0]);
    *blue = static_cast<int32_t>(b.words[0]);
    return found;
}

// The slot hash the item belongs in.
constexpr uint64_t kItemSlot = 0xAC7E989CA0303B7AULL;
inline uint32_t itemSlot(uint32_t item) { return natives::readU32(natives::call(kItemSlot, item)); }

// ---- a vehicle's lists: each fills a zeroed 64-byte out-area whose first word then points at a
// counted array of the game's (the count a uint64 at +16, the uint32 entries from +40) ----
constexpr uint64_t kListPresets = 0xC16C62D9131B10A7ULL;
inline void listPresets(const Entity& vehicle, uint64_t (&area)[8]) {
    natives::call(kListPresets, vehicle, uint64_t{reinterpret_cast<uintptr_t>(area)});
}

constexpr uint64_t kListModItems = 0xA94B764BC661FD57ULL;
inline void listModItems(const Entity& vehicle, uint64_t (&area)[8]) {
    natives::call(kListModItems, vehicle, uint64_t{reinterpret_cast<uintptr_t>(area)});
}

// ---- changing what a vehicle carries ----
constexpr uint64_t kApplyPreset = 0x6641A3E95C5A9BCFULL;
inline void applyPreset(const Entity& vehicle, uint32_t preset) { natives::call(kApplyPreset, vehicle, preset); }

constexpr uint64_t kRemoveModItem = 0xBAF45734DD937C4EULL;
inline void removeModItem(const Entity& vehicle, uint32_t item) { natives::call(kRemoveModItem, vehicle, item); }

// ---- one slot of a vehicle ----
// The item in the slot; an answer equal to the slot hash itself means the game doesn't know.
constexpr uint64_t kItemInSlot = 0x5F92584040AFFA8BULL;
inline uint32_t itemInSlot(const Entity& vehicle, uint32_t slot) {
    return natives::readU32(natives::call(kItemInSlot, vehicle, slot));
}
// The item in the slot as the native tells it (0 empty); -1 when this game lacks the native or it
// can't tell.
inline int64_t itemInSlotIfKnown(const Entity& vehicle, uint32_t slot) {
    if (!natives::hasNative(kItemInSlot)) return -1;
    const uint32_t answer = itemInSlot(vehicle, slot);
    return answer == slot ? int64_t{-1} : int64_t{answer};
}

// Fits the item in its slot, in place of what the slot held.
constexpr uint64_t kFitModItem = 0xF8D9720AB9633C40ULL;
inline void fitModItem(const Entity& vehicle, uint32_t item) { natives::call(kFitModItem, vehicle, item, 0); }

}  // namespace natives::vehicle_mods
