#pragma once
// The Model Changer: its page, While You're a Model and Wear Their Look; becoming a model the way
// the Mode says (wearing its look as Jason or Lucia, or playing the model itself); and Restore
// Original Character, which comes back from a model or a taken-over NPC and takes every look off.
//
// Owns the restore-in-progress flag.
// Uses the story-character manager (game/story.h), looks, the peds slots (Wear Their Look, the
// wardrobe, playing as an animal), the catalog's names, the menu's hotkey slots, jobs::queue,
// util::log and util::notify.
// Runs on the UI script (rows, values) and in worker jobs (wearOrBecome, runRestore), which never
// run at the same moment.
#include <string>

#include "core/types.h"
#include "ui/menu.h"

namespace model_changer {

// The rows of the Model Changer page and of While You're a Model, added once.
void fillModelChangerPage(menu::Menu& page);
void fillModelLimitsPage(menu::Menu& page);
// The Wear Their Look page's builder.
void buildWearLookPage(menu::Menu& page);

// The Mode: 0 Wear Their Look, 1 Become Them (also while Wear Their Look isn't there).
int becomeMode();
// Queues the job "Changing model to %s" that wears or becomes the model.
void queueBecomeModel(ModelKey key, const std::string& label);
// Queues the same job for look number look of the model (a starred look).
void queueBecomeLook(ModelKey key, int look, const std::string& label);
// Inside a job: wears the model's look (Wear Their Look, not for animals) or becomes it, with look
// number look of it when look > 0, and says what happened.
void wearOrBecome(ModelKey key, const std::string& label, int look);
// The Restore Original Character row: one job at a time, "Restoring your character".
void restoreOriginalCharacter();
// The job's body: waits out a switch or a loading screen (10 s at most), then comes back.
void runRestore();
// A restore is queued or runs.
bool restoring();
// "story on hold" while the player is away from the story character, else "-".
std::string storyStateText();
// The number of the look worn of another model, "-" when none.
std::string donorLookText();
// Forgets the restore flag (each test starts from it).
void resetState();

}  // namespace model_changer
