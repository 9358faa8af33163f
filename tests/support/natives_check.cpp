// Every test ends with the check that it called no native the simulated game doesn't know and none
// with a wrong word count: a hash or word spelled wrong anywhere in the product shows up in whichever
// test drives it, not only in the few that ask. Each test answers for its own calls, so a test that
// makes such calls on purpose leaves none to the ones after it; calls between tests are charged to
// the next. A test that resets the sim before its end (the layer tests do) is checked by the
// run-wide count the reset leaves alone.
#include "support/natives_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "sim.h"

namespace {

// What the sim's counts were as the running test started, and what it allows.
struct State {
    int unknownBefore = 0;
    int miscalledBefore = 0;
    uint64_t wrongBefore = 0;
    bool ownShapesAllowed = false;
};

State state;

std::string hashes(int from, int count, uint64_t (*at)(int)) {
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (int i = from; i < count && i < from + 8; ++i) text << " 0x" << at(i);
    return text.str();
}

struct NativesCheck : ::testing::EmptyTestEventListener {
    uint64_t wrongAfterLast = sim_wrongNativeCallsEver();

    void OnTestStart(const ::testing::TestInfo&) override {
        EXPECT_EQ(sim_wrongNativeCallsEver(), wrongAfterLast)
            << "unknown natives or natives with a wrong word count called between tests, the last:"
            << hashes(0, 1, [](int) { return sim_lastWrongNative(); });
        state = State{sim_unknownNativeCount(), sim_miscalledNativeCount(), sim_wrongNativeCallsEver()};
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        wrongAfterLast = sim_wrongNativeCallsEver();
        const uint64_t wrong = wrongAfterLast - state.wrongBefore;
        if (wrong == 0) return;
        // A reset within the test empties the sim's lists: what they hold then is all since.
        const bool reset = sim_unknownNativeCount() < state.unknownBefore ||
                           sim_miscalledNativeCount() < state.miscalledBefore;
        const int unknownFrom = reset ? 0 : state.unknownBefore;
        const int miscalledFrom = reset ? 0 : state.miscalledBefore;
        const uint64_t miscalls = static_cast<uint64_t>(sim_miscalledNativeCount() - miscalledFrom);
        // The run-wide count holds both kinds; what is not a wrong word count the test saw is unknown.
        const uint64_t unknownCalls = wrong - miscalls;
        EXPECT_EQ(unknownCalls, 0u) << "unknown natives called:"
                                    << hashes(unknownFrom, sim_unknownNativeCount(), sim_unknownNative)
                                    << " the last wrong:" << hashes(0, 1, [](int) { return sim_lastWrongNative(); });
        if (!state.ownShapesAllowed) {
            EXPECT_EQ(miscalls, 0u) << "natives called with a wrong word count:"
                                    << hashes(miscalledFrom, sim_miscalledNativeCount(), sim_miscalledNative);
        }
    }
};

struct NativesCheckEnvironment : ::testing::Environment {
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new NativesCheck); }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new NativesCheckEnvironment);

}  // namespace

namespace natives_check {

void allowOwnShapes() { state.ownShapesAllowed = true; }

}  // namespace natives_check
