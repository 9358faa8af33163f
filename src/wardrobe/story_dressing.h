#pragma once
// Dressing Jason and Lucia: one piece put on or taken off through the worn marks of their wardrobe,
// then the game's dress sequence dressing the ped in place from the marked items; a piece they don't
// own given first, and one the game won't add put on live; Put Clothes Back; and dressing the
// character again from the wardrobe for Wear Their Look's way back.
//
// Owns the items the game refused to add in this run, why the last dress in place failed and when it
// last dressed.
// Uses the story wardrobe, the catalog, the dress rules, worn pieces, dress records, one piece and
// Stay Undressed of this folder, the wardrobe's slots (the story outfit override, the one-build
// dressing, Wear Their Look), MetaPed, the story-character manager's rebuild, the give-item task, the
// job queue, the menu's page refresh, the clock, the log and notifications.
// The checks before a job run on the UI script; everything else in a worker job (it waits).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/types.h"

namespace story_dressing {

// What dressInPlace did.
enum DressCode : int32_t {
    kDressFailed = 0,
    kDressedInPlace = 1,
    kRebuilt = 2,
    kStayUndressed = 3,
    kNotThere = 4,
};

// The checks, then the job "Wearing <label>" or "Taking off <label>".
void queueStoryPiece(uint32_t item, std::string label, bool on);
// The piece job's body. Waits.
void storyPieceJob(uint32_t item, std::string label, bool on);
// Puts one catalog piece on the current story character as a job, labelled by the catalog or "%08X".
void wearStoryItem(uint32_t item);
// The item is (or has become, given now) an entry of the story wardrobe. Waits.
bool ensureInWardrobe(uint32_t item);
// Puts a piece the game wouldn't add on the story character live. Waits.
void putOnAsLivePiece(uint32_t item, std::string label);
// Dresses the current story character in place from the wardrobe after the marks of on and off
// changed; a DressCode. keepOverride false clears the story outfit override first. Waits.
int32_t dressInPlace(bool keepOverride, const std::vector<uint32_t>& on, const std::vector<uint32_t>& off);
// Takes the items off the ped by their MetaPed categories; the categories removed, *missed when some
// item's weren't found. Waits.
std::vector<uint32_t> takeOffInPlace(const Entity& ped, const std::vector<uint32_t>& items, bool* missed);
// The player ped is Jason or Lucia and was dressed again from the wardrobe (code 1 or 2). Waits.
bool redressStoryCharacter(bool keepOverride);
// Put Clothes Back for the story character: the job that dresses them from the wardrobe.
void putStoryClothesBack();
// What the piece job tells the player for a dress code: the English format and its arguments filled.
std::string resultText(int32_t code, bool on, bool inWardrobe, const std::string& name, const std::string& label,
                       const std::string& error);

// Why the last dress in place failed, and when it last dressed (util::nowSeconds, 0 none since the
// piece job cleared it).
const std::string& dressError();
double lastDressTime();
// Items the game refused to add to the story wardrobe in this run.
const std::set<uint32_t>& itemsTriedToGive();
// An outfit job's share of the values above: an item the game refused, why its showing failed, and
// the dress time cleared before it dresses.
void rememberRefusedItem(uint32_t item);
void setDressError(std::string error);
void clearLastDressTime();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace story_dressing
