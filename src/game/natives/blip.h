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
    return game::readI32(game::call(kAddForCoord, style, position));
}

constexpr uint64_t kAddModifier = 0x40E921D099D2C9B5ULL;
inline void addBlipModifier(int32_t blip, uint32_t modifier) { game::call(kAddModifier, blip, modifier); }

// Ties the blip to the entity in the attached style; the game's id for it, 0 or -1 for none.
constexpr uint64_t kAttachToEntity = 0x62918CED7CBC0752ULL;
constexpr uint32_t kAttachedStyle = 0x48C76438;
inline int32_t attachBlipToEntity(int32_t blip, const Entity& entity) {
    return game::readI32(game::call(kAttachToEntity, blip, entity, kAttachedStyle, 0, 1));
}

constexpr uint64_t SET_BLIP_COORDS = 0x1DC2B631B0098B0AULL;
inline void setBlipCoords(int32_t blip, const Vec3& position) { game::call(SET_BLIP_COORDS, blip, position); }

constexpr uint64_t kSetSprite = 0xF812ADA38B08B2CDULL;
inline void setBlipSprite(int32_t blip, uint32_t sprite) { game::call(kSetSprite, blip, sprite, 0); }

constexpr uint64_t SET_BLIP_SCALE = 0x84D05DA82C78BBE9ULL;
inline void setBlipScale(int32_t blip, float scale) { game::call(SET_BLIP_SCALE, blip, scale); }

constexpr uint64_t kExists = 0xBF7F4C4E327D05E8ULL;
inline bool doesBlipExist(int32_t blip) { return game::readBool(game::call(kExists, blip)); }

// Through the address of an area holding the id.
constexpr uint64_t kRemove = 0xB8555AB50D3C3625ULL;
inline void removeBlip(int32_t blip) {
    game::OutArea area;
    area.words[0] = game::word(blip);
    game::call(kRemove, &area);
}

}  // namespace natives::blip
