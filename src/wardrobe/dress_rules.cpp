/*
 * Works out what has to come off before a piece goes on, in two separate ways. For the story
 * wardrobe, a piece's category name selects a slot rule, and worn entries whose slots overlap what
 * the new piece clears are marked not worn. For a live ped, the same name selects words that are
 * hashed and compared with the component categories present on the ped and with its strip plan. An
 * item with no category name yields no mask and no words.
 */
#include "wardrobe/dress_rules.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/hash.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "game/metaped.h"
#include "wardrobe/clothing.h"
#include "wardrobe/clothing_table.h"
#include "wardrobe/story_wardrobe.h"

namespace {

bool holds(const std::vector<uint32_t>& list, uint32_t hash) {
    return std::find(list.begin(), list.end(), hash) != list.end();
}

// Each word of the blank-separated words bare, "alt" and "proxy", hashed, in that order.
void addWordHashes(const char* words, std::vector<uint32_t>& out) {
    for (const std::string& word : util::split(words, ' ')) {
        if (word.empty()) continue;
        // The word "hoodies" adds the hashes of "hoodies", "althoodies" and "proxyhoodies".
        for (const char* prefix : {"", "alt", "proxy"}) out.push_back(util::joaat((prefix + word).c_str()));
    }
}

}  // namespace

namespace dress_rules {

uint64_t slotMasks(uint32_t item) {
    const std::string name = clothing::dressCategoryName(item);
    if (name.empty()) return 0;
    // Both masks travel in one value: for Bras & Bikini Tops, clears 0x11 and occupies 0x10 give
    // 0x0000001100000010. Callers shift right by 32 for the first and truncate for the second.
    for (const clothing_table::SlotRule& rule : clothing_table::slotRules())
        if (name == rule.category) return static_cast<uint64_t>(rule.clears) << 32 | rule.occupies;
    return 0;
}

std::vector<uint32_t> takeOffConflicting(uint32_t item) {
    std::vector<uint32_t> taken;
    const clothing::CatalogItem* row = clothing::findCatalogItem(item);
    if (!row) return taken;
    const uint32_t clears = static_cast<uint32_t>(slotMasks(item) >> 32);
    // Taken as a copy because the loop waits between changes, and the cache may be read anew
    // meanwhile; the entries walked here stay valid.
    const story_wardrobe::Wardrobe wardrobe = story_wardrobe::cache().wardrobe;
    for (const story_wardrobe::WardrobeEntry& entry : wardrobe.entries) {
        if (!entry.worn || entry.item == item || clothing::isBodyItem(entry.item)) continue;
        const clothing::CatalogItem* worn = clothing::findCatalogItem(entry.item);
        if (!worn) continue;
        // The same dressing category displaces even without a slot rule, so new glasses replace
        // old ones. Otherwise the worn piece's occupied slots are tested against the new piece's
        // cleared slots, not the reverse.
        const bool displaced = worn->dressCategory == row->dressCategory ||
                               (static_cast<uint32_t>(slotMasks(entry.item)) & clears) != 0;
        if (!displaced) continue;
        story_wardrobe::setWornInWardrobe(wardrobe.inventory, &entry.handle, false, 0);
        taken.push_back(entry.item);
        scriptWait(0);
    }
    return taken;
}

std::vector<uint32_t> metapedCategoriesOf(uint32_t item) {
    std::vector<uint32_t> hashes;
    const std::string name = clothing::dressCategoryName(item);
    if (name.empty()) return hashes;
    for (const clothing_table::CategoryWords& row : clothing_table::categoryWords())
        if (name == row.category) addWordHashes(row.words, hashes);
    return hashes;
}

std::vector<uint32_t> categoriesToClear(const Entity& ped, uint32_t item, bool evenWithoutBodyLayers) {
    std::vector<uint32_t> result;
    std::vector<uint32_t> present;
    // If the ped's components can't be read, nothing is named for removal.
    if (!metaped::componentCategories(ped, &present, nullptr)) return result;
    const metaped::StripPlan plan = metaped::planStrip(present, evenWithoutBodyLayers);
    const std::string name = clothing::dressCategoryName(item);
    const bool hairstyle = name == "Hairstyles", facialHair = name == "Facial Hair";
    std::vector<uint32_t> candidates = metapedCategoriesOf(item);
    // These two categories have no row in the word table, so their words are supplied here.
    if (hairstyle) addWordHashes("hair hairstrands", candidates);
    if (facialHair) addWordHashes("beard", candidates);
    for (uint32_t hash : candidates) {
        // Skips hashes already listed and categories the ped doesn't have.
        if (holds(result, hash) || !holds(present, hash)) continue;
        // Clothing has to be in the strip plan as well; hair and beard skip that test.
        if (!hairstyle && !facialHair && !holds(plan.toRemove, hash)) continue;
        result.push_back(hash);
    }
    return result;
}

}  // namespace dress_rules
