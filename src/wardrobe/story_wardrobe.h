#pragma once
// Jason's and Lucia's wardrobe as the game keeps it in their inventory: read through the inventory
// natives into the one copy every story-wardrobe feature works on, with its sorted item lookup;
// which of the two characters is meant, that character's ped and the names the wardrobe gives peds;
// what the character wears, as items and as the outfit text; the worn mark; the refusal while Wear
// Their Look is on; and the queries that join the copy with the catalog and the ped's pieces.
//
// Owns the story wardrobe cache and the fixed character (0 automatic, 1 Jason, 2 Lucia); which walk
// caps were already logged.
// Uses the inventory, character and ped natives, the story-character manager's record peds, story
// ped and left character, MetaPed, the catalog, the dress records and worn pieces of this folder, the
// wardrobe's slots (Wear Their Look, learned looks, the outfit text), the ped catalog's model names
// (peds/service.h), the log, notifications and translation.
// Runs on the two RiriVode scripts only (page builders and per-frame steps on the UI script, jobs
// on the worker script); nothing here waits.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"
#include "game/natives/inventory.h"

namespace story_wardrobe {

using natives::inventory::Handle;
using natives::inventory::ItemRecord;

constexpr uint32_t kJason = 0x072B3FF4;
constexpr uint32_t kLucia = 0xD058819F;
constexpr uint32_t kNoInventory = 0xFFFFFFFF;
// What the game calls a wardrobe item, the second hash its search takes, and the containers that
// hold wardrobes.
constexpr uint32_t kWardrobeItem = 0x350BCC77;
constexpr uint32_t kWardrobeSearchKind = 0x3DABBFA7;
constexpr uint32_t kContainerType = 0x4F31C2D3;
// How far one read goes: steps up to the root, children of the root, items of a container, entries
// of a wardrobe.
constexpr int kMostRootSteps = 8;
constexpr uint32_t kMostRootChildren = 64;
constexpr uint32_t kMostContainerItems = 256;
constexpr uint32_t kMostEntries = 8192;

struct WardrobeEntry {
    uint32_t item = 0;
    bool worn = false;
    Handle handle;
};

struct Wardrobe {
    uint32_t inventory = kNoInventory;
    int32_t owner = -1;  // 1 Jason, 0 Lucia, -1 unknown: told by the body item among the entries
    Handle handle;
    std::vector<WardrobeEntry> entries;  // in the game's order
};

// The story wardrobe as last read.
struct StoryWardrobeCache {
    Wardrobe wardrobe;
    int32_t lookId = -1;  // the character's ped's MetaPed look id at that read
    int32_t isJason = 1;
    std::string readError;
    bool readOk = false;
    std::vector<std::pair<uint32_t, uint32_t>> index;  // {item, entry index}, sorted
};

// A piece the story character's ped wears that the wardrobe put on it live, and its category.
struct LivePiece {
    uint32_t item = 0;
    uint32_t category = 0;
};

// ---- reading ----
// The ped's inventory id, kNoInventory when it doesn't exist or has none.
uint32_t inventoryOf(const Entity& ped);
// Child `index` of the parent into *out (zeroed first): whether the game answered.
bool readInventoryChild(uint32_t inventory, const Handle* parent, uint32_t index, ItemRecord* out);
// The ped's wardrobe: whose 1 Jason's, 0 Lucia's, negative decided from the ped. On failure *out is
// the empty wardrobe with the inventory id found, and *why (when given) the reason.
bool readWardrobe(const Entity& ped, Wardrobe* out, std::string* why, int32_t whose);
// Reads the current story character's wardrobe into the cache; readOk.
bool readStoryWardrobe();
// The wardrobe as last read. A read replaces it whole: nothing of it is valid across another read
// (or a wait, during which a job may read it).
const StoryWardrobeCache& cache();
// The character the wardrobe acts on (0 automatic, 1 Jason, 2 Lucia); a caller that fixes one for
// its own call puts the previous value back.
int& fixedCharacter();

// ---- the character and names ----
bool isJason();
// The ped of a character's record; it may not exist.
Entity characterPed(uint32_t character);
// The current story character's ped (it may not exist), and that ped or the story ped.
Entity storyCharacterPed();
Entity wardrobePed();
// "Jason" or "Lucia" for their peds, else the model's name.
std::string storyNameOf(const Entity& ped);
bool isJasonOrLucia(const Entity& ped);
// The ped exists and is Jason's or Lucia's.
bool isStoryCharacterPed(const Entity& ped);
// The current character's name for messages, translated.
std::string characterName();
// The name every wardrobe message, job and log line gives the ped: "none" when it doesn't exist,
// Jason or Lucia translated, else the model's display name.
std::string pedName(const Entity& ped);
// A ped model's name: the ped catalog's, else "0x%016llX".
std::string modelText(ModelKey model);

// ---- what the character wears ----
// The items the player's story character wears, read again now, body items left out; empty (and
// *readOk false) when the player is neither.
std::vector<uint32_t> storyWornItems(bool* readOk);
// The story outfit text of the cache: worn items (body items too), live pieces, the look.
std::string storyWornText();
// The outfit kept in outfits.ini: the text above, the worn look of another character, the pieces 1:1.
std::string currentStoryOutfit();
// The ped still wears all of the look the wardrobe put on it last, by the learned look's items.
bool wearsRecordedLook(const Entity& ped, int32_t look);
// Marks the item worn or not; the game's answer, which isn't to be trusted (read the wardrobe again).
uint32_t setWornInWardrobe(uint32_t inventory, const Handle* item, bool worn, int32_t arg);
// True, after telling the player why, while the player wears another character's look.
bool refuseWhileLookOn();

// ---- queries on the cache ----
// The entry of the item in the cache: the first worn one of that hash, else the first; null when not
// owned. Valid until the next read: across a wait, keep the item and look it up again.
const WardrobeEntry* findWardrobeEntry(uint32_t item);
// The catalog labels of the worn entries listed under the category, ", " between.
std::string wornLabelsInCategory(int category);
// The pieces the story character's ped wears that the wardrobe put on it live, in the ped's order.
std::vector<LivePiece> storyLivePieces();
// Every worn wardrobe clothing piece is on the ped; *text (when given) "%d of %d wardrobe clothing
// pieces on the look".
bool wardrobeClothingOnLook(const Entity& ped, std::string* text);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace story_wardrobe
