#pragma once
// The game's weapon and item natives, each spelled once beside its typed wrapper: weapon collections
// (the cheat loadouts) and items given through the script program.
//
// Owns nothing: every call gives the game an order at once.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::weapon {

// The collection and its kind by their name hashes.
constexpr uint64_t GIVE_WEAPON_COLLECTION_TO_PED = 0x338DA2FB7665FB50ULL;
inline void giveWeaponCollectionToPed(const Entity& ped, uint32_t collection, uint32_t kind) {
    game::call(GIVE_WEAPON_COLLECTION_TO_PED, ped, collection, kind);
}

// Starts the script program's asynchronous give-item task with the caller's three words and the
// program's task type; the first result word is the task record's address.
constexpr uint64_t VI_GIVE_ITEM_TO_PED_ASYNC = 0xF6B90B9A3B4F8493ULL;
inline uint64_t giveItemToPedAsync(const Entity& ped, uint32_t item, uint64_t p3, uint64_t p4, uint64_t p5,
                                   uint32_t taskType) {
    return game::readU64(game::call(VI_GIVE_ITEM_TO_PED_ASYNC, ped, uint64_t{0}, uint64_t{0}, item, p3, p4, p5,
                                    uint64_t{0}, taskType));
}

// ---- asked for by the Diagnostics page; their wrappers come with the loadouts that call them ----
constexpr uint64_t IS_PED_CARRYING_WEAPON = 0x2BD74AAD0D65E791ULL;
constexpr uint64_t REMOVE_PED_WEAPONS_OF_TYPE = 0xEA2BB98924C11E6CULL;

}  // namespace natives::weapon
