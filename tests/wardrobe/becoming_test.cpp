// Becoming someone remembered in the simulated game: the model changes, the new player ped is waited
// for, gets the animal step, and is put in one of its model's looks or dressed through the wardrobe's
// outfit slot, or told why not.
#include "wardrobe/becoming.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/file_writer.h"
#include "game/slots.h"
#include "game/story.h"
#include "peds/service.h"
#include "wardrobe/saved_npcs.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr char kCopName[] = "0x000000000C0FFEE1";
// A piece listed with 0 in its last field, where the tee has 1: it has no key to save, so a copied
// outfit carries it as ?0BAD0001.
constexpr uint32_t kLoose = 0x0BAD0001;
constexpr uint32_t kCopFiledUnder = 0xC0FFEEF1;
constexpr uint32_t kCopLooks[] = {0x10CB0000, 0x10CB0001};

// Dressing is replaced by a recorder here, so an outfit is checked as the text handed to the slot,
// while models and looks really change on the simulated player ped.
struct BecomingTest : WardrobeTest {
    Entity original;
    Seen seen;

    void SetUp() override {
        WardrobeTest::SetUp();
        // Taken before any change, since TearDown compares the current player ped with it to tell
        // whether the original character has to be brought back.
        original = sim_playerPed();
        sim_addModel(kCop, SIM_PED, 0, 2);
        story::forgetRuntimeState();
        saved_npcs::resetState();
        DeleteFileW(saved_npcs::savedNpcsPath().c_str());
        seen = Seen{};
        // The text ends in " (not the player)" when the ped handed over isn't the current player
        // ped, so an expected string without that ending also proves that the new ped was dressed
        // and not the one left behind.
        wardrobe::slots().dressPed = [this](const Entity& ped, const std::string& name, const outfit::Outfit& outfit,
                                            const std::string& label) {
            seen.push("dress " + name + " " + outfit::outfitText(outfit) + " as " + label +
                            (ped == sim_playerPed() ? "" : " (not the player)"));
            return true;
        };
        // The model's two looks, each whole outfits the game dresses a ped of it in.
        sim_setModelLooks(kCop, kCopFiledUnder, kCopLooks, 2);
        for (uint32_t key : kCopLooks) sim_addMetapedItem(key, 0, 3, 0);
        knowPiece(kPants, "pants");
        knowPiece(kShoes, "shoes");
        // The two looks share no piece, so the items on the ped tell which of them went on.
        const SimPedPiece look0[] = {{h("tshirts"), kTee, 0, 0, 1}};
        const SimPedPiece look1[] = {{h("pants"), kPants, 0, 0, 1}, {h("shoes"), kShoes, 0, 0, 1}};
        sim_setLookPieces(kCopLooks[0], look0, 1);
        sim_setLookPieces(kCopLooks[1], look1, 2);
    }
    void TearDown() override {
        // The original character comes back while kCop still exists in the simulation, because the
        // player may still have that model when a test ends.
        if (!(sim_playerPed() == original)) runInWorker([] { story::restoreOriginalCharacter(nullptr); });
        sim_refusePedCreations(0);
        sim_removeModel(kCop);
        DeleteFileW(story::runtimeStatePath().c_str());
        story::forgetRuntimeState();
        DeleteFileW(saved_npcs::savedNpcsPath().c_str());
        saved_npcs::resetState();
        peds::slots() = peds::Slots{};
        game::slots() = game::Slots{};
        jobs::resetState();
        WardrobeTest::TearDown();
    }
    // Counts whole-text matches over the notifications kept so far, so 0 proves that a message
    // hasn't appeared and 1 that it wasn't repeated.
    static int notified(const std::string& text) {
        int count = 0;
        for (int i = 0; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
        return count;
    }
    static void putFile(const std::string& text) { ASSERT_TRUE(util::writeFile(saved_npcs::savedNpcsPath(), text)); }
    // The animal step counts the peds it was handed; the player is an animal when `animal`.
    std::vector<Entity> animalSteps(bool animal) {
        game::slots().playerIsAnimal = [animal] { return animal; };
        peds::slots().onBecameAnimal = [this](const Entity& ped) { became.push_back(ped); };
        return became;
    }
    std::vector<Entity> became;
};

TEST_F(BecomingTest, ASavedLookChangesTheModelAndPutsTheLookOnTheNewPlayerPed) {
    animalSteps(true);
    runInWorker([] { becoming::becomeSavedLook(kCop, 1); });
    const Entity player = sim_playerPed();
    EXPECT_EQ(sim_entityModel(player), kCop);
    EXPECT_EQ(sim_pedWornLook(player), kCopLooks[1]);
    EXPECT_EQ(itemsOn(player), (std::vector<uint32_t>{kPants, kShoes}));
    EXPECT_EQ(notified(std::string(kCopName) + " is in look 1"), 1);
    // No "dress" entry follows: a saved look goes on as a look, without passing through the outfit
    // slot.
    EXPECT_EQ(seen.all(), std::vector<std::string>{"undressed off you became a saved look"});
    ASSERT_EQ(became.size(), 1u);
    EXPECT_EQ(became[0], player);

    // A look the model hasn't: the model changes, and the looks on a ped say why the look didn't go on.
    runInWorker([] { story::restoreOriginalCharacter(nullptr); });
    // Two looks give the indexes 0 and 1, so 2 is the first one out of range. The model change is
    // kept even though the look fails.
    runInWorker([] { becoming::becomeSavedLook(kCop, 2); });
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    EXPECT_EQ(notified(std::string(kCopName) + ": look 2 didn't go on: this model has looks 0 to 1"), 1);

    seen.clear();
    // An unknown model is turned down before Stay Undressed is switched off, so nothing at all is
    // recorded.
    runInWorker([] { becoming::becomeSavedLook(0x00000000000ABCDEULL, 1); });
    EXPECT_EQ(notified("0x00000000000ABCDE is not a ped model in this game build"), 1);
    EXPECT_TRUE(seen.all().empty());
}

TEST_F(BecomingTest, ASavedNpcIsDressedInItsOutfitOrBecomesItsModelAlone) {
    animalSteps(false);
    // Slot 3 is left out to be the empty one. Slot 1 has an outfit, slot 2 just a piece that can't
    // be saved, and slot 4 a model the simulation doesn't have. The short 0xC0FFEE1 is the same
    // value as kCop, and -5 comes back as -00000005 in the outfit text.
    putFile("npc.1=0xC0FFEE1|look:2,-5\nnpc.2=0xC0FFEE1|?5\nnpc.4=0xABCDE|?5\n");
    runInWorker([] { becoming::becomeSavedNpc(3); });
    EXPECT_EQ(notified("Saved NPC 3 is empty"), 1);
    EXPECT_TRUE(seen.all().empty());

    runInWorker([] { becoming::becomeSavedNpc(1); });
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    EXPECT_EQ(seen.all(), (std::vector<std::string>{"undressed off you became a saved NPC",
                                               std::string("dress ") + kCopName + " look:2,-00000005 as saved NPC 1"}));
    EXPECT_EQ(linesWith((std::string("wardrobe: became ") + kCopName + " for saved NPC 1").c_str()), 1);
    EXPECT_TRUE(became.empty());

    // Unsaveable pieces alone: the model only, and only when the player isn't it already.
    runInWorker([] { becoming::becomeSavedNpc(2); });
    EXPECT_EQ(notified(std::string("You're already ") + kCopName +
                       ", and this slot has no look of its own: save it again (Right) to keep its look"),
              1);
    runInWorker([] { story::restoreOriginalCharacter(nullptr); });
    runInWorker([] { becoming::becomeSavedNpc(2); });
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    EXPECT_EQ(notified(std::string("You are now ") + kCopName), 1);
    runInWorker([] { becoming::becomeSavedNpc(4); });
    EXPECT_EQ(notified("0x00000000000ABCDE is not a ped model in this game build"), 1);

    // Without the outfit dressing the model changes and the player hears that the outfit waits.
    runInWorker([] { story::restoreOriginalCharacter(nullptr); });
    wardrobe::slots().dressPed = nullptr;
    runInWorker([] { becoming::becomeSavedNpc(1); });
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    EXPECT_EQ(notified(std::string(kCopName) + ": the outfit waits: this version can't dress a ped in an outfit yet"), 1);
}

TEST_F(BecomingTest, ACopyTakesThePedsModelAndWhatItWearsAndARefusedChangeSaysSo) {
    animalSteps(true);
    const Entity ped = addPed(kCop);
    const SimPedPiece pieces[] = {{h("tshirts"), kTee, kTee, 0, 1}, {h("hats"), kLoose, 0, 0, 0}};
    sim_setPedPieces(ped, pieces, 2);
    sim_refusePedCreations(1);
    runInWorker([ped] { becoming::becomeCopyOf(ped); });
    EXPECT_EQ(notified(std::string("The game didn't switch to ") + kCopName + " (RiriVode.log)"), 1);
    EXPECT_EQ(notified(std::string("You are now a copy of ") + kCopName +
                       ": Restore Original Character brings you back"),
              0);
    // The entry is there although the model change failed, so Stay Undressed ends before the
    // change is tried, and no dressing follows it.
    EXPECT_EQ(seen.all(), std::vector<std::string>{"undressed off you became a copy of an NPC"});
    // The count of 1 is the keyed tee; kLoose isn't in it.
    EXPECT_EQ(linesWith((std::string("copy npc: ") + kCopName + " (0x000000000C0FFEE1): look -1, 1 pieces").c_str()), 1);

    seen.clear();
    sim_refusePedCreations(0);
    runInWorker([ped] { becoming::becomeCopyOf(ped); });
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    ASSERT_EQ(seen.all().size(), 2u);
    EXPECT_EQ(seen.all()[1], std::string("dress ") + kCopName + " 000000007E570010:00000000,?0BAD0001 as a copy of " + kCopName);
    EXPECT_EQ(notified(std::string("You are now a copy of ") + kCopName + ": Restore Original Character brings you back"),
              1);
    // Two attempts but one animal step: the refused change above didn't get that far.
    ASSERT_EQ(became.size(), 1u);

    sim_removeEntity(ped);
    runInWorker([ped] { becoming::becomeCopyOf(ped); });
    EXPECT_EQ(notified("That ped is gone"), 1);
}

TEST_F(BecomingTest, AnOutfitOfAnotherModelIsWornThroughAJobNamedAfterIt) {
    outfit::Outfit outfit;
    outfit.look = 1;
    // Called outside a worker, because it queues the job itself. The Stay Undressed entry is
    // already there before a frame has run.
    becoming::queueModelOutfitSwitch(kCop, outfit, "outfit 2", "Officer");
    EXPECT_EQ(seen.all(), std::vector<std::string>{"undressed off you changed into an outfit"});
    ASSERT_TRUE(jobs::busy());
    EXPECT_EQ(std::string(jobs::nextName()), "Changing model to Officer");
    for (int frame = 0; frame < 3000 && jobs::busy(); ++frame) sim_runFrames(1);
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    EXPECT_EQ(seen.all().back(), std::string("dress ") + kCopName + " look:1 as outfit 2");

    sim_refusePedCreations(1);
    // A creation refusal is set up too, yet the message is the one about the model, so that check
    // comes before the switch is tried.
    runInWorker([] { becoming::switchModelAndDress(0x00000000000ABCDEULL, outfit::Outfit{}, "x"); });
    EXPECT_EQ(notified("0x00000000000ABCDE is not a ped model in this game build"), 1);
}

}  // namespace
