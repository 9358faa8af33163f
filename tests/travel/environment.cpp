// The travel tests run product code linked into this executable: put it on the sim's virtual clock,
// as RiriVode would after loading the plug-in, with the player standing on the flat ground.
#include <gtest/gtest.h>

#include "sim.h"

namespace {

struct TravelEnvironment : ::testing::Environment {
    void SetUp() override {
        sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        sim_runFrames(1);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new TravelEnvironment);

}  // namespace
