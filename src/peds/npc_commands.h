#pragma once
// What the NPC Inspector's Actions and Tasks pages do to the selected ped: freeze it, clone it,
// delete it, bring it over or go to it, hand it one of the game's weapon sets, swap it for another
// outfit variant of the same character, and give it tasks through the game's task natives, scenarios
// from scenarios.txt among them. Every command first makes sure the selection still exists.
//
// Owns nothing of its own: the selection and the rows' values are the NPC Inspector's (peds/npc.h).
// Uses the entity helpers, creation and deletion (game/spawning.h), the task natives, the nearby
// list, the story characters' peds (game/story.h), the bodyguards slot, the outfit variants, the
// scenario list, the ped catalog's names, the peds slots (the undo list, Play as NPC), jobs::queue and
// util::notify.
// Runs on the UI script (the rows); the clone and the outfit swap run as worker jobs.
#include "core/types.h"
#include "peds/npc.h"

namespace npc_commands {

// Every command of the two pages, for npc::commands() before the pages are built.
npc::Commands commands();

// With Lock Tasks on, the pair of natives that keeps ambient reactions from cancelling a task.
void applyTaskLock(const Entity& ped);

void freeze();
void unfreeze();
// Queues the job "Cloning ped": a ped of the same model 1.5 m to its side, facing its way.
void cloneSelected();
// Not Jason's or Lucia's ped, nor a bodyguard; the selection goes once its ped is gone.
void deleteSelected();
// 2 m in front of the player.
void bringToMe();
// The player (or the vehicle they drive) 2 m behind the ped, Undo Teleport coming back here.
void goToPed();
// Hands the ped to Play as NPC, which takes it over in a job.
void playAsSelected();
void giveWeapons();
// Next (+1) or previous (-1) outfit variant: a job makes the variant where the ped stands, deletes
// the ped and selects the new one; Jason, Lucia and the bodyguards are refused.
void changeOutfitVariant(int step);
void fleeFromYou();
void attackYou();
// The target is the ped nearest to the player other than the selected one.
void attackNearest();
void handsUp();
void cower();
void jump();
void wander();
void standStill();
// Lets go of the first task lock, then clears the ped's tasks.
void clearTasks();
void playScenario();

}  // namespace npc_commands
