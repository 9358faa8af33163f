// Becoming a model and Restore Original Character as product code: the Mode through Wear Their
// Look's slots (worn, become instead, animals always become), a saved look through the wardrobe's,
// the restore's answers and its one job at a time, its wait out of a loading screen or a switch; the
// Model Changer pages' rows over the slots.
#include "peds/model_changer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "game/story.h"
#include "peds/ped_pages.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;
using peds_support::runInWorker;

// The model names here are the ones hashed into cop and shark below; an entry renamed on one side
// only would leave those tests picking a model the catalog doesn't list.
constexpr char kCatalog[] =
    "Police|a_m_y_cop_01||name=Officer\n"
    "Animals/Fish/Water|a_c_shark||name=Shark\n";

// Each test starts as the player's own ped, with both catalog models registered in the simulator.
// Tests fill only the slots they are about, since an empty slot is itself a case: the Mode then
// answers 1 and menu rows stay away.
struct ModelChangerTest : PedsTest {
    // Taken before a test can change the player. Becoming a model gives the player another ped, so
    // comparing handles tells whether a restore is still due.
    Entity original;
    ModelKey cop = util::murmurLower("a_m_y_cop_01");
    ModelKey shark = util::murmurLower("a_c_shark");
    // What the faked Mode slot points at: 0 tries Wear Their Look first, 1 becomes the model
    // outright.
    int mode = 0;
    std::vector<std::string> calls;

    void SetUp() override {
        PedsTest::SetUp();
        original = sim_playerPed();
        useCatalog(kCatalog);
        sim_addModel(cop, SIM_PED, 0, 2);
        sim_addModel(shark, SIM_PED, 0, 2);
        story::forgetRuntimeState();
    }
    void TearDown() override {
        // Whatever a test became, the player is the reset's ped again.
        if (!(sim_playerPed() == original)) runInWorker([] { story::restoreOriginalCharacter(nullptr); });
        // Only after the restore above, as until then the player may still be a ped of one of
        // these models.
        sim_removeModel(cop);
        sim_removeModel(shark);
        // The restore waits while either of these lasts, so neither may run on into the next test.
        sim_setLoadingScreen(0);
        sim_setCharacterSwitch(0);
        PedsTest::TearDown();
    }
    // Wear Their Look there, in this Mode, answering wear with `worn` (and why).
    void wearLookAnswers(int worn, const char* why) {
        // The slot hands out the address of the setting, not its value.
        peds::slots().becomeMode = [this] { return &mode; };
        // The reason is filled in for every answer, even 1, so a test can tell that the answer
        // alone decides whether the pick falls back to becoming the model.
        peds::slots().wearTheirLook = [this, worn, why](ModelKey model, int look, std::string* reason) {
            calls.push_back(util::formatPlain("wear %llX %d", static_cast<unsigned long long>(model), look));
            *reason = why;
            return worn;
        };
    }
};

TEST_F(ModelChangerTest, WithoutWearTheirLookAPickBecomesTheModel) {
    EXPECT_EQ(model_changer::becomeMode(), 1);
    runInWorker([this] { model_changer::wearOrBecome(cop, "Officer", 0); });
    EXPECT_EQ(sim_entityModel(sim_playerPed()), cop);
    EXPECT_EQ(notified("You are now Officer"), 1);
    EXPECT_FALSE(logged("wear look:"));
}

// Of the three answers only 0 falls back to becoming the model; 1 and -1 both leave the player's
// ped as it is, with no message about becoming it.
TEST_F(ModelChangerTest, WearTheirLookWearsItOrSaysWhyItBecameTheModelInstead) {
    const struct Case {
        int worn;
        bool became;
    } cases[] = {{1, false}, {-1, false}, {0, true}};
    // The 0 case has to stay last: it leaves the player as the cop, and a later case expecting no
    // change would then find the cop's model.
    for (const Case& c : cases) {
        calls.clear();
        wearLookAnswers(c.worn, "no looks of its own");
        runInWorker([this] { model_changer::wearOrBecome(cop, "Officer", 0); });
        // One call in each case, so the look is tried once before any fallback.
        EXPECT_EQ(calls, std::vector<std::string>{util::formatPlain("wear %llX 0", static_cast<unsigned long long>(cop))});
        EXPECT_EQ(sim_entityModel(sim_playerPed()) == cop, c.became) << c.worn;
        EXPECT_EQ(logged("wear look: Officer: no looks of its own; becoming it instead"), c.became) << c.worn;
        EXPECT_EQ(notified("Officer can't be worn as a look (no looks of its own): you became Officer instead. "
                           "Missions and the phone need Restore Original Character"),
                  c.became ? 1 : 0);
    }
}

// The Mode is 0 and the slot would answer 1, worn, so a human pick would stop there; the shark
// must pass the slot by.
TEST_F(ModelChangerTest, AnAnimalIsAlwaysBecomeAndTakenAsOne) {
    wearLookAnswers(1, "");
    std::vector<Entity> animals;
    game::slots().playerIsAnimal = [] { return true; };
    peds::slots().onBecameAnimal = [&](const Entity& ped) { animals.push_back(ped); };
    runInWorker([this] { model_changer::wearOrBecome(shark, "Shark", 0); });
    EXPECT_TRUE(calls.empty()) << "never worn as a look";
    EXPECT_EQ(sim_entityModel(sim_playerPed()), shark);
    ASSERT_EQ(animals.size(), 1u);
    // The hook must get the ped the player has after the change, not the one from before it.
    EXPECT_TRUE(animals[0] == sim_playerPed());
}

// A look number other than 0 goes to the wardrobe's slot with its model. The fake only notes the 3
// and changes nothing, which is why the player is still the original ped.
TEST_F(ModelChangerTest, ASavedLookIsTheWardrobesAndAStrangerKeyIsRefused) {
    std::vector<int> looks;
    peds::slots().becomeSavedLook = [&](ModelKey model, int look) {
        if (model == cop) looks.push_back(look);
    };
    runInWorker([this] { model_changer::wearOrBecome(cop, "Officer", 3); });
    EXPECT_EQ(looks, std::vector<int>{3});
    EXPECT_TRUE(sim_playerPed() == original);
    // This key was never added to the simulator, so the pick ends in a message carrying the name
    // it was given.
    runInWorker([] { model_changer::wearOrBecome(0x00000000000ABCDEULL, "Nobody", 0); });
    EXPECT_EQ(notified("Nobody is not a ped model in this game build"), 1);
}

TEST_F(ModelChangerTest, RestoreComesBackFromAModelAndTakesLooksOff) {
    std::vector<std::string> reasons;
    peds::slots().stayUndressedOff = [&](const char* reason) { reasons.push_back(reason); };
    runInWorker([] { model_changer::runRestore(); });
    EXPECT_EQ(notified("You're already your own character"), 1);
    runInWorker([this] { model_changer::wearOrBecome(cop, "Officer", 0); });
    ASSERT_EQ(sim_entityModel(sim_playerPed()), cop);
    runInWorker([] { model_changer::runRestore(); });
    EXPECT_TRUE(sim_playerPed() == original);
    EXPECT_EQ(notified("You're yourself again"), 1);
    // Two restores ran, the first with nothing to undo, and the slot heard the reason for both.
    EXPECT_EQ(reasons, (std::vector<std::string>{"you restored your character", "you restored your character"}));
    // Only a look worn: it comes off; the game keeping it on is told by the look module alone.
    for (const int result : {1, -1, 0}) {
        // Counts start afresh for each result; the messages of the restores above would otherwise
        // be counted too.
        sim_clearTranscript();
        peds::slots().lookIsBusy = [] { return true; };
        // The 9 guards the flag: if the restore asked by outfit, all three results would look
        // alike and could not give the different messages expected below. With 1 the look came
        // off, with 0 there was none, and -1 brings neither message.
        peds::slots().restoreLooks = [result](std::string*, bool byOutfit) { return byOutfit ? 9 : result; };
        runInWorker([] { model_changer::runRestore(); });
        EXPECT_EQ(notified("You're yourself again"), result == 1 ? 1 : 0) << result;
        EXPECT_EQ(notified("You're already your own character"), result == 0 ? 1 : 0) << result;
    }
}

TEST_F(ModelChangerTest, PressedTwiceItShowsTwiceAndQueuesOneJob) {
    model_changer::restoreOriginalCharacter();
    model_changer::restoreOriginalCharacter();
    EXPECT_EQ(notified("Restoring your character..."), 2);
    EXPECT_EQ(sim_findLog("Restoring your character...", 0), -1) << "shown, not logged";
    EXPECT_TRUE(model_changer::restoring());
    // The worker may or may not have picked the job up yet, so waiting and running are added: 1 +
    // 0 or 0 + 1, where a second job would make 2.
    EXPECT_EQ(jobs::queuedCount() + (jobs::runningName()[0] ? 1u : 0u), 1u);
    peds_support::finishJobs();
    EXPECT_FALSE(model_changer::restoring());
    // A single closing message, as only one job ran for the two presses.
    EXPECT_EQ(notified("You're already your own character"), 1);
}

// The restore waits while a switch or a loading screen lasts, 10 s at most.
TEST_F(ModelChangerTest, RestoreWaitsOutALoadingScreenOrASwitchForTenSecondsAtMost) {
    // Counted at 60 frames a second: 120 frames are 2 s, and the 10 s limit is 600. The player is
    // already the original, so nearly all the time measured is the wait; the upper bounds leave 15
    // and 40 frames for the rest.
    const struct Case {
        const char* what;
        void (*set)(int frames);
        int frames;
        int least;
        int most;
    } cases[] = {
        {"a loading screen of 2 s", sim_setLoadingScreen, 120, 120, 135},
        {"a switch of 2 s", sim_setCharacterSwitch, 120, 120, 135},
        {"a loading screen of 30 s", sim_setLoadingScreen, 1800, 600, 640},
    };
    for (const Case& c : cases) {
        c.set(c.frames);
        const int took = runInWorker([] { model_changer::runRestore(); });
        EXPECT_GE(took, c.least) << c.what;
        EXPECT_LE(took, c.most) << c.what;
        // After the 30 s case well over 1000 of its 1800 frames are still to come, so the state is
        // ended by hand.
        c.set(0);
    }
}

// With no slots filled the page keeps just its two fixed rows; the other seven appear once their
// slots are there.
TEST_F(ModelChangerTest, TheWearLookRowsComeWithTheirSlots) {
    menu::Menu page;
    model_changer::buildWearLookPage(page);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Pick a Character", "Good to Know"}));
    bool on = true;
    int look = 4;
    peds::slots().lookStatusText = [] { return std::string("Lucia as Officer"); };
    peds::slots().donorModel = [this] { return cop; };
    peds::slots().donorLook = [&] { return look; };
    peds::slots().changeLook = [](int) {};
    peds::slots().matchBody = [&] { return &on; };
    peds::slots().keepItOn = [&] { return &on; };
    peds::slots().wearAgain = [] {};
    peds::slots().revertLook = [] {};
    menu::Menu full;
    model_changer::buildWearLookPage(full);
    EXPECT_EQ(labels(full), (std::vector<std::string>{"Now", "Pick a Character", "Next Outfit", "Previous Outfit",
                                                      "Match Body", "Keep It On", "Wear Again", "Revert to Yourself",
                                                      "Good to Know"}));
    // Next Outfit shows the donor's current look number, here the 4 from donorLook.
    EXPECT_EQ(full.rows[2].valueText(), "4");
    EXPECT_EQ(full.rows[0].valueText(), "Lucia as Officer");
    // A model key of 0 means no donor, and the text is a dash even though donorLook still answers
    // 4.
    peds::slots().donorModel = [] { return ModelKey{0}; };
    EXPECT_EQ(model_changer::donorLookText(), "-");
}

}  // namespace
