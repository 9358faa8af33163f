// The game's carry limits in the stand-in image, as build 1.0.2.1 keeps them: the inventory manager's
// data word, the inventory lookup that finds an inventory's record, the record's nine-word limit block
// (a character's fingerprint 2, 2, 1, 50, 50 beside its three limits), the long-gun limit native, the
// weapon definition lookup with the path to a weapon's carry class, and the other places the program's
// code checks look at (code the sim never runs, and six words of data).
//
// Index: layout; memory the game holds; routine handlers; natives; laying out; controls.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#include "internal.h"

namespace {

// ---- layout ------------------------------------------------------------------------------------

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kManagerWord = 0xA922BD8;
constexpr uint32_t kDataWords = 0x616ED20;
constexpr size_t kDataWordsLength = 24;
constexpr uint64_t kSetLongGunLimitNative = 0x8534B36C6846E0EFULL;

// The record of 1.0.2.1: the limit block and its words.
constexpr size_t kLimitBlock = 0x3C0;
constexpr size_t kLongWord = 1;
constexpr size_t kMostWord = 7;
constexpr uint32_t kCharacterBlock[SIM_CARRY_WORDS] = {0, 2, 2, 2, 2, 1, 1, 50, 50};
// The definition's path to the class.
constexpr size_t kDefinitionInfo = 0x28;
constexpr size_t kInfoClassHolder = 0x10;
constexpr size_t kHolderClass = 0x30;

// The code checks' other places: where they lie and how long each is.
struct CodePlace {
    uint32_t offset;
    uint32_t length;
};
constexpr CodePlace kCodePlaces[] = {
    {0x4AA1460, 22}, {0x4AA147E, 7}, {0x1AAC8E4, 6}, {0x1AAC907, 6}, {0x1AACA14, 6}, {0x1AACA37, 6},
    {0x1614BF8, 6},  {0x1614C39, 6}, {0x1614CD4, 6}, {0x1614B68, 4}, {0x1614BC0, 12},
};

constexpr size_t kRecords = 8;
constexpr size_t kDefinitions = 32;

using game_image::get;
using game_image::put;
uint64_t addressOf(const void* at) { return reinterpret_cast<uint64_t>(at); }

// ---- memory the game holds ---------------------------------------------------------------------

// Each record on a page of its own, so that a test can take one record's page away from writes.
struct alignas(4096) Record {
    unsigned char bytes[0x400];
};

struct Definition {
    uint32_t hash = 0;
    alignas(16) unsigned char definition[0x40];
    alignas(16) unsigned char info[0x20];
    alignas(16) unsigned char holder[0x40];
};

struct State {
    unsigned char* image = nullptr;
    alignas(16) unsigned char manager[0x40] = {};
    std::array<uint32_t, kRecords> ids = {};
    std::array<Definition, kDefinitions> definitions = {};
    size_t definitionCount = 0;
};
State state;
Record records[kRecords];

uint32_t* blockOf(size_t slot) { return reinterpret_cast<uint32_t*>(records[slot].bytes + kLimitBlock); }

// The game writes its own records whatever protection a test gave their pages.
void writeBlockWord(size_t slot, size_t index, uint32_t value) {
    DWORD previous = 0;
    VirtualProtect(records[slot].bytes, sizeof(Record), PAGE_READWRITE, &previous);
    blockOf(slot)[index] = value;
    VirtualProtect(records[slot].bytes, sizeof(Record), previous, &previous);
}

// The record of a live inventory, made the first time the game looks for it.
size_t recordFor(uint32_t id) {
    if (!wallet_sim::hasInventory(id)) return kRecords;
    for (size_t i = 0; i < kRecords; ++i)
        if (state.ids[i] == id) return i;
    for (size_t i = 0; i < kRecords; ++i) {
        if (state.ids[i]) continue;
        state.ids[i] = id;
        std::memset(records[i].bytes, 0, sizeof records[i].bytes);
        std::memcpy(blockOf(i), kCharacterBlock, sizeof kCharacterBlock);
        return i;
    }
    return kRecords;
}

void writeWords() {
    if (!state.image) return;
    put(state.image + kManagerWord, addressOf(state.manager));
    for (size_t i = 0; i < kDataWordsLength / sizeof(uint32_t); ++i)
        put(state.image + kDataWords + sizeof(uint32_t) * i, static_cast<uint32_t>(i + 1));
}

void unprotectRecords() {
    DWORD previous = 0;
    for (Record& record : records) VirtualProtect(record.bytes, sizeof record, PAGE_READWRITE, &previous);
}

// ---- routine handlers --------------------------------------------------------------------------

uint64_t lookup(uint64_t manager, uint32_t id) {
    game_image::enterRoutine(SIM_ROUTINE_INVENTORY_LOOKUP);
    if (manager != addressOf(state.manager)) return 0;
    const size_t slot = recordFor(id);
    return slot < kRecords ? addressOf(records[slot].bytes) : 0;
}

uint64_t definitionOf(uint32_t hash) {
    game_image::enterRoutine(SIM_ROUTINE_WEAPON_DEFINITION);
    for (size_t i = 0; i < state.definitionCount; ++i)
        if (state.definitions[i].hash == hash) return addressOf(state.definitions[i].definition);
    return 0;
}

const game_image::JumpStub kStubs[] = {
    {SIM_ROUTINE_INVENTORY_LOOKUP, reinterpret_cast<const void*>(lookup)},
    {SIM_ROUTINE_WEAPON_DEFINITION, reinterpret_cast<const void*>(definitionOf)},
};

// ---- natives -------------------------------------------------------------------------------------

// The game keeps the long-gun limit to the most its block allows.
void setLongGunLimitNative(const uint64_t* args, int count, uint64_t* result) {
    const size_t slot = recordFor(natives::u32At(args, count, 0));
    const int32_t wanted = static_cast<int32_t>(natives::u32At(args, count, 1));
    if (slot < kRecords && wanted >= 0)
        writeBlockWord(slot, kLongWord, std::min(static_cast<uint32_t>(wanted), blockOf(slot)[kMostWord]));
    natives::answer32(result, 0);
}

}  // namespace

namespace carry_sim {

// ---- laying out ----------------------------------------------------------------------------------

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    state.image = nullptr;
    if (!base) return;
    game_image::writeJumpStubs(base, sizeOfImage, kStubs, std::size(kStubs));
    std::vector<uint32_t> codePages;
    for (const CodePlace& place : kCodePlaces) {
        if (!game_image::commitPage(base, sizeOfImage, place.offset, &codePages)) continue;
        std::memset(base + place.offset, 0xCC, place.length);
    }
    DWORD previous = 0;
    for (uint32_t page : codePages) VirtualProtect(base + page, kPageSize, PAGE_EXECUTE_READ, &previous);
    std::vector<uint32_t> dataPages;
    if (!game_image::commitPage(base, sizeOfImage, kManagerWord, &dataPages) ||
        !game_image::commitPage(base, sizeOfImage, kDataWords, &dataPages))
        return;
    state.image = base;
    writeWords();
}

void registerNatives() { natives::add(kSetLongGunLimitNative, 2, setLongGunLimitNative); }

bool defineClass(uint32_t hash, uint32_t carryClass) {
    if (!hash) return false;
    Definition* entry = nullptr;
    for (size_t i = 0; i < state.definitionCount && !entry; ++i)
        if (state.definitions[i].hash == hash) entry = &state.definitions[i];
    if (!entry) {
        if (state.definitionCount >= kDefinitions) return false;
        entry = &state.definitions[state.definitionCount++];
    }
    entry->hash = hash;
    put(entry->definition + kDefinitionInfo, addressOf(entry->info));
    put(entry->info + kInfoClassHolder, addressOf(entry->holder));
    put(entry->holder + kHolderClass, carryClass);
    return true;
}

void reset() {
    unprotectRecords();
    unsigned char* const image = state.image;
    state = State{};
    state.image = image;
    writeWords();
}

}  // namespace carry_sim

// ---- controls ------------------------------------------------------------------------------------

namespace {

size_t recordOfPed(Entity ped) {
    const uint32_t id = wallet_sim::inventoryIdOf(ped == Entity{} ? world::player() : ped);
    return id ? recordFor(id) : kRecords;
}

}  // namespace

SIM_API int sim_carryLimitBlock(Entity ped, uint32_t out[SIM_CARRY_WORDS]) {
    const size_t slot = recordOfPed(ped);
    if (slot >= kRecords) return 0;
    std::memcpy(out, blockOf(slot), sizeof kCharacterBlock);
    return 1;
}
SIM_API int sim_setCarryLimitWord(Entity ped, int index, uint32_t value) {
    const size_t slot = recordOfPed(ped);
    if (slot >= kRecords || index < 0 || index >= SIM_CARRY_WORDS) return 0;
    writeBlockWord(slot, static_cast<size_t>(index), value);
    return 1;
}
SIM_API int sim_setCarryRecordProtection(Entity ped, uint32_t protect) {
    const size_t slot = recordOfPed(ped);
    DWORD previous = 0;
    return slot < kRecords && VirtualProtect(records[slot].bytes, sizeof(Record), protect, &previous) ? 1 : 0;
}
SIM_API int sim_setWeaponCarryClass(uint32_t hash, uint32_t carryClass) {
    if (!carry_sim::defineClass(hash, carryClass)) return 0;
    weapons_sim::setClass(hash, static_cast<int>(carryClass));
    return 1;
}
