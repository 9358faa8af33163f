#pragma once
// Clothing for peds: which ped the live pages dress (the target: the player's ped, the ped chosen
// in the NPC Inspector or just spawned, or the story character), the rows those pages share
// ("wardrobe_ped" and the Wardrobe page of a player who became a model), the live Wearing Now and
// Character Looks pages, and the small operations behind their rows, each of which names its ped
// and queues a worker job.
//
// Owns the target mode and the chosen ped, the page's Both Genders and Stay Undressed switches, and
// the kept value texts (piece and look counts for 1 s, the look last put on for 0.25 s, each for the
// ped it was taken for).
// Uses the dressing engine of this folder (one piece, looks on a ped, worn pieces, dress records),
// the story wardrobe's names (story_wardrobe::pedName names every ped here) and its story character,
// the copies between the player and the target of the outfits of any ped, the wardrobe's slots
// (undressing, clothes back), the peds folder's service
// (nearby peds, the NPC Inspector's selection, starred looks), MetaPed's loader and the looks of
// game access, the menu, the job queue, the clock, translation and notifications.
// Runs on the UI script (rows, values, queueing); the jobs it queues run on the worker script and get
// copies of the ped, its name and their arguments.
#include <cstdint>
#include <string>

#include "core/types.h"

namespace menu {
struct Menu;
}

namespace ped_clothing {

// Whose clothes the live pages change.
enum TargetMode : int {
    kPlayer = 0,          // the ped the player controls
    kChosenPed = 1,       // targetPed()
    kStoryCharacter = 2,  // story_wardrobe::storyCharacterPed()
};

// The current mode, kPlayer at start, and changing it (the pages' builders and links do).
int targetMode();
void setTargetMode(int mode);
// The chosen ped of kChosenPed: kept until another is chosen, even when it has died or gone.
Entity targetPed();
// The ped the current mode names (it may not exist or be alive).
Entity currentTarget();
// kChosenPed with this ped; the search of "wardrobe_live_category" starts empty again.
void dressThisPed(const Entity& ped);
// *out = the current target; false after telling the player when it isn't alive or the game's
// clothing loader isn't there; else *name = its name for messages.
bool resolveTarget(Entity* out, std::string* name);
// The person faced within 10 m, else the nearest within 40 m, becomes the target and the NPC
// Inspector's ped.
void selectNearestPed();

// The rows every Clothing-for-peds set shares, for the current mode.
void addTargetRows(menu::Menu& page);
// The builders of "wardrobe_live_wearing" and "wardrobe_live_looks".
void buildLiveWearingPage(menu::Menu& page);
void buildLiveLooksPage(menu::Menu& page);

// One catalog piece on or off the target, as a job (the body items are refused).
void putPieceOnTarget(uint32_t item, std::string label);
void takePieceOffTarget(uint32_t item, uint32_t category, std::string label);
// Every piece off the target; its clothes as before the wardrobe's first change; the latter without
// ending Stay Undressed (the Outfits page's Original Look).
void takeOffEverythingOnTarget();
void putClothesBackOnTarget();
void queuePutClothesBack();
// One of the target model's own looks on it; the next one after the look last put on.
void putLookOnTarget(int look);
void nextLookOnTarget();

// The page's Both Genders switch (the target's lists also offer the other body's pieces).
bool& targetBothGenders();
// The chosen ped's Stay Undressed switch as its row shows it: copied from the ped's dress record each
// time the row is built, and cleared with the record's flag when the ped is dressed.
bool& targetStayUndressed();
// The switch and the ped's dress record flag, both off, without a word: dressing a ped that isn't the
// player ends its Stay Undressed.
void clearTargetStayUndressed(const Entity& ped);
// A Look row's value: "Starred, Put On", "Put On", "Starred" or "".
std::string lookStateText(ModelKey model, int look);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace ped_clothing
