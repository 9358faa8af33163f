/*
 * Translates the program's own numbers for ped combat settings, attributes and floats into those
 * of the running game build and passes them to the natives. A number the table lacks ends in a
 * skipped call or a fallback answer. The table is picked on first use; overloads without a table
 * argument fetch it and forward, and the health tests take their thresholds from it.
 */
#include "game/engine_build.h"

#include <iterator>
#include <bit>

#include "core/log.h"
#include "core/ririvode.h"
#include "game/engine.h"
#include "game/entities.h"
#include "game/natives/combat.h"
#include "game/natives/player.h"

namespace {

// What a read of a float the build has no number for answers: a quiet NaN.
constexpr uint32_t kQuietNaNBits = 0x7FC00000;
// A maximum health above this many times the down health makes low health alone count as dead.
constexpr int32_t kDeadMaxHealthFactor = 3;

// The game's number at a program index, kNoNumber for an index past the map.
template <size_t N>
int32_t numberAt(const int32_t (&map)[N], size_t index) {
    return index < N ? map[index] : engine::kNoNumber;
}

// One setting to the game unless the table has no value for the index.
template <size_t N>
void applySetting(void (*set)(const Entity&, int32_t), const Entity& ped, const int32_t (&map)[N], uint8_t index) {
    const int32_t value = numberAt(map, index);
    // The profile holds indices, not game values: a setting0 of 2 sends what setting0Map[2] holds.
    // A skipped setting stays as the ped had it.
    if (value != engine::kNoNumber) set(ped, value);
}

void applyAttributes(const engine::BuildTable& table, const Entity& ped, const std::vector<uint8_t>& attributes,
                     bool on) {
    for (const uint8_t attribute : attributes) {
        const int32_t number = numberAt(table.combatAttributes, attribute);
        if (number != engine::kNoNumber) natives::combat::setPedCombatAttribute(ped, number, on);
    }
}

// Every known build, oldest first: the newest, last, stands in for a build without a table.
const std::vector<engine::BuildTable>& knownTables() {
    static const std::vector<engine::BuildTable> tables = {engine::build1021()};
    return tables;
}

}  // namespace

namespace engine_build {

const engine::BuildTable* selectBuildTable() {
    const std::vector<engine::BuildTable>& tables = knownTables();
    const uint32_t running = getGameVersion();
    for (const engine::BuildTable& table : tables)
        if (table.id == running) return &table;
    const engine::BuildTable& newest = tables.back();
    util::log("engine: game build %u has no table in src/builds/; using %u (%s). Check the numbers before trusting "
              "them.",
              running, newest.id, newest.name);
    return &newest;
}

const engine::BuildTable* buildTable() {
    static const engine::BuildTable* const chosen = selectBuildTable();
    return chosen;
}

bool buildTableExact() { return getGameVersion() == buildTable()->id; }

void applyCombatProfile(const Entity& ped, const CombatProfile& profile) {
    applyCombatProfile(*buildTable(), ped, profile);
}

void applyCombatProfile(const engine::BuildTable& table, const Entity& ped, const CombatProfile& profile) {
    applySetting(natives::combat::setPedCombatSetting0, ped, table.setting0Map, profile.setting0);
    applySetting(natives::combat::setPedCombatSetting1, ped, table.setting1Map, profile.setting1);
    applySetting(natives::combat::setPedCombatSetting2, ped, table.setting2Map, profile.setting2);
    applySetting(natives::combat::setPedCombatSetting3, ped, table.setting3Map, profile.setting3);
    // On goes before off, so an attribute found in both lists ends up switched off.
    applyAttributes(table, ped, profile.attributesOn, true);
    applyAttributes(table, ped, profile.attributesOff, false);
    for (const CombatFloatValue& entry : profile.floats) {
        const int32_t number = numberAt(table.combatFloats, entry.id);
        if (number != engine::kNoNumber) natives::combat::setPedCombatFloat(ped, number, entry.value);
    }
}

int32_t getCombatAttribute(const Entity& ped, uint8_t attribute) {
    return getCombatAttribute(*buildTable(), ped, attribute);
}

int32_t getCombatAttribute(const engine::BuildTable& table, const Entity& ped, uint8_t attribute) {
    const int32_t number = numberAt(table.combatAttributes, attribute);
    // -1 is non-zero, so callers must compare the answer with 1 rather than use it as a truth
    // value.
    if (number == engine::kNoNumber) return engine::kNoNumber;
    return natives::combat::pedCombatAttribute(ped, number) ? 1 : 0;
}

float getCombatFloat(const Entity& ped, uint8_t id) { return getCombatFloat(*buildTable(), ped, id); }

float getCombatFloat(const engine::BuildTable& table, const Entity& ped, uint8_t id) {
    const int32_t number = numberAt(table.combatFloats, id);
    // NaN is unequal even to itself, so callers need a test such as std::isnan, not ==.
    if (number == engine::kNoNumber) return std::bit_cast<float>(kQuietNaNBits);
    return natives::combat::pedCombatFloat(ped, number);
}

uint32_t playerWantedLevel() { return playerWantedLevel(*buildTable()); }

uint32_t playerWantedLevel(const engine::BuildTable& table) {
    if (table.wantedLevelNative == 0) return 0;
    return natives::player::playerWantedLevel(table.wantedLevelNative, natives::player::playerIndex());
}

bool pedIsDown(const Entity& ped) {
    const engine::BuildTable& table = *buildTable();
    if (!entities::entityExists(ped) || natives::entity::entityIsDead(ped)) return true;
    const int32_t now = natives::entity::entityHealth(ped);
    if (now <= table.downHealth) return true;
    // Between the two thresholds health alone doesn't decide: with a down health of 100 and a
    // ceiling of 150, say, 120 is down only while ragdolling and 151 is not down.
    if (now > table.injuredCeiling) return false;
    return natives::ped::pedIsRagdoll(ped);
}

bool pedCountsAsDead(const Entity& ped) {
    const engine::BuildTable& table = *buildTable();
    // The maximum spares peds whose full health is itself small: with a down health of 100, say,
    // 100 of 301 counts as dead at once, while 100 of 300 is left to the game's verdict.
    if (natives::entity::entityHealth(ped) <= table.downHealth && natives::entity::entityMaxHealth(ped) > kDeadMaxHealthFactor * table.downHealth)
        return true;
    return natives::entity::entityIsDead(ped);
}

const CombatProfile& bodyguardCombatProfile() {
    static const CombatProfile profile = [] {
        CombatProfile made;
        made.setting0 = 2;
        made.setting1 = 0;
        made.setting2 = 3;
        made.setting3 = 1;
        // The two lists together name each number from 0 to 34 once, so an attribute added to one
        // must be taken out of the other.
        made.attributesOn = {kAlwaysFight, kNoFlee, 8, 9, 11, 12, 13, 6, 24, 17, 14, 28, 34};
        made.attributesOff = {kAlwaysFlee, kOverwhelmed, 3, 4, 5, 7, 15, 16, 18, 19, 20, 21, 22, kCover, 25, 26, 27,
                              29, 30, 31, 32, 33};
        made.floats = {{kLastMan, 0.0f}, {0, 0.0f},   {10, 0.0f},  {2, 0.0f},       {4, 0.0f},       {5, -1.0f},
                       {6, -1.0f},      {7, 250.0f}, {3, 100.0f}, {8, 100000.0f}, {9, 100000.0f}};
        return made;
    }();
    return profile;
}

}  // namespace engine_build
