/*
 * Answers what a ped carries by asking the game about catalog weapons, and gives weapons in
 * layers. giveItem runs one task, giveReplacingWhenFull tries a plain give and then a replacing
 * one, and give adds ammo and the choice of hands on top. Two tests of success run through it:
 * hasWeapon wants the weapon on the body, while isInInventory also accepts one that is put away.
 */
#include "weapons/give.h"

#include "builds/build_table.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/natives/inventory.h"
#include "game/natives/weapon.h"
#include "game/script_tasks.h"
#include "weapons/catalog.h"

namespace give {

namespace {

// How long a give waits for the weapon to show: the task may end a little before the ped has it.
constexpr int kShowFrames = 30;
// The inventory id the game gives a ped without one.
constexpr uint32_t kNoInventory = 0xFFFFFFFF;
// The most ammo when the game reads none.
constexpr int32_t kAmmoWhenNoMaximum = 9999;

// Both 0 and the no-inventory id end the test before the item count is asked for.
bool hasItemCount(const Entity& ped, uint32_t hash) {
    const uint32_t inventory = static_cast<uint32_t>(natives::inventory::inventoryIdOf(ped));
    return inventory != 0 && inventory != kNoInventory && natives::weapon::inventoryItemCount(inventory, hash) > 0;
}

// Tests before it waits, so a condition that already holds costs no frame. It reports nothing:
// callers test again afterwards, which also catches a weapon that appears during the last wait.
template <typename Shows>
void waitUntil(Shows shows) {
    for (int frame = 0; frame < kShowFrames && !shows(); ++frame) scriptWait(0);
}

}  // namespace

bool hasWeapon(const Entity& ped, uint32_t hash) { return natives::weapon::isPedCarryingWeapon(ped, hash); }

bool isInInventory(const Entity& ped, uint32_t hash) {
    return hasWeapon(ped, hash) || natives::weapon::pedHasWeapon(ped, hash) || hasItemCount(ped, hash);
}

// Goes through the catalog, so a carried weapon that isn't in it is not reported. The kinds must
// be built first, as kindOf decides what is picked.
std::vector<uint32_t> carriedOfKind(const Entity& ped, int kind) {
    std::vector<uint32_t> carried;
    for (const catalog::CatalogEntry& entry : catalog::catalog())
        if (catalog::kindOf(entry.hash) == kind && hasWeapon(ped, entry.hash)) carried.push_back(entry.hash);
    return carried;
}

std::vector<uint32_t> pedWeapons(const Entity& ped) {
    std::vector<uint32_t> carried;
    if (!entities::entityExists(ped)) return carried;
    for (const catalog::CatalogEntry& entry : catalog::catalog())
        if (hasWeapon(ped, entry.hash)) carried.push_back(entry.hash);
    return carried;
}

bool giveItem(const Entity& ped, uint32_t hash, uint64_t mode, std::string* note) {
    const engine::ScriptTaskNumbers& words = engine::build1021().scriptTasks;
    // A refused task returns at once with no waiting, leaving its reason in the note.
    if (!script_tasks::giveItemTask(ped, hash, words.giveItemP3High | 1, words.giveItemP4, mode, note)) return false;
    waitUntil([&] { return isInInventory(ped, hash); });
    // True can mean the weapon is only in the inventory, so callers that need it on the body
    // follow with waitForWeapon.
    return isInInventory(ped, hash);
}

bool waitForWeapon(const Entity& ped, uint32_t hash) {
    waitUntil([&] { return hasWeapon(ped, hash); });
    return hasWeapon(ped, hash);
}

bool giveReplacingWhenFull(const Entity& ped, uint32_t hash,
                           const std::function<void(const std::string&)>& beforeReplacing, std::string* note) {
    note->clear();
    // The result is ignored because a weapon that went to the inventory counts as given there but
    // not here. In that case giveItem's wait ends early and waitForWeapon runs its full 30 frames
    // before the replacing give is tried.
    giveItem(ped, hash, 0, note);
    if (waitForWeapon(ped, hash)) return true;
    beforeReplacing(*note);
    // Cleared only after the callback has had the first reason, so that reason can't be mistaken
    // for the second give's.
    note->clear();
    giveItem(ped, hash, natives::weapon::kGiveReplacingSameKind, note);
    return waitForWeapon(ped, hash);
}

bool give(const Entity& ped, uint32_t hash, bool inHands) {
    // A weapon already carried skips the give but still gets its ammo and, if asked, goes into the
    // hands.
    if (!hasWeapon(ped, hash)) {
        std::string note;
        const bool given = giveReplacingWhenFull(
            ped, hash,
            [hash](const std::string& why) {
                util::log("give weapon %08X: %s; replacing one of that kind", hash, why.empty() ? "no room" : why.c_str());
            },
            &note);
        if (!given) {
            util::log("give weapon %08X: %s", hash, note.empty() ? "not carried" : note.c_str());
            return false;
        }
    }
    refillAmmo(ped, hash);
    if (inHands) natives::weapon::setCurrentWeapon(ped, hash);
    return true;
}

bool giveToPed(const Entity& ped, uint32_t hash) { return entities::entityExists(ped) && give(ped, hash, false); }

void refillAmmo(const Entity& ped, uint32_t hash) {
    const uint32_t ammoType = natives::weapon::ammoTypeOfWeapon(ped, hash);
    // Without an ammo type there is nothing to fill.
    if (ammoType == 0) return;
    // Starts at 0 so that a call that writes no maximum falls through to the fallback below, as
    // does a negative one.
    int32_t most = 0;
    natives::weapon::maxAmmo(ped, &most, hash);
    if (most < 1) most = kAmmoWhenNoMaximum;
    natives::weapon::setAmmoByType(ped, ammoType, most);
}

}  // namespace give
