#pragma once
// The game's story character natives, each spelled once beside its typed wrapper: the persistent
// record of a story character (found or made by character id, its ped, down or revived, brought into
// the world or taken out), which story character a ped is, a character's default model, the other
// protagonist, and the game's readiness tests around a switch.
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// Records are handles like entities; the wrappers check nothing (game/story.h does).
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::character {

// ---- the persistent record ----
// The character's record, null when the game has none yet.
constexpr uint64_t kRecordOf = 0xCFF4391AEED220A9ULL;
inline Entity characterRecord(uint32_t character) { return natives::readEntity(natives::call(kRecordOf, character)); }

// The character's record, made when the game has none yet.
constexpr uint64_t kCreatePersistentCharacter = 0x9A7C26AEB0891C98ULL;
inline Entity createPersistentCharacter(uint32_t character) {
    return natives::readEntity(natives::call(kCreatePersistentCharacter, character));
}

constexpr uint64_t kRecordValid = 0x6ECCAA0C7FF20C03ULL;
inline bool recordIsValid(const Entity& record) { return natives::readBool(natives::call(kRecordValid, record)); }

// The record's ped, null while it isn't in the world.
constexpr uint64_t kRecordPed = 0x9351E011CE38F58EULL;
inline Entity recordPed(const Entity& record) { return natives::readEntity(natives::call(kRecordPed, record)); }

constexpr uint64_t kRecordDown = 0x59F8BD2814674C73ULL;
inline bool recordIsDown(const Entity& record) { return natives::readBool(natives::call(kRecordDown, record)); }

constexpr uint64_t kRevive = 0x687EADEAB6573D32ULL;
inline void reviveRecord(const Entity& record) { natives::call(kRevive, record); }

// Asks the game to bring the record's ped into the world; it comes some frames later.
constexpr uint64_t kBringIn = 0x88668B8DF3523C56ULL;
inline void bringRecordIn(const Entity& record) { natives::call(kBringIn, record); }

constexpr uint64_t kTakeOut = 0x093C2D7884DFB077ULL;
inline void takeRecordOut(const Entity& record) { natives::call(kTakeOut, record); }

// ---- which character ----
// The ped's character handle, null for a ped that is no story character.
constexpr uint64_t kCharacterHandle = 0xC2AFEF69CD5E1C47ULL;
inline Entity pedCharacterHandle(const Entity& ped) { return natives::readEntity(natives::call(kCharacterHandle, ped)); }

constexpr uint64_t kCharacterOfHandle = 0xE14D40F7F7B2B95DULL;
inline uint32_t characterOfHandle(const Entity& handle) {
    return natives::readU32(natives::call(kCharacterOfHandle, handle));
}

// The character's default model key; some builds answer only its low 32 bits.
constexpr uint64_t kDefaultModel = 0x39FE8C2E5FF208F9ULL;
inline uint64_t characterDefaultModel(uint32_t character) {
    return natives::readU64(natives::call(kDefaultModel, character));
}

// The outfit the story put on the character (a mission's), over their wardrobe: its hash, 0 none.
constexpr uint64_t kOutfitOverride = 0x8213FCAC2369AA2BULL;
inline uint32_t characterOutfitOverride(uint32_t character) {
    return natives::readU32(natives::call(kOutfitOverride, character));
}
inline bool characterHasOutfitOverride(uint32_t character) { return characterOutfitOverride(character) != 0; }
// Sets the character's outfit override; 0 clears it, and the game dresses them from the wardrobe again.
constexpr uint64_t kSetOutfitOverride = 0x12E2F421D207632DULL;
inline void setCharacterOutfitOverride(uint32_t character, uint32_t outfit) {
    natives::call(kSetOutfitOverride, character, outfit);
}

// ---- the other protagonist ----
// The other story character's ped.
constexpr uint64_t kOtherProtagonistPed = 0xDA47D31E9BE29968ULL;
inline Entity otherProtagonistPed() { return natives::readEntity(natives::call(kOtherProtagonistPed)); }

// What the game answers about the other protagonist during a lead switch (the switch logs it).
constexpr uint64_t kOtherProtagonistTest = 0x11826210DD9800F0ULL;
inline bool otherProtagonistTest() { return natives::readBool(natives::call(kOtherProtagonistTest)); }

// ---- readiness ----
// The game's test that the ped can take the player's control.
constexpr uint64_t kReadyForControl = 0x317FC19343F91A7BULL;
inline bool pedReadyForControl(const Entity& ped) { return natives::readBool(natives::call(kReadyForControl, ped)); }

// The game's test that a ped brought into the world has settled.
constexpr uint64_t kSettled = 0x273014C35F437051ULL;
inline bool pedSettled(const Entity& ped) { return natives::readBool(natives::call(kSettled, ped)); }

// A switch between characters is under way.
constexpr uint64_t kSwitchUnderWay = 0xAD6886E212DF34E0ULL;
inline bool switchUnderWay() { return natives::readBool(natives::call(kSwitchUnderWay)); }

}  // namespace natives::character
