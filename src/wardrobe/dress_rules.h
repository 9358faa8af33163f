#pragma once
// Which worn pieces a new one displaces: the slot rules' masks of a piece, the story character's
// worn entries a piece takes off, the MetaPed categories of a piece's dressing category, and the
// categories of a ped to clear before a piece goes on live.
//
// Owns nothing: the rules are the shipped tables.
// Uses the catalog and its tables, the story wardrobe cache and worn mark, MetaPed's categories and
// strip plans, util::joaat and scriptWait.
// Runs on the two RiriVode scripts only; takeOffConflicting waits a frame after each change and so
// runs in a worker job.
#include <cstdint>
#include <vector>

#include "core/types.h"

namespace dress_rules {

// (clears << 32) | occupies of the rule naming the item's dressing category; 0 without one.
uint64_t slotMasks(uint32_t item);
// On the story wardrobe as last read: marks not worn every worn entry the item displaces; their
// items in wardrobe order. Waits.
std::vector<uint32_t> takeOffConflicting(uint32_t item);
// The MetaPed category hashes of the item's dressing category: each word bare, "alt" and "proxy".
std::vector<uint32_t> metapedCategoriesOf(uint32_t item);
// The ped's MetaPed categories to remove before the item goes on live.
std::vector<uint32_t> categoriesToClear(const Entity& ped, uint32_t item, bool evenWithoutBodyLayers);

}  // namespace dress_rules
