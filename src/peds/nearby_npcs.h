#pragma once
// The people around the player in the order the pickers take them, the ones the player faces first,
// and the ped a copy or a save takes from that order.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses the nearby list (game/nearby.h), the entity helpers, the story character's ped (game/story.h)
// and the bodyguards slot (game/slots.h).
// Runs on the UI script and in worker jobs.
#include <vector>

#include "core/types.h"

namespace nearby_npcs {

// At most 64 peds within the radius, nearest first, with those the player faces (within about 35
// degrees of straight ahead, or nearer than half a metre whichever way) before the others.
std::vector<Entity> facedFirst(float radius);
// The ped to copy or to save: the first of facedFirst within 10 m that isn't the story character, a
// bodyguard, dead or an animal; null when there is none.
Entity pedToCopy();

}  // namespace nearby_npcs
