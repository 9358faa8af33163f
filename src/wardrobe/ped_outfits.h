#pragma once
// Outfits of any ped: the outfit slots of outfits.ini (slot.N = model|outfit) put on the
// Clothing-for-peds target, saved from it and emptied, on three pages ("wardrobe_live_outfits",
// "wardrobe_outfit_save", "wardrobe_outfit_delete"); and the two copies between the player and the
// target (Dress Like Me, Dress Me Like This Ped).
//
// Owns nothing: the slots are the file's, the pick counter the story outfits'.
// Uses outfits.ini, the story outfits' pick counter and their way back from another model, the
// Clothing-for-peds target, the outfit record, worn pieces, one piece's alive test, the story
// wardrobe's names, becoming and swapping a ped of this folder, the wardrobe's slots (Stay Undressed,
// the outfit dressing), the story-character manager's "away" test, the bodyguards' test, the ped
// catalog's names, the menu, the job queue, translation, notifications and the log.
// Runs on the UI script (pages, actions, queueing); the jobs run on the worker script with copies of
// the ped, its name and the outfit.
#include <string>

#include "core/types.h"

namespace menu {
struct Menu;
}

namespace ped_outfits {

// The builders of "wardrobe_live_outfits", "wardrobe_outfit_save" and "wardrobe_outfit_delete".
void buildPedOutfitsPage(menu::Menu& page);
void buildOutfitSavePage(menu::Menu& page);
void buildOutfitDeletePage(menu::Menu& page);

// Slot N on the target: dressed where it stands when it has the slot's model, else the player becomes
// that model and any other ped is swapped where it stands for one of it; Jason, Lucia and bodyguards
// are refused another model before anything changes.
void wearOutfitSlot(int slot);
// Saves what the target wears into slot N and says so only when outfits.ini was written.
void saveTargetOutfit(int slot);
// Stores the ped's outfit with its model as slot N; false, with a sentence for the player in *message
// (when given), when there is nothing to save or the file couldn't be written.
bool saveOutfitOfPed(const Entity& ped, int slot, std::string* message);
// Empties slot N; told as deleted only when outfits.ini was written. True when it was.
bool deleteOutfitSlot(int slot);
// Dress Like Me: the target in what the player wears, as a job.
void dressTargetLikeMe();
// Dress Me Like This Ped: the player (as a model) in what the target wears, as a job.
void dressMeLikeTarget();

}  // namespace ped_outfits
