#pragma once
// The wardrobe's page tree: every page of the story set (Jason's or Lucia's wardrobe, read from the
// game inventory) and of the Clothing-for-peds set (any ped dressed live), registered once in one
// order; the Wardrobe page itself with its actions, switches and counts; the story Wearing Now page;
// one live piece taken off the story character.
//
// Owns the pages' ids, the Wardrobe Items Only and Both Genders switches and the kept look count.
// Uses the story wardrobe and dressing, the catalog, the outfits file and the slots of this folder
// (the target, undressing, the story outfit override), MetaPed's looks, the story ped, the menu,
// the job queue, the clock, translation and notifications.
// Runs on the UI script (pages built at start-up, rows each time a page opens); the take-off runs in
// a worker job.
#include <cstdint>
#include <string>

namespace menu {
struct Menu;
}

namespace wardrobe_pages {

// The page ids, -1 until registered.
struct Ids {
    int wardrobe = -1;        // "wardrobe"
    int clothing = -1;        // "wardrobe_clothing"
    int body = -1;            // "wardrobe_body"
    int category = -1;        // "wardrobe_category"
    int wearing = -1;         // "wardrobe_wearing"
    int outfits = -1;         // "wardrobe_outfits"
    int outfitsSave = -1;     // "wardrobe_outfits_save"
    int outfitsDelete = -1;   // "wardrobe_outfits_delete"
    int ped = -1;             // "wardrobe_ped"
    int liveWearing = -1;     // "wardrobe_live_wearing"
    int liveClothing = -1;    // "wardrobe_live_clothing"
    int liveBody = -1;        // "wardrobe_live_body"
    int liveCategory = -1;    // "wardrobe_live_category"
    int liveOutfits = -1;     // "wardrobe_live_outfits"
    int liveLooks = -1;       // "wardrobe_live_looks"
    int outfitSave = -1;      // "wardrobe_outfit_save"
    int outfitDelete = -1;    // "wardrobe_outfit_delete"
    int extra = -1;           // "wardrobe_extra"
    int extraGroup = -1;      // "wardrobe_extra_group"
};

// The ids handed out so far.
const Ids& ids();
// Registers every wardrobe page in its order and sets the builders; the Wardrobe page's id. Once:
// a second call only answers the id.
int buildPages();
// The id of "wardrobe_ped", registered on first use (the later registration of the set reuses it).
int pedClothingPage();

// The Wardrobe page's builder: the story rows, or the target's rows while the player is a model.
void buildWardrobePage(menu::Menu& page);
// The story Wearing Now page's builder: the live pieces, then the worn catalog pieces.
void buildWearingPage(menu::Menu& page);
// Appends the info row "Wardrobe" with the reason when the last story wardrobe read failed.
void addReadFailureRow(menu::Menu& page);

// The value texts: worn entries (body items not counted), entries ("-" after a failed read), and the
// looks of the story character's model (taken at most once a second, "-" without a live ped).
std::string wornCountText();
std::string ownedCountText();
std::string storyLookCountText();

// A live piece's row: takes it off the story character as the job "Undressing <name>".
void queueTakePieceOff(uint32_t item, uint32_t category, std::string label);

// The switches of the Wardrobe page.
bool& wardrobeItemsOnly();
bool& bothGenders();

// Forgets everything this module learned or was handed since load (each test starts from it); the
// page ids stay, as the registry keeps the pages.
void resetState();

}  // namespace wardrobe_pages
