// The people around the player as the pickers take them: the ones the player faces first (within
// about 35 degrees of straight ahead, or nearer than half a metre), each group nearest first; and the
// ped a copy or a save takes, which is never the story character, a bodyguard, a dead ped or an animal;
// the ped the wardrobe dresses, a bodyguard too and anyone within 40 m when nobody is within 10 m; Play
// as Nearest NPC's refusals; Copy Nearest NPC one job at a time.
#include "peds/nearby_npcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/jobs.h"
#include "peds_support.h"
#include "sim.h"
#include "ui/menu.h"

namespace {

using peds_support::runInWorker;

struct Place {
    float metres, degreesOff;
};

struct NearbyNpcsTest : peds_support::AlonePlayerTest {
    // Where each of the list's peds was added, -1 for one the test didn't add.
    std::vector<int> order(const std::vector<Entity>& peds) const {
        std::vector<int> at;
        for (const Entity& ped : peds) {
            int index = -1;
            for (size_t i = 0; i < added.size(); ++i)
                if (added[i] == ped) index = static_cast<int>(i);
            at.push_back(index);
        }
        return at;
    }
};

TEST_F(NearbyNpcsTest, TheFacedComeFirstEachGroupNearestFirst) {
    const struct Case {
        const char* what;
        std::vector<Place> peds;
        std::vector<int> expected;  // the added peds' indices in the list's order
    } cases[] = {
        {"the farther one ahead before the nearer one behind", {{3, 180}, {6, 0}}, {1, 0}},
        {"30 degrees off is faced, 40 degrees isn't", {{4, 40}, {5, -30}}, {1, 0}},
        {"nearer than half a metre is faced whichever way", {{0.3f, 180}, {5, 0}, {2, 90}}, {0, 1, 2}},
        {"two faced and two not, each pair nearest first", {{8, 10}, {2, 120}, {4, -20}, {3, -150}}, {2, 0, 1, 3}},
        {"a single ped behind is the list", {{3, 180}}, {0}},
        {"beyond the radius nobody is listed", {{11, 0}}, {}},
    };
    for (const Case& c : cases) {
        for (const Place& p : c.peds) addPed(p.metres, p.degreesOff);
        EXPECT_EQ(order(nearby_npcs::facedFirst(10)), c.expected) << c.what;
        for (const Entity& ped : added) sim_removeEntity(ped);
        added.clear();
    }
}

TEST_F(NearbyNpcsTest, TheOneToCopyIsTheFirstFacedPersonNotAGuardTheDeadOrAnAnimal) {
    const struct Case {
        const char* what;
        int skipped;  // what the ped straight ahead is: 0 a person, 1 a bodyguard, 2 dead, 3 an animal
        bool chosen;  // it is the one taken, else the person behind the player
    } cases[] = {
        {"a person ahead", 0, true},
        {"a bodyguard ahead", 1, false},
        {"the dead ahead", 2, false},
        {"an animal ahead", 3, false},
    };
    for (const Case& c : cases) {
        const Entity ahead = addPed(6, 0);
        const Entity behind = addPed(3, 180);
        if (c.skipped == 1) game::slots().isGuard = [ahead](const Entity& ped) { return ped == ahead; };
        if (c.skipped == 2) sim_setPedDead(ahead, 1);
        if (c.skipped == 3) {
            SimBodyState body{};
            sim_bodyState(ahead, &body);
            body.flags |= SIM_ANIMAL;
            sim_setBodyState(ahead, &body);
        }
        EXPECT_EQ(nearby_npcs::pedToCopy(), c.chosen ? ahead : behind) << c.what;
        game::slots().isGuard = {};
        for (const Entity& ped : added) sim_removeEntity(ped);
        added.clear();
    }
    EXPECT_EQ(nearby_npcs::pedToCopy(), Entity{}) << "nobody around";
}

TEST_F(NearbyNpcsTest, TheStoryCharacterLeftStandingIsNeverTheOneToCopy) {
    const Entity jason = sim_playerPed();
    ASSERT_GE(runInWorker([this] { story::changeModel(cop); }), 0);
    ASSERT_FALSE(sim_playerPed() == jason);
    Vec3 at{};
    sim_entityPosition(jason, &at);
    Vec3 now{};
    sim_entityPosition(sim_playerPed(), &now);
    ASSERT_LT(std::hypot(at.x - now.x, at.y - now.y), 10.0f) << "the hidden story ped stands near";
    EXPECT_EQ(nearby_npcs::pedToCopy(), Entity{});
    const Entity stranger = addPed(8, 170);
    EXPECT_EQ(nearby_npcs::pedToCopy(), stranger);
    runInWorker([] { story::restoreOriginalCharacter(nullptr); });
}

TEST_F(NearbyNpcsTest, ThePedToDressMayBeABodyguardAndIsLookedForWithin40Metres) {
    const struct Case {
        const char* what;
        std::vector<Place> peds;  // the first is straight ahead
        bool guardAhead;
        int expected;  // the added ped's index, -1 none
    } cases[] = {
        {"a bodyguard ahead is dressed", {{6, 0}, {3, 180}}, true, 0},
        {"the faced one before the nearer one", {{6, 0}, {3, 180}}, false, 0},
        {"nobody within 10 m: the nearest within 40 m", {{30, 0}, {20, 180}}, false, 1},
        {"nobody within 40 m", {{45, 0}}, false, -1},
    };
    for (const Case& c : cases) {
        for (const Place& p : c.peds) addPed(p.metres, p.degreesOff);
        const Entity ahead = added[0];
        if (c.guardAhead) game::slots().isGuard = [ahead](const Entity& ped) { return ped == ahead; };
        EXPECT_EQ(nearby_npcs::nearbyOtherPed(), c.expected < 0 ? Entity{} : added[c.expected]) << c.what;
        game::slots().isGuard = {};
        for (const Entity& ped : added) sim_removeEntity(ped);
        added.clear();
    }
}

TEST_F(NearbyNpcsTest, WhenEveryoneNearIsInAStorySceneCopyingIsOffered) {
    const struct Case {
        const char* what;
        bool storyScene;
        const char* told;
    } cases[] = {
        {"a story scene's cast", true, "Everyone near you is part of a story scene: use Copy Nearest NPC to become one"},
        {"only the dead", false, "Nobody on foot within 10 m to play as"},
    };
    for (const Case& c : cases) {
        const Entity ahead = addPed(4, 0);
        const Entity behind = addPed(3, 180);
        for (const Entity& ped : {ahead, behind}) {
            if (c.storyScene)
                sim_setPopulationType(ped, 7);
            else
                sim_setPedDead(ped, 1);
        }
        const int before = notified(c.told);
        nearby_npcs::playAsNearestNpc();
        EXPECT_EQ(notified(c.told), before + 1) << c.what;
        EXPECT_FALSE(jobs::busy()) << c.what;
        for (const Entity& ped : added) sim_removeEntity(ped);
        added.clear();
    }
}

TEST_F(NearbyNpcsTest, ASecondCopyWaitsForTheFirstAndTheRowNeedsTheWardrobesCopy) {
    menu::Menu without;
    nearby_npcs::addModelChangerRows(without);
    EXPECT_EQ(labels(without), std::vector<std::string>{"Play as Nearest NPC"});
    std::vector<Entity> copied;
    peds::slots().becomeCopyOf = [&copied](const Entity& ped) { copied.push_back(ped); };
    menu::Menu with;
    nearby_npcs::addModelChangerRows(with);
    EXPECT_EQ(labels(with), (std::vector<std::string>{"Play as Nearest NPC", "Copy Nearest NPC"}));
    nearby_npcs::copyNearestNpc();
    EXPECT_EQ(notified("Nobody within 10 m to copy"), 1);
    const Entity ahead = addPed(5, 0);
    nearby_npcs::copyNearestNpc();
    EXPECT_STREQ(jobs::nextName(), "Copying an NPC");
    nearby_npcs::copyNearestNpc();
    EXPECT_EQ(notified("Still copying: a moment"), 1);
    peds_support::finishJobs();
    EXPECT_EQ(copied, std::vector<Entity>{ahead});
    nearby_npcs::copyNearestNpc();
    peds_support::finishJobs();
    EXPECT_EQ(copied, (std::vector<Entity>{ahead, ahead})) << "the flag ends with the job";
    nearby_npcs::resetState();
}

}  // namespace
