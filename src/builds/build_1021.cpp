// Xbox Series 1.0.2.1, the build the program was made on.
#include <algorithm>
#include <iterator>

#include "builds/build_table.h"

namespace {

constexpr uint32_t kId = 0x6AF783D4;
constexpr const char* kName = "Xbox Series 1.0.2.1";

// By the program's numbering, which is not sorted by the game's: the last three come after 161.
constexpr int32_t kCombatAttributes[engine::kCombatAttributeCount] = {
    7,  8,  15, 16, 17, 19, 23, 25, 38, 42, 43, 48, 50, 54, 61, 64, 65, 75,
    76, 78, 80, 90, 96, 102, 115, 122, 123, 124, 127, 144, 145, 161, 13, 22, 113};
constexpr int32_t kCombatFloats[engine::kCombatFloatCount] = {7, 8, 12, 30, 44, 48, 50, 55, 61, 62, 69};
constexpr int32_t kSetting1[engine::kSetting1Count] = {0, 1, 2, 3};
constexpr int32_t kSetting0[engine::kSetting0Count] = {0, 1, 2};
constexpr int32_t kSetting2[engine::kSetting2Count] = {0, 1, 2, 3};
constexpr int32_t kSetting3[engine::kSetting3Count] = {0, 1, 2};
constexpr int32_t kDownHealth = 20;
constexpr int32_t kInjuredCeiling = 100;
constexpr uint64_t kWantedLevelNative = 0xF6740262543ACD06ULL;

template <size_t N>
void copyInto(const int32_t (&from)[N], int32_t (&to)[N]) {
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

namespace engine {

BuildTable makeBuild1021() {
    BuildTable table = blankBuildTable(kId, kName);
    copyInto(kCombatAttributes, table.combatAttributes);
    copyInto(kCombatFloats, table.combatFloats);
    copyInto(kSetting1, table.setting1Map);
    copyInto(kSetting0, table.setting0Map);
    copyInto(kSetting2, table.setting2Map);
    copyInto(kSetting3, table.setting3Map);
    table.downHealth = kDownHealth;
    table.injuredCeiling = kInjuredCeiling;
    table.wantedLevelNative = kWantedLevelNative;
    return table;
}

}  // namespace engine
