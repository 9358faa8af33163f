// The one pad form and its merge rule, and readMenuPad folding RiriVode's pad with the own reader's.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "pad_support.h"
#include "sim.h"
#include "input/hid_pads.h"
#include "input/pads.h"

namespace {

pads::PadState pad(uint16_t buttons, uint8_t lt, uint8_t rt, int16_t lx, int16_t ly, int16_t rx = 0, int16_t ry = 0) {
    pads::PadState state;
    state.buttons = buttons;
    state.leftTrigger = lt;
    state.rightTrigger = rt;
    state.thumbLX = lx;
    state.thumbLY = ly;
    state.thumbRX = rx;
    state.thumbRY = ry;
    return state;
}

TEST(Pads, MergeOrsButtonsTakesTheLargerTriggerAndTheStickPushedFurther) {
    struct Case {
        const char* name;
        pads::PadState first, second, merged;
    };
    const Case cases[] = {
        {"a tie keeps the first pair", pad(0x1000, 10, 200, -20000, 0), pad(0x0002, 90, 50, 10000, 10000),
         pad(0x1002, 90, 200, -20000, 0)},
        {"strictly further wins", pad(0, 0, 0, -20000, 0), pad(0, 0, 0, 10000, 10001), pad(0, 0, 0, 10000, 10001)},
        {"each stick on its own", pad(0, 0, 0, 30000, 0, 0, 100), pad(0, 0, 0, 0, 100, -30000, 0),
         pad(0, 0, 0, 30000, 0, -30000, 0)},
        {"the most negative axis counts in full", pad(0, 0, 0, 32767, 0), pad(0, 0, 0, -32768, 0),
         pad(0, 0, 0, -32768, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pads::PadState merged = c.first;
        pads::merge(merged, c.second);
        EXPECT_EQ(merged.buttons, c.merged.buttons);
        EXPECT_EQ(merged.leftTrigger, c.merged.leftTrigger);
        EXPECT_EQ(merged.rightTrigger, c.merged.rightTrigger);
        EXPECT_EQ(merged.thumbLX, c.merged.thumbLX);
        EXPECT_EQ(merged.thumbLY, c.merged.thumbLY);
        EXPECT_EQ(merged.thumbRX, c.merged.thumbRX);
        EXPECT_EQ(merged.thumbRY, c.merged.thumbRY);
    }
}

TEST(Pads, KindNames) {
    EXPECT_STREQ(pads::padKindName(pads::kDualShock4), "DualShock 4");
    EXPECT_STREQ(pads::padKindName(pads::kDualSense), "DualSense");
    EXPECT_STREQ(pads::padKindName(pads::kSwitchPro), "Switch Pro controller");
    EXPECT_STREQ(pads::padKindName(0), "pad");
}

// The step looks for queued texts without the lock until one is queued: each text another thread
// leaves is logged by the next step, the second as well as the first.
TEST(Pads, TextsQueuedByAnotherThreadAreLoggedByTheNextStepEachTime) {
    pads::tick(0);
    for (const std::string text : {"pads: a first queued text", "pads: a second queued text"}) {
        std::thread([&] { pads::queueMessage(text); }).join();
        const std::string line = "[Quorvane] " + text;
        EXPECT_LT(sim_findLog(line.c_str(), 0), 0);
        pads::tick(0);
        EXPECT_GE(sim_findLog(line.c_str(), 0), 0) << text;
    }
}

// RiriVode's pad and a DualSense of the own reader together, until the reader's report is in.
class MenuPad : public ::testing::Test {
protected:
    // No sim_reset: it would make RiriVode's overlay, which the overlay tests make themselves.
    void SetUp() override {
        pad_support::endReader();
        pads::resetPadsState();
        dualSense = sim_hidAddDevice(0x054C, 0x0CE6, 1, 5, 64, 0);
    }
    void TearDown() override {
        sim_hidUnplug(dualSense);
        sim_setPad(nullptr, 0);
        pad_support::endReader();
    }

    template <typename Test>
    bool readUntil(Test test) {
        return pad_support::framesUntil([&] { answered = pads::readMenuPad(state); }, test);
    }

    void sendDualSense(uint8_t hatAndFace, uint8_t lx) {
        std::vector<uint8_t> report(64, 0);
        const uint8_t body[] = {0x01, lx, 0x80, 0x80, 0x80, 0, 0, 0, hatAndFace, 0};
        std::copy(std::begin(body), std::end(body), report.begin());
        sim_hidSetReport(dualSense, report.data(), static_cast<int>(report.size()));
    }

    int dualSense = 0;
    pads::PadState state;
    bool answered = false;
};

TEST_F(MenuPad, RiriVodesPadAndTheOwnReadersMergeAndTheNamesFollowThePadPressed) {
    PadReport riri;
    riri.buttons = 0x0200;  // RB
    riri.thumbLX = -20000;
    sim_setPad(&riri, 1);
    sendDualSense(0x26, 0xFF);  // hat left + Cross, stick right
    ASSERT_TRUE(readUntil([&] { return state.buttons == 0x1204; }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(state.thumbLX, 32767);
    EXPECT_EQ(pads::padKind(), pads::kFamilyPlayStation);

    // Buttons only through RiriVode while the DualSense reports fresh: still PlayStation names.
    sendDualSense(0x08, 0x80);
    ASSERT_TRUE(readUntil([&] { return state.buttons == 0x0200; }));
    EXPECT_EQ(pads::padKind(), pads::kFamilyPlayStation);

    // Without a fresh own-reader pad the RiriVode pad is an Xbox pad.
    sim_hidUnplug(dualSense);
    ASSERT_TRUE(readUntil([&] { return hid_pads::activePadKind() == pads::kFamilyXbox; }));
    answered = pads::readMenuPad(state);
    EXPECT_EQ(pads::padKind(), pads::kFamilyXbox);

    // Nothing held keeps the last family; nothing answering reads as no pad.
    sim_setPad(nullptr, 0);
    EXPECT_FALSE(pads::readMenuPad(state));
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(pads::padKind(), pads::kFamilyXbox);
}

}  // namespace
