#pragma once
// Getting a ped back to what it wore before the wardrobe first changed it: the look snapshot of its
// dress record put back piece by piece, or, when pieces without a key are missing and its model has
// looks, the look it wore; and a chosen ped swapped for a new ped of another model at its spot and
// heading, chosen in its place and dressed in an outfit.
//
// Owns nothing: the snapshot is the dress records', the selections the NPC Inspector's and the
// Clothing-for-peds target's.
// Uses MetaPed (keys, components, removal), the looks of game access, the entity helpers, spawning
// and the model store, the dress records, worn pieces, one piece, the outfit dressing and the
// Clothing-for-peds target of this folder, the peds folder's slot of the NPC Inspector's selection,
// the ped catalog's model names, the menu's page refresh, the log and notifications.
// Runs on the worker script inside a job: both wait.
#include <cstdint>
#include <string>

#include "core/types.h"
#include "wardrobe/outfit.h"

namespace clothes_back {

// Puts the ped's own clothes back and tells the player how it went.
void putClothesBack(const Entity& ped, std::string pedName);
// Replaces the ped by one of the model at its spot and heading, chosen in its place, and dresses the
// new one in the outfit; a refusal or a failure leaves the old ped as it is.
void swapPed(const Entity& ped, uint64_t model, outfit::Outfit outfit, std::string label);

}  // namespace clothes_back
