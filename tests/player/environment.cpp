// The player tests run product code linked into this executable: put it on the sim's virtual clock,
// as RiriVode would after loading the plug-in. The controllers are called from the test between
// frames, as the UI script calls them before the game's physics step.
#include <gtest/gtest.h>

#include "sim.h"

namespace {

struct PlayerEnvironment : ::testing::Environment {
    void SetUp() override {
        sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        sim_runFrames(1);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PlayerEnvironment);

}  // namespace
