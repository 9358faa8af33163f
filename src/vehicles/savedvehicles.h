#pragma once
// Saved Vehicles: up to 200 numbered slots in vehicles_saved.ini, each one vehicle as it was when saved
// (model, the spawner's preset, kit, the part in every slot, the loose parts, dirt), spawned again or
// put back on the same model, and the pages that save, spawn, rename and delete them.
//
// Owns the pages' ids and, for the run of the game, the slot count and the used count it keeps, and
// the file as last read with its slots parsed, kept while the file's stamp stays.
// Uses the settings store and its atomic write (core/settings_store.h), the vehicle catalog
// (game/models.h), the mod record (game/vmods.h), presets (vehicles/presets.h), the Mod Shop's fitting,
// batches and slot table (vehicles/modshop.h, vehicles/modshop_parts.h), the spawn queue
// (vehicles/spawn.h), the dirt native, jobs::queue, ui text entry, util::log and util::notify.
// Runs on the UI script (pages, capture, the file); putBack runs inside worker jobs (it waits frames).
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace savedvehicles {

// The most slots the file may keep, and the fewest the pages show.
constexpr int kMaxSlots = 200;
constexpr int kMinSlots = 10;

// The part in one mod slot; part 0: the slot is empty.
struct SlotPart {
    uint32_t slot = 0;
    uint32_t part = 0;
};

// One slot; key 0 is an empty slot.
struct SavedVehicle {
    std::string name;
    std::string model;  // the catalog's name, else "0x%016llX" of the key
    ModelKey key = 0;
    uint32_t kit = 0;
    uint32_t preset = 0;
    float dirt = -1.0f;  // -1: leave the dirt as it is
    std::vector<SlotPart> slots;
    std::vector<uint32_t> parts;  // the loose parts, as the game's kit object lists them
};

// Registers the four Saved Vehicles pages once; the Saved Vehicles page's id.
int buildPages();
// "used / count", "" when no slot is used: the Vehicle page's value of its link.
std::string countText();
int slotCount();
// Slots 1..count whose value isn't empty (a value that can't be read counts too).
int usedCount();

std::wstring filePath();
// The slot as the file holds it now, empty when its value is.
SavedVehicle readSlot(int slot);
// The slot's value in the file, "" when it has none.
std::string slotValue(int slot);
// Writes one slot through the atomic write; false when the file stayed as it was.
bool writeSlot(int slot, const SavedVehicle& vehicle);
// The slot's text form, and its lenient reading.
std::string slotLine(const SavedVehicle& vehicle);
SavedVehicle parseSlot(const std::string& line);
// The name as the file may carry it: no '|' or line break, trimmed.
std::string cleanName(const std::string& name);

// What the vehicle is now, with a note when only the model could be read; always true.
bool capture(const Entity& vehicle, SavedVehicle& out, std::string& note);
// Puts a slot's setup on the vehicle; inside a worker job only.
void putBack(const Entity& vehicle, const SavedVehicle& saved);

// Saves the player's vehicle into the slot (0: the first free one), asking its name first.
void saveCurrent(int slot, bool askName);
void nameCaptured(const SavedVehicle& captured, int slot, const std::string& note, const std::string& typed);
void storeCaptured(int slot, const std::string& note, const SavedVehicle& vehicle);
void spawnSlot(int slot);
void putOnCurrent(int slot);
void renameSlot(int slot, const std::string& typed);
void deleteSlot(int slot, const SavedVehicle& vehicle);
void addMoreSlots();

// One step a frame of reading the file ahead of the pages' first use: the file, then one used slot
// parsed a step. False once there is nothing left to do.
bool readAhead();

// Forgets everything this module learned or was handed since load (each test starts from it); the
// pages stay registered.
void resetState();

}  // namespace savedvehicles
