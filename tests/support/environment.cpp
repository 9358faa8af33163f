/*
 * Static initialisers fill one shared record, and the environment registered here plays it out in
 * SetUp, which googletest runs before the first test.
 */
#include "support/environment.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/jobs.h"
#include "core/ririvode.h"
#include "sim.h"

namespace {

// What the area's initialisers handed in; read once the tests start.
struct Start {
    std::vector<std::function<void()>> steps;
    bool reset = true;
};

// Built on first use, so an initialiser in another source file can add a step before this file's
// own statics are initialised.
Start& areaStart() {
    static Start start;
    return start;
}

struct UnitEnvironment : ::testing::Environment {
    void SetUp() override {
        if (areaStart().reset) sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        for (const std::function<void()>& step : areaStart().steps) step();
        scriptRegister(GetModuleHandleW(nullptr), jobs::workerScript);
        sim_runFrames(1);
    }
};

// googletest owns and deletes the environment; the variable is there so that registering happens
// during static initialisation.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new UnitEnvironment);

}  // namespace

namespace environment {

bool atStart(std::function<void()> step) {
    areaStart().steps.push_back(std::move(step));
    return true;
}

bool withoutHookOverlay() {
    areaStart().reset = false;
    return true;
}

}  // namespace environment
