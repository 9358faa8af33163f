#pragma once
// The game's minimap blip natives, each spelled once beside its typed wrapper. Blip ids are 32-bit;
// 0 is no blip, and the blip-adding natives also answer -1 for none.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// The wrappers check nothing (engine::'s blip operations skip blip 0 and the like).
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::blip {

// A blip of the style at the point; the id, 0 or -1 for none.
constexpr uint64_t kAddForCoord = 0x09692FFDAAB262ACULL;
inline int32_t addBlipForCoord(const Vec3& position, uint32_t style) {
    return natives::readI32(natives::call(kAddForCoord, style, position));
}

constexpr uint64_t kAddModifier = 0x40E921D099D2C9B5ULL;
inline void addBlipModifier(int32_t blip, uint32_t modifier) { natives::call(kAddModifier, blip, modifier); }

// Ties the blip to the entity in the attached style; the game's id for it, 0 or -1 for none.
constexpr uint64_t kAttachToEntity = 0x62918CED7CBC0752ULL;
constexpr uint32_t kAttachedStyle = 0x48C76438;
inline int32_t attachBlipToEntity(int32_t blip, const Entity& entity) {
    return natives::readI32(natives::call(kAttachToEntity, blip, entity, kAttachedStyle, 0, 1));
}

constexpr uint64_t kSetBlipCoords = 0x1DC2B631B0098B0AULL;
inline void setBlipCoords(int32_t blip, const Vec3& position) { natives::call(kSetBlipCoords, blip, position); }

constexpr uint64_t kSetSprite = 0xF812ADA38B08B2CDULL;
inline void setBlipSprite(int32_t blip, uint32_t sprite) { natives::call(kSetSprite, blip, sprite, 0); }

constexpr uint64_t kSetBlipScale = 0x84D05DA82C78BBE9ULL;
inline void setBlipScale(int32_t blip, float scale) { natives::call(kSetBlipScale, blip, scale); }

constexpr uint64_t kExists = 0xBF7F4C4E327D05E8ULL;
inline bool doesBlipExist(int32_t blip) { return natives::readBool(natives::call(kExists, blip)); }

// Through the address of an area holding the id.
constexpr uint64_t kRemove = 0xB8555AB50D3C3625ULL;
inline void removeBlip(int32_t blip) {
    natives::OutArea area;
    area.words[0] = natives::word(blip);
    natives::call(kRemove, &area);
}

}  // namespace natives::blip
