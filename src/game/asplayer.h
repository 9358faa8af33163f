#pragma once
// The taken-over ped on the player's side: a body the player becomes (a new model, or an NPC taken
// over where it stands) gets the side, home, personality, brawling style, per-ped values, health and
// weapons of the character the player was, loses the four config flags that block the player's
// actions, and, with Copy Flags on, every config flag and combat attribute that still differs from
// the ped the player was. A borrowed NPC gets its own values back, copied flags included, when the
// player leaves it. The check compares the ped played now with the story character.
//
// Owns the borrowed peds' own values (until each is given back, never saved) and the two options,
// Fight Like Your Character (on at start) and Copy Flags (off at start), which the peds pages' rows
// edit through the bool each option function returns.
// Uses the ped, entity, group, combat and weapon natives, the story manager's peds (game/story.h),
// the weapons through game/slots.h, the log and translation.
// Runs on the two RiriVode scripts: the story manager's operations call captureProfile, rememberOwn,
// apply and giveBack in worker jobs (apply gives weapons, which waits); check runs on the UI script.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/types.h"

namespace asplayer {

constexpr int kValueCount = 16;
constexpr int kBlockingFlagCount = 4;
constexpr int32_t kConfigFlagCount = 1116;
constexpr int32_t kCombatAttributeCount = 163;
// The per-ped integer values that make a character fight and live as it does; id 2 is the one
// logged as melee stamina.
constexpr int32_t kValueIds[kValueCount] = {0, 1, 2, 3, 19, 20, 24, 25, 26, 27, 29, 30, 31, 32, 33, 35};
constexpr int kMeleeStamina = 2;  // its place in kValueIds
// The config flags that keep a body from doing what the player does.
constexpr int32_t kBlockingFlagIds[kBlockingFlagCount] = {25, 131, 197, 724};

// What a ped is of its own, read before the player changes it.
struct OwnValues {
    uint32_t side = 0;
    uint32_t home = 0;
    uint32_t personality = 0;
    uint32_t brawlingStyle = 0;
    int32_t maxHealth = 0;
    int32_t values[kValueCount] = {};
    bool blocking[kBlockingFlagCount] = {};
};

// The body the player had before a change: what apply gives the new one.
struct Profile {
    bool valid = false;
    Entity ped;
    uint32_t side = 0;
    uint32_t home = 0;
    uint32_t personality = 0;
    uint32_t brawlingStyle = 0;
    int32_t maxHealth = 0;
    int32_t health = 0;
    int32_t values[kValueCount] = {};
    std::vector<uint32_t> weapons;
};

// What Copy Flags wrote over a borrowed ped: {id, the ped's own value} (a flag's raw value, an
// attribute's 0 or 1), in the order first written.
struct Overwritten {
    std::vector<std::pair<int32_t, int32_t>> flags;
    std::vector<std::pair<int32_t, int32_t>> attributes;
};

// One id whose set state differs between two peds, with the first ped's raw value.
struct Difference {
    int32_t id = 0;
    int32_t value = 0;
};

// ---- the profile ----
// The ped's profile; not valid (all zero) when it doesn't exist.
Profile captureProfile(const Entity& ped);
// The ped's own values as the game has them now; no existence check.
OwnValues readOwn(const Entity& ped);
// Keeps the ped's own values before the player takes it over; the first kept stay.
void rememberOwn(const Entity& ped);
// Gives the player's new body your character's ways (nothing while Fight Like Your Character is off,
// the profile isn't valid or the ped isn't the player's); borrowed for an NPC taken over, animal for
// an animal's body.
void apply(const Entity& ped, const Profile& yours, bool borrowed, bool animal);
// The borrowed ped gets its own values back, and its own flags and attributes Copy Flags wrote.
void giveBack(const Entity& ped);
// The ped played now against the story character, logged whole; the text the Check row shows.
std::string check();

// ---- the rules, for their callers and tests ----
// The health a body ends with: the max raised to yours when below it, then, when yours has a health,
// yours or the ped's health now, whichever is larger, never above that max. first: the max, second:
// the health (0: leave it).
std::pair<int32_t, int32_t> healthAfter(int32_t ownMax, int32_t healthNow, int32_t yourMax, int32_t yourHealth);
// The ids from 0 to count-1 whose set state (non-zero) differs, with theirs' value (the first list).
std::vector<Difference> differences(const std::vector<int32_t>& theirs, const std::vector<int32_t>& mine);
// "id=value" pieces, one blank apart.
std::string differenceText(const std::vector<Difference>& list);

// ---- state ----
// Peds in handle order: word 0, then word 1.
struct HandleOrder {
    bool operator()(const Entity& a, const Entity& b) const { return a.w0 != b.w0 ? a.w0 < b.w0 : a.w1 < b.w1; }
};
// Every borrowed ped's own values, until it is given back.
const std::map<Entity, OwnValues, HandleOrder>& borrowedPeds();
// What Copy Flags wrote over each borrowed ped, until it is given back.
const std::map<Entity, Overwritten, HandleOrder>& overwrittenFlags();
bool& fightLikeYourCharacter();
bool& copyFlags();
// As at load: no borrowed peds, Fight Like Your Character on, Copy Flags off.
void resetState();

}  // namespace asplayer
