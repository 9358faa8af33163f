#pragma once
// Jason's and Lucia's saved outfits: the three Outfits pages of the story Wardrobe (wear, save,
// delete), the request that changes the character into an outfit and its job, and the way back from
// another model into one of the character's outfits; and the one pick counter every outfit request
// shares, story or any ped, by which only the newest request does any work.
//
// Owns the pick counter.
// Uses outfits.ini, the story wardrobe and dressing, the story outfit override, the dress records,
// worn pieces, the outfit dressing, the looks on a ped, undressing's Stay Undressed and the becoming
// of this folder, the wardrobe's Wear Their Look slots, MetaPed, the story-character manager, the job
// queue, the menu, the clock, translation, the log and notifications.
// Runs on the UI script (pages, rows, requests); the wear job and the way back in worker jobs (they
// wait).
#include <functional>
#include <string>

namespace menu {
struct Menu;
}

namespace story_outfits {

// ---- the pick counter ----
// Queues the job under the next pick ticket, which the work receives. The counter moves to that
// ticket only when the queue took the job: a refused pick cancels none of the picks already waiting.
// True when the job was queued.
bool queuePick(const std::string& jobName, std::function<void(int ticket)> work);
// No pick was queued after the one of this ticket.
bool isNewestPick(int ticket);

// ---- the pages (builders of "wardrobe_outfits", "wardrobe_outfits_save", "wardrobe_outfits_delete") ----
void buildOutfitsPage(menu::Menu& page);
void buildSavePage(menu::Menu& page);
void buildDeletePage(menu::Menu& page);

// ---- actions ----
// Changes the story character into the outfit text, named by the label in messages ("outfit 2").
void changeIntoStoryOutfit(std::string outfitText, std::string label);
// The job's body: the character into the outfit, unless a later pick came. Waits.
void wearStoryOutfit(std::string outfitText, std::string label, int ticket);
// From another model back to the story character, then into their outfit n.
void backToStoryOutfit(std::string outfitText, int n);
// The Save and Delete rows: slot n of the current character under its key ("lucia_2").
void saveStoryOutfit(std::string key, int n);
void deleteStoryOutfit(std::string key, int n);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace story_outfits
