#pragma once
// The story outfit override: a mission dresses Jason or Lucia in an outfit of its own (a prison
// jumpsuit) over their wardrobe, and while it is set no wardrobe change shows. The wardrobe clears it
// before it dresses them, keeping the first one cleared per character in outfits.ini (<c>_story) for
// Restore Story Outfit, which sets it again and dresses the character in it where they stand.
//
// Owns the hold counter (while above 0 a cleared override isn't kept).
// Uses outfits.ini, the story wardrobe, one piece's wait for a change and the dress records of this
// folder, the wardrobe's Wear Their Look slots, the character natives, MetaPed's strip and dress
// sequence, the story-character manager's rebuild, the menu's page refresh, the log and
// notifications.
// Runs inside worker jobs (clearing and restoring wait only in restoreStoryOutfit); the hold counter
// is changed from the scripts by Wear Their Look.
namespace story_override {

// For the current story character: the override kept in outfits.ini when it is the first one and
// nothing holds the record off, then cleared. An override that was to be kept but couldn't be (the
// file wasn't written) stays on, and the player is told.
void clearOutfitOverride();
// clearOutfitOverride for the character the player's ped is, when it is Jason or Lucia.
void clearPlayerOutfitOverride();
// Holds the record off (release false) or takes one hold away (release true); never below none.
void holdStoryOutfitRecord(bool release);
// Restore Story Outfit's job: the kept override set again and the character dressed in it. Waits.
void restoreStoryOutfit();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace story_override
