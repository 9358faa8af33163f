#pragma once
// Saved NPCs: numbered slots that remember a ped, its model and what it wears, in saved_npcs.ini
// (count = the number of slots, npc.N = model|outfit). Saving a ped into a slot, reading, labelling,
// summing up and emptying one, adding slots, and dressing a spawned ped of a slot as it was saved.
//
// Owns saved_npcs.ini and the slot count, read from it once and kept. Slots aren't kept: every
// operation reads the file again, and every change loads it, sets its own key and writes it whole,
// the other keys and the lines the store skips (comments, typos) kept; a file that is there but
// can't be read is never written.
// Uses the outfit record, the learned looks and the worn pieces of this folder, the wardrobe's
// dressing slots, the ped catalog's names, the settings store and the atomic writer, notifications
// and the log.
// Runs on the UI script and in worker jobs; only saveNpc waits (a worker job).
#include <string>

#include "core/types.h"
#include "wardrobe/outfit.h"

namespace saved_npcs {

constexpr int kLeastSlots = 20;
constexpr int kMostSlots = 200;
constexpr int kSlotsAdded = 10;

// One slot as read from the file; model 0 is an empty slot.
struct SavedNpc {
    ModelKey model = 0;
    outfit::Outfit outfit;
};

// The data folder's saved_npcs.ini.
std::wstring savedNpcsPath();
// The number of slots: the file's count (20 when absent, kept within 20..200), read at the first
// call and kept once the file could be read.
int savedNpcCount();
// Ten more slots, at most 200: the file is written first and the kept count follows only when the
// write succeeded; either way the player is told what the file now holds. True when written.
bool addSavedNpcSlots();
// The slot as the file holds it now; any number is accepted, a slot without a key reads as empty.
SavedNpc readSavedNpc(int slot);
// The slot's model, 0 when empty.
ModelKey savedNpcModel(int slot);
// The model's name, with ", look N" when the slot has a look; "" for an empty slot.
std::string savedNpcLabel(int slot);
// One line on what the slot keeps; "" for an empty slot.
std::string savedNpcSummary(int slot);
// Empties the slot in the file: true when the file was written, false for a slot outside 1..count.
bool clearSavedNpc(int slot);
// Stores the ped and what it wears in the slot; *message (when given) gets the sentence for the
// player, which says whether the file was written. True when it was. Waits: a worker job.
bool saveNpc(const Entity& ped, int slot, std::string* message);
// Dresses a ped of the slot's model in the slot's outfit; nothing for a ped of another model.
void dressAsSavedNpc(const Entity& ped, int slot);
// The model part of a slot's line: the catalog name in lower case, else "0x%016llX".
std::string modelTextOf(const Entity& ped);

// Forgets the kept count (each test starts from it), as a fresh load of the plug-in does.
void resetState();

}  // namespace saved_npcs
