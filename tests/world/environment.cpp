// The world tests run product code linked into this executable: put it on the sim's virtual clock
// and start the worker script once, as RiriVode would after loading the plug-in, so that jobs run.
#include <gtest/gtest.h>

#include "core/jobs.h"
#include "core/ririvode.h"
#include "sim.h"

namespace {

struct WorldEnvironment : ::testing::Environment {
    void SetUp() override {
        sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        scriptRegister(GetModuleHandleW(nullptr), jobs::workerScript);
        sim_runFrames(1);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new WorldEnvironment);

}  // namespace
