#pragma once
// The Extra Pieces pages and what their rows do: the pieces the game keeps outside its clothing
// catalog (story outfit pieces, kit pieces, phone cases), listed by group for the story character or
// the Clothing-for-peds target, whichever the pages serve; a piece put on live, a phone case added to
// the story character's inventory when missing and put on the phone with the worn-mark native.
//
// Owns whom the pages serve and the group the group page lists.
// Uses the catalog's extra table and labels, the bodies, the story wardrobe's character, inventory and
// names, one piece, undressing and the Clothing-for-peds target (the ped, its Both Genders) of this
// folder, the Wardrobe pages' Both Genders, the inventory natives, the give-item task, the menu, the
// job queue, the log, notifications and translation.
// Runs on the UI script (the builders and the rows' actions); the phone case and the piece go on in
// worker jobs, where runPhoneCase waits.
#include <cstdint>
#include <string>

#include "core/types.h"
#include "game/natives/inventory.h"
#include "wardrobe/clothing.h"

namespace menu {
struct Menu;
}

namespace extra_pieces {

// The second hash a search of the inventory for a phone case takes.
constexpr uint32_t kPhoneCaseKind = 0x851847C4;
// The groups before the listing categories' indices.
constexpr int kPhoneCases = -3;
constexpr int kStoryPieces = -2;
constexpr int kUnsortedKit = -1;
// Looks for a given case: the first at once, then 100 ms apart.
constexpr int kCaseLooks = 20;
constexpr int kCaseLookMs = 100;

// Whom the pages serve from now on: the story character (true) or the Clothing-for-peds target.
void setExtraForStory(bool forStory);
// The group of a row of the extra table.
int groupOf(const clothing::ExtraPiece& piece);
// The row is offered: not a phone case unless for the story character, and of the body unless both
// are shown (mens: the body in question is men's).
bool offered(const clothing::ExtraPiece& piece, bool forStory, bool mens, bool bothBodies);

// The builders of "wardrobe_extra" (the groups) and "wardrobe_extra_group" (the pieces of one).
void buildExtraPage(menu::Menu& page);
void buildExtraGroupPage(menu::Menu& page);

// A row's action: a phone case goes on the story character's phone; another piece on the ped the
// pages serve, live.
void wearExtraPiece(uint32_t item, uint32_t pack, std::string label, bool phoneCase);
// Queues "Changing the phone case".
void queuePhoneCase(uint32_t item, std::string label);
// Its job: the case found in the inventory or given, then put on the phone. Waits.
void runPhoneCase(uint32_t item, std::string label);
// The first item of that hash and kind in the inventory into *out: true when the game named one.
bool findInventoryItem(uint32_t inventory, uint32_t item, uint32_t kind, natives::inventory::Handle* out);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace extra_pieces
