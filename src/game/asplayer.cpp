// Sections: state; helpers; the profile; applying; giving back; the check; the rules.
#include "game/asplayer.h"

#include <algorithm>

#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives/combat.h"
#include "game/natives/entity.h"
#include "game/natives/group.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"
#include "game/natives/weapon.h"
#include "game/slots.h"
#include "game/story.h"

namespace {

// ---- state ----
// The hash the game is given through its fixed setting before a person's blocking flags are cleared.
constexpr uint32_t kFixedSettingHash = 0xBACA8EF9;

// The two scripts', which never run at once; resetState puts it back as at load.
struct State {
    // What a borrowed ped had before apply changed it. rememberOwn or apply adds the entry, and it
    // stays until giveBack or resetState removes it, even if the ped itself is gone by then.
    std::map<Entity, asplayer::OwnValues, asplayer::HandleOrder> borrowed;
    // Filled by apply for a borrowed ped while Copy Flags writes to it; giveBack uses it up. A ped
    // with nothing kept has no entry here.
    std::map<Entity, asplayer::Overwritten, asplayer::HandleOrder> overwritten;
    // Off makes apply return at once. giveBack doesn't look at it, so a ped borrowed while it was
    // on still gets its own values back.
    bool fightLikeYourCharacter = true;
    bool copyFlags = false;
};
State state;

// ---- helpers ----
unsigned long long w0(const Entity& e) { return e.w0; }
unsigned long long w1(const Entity& e) { return e.w1; }

// Without the slot the list is empty, so a captured profile then carries no weapons.
std::vector<uint32_t> weaponsOf(const Entity& ped) {
    return game::slots().pedWeapons ? game::slots().pedWeapons(ped) : std::vector<uint32_t>{};
}
// False when the slot is unset or refuses; apply counts only the weapons for which this is true.
bool giveWeapon(const Entity& ped, uint32_t weapon) {
    return game::slots().giveWeaponToPed && game::slots().giveWeaponToPed(ped, weapon);
}

// Every config flag's raw value, and every combat attribute as 0 or 1, by id.
std::vector<int32_t> configFlags(const Entity& ped) {
    // The index is the flag's id, which lets differences compare two peds position by position and
    // report the position as the id.
    std::vector<int32_t> flags(asplayer::kConfigFlagCount);
    for (int32_t id = 0; id < asplayer::kConfigFlagCount; ++id) flags[id] = natives::ped::pedConfigFlag(ped, id);
    return flags;
}
std::vector<int32_t> combatAttributes(const Entity& ped) {
    std::vector<int32_t> attributes(asplayer::kCombatAttributeCount);
    for (int32_t id = 0; id < asplayer::kCombatAttributeCount; ++id)
        attributes[id] = natives::combat::pedCombatAttribute(ped, id) ? 1 : 0;
    return attributes;
}

// "%s%d" pieces, the first without a leading blank.
void addPiece(std::string& list, int32_t id) {
    if (!list.empty()) list += ' ';
    list += std::to_string(id);
}

}  // namespace

namespace asplayer {

// ---- the profile ----
OwnValues readOwn(const Entity& ped) {
    OwnValues own;
    own.side = natives::group::pedRelationshipGroup(ped);
    own.home = natives::group::pedHomeGroup(ped);
    own.personality = natives::ped::pedPersonality(ped);
    own.brawlingStyle = natives::ped::pedBrawlingStyle(ped);
    own.maxHealth = natives::entity::entityMaxHealth(ped);
    for (int i = 0; i < kValueCount; ++i) own.values[i] = natives::ped::pedValue(ped, kValueIds[i]);
    // Only zero or not is kept of a blocking flag, so giveBack restores a set one as 1.
    for (int i = 0; i < kBlockingFlagCount; ++i)
        own.blocking[i] = natives::ped::pedConfigFlag(ped, kBlockingFlagIds[i]) != 0;
    return own;
}

// A missing ped yields a profile with valid still false, which apply refuses. The current health
// is read here because OwnValues has only the maximum, and the ped itself is kept so that apply
// can read its flags live.
Profile captureProfile(const Entity& ped) {
    Profile profile;
    if (!entities::entityExists(ped)) return profile;
    const OwnValues own = readOwn(ped);
    profile.valid = true;
    profile.ped = ped;
    profile.side = own.side;
    profile.home = own.home;
    profile.personality = own.personality;
    profile.brawlingStyle = own.brawlingStyle;
    profile.maxHealth = own.maxHealth;
    profile.health = natives::entity::entityHealth(ped);
    std::copy(std::begin(own.values), std::end(own.values), profile.values);
    profile.weapons = weaponsOf(ped);
    return profile;
}

// Must run before anything changes the ped, because the first reading is the one giveBack
// restores. Later calls for the same ped change nothing, so they can't replace it with values that
// apply has written.
void rememberOwn(const Entity& ped) {
    if (!entities::entityExists(ped) || state.borrowed.count(ped)) return;
    state.borrowed[ped] = readOwn(ped);
}

// ---- applying ----
namespace {

// The flags (or attributes) of the ped that differ from the ped you were; with Copy Flags on each is
// written with yours, and on a borrowed ped its own value is kept first (the first kept stay), so that
// giving it back puts it back. The pieces go to the list; the count written is returned.
template <typename Write>
int copyDifferences(const std::vector<int32_t>& yours, const std::vector<int32_t>& mine, std::string& list,
                    Write write, std::vector<std::pair<int32_t, int32_t>>& kept, bool keep) {
    int copied = 0;
    const std::vector<Difference> differing = differences(yours, mine);
    // Set before the switch is tested, so the log names the differences with Copy Flags off too.
    list = differenceText(differing);
    if (!state.copyFlags) return 0;
    for (const Difference& d : differing) {
        const auto sameId = [&](const std::pair<int32_t, int32_t>& k) { return k.first == d.id; };
        // A repeated apply reads mine afresh, and by then it may hold a copied value; the id check
        // stops that from replacing the first one kept. The index is in range because differences
        // stops at the shorter list.
        if (keep && std::none_of(kept.begin(), kept.end(), sameId))
            kept.emplace_back(d.id, mine[d.id]);
        write(d.id, d.value);
        ++copied;
    }
    return copied;
}

}  // namespace

// The ped must already be the player's ped, so the switch of body comes first. A value of 0 in the
// profile counts as unknown and leaves the ped's own in place.
void apply(const Entity& ped, const Profile& yours, bool borrowed, bool animal) {
    if (!state.fightLikeYourCharacter || !yours.valid || !entities::entityExists(ped) ||
        !entities::sameEntity(ped, natives::player::playerPed()))
        return;
    const auto entry = state.borrowed.find(ped);
    // On a repeated apply the ped already carries your values, so a borrowed one is judged by its
    // remembered values. That way its blocking flags are cleared again even if they read 0 now.
    const OwnValues own = borrowed && entry != state.borrowed.end() ? entry->second : readOwn(ped);
    // Stores the reading when rememberOwn wasn't called before; otherwise it writes the same
    // values back.
    if (borrowed) state.borrowed[ped] = own;
    if (yours.side) natives::group::setPedRelationshipGroup(ped, yours.side);
    if (yours.home) natives::group::setPedHomeGroup(ped, yours.home);
    if (yours.personality) natives::ped::setPedPersonality(ped, yours.personality);
    if (yours.brawlingStyle && !animal) natives::ped::setPedBrawlingStyle(ped, yours.brawlingStyle);
    for (int i = 0; i < kValueCount; ++i)
        if (yours.values[i] > 0 && yours.values[i] != own.values[i])
            natives::ped::setPedValue(ped, kValueIds[i], yours.values[i]);
    if (!animal) natives::ped::callNativePedFixedSetting(ped, kFixedSettingHash);
    std::string cleared;
    for (int i = 0; i < kBlockingFlagCount; ++i) {
        if (!own.blocking[i]) continue;
        natives::ped::setPedConfigFlag(ped, kBlockingFlagIds[i], 0);
        addPiece(cleared, kBlockingFlagIds[i]);
    }
    // With an own maximum of 200, health 150 now, and yours 300 and 250, this gives {300, 250}.
    const std::pair<int32_t, int32_t> health =
        healthAfter(own.maxHealth, natives::entity::entityHealth(ped), yours.maxHealth, yours.health);
    // The maximum goes first because the new health can lie above the old maximum, as 250 does
    // above 200.
    if (health.first != own.maxHealth) natives::ped::setPedMaxHealth(ped, health.first);
    // 0 means your health wasn't known, and the ped keeps what it has.
    if (health.second > 0) natives::entity::setEntityHealth(ped, health.second);
    int given = 0;
    if (!animal) {
        for (uint32_t weapon : yours.weapons)
            if (giveWeapon(ped, weapon)) ++given;
        // Asked after the weapons are given, so that the new ones can be chosen as well.
        if (const uint32_t hold = natives::weapon::pedWeaponToHold(ped)) natives::weapon::setCurrentWeapon(ped, hold);
    }
    std::string flagList, attributeList;
    int copied = 0;
    // Your flags are read from your former ped as it is now, not from the profile, so this step is
    // skipped once that ped is gone.
    if (entities::entityExists(yours.ped) && !entities::sameEntity(yours.ped, ped)) {
        // The lookup creates an entry even for a ped that isn't borrowed; it is erased again below
        // when nothing was kept.
        Overwritten& kept = state.overwritten[ped];
        copied += copyDifferences(
            configFlags(yours.ped), configFlags(ped), flagList,
            [&](int32_t id, int32_t value) { natives::ped::setPedConfigFlag(ped, id, value); }, kept.flags, borrowed);
        copied += copyDifferences(
            combatAttributes(yours.ped), combatAttributes(ped), attributeList,
            [&](int32_t id, int32_t value) { natives::combat::setPedCombatAttribute(ped, id, value != 0); },
            kept.attributes, borrowed);
        if (kept.flags.empty() && kept.attributes.empty()) state.overwritten.erase(ped);
    }
    // Read back from the game, so the log shows what really took hold next to what was asked for.
    const OwnValues after = readOwn(ped);
    util::log("as player: %s ped %llX:%llX: side %08X -> %08X (yours %08X), personality %08X -> %08X (yours %08X), "
              "brawling style %08X -> %08X (yours %08X), melee stamina %d -> %d (yours %d), max health %d -> %d, "
              "blocking flags cleared [%s], %d of %zu weapons given%s",
              borrowed ? "borrowed" : animal ? "animal" : "new", w0(ped), w1(ped), own.side, after.side, yours.side,
              own.personality, after.personality, yours.personality, own.brawlingStyle, after.brawlingStyle,
              yours.brawlingStyle, own.values[kMeleeStamina], after.values[kMeleeStamina], yours.values[kMeleeStamina],
              own.maxHealth, after.maxHealth, cleared.c_str(), given, yours.weapons.size(),
              animal ? " (animal: none)" : "");
    // The flag list alone can run past a formatted line's length.
    const std::string copiedText = state.copyFlags ? util::formatPlain(": %d copied (Copy Flags)", copied) : "";
    util::logWhole("as player: flags differ from the ped you were [" + flagList + "]; combat attributes differ [" +
                   attributeList + "]" + copiedText);
}

// ---- giving back ----
void giveBack(const Entity& ped) {
    const auto entry = state.borrowed.find(ped);
    if (entry == state.borrowed.end()) return;
    // Copied because the erase below invalidates the entry. Both records go before the existence
    // test, so a vanished ped leaves none behind and a second call does nothing.
    const OwnValues own = entry->second;
    state.borrowed.erase(entry);
    const auto found = state.overwritten.find(ped);
    const Overwritten copied = found == state.overwritten.end() ? Overwritten{} : found->second;
    if (found != state.overwritten.end()) state.overwritten.erase(found);
    if (!entities::entityExists(ped)) return;
    // Copied flags go back before the blocking flags below. A blocking flag that apply had cleared
    // may have been kept as 0; written last, the 1 from the first reading wins.
    for (const auto& [id, value] : copied.flags) natives::ped::setPedConfigFlag(ped, id, value);
    for (const auto& [id, on] : copied.attributes) natives::combat::setPedCombatAttribute(ped, id, on != 0);
    if (own.side) natives::group::setPedRelationshipGroup(ped, own.side);
    if (own.home) natives::group::setPedHomeGroup(ped, own.home);
    if (own.personality) natives::ped::setPedPersonality(ped, own.personality);
    if (own.brawlingStyle) natives::ped::setPedBrawlingStyle(ped, own.brawlingStyle);
    for (int i = 0; i < kValueCount; ++i)
        if (own.values[i] > 0) natives::ped::setPedValue(ped, kValueIds[i], own.values[i]);
    for (int i = 0; i < kBlockingFlagCount; ++i)
        if (own.blocking[i]) natives::ped::setPedConfigFlag(ped, kBlockingFlagIds[i], 1);
    if (own.maxHealth > 0 && own.maxHealth != natives::entity::entityMaxHealth(ped)) {
        natives::ped::setPedMaxHealth(ped, own.maxHealth);
        // Health is only ever lowered here: with an own maximum of 200, a ped at 250 drops to 200
        // and one at 150 stays there.
        if (natives::entity::entityHealth(ped) > own.maxHealth) natives::entity::setEntityHealth(ped, own.maxHealth);
    }
    util::log("as player: %llX:%llX given back its side %08X and personality %08X", w0(ped), w1(ped), own.side,
              own.personality);
    if (!copied.flags.empty() || !copied.attributes.empty())
        util::log("as player: %llX:%llX given back its own %zu flags and %zu combat attributes (Copy Flags)", w0(ped),
                  w1(ped), copied.flags.size(), copied.attributes.size());
}

// ---- the check ----
std::string check() {
    const Entity ped = natives::player::playerPed();
    const Entity yours = story::storyPed();
    if (!entities::entityExists(ped) || entities::sameEntity(ped, yours) || !entities::entityExists(yours))
        return i18n::translate("you're your own character: nothing to compare");
    const OwnValues mine = readOwn(ped);
    const OwnValues theirs = readOwn(yours);
    // Yours goes first, so the value logged beside each id is your character's, not the current
    // ped's.
    const std::vector<Difference> flags = differences(configFlags(yours), configFlags(ped));
    const size_t attributes = differences(combatAttributes(yours), combatAttributes(ped)).size();
    std::string values;
    for (int i = 0; i < kValueCount; ++i) {
        if (mine.values[i] == theirs.values[i]) continue;
        if (!values.empty()) values += ' ';
        // The id, then the current ped's value, then yours: 5=40/80 means value 5 is 40 here and
        // 80 on your character.
        values += util::formatPlain("%d=%d/%d", kValueIds[i], mine.values[i], theirs.values[i]);
    }
    // The flag list alone can run past a formatted line's length.
    util::logWhole(util::formatPlain("as player check: side %08X / yours %08X, home %08X / %08X, personality "
                                     "%08X / %08X, brawling style %08X / %08X, attribute ranks differ [%s], max "
                                     "health %d / %d, flags differ [",
                                     mine.side, theirs.side, mine.home, theirs.home, mine.personality,
                                     theirs.personality, mine.brawlingStyle, theirs.brawlingStyle, values.c_str(),
                                     mine.maxHealth, theirs.maxHealth) +
                   differenceText(flags) +
                   util::formatPlain("], %zu combat attributes differ, weapons carried %zu / %zu, in melee %d",
                                     attributes, weaponsOf(ped).size(), weaponsOf(yours).size(),
                                     natives::ped::pedInMelee(ped) ? 1 : 0));
    const auto yoursOrNot = [](bool same) { return i18n::translate(same ? "yours" : "NOT yours"); };
    return util::format("side %s, moves %s, personality %s, max health %d/%d, %d flags and %d combat attributes differ "
                        "(RiriVode.log)",
                        yoursOrNot(mine.side == theirs.side).c_str(),
                        yoursOrNot(mine.brawlingStyle == theirs.brawlingStyle).c_str(),
                        yoursOrNot(mine.personality == theirs.personality).c_str(), mine.maxHealth, theirs.maxHealth,
                        static_cast<int>(flags.size()), static_cast<int>(attributes));
}

// ---- the rules ----
std::pair<int32_t, int32_t> healthAfter(int32_t ownMax, int32_t healthNow, int32_t yourMax, int32_t yourHealth) {
    // The maximum is never lowered: 400 against your 300 stays 400.
    const int32_t max = ownMax < yourMax ? yourMax : ownMax;
    if (yourHealth <= 0) return {max, 0};
    // The better of the two healths, capped at the maximum: with a maximum of 400, 350 now and
    // your 250 give 350; with a maximum of 300, your 320 gives 300.
    return {max, std::min(max, std::max(yourHealth, healthNow))};
}

// Two values differ only when one is zero and the other isn't, but the raw value of theirs is
// handed on for writing. Theirs {0, 2, 1} against mine {1, 1, 0} lists id 0 with 0 and id 2 with
// 1; id 1 is set on both sides and left out.
std::vector<Difference> differences(const std::vector<int32_t>& theirs, const std::vector<int32_t>& mine) {
    std::vector<Difference> list;
    const size_t count = std::min(theirs.size(), mine.size());
    for (size_t id = 0; id < count; ++id)
        if ((theirs[id] != 0) != (mine[id] != 0)) list.push_back(Difference{static_cast<int32_t>(id), theirs[id]});
    return list;
}

std::string differenceText(const std::vector<Difference>& list) {
    std::string text;
    for (const Difference& d : list) {
        if (!text.empty()) text += ' ';
        // Shown as 0 or 1 even when the raw value is larger, so the list above reads "0=0 2=1".
        text += util::formatPlain("%d=%d", d.id, d.value != 0 ? 1 : 0);
    }
    return text;
}

// ---- state ----
const std::map<Entity, OwnValues, HandleOrder>& borrowedPeds() { return state.borrowed; }
const std::map<Entity, Overwritten, HandleOrder>& overwrittenFlags() { return state.overwritten; }
// A reference to the live switch: a write through it takes effect at the next apply.
bool& fightLikeYourCharacter() { return state.fightLikeYourCharacter; }
bool& copyFlags() { return state.copyFlags; }
// Assigned in place, so references handed out earlier stay valid. The remembered values are
// dropped without being written back to their peds.
void resetState() { state = State{}; }

}  // namespace asplayer
