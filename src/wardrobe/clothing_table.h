#pragma once
// The clothing tables this program ships: the 43 listing categories, the 20 slot rules, the MetaPed
// category words of each catalog category, and of the game's catalog, extra pieces and texts only
// the telling rows whose hashes and names are known here (the game's other rows are its own data).
//
// Owns nothing but the constant rows.
// Uses nothing.
// Runs anywhere: the rows never change.
#include <cstdint>
#include <span>

#include "wardrobe/clothing.h"

namespace clothing_table {

// Which worn pieces a piece of that category displaces, over eight body slots.
struct SlotRule {
    const char* category;
    uint32_t occupies;
    uint32_t clears;
};

// The MetaPed category words of a catalog category, blank-separated.
struct CategoryWords {
    const char* category;
    const char* words;
};

std::span<const clothing::Category> categories();
std::span<const SlotRule> slotRules();
std::span<const CategoryWords> categoryWords();
// The shipped rows of the catalog, the extra pieces and the texts they name.
clothing::Tables shippedTables();

}  // namespace clothing_table
