#pragma once
// The game's player natives, each spelled once beside its typed wrapper: the player's ped and index,
// aiming, control of a ped, the story character the game has the player as, the wanted level and
// its cap, the ignore switches, stamina and Focus.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// The wanted level native differs from build to build, so the build table names it
// (builds/build_table.h) and its wrapper here takes the table's number.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::player {

// ---- the player ----
// The player's ped, null while there is none.
constexpr uint64_t kPlayerPed = 0x6471F11FF69D8A77ULL;
inline Entity playerPed() { return natives::readEntity(natives::call(kPlayerPed)); }

// The player's index, which the player natives take.
constexpr uint64_t kPlayerIndex = 0x26A8372BB81C7A4FULL;
inline uint32_t playerIndex() { return natives::readU32(natives::call(kPlayerIndex)); }

// What the player aims at: true with *target set when the game answered one.
constexpr uint64_t kAimTarget = 0xF47CF152597E83EEULL;
inline bool playerAimedEntity(uint32_t player, Entity* target) {
    natives::OutArea area;
    if (!natives::readBool(natives::call(kAimTarget, player, &area))) return false;
    *target = natives::readEntity(area.words);
    return true;
}

constexpr uint64_t kIsPlayerFreeAiming = 0xB41E31626C906982ULL;
inline bool playerIsFreeAiming(uint32_t player) { return natives::readBool(natives::call(kIsPlayerFreeAiming, player)); }

// Moves the player's control to the ped in the mode (0 as a rule, 1 back to a story character's old
// body); the game takes it over the next frames.
constexpr uint64_t kGiveControl = 0x0AB768C90340657CULL;
inline void givePlayerControlOfPed(uint32_t player, const Entity& ped, uint32_t mode) {
    natives::call(kGiveControl, player, ped, mode, 0, 0);
}

// The story character id the game has the player as.
constexpr uint64_t kPlayerCharacter = 0x6BB683FC651CCE47ULL;
inline uint32_t playerCharacter() { return natives::readU32(natives::call(kPlayerCharacter, 0)); }

// Asked for by the Diagnostics page; its wrapper comes with the model changer.
constexpr uint64_t kSetPlayerModel = 0x895CEAF912BFC7FFULL;

// ---- the wanted level ----
// Through the build table's native for it (never 0 here: the caller skips a build without one).
inline uint32_t playerWantedLevel(uint64_t buildNative, uint32_t player) {
    return natives::readU32(natives::call(buildNative, player));
}

constexpr uint64_t kSetWantedLevel = 0x88C97E5E37D82C5FULL;
inline void setPedWantedLevel(const Entity& ped, int32_t stars) { natives::call(kSetWantedLevel, ped, stars); }

constexpr uint64_t kClearWantedLevel = 0x6D738559B1B46693ULL;
inline void clearPedWantedLevel(const Entity& ped) { natives::call(kClearWantedLevel, ped); }

// The most stars the game gives: 5 as it has it.
constexpr uint64_t kWantedCap = 0x1D4867B52FB3052EULL;
inline int32_t wantedCap() { return natives::readI32(natives::call(kWantedCap)); }

constexpr uint64_t kSetWantedCap = 0x11DC91E6D75B42D3ULL;
inline void setWantedCap(int32_t cap) { natives::call(kSetWantedCap, cap); }

// Lets a sixth star be given; the Player page passes 20000.
constexpr uint64_t kAllowSixthStar = 0xEA51341D15921F32ULL;
inline void allowSixthStar(int32_t value) { natives::call(kAllowSixthStar, value); }

constexpr uint64_t kSetNeverWanted = 0xC6E004E4798B2EC7ULL;
inline void setPedNeverWanted(const Entity& ped, bool on) { natives::call(kSetNeverWanted, ped, on); }

// ---- who takes notice ----
constexpr uint64_t kSetPoliceIgnore = 0x3CDC5451252F7504ULL;
inline void setPoliceIgnorePed(const Entity& ped, bool on) { natives::call(kSetPoliceIgnore, ped, on); }

constexpr uint64_t kSetEveryoneIgnores = 0x76DA47ADCB9CF589ULL;
inline void setEveryoneIgnoresPed(const Entity& ped, bool on) { natives::call(kSetEveryoneIgnores, ped, on); }

// ---- stamina and Focus ----
constexpr uint64_t kSetStamina = 0x76405DE098A97F2FULL;
inline void setPedStamina(const Entity& ped, float stamina) { natives::call(kSetStamina, ped, stamina); }

constexpr uint64_t kFocusOn = 0xA062B76B21937A68ULL;
inline bool pedFocusIsOn(const Entity& ped) { return natives::readBool(natives::call(kFocusOn, ped, 0)); }

constexpr uint64_t kFocusMeter = 0xCB46515410D66217ULL;
inline float pedFocusMeter(const Entity& ped) { return natives::readFloat(natives::call(kFocusMeter, ped, 0)); }

constexpr uint64_t kAddFocus = 0x8C63A2329E25363CULL;
inline void addPedFocus(const Entity& ped, float amount) { natives::call(kAddFocus, ped, 0, amount, 1, 0); }

}  // namespace natives::player
