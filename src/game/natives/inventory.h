#pragma once
// The game's inventory natives, each spelled once beside its typed wrapper: a ped's inventory id, the
// first item of a type and kind in an inventory, and an item's record, through which a character's
// pocket cash is read without touching game code; and the inventory's long-gun carry limit.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
#include <cstdint>
#include <cstring>

#include "core/types.h"
#include "game/natives.h"

namespace natives::inventory {

// The areas the game fills: the query and the item it finds (A, B) and the item's record (C).
struct ItemQuery {
    uint64_t words[8] = {};
};
struct ItemRecord {
    uint64_t words[16] = {};
};
// Where the item record holds the stack's uint32 amount.
constexpr size_t kRecordAmount = 48;

inline uint64_t addressWord(const void* area) { return reinterpret_cast<uintptr_t>(area); }

// The ped's inventory id, -1 when it has none.
constexpr uint64_t kInventoryId = 0x5C09919CEC2DCB5DULL;
inline int32_t inventoryIdOf(const Entity& ped) { return natives::readI32(natives::call(kInventoryId, ped)); }

// The first item of the type and kind in the inventory, into found (its first 16 bytes name it): false
// when there is none.
constexpr uint64_t kFirstItem = 0xE7A37576779202C1ULL;
inline bool firstItem(int32_t inventory, ItemQuery* query, uint32_t type, uint32_t kind, ItemQuery* found) {
    return natives::readBool(natives::call(kFirstItem, inventory, addressWord(query), type, kind, addressWord(found)));
}

// The record of the item found names: false when the game has none for it.
constexpr uint64_t kItemRecord = 0x3B546F7668FF1710ULL;
inline bool itemRecord(int32_t inventory, const ItemQuery* found, ItemRecord* record) {
    return natives::readBool(natives::call(kItemRecord, inventory, addressWord(found), addressWord(record), uint32_t{0}));
}

// Sets how many long guns the inventory carries.
constexpr uint64_t kSetLongGunLimit = 0x8534B36C6846E0EFULL;
inline void setLongGunLimit(uint32_t inventory, int32_t limit) { natives::call(kSetLongGunLimit, inventory, limit); }

// The amount an item record holds.
inline uint32_t recordAmount(const ItemRecord& record) {
    uint32_t amount;
    std::memcpy(&amount, reinterpret_cast<const unsigned char*>(record.words) + kRecordAmount, sizeof amount);
    return amount;
}

}  // namespace natives::inventory
