#pragma once
// The numbers that change from one game build to the next while the natives taking them stay the
// same, one record per known build: the game's number for each of the program's own combat attribute
// and combat float numbers, the values of four small combat settings, the health at which a ped is
// down and the wanted level native. The engine module chooses the running build's record and makes
// every per-build lookup through it (game/engine_build.h).
//
// Owns nothing but the records' layout and their makers; each known build is one file in this folder.
// Pure data: any thread.
#include <cstdint>

namespace engine {

constexpr int kCombatAttributeCount = 35;
constexpr int kCombatFloatCount = 11;
constexpr int kSetting0Count = 3;
constexpr int kSetting1Count = 4;
constexpr int kSetting2Count = 4;
constexpr int kSetting3Count = 3;
// A number the build has none of.
constexpr int32_t kNoNumber = -1;

struct BuildTable {
    uint32_t id = 0;  // as RiriVode's getGameVersion reports the build
    const char* name = "";
    int32_t combatAttributes[kCombatAttributeCount];  // by engine::CombatAttribute
    int32_t combatFloats[kCombatFloatCount];          // by engine::CombatFloat
    int32_t setting1Map[kSetting1Count];
    int32_t setting0Map[kSetting0Count];
    int32_t setting2Map[kSetting2Count];
    int32_t setting3Map[kSetting3Count];
    int32_t downHealth = 0;       // at or below: down
    int32_t injuredCeiling = 0;   // above: never down
    uint64_t wantedLevelNative = 0;  // 0: the build has none
};

// A table whose every map holds kNoNumber: a build's maker writes its known numbers over it, so a
// number the build lacks is kNoNumber without being written.
BuildTable blankBuildTable(uint32_t id, const char* name);

// Xbox Series 1.0.2.1.
BuildTable makeBuild1021();

}  // namespace engine
