#pragma once
// The people around the player in the order the pickers take them, the ones the player faces first;
// the ped a copy or a save takes from that order, and the one the wardrobe dresses; and the Model
// Changer's two rows on the person in front: Play as Nearest NPC and Copy Nearest NPC.
//
// Owns the copying flag: set from queueing the copy job to its end.
// Uses the nearby list (game/nearby.h), the entity helpers, the story character's ped and the
// take-over (game/story.h), the bodyguards slot (game/slots.h), the looks count, the ped catalog's
// names, the peds slots (the wardrobe's copy), jobs::queue, the menu's page refresh and util::notify.
// Runs on the UI script (rows, pickers) and in worker jobs (runPlayAsNpc, the copy), which never run
// at the same moment.
#include <vector>

#include "core/types.h"

namespace menu {
struct Menu;
}

namespace nearby_npcs {

// At most 64 peds within the radius, nearest first, with those the player faces (within about 35
// degrees of straight ahead, or nearer than half a metre whichever way) before the others.
std::vector<Entity> facedFirst(float radius);
// The ped to copy or to save: the first of facedFirst within 10 m that isn't the story character, a
// bodyguard, dead or an animal; null when there is none.
Entity pedToCopy();
// The ped the wardrobe dresses next: as pedToCopy but bodyguards count, and when nobody is within
// 10 m the nearest such ped within 40 m; null when there is none.
Entity nearbyOtherPed();

// The Model Changer's rows Play as Nearest NPC and Copy Nearest NPC (the latter while the wardrobe's
// copy is there).
void addModelChangerRows(menu::Menu& page);
// The Play as Nearest NPC row: the first person in front that can be taken over.
void playAsNearestNpc();
// The Copy Nearest NPC row: one copy job at a time.
void copyNearestNpc();
// Queues the job "Switching to an NPC" that takes the ped over; false when the queue refused it.
bool queuePlayAsNpc(const Entity& ped);
// The job's body: the take-over checked again, then done, with its messages.
void runPlayAsNpc(Entity ped);

// Forgets the copying flag (each test starts from it).
void resetState();

}  // namespace nearby_npcs
