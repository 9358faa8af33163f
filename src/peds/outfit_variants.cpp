/*
 * Finds the neighbouring outfit of a ped model from names alone. `nextOutfitVariant` first gathers
 * names differing only in their trailing number, falls back to names sharing five words, then
 * steps around the sorted list.
 */
#include "peds/outfit_variants.h"

#include <algorithm>
#include <set>

namespace {

using Variants = std::vector<const models::Entry*>;

// Names that share this many "_"-separated words are one character in another outfit.
constexpr int kSharedWords = 5;

// True for empty text, so `numberedVariants` checks the length first.
bool allDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The entries the game didn't reject that the test keeps, the first of each key, sorted by name.
template <typename Keep>
Variants variantsWhere(Keep keep) {
    Variants found;
    std::set<ModelKey> keys;
    // The key is inserted last, so an entry that fails a test doesn't use up its key.
    for (const models::Entry& entry : models::entries(models::kPeds))
        if (entry.check != -1 && keep(entry.name) && keys.insert(entry.key).second) found.push_back(&entry);
    // Byte order puts "x_10" before "x_2".
    std::ranges::stable_sort(found, {}, [](const models::Entry* entry) { return entry->name; });
    return found;
}

// The name up to and including its fifth "_", "" when it has fewer.
std::string_view sharedWords(std::string_view name) {
    size_t at = 0;
    for (int seen = 0; seen < kSharedWords; ++seen) {
        at = name.find('_', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    return name.substr(0, at);
}

}  // namespace

namespace outfit_variants {

Variants numberedVariants(const std::string& stem) {
    return variantsWhere([&](std::string_view name) {
        return name.size() > stem.size() && name.starts_with(stem) && allDigits(name.substr(stem.size()));
    });
}

bool nextOutfitVariant(ModelKey key, int step, ModelKey* keyOut, std::string* nameOut) {
    const models::Entry* entry = models::findByKey(models::kPeds, key);
    if (!entry) return false;
    const std::string_view name = entry->name;
    // "abc_01" gives 4, so the stem is "abc_". A name of digits only gives npos + 1, which wraps
    // to 0 and skips this search.
    const size_t digitsFrom = name.find_last_not_of("0123456789") + 1;
    Variants list;
    if (digitsFrom < name.size() && digitsFrom > 0) list = numberedVariants(std::string(name.substr(0, digitsFrom)));
    if (list.size() < 2) {
        const std::string_view prefix = sharedWords(name);
        if (!prefix.empty())
            list = variantsWhere([&](std::string_view other) { return other.starts_with(prefix); });
    }
    if (list.size() < 2) return false;
    const auto found = std::ranges::find(list, key, [](const models::Entry* e) { return e->key; });
    // A model missing from the list, such as a rejected one, counts as position 0.
    const size_t i = found == list.end() ? 0 : static_cast<size_t>(found - list.begin());
    const size_t n = list.size();
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: 0 of 3 steps
    // back to 2.
    const models::Entry* variant = list[step >= 1 ? (i + 1) % n : (i + n - 1) % n];
    *keyOut = variant->key;
    if (nameOut) *nameOut = std::string(variant->name);
    return true;
}

}  // namespace outfit_variants
