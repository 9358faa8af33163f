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
constexpr uint32_t kRoutines[] = {0x526E340, 0xFE83B0,  0x27AB720, 0x1A67930, 0x19E4DD0, 0x7A0E80,
                                  0x19E50C0, 0x1AD8D40, 0x1AD8A60, 0x2772770, 0x27993D0, 0xBF810,
                                  0x5B56080, 0x2778940, 0x19E4E60};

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
