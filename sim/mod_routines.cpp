// The game's vehicle mod routines in the stand-in image, the objects they hand out and the mod item
// catalog in game memory, laid out as build 1.0.2.1 has them: each routine is a stub at its offset
// that jumps into the sim; the catalog is an index and a blob of entries that the image's two data
// words point at. All of it shows vehicle_mods_sim's one state.
//
// Index: layout; memory the game holds; routine handlers; laying out; controls.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "internal.h"

namespace {

// ---- layout --------------------------------------------------------------------------------------

constexpr uint32_t kCatalogIndexWord = 0xAB83EB8;
constexpr uint32_t kCatalogBlobWord = 0xAB83EC0;

// The objects of 1.0.2.1 the routines hand out.
constexpr size_t kObjectSize = 0x400;
constexpr size_t kObjectEcs = 156;
constexpr size_t kKitHash = 736;
constexpr size_t kFittedCount = 772;
constexpr size_t kFittedArray = 776;
// The list record the list routines fill.
constexpr size_t kListCount = 4;
constexpr size_t kListItems = 8;
// The catalog index and its entries.
constexpr size_t kIndexSize = 32;
constexpr size_t kIndexCount = 20;
constexpr size_t kIndexOffsets = 24;
constexpr size_t kEntrySlotObject = 16;
constexpr size_t kEntryModItem = 25;
constexpr size_t kEntryItem = 32;
constexpr size_t kEntryTagCount = 44;
constexpr size_t kEntryTags = 80;
constexpr size_t kEntryFirstTag = 112;
constexpr size_t kEntryTagBase = 113;
constexpr size_t kSlotObjectHash = 12;
// In the blob each entry is followed by its slot object and its tag array; offset 0 is no entry.
constexpr size_t kEntrySize = 128;
constexpr size_t kSlotObjectSize = 16;
constexpr size_t kTagsSize = sizeof(SimModItem::tags);
constexpr size_t kEntryStride = kEntrySize + kSlotObjectSize + kTagsSize;
constexpr size_t kBlobHead = 64;

// The vehicles the game keeps objects for; ecs ids are the slot after this base.
constexpr size_t kVehicleSlots = 64;
constexpr uint32_t kFirstEcs = 0x00C50001;
constexpr size_t kMostFittedShown = 2048;

using game_image::get;
using game_image::put;
uint64_t addressOf(const void* at) { return reinterpret_cast<uint64_t>(at); }

// ---- memory the game holds -----------------------------------------------------------------------

struct Objects {
    Entity vehicle;
    alignas(16) unsigned char entity[kObjectSize];
    alignas(16) unsigned char vehicleObject[kObjectSize];
    alignas(16) unsigned char modComp[kObjectSize];
    alignas(16) unsigned char modCompC1E[kObjectSize];
    uint64_t fitted[kMostFittedShown];
    // Entries of fitted items the catalog lacks, as the game would still have them.
    std::vector<unsigned char> ownEntries;
};

struct State {
    unsigned char* image = nullptr;
    bool wordsPresent = true;
    const void* blobOverride = nullptr;
    alignas(16) unsigned char index[kIndexSize] = {};
    std::vector<uint32_t> offsets;
    std::vector<unsigned char> blob;
    std::vector<Objects> pool = std::vector<Objects>(kVehicleSlots);
    size_t nextEvicted = 0;
    std::set<uint32_t*> heldArrays;
    const void* listItemsOverride = nullptr;
};
State state;

void writeWords() {
    if (!state.image) return;
    put(state.image + kCatalogIndexWord, state.wordsPresent ? addressOf(state.index) : uint64_t{0});
    const void* blob = state.blobOverride ? state.blobOverride : state.blob.data();
    put(state.image + kCatalogBlobWord, state.wordsPresent ? addressOf(blob) : uint64_t{0});
}

// The blob's entry of the first catalog item with that hash, 0 when the catalog has none.
uint64_t catalogEntryOf(uint32_t item) {
    const std::vector<SimModItem>& catalog = vehicle_mods_sim::catalog();
    for (size_t i = 0; i < catalog.size(); ++i)
        if (catalog[i].item == item && state.offsets[i]) return addressOf(state.blob.data() + state.offsets[i]);
    return 0;
}

size_t slotOf(Entity vehicle) {
    for (size_t i = 0; i < kVehicleSlots; ++i)
        if (state.pool[i].vehicle == vehicle) return i;
    size_t slot = kVehicleSlots;
    for (size_t i = 0; i < kVehicleSlots && slot == kVehicleSlots; ++i)
        if (!world::find(state.pool[i].vehicle)) slot = i;
    // A full pool gives up its oldest objects in turn, as the game's does for vehicles it let go.
    if (slot == kVehicleSlots) slot = state.nextEvicted++ % kVehicleSlots;
    state.pool[slot].vehicle = vehicle;
    return slot;
}

uint32_t ecsOf(size_t slot) { return kFirstEcs + static_cast<uint32_t>(slot); }

// The live vehicle an ecs id names, with its slot; null for an id that names none.
vehicle_mods_sim::Vehicle* vehicleOfEcs(uint32_t ecs, size_t* slot) {
    *slot = ecs - kFirstEcs;
    if (ecs < kFirstEcs || *slot >= kVehicleSlots) return nullptr;
    return vehicle_mods_sim::vehicleOf(state.pool[*slot].vehicle);
}

void showFitted(Objects& objects, const vehicle_mods_sim::Vehicle& vehicle) {
    const size_t count = std::min(vehicle.fitted.size(), kMostFittedShown);
    objects.ownEntries.assign(count * kEntrySize, 0);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t item = vehicle.fitted[i];
        uint64_t entry = part_definitions::apartDefinitionOf(item);
        if (!entry) entry = catalogEntryOf(item);
        if (!entry) {
            unsigned char* own = objects.ownEntries.data() + i * kEntrySize;
            own[kEntryModItem] = 1;
            put(own + kEntryItem, item);
            part_definitions::markCatalogEntry(own, item);
            entry = addressOf(own);
        }
        objects.fitted[i] = entry;
    }
    const int64_t shown = vehicle.fittedCountShown >= 0 ? vehicle.fittedCountShown : static_cast<int64_t>(count);
    put(objects.modCompC1E + kKitHash, vehicle.kitHash);
    put(objects.modCompC1E + kFittedCount, static_cast<uint32_t>(shown));
    const uint64_t array =
        vehicle.fittedArrayShown >= 0 ? static_cast<uint64_t>(vehicle.fittedArrayShown) : addressOf(objects.fitted);
    put(objects.modCompC1E + kFittedArray, array);
}

// ---- routine handlers ------------------------------------------------------------------------------

// The entity and CVehicle routines: the vehicle's object of that kind, with its ecs id.
using ObjectBytes = unsigned char[kObjectSize];
void* objectFor(const Entity* copy, int missingBit, ObjectBytes Objects::*object) {
    if (!copy) return nullptr;
    const vehicle_mods_sim::Vehicle* vehicle = vehicle_mods_sim::vehicleOf(*copy);
    if (!vehicle || (vehicle->missingObjects & missingBit)) return nullptr;
    const size_t slot = slotOf(*copy);
    unsigned char* at = state.pool[slot].*object;
    put(at + kObjectEcs, ecsOf(slot));
    return at;
}

void* vehicleEntity(const Entity* copy) {
    game_image::enterRoutine(SIM_ROUTINE_VEHICLE_ENTITY);
    return objectFor(copy, SIM_MOD_NO_ENTITY, &Objects::entity);
}

void* vehicleObject(const Entity* copy) {
    game_image::enterRoutine(SIM_ROUTINE_CVEHICLE);
    return objectFor(copy, SIM_MOD_NO_CVEHICLE, &Objects::vehicleObject);
}

void* modComponent(uint32_t ecs) {
    game_image::enterRoutine(SIM_ROUTINE_MOD_COMPONENT);
    size_t slot = 0;
    const vehicle_mods_sim::Vehicle* vehicle = vehicleOfEcs(ecs, &slot);
    if (!vehicle || (vehicle->missingObjects & SIM_MOD_NO_MOD_COMPONENT)) return nullptr;
    put(state.pool[slot].modComp + kKitHash, vehicle->kitHash);
    return state.pool[slot].modComp;
}

void* secondModComponent(uint32_t ecs) {
    game_image::enterRoutine(SIM_ROUTINE_SECOND_MOD_COMPONENT);
    size_t slot = 0;
    const vehicle_mods_sim::Vehicle* vehicle = vehicleOfEcs(ecs, &slot);
    if (!vehicle || (vehicle->missingObjects & SIM_MOD_NO_SECOND_MOD_COMPONENT)) return nullptr;
    showFitted(state.pool[slot], *vehicle);
    return state.pool[slot].modCompC1E;
}

void itemInSlot(uint32_t* item, uint32_t ecs, uint32_t slotHash) {
    game_image::enterRoutine(SIM_ROUTINE_ITEM_IN_SLOT);
    size_t slot = 0;
    const vehicle_mods_sim::Vehicle* vehicle = vehicleOfEcs(ecs, &slot);
    if (item && vehicle) *item = vehicle_mods_sim::itemInSlot(*vehicle, slotHash);
}

// Hands a list out as the game does: the count and an array of its own that its free routine takes back
// (or, with sim_setModListItemsAt, the address a test chose).
void handOut(unsigned char* record, const std::vector<uint32_t>& list) {
    if (!record) return;
    uint64_t items = addressOf(state.listItemsOverride);
    if (!state.listItemsOverride && !list.empty()) {
        uint32_t* own = new uint32_t[list.size()];
        std::copy(list.begin(), list.end(), own);
        state.heldArrays.insert(own);
        items = addressOf(own);
    }
    put(record + kListCount, static_cast<uint32_t>(list.size()));
    put(record + kListItems, items);
}

void kitSlots(uint32_t ecs, unsigned char* record) {
    game_image::enterRoutine(SIM_ROUTINE_KIT_SLOTS);
    size_t slot = 0;
    const vehicle_mods_sim::Vehicle* vehicle = vehicleOfEcs(ecs, &slot);
    handOut(record, vehicle ? vehicle->kitSlots : std::vector<uint32_t>{});
}

void kitParts(uint32_t ecs, uint32_t slotHash, unsigned char* record) {
    game_image::enterRoutine(SIM_ROUTINE_KIT_PARTS);
    size_t slot = 0;
    const vehicle_mods_sim::Vehicle* vehicle = vehicleOfEcs(ecs, &slot);
    std::vector<uint32_t> parts;
    if (vehicle && vehicle->kitParts.count(slotHash)) parts = vehicle->kitParts.at(slotHash);
    handOut(record, parts);
}

void freeList(uint32_t* items) {
    game_image::enterRoutine(SIM_ROUTINE_FREE_LIST);
    if (state.heldArrays.erase(items)) delete[] items;
}

void addPart(const unsigned char* modCompC1E, const unsigned char* entry, uint64_t, bool) {
    game_image::enterRoutine(SIM_ROUTINE_ADD_PART);
    for (Objects& objects : state.pool) {
        if (objects.modCompC1E != modCompC1E) continue;
        vehicle_mods_sim::Vehicle* vehicle = vehicle_mods_sim::vehicleOf(objects.vehicle);
        if (!vehicle || !entry || !part_definitions::takenByAddRoutine(entry)) return;
        // The game reads the entry it was handed, whatever it is; what isn't one of its definitions
        // (while the sim lays them out) puts nothing on.
        const uint32_t item = get<uint32_t>(entry + kEntryItem);
        if (mod_shop_sim::addRoutineTakes(objects.vehicle, item)) vehicle_mods_sim::fitPart(*vehicle, item);
        return;
    }
}

const game_image::JumpStub kStubs[] = {
    {SIM_ROUTINE_VEHICLE_ENTITY, reinterpret_cast<const void*>(vehicleEntity)},
    {SIM_ROUTINE_CVEHICLE, reinterpret_cast<const void*>(vehicleObject)},
    {SIM_ROUTINE_MOD_COMPONENT, reinterpret_cast<const void*>(modComponent)},
    {SIM_ROUTINE_SECOND_MOD_COMPONENT, reinterpret_cast<const void*>(secondModComponent)},
    {SIM_ROUTINE_ITEM_IN_SLOT, reinterpret_cast<const void*>(itemInSlot)},
    {SIM_ROUTINE_KIT_SLOTS, reinterpret_cast<const void*>(kitSlots)},
    {SIM_ROUTINE_KIT_PARTS, reinterpret_cast<const void*>(kitParts)},
    {SIM_ROUTINE_FREE_LIST, reinterpret_cast<const void*>(freeList)},
    {SIM_ROUTINE_ADD_PART, reinterpret_cast<const void*>(addPart)},
};

// ---- laying out --------------------------------------------------------------------------------------

void dropHeldArrays() {
    for (uint32_t* items : state.heldArrays) delete[] items;
    state.heldArrays.clear();
}

}  // namespace

namespace mod_routines {

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    state.image = nullptr;
    if (!base) return;
    game_image::writeJumpStubs(base, sizeOfImage, kStubs, std::size(kStubs));
    std::vector<uint32_t> dataPages;
    if (!game_image::commitPage(base, sizeOfImage, kCatalogIndexWord, &dataPages) ||
        !game_image::commitPage(base, sizeOfImage, kCatalogBlobWord, &dataPages))
        return;
    state.image = base;
    writeCatalog();
}

void writeCatalog() {
    const std::vector<SimModItem>& catalog = vehicle_mods_sim::catalog();
    state.offsets.assign(catalog.size(), 0);
    state.blob.assign(kBlobHead + catalog.size() * kEntryStride, 0);
    for (size_t i = 0; i < catalog.size(); ++i) {
        const SimModItem& item = catalog[i];
        if (!item.item) continue;
        const size_t offset = kBlobHead + i * kEntryStride;
        state.offsets[i] = static_cast<uint32_t>(offset);
        unsigned char* entry = state.blob.data() + offset;
        unsigned char* slotObject = entry + kEntrySize;
        unsigned char* tags = slotObject + kSlotObjectSize;
        put(slotObject + kSlotObjectHash, item.slot);
        std::memcpy(tags, item.tags, kTagsSize);
        put(entry + kEntrySlotObject, item.slot ? addressOf(slotObject) : uint64_t{0});
        entry[kEntryModItem] = static_cast<unsigned char>(item.modItem);
        put(entry + kEntryItem, item.item);
        put(entry + kEntryTagCount, item.tagCount);
        put(entry + kEntryTags, item.tagCount ? addressOf(tags) : uint64_t{0});
        entry[kEntryFirstTag] = item.firstTag;
        entry[kEntryTagBase] = item.tagBase;
        part_definitions::markCatalogEntry(entry, item.item);
    }
    std::memset(state.index, 0, sizeof state.index);
    put(state.index + kIndexCount, static_cast<uint32_t>(catalog.size()));
    put(state.index + kIndexOffsets, addressOf(state.offsets.data()));
    writeWords();
}

void reset() {
    dropHeldArrays();
    for (Objects& objects : state.pool) objects.vehicle = Entity{};
    state.nextEvicted = 0;
    state.wordsPresent = true;
    state.blobOverride = nullptr;
    state.listItemsOverride = nullptr;
}

}  // namespace mod_routines

// ---- controls ------------------------------------------------------------------------------------

SIM_API void sim_setVehicleModObjectsMissing(Entity vehicle, int missing) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) mods->missingObjects = missing;
}
SIM_API void sim_setVehicleFittedCountShown(Entity vehicle, int64_t count) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) mods->fittedCountShown = count;
}
SIM_API void sim_setVehicleFittedArrayShown(Entity vehicle, int64_t address) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) mods->fittedArrayShown = address;
}
SIM_API void sim_setModListItemsAt(const void* items) { state.listItemsOverride = items; }
SIM_API int sim_modListArraysHeld() { return static_cast<int>(state.heldArrays.size()); }
SIM_API void sim_setModCatalogWordsPresent(int present) {
    state.wordsPresent = present != 0;
    writeWords();
}
SIM_API void sim_setModCatalogBlobAt(const void* blob) {
    state.blobOverride = blob;
    writeWords();
}
