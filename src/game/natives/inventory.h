#pragma once
// The game's inventory natives, each spelled once beside its typed wrapper: a ped's inventory id, the
// first item of a type and kind in an inventory, and an item's or node's record, through which a
// character's pocket cash is read without touching game code; the children of a node, through which
// the story characters' wardrobes are walked, and an item's worn mark; and the inventory's long-gun
// carry limit.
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
// A node's or item's handle, as the game hands it out and takes it back: two words.
struct Handle {
    uint64_t words[2] = {};
};
// Where a node's or item's record holds its handle, its type (a node's) or item hash (an item's),
// its parent's handle (zero at the root), its worn mark (an item's) and its number of children.
constexpr size_t kRecordHandle = 0;
constexpr size_t kRecordType = 16;
constexpr size_t kRecordParent = 20;
constexpr size_t kRecordWorn = 40;
constexpr size_t kRecordChildren = 56;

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

// The record of the node or item the handle names: false when the game has none for it.
inline bool itemRecord(int32_t inventory, const Handle* handle, ItemRecord* record) {
    return natives::readBool(natives::call(kItemRecord, inventory, addressWord(handle), addressWord(record), uint32_t{0}));
}

// The record of child `index` of the node the parent handle names: false when there is none.
constexpr uint64_t kChildRecord = 0xD4C7C4BB3265B7A0ULL;
inline bool childRecord(uint32_t inventory, const Handle* parent, uint32_t index, ItemRecord* record) {
    return natives::readBool(natives::call(kChildRecord, inventory, addressWord(parent), index, addressWord(record)));
}

// Marks the item worn or not; the area is the item's handle followed by 16 zero bytes. The game's
// answer (non-zero: it took the change) isn't a promise that the mark moved.
struct WornArea {
    uint64_t words[4] = {};
};
constexpr uint64_t kSetWorn = 0x7AD89F2F8CBCEE1DULL;
inline uint32_t setItemWorn(uint32_t inventory, const WornArea* area, bool worn, int32_t arg) {
    return natives::readU32(natives::call(kSetWorn, inventory, addressWord(area), uint32_t{worn ? 1u : 0u}, arg));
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
