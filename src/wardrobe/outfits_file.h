#pragma once
// outfits.ini, the file of saved outfits: Jason's and Lucia's numbered outfits (<c>_N), what each wore
// when the Wardrobe was first opened (<c>_original), the story outfit override the wardrobe cleared
// (<c>_story), the outfit slots of any ped (slot.N = model|outfit) and how many rows each of the three
// lists shows (count.jason, count.lucia, count.slots). Its path and header, the one writer every change
// goes through, the slot reader, the counts with the Add More Slots row, the move of an older
// version's model.* keys into slots, the original outfit and a slot's one-line summary.
//
// Owns nothing in memory: every reader loads the file anew and every writer loads it, changes its keys
// and writes it whole through saveOutfits, which keeps only the five key forms (a key of any other form
// is named in the log as it goes) and tells its caller whether the file was written.
// Uses the outfit record and the story wardrobe of this folder, the ped catalog's names, the settings
// store, the menu, translation, notifications and the log.
// Runs on the UI script and in worker jobs; nothing here waits.
#include <string>

#include "core/settings_store.h"
#include "core/types.h"
#include "wardrobe/outfit.h"

namespace menu {
struct Menu;
}

namespace outfits_file {

constexpr int kLeastSlots = 15;
constexpr int kMostSlots = 200;
constexpr int kSlotsAdded = 5;

// One slot.N as read; model 0 is an empty slot.
struct OutfitSlot {
    ModelKey model = 0;
    std::string modelText;  // the model part as stored, trimmed
    outfit::Outfit outfit;  // look -1 and empty lists when absent
};

// The data folder's outfits.ini.
std::wstring outfitsPath();
// The file's keys as it holds them now; a missing file is empty (a file that is there but can't be
// read is empty and marked so, and saveOutfits refuses to replace it).
util::Settings loadOutfits();
// Writes the store whole with the header, keeping only keys of the five forms without a blank and with
// a value; each other key dropped is named in the log. True when the file was written.
bool saveOutfits(const util::Settings& ini);
// Slot N as the store holds it.
OutfitSlot readOutfitSlot(const util::Settings& ini, int slot);
// The slot holds an outfit: a model, and a look, a piece or a piece worn 1:1.
bool holdsOutfit(const OutfitSlot& slot);
// How many rows the list shows ("jason", "lucia" or "slots"): its count, 15 by default, within 15..200.
int slotCount(const util::Settings& ini, const std::string& name);
// slotCount of the file as it is now.
int slotCountFromFile(const std::string& name);
// Add More Slots: five more rows in the list, at most 200; the file is written first and the player
// told the count it holds now, also when the write failed. True when written.
bool addOutfitSlots(const std::string& name);
// Appends the Add More Slots row for the list while it shows fewer than 200.
void addMoreSlotsRow(menu::Menu& page, const std::string& name);
// Moves an older version's model.<model>_<n> keys into free slots; true when one moved (the caller
// writes the store then).
bool moveModelOutfitsToSlots(util::Settings& ini);
// The story character's outfit as last read from the wardrobe is kept as <c>_original, once: a kept one
// is never replaced, and nothing is kept while the last read failed.
void recordOriginalOutfit();
// The one-line description of a slot, translated.
std::string outfitSlotSummary(const OutfitSlot& slot);
// "jason" or "lucia": the story character's key prefix.
std::string characterKey();

}  // namespace outfits_file
