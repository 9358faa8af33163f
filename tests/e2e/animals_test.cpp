// Playing as an animal in the real plug-in, driven with keys and rows found by their labels: a dog
// become through the Model Changer gets its animal weapon in its paws and pounces at the ped in
// front (three pushes of the pounce's speed toward it), bites it and shoves it; a bird takes off,
// flies and lands; a bird the game won't fly is told so; a water animal become on land is warned, and
// in the water isn't.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr ModelKey kDog = 0x000000000C0FFED0ULL;
constexpr ModelKey kGull = 0x000000000C0FFED1ULL;
constexpr ModelKey kDodo = 0x000000000C0FFED2ULL;
constexpr ModelKey kShark = 0x000000000C0FFED3ULL;
// The game's hashes of weapon_animal and weapon_shark.
constexpr uint32_t kAnimalWeapon = 0xF9FBAEBE;
constexpr uint32_t kSharkWeapon = 0x217AB34C;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ULL;
constexpr uint64_t kLunge = 0x30660C9711C55BEBULL;
constexpr uint64_t kDamage = 0x29C0E72B968EA831ULL;
constexpr uint64_t kFlyTo = 0x6258DFBD29303D2AULL;
constexpr uint64_t kLockTasks = 0x9268240B607556B2ULL;
constexpr uint64_t kBark = 0xC94D0C0D7C403E07ULL;
constexpr uint64_t kClearTasksAtOnce = 0x834CDF67555CB075ULL;
constexpr uint64_t kClearTasks = 0xE9500D321E10C3EDULL;
constexpr uint64_t kJumpTask = 0xFB1F984EF51BF79EULL;
constexpr uint16_t kPadA = 0x1000;
constexpr uint16_t kPadB = 0x2000;
constexpr uint16_t kPadX = 0x4000;
// The test's own catalog: made-up entries, none of them the game's data.
constexpr char kCatalog[] =
    "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n"
    "Animals/Mammals/Land|a_c_dog_husky_test|0x000000000C0FFED0|name=Husky\n"
    "Animals/Birds/Sky|crb_gull_test|0x000000000C0FFED1|name=Gull\n"
    "Animals/Birds/Sky|crb_stubborn_test|0x000000000C0FFED2|name=Stubborn Bird\n"
    "Animals/Fish/Water|crf_shark_test|0x000000000C0FFED3|name=Shark\n";

// What the player is told on becoming an animal.
constexpr char kLandControls[] = "Animal controls: R attack, Space jump, E call. Pad: B attack, A jump, X call";
constexpr char kBirdControls[] =
    "Animal controls: R attack, Space take off / land, E call. Pad: B, A, X. In the air: W forward, Space / Ctrl up "
    "and down";
constexpr char kSharkWarning[] =
    "Shark lives in the water: it can't get along on land. Become it in the water, or teleport it to the sea";

const keypress::Keyboard kKeys = session::keyboard();
// Taps with no frames after them: the test runs the frames itself.
const keypress::Keyboard kTapOnly = session::keyboard(0);

// The plug-in started with the test's catalog and settings.ini holding the text; its folder.
std::wstring start(const char* name, const std::string& settings = "experimental=1\n") {
    const std::wstring folder = session::prepare(name, settings);
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    session::playAsJason();
    for (const ModelKey model : {kCop, kDog, kGull, kDodo, kShark}) sim_addModel(model, SIM_PED, 0, 3);
    sim_setModelAnimal(kDog, SIM_ANIMAL_MODEL);
    sim_setModelAnimal(kGull, SIM_ANIMAL_MODEL | SIM_ANIMAL_FLIES);
    sim_setModelAnimal(kDodo, SIM_ANIMAL_MODEL | SIM_ANIMAL_FLIES | SIM_ANIMAL_WONT_FLY);
    sim_setModelAnimal(kShark, SIM_ANIMAL_MODEL);
    sim_addWeapon(kAnimalWeapon, 1, 0, 0, 0, 0);
    EXPECT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    return folder;
}

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

// Becomes the animal of the group's row, and closes the menu unless told to leave it open; the
// animal's ped.
Entity become(const char* group, const char* label, bool closeMenu = true) {
    session::openPage({"Player", "Model Changer", "Choose a Model", "Animals", group});
    session::choose(label);
    EXPECT_TRUE(waitForNotification(std::string("You are now ") + label));
    EXPECT_GE(session::runUntilLogged("animal: became ", 0, 5 * kFramesPerSecond), 0);
    sim_runFrames(2);
    if (closeMenu) keypress::tap(kKeys, session::kMenuKey);
    const Entity animal = sim_playerPed();
    sim_setPedKinematic(animal, 1);
    sim_runFrames(kFramesPerSecond);
    return animal;
}

using session::positionOf;

// Where the animal faces, a unit vector over the ground.
Vec3 facingOf(const Entity& animal) {
    const float heading = sim_entityHeading(animal);
    return Vec3{-std::sin(heading), std::cos(heading), 0.0f, 0.0f};
}

// The point that many metres in front of the animal.
Vec3 aheadOf(const Entity& animal, float metres) {
    const Vec3 at = positionOf(animal);
    const Vec3 f = facingOf(animal);
    return Vec3{at.x + f.x * metres, at.y + f.y * metres, at.z, 0.0f};
}

// An officer standing that many metres in front of the animal.
Entity officerAhead(const Entity& animal, float metres) {
    const Vec3 there = aheadOf(animal, metres);
    return sim_addEntity(SIM_PED, kCop, &there, 0);
}

// The pad's buttons held for the frames, then let go for one.
void pressPad(uint16_t buttons, int frames) {
    PadReport pad{};
    pad.buttons = buttons;
    sim_setPad(&pad, 1);
    sim_runFrames(frames);
    const PadReport resting{};
    sim_setPad(&resting, 1);
    sim_runFrames(1);
}

float floatIn(uint64_t word, bool high) {
    const uint32_t bits = static_cast<uint32_t>(high ? word >> 32 : word);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(Animals, ADogBecomeHasItsWeaponAndPouncesAtThePedInFront) {
    start("animals-dog");
    const Entity dog = become("Mammals", "Husky");
    EXPECT_EQ(sim_entityModel(dog), kDog);
    EXPECT_EQ(session::notified(kLandControls), 1);
    char line[160];
    std::snprintf(line, sizeof line,
                  "animal: became a_c_dog_husky_test (bird 0, water 0, size 1): weapon in paws 5595784F, its animal "
                  "weapon %08X equipped",
                  kAnimalWeapon);
    EXPECT_EQ(session::logCount(line), 1);
    EXPECT_EQ(sim_pedCurrentWeapon(dog), kAnimalWeapon);

    // An officer 5 m in front: beyond the reach of 2.4 m, within the search of 5.9 m.
    const float heading = sim_entityHeading(dog);
    const Entity officer = officerAhead(dog, 5.0f);
    const int health = sim_entityHealth(officer);
    const uint64_t pushesBefore = sim_nativeCallsOf(kSetVelocity);
    keypress::tap(kTapOnly, 'R');
    // The first push: the pounce's speed, (5 - 0.6 x 2.4) / 0.6 m/s, straight at the officer, 3 m/s up.
    for (int frame = 0; frame < 30 && sim_nativeCallsOf(kSetVelocity) == pushesBefore; ++frame) sim_runFrames(1);
    ASSERT_EQ(sim_nativeCallsOf(kSetVelocity), pushesBefore + 1);
    std::vector<uint64_t> words = session::lastNativeArgs(kSetVelocity);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], dog.w0);
    EXPECT_NEAR(floatIn(words[2], false), -std::sin(heading) * 5.9333f, 0.01f);
    EXPECT_NEAR(floatIn(words[2], true), std::cos(heading) * 5.9333f, 0.01f);
    EXPECT_NEAR(floatIn(words[3], false), 3.0f, 0.001f);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test attacks Officer at 5.0 m (pounce)"), 1);
    sim_runFrames(2);
    EXPECT_EQ(sim_nativeCallsOf(kSetVelocity), pushesBefore + 3) << "three pushes, one a frame";
    // It flies at the officer, lunges within its reach and bites for a medium animal's 45.
    ASSERT_GE(session::runUntilLogged("animal: a_c_dog_husky_test hit Officer for 45", 0, 2 * kFramesPerSecond), 0);
    EXPECT_EQ(sim_entityHealth(officer), health - 45);
    EXPECT_EQ(session::lastNativeArgs(kLunge), (std::vector<uint64_t>{dog.w0, dog.w1, officer.w0, officer.w1, 0, 1}));
    words = session::lastNativeArgs(kDamage);
    ASSERT_EQ(words.size(), 8u);
    EXPECT_EQ(words[2], 45u);
    EXPECT_EQ(words[4], dog.w0);
    EXPECT_EQ(words[7], kAnimalWeapon);
    EXPECT_EQ(session::logCount("missed"), 0);
}

// A dog whose model has no jump of its own: its tasks locked, a bark with nobody in front, a hop for a
// jump, and the game walking it off with no input stopped, then stopped at once.
TEST(Animals, ADogBarksHopsAndIsKeptFromWalkingOffOnItsOwn) {
    start("animals-dog-moves");
    sim_setModelAnimal(kDog, SIM_ANIMAL_MODEL | SIM_ANIMAL_NO_JUMP);
    const Entity dog = become("Mammals", "Husky");
    EXPECT_EQ(session::lastNativeArgs(kLockTasks), (std::vector<uint64_t>{dog.w0, dog.w1, 1}));
    keypress::tap(kTapOnly, 'E');
    sim_runFrames(1);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test calls (bark)"), 1);
    EXPECT_EQ(session::lastNativeArgs(kBark), (std::vector<uint64_t>{dog.w0, dog.w1, dog.w0, dog.w1, 0}));
    sim_runFrames(2 * kFramesPerSecond);
    keypress::tap(kTapOnly, VK_SPACE);
    ASSERT_GE(session::runUntilLogged("animal: a_c_dog_husky_test has no jump of its own: a hop instead", 0,
                                      kFramesPerSecond),
              0);
    const std::vector<uint64_t> hop = session::lastNativeArgs(kSetVelocity);
    ASSERT_EQ(hop.size(), 4u);
    EXPECT_NEAR(floatIn(hop[3], false), 5.0f, 0.001f) << "a medium animal's hop lift";
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("moved on its own"), 0);
    // The game walks it off: cleared once, and at once when it keeps going.
    sim_setPedGait(dog, SIM_GAIT_WALK);
    ASSERT_GE(session::runUntilLogged("animal: a_c_dog_husky_test moved on its own (", 0, 3 * kFramesPerSecond), 0);
    ASSERT_GE(session::runUntilLogged("animal: a_c_dog_husky_test kept moving (", 0, 3 * kFramesPerSecond), 0);
    EXPECT_EQ(session::lastNativeArgs(kClearTasksAtOnce), (std::vector<uint64_t>{dog.w0, dog.w1, 0, 0}));
}

// Stopped by a wall, a pounce bites when it ends within 0.8 m beyond the reach, and misses farther.
TEST(Animals, APounceStoppedShortBitesWithinItsGraceAndMissesBeyond) {
    const struct {
        const char* name;
        float wallAhead;  // the officer stands 5 m ahead; the dog's reach is 2.4 m
        bool lunges;
        const char* missed;
    } cases[] = {
        {"animals-pounce-short", 5.0f - 2.9f, true, nullptr},
        {"animals-pounce-miss", 5.0f - 3.4f, false, "animal: a_c_dog_husky_test missed (1.0 m short)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.name);
        const Entity dog = become("Mammals", "Husky");
        officerAhead(dog, 5.0f);
        const Vec3 wall = aheadOf(dog, c.wallAhead);
        const Vec3 f = facingOf(dog);
        const Vec3 back{-f.x, -f.y, 0.0f, 0.0f};
        sim_setWall(&wall, &back);
        const uint64_t lunges = sim_nativeCallsOf(kLunge);
        keypress::tap(kTapOnly, 'R');
        sim_runFrames(kFramesPerSecond);
        EXPECT_EQ(sim_nativeCallsOf(kLunge), lunges + (c.lunges ? 1 : 0));
        EXPECT_EQ(session::logCount("missed"), c.missed ? 1 : 0);
        if (c.missed) {
            EXPECT_EQ(session::logCount(c.missed), 1);
        }
        sim_setWall(nullptr, nullptr);
    }
}

// Within the reach the dog bites at once; Space and E do nothing during the bite, and walking on
// after the first 0.15 s ends it there and then.
TEST(Animals, ABiteIgnoresJumpAndCallAndEndsWhenThePlayerMovesOn) {
    start("animals-bite");
    const Entity dog = become("Mammals", "Husky");
    officerAhead(dog, 2.0f);
    const uint64_t jumps = sim_nativeCallsOf(kJumpTask);
    keypress::tap(kTapOnly, 'R');
    sim_runFrames(1);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test attacks Officer at 2.0 m (bite)"), 1);
    const uint64_t clears = sim_nativeCallsOf(kClearTasks);
    keypress::tap(kTapOnly, VK_SPACE);
    keypress::tap(kTapOnly, 'E');
    sim_runFrames(10);
    EXPECT_EQ(sim_nativeCallsOf(kJumpTask), jumps);
    EXPECT_EQ(session::logCount("calls ("), 0);
    EXPECT_EQ(sim_nativeCallsOf(kClearTasks), clears) << "the bite goes on";
    session::hold({'W'}, 2);
    EXPECT_EQ(sim_nativeCallsOf(kClearTasks), clears + 1) << "ended at 0.2 s, not at 0.7 s";
    EXPECT_EQ(session::logCount("started chasing"), 0);
}

// An attack during a call ends the call at once: its tasks are cleared then, not again at its end.
TEST(Animals, AnAttackCancelsACall) {
    start("animals-call-attack");
    become("Mammals", "Husky");
    keypress::tap(kTapOnly, 'E');
    sim_runFrames(kFramesPerSecond / 4);
    ASSERT_EQ(session::logCount("animal: a_c_dog_husky_test calls (bark)"), 1);
    const uint64_t clears = sim_nativeCallsOf(kClearTasks);
    keypress::tap(kTapOnly, 'R');
    sim_runFrames(1);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test attacks: nobody within 5.9 m in front"), 1);
    EXPECT_EQ(sim_nativeCallsOf(kClearTasks), clears + 1);
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_EQ(sim_nativeCallsOf(kClearTasks), clears + 1);
}

// Pad buttons start a move when they go down, not again while held, and not with the menu open.
TEST(Animals, PadButtonsCallAttackAndJumpOnThePress) {
    start("animals-pad");
    become("Mammals", "Husky");
    pressPad(kPadX, kFramesPerSecond / 2);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test calls (bark)"), 1);
    sim_runFrames(2 * kFramesPerSecond);
    pressPad(kPadB, 10);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test attacks: nobody within 5.9 m in front"), 1);
    const uint64_t jumps = sim_nativeCallsOf(kJumpTask);
    pressPad(kPadA, 10);
    EXPECT_EQ(sim_nativeCallsOf(kJumpTask), jumps + 1);
    sim_runFrames(2 * kFramesPerSecond);
    keypress::tap(kKeys, session::kMenuKey);
    pressPad(kPadX, 10);
    EXPECT_EQ(session::logCount("calls ("), 1);
}

// A bird on the ground takes off with pad A, and pad B in the air lands it.
TEST(Animals, ABirdTakesOffWithPadAAndLandsWithPadB) {
    start("animals-bird-pad");
    become("Birds", "Gull");
    pressPad(kPadA, 5);
    EXPECT_EQ(session::logCount("animal: crb_gull_test takes off"), 1);
    sim_runFrames(2 * kFramesPerSecond);
    pressPad(kPadB, 5);
    EXPECT_GE(session::runUntilLogged("animal: crb_gull_test landed", 0, 8 * kFramesPerSecond), 0);
    EXPECT_EQ(session::logCount("attacks"), 0);
}

// Animal Controls read off from settings.ini: no controls told, no key does a thing; switched on from
// its row, it is saved at once and the keys work.
TEST(Animals, AnimalControlsOffIsReadAndSwitchingItOnIsSaved) {
    const std::wstring folder = start("animals-controls-off", "experimental=1\nanimal_controls=0\n");
    become("Mammals", "Husky", false);
    EXPECT_EQ(session::notified(kLandControls), 0);
    keypress::tap(kKeys, VK_BACK);
    session::choose("Animal Controls");
    EXPECT_EQ(session::drawnValue("Animal Controls"), "OFF");
    keypress::tap(kKeys, session::kMenuKey);
    keypress::tap(kKeys, 'R');
    sim_runFrames(5);
    EXPECT_EQ(session::logCount("attacks"), 0);
    keypress::tap(kKeys, session::kMenuKey);
    session::choose("Animal Controls");
    EXPECT_EQ(session::readFile(folder, L"mods\\Quorvane\\settings.ini"),
              "experimental=1\nanimal_controls=1\n");
    keypress::tap(kKeys, session::kMenuKey);
    keypress::tap(kKeys, 'R');
    sim_runFrames(5);
    EXPECT_EQ(session::logCount("animal: a_c_dog_husky_test attacks: nobody within 5.9 m in front"), 1);
}

TEST(Animals, ABirdTakesOffFliesAndLands) {
    start("animals-bird");
    const Entity gull = become("Birds", "Gull");
    EXPECT_EQ(session::notified(kBirdControls),
              1);
    const Vec3 ground = positionOf(gull);
    keypress::tap(kKeys, VK_SPACE);
    EXPECT_EQ(session::logCount("animal: crb_gull_test takes off"), 1);
    // Up at speed 2, then held in the air by the flight's steps.
    const std::vector<uint64_t> takeOff = session::lastNativeArgs(kFlyTo);
    ASSERT_EQ(takeOff.size(), 7u);
    EXPECT_NEAR(floatIn(takeOff[2], false), 2.0f, 0.001f);
    sim_runFrames(2 * kFramesPerSecond);
    SimMotion motion{};
    ASSERT_TRUE(sim_pedMotion(gull, &motion));
    EXPECT_TRUE(motion.inAir);
    EXPECT_GT(positionOf(gull).z, ground.z + 1.5f);
    EXPECT_EQ(session::logCount("didn't take off"), 0);
    // X lands it: down to the ground 4 m ahead along the camera, at speed 1.
    keypress::tap(kKeys, 'X');
    sim_runFrames(1);
    const std::vector<uint64_t> down = session::lastNativeArgs(kFlyTo);
    ASSERT_EQ(down.size(), 7u);
    EXPECT_NEAR(floatIn(down[2], false), 1.0f, 0.001f);
    EXPECT_NEAR(floatIn(down[4], false), ground.z, 0.01f);
    EXPECT_EQ(down[5], 1u);
    ASSERT_GE(session::runUntilLogged("animal: crb_gull_test landed", 0, 8 * kFramesPerSecond), 0);
    // Within 0.8 m of the ground it is let go, and drops the rest of the way.
    sim_runFrames(kFramesPerSecond);
    ASSERT_TRUE(sim_pedMotion(gull, &motion));
    EXPECT_FALSE(motion.inAir);
    EXPECT_NEAR(positionOf(gull).z, ground.z, 0.01f);
}

TEST(Animals, ABirdTheGameWontFlyIsToldSo) {
    start("animals-stubborn");
    become("Birds", "Stubborn Bird", false);
    keypress::tap(kKeys, VK_BACK);
    session::choose("Animal Controls");
    EXPECT_EQ(session::drawnValue("You Are"), "Stubborn Bird (flies)");
    session::choose("Take Off / Land");
    ASSERT_TRUE(waitForNotification("The game won't fly this bird: Player > Noclip moves it through the air instead", 3));
    EXPECT_EQ(session::logCount("animal: crb_stubborn_test didn't take off (TASK_FLY_TO_COORD ignored)"), 1);
}

TEST(Animals, AWaterAnimalBecomeOnLandIsWarned) {
    start("animals-shark");
    const Entity shark = become("Fish", "Shark");
    EXPECT_EQ(session::notified(kSharkWarning),
              1);
    EXPECT_EQ(session::notified(kLandControls), 0);
    // Its weapon_shark isn't a weapon of this game: after 30 frames it stays without one.
    char line[160];
    std::snprintf(line, sizeof line, "its animal weapon %08X not given", kSharkWeapon);
    EXPECT_EQ(session::logCount(line), 1);
    EXPECT_EQ(sim_pedCurrentWeapon(shark), 0u);
}

TEST(Animals, AWaterAnimalBecomeInTheWaterIsNotWarned) {
    start("animals-shark-sea");
    const Vec3 at = positionOf(sim_playerPed());
    const SimGroundArea sea{at.x, at.y, 100.0f, at.z - 5.0f, 0, 1, 1, 1, at.z + 2.0f};
    sim_addGroundArea(&sea);
    sim_runFrames(5);
    become("Fish", "Shark");
    EXPECT_EQ(session::notified(kSharkWarning),
              0);
    EXPECT_EQ(session::notified(kLandControls), 1);
}

}  // namespace
