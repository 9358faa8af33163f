// The Saved NPCs pages as product code over a store of the test's own in the wardrobe's slots: the
// used slots listed with their count and Add More Slots up to 200, one slot's rows, the saves into
// the first free or a given slot from the person faced or the NPC Inspector's ped with every refusal,
// one save at a time, delete, spawn dressed and become; the count kept a second; the rows left out
// while their slots are empty.
#include "peds/saved_npcs_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "peds/npc.h"
#include "peds/ped_pages.h"
#include "peds_support.h"
#include "sim.h"

namespace {

using peds_support::finishJobs;

// The store answers as saved_npcs.ini would, writing only while `writes` is set.
struct SavedNpcsTest : peds_support::AlonePlayerTest {
    // How many slots there are, used or not. Add More Slots raises it.
    int count = 20;
    // The model saved in each used slot, by slot number from 1. A slot with no entry here is
    // empty.
    std::map<int, ModelKey> store;
    bool writes = true;
    // What the pages asked of the save, dress and become slots, in order, so that a test can check
    // the slot number and which ped was passed.
    std::vector<std::string> calls;

    void SetUp() override {
        AlonePlayerTest::SetUp();
        // Registered before the slots are filled, as the other tests of the page tree see it.
        ped_pages::buildPages();
        saved_npcs_pages::resetState();
        npc::resetState();
        // Gives the cop's model the label "Officer", which the job name and the rows without a
        // label of their own show.
        useCatalog("Police|a_m_y_cop_01||name=Officer\n");
        peds::Slots& slots = peds::slots();
        // These lambdas hold the fixture's this pointer, so they must not outlive the test. The
        // base TearDown replaces the slots with empty ones.
        slots.savedNpcCount = [this] { return count; };
        // contains comes first because store[slot] would itself add an entry, and the empty slot
        // would then count as used. 0 means the slot is empty.
        slots.savedNpcModel = [this](int slot) { return store.contains(slot) ? store[slot] : 0; };
        slots.savedNpcLabel = [](int slot) { return util::formatPlain("npc %d", slot); };
        slots.savedNpcSummary = [](int slot) { return util::formatPlain("npc %d: 3 pieces", slot); };
        // "first" is the ped the test added first and "other" is anyone else, so the order of a
        // test's addPed calls matters. At least one must have been made before a save runs. The
        // message is filled in on success and on failure alike, and the result tells which it was.
        slots.saveNpc = [this](const Entity& ped, int slot, std::string* message) {
            calls.push_back(util::formatPlain("save %d %s", slot, ped == added.front() ? "first" : "other"));
            if (!writes) {
                *message = "Couldn't write saved_npcs.ini";
                return false;
            }
            store[slot] = sim_entityModel(ped);
            *message = "Officer in look 2";
            return true;
        };
        // With writes off, erase isn't reached and the slot keeps its model. Otherwise it succeeds
        // only if the slot held something.
        slots.clearSavedNpc = [this](int slot) { return writes && store.erase(slot) == 1; };
        slots.addSavedNpcSlots = [this] { count = std::min(count + 10, 200); };
        slots.dressAsSavedNpc = [this](const Entity& ped, int slot) {
            calls.push_back(util::formatPlain("dress %d %s", slot, sim_entityModel(ped) == cop ? "cop" : "other"));
        };
        slots.becomeSavedNpc = [this](int slot) { calls.push_back(util::formatPlain("become %d", slot)); };
    }
    void TearDown() override {
        // Queued work still uses the slots and the store, so it has to end before the base
        // TearDown empties them.
        finishJobs();
        ped_spawner::deleteAllSpawned();
        saved_npcs_pages::resetState();
        npc::resetState();
        AlonePlayerTest::TearDown();
    }
    // Fills a new page from the store as it is now. The set of rows doesn't follow later changes,
    // so the tests build again after changing the store or the count.
    static menu::Menu built(void (*builder)(menu::Menu&)) {
        menu::Menu page;
        builder(page);
        return page;
    }
    // The pointer leads into the page passed in, so that page must outlive it and not be built
    // again meanwhile. It is null when no row has the label.
    static const menu::Row* row(const menu::Menu& page, const std::string& label) {
        for (const menu::Row& r : page.rows)
            if (r.label == label) return &r;
        return nullptr;
    }
};

TEST_F(SavedNpcsTest, TheUsedSlotsAreListedWithTheCountAndMoreSlotsUpTo200) {
    store = {{1, cop}, {3, cop}};
    menu::Menu page = built(saved_npcs_pages::buildSavedNpcsPage);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Save Person You're Facing", "Save NPC Inspector's Ped", "npc 1",
                                                      "npc 3", "Slots Used", "Add More Slots"}));
    EXPECT_NE(page.rows[0].description.find("into the first free slot of 20."), std::string::npos);
    const menu::Row& third = page.rows[3];
    EXPECT_EQ(third.kind, menu::RowKind::Link);
    EXPECT_EQ(third.targetPage, ped_pages::ids().savedNpc);
    EXPECT_EQ(third.valueText(), "Slot 3");
    EXPECT_EQ(third.description, "npc 3: 3 pieces. Select: spawn them, become them, replace or delete. Right: spawn them now.");
    EXPECT_EQ(third.rightHint, "Spawn");
    // Selecting the row notes its slot as the open one. The slot's own page is then built from
    // that.
    third.action();
    EXPECT_EQ(saved_npcs_pages::openSlot(), 3);
    EXPECT_EQ(row(page, "Slots Used")->valueText(), "2 / 20");
    EXPECT_EQ(row(page, "Add More Slots")->description, "10 more Saved NPC slots (20 now, up to 200).");

    // Up to 200 the row adds ten; at 200 it is gone.
    count = 190;
    page = built(saved_npcs_pages::buildSavedNpcsPage);
    // 190 + 10 reaches the limit of 200 exactly, so the page built next has no such row.
    row(page, "Add More Slots")->action();
    EXPECT_EQ(count, 200);
    page = built(saved_npcs_pages::buildSavedNpcsPage);
    EXPECT_EQ(row(page, "Add More Slots"), nullptr);
    EXPECT_EQ(row(page, "Slots Used")->valueText(), "2 / 200");

    // With no slot used, one "No Saved NPCs" row carries the count in place of Slots Used. Add
    // More Slots is still missing because there are 200 already.
    store.clear();
    page = built(saved_npcs_pages::buildSavedNpcsPage);
    EXPECT_EQ(labels(page),
              (std::vector<std::string>{"Save Person You're Facing", "Save NPC Inspector's Ped", "No Saved NPCs"}));
    EXPECT_EQ(page.rows[2].valueText(), "0 / 200");
}

TEST_F(SavedNpcsTest, ASlotsPageSpawnsBecomesReplacesAndDeletes) {
    store = {{2, cop}};
    // Row 2 is the first after the two save rows, and here it is slot 2's. Its action has to run
    // before the slot page is built, since that page shows the open slot.
    built(saved_npcs_pages::buildSavedNpcsPage).rows[2].action();
    menu::Menu page = built(saved_npcs_pages::buildSavedNpcPage);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Who", "Spawn Them", "Become Them",
                                                      "Replace With Person You're Facing",
                                                      "Replace With NPC Inspector's Ped", "Delete"}));
    EXPECT_EQ(page.rows[0].valueText(), "npc 2");
    EXPECT_EQ(page.rows[0].description, "npc 2: 3 pieces.");

    page.rows[2].action();
    // Read before any frame runs, while the job is still waiting in the queue.
    EXPECT_STREQ(jobs::nextName(), "Changing model to Officer");
    finishJobs();
    EXPECT_EQ(calls, (std::vector<std::string>{"become 2"}));

    // Spawned dressed, without despawning the one before even when Despawn Previous says so.
    ped_spawner::despawnPrevious() = true;
    // The first spawn is finished before the second is asked for, so Despawn Previous would have a
    // ped to delete. Both stay because a spawn with a dressing action deletes nothing.
    page.rows[1].action();
    finishJobs();
    page.rows[1].action();
    finishJobs();
    EXPECT_EQ(ped_spawner::spawnedList().size(), 2u);
    EXPECT_EQ(calls, (std::vector<std::string>{"become 2", "dress 2 cop", "dress 2 cop"}));

    // Each Replace row saves its own ped into this slot: the one faced (nearer than the two spawned),
    // then the Inspector's behind.
    calls.clear();
    // At 2 m this one is nearer than the two spawned 3 m ahead, so it is the person faced. As the
    // first ped added it shows as "first" in the calls, and the Inspector's, 8 m behind, as
    // "other".
    addPed(2, 0);
    npc::select(addPed(8, 180));
    page.rows[3].action();
    finishJobs();
    page.rows[4].action();
    finishJobs();
    EXPECT_EQ(calls, (std::vector<std::string>{"save 2 first", "save 2 other"}));

    writes = false;
    // The failed delete must leave the slot filled, so the same row can be used again once writing
    // works.
    page.rows[5].action();
    EXPECT_EQ(notified("Couldn't write saved_npcs.ini"), 1);
    EXPECT_TRUE(store.contains(2));
    writes = true;
    page.rows[5].action();
    EXPECT_EQ(notified("Deleted saved NPC 2 (npc 2)"), 1);
    EXPECT_FALSE(store.contains(2));
    // The slot stays open after the delete, and its page shrinks to one row saying it is empty.
    page = built(saved_npcs_pages::buildSavedNpcPage);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Slot"}));
    EXPECT_EQ(page.rows[0].valueText(), "2, empty");

    // Spawning and becoming both refuse an empty slot with the same words, hence the count of 2,
    // and neither queues a job.
    saved_npcs_pages::spawnSavedNpc(2);
    saved_npcs_pages::queueBecomeSavedNpc(2);
    EXPECT_EQ(notified("Saved NPC 2 is empty"), 2);
    EXPECT_FALSE(jobs::busy());
}

TEST_F(SavedNpcsTest, ASaveFillsTheFirstFreeSlotOrTheOneGivenOneAtATime) {
    store = {{1, cop}, {3, cop}};
    const Entity faced = addPed(4, 0);
    // Slot 0 asks for the first free slot. With 1 and 3 used that is 2.
    saved_npcs_pages::saveNpc(0, false);
    EXPECT_TRUE(saved_npcs_pages::saving());
    EXPECT_STREQ(jobs::nextName(), "Saving an NPC");
    // Refused although slot 5 is free, because the save before it has been queued and hasn't run
    // yet.
    saved_npcs_pages::saveNpc(5, false);
    EXPECT_EQ(notified("Still saving the last NPC: a moment"), 1);
    finishJobs();
    EXPECT_FALSE(saved_npcs_pages::saving());
    EXPECT_EQ(calls, (std::vector<std::string>{"save 2 first"}));
    EXPECT_EQ(notified("Saved NPC 2: Officer in look 2"), 1);
    EXPECT_EQ(store[2], sim_entityModel(faced));

    // Full: no save from the first row, but a slot can still be replaced.
    count = 3;
    saved_npcs_pages::saveNpc(0, false);
    EXPECT_EQ(notified("All 3 slots are full: open one and replace it, delete one, or Add More Slots"), 1);
    EXPECT_FALSE(jobs::busy());
    // A slot given by number is overwritten even when it is used, so a full store doesn't stop
    // this.
    saved_npcs_pages::saveNpc(3, false);
    finishJobs();
    EXPECT_EQ(calls.back(), "save 3 first");

    // A failed write says so, and the next save may go.
    writes = false;
    saved_npcs_pages::saveNpc(1, false);
    finishJobs();
    EXPECT_EQ(notified("Couldn't write saved_npcs.ini"), 1);
    // The saving mark has to go after a failure too, or later saves would be refused.
    EXPECT_FALSE(saved_npcs_pages::saving());
}

TEST_F(SavedNpcsTest, EachWayToNobodyIsRefusedBeforeAJob) {
    // At 12 m and behind the player, this ped is out of reach of the 10 m search but can still be
    // selected in the Inspector. It is the only ped added, so a save of it shows as "first".
    const Entity behindFar = addPed(12, 180);
    const struct Case {
        const char* what;
        bool fromInspector;
        int selected;  // 0 nobody, 1 the player's own ped, 2 a dead ped, 3 a live one
        const char* refusal;  // null: saved
    } cases[] = {
        {"nobody within 10 m", false, 0, "Nobody within 10 m to save"},
        {"nothing selected", true, 0, "Select a ped in the NPC Inspector first"},
        {"the player selected", true, 1, "Select a ped in the NPC Inspector first"},
        {"a dead ped selected", true, 2, "The NPC Inspector's ped is dead"},
        {"the selection far away is saved", true, 3, nullptr},
    };
    for (const Case& c : cases) {
        // Two cases expect the same refusal, so without this the second would count two of them.
        sim_clearTranscript();
        calls.clear();
        npc::resetState();
        // The cases share one ped, so the one after the dead ped has to bring it back to life.
        sim_setPedDead(behindFar, c.selected == 2);
        if (c.selected == 1) npc::select(sim_playerPed());
        if (c.selected >= 2) npc::select(behindFar);
        saved_npcs_pages::saveNpc(4, c.fromInspector);
        finishJobs();
        if (c.refusal) {
            EXPECT_EQ(notified(c.refusal), 1) << c.what;
            EXPECT_TRUE(calls.empty()) << c.what;
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"save 4 first"})) << c.what;
        }
    }
}

TEST_F(SavedNpcsTest, TheModelChangersCountIsKeptASecondThePagesIsFresh) {
    store = {{1, cop}};
    menu::Menu changer;
    model_changer::fillModelChangerPage(changer);
    const std::vector<std::string> shown = labels(changer);
    const auto at = std::find(shown.begin(), shown.end(), "Saved NPCs");
    ASSERT_NE(at, shown.end());
    EXPECT_EQ(*(at - 1), "Play as Nearest NPC");
    EXPECT_EQ(*(at + 1), "While You're a Model");
    const menu::Row& link = changer.rows[static_cast<size_t>(at - shown.begin())];
    EXPECT_EQ(link.targetPage, ped_pages::ids().savedNpcs);
    EXPECT_NE(link.description.find(" 20 slots (more at the bottom of the page)"), std::string::npos);
    // The first reading counts the store, and that count is kept for a second.
    EXPECT_EQ(link.valueText(), "1 / 20");
    store[2] = cop;
    sim_runFrames(50);
    EXPECT_EQ(link.valueText(), "1 / 20") << "counted less than a second ago";
    // Asking for a fresh count also renews the kept one and starts its second again. So 50 frames
    // later the link still shows 2, though 100 have passed since its first reading, and at 70
    // frames the second is over and it shows 3.
    EXPECT_EQ(saved_npcs_pages::savedNpcsUsed(true), 2) << "the page counts afresh";
    store[3] = cop;
    sim_runFrames(50);
    EXPECT_EQ(link.valueText(), "2 / 20");
    sim_runFrames(20);
    EXPECT_EQ(link.valueText(), "3 / 20");
}

TEST_F(SavedNpcsTest, RowsOverEmptySlotsAreLeftOut) {
    store = {{1, cop}};
    peds::Slots& slots = peds::slots();
    // What stays filled is the count and the model of each slot. The rows that need an emptied
    // slot go, and the label falls back to the model's name in the catalog, "Officer".
    slots.saveNpc = {};
    slots.clearSavedNpc = {};
    slots.becomeSavedNpc = {};
    slots.addSavedNpcSlots = {};
    slots.savedNpcLabel = {};
    slots.savedNpcSummary = {};
    slots.dressAsSavedNpc = {};
    menu::Menu page = built(saved_npcs_pages::buildSavedNpcsPage);
    EXPECT_EQ(labels(page), (std::vector<std::string>{"Officer", "Slots Used"}));
    // rfind from position 0 can match only at the start, so this checks how the description
    // begins.
    EXPECT_EQ(page.rows[0].description.rfind("Officer. Select: ", 0), 0u);
    page.rows[0].action();
    EXPECT_EQ(labels(built(saved_npcs_pages::buildSavedNpcPage)), (std::vector<std::string>{"Who", "Spawn Them"}));
    // Going right on the row spawns at once, without opening the slot's page. With no dressing
    // slot the ped is still made.
    page.rows[0].onRight();
    finishJobs();
    EXPECT_EQ(ped_spawner::spawnedList().size(), 1u) << "spawned as the game makes it";

    // Without a count the store is taken as not there, so the Model Changer gets no link to it.
    slots.savedNpcCount = {};
    menu::Menu changer;
    model_changer::fillModelChangerPage(changer);
    EXPECT_EQ(row(changer, "Saved NPCs"), nullptr) << "no Saved NPCs to link";
}

}  // namespace
