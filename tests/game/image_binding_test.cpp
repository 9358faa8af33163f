// The binding record: decided once by its one operation, a fault told once, forgotten for another
// image, and every module's binding listed by the one loop.
#include "game/image_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builds/build_table.h"
#include "core/ririvode.h"
#include "game/carry.h"
#include "game_support.h"
#include "sim.h"

namespace {

using game_support::GameTest;
using image_binding::State;

// The carry module's binding outlives a single test, so its state is reset before and after each
// one. TearDown also puts back the known build's time stamp and size, because the listing test
// swaps the image for one that carry refuses.
struct ImageBindingTest : GameTest {
    void SetUp() override {
        GameTest::SetUp();
        carry::resetState();
    }
    void TearDown() override {
        const engine::ImageNumbers& known = engine::build1021().image;
        sim_setGameImage(known.timeDateStamp, known.sizeOfImage);
        carry::resetState();
        GameTest::TearDown();
    }
};

TEST_F(ImageBindingTest, ABindingIsDecidedOnceWithItsReason) {
    // Runs once with a decision that succeeds and once with one that fails. The lambda writes "not
    // here" both times, so the successful pass also shows that bind drops a reason left behind by
    // a decision that came out true.
    for (const bool found : {true, false}) {
        image_binding::Binding binding{"a test"};
        int decided = 0;
        const image_binding::Decide decide = [&](uint64_t base, std::string* reason) {
            ++decided;
            EXPECT_EQ(base, getGameBase());
            *reason = "not here";
            return found;
        };
        EXPECT_EQ(image_binding::bind(binding, decide), found);
        // The second call has to answer from the record: it returns the same value while `decided`
        // stays at 1.
        EXPECT_EQ(image_binding::bind(binding, decide), found);
        EXPECT_EQ(decided, 1) << found;
        EXPECT_EQ(binding.state, found ? State::Bound : State::Off);
        EXPECT_EQ(binding.reason, found ? "" : "not here") << "a bound binding has no reason";
        EXPECT_EQ(binding.base, getGameBase());
        EXPECT_FALSE(binding.faulted);
    }
}

TEST_F(ImageBindingTest, AFaultSwitchesItOffAndIsToldOnce) {
    image_binding::Binding binding{"a test"};
    int decided = 0;
    // `++decided > 0` is true on each call, so the lambda counts its calls and always succeeds. A
    // false from bind further down can therefore come only from the record being Off.
    const image_binding::Decide decide = [&](uint64_t, std::string*) { return ++decided > 0; };
    ASSERT_TRUE(image_binding::bind(binding, decide));
    EXPECT_TRUE(image_binding::switchOff(binding, "faulted"));
    // Only the first switch-off returns true, which lets a caller log the fault once. The second
    // leaves the first reason in place, "faulted" and not "again".
    EXPECT_FALSE(image_binding::switchOff(binding, "again"));
    EXPECT_EQ(binding.state, State::Off);
    EXPECT_TRUE(binding.faulted);
    EXPECT_EQ(binding.reason, "faulted");
    EXPECT_FALSE(image_binding::bind(binding, decide));
    EXPECT_EQ(decided, 1) << "off is not decided again";
}

TEST_F(ImageBindingTest, AnotherImageIsDecidedAfresh) {
    image_binding::Binding binding{"a test"};
    int decided = 0;
    const image_binding::Decide decide = [&](uint64_t, std::string*) { return ++decided > 0; };
    ASSERT_TRUE(image_binding::bind(binding, decide));
    image_binding::switchOff(binding, "faulted");
    // The same base changes nothing. A base 0x10000 higher counts as another image and clears the
    // state, the fault flag and the reason, but keeps the name.
    EXPECT_FALSE(image_binding::follow(binding, binding.base));
    EXPECT_EQ(binding.state, State::Off);
    EXPECT_TRUE(image_binding::follow(binding, binding.base + 0x10000));
    EXPECT_EQ(binding.state, State::Untried);
    EXPECT_FALSE(binding.faulted);
    EXPECT_EQ(binding.reason, "");
    EXPECT_EQ(std::string(binding.name), "a test");
}

// What the Diagnostics page and the self test list: each module's own record, as it stands.
TEST_F(ImageBindingTest, EveryBindingIsListedWithItsStateAndReason) {
    const auto listed = [](const char* name) {
        // The pointer is used after the loop has ended, so this relies on listing the modules' own
        // records and not temporary copies. The checks below read carry's state through it as it
        // changes.
        const image_binding::Binding* found = nullptr;
        image_binding::forEachBinding([&](const image_binding::Binding& binding) {
            if (std::string(binding.name) == name) found = &binding;
        });
        return found;
    };
    for (const char* name : {"carry limits", "vehicle mods", "vehicle mods: add-part", "vehicle mods: part list",
                             "looks", "MetaPed", "MetaPed: clothing loader", "MetaPed: dressing"})
        EXPECT_NE(listed(name), nullptr) << name;
    const image_binding::Binding* carryLimits = listed("carry limits");
    ASSERT_NE(carryLimits, nullptr);
    EXPECT_EQ(carryLimits->state, State::Untried);
    std::string reason;
    EXPECT_TRUE(carry::isAvailable(&reason));
    EXPECT_EQ(carryLimits->state, State::Bound);
    carry::resetState();
    // Only the time stamp differs, the size stays the known build's, so the refusal and the
    // 6B000000 in its reason come from the stamp.
    sim_setGameImage(0x6B000000, engine::build1021().image.sizeOfImage);
    EXPECT_FALSE(carry::isAvailable(&reason));
    EXPECT_EQ(carryLimits->state, State::Off);
    EXPECT_EQ(carryLimits->reason, "needs game build 1.0.2.1 (this one is 6B000000)");
}

}  // namespace
