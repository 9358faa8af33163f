#pragma once
// The learned looks: which items each numbered look of a model consists of, kept in look_items.ini,
// learned by dressing a hidden stand-in of the model in each look the game has ready, and used to
// capture what a ped wears as one of its model's looks plus pieces (a save, a copy).
//
// Owns the look table (model -> look -> sorted, repeat-free items), the models learned or tried since
// load, whether the file was read, and state.ini's record of a stand-in that lives while it learns.
// Uses the worn pieces, the outfit record and the alive test of this folder, the story wardrobe's
// names, the looks of game access, creation and deletion, the entity natives, the runtime state file,
// the settings store, the clock, the log and notifications.
// Runs on the two RiriVode scripts; learnModelLooks and captureOutfit wait (worker jobs only).
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "wardrobe/outfit.h"
#include "wardrobe/service.h"

namespace look_items {

std::wstring lookItemsPath();
// Reads look_items.ini into the table, once per load of the plug-in.
void loadLookItems();
// Writes every look of the model the table holds, keeping the file's other keys; false when the
// file couldn't be written.
bool saveLookItems(ModelKey model);
// The model's learned looks, null when the table holds none.
const wardrobe::ModelLooks* modelLooks(ModelKey model);
// The items (sorted, repeat-free) become that look of the model, replacing what was there.
void learnLook(ModelKey model, int look, const std::vector<uint32_t>& items);
// The item hashes the ped wears, ascending, without repeats.
std::vector<uint32_t> wornItemSet(const Entity& ped);
// The learned look of the model that holds most of the items (at least half of them; ties go to the
// look with fewer other items, then to the lower look), or -1. *all: it holds every item; *matched:
// how many it holds; both 0 for -1.
int closestLook(ModelKey model, const std::vector<uint32_t>& items, bool* all, int* matched);
// Learns the looks of the ped's model that the table lacks and the game has ready, once per model
// while the plug-in is loaded, on a hidden stand-in that is always deleted again. Waits.
void learnModelLooks(const Entity& ped);
// What a save or a copy keeps of the ped: its outfit with its look matched, the model's looks learned
// first when its unsaveable pieces need them. *exact: a learned look holds every unsaveable piece;
// *matched: how many it holds. label names the caller in log lines. Waits.
outfit::Outfit captureOutfit(const Entity& ped, const char* label, bool* exact, int* matched);
// The wardrobe row's recovery: a stand-in that a copy gone in the middle of learning left in this run
// of the game is deleted.
void recoverAfterUnload();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace look_items
