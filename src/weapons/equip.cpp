/*
 * Swaps what the player carries for a loadout in one queued job: for long guns, handguns and melee
 * it compares the carried weapons with the wanted ones, clears the kind when something has to go,
 * then gives whatever is missing. Clearing works on a whole kind, so a wanted weapon can be taken
 * along with the rest, and the giving step that follows brings it back. The busy flag spans from
 * queueing to the job's end, and both ways out of the job clear it.
 */
#include "weapons/equip.h"

#include <algorithm>
#include <vector>

#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/natives/weapon.h"
#include "weapons/give.h"

namespace equip {

namespace {

// One pass removes by a single carry class, so a kind whose weapons span several classes needs
// more than one.
constexpr int kClearPasses = 6;
constexpr int kRemovalFrames = 45;
// The kinds the job swaps by removing first; throwables are only ever added.
constexpr int kClearedKinds[] = {catalog::kLongGun, catalog::kHandgun, catalog::kMelee};

// The equip's busy flag: set on the UI script, cleared by the job on the worker script (never at the
// same moment).
struct State {
    bool busy = false;
};
State state;

bool contains(const std::vector<uint32_t>& list, uint32_t hash) {
    return std::find(list.begin(), list.end(), hash) != list.end();
}

// Asks the game afresh on each call, so the answer can grow from one frame to the next while a
// removal takes effect.
std::vector<uint32_t> goneOf(const Entity& ped, const std::vector<uint32_t>& before) {
    std::vector<uint32_t> gone;
    for (const uint32_t hash : before)
        if (!give::hasWeapon(ped, hash)) gone.push_back(hash);
    return gone;
}

// Gives back a weapon of another kind the removal took; false when it stays in the inventory.
bool giveBack(const Entity& ped, uint32_t hash, int carryClass) {
    util::log("weapons: loadout: removing class %d also took %s; giving it back", carryClass, catalog::weaponName(hash).c_str());
    std::string why;
    // Mode 0 is the plain give, which doesn't ask the game to replace another weapon. Its result
    // is ignored because giveItem is also content with a weapon in the inventory; the wait below
    // decides whether it is back on the body.
    give::giveItem(ped, hash, 0, &why);
    return give::waitForWeapon(ped, hash);
}

// Gives each weapon the ped lacks, counting the changes and naming the ones the game didn't take.
void giveMissing(const Entity& ped, const std::vector<uint32_t>& wanted, int* changes,
                 std::vector<std::string>* failed) {
    for (const uint32_t hash : wanted) {
        if (give::hasWeapon(ped, hash)) continue;
        // Counts attempts, not successes, so a weapon the game refuses still makes the report say
        // "Loadout ready", followed by the refused names.
        ++*changes;
        if (!giveOrReplace(ped, hash)) failed->push_back(catalog::displayName(hash));
    }
    // Runs over the whole list, so weapons that were already carried and skipped above get their
    // ammo filled too. Filling ammo doesn't count as a change.
    for (const uint32_t hash : wanted) give::refillAmmo(ped, hash);
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The job: removes what the loadout replaces, gives what it adds, fills the ammo and reports once.
void equipLoadout(const loadouts::Loadout& loadout, bool keep) {
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) {
        // This early exit has to clear the flag as well, or every later equip would be refused as
        // still working.
        state.busy = false;
        util::notify("No player character right now");
        return;
    }
    // The kinds must be decided before the split below, which sorts the weapons by them.
    catalog::buildKinds();
    std::vector<uint32_t> byKind[catalog::kKindCount];
    std::string noRoom;
    loadouts::splitByKind(loadout.weapons, byKind, &noRoom);
    int changes = 0;
    std::vector<std::string> failed;
    std::string clearing;
    for (const int kind : kClearedKinds) {
        // A kind the loadout doesn't mention is left alone, whatever keep says. So keep matters
        // only for a kind that is partly filled.
        if (byKind[kind].empty()) continue;
        const std::vector<uint32_t> carried = give::carriedOfKind(player, kind);
        std::vector<uint32_t> wanted = byKind[kind];
        // Fills the free places with carried weapons, after the loadout's own. With room for 2,
        // wanted C and carried A and B, the list becomes C, A and B has to go; with only A carried
        // it becomes C, A and nothing needs removing.
        if (keep)
            for (const uint32_t hash : carried)
                if (!contains(wanted, hash) && static_cast<int>(wanted.size()) < catalog::kKindCapacity[kind]) wanted.push_back(hash);
        const bool replaces = std::any_of(carried.begin(), carried.end(),
                                          [&](uint32_t hash) { return !contains(wanted, hash); });
        // With A and B carried and A and C wanted, B forces the clearing, which may take A too;
        // giveMissing then gives both A and C. If every carried weapon is wanted, the removal is
        // skipped altogether.
        if (replaces) {
            ++changes;
            // An incomplete clearing doesn't stop the job, because giveOrReplace can still make
            // room by replacing one weapon of the kind.
            if (!clearKind(player, kind, &clearing))
                util::log("weapons: loadout: %s not fully cleared; giving anyway", catalog::kKindLabels[kind]);
        }
        giveMissing(player, wanted, &changes, &failed);
    }
    giveMissing(player, byKind[catalog::kThrowable], &changes, &failed);
    const std::vector<uint32_t>& first = byKind[catalog::kLongGun].empty() ? byKind[catalog::kHandgun] : byKind[catalog::kLongGun];
    // The first long gun goes into the hands, or the first handgun when the loadout has no long
    // gun. It is checked first because the give may have failed.
    if (!first.empty() && give::hasWeapon(player, first[0])) natives::weapon::setCurrentWeapon(player, first[0]);
    state.busy = false;
    loadouts::dropCarriedCache();

    std::string message = changes > 0 ? util::format("Loadout ready: %s", loadout.name.c_str())
                                      : util::format("You already carry %s", loadout.name.c_str());
    if (!failed.empty()) message += util::format(". The game didn't take: %s", joined(failed).c_str());
    if (!noRoom.empty()) message += util::format(". No room for: %s", noRoom.c_str());
    if (!clearing.empty()) message += ". " + clearing;
    util::notify("%s", message.c_str());
    util::log("weapons: loadout \"%s\": %d changes, %zu failed", loadout.name.c_str(), changes, failed.size());
}

}  // namespace

void queueEquip(const loadouts::Loadout& loadout, bool keep) {
    if (state.busy || jobs::busy()) {
        util::notify("Still working on the last request");
        return;
    }
    // Set before the job is queued, so the job's own clearing of the flag comes after it and can't
    // be overwritten.
    state.busy = true;
    // The loadout is captured by value because the job runs later, when the caller's object, such
    // as the temporary from builderLoadout, may be gone.
    jobs::queue("Equipping loadout", [loadout, keep] { equipLoadout(loadout, keep); });
}

bool equipBusy() { return state.busy; }

// Each pass takes a class from the weapons still carried, removes by it and looks at what
// disappeared. The note is appended to and not cleared, so one string can collect names over
// several calls, as equipLoadout does; it must not be null.
bool clearKind(const Entity& ped, int kind, std::string* note) {
    for (int pass = 0; pass < kClearPasses; ++pass) {
        const std::vector<uint32_t> carried = give::carriedOfKind(ped, kind);
        if (carried.empty()) return true;
        int carryClass = -1;
        for (const uint32_t hash : carried) {
            const int candidate = catalog::carryClassOf(hash);
            // Only classes 1 to 3 are used for removal. The first carried weapon with such a class
            // decides: with classes -1 and 2, the pass removes by 2.
            if (candidate >= 1 && candidate <= 3) {
                carryClass = candidate;
                break;
            }
        }
        if (carryClass < 0) {
            util::log("weapons: loadout: %s has no carry class the game can remove by", catalog::weaponName(carried[0]).c_str());
            return false;
        }
        // The snapshot covers all kinds, since removal by class may take weapons outside the one
        // being cleared.
        const std::vector<uint32_t> before = give::pedWeapons(ped);
        natives::weapon::removePedWeaponsOfType(ped, carryClass);
        // The removal may not show at once, so this yields a frame at a time and stops as soon as
        // one weapon is gone.
        for (int frame = 0; frame < kRemovalFrames && goneOf(ped, before).empty(); ++frame) scriptWait(0);
        const std::vector<uint32_t> gone = goneOf(ped, before);
        // Nothing changed, so another pass would pick the same class and fail the same way.
        if (gone.empty()) {
            util::log("weapons: loadout: removing carry class %d took nothing away", carryClass);
            return false;
        }
        // Every weapon of another kind is given back before the pass ends, not only the first: the
        // game may take several, and each one left out would be lost from the body.
        bool tookOtherKinds = false;
        for (const uint32_t hash : gone) {
            if (catalog::kindOf(hash) == kind) continue;
            tookOtherKinds = true;
            if (giveBack(ped, hash, carryClass)) continue;
            if (!note->empty()) *note += ", ";
            *note += util::format("%s went to your inventory", catalog::displayName(hash).c_str());
        }
        // Stops here, because another removal by the same class could take the weapons just given
        // back.
        if (tookOtherKinds) return false;
    }
    // The last pass may have emptied the kind without a further pass to notice it, so it is
    // checked once more.
    return give::carriedOfKind(ped, kind).empty();
}

bool giveOrReplace(const Entity& ped, uint32_t hash) {
    if (give::hasWeapon(ped, hash)) return true;
    std::string note;
    return give::giveReplacingWhenFull(
        ped, hash,
        [hash](const std::string& why) {
            util::log("weapons: loadout: %s didn't fit (%s); replacing", catalog::weaponName(hash).c_str(),
                      why.empty() ? "no room" : why.c_str());
        },
        &note);
}

void resetEquip() { state = State{}; }

}  // namespace equip
