// Every end-to-end test ends with the check that the plug-in called no native the simulated game
// doesn't know and none with a wrong word count: a hash or word spelled wrong anywhere in the
// product shows up in whichever test drives it, not only in the few that ask.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "sim.h"

namespace {

std::string hashes(int count, uint64_t (*at)(int)) {
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (int i = 0; i < count && i < 8; ++i) text << " 0x" << at(i);
    return text.str();
}

struct NativesCheck : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_EQ(sim_unknownNativeCount(), 0)
            << "unknown natives called:" << hashes(sim_unknownNativeCount(), sim_unknownNative);
        EXPECT_EQ(sim_miscalledNativeCount(), 0)
            << "natives called with a wrong word count:" << hashes(sim_miscalledNativeCount(), sim_miscalledNative);
    }
};

struct NativesCheckEnvironment : ::testing::Environment {
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new NativesCheck); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new NativesCheckEnvironment);

}  // namespace
