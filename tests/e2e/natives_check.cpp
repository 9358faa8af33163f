// Every end-to-end test ends with the check that the plug-in called no native the simulated game
// doesn't know and none with a wrong word count: a hash or word spelled wrong anywhere in the
// product shows up in whichever test drives it, not only in the few that ask. A test that resets the
// sim at its end (the layer tests do) is checked by the count the reset leaves alone.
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
    uint64_t wrongBefore = 0;

    void OnTestStart(const ::testing::TestInfo&) override { wrongBefore = sim_wrongNativeCallsEver(); }

    void OnTestEnd(const ::testing::TestInfo&) override {
        EXPECT_EQ(sim_unknownNativeCount(), 0)
            << "unknown natives called:" << hashes(sim_unknownNativeCount(), sim_unknownNative);
        EXPECT_EQ(sim_miscalledNativeCount(), 0)
            << "natives called with a wrong word count:" << hashes(sim_miscalledNativeCount(), sim_miscalledNative);
        if (sim_unknownNativeCount() != 0 || sim_miscalledNativeCount() != 0) return;
        EXPECT_EQ(sim_wrongNativeCallsEver(), wrongBefore)
            << "unknown natives or natives with a wrong word count called before the sim was reset, the last:"
            << hashes(1, [](int) { return sim_lastWrongNative(); });
    }
};

struct NativesCheckEnvironment : ::testing::Environment {
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new NativesCheck); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new NativesCheckEnvironment);

}  // namespace
