#pragma once
// Outfit variants: many ped models are one character in different outfits, named alike (the same
// name with another number at its end, or names that share their first five "_"-separated words).
// Steps from a model to the next or previous such variant in the ped catalog, round and round.
//
// Owns nothing: every answer is read from the ped catalog (game/models.h) at the time of the call.
// Runs on the UI script and in worker jobs.
#include <string>
#include <vector>

#include "core/types.h"
#include "game/models.h"

namespace outfit_variants {

// The ped entries the game didn't reject that are named the stem and one or more digits after it,
// one per model key (the first), sorted by name byte by byte.
std::vector<const models::Entry*> numberedVariants(const std::string& stem);
// The next (step 1 or more) or previous (any other step) variant of the model: its key and, when
// name isn't null, its catalog name; false, the outputs untouched, when the model isn't in the ped
// catalog or fewer than two variants are found.
bool nextOutfitVariant(ModelKey key, int step, ModelKey* keyOut, std::string* nameOut);

}  // namespace outfit_variants
