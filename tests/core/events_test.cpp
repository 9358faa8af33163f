/*
 * Posts events and reads back what arrived: the fixture puts a lambda in the shared subscriber
 * slot that copies each event into a vector, so a test can check the count and fields right after
 * the post returns.
 */
#include "core/events.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// What the subscriber heard while the test filled it; emptied after.
struct Events : ::testing::Test {
    std::vector<events::Event> heard;
    void SetUp() override {
        events::slots().subscriber = [this](const events::Event& event) { heard.push_back(event); };
    }
    // The lambda holds this fixture's address and gtest destroys the fixture after the test, so
    // the slot has to be emptied before that address goes stale.
    void TearDown() override { events::slots().subscriber = {}; }
};

TEST_F(Events, AModelChangeIsToldOnlyWhenTheModelDiffers) {
    events::postModelChanged(0x11, 0x11);
    EXPECT_TRUE(heard.empty());
    events::postModelChanged(0x11, 0x22);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, events::Kind::ModelChanged);
    EXPECT_EQ(heard[0].oldModel, 0x11u);
    EXPECT_EQ(heard[0].model, 0x22u);
}

TEST_F(Events, KindsKeepTheNumbersTheAddonsKnow) {
    const std::pair<events::Kind, int> numbers[] = {
        {events::Kind::MenuOpened, 1},    {events::Kind::MenuClosed, 2},   {events::Kind::EntityCreated, 3},
        {events::Kind::ModelChanged, 4},  {events::Kind::EffectsOff, 5},   {events::Kind::DataReloaded, 6},
        {events::Kind::Teleported, 7},    {events::Kind::CleanRecording, 8},
    };
    for (const auto& [kind, number] : numbers) EXPECT_EQ(static_cast<int>(kind), number);
    events::postPlain(events::Kind::DataReloaded);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, events::Kind::DataReloaded);
}

TEST_F(Events, WithNobodyListeningAnEventGoesNowhere) {
    // Replaces the fixture's lambda, so the point of this test is that both posts return normally
    // with the slot empty.
    events::slots().subscriber = {};
    events::postPlain(events::Kind::EffectsOff);
    events::postEntityCreated(events::EntityKind::Vehicle, 0x33, Entity{1, 2});
    EXPECT_TRUE(heard.empty());
}

}  // namespace
