// Playing as an animal, its rules without the game: what a catalog name and the two natives make of a
// ped, its animal weapon, how fast a pounce goes, and when a bird's take-off has failed or its landing
// is over, and where it heads in flight.
#include "peds/animals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/hash.h"

namespace {

TEST(Animals, TheKindOfAPedByItsNameAndTheNatives) {
    struct Case {
        const char* name;
        bool animalNative, flierNative;
        bool animal, flies, water, dog;
        int size;
    };
    const Case cases[] = {
        // outside the catalog: the natives alone, medium, no dog, no water animal
        {"", false, true, false, false, false, false, 1},
        {"", true, false, true, false, false, false, 1},
        {"", true, true, true, true, false, false, 1},
        // a person, though the flier native says so
        {"a_m_y_cop_01", false, true, false, false, false, false, 1},
        // by the name's start
        {"a_c_cat_01", false, false, true, false, false, false, 1},
        {"crb_gull_01", false, false, true, true, false, false, 1},
        {"crf_snapper", false, false, true, false, true, false, 1},
        // fliers by word; those that never fly, whatever the native says
        {"a_c_parrot_01", false, false, true, true, false, false, 1},
        {"a_c_goose", false, false, true, true, false, false, 1},
        {"a_c_batfish", true, false, true, false, false, false, 1},
        {"a_c_fruit_bat_01", false, false, true, true, false, false, 1},
        {"crb_chicken_01", false, true, true, false, false, false, 1},
        {"a_c_turkey", false, true, true, false, false, false, 1},
        {"a_c_dodo", true, true, true, false, false, false, 1},
        // water animals, large
        {"a_c_whale_01", false, false, true, false, true, false, 2},
        {"a_c_dolphin", false, false, true, false, true, false, 2},
        // dogs; a small breed, a medium one
        {"a_c_dog_chihuahua", false, false, true, false, false, true, 0},
        {"a_c_dog_husky_01", false, false, true, false, false, true, 1},
        // large; small wins over large
        {"a_c_bear_01", false, false, true, false, false, false, 2},
        {"a_c_alligator", false, false, true, false, false, false, 2},
        {"a_c_rat_01", false, false, true, false, false, false, 0},
        {"a_c_crab_in_a_bear_suit", false, false, true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const animals::Kind kind = animals::kindOf(c.name, c.animalNative, c.flierNative);
        EXPECT_EQ(kind.animal, c.animal);
        EXPECT_EQ(kind.flies, c.flies);
        EXPECT_EQ(kind.water, c.water);
        EXPECT_EQ(kind.dog, c.dog);
        EXPECT_EQ(kind.size, c.size);
    }
}

TEST(Animals, TheAnimalWeaponIsTheFirstThatTheNameNames) {
    const struct {
        const char* name;
        const char* weapon;
    } cases[] = {
        {"a_c_caiman", "weapon_alligator"}, {"a_c_bear_01", "weapon_bear"},    {"a_c_bobcat", "weapon_cougar"},
        {"a_c_tiger", "weapon_cougar"},     {"a_c_horse_01", "weapon_horse"},  {"a_c_shark", "weapon_shark"},
        {"a_c_snake", "weapon_snake"},      {"a_c_dog_husky", "weapon_animal"}, {"", "weapon_animal"},
        // the alligator's rule comes before the bear's
        {"a_c_bear_alligator", "weapon_alligator"},
    };
    for (const auto& c : cases) EXPECT_EQ(animals::animalWeapon(c.name), util::joaat(c.weapon)) << c.name;
}

TEST(Animals, APounceGoesAtTheSpeedOfItsDistanceWithinThreeAndThirteen) {
    const struct {
        float distance, reach, speed;
    } cases[] = {
        {5.0f, 3.2f, 5.1333f},  // a bear 5 m from its prey
        {2.0f, 1.4f, 3.0f},     // a rat 2 m away: the least
        {20.0f, 1.4f, 13.0f},   // the most
    };
    for (const auto& c : cases) EXPECT_NEAR(animals::pounceSpeed(c.distance, c.reach), c.speed, 0.001f) << c.distance;
}

TEST(Animals, ABirdThatIsntUpAtTheCheckDidntTakeOff) {
    const struct {
        double since;
        bool inAir;
        bool failed;
    } cases[] = {
        {1.1, false, false}, {1.2, false, true}, {1.4, false, true}, {1.6, false, true},
        {1.7, false, false}, {1.4, true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(animals::takeOffFailed(c.since, c.inAir), c.failed) << c.since << c.inAir;
}

TEST(Animals, ALandingEndsOnTheGroundNearItOrAfterEightSeconds) {
    const struct {
        bool inAir;
        float above;
        double since;
        bool done;
    } cases[] = {
        {true, 5.0f, 3.0, false}, {false, 5.0f, 3.0, true}, {true, 0.79f, 3.0, true},
        {true, 0.8f, 3.0, false}, {true, 5.0f, 8.0, false}, {true, 5.0f, 8.1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(animals::landingDone(c.inAir, c.above, c.since), c.done) << c.inAir << " " << c.above << " " << c.since;
}

TEST(Animals, ABirdHeadsAlongTheCameraFarWithForwardAndNearWithout) {
    const Vec3 from{10.0f, 20.0f, 50.0f, 0.0f};
    const float pitch = 0.5f;
    const struct {
        float yaw, forward, vertical;
        Vec3 expected;
    } cases[] = {
        // no forward: 3 m along the yaw, flat, the vertical 10 m a unit
        {0.0f, 0.0f, 1.0f, {10.0f, 20.0f + std::cos(pitch) * 3, 60.0f, 0.0f}},
        {1.5708f, 0.05f, -1.0f, {10.0f - std::cos(pitch) * 3, 20.0f, 40.0f, 0.0f}},
        // forward: 30 m a unit, along the pitch too
        {0.0f, 1.0f, 0.0f, {10.0f, 20.0f + std::cos(pitch) * 30, 50.0f + std::sin(pitch) * 30, 0.0f}},
        {0.0f, 0.5f, 0.5f, {10.0f, 20.0f + std::cos(pitch) * 15, 55.0f + std::sin(pitch) * 15, 0.0f}},
    };
    for (const auto& c : cases) {
        const Vec3 target = animals::flightTarget(from, c.yaw, pitch, c.forward, c.vertical);
        EXPECT_NEAR(target.x, c.expected.x, 0.01f) << c.forward;
        EXPECT_NEAR(target.y, c.expected.y, 0.01f) << c.forward;
        EXPECT_NEAR(target.z, c.expected.z, 0.01f) << c.forward;
    }
}

}  // namespace
