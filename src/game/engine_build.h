#pragma once
// The build-dependent side of the engine module: the running build's table of numbers (the newest
// table standing in on a build without one), a combat profile put on a ped, the combat attribute
// and float reads, the player's wanted level, and whether a ped is down or counts as dead. Callers
// speak only of the program's own numbering; the game's numbers come from the table.
//
// Owns the list of known tables and the chosen one: both made on first use, thread-safely, and kept
// read-only for the plug-in's life.
// Uses builds/build_table.h for the tables, the area wrappers of game/natives/ and game/entities.h
// for the calls, and util::log for the one line about a build without a table.
// Runs on the two RiriVode scripts (the UI script and worker jobs), which alone call natives; the
// table itself may be read from either.
//
// The operations that take a table exist so that a table lacking numbers can be put to work; the
// others use buildTable().
#include <cstdint>
#include <vector>

#include "builds/build_table.h"
#include "core/types.h"
#include "game/natives/entity.h"

namespace engine_build {

// The program's own numbering of ped combat attributes, 0 to 34; those not named are known by number.
enum CombatAttribute : uint8_t {
    kAlwaysFight = 0,
    kAlwaysFlee = 1,
    kOverwhelmed = 2,
    kNoFlee = 10,
    kCover = 23,
};
// The program's own numbering of combat float settings, 0 to 10.
enum CombatFloat : uint8_t {
    kLastMan = 1,
};

struct CombatFloatValue {
    uint8_t id = 0;  // engine_build::CombatFloat
    float value = 0;
};

// What applyCombatProfile puts on a ped; the settings are indices into the table's setting maps.
struct CombatProfile {
    uint8_t setting0 = 0;
    uint8_t setting1 = 0;
    uint8_t setting2 = 0;
    uint8_t setting3 = 0;
    std::vector<uint8_t> attributesOn;   // engine_build::CombatAttribute numbers, in order
    std::vector<uint8_t> attributesOff;  // engine_build::CombatAttribute numbers, in order
    std::vector<CombatFloatValue> floats;
};

// The known table whose id is the running build's, else the newest after a log line saying so.
const engine::BuildTable* selectBuildTable();
// The table selectBuildTable chose on the first call, kept for the plug-in's life.
const engine::BuildTable* buildTable();
// The running build has a table of its own (false while the newest stands in).
bool buildTableExact();

// The settings, the attributes switched on, then off, then the floats; a number the table maps to
// -1 (or an index past its map) is skipped without a call.
void applyCombatProfile(const Entity& ped, const CombatProfile& profile);
void applyCombatProfile(const engine::BuildTable& table, const Entity& ped, const CombatProfile& profile);
// 1 or 0 as the game has it; -1 when the table has no number for the attribute.
int32_t getCombatAttribute(const Entity& ped, uint8_t attribute);
int32_t getCombatAttribute(const engine::BuildTable& table, const Entity& ped, uint8_t attribute);
// The game's value; a quiet NaN when the table has no number for the id.
float getCombatFloat(const Entity& ped, uint8_t id);
float getCombatFloat(const engine::BuildTable& table, const Entity& ped, uint8_t id);
// The player's wanted level; 0 when the build has no native for it.
uint32_t playerWantedLevel();
uint32_t playerWantedLevel(const engine::BuildTable& table);
// Gone, dead, at or below the table's down health, or ragdolling while not above its injured ceiling.
bool pedIsDown(const Entity& ped);
// At or below the down health with a maximum above three times it; otherwise the game's verdict.
bool pedCountsAsDead(const Entity& ped);

// The bodyguards' profile, made on first use and shared.
const CombatProfile& bodyguardCombatProfile();

}  // namespace engine_build
