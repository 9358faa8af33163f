#pragma once
// Presets and versions: the game's presets switch a vehicle between the versions of its model (police,
// taxi, service looks) that differ only in their mod items. Lists a vehicle's presets and mod items,
// applies a preset (keeping the body of a vehicle whose preset would strip it), finds the preset that
// reproduces a list of items, and owns presets::Variant, the record and one-line text by which the
// spawner's catalog, captured vehicles and saved vehicles name one version of a model.
//
// Owns nothing that changes: the table of body-stripping presets is constant, each call reads the
// game afresh.
// Uses the preset and list natives (game/natives/vehicle_mods.h), guard::isReadableRange and the fault
// guard for the game's counted arrays, the vehicle mod record (game/vmods.h), entities::entityExists and
// natives::hasNative, util::log and RiriVode's scriptWait.
// Runs on the two RiriVode scripts; applyKeepBody waits frames, so it runs only inside a worker job.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace presets {

// One version of a vehicle model.
struct Variant {
    std::string name;              // the display name, may be empty
    uint32_t preset = 0;           // the game preset that makes it, 0 for none
    std::vector<uint32_t> presets; // the presets the game listed when it was captured
    std::vector<uint32_t> items;   // the mod items the vehicle had when it was captured
};

// The list and apply natives exist.
bool available();
// Applies a preset; false when the vehicle doesn't exist, the preset is 0 or the native is missing.
bool apply(const Entity& vehicle, uint32_t preset);
// apply, and for a preset that strips the body, the body parts it took off put back. Waits frames.
bool applyKeepBody(const Entity& vehicle, uint32_t preset);
// The preset is one that strips the body (so it runs as a worker job).
bool stripsBody(uint32_t preset);
// The presets the game lists for the vehicle.
std::vector<uint32_t> listPresets(const Entity& vehicle);
// The mod items on the vehicle as the game lists them.
std::vector<uint32_t> listModItems(const Entity& vehicle);
// The reader behind the two lists: the non-zero entries of the counted array the native hands out.
std::vector<uint32_t> readCountedArray(const Entity& vehicle, uint64_t nativeHash);
// The vehicle's kit hash through its mod record; 0 when it can't be filled.
uint32_t kitHash(const Entity& vehicle);
// The first candidate after whose application the vehicle's items equal the wanted ones; 0 when none.
uint32_t findPreset(const Entity& vehicle, const std::vector<uint32_t>& candidates,
                    const std::vector<uint32_t>& wanted);
// Equal as multisets.
bool sameItems(std::vector<uint32_t> a, std::vector<uint32_t> b);
// The variant's one-line text form, and its lenient reading.
Variant parseVariant(const std::string& text);
std::string variantText(const Variant& variant);
// The text with every ';', '=', '|', CR and LF (what would cut a version's text, or the
// vehicles_captured.txt line that carries it, apart) made a blank, trimmed.
std::string fieldText(std::string text);
// " %08X" for each item, or " none": for log lines.
std::string listText(const std::vector<uint32_t>& items);

}  // namespace presets
