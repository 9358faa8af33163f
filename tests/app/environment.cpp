// The composition root's tests run product code linked into this executable: put it on the sim's
// virtual clock and start the two scripts once, as RiriVode would after loading the plug-in.
#include <gtest/gtest.h>

#include "core/jobs.h"
#include "app/main.h"
#include "core/ririvode.h"
#include "sim.h"
#include "support/session.h"

namespace {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override {
        sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        // perf_log=1 switches step timing on for the timing table's tests.
        session::writeFile(session::binDir(), L"Quorvane\\settings.ini", "perf_log=1\n");
        scriptRegister(GetModuleHandleW(nullptr), main::uiScript);
        scriptRegister(GetModuleHandleW(nullptr), jobs::workerScript);
        sim_runFrames(1);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
