#pragma once
// Vehicle mods: the one road into the game's own vehicle modification code and data. Binds to build
// 1.0.2.1, reads the game's mod item catalog and paint catalog, fills a vehicle's mod record (the
// game objects that carry its mod state) and through it answers what is in a slot, what the kit
// offers, what is fitted and the kit hash, and puts a catalog part on with the game's add-part
// routine. On any other build every operation answers false, 0 or empty.
//
// Owns, for the run of the game: three bindings (game/image_binding.h's record: the record routines,
// which a fault in the game's routines switches off, the add-part routine and the part list), and the
// paint catalog with its reading tries.
// Uses 1.0.2.1's table (builds/build_table.h) for its offsets, image_binding for the identity and
// the bindings, memory::readGuarded and the fault guard for every read and call, VirtualQuery for the
// routines' pages and the paint natives (game/natives/vehicle_mods.h).
// Runs on the two RiriVode scripts (the UI script's frame and worker jobs); nothing is locked.
#include <cstdint>
#include <vector>

#include "core/types.h"

namespace vmods {

// The four kinds of paint, as the slot native reports a paint item's slot.
constexpr uint32_t kPrimaryPaint = 0xFDB508CB;
constexpr uint32_t kSecondaryPaint = 0x96853611;
constexpr uint32_t kThirdPaint = 0x5A3D8325;
constexpr uint32_t kFourthPaint = 0x32A87BF6;

// A part the game lists as fitted.
struct FittedPart {
    const void* entry = nullptr;  // the game's catalog entry
    uint32_t item = 0;            // the entry's item hash
};

// The game objects that carry one vehicle's mod state; all zero: unknown. Copied by value; nothing in
// it is owned, and it may describe a vehicle that has changed since it was filled.
struct VehicleModRecord {
    uint64_t entity = 0;
    uint64_t CVehicle = 0;
    uint32_t ecs = 0;
    uint64_t modComp = 0;     // for slot questions
    uint64_t modCompC1E = 0;  // the kit hash, the fitted list; what the add-part routine works on

    // The kit hash; 0 when unbound, unknown or unreadable.
    uint32_t kitHash() const;
    // The item in a slot: true with item 0 when the slot is empty; false (item 0) when it can't be asked.
    bool itemInSlot(uint32_t slot, uint32_t& item) const;
    // The kit's slot hashes (slotList) or the parts it offers in slot, at most 512.
    bool kitList(uint32_t slot, bool slotList, std::vector<uint32_t>& out) const;
    bool kitSlots(std::vector<uint32_t>& out) const;
    bool kitPartsInSlot(uint32_t slot, std::vector<uint32_t>& out) const;
    // The parts the game lists as fitted, in its order; false when the list can't be read whole.
    bool fittedParts(std::vector<FittedPart>& out) const;
    // Puts a catalog part on with the game's add-part routine.
    bool addPart(const void* entry) const;
};

// One mod item of the game's catalog.
struct CatalogItem {
    uint32_t item = 0;
    uint32_t slot = 0;  // 0 when the entry's slot object can't be followed
    const void* entry = nullptr;
};

// One paint with its colour.
struct PaintItem {
    uint32_t item = 0;
    uint32_t kind = 0;  // one of the four paint kinds
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// The game image is 1.0.2.1's with the five routines of the record in executable memory, and no fault
// in them switched the module off. Decided on the first call.
bool gameBound();
// Copies size bytes of game memory after testing every page of the range, inside the fault guard.
bool readGuarded(uint64_t address, void* out, uint64_t size);
// Zeroes the record and fills what it can of it; false only when unbound.
bool fillModRecord(const Entity& vehicle, VehicleModRecord& out);
// Every mod item of the catalog, at most 0x20000.
bool readModCatalog(std::vector<CatalogItem>& out);
// For each item hash the first catalog entry with that hash, null where none.
bool findCatalogEntries(const uint32_t* items, int count, const void** entries);
// The paint items with a colour, read on first use (three tries at most).
const std::vector<PaintItem>& paintCatalog();
// The paint of that kind nearest to the colour; null when the catalog has none of that kind.
const PaintItem* nearestPaint(uint32_t kind, int red, int green, int blue);
// The colour of one paint item through the colour native.
bool paintColour(uint32_t item, uint8_t& red, uint8_t& green, uint8_t& blue);

// Forgets everything this module learned since load (each test starts from it).
void resetState();

}  // namespace vmods
