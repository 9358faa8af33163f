/*
 * Builds the weapon list from a name table, keeping what the running game accepts, then sorts each
 * weapon into a loadout kind. The order matters: setCarryClassSource, then buildCatalog, then
 * buildKinds, each build running once until resetCatalog. Classes and kinds are vectors parallel
 * to the sorted entries, so an entry's index finds all three. Lookups answer with fallbacks for
 * unknown hashes or before a build.
 */
#include "weapons/catalog.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/natives/weapon.h"

namespace catalog {

namespace {

// What the catalog learned of the game: the two scripts', one at a time.
struct State {
    bool built = false;
    bool kindsBuilt = false;
    std::vector<CatalogEntry> entries;
    std::vector<std::string> categories;
    // Per entry, in catalog order, once the kinds are built.
    std::vector<int> classes;
    std::vector<int> kinds;
    // The same weapons again, as hashes grouped by kind; derived from entries and kinds by
    // refillKindLists.
    std::vector<uint32_t> kindLists[kKindCount];
    // May be empty, in which case the weapon group alone decides the kind.
    std::function<int(uint32_t)> classOf;
};
State state;

struct GroupCategory {
    const char* group;
    const char* category;
};
constexpr GroupCategory kGroups[] = {
    {"GROUP_PISTOL", "Pistols"},  {"GROUP_REVOLVER", "Revolvers"},       {"GROUP_SMG", "SMGs"},
    {"GROUP_RIFLE", "Assault Rifles"}, {"GROUP_REPEATER", "Rifles"},     {"GROUP_MG", "Machine Guns"},
    {"GROUP_SHOTGUN", "Shotguns"}, {"GROUP_SNIPER", "Sniper Rifles"},    {"GROUP_HEAVY", "Heavy & Launchers"},
    {"GROUP_THROWN", "Throwables"}, {"GROUP_MELEE", "Melee"},
};
constexpr const char* kOtherCategory = "Tools & Other";

// The entry of a hash, null when the catalog hasn't it.
const CatalogEntry* findEntry(uint32_t hash, size_t* index) {
    // A plain search, as entries are sorted by name and not by hash. The index it gives also fits
    // classes and kinds.
    for (size_t i = 0; i < state.entries.size(); ++i) {
        if (state.entries[i].hash != hash) continue;
        if (index) *index = i;
        return &state.entries[i];
    }
    return nullptr;
}

// Melee and throwable groups win over the carry class; after them the class wins over the group.
// An SMG with class 2 is a handgun, while one with class -1 falls through to long gun. Tools &
// Other becomes kOther only when the class is none of 1, 2 or 3.
int decideKind(int carryClass, const std::string& category) {
    if (category == "Melee") return kMelee;
    if (category == "Throwables") return kThrowable;
    if (carryClass == 3) return kLongGun;
    if (carryClass == 2) return kHandgun;
    if (carryClass == 1) return kMelee;
    if (category == "Pistols" || category == "Revolvers") return kHandgun;
    if (category == kOtherCategory) return kOther;
    return kLongGun;
}

}  // namespace

void buildCatalog() { buildCatalogFrom(weapon_table::builtInWeapons()); }

void buildCatalogFrom(std::span<const weapon_table::WeaponName> table) {
    // The flag is set even if no row proves valid, so a build made before the game can answer
    // leaves an empty catalog until resetCatalog.
    if (state.built) return;
    state.built = true;
    state.entries.clear();
    std::unordered_set<uint32_t> seen;
    std::vector<const char*> tableNames;
    for (const weapon_table::WeaponName& row : table) {
        // The first row of a hash wins; later ones are dropped even under another name.
        if (!seen.insert(row.hash).second) continue;
        if (row.hash == weapon_table::kUnarmed || !natives::weapon::isWeaponValid(row.hash)) continue;
        state.entries.push_back({row.hash, row.name, natives::weapon::weaponGroup(row.hash)});
        // Keeps the plain names beside the entries. The numbering below compares these, because
        // entry names change as suffixes are added.
        tableNames.push_back(row.name);
    }
    // The suffixes count the entries the game accepted, so a name the build has once stays plain.
    for (size_t i = 0; i < state.entries.size(); ++i) {
        // Counts equal names before this one: three accepted weapons named "Knife" become "Knife",
        // "Knife #2" and "Knife #3". This has to precede the sort, while both lists still share
        // their indexes.
        const auto earlier = std::count_if(tableNames.begin(), tableNames.begin() + static_cast<std::ptrdiff_t>(i),
                                           [&](const char* name) { return std::string_view(name) == tableNames[i]; });
        if (earlier > 0) state.entries[i].name += " #" + std::to_string(earlier + 1);
    }
    // std::string compares as unsigned bytes, the shorter first on a tie.
    std::stable_sort(state.entries.begin(), state.entries.end(),
                     [](const CatalogEntry& a, const CatalogEntry& b) { return a.name < b.name; });
    state.categories.clear();
    // Walks the fixed category list, so the result keeps that order and leaves out categories
    // without a weapon.
    for (const char* category : kCategories) {
        const bool present = std::any_of(state.entries.begin(), state.entries.end(),
                                         [&](const CatalogEntry& entry) { return groupName(entry.group) == category; });
        if (present) state.categories.emplace_back(category);
    }
    util::log("weapons: %zu of %zu table entries are weapons in this build", state.entries.size(), seen.size());
}

void buildKinds() {
    // A call before the catalog is built returns without setting the flag, so it can be repeated
    // later.
    if (state.kindsBuilt || !state.built) return;
    state.kindsBuilt = true;
    int counts[kKindCount] = {};
    int classesRead = 0;
    state.classes.clear();
    state.kinds.clear();
    for (const CatalogEntry& entry : state.entries) {
        // -1 means the class is unknown, and decideKind then goes by the group.
        const int carryClass = state.classOf ? state.classOf(entry.hash) : -1;
        const int kind = decideKind(carryClass, groupName(entry.group));
        state.classes.push_back(carryClass);
        state.kinds.push_back(kind);
        ++counts[kind];
        if (carryClass >= 0) ++classesRead;
    }
    refillKindLists();
    util::log("weapons: loadout kinds: %d long guns, %d handguns, %d melee, %d throwables, %d other (carry class read "
              "for %d of %zu)",
              counts[kLongGun], counts[kHandgun], counts[kMelee], counts[kThrowable], counts[kOther], classesRead,
              state.entries.size());
}

// Has to be set before buildKinds, which asks it once per weapon and keeps the answers. A reset
// drops the source as well.
void setCarryClassSource(std::function<int(uint32_t)> classOf) { state.classOf = std::move(classOf); }

const std::vector<CatalogEntry>& catalog() { return state.entries; }

const std::vector<std::string>& categoriesPresent() { return state.categories; }

// kOther is also the answer for an unknown hash and before the kinds are built, so it doesn't
// prove that the weapon is in the catalog.
int kindOf(uint32_t hash) {
    size_t index = 0;
    if (!findEntry(hash, &index) || index >= state.kinds.size()) return kOther;
    return state.kinds[index];
}

int carryClassOf(uint32_t hash) {
    size_t index = 0;
    if (!findEntry(hash, &index) || index >= state.classes.size()) return -1;
    return state.classes[index];
}

// Hashes each group name until one matches. A group not in the table counts as Tools & Other, so
// the result is never empty.
std::string groupName(uint32_t group) {
    for (const GroupCategory& row : kGroups)
        if (util::joaat(row.group) == group) return row.category;
    return kOtherCategory;
}

std::string weaponName(uint32_t hash) {
    if (const CatalogEntry* entry = findEntry(hash, nullptr)) return entry->name;
    // An unknown hash is shown in hex, so 0xBEEF gives "0x0000BEEF".
    return util::formatPlain("0x%08X", hash);
}

std::string displayName(uint32_t hash) { return i18n::translateIdName("weapon", hash, weaponName(hash)); }

// Follows catalog order, so each list is sorted by name. Before buildKinds there are no kinds, and
// the lists just end up empty.
void refillKindLists() {
    for (std::vector<uint32_t>& list : state.kindLists) list.clear();
    for (size_t i = 0; i < state.entries.size() && i < state.kinds.size(); ++i)
        state.kindLists[state.kinds[i]].push_back(state.entries[i].hash);
}

const std::vector<uint32_t>& kindList(int kind) {
    // Static, so the reference returned for a kind out of range stays valid.
    static const std::vector<uint32_t> none;
    return kind >= 0 && kind < kKindCount ? state.kindLists[kind] : none;
}

// Clears both build flags and the class source, so the whole setup order has to be run again.
void resetCatalog() { state = State{}; }

}  // namespace catalog
