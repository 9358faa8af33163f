#pragma once
// What the MetaPed and looks tests share: a fixture on build 1.0.2.1's image with no routine that
// faults, a put-on that takes the first call and a game that leaves removed categories off; name
// hashes and counted log lines.
#include <gtest/gtest.h>

#include <cstring>

#include "core/hash.h"
#include "game_support.h"
#include "sim.h"

namespace looks_support {

constexpr uint32_t kKnownBuild = game_support::TaskPathTest::kKnownBuild;
constexpr uint32_t kKnownSize = game_support::TaskPathTest::kKnownSize;
constexpr const char* kSwitchedOff = "switched off after a fault this session (RiriVode.log)";
// Every routine of the stand-in image that the MetaPed and looks modules call.
constexpr uint32_t kRoutines[] = {
    SIM_ROUTINE_PED_RECORD,
    SIM_ROUTINE_LOOK_RECORD,
    SIM_ROUTINE_REMOVE_CATEGORIES,
    SIM_ROUTINE_ITEM_KEY,
    SIM_ROUTINE_FILES_LOADED,
    SIM_ROUTINE_REQUEST_FILES,
    SIM_ROUTINE_REMOVE_PIECE,
    SIM_ROUTINE_CREATE_INVENTORY,
    SIM_ROUTINE_TIE_INVENTORY,
    SIM_ROUTINE_ADD_INVENTORY_ITEM,
    SIM_ROUTINE_START_BUILD,
    SIM_ROUTINE_MODEL_LOOKUP,
    SIM_ROUTINE_READ_LOOK,
    SIM_ROUTINE_OUTFIT_HOLDER,
    SIM_ROUTINE_PUT_LOOK_ON,
};

inline uint32_t h(const char* name) { return util::joaat(name); }

// Log lines since the transcript was cleared that hold the text.
inline int linesWith(const char* text) {
    int count = 0;
    for (int i = 0; i < sim_logCount(); ++i)
        if (std::strstr(sim_logLine(i), text)) ++count;
    return count;
}

struct LooksTest : game_support::TaskPathTest {
    static void setGameAsKnown() {
        for (uint32_t routine : kRoutines) sim_setGameRoutineFault(routine, 0);
        sim_setLookPutOnCalls(1);
        sim_setCategoriesComeBack(0);
    }
    void SetUp() override {
        setGameAsKnown();
        TaskPathTest::SetUp();
    }
    void TearDown() override {
        setGameAsKnown();
        TaskPathTest::TearDown();
    }
};

}  // namespace looks_support
