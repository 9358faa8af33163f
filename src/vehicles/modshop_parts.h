#pragma once
// The Mod Shop's names: the game knows mod slots and items only by hashes, so the shop names and
// groups them from vehicle_parts.txt (part names, slot names and groups, the kits of each model's
// versions) and vehicle_model_parts.txt (the parts of every kit a model has), and labels the rest by
// colour or by number.
//
// Owns, for the run of the game: the tables read once from vehicle_parts.txt, the parts of the Mod
// Shop vehicle's model read from vehicle_model_parts.txt, and the colours learned of items.
// Uses the data folder's files (core/files.h), the vehicle catalog (game/models.h), the slot native
// (game/natives/vehicle_mods.h) through natives::hasNative, vmods::paintColour, i18n and util::log /
// util::notify.
// Runs on the two RiriVode scripts (page builders, row actions, the Mod Shop step and worker jobs).
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/types.h"

namespace modshop_parts {

// One slot of the slot table: its hash, the group text and the name vehicle_parts.txt gives it.
struct SlotInfo {
    uint32_t slot = 0;
    std::string group;
    std::string name;
};

// One kit (version) of a model. What a K line lists after the name are the game presets that make
// the version: the spawner's Versions page spawns them and Saved Vehicles puts them back on.
struct Kit {
    uint32_t hash = 0;
    std::string name;
    std::vector<uint32_t> presets;
};

// The groups the shop lists slots under, by number; the last one also takes every slot the table
// doesn't know or gives another group.
constexpr const char* kGroupNames[] = {"Performance", "Body",   "Wheels & Tires", "Paint & Wraps",     "Lights",
                                       "Windows & Interior", "Police & Emergency", "Plates", "Advanced"};
constexpr int kGroupCount = static_cast<int>(std::size(kGroupNames));
constexpr int kAdvancedGroup = kGroupCount - 1;

// Reads vehicle_parts.txt the first time it is needed; every lookup below calls it first.
void readPartNames();
// There is no vehicle_parts.txt (the shop says so on its page).
bool partNamesMissing();
// vehicle_parts.txt is there but names no slot (the shop says so on its page).
bool slotNamesMissing();
// The item's name as the file writes it, else "Part %08X" (translated).
std::string partName(uint32_t item);
// The file names the item.
bool hasPartName(uint32_t item);
// The slot's name translated, else "Slot %08X" (translated).
std::string slotName(uint32_t slot);
// The slot's group number, 0 to 8.
int slotGroup(uint32_t slot);
// The slot table knows the slot.
bool slotKnown(uint32_t slot);
// The slot hashes of the slot table, in the file's order.
std::vector<uint32_t> slotTable();
// The kits of a model (asked by any case of its name); empty when the file lists none.
const std::vector<Kit>& modelKits(const std::string& modelName);

// Reads the model's line of vehicle_model_parts.txt again, placing each part in its slot by the slot
// native; the Mod Shop calls it when its vehicle changes to another model (0: none).
void readModelParts(ModelKey model);
// One step a frame of reading both files ahead of their first use, so that no page's first opening
// reads them: vehicle_parts.txt's lines, then a slice of them a step into the tables, then
// vehicle_model_parts.txt's lines. What a lookup finds changed on disk since is read again there, as
// without the steps. False once there is nothing left to do.
bool readAhead();
// The parts of the Mod Shop vehicle's model in that slot; empty when none.
const std::vector<uint32_t>& modelSlotParts(uint32_t slot);

// The item's colour as 0xRRGGBB, -1 when the game gives it none; learned once per item.
int paintRgb(uint32_t item);
// A colour word for the colour ("Dark Blue", "Muted Pale Green", "Silver"...), translated.
std::string colourName(int red, int green, int blue);
// A part row's label: its name, its colour or "<slot> <n> (factory)", counting unnamed parts through
// the counter (null: "Factory part").
std::string partLabel(uint32_t slot, uint32_t item, int* counter);

// Forgets everything this module learned since load (each test starts from it): the files are read
// again on the next lookup.
void resetPartNamesState();

}  // namespace modshop_parts
