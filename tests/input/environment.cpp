// The input tests run the product's key and pad code linked into this executable: its clock calls
// and RiriVode look-ups go to the sim, as they would in a plug-in the sim loaded.
#include <gtest/gtest.h>

#include "sim.h"

namespace {

struct InputEnvironment : ::testing::Environment {
    // Only redirects, which is idempotent: other environments of this executable keep their set-up.
    void SetUp() override { sim_redirectModule(GetModuleHandleW(nullptr)); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new InputEnvironment);

}  // namespace
