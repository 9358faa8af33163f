#pragma once
// Becoming someone remembered: the player changes into another ped's model and the new player ped
// is dressed to look like a nearby NPC (a copy), one of the model's own looks (a saved look), a Saved
// NPC slot, or a saved outfit of any model.
//
// Owns nothing: the model change is the story manager's, the look the looks on a ped put on, the
// outfit dressing the wardrobe's slot's.
// Uses the story manager's model change, the outfit record, the learned looks, Saved NPCs and the
// looks on a ped and Stay Undressed of this folder, the wardrobe's slot of the outfit dressing, the
// game's and the peds folder's animal slots, the ped catalog's names, the job queue and notifications.
// Runs on the worker script inside jobs (they wait for the new player ped), queueModelOutfitSwitch on
// the UI script.
#include <string>

#include "core/types.h"
#include "wardrobe/outfit.h"

namespace becoming {

// How often and how long the new player ped is waited for after a model change.
constexpr int kPedWaitRounds = 20;
constexpr unsigned kPedWaitMs = 100;

// Changes the player into the model, waits for the new ped and dresses it in the outfit, telling the
// player why when it can't; true when the game switched the model. Waits.
bool switchModelAndDress(ModelKey model, outfit::Outfit outfit, std::string label);
// The player becomes a copy of the ped: its model, in what it wears. Waits.
void becomeCopyOf(const Entity& ped);
// The player becomes the model wearing its own look number look. Waits.
void becomeSavedLook(ModelKey model, int look);
// The player becomes Saved NPC slot, in its outfit. Waits.
void becomeSavedNpc(int slot);
// Queues the job "Changing model to <modelName>" that switches the player into the model in the
// outfit; refused with the reason while the game's clothing loader isn't there.
void queueModelOutfitSwitch(ModelKey model, outfit::Outfit outfit, std::string label, std::string modelName);

}  // namespace becoming
