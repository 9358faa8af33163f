/*
 * Tests saved outfits on the chosen ped: wearing, saving, deleting and listing them, and copying
 * clothes between the ped and the player. A pick is read from outfits.ini and then refused or
 * queued as a job. Dressing ends in the dressPed slot, where the fixture puts a recorder, so most
 * tests run the jobs and read what was recorded, while a pick for another model swaps the ped and
 * is checked on the new one. The file, the job queue and the slots outlive a test, so the fixture
 * clears them.
 */
#include "wardrobe/ped_outfits.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/jobs.h"
#include "game/slots.h"
#include "game/story.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/story_outfits.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// A slot line starts with the model as 16 hex digits, so 0x1001 is written "0x0000000000001001|"
// with the outfit after the bar.
constexpr ModelKey kModel = 0x1001;
constexpr ModelKey kOtherModel = 0x2002;
constexpr uint32_t kLoose = 0x0BAD0001;

struct PedOutfitsTest : WardrobeTest {
    Entity chosen;
    // What the recorder and the fixture's other hooks saw, in order. Tests clear it between steps
    // so that each check covers one step.
    Seen seen;
    // INVALID_HANDLE_VALUE means no file is held. Whoever closes the handle early must set this
    // back, or TearDown closes it a second time.
    HANDLE held = INVALID_HANDLE_VALUE;

    void SetUp() override {
        WardrobeTest::SetUp();
        jobs::resetState();
        story_outfits::resetState();
        // Each test starts without saved outfits, so a slot that no putFile line or save filled
        // reads as empty.
        DeleteFileW(outfits_file::outfitsPath().c_str());
        chosen = addPed(kModel);
        wardrobe::Slots& slots = wardrobe::slots();
        ped_clothing::resetState();
        ped_clothing::dressThisPed(chosen);
        seen = Seen{};
        // Takes the place of the real dressing: it writes down who is dressed in what and answers
        // true, and puts nothing on the ped. "(chosen)" is decided when the job runs, by comparing
        // with chosen as it is then.
        slots.dressPed = [this](const Entity& ped, const std::string& name, const outfit::Outfit& outfit,
                                const std::string& label) {
            seen.push("dress " + name + " in " + label + ": " + outfit::outfitText(outfit) +
                            (ped == chosen ? " (chosen)" : ""));
            return true;
        };
    }
    void TearDown() override {
        // Has to come before the file is deleted below: the handle doesn't share deletion, so the
        // delete would fail and the outfits would reach the next test.
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        jobs::resetState();
        ped_clothing::resetState();
        game::slots() = game::Slots{};
        peds::slots() = peds::Slots{};
        sim_removeEntity(chosen);
        DeleteFileW(outfits_file::outfitsPath().c_str());
        WardrobeTest::TearDown();
    }
    // An ASSERT in a helper ends only the helper. The test goes on after a failed write, though it
    // is marked as failed.
    static void putFile(const std::string& text) { ASSERT_TRUE(util::writeFile(outfits_file::outfitsPath(), text)); }
    // Loads the file anew on each call, so it shows what is on disk. A missing slot and an empty
    // one both give an empty string.
    static std::string slotValue(int slot) {
        return outfits_file::loadOutfits().get("slot." + std::to_string(slot), "");
    }
    // Held open by a program that shares it for reading only: it reads, but nothing replaces it.
    void holdReadOnly() {
        held = CreateFileW(outfits_file::outfitsPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    // Counts exact matches over all notifications, adding 1 for each true comparison, so a message
    // told twice shows up as 2.
    static int notified(const std::string& text) {
        int count = 0;
        for (int i = 0; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
        return count;
    }
    static int notifiedStarting(const std::string& text) {
        int count = 0;
        for (int i = 0; i < sim_notificationCount(); ++i) count += std::string(sim_notification(i)).starts_with(text);
        return count;
    }
    // Ends when the queue is idle or after 600 frames, so a stuck job can't hang the test and
    // shows up in the checks that follow.
    static void runJobs() {
        for (int frame = 0; frame < 600 && jobs::busy(); ++frame) sim_runFrames(1);
    }
    // The final 1 makes the tee a piece with a key of its own, which can be saved and copied.
    // kLoose is given 0 there and can't be saved by itself.
    static void wearKeyedTee(const Entity& ped) {
        const SimPedPiece tee{h("tshirts"), kTee, 0, 0, 1};
        sim_setPedPieces(ped, &tee, 1);
    }
};

TEST_F(PedOutfitsTest, JasonLuciaAndGuardsAreRefusedAnotherModelBeforeAnythingChanges) {
    putFile("slot.1=0x0000000000001001|look:1\nslot.2=0x0000000000002002|look:2\n");
    const Entity lucia = addPed(0x1C1A);
    sim_setStoryPed(kLucia, lucia);
    // 0x1001 + 7 is 0x1008, so slot 2's model 0x2002 is foreign to the guard as it is to Lucia.
    const Entity guard = addPed(kModel + 7);
    game::slots().isGuard = [guard](const Entity& ped) { return ped == guard; };
    for (const Entity refused : {lucia, guard}) {
        jobs::resetState();
        seen.clear();
        sim_clearTranscript();
        // A pick already waiting on the chosen ped of the slot's model.
        ped_outfits::wearOutfitSlot(1);
        // Cleared again, so anything recorded while the first pick was queued isn't blamed on the
        // pick that is refused.
        seen.clear();
        const Entity waiting = chosen;
        // The fixture's ped changes along with the target, because the recorder compares with
        // chosen. The first ped is kept in waiting and put back before the jobs run.
        chosen = refused;
        ped_clothing::dressThisPed(chosen);
        const std::string name = story_wardrobe::pedName(refused);
        ped_outfits::wearOutfitSlot(2);
        EXPECT_EQ(notified(name + " can't be swapped for another model: pick an outfit of its own model"), 1) << name;
        EXPECT_EQ(notified("Changing into outfit 2..."), 0) << name;
        EXPECT_TRUE(seen.all().empty()) << name << ": " << (seen.all().empty() ? "" : seen.all()[0]);
        // The waiting pick may still be queued or already be running, so both are counted. One in
        // total means the refused pick neither added a job nor removed the one before it.
        EXPECT_EQ(jobs::queuedCount() + (std::string(jobs::runningName()).empty() ? 0 : 1), 1u) << name;
        // Must be put back before runJobs, or the recorder would leave out "(chosen)" when the
        // waiting pick runs.
        chosen = waiting;
        ped_clothing::dressThisPed(chosen);
        runJobs();
        ASSERT_EQ(seen.all().size(), 1u) << name;
        // The earlier pick is still worn: a refused pick doesn't count as the newest, so it can't
        // cancel the one waiting.
        EXPECT_EQ(seen.all()[0], "dress " + story_wardrobe::pedName(chosen) + " in outfit 1: look:1 (chosen)") << name;
    }
    // Made with addPed and not held by the fixture, so the test removes them itself.
    sim_removeEntity(lucia);
    sim_removeEntity(guard);
}

TEST_F(PedOutfitsTest, OnlyTheNewestPickTheQueueTookIsWorn) {
    putFile("slot.1=0x0000000000001001|look:1\nslot.2=0x0000000000001001|look:2\n");
    // Staying undressed is kept both as the target's switch and in the ped's record. Both are set
    // so that the test sees the pick clear both.
    ped_clothing::targetStayUndressed() = true;
    dress_records::pedDressRecord(chosen).stayUndressed = 1;
    ped_outfits::wearOutfitSlot(1);
    // The chosen ped's Stay Undressed goes off without a word.
    EXPECT_FALSE(ped_clothing::targetStayUndressed());
    EXPECT_EQ(dress_records::pedDressRecord(chosen).stayUndressed, 0);
    // Picked before any frame has run, so the first job is still waiting. It was told as usual,
    // but when its turn comes it finds a newer pick and dresses nobody.
    ped_outfits::wearOutfitSlot(2);
    runJobs();
    const std::string name = story_wardrobe::pedName(chosen);
    EXPECT_EQ(seen.all(), (std::vector<std::string>{"dress " + name + " in outfit 2: look:2 (chosen)"}));
    EXPECT_EQ(notified("Changing into outfit 1..."), 1);

    // A full queue refuses the newer pick, and the one waiting still runs.
    seen.clear();
    ped_outfits::wearOutfitSlot(1);
    // Fills the queue until it refuses a job, which is the only way out of this loop.
    while (jobs::queue("filler", [] {})) {
    }
    ped_outfits::wearOutfitSlot(2);
    runJobs();
    ASSERT_EQ(seen.all().size(), 1u);
    // Slot 1 is worn although slot 2 was picked later. A pick becomes the newest only once the
    // queue has taken it, otherwise neither would be worn.
    EXPECT_EQ(seen.all()[0], "dress " + name + " in outfit 1: look:1 (chosen)");
}

TEST_F(PedOutfitsTest, AnEmptySlotQueuesNothing) {
    // A model with nothing after the bar counts as an empty slot, even though the line is in the
    // file.
    putFile("slot.1=0x0000000000001001|\n");
    ped_outfits::wearOutfitSlot(1);
    EXPECT_EQ(notified("Outfit 1 is empty"), 1);
    EXPECT_EQ(notified("Changing into outfit 1..."), 0);
    EXPECT_FALSE(jobs::busy());
    EXPECT_TRUE(seen.all().empty());
}

TEST_F(PedOutfitsTest, AChosenPedOfAnotherModelIsSwappedWhereItStandsForOneOfThatModelInTheOutfit) {
    knowPiece(kHat, "hats");
    sim_addModel(kOtherModel, SIM_PED, 0, 3);
    // The new model starts with no pieces of its own, so a hat found on the ped later must come
    // from the outfit.
    sim_setModelPieces(kOtherModel, nullptr, 0);
    outfit::Outfit hat;
    hat.pieces = {outfit::OutfitPiece{kHat, 0, -1}};
    putFile("slot.2=0x0000000000002002|" + outfit::outfitText(hat) + "\n");
    const Vec3 at{12, -30, 4, 0};
    sim_setEntityPosition(chosen, &at);
    sim_setEntityHeading(chosen, 1.25f);
    ped_clothing::targetStayUndressed() = true;
    Entity selected;
    // The swap hands the new ped over through this slot, and the test has no other way to learn
    // which entity it is. The lambda writes to a local, and TearDown empties the slot.
    peds::slots().selectPed = [&selected](const Entity& ped) { selected = ped; };
    const Entity old = chosen;

    ped_outfits::wearOutfitSlot(2);
    EXPECT_FALSE(ped_clothing::targetStayUndressed());
    EXPECT_EQ(notified("Changing into outfit 2..."), 1);
    ASSERT_STREQ(jobs::nextName(), "Changing model to 0x0000000000002002");
    runJobs();
    // An entity that no longer exists has model 0, so this shows that the old ped was removed and
    // not left beside the new one.
    EXPECT_EQ(sim_entityModel(old), 0u) << "the old ped is gone";
    ASSERT_EQ(sim_entityModel(selected), kOtherModel);
    // The clothing target has to follow the swap, or the next operation would go to the ped that
    // was removed.
    EXPECT_TRUE(ped_clothing::targetPed() == selected);
    Vec3 now{};
    sim_entityPosition(selected, &now);
    // Position and heading are compared within 0.01, and only x and y of the position, so a change
    // in height doesn't fail the test.
    EXPECT_NEAR(now.x, at.x, 0.01f);
    EXPECT_NEAR(now.y, at.y, 0.01f);
    EXPECT_NEAR(sim_entityHeading(selected), 1.25f, 0.01f);
    // The recorder in dressPed puts nothing on, so the hat came on in the model change itself.
    EXPECT_EQ(itemsOn(selected), (std::vector<uint32_t>{kHat}));
    EXPECT_EQ(linesWith("wardrobe: swapped 0x0000000000001001 for 0x0000000000002002 for outfit 2"), 1);
    // The fixture only knows the old ped, so the new one is removed here, before its model goes.
    sim_removeEntity(selected);
    sim_removeModel(kOtherModel);
}

// As another model the player can go back to the story character in one of their saved outfits; only
// the player's own Outfits page offers it, and only while away.
TEST_F(PedOutfitsTest, AwayFromTheStoryCharacterThePlayersPageOffersTheirSavedOutfits) {
    // The saved state is removed both on disk and in memory, so the player starts out as the story
    // character whatever ran before.
    DeleteFileW(story::runtimeStatePath().c_str());
    story::forgetRuntimeState();
    // With 2 the page offers Lucia's outfits, so jason_2 in the file below must not appear.
    story_wardrobe::fixedCharacter() = 2;
    putFile("slot.1=0x0000000000001001|look:1\nlucia_1=F31883A7,7E570030\nlucia_3=F31883A7\njason_2=7E570010\n");
    const auto storyRows = [] {
        menu::Menu page;
        ped_outfits::buildPedOutfitsPage(page);
        std::vector<std::string> rows;
        for (const menu::Row& row : page.rows)
            if (row.label.find(" Outfit ") != std::string::npos) rows.push_back(row.label + ": " + row.description);
        return rows;
    };
    ped_clothing::setTargetMode(ped_clothing::kPlayer);
    EXPECT_TRUE(storyRows().empty()) << "the player is the story character";

    // Kept from before the model change, to check at the end that the player gets the very same
    // ped back.
    const Entity original = sim_playerPed();
    sim_addModel(kOtherModel, SIM_PED, 0, 3);
    ASSERT_GT(runInWorker([] { story::changeModel(kOtherModel); }), 0);
    ASSERT_TRUE(story::isAwayFromStoryCharacter());
    ped_clothing::setTargetMode(ped_clothing::kPlayer);
    menu::Menu page;
    ped_outfits::buildPedOutfitsPage(page);
    std::vector<std::string> labels;
    for (const menu::Row& row : page.rows) labels.push_back(row.label);
    // The usual 19 rows, which are Original Look, 15 slots and three closing rows, plus Lucia's
    // two. Hers come after slot 15, at 16 and 17, and lucia_2 gets no row because the file has
    // none.
    ASSERT_EQ(labels.size(), 21u);
    EXPECT_EQ(labels[15], "Outfit 15");
    EXPECT_EQ(labels[16], "Lucia Outfit 1");
    EXPECT_EQ(labels[17], "Lucia Outfit 3");
    EXPECT_EQ(labels[18], "Save Current As...");
    EXPECT_EQ(page.rows[16].description, "Back to Lucia, in their saved outfit 1.");
    EXPECT_EQ(page.rows[17].description, "Back to Lucia, in their saved outfit 3.");
    for (const int mode : {ped_clothing::kChosenPed, ped_clothing::kStoryCharacter}) {
        ped_clothing::setTargetMode(mode);
        // Gives this mode a ped that is there, so the missing rows are due to the mode and not to
        // an absent target.
        if (mode == ped_clothing::kStoryCharacter) sim_setStoryPed(kLucia, original);
        EXPECT_TRUE(storyRows().empty()) << "mode " << mode;
    }
    sim_setStoryPed(kLucia, Entity{});

    // The row goes back first, then asks for the outfit it was built with.
    ped_clothing::setTargetMode(ped_clothing::kPlayer);
    // Run from the page built earlier, after the mode was changed and set back: the row carries
    // its own outfit number and doesn't work it out from the page.
    page.rows[17].action();
    ASSERT_STREQ(jobs::nextName(), "Restoring your character");
    runJobs();
    EXPECT_TRUE(sim_playerPed() == original);
    // Told after the way back was run, which shows that outfit 3 was asked for as a follow-up and
    // not lost with the model change.
    EXPECT_EQ(notified("Changing into outfit 3..."), 1);
    jobs::resetState();
    // Done again at the end so that the next test doesn't start with a player who is away from the
    // story character.
    DeleteFileW(story::runtimeStatePath().c_str());
    story::forgetRuntimeState();
    sim_removeModel(kOtherModel);
}

TEST_F(PedOutfitsTest, SavingAndDeletingAreToldOnlyWhenTheFileWasWritten) {
    wearKeyedTee(chosen);
    ped_outfits::saveTargetOutfit(1);
    // rfind with position 0 tests only the start of the text, so this checks the model and leaves
    // the outfit after the bar open.
    EXPECT_EQ(slotValue(1).rfind("0x0000000000001001|", 0), 0u) << slotValue(1);
    EXPECT_EQ(notifiedStarting("Saved outfit 1: 0x0000000000001001: "), 1);
    EXPECT_EQ(linesWith("wardrobe: saved outfit 1: "), 1);

    // From here the file can be read but not replaced, so saving and deleting get as far as the
    // write and fail there. Slot 1, saved before, is what the delete must keep.
    holdReadOnly();
    ped_outfits::saveTargetOutfit(2);
    EXPECT_EQ(notified("Couldn't write outfits.ini: outfit 2 wasn't saved"), 1);
    EXPECT_EQ(notifiedStarting("Saved outfit 2"), 0);
    EXPECT_EQ(linesWith("wardrobe: saved outfit 2: "), 0);
    EXPECT_FALSE(ped_outfits::deleteOutfitSlot(1));
    EXPECT_EQ(notified("Couldn't write outfits.ini: outfit 1 is kept"), 1);
    EXPECT_EQ(notified("Outfit 1 deleted"), 0);
    CloseHandle(held);
    // Set back so that TearDown doesn't close the same handle again.
    held = INVALID_HANDLE_VALUE;

    EXPECT_TRUE(ped_outfits::deleteOutfitSlot(1));
    EXPECT_EQ(notified("Outfit 1 deleted"), 1);
    // Read back from disk, so this checks the delete itself and not just its message.
    EXPECT_EQ(slotValue(1), "");
}

TEST_F(PedOutfitsTest, NothingToSaveIsRefusedAndTheSlotKeepsWhatItHeld) {
    putFile("slot.1=0x0000000000001001|look:3\n");
    const std::string name = story_wardrobe::pedName(chosen);
    struct Case {
        std::vector<SimPedPiece> pieces;
        std::string message;
    };
    // Two ways to have nothing to save: no pieces at all, and one piece without a key of its own,
    // for which the message says how to make the clothes saveable.
    const Case cases[] = {
        {{}, name + " isn't wearing anything to save"},
        {{{h("hats"), kLoose, 0, 0, 0}},
         name + "'s own clothes can't be saved piece by piece: put on the look it wears in Character Looks first, "
                "then save"},
    };
    for (const Case& c : cases) {
        sim_setPedPieces(chosen, c.pieces.data(), static_cast<int>(c.pieces.size()));
        std::string message;
        EXPECT_FALSE(ped_outfits::saveOutfitOfPed(chosen, 1, &message));
        // The reason comes back through the parameter, so the caller can decide how to tell it.
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(slotValue(1), "0x0000000000001001|look:3");
    }
}

TEST_F(PedOutfitsTest, ThePagesListTheSlotsAndTellAnEmptyTargetOrList) {
    putFile("slot.2=0x0000000000001001|look:1\nslot.3=0x0000000000002002|look:2\n");
    menu::Menu outfits;
    ped_outfits::buildPedOutfitsPage(outfits);
    // Original Look, 15 slots and three closing rows. Slot n stands at row n, which is why rows 2
    // and 3 are the two slots filled above.
    ASSERT_EQ(outfits.rows.size(), 19u);
    EXPECT_EQ(outfits.rows[0].label, "Original Look");
    EXPECT_EQ(outfits.rows[1].valueText(), "empty");
    // The outfit is a look with no pieces beside it, hence "0 more". Slot 3 holds another model,
    // so its text announces the swap instead.
    EXPECT_EQ(outfits.rows[2].description, "0x0000000000001001: look 1 and 0 more. Change into this saved outfit.");
    EXPECT_EQ(outfits.rows[3].description,
              "0x0000000000002002: look 2 and 0 more. This ped is swapped for 0x0000000000002002 where it stands, in "
              "this outfit.");
    EXPECT_EQ(outfits.rows[16].label, "Save Current As...");
    EXPECT_EQ(outfits.rows[17].label, "Delete an Outfit...");
    EXPECT_EQ(outfits.rows[18].label, "Add More Slots");

    menu::Menu deleting;
    ped_outfits::buildOutfitDeletePage(deleting);
    // Only filled slots are listed, so row 0 is slot 2 here and a row's place doesn't give its
    // slot number.
    ASSERT_EQ(deleting.rows.size(), 2u);
    EXPECT_EQ(deleting.rows[0].label, "Delete Outfit 2");

    // The delete page reads the file each time it is built. Without the file it shows a single row
    // with a count of 0 and not an empty page.
    DeleteFileW(outfits_file::outfitsPath().c_str());
    menu::Menu none;
    ped_outfits::buildOutfitDeletePage(none);
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0].label, "Outfits");
    EXPECT_EQ(none.rows[0].valueText(), "0");

    // With the target gone the whole page shrinks to one Ped row, so no slot can be picked for a
    // ped that isn't there.
    sim_removeEntity(chosen);
    menu::Menu gone;
    ped_outfits::buildPedOutfitsPage(gone);
    ASSERT_EQ(gone.rows.size(), 1u);
    EXPECT_EQ(gone.rows[0].label, "Ped");
    EXPECT_EQ(gone.rows[0].description, "No ped selected.");
    EXPECT_EQ(gone.rows[0].valueText(), "none");
}

}  // namespace

namespace {

TEST_F(PedOutfitsTest, TheCopiesDressTheTargetLikeThePlayerAndThePlayerLikeTheTarget) {
    const Entity player = sim_playerPed();
    ASSERT_FALSE(player == Entity{});
    // Both start bare, so each copy has nothing to take and must say so, naming the one whose
    // clothes were asked for, without queuing a job.
    sim_setPedPieces(player, nullptr, 0);
    sim_setPedPieces(chosen, nullptr, 0);
    const std::string name = story_wardrobe::pedName(chosen);
    const std::string playerName = story_wardrobe::pedName(player);

    ped_outfits::dressTargetLikeMe();
    EXPECT_EQ(notified("You aren't wearing anything to copy"), 1);
    ped_outfits::dressMeLikeTarget();
    EXPECT_EQ(notified(name + " isn't wearing anything to copy"), 1);
    EXPECT_FALSE(jobs::busy());
    EXPECT_TRUE(seen.all().empty());

    wearKeyedTee(player);
    ped_outfits::dressTargetLikeMe();
    // The job is named after the one who gets dressed, not the one copied from. That tells the two
    // directions apart before anything runs.
    ASSERT_STREQ(jobs::nextName(), ("Dressing " + name).c_str());
    runJobs();
    ASSERT_EQ(seen.all().size(), 1u);
    EXPECT_TRUE(seen.all()[0].starts_with("dress " + name + " in your clothes: ")) << seen.all()[0];
    EXPECT_TRUE(seen.all()[0].ends_with(" (chosen)")) << seen.all()[0];

    seen.clear();
    // The player is bare again and only the ped has the tee, so what is copied now can only come
    // from the ped.
    sim_setPedPieces(player, nullptr, 0);
    wearKeyedTee(chosen);
    ped_outfits::dressMeLikeTarget();
    ASSERT_STREQ(jobs::nextName(), ("Dressing " + playerName).c_str());
    runJobs();
    // Dressing the player records one entry more than dressing the ped: staying undressed is
    // switched off first, and then the clothes go on.
    ASSERT_EQ(seen.all().size(), 2u);
    EXPECT_EQ(seen.all()[0], "undressed off you put something on");
    EXPECT_TRUE(seen.all()[1].starts_with("dress " + playerName + " in " + name + "'s clothes: ")) << seen.all()[1];

    // Jason and Lucia dress from their wardrobe.
    seen.clear();
    // Makes the player's own ped the story character. The ped still has clothes to copy, so the
    // refusal is about who the player is.
    sim_setStoryPed(kLucia, player);
    ped_outfits::dressMeLikeTarget();
    EXPECT_EQ(notified("Jason and Lucia dress from their wardrobe: become a model in Model Changer first"), 1);
    EXPECT_FALSE(jobs::busy());
    EXPECT_TRUE(seen.all().empty());
    // The story ped is cleared, so the player's ped isn't taken for Lucia in the tests after this
    // one.
    sim_setStoryPed(kLucia, Entity{});
}

}  // namespace
