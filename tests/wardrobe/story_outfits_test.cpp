#include "wardrobe/story_outfits.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/jobs.h"
#include "sim.h"

namespace {

struct PickCase {
    int accepted;  // picks the queue takes, one after the other
    int refused;   // picks after them, while the queue is full
    std::vector<int> worn;  // the tickets whose work finds itself the newest pick
};

class PickCounter : public ::testing::TestWithParam<PickCase> {};

// Only the newest pick the queue took does its work; a pick the full queue refused cancels none.
TEST_P(PickCounter, OnlyTheNewestAcceptedPickWorks) {
    const PickCase& c = GetParam();
    jobs::resetState();
    story_outfits::resetState();
    sim_pauseModule(GetModuleHandleW(nullptr), 1);
    std::vector<int> worn;
    const auto pick = [&worn] {
        return story_outfits::queuePick("Changing into outfit", [&worn](int ticket) {
            if (story_outfits::isNewestPick(ticket)) worn.push_back(ticket);
        });
    };
    for (int i = 0; i < c.accepted; ++i) ASSERT_TRUE(pick());
    if (c.refused > 0) {
        while (jobs::queuedCount() < 32) ASSERT_TRUE(jobs::queue("Filler", [] {}));
    }
    for (int i = 0; i < c.refused; ++i) EXPECT_FALSE(pick());
    sim_pauseModule(GetModuleHandleW(nullptr), 0);
    for (int i = 0; i < 200 && jobs::busy(); ++i) sim_runFrames(1);
    ASSERT_FALSE(jobs::busy());
    EXPECT_EQ(worn, c.worn);
}

INSTANTIATE_TEST_SUITE_P(Tickets, PickCounter,
                         ::testing::Values(PickCase{1, 0, {1}}, PickCase{3, 0, {3}}, PickCase{1, 1, {1}},
                                           PickCase{2, 3, {2}}, PickCase{0, 1, {}}));

}  // namespace
