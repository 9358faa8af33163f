#pragma once
// The Saved NPCs pages: the Model Changer's link to them, the list of used slots with Add More Slots,
// one slot's page (spawn them, become them, replace, delete), and the saves, spawns and changes they
// queue. The slots themselves are the wardrobe's saved_npcs.ini, reached through the peds slots.
//
// Owns the open slot, the saving flag and the slots-used count with the time it was taken.
// Uses the peds slots (the wardrobe's Saved NPCs), the NPC Inspector's selection, the ped the player
// faces (peds/nearby_npcs.h), the Ped Spawner's queue, the catalog's names, the menu and its
// navigation, jobs::queue, util::nowSeconds and util::notify.
// Runs on the UI script (rows, values) and in worker jobs (runSaveNpc), which never run at once.
#include "core/types.h"
#include "ui/menu.h"

namespace saved_npcs_pages {

// The Model Changer's Saved NPCs link, naming the slot count in its description and showing the used
// slots; left out while the wardrobe's Saved NPCs aren't there (their count slot is empty).
void addModelChangerLink(menu::Menu& page);
// The builders of the Saved NPCs page and of the open slot's page.
void buildSavedNpcsPage(menu::Menu& page);
void buildSavedNpcPage(menu::Menu& page);

// Saves the person the player faces (fromInspector false) or the NPC Inspector's ped into the slot,
// the first free one for slot 0, as the job "Saving an NPC"; one save at a time.
void saveNpc(int slot, bool fromInspector);
// The job's body: the save, the saving flag cleared, and what it did told.
void runSaveNpc(const Entity& ped, int slot);
// Spawns the slot's model in front of the player, dressed as saved.
void spawnSavedNpc(int slot);
// Queues the player's change into the slot, "Changing model to %s".
void queueBecomeSavedNpc(int slot);
// The slots in use; without recount a count younger than a second is reused.
int savedNpcsUsed(bool recount);
// The slot the Saved NPC page shows, as its link set it.
int openSlot();
// A save is queued or runs.
bool saving();
// Forgets the open slot, the saving flag and the count (each test starts from it).
void resetState();

}  // namespace saved_npcs_pages
