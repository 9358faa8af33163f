// The game's weapons (sim.h, "weapons"): the weapon registry, what each ped carries on its body within
// the carry classes' capacities and what it has put away, its ammo and the weapon in its hands, and
// what a give-item task of a weapon does when it ends, and the removal by carry class, which takes
// the weapons of the class (and any the game ties to it) off the body at the start of the next frame
// and keeps them in the ped's inventory.
#include <algorithm>
#include <map>
#include <vector>

#include "internal.h"

namespace {

constexpr uint64_t IS_PED_CARRYING_WEAPON = 0x2BD74AAD0D65E791ULL;
constexpr uint64_t kPedHasWeapon = 0x770BD74372134FD0ULL;
constexpr uint64_t kInventoryItemCount = 0x0368842118780FA2ULL;
constexpr uint64_t kIsWeaponValid = 0xA30CCB4C6C838EE9ULL;
constexpr uint64_t kWeaponGroup = 0xAE6600DA1235EB35ULL;
constexpr uint64_t kSetCurrentWeapon = 0xAB6883F352096D4DULL;
constexpr uint64_t kAmmoTypeOfWeapon = 0xCD94608B80152C74ULL;
constexpr uint64_t kMaxAmmo = 0x85DF36CC23E9EDD3ULL;
constexpr uint64_t kSetAmmoByType = 0xEE189281A02E1E0FULL;
constexpr uint64_t REMOVE_PED_WEAPONS_OF_TYPE = 0xEA2BB98924C11E6CULL;
// The give-item task's mode that makes room by putting away a weapon of the same class.
constexpr uint64_t kReplaceMode = 0x0000000200000001ULL;

using weapons_sim::Carried;
using weapons_sim::kClasses;

struct Weapon {
    bool accepted = false;
    uint32_t group = 0;
    int carryClass = -1;
    uint32_t ammoType = 0;
    int maxAmmo = 0;
};

struct Removal {
    Entity ped;
    int carryClass = 0;
};

struct State {
    std::map<uint32_t, Weapon> registry;
    // Weapons of other classes the game takes along when a class is removed.
    std::multimap<int, uint32_t> takenAlong;
    std::vector<Removal> removals;  // asked for this frame
};
State state;

// What a live ped carries (its record's part), null for anything else.
Carried* carriedBy(Entity ped) {
    world::Body* body = world::find(ped);
    return body ? &body->weapons : nullptr;
}
const Weapon* weaponOf(uint32_t hash) {
    const auto found = state.registry.find(hash);
    return found == state.registry.end() ? nullptr : &found->second;
}
bool contains(const std::vector<uint32_t>& list, uint32_t hash) {
    return std::find(list.begin(), list.end(), hash) != list.end();
}
bool carries(Entity ped, uint32_t hash) {
    const Carried* own = carriedBy(ped);
    return own && contains(own->carried, hash);
}
bool stows(Entity ped, uint32_t hash) {
    const Carried* own = carriedBy(ped);
    return own && contains(own->stowed, hash);
}
int classOf(uint32_t hash) {
    const Weapon* weapon = weaponOf(hash);
    return weapon ? weapon->carryClass : -1;
}

void carrying(const uint64_t* args, int count, uint64_t* result) {
    natives::answer32(result, carries(natives::entityAt(args, count, 0), natives::u32At(args, count, 2)));
}
void hasWeapon(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = natives::entityAt(args, count, 0);
    const uint32_t hash = natives::u32At(args, count, 2);
    natives::answer32(result, carries(ped, hash) || stows(ped, hash));
}
// Inventory id, item, 0: how many the inventory holds. Its items are its owner's: what the give-item
// task handed that ped, and each weapon on its body or put away. A ped sharing the inventory finds
// them too, though its own weapon natives see only its own body.
void itemCount(const uint64_t* args, int count, uint64_t* result) {
    const Entity owner = wallet_sim::inventoryOwner(natives::u32At(args, count, 0));
    const world::Body* body = world::find(owner);
    const uint32_t item = natives::u32At(args, count, 1);
    if (!body) {
        natives::answer32(result, 0);
        return;
    }
    const int items = static_cast<int>(std::count(body->items.begin(), body->items.end(), item));
    natives::answer32(result, static_cast<uint32_t>(items + (carries(owner, item) || stows(owner, item) ? 1 : 0)));
}
void isValid(const uint64_t* args, int count, uint64_t* result) {
    const Weapon* weapon = weaponOf(natives::u32At(args, count, 0));
    natives::answer32(result, weapon && weapon->accepted);
}
void group(const uint64_t* args, int count, uint64_t* result) {
    const Weapon* weapon = weaponOf(natives::u32At(args, count, 0));
    natives::answer32(result, weapon ? weapon->group : 0);
}
// Ped, weapon, four words: a weapon it carries goes in its hands; the bare hands empty them.
void setCurrent(const uint64_t* args, int count, uint64_t*) {
    const Entity ped = natives::entityAt(args, count, 0);
    const uint32_t hash = natives::u32At(args, count, 2);
    if (carries(ped, hash)) carriedBy(ped)->current = hash;
    if (hash == weapons_sim::kBareHands && carriedBy(ped)) carriedBy(ped)->current = 0;
}
void ammoType(const uint64_t* args, int count, uint64_t* result) {
    const Weapon* weapon = weaponOf(natives::u32At(args, count, 2));
    natives::answer32(result, weapon ? weapon->ammoType : 0);
}
void maxAmmo(const uint64_t* args, int count, uint64_t* result) {
    const Weapon* weapon = weaponOf(natives::u32At(args, count, 3));
    const int most = weapon ? weapon->maxAmmo : 0;
    natives::answerThrough(args, count, 2, weapon != nullptr, &most, sizeof most, result);
}
void setAmmo(const uint64_t* args, int count, uint64_t*) {
    const Entity ped = natives::entityAt(args, count, 0);
    if (Carried* own = carriedBy(ped))
        own->ammo[natives::u32At(args, count, 2)] = static_cast<int>(natives::u32At(args, count, 3));
}

void removeOfType(const uint64_t* args, int count, uint64_t*) {
    state.removals.push_back({natives::entityAt(args, count, 0), static_cast<int>(natives::u32At(args, count, 2))});
}

bool takenWith(int carryClass, uint32_t hash) {
    if (classOf(hash) == carryClass) return true;
    const auto [from, to] = state.takenAlong.equal_range(carryClass);
    return std::any_of(from, to, [&](const auto& entry) { return entry.second == hash; });
}

}  // namespace

namespace weapons_sim {

void beginFrame() {
    for (const Removal& removal : state.removals) {
        Carried* carried = carriedBy(removal.ped);
        if (!carried) continue;
        Carried& own = *carried;
        for (auto it = own.carried.begin(); it != own.carried.end();) {
            if (!takenWith(removal.carryClass, *it)) {
                ++it;
                continue;
            }
            own.stowed.push_back(*it);
            if (own.current == *it) own.current = 0;
            it = own.carried.erase(it);
        }
    }
    state.removals.clear();
}

bool isWeapon(uint32_t hash) { return weaponOf(hash) != nullptr; }

void giveFromTask(Entity ped, uint32_t hash, uint64_t mode) {
    const Weapon* weapon = weaponOf(hash);
    Carried* carried = carriedBy(ped);
    if (!weapon || !weapon->accepted || !carried) return;
    Carried& own = *carried;
    if (contains(own.carried, hash)) return;
    const int carryClass = weapon->carryClass;
    if (carryClass > 0 && carryClass < kClasses) {
        int held = 0;
        for (uint32_t other : own.carried) held += classOf(other) == carryClass;
        if (held >= own.capacity[carryClass]) {
            // A full class takes nothing, and says nothing: only the replace mode makes room.
            if (mode != kReplaceMode) return;
            for (auto it = own.carried.begin(); it != own.carried.end(); ++it) {
                if (classOf(*it) != carryClass) continue;
                own.stowed.push_back(*it);
                if (own.current == *it) own.current = 0;
                own.carried.erase(it);
                break;
            }
        }
    }
    // A refused give leaves a weapon put away where it was.
    std::erase(own.stowed, hash);
    own.carried.push_back(hash);
}

void setClass(uint32_t hash, int carryClass) {
    const auto found = state.registry.find(hash);
    if (found != state.registry.end()) found->second.carryClass = carryClass;
}

void registerNatives() {
    natives::add(IS_PED_CARRYING_WEAPON, 3, carrying);
    natives::add(kPedHasWeapon, 5, hasWeapon);
    natives::add(kInventoryItemCount, 3, itemCount);
    natives::add(kIsWeaponValid, 1, isValid);
    natives::add(kWeaponGroup, 1, group);
    natives::add(kSetCurrentWeapon, 8, setCurrent);
    natives::add(kAmmoTypeOfWeapon, 3, ammoType);
    natives::add(kMaxAmmo, 4, maxAmmo);
    natives::add(kSetAmmoByType, 5, setAmmo);
    natives::add(REMOVE_PED_WEAPONS_OF_TYPE, 3, removeOfType);
}

void reset() { state = State{}; }

uint32_t current(Entity ped) {
    const Carried* own = carriedBy(ped);
    return own ? own->current : 0;
}

bool hold(Entity ped, uint32_t hash) {
    if (!carries(ped, hash)) return false;
    carriedBy(ped)->current = hash;
    return true;
}

void dropCurrent(Entity ped) {
    Carried* own = carriedBy(ped);
    if (!own) return;
    std::erase(own->carried, own->current);
    own->current = 0;
}

void emptyAmmo(Entity ped) {
    Carried* own = carriedBy(ped);
    if (!own) return;
    for (auto& [type, rounds] : own->ammo) rounds = 0;
}

void spendAmmo(Entity ped, int rounds) {
    const Weapon* weapon = weaponOf(current(ped));
    if (!weapon || weapon->ammoType == 0) return;
    int& left = carriedBy(ped)->ammo[weapon->ammoType];
    left = std::max(left - rounds, 0);
}

}  // namespace weapons_sim

SIM_API void sim_addWeapon(uint32_t hash, int accepted, uint32_t group, int carryClass, uint32_t ammoType,
                           int maxAmmo) {
    state.registry[hash] = Weapon{accepted != 0, group, carryClass, ammoType, maxAmmo};
    if (carryClass > 0) carry_sim::defineClass(hash, static_cast<uint32_t>(carryClass));
}
SIM_API void sim_setCarryCapacity(Entity ped, int carryClass, int capacity) {
    Carried* own = carriedBy(ped);
    if (own && carryClass > 0 && carryClass < kClasses) own->capacity[carryClass] = capacity;
}
SIM_API void sim_giveWeaponNow(Entity ped, uint32_t hash) {
    Carried* own = carriedBy(ped);
    if (own && !contains(own->carried, hash)) own->carried.push_back(hash);
}
SIM_API int sim_pedCarriesWeapon(Entity ped, uint32_t hash) { return carries(ped, hash); }
SIM_API int sim_pedHasStowedWeapon(Entity ped, uint32_t hash) {
    return stows(ped, hash);
}
SIM_API uint32_t sim_pedCurrentWeapon(Entity ped) { return weapons_sim::current(ped); }
SIM_API int sim_pedAmmo(Entity ped, uint32_t ammoType) {
    const Carried* own = carriedBy(ped);
    if (!own) return 0;
    const auto found = own->ammo.find(ammoType);
    return found == own->ammo.end() ? 0 : found->second;
}
SIM_API void sim_setRemovalAlsoTakes(int carryClass, uint32_t hash) { state.takenAlong.emplace(carryClass, hash); }
