// The player tests run product code linked into this executable: put it on the sim's virtual clock,
// as RiriVode would after loading the plug-in, with the worker script for the work that waits. The controllers are called from the test between
// frames, as the UI script calls them before the game's physics step.
#include <gtest/gtest.h>

#include "core/jobs.h"
#include "core/ririvode.h"
#include "sim.h"

namespace {

struct PlayerEnvironment : ::testing::Environment {
    void SetUp() override {
        sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        // Paying a character waits for the game, so it runs as a worker job.
        scriptRegister(GetModuleHandleW(nullptr), jobs::workerScript);
        sim_runFrames(1);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PlayerEnvironment);

}  // namespace
