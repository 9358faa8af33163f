// The peds folder's page tree: its pages registered once in their order under their ids, and the
// rows of the pages filled once at registration (the Model Changer's without the Mode while Wear
// Their Look isn't there, the 22 story characters' two rows each).
#include "peds/ped_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peds/story_characters.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;

// Neither test here uses the fixture, so both must hold whether or not another test has already
// built the pages. That works because a second build hands back the first build's Model Changer
// id.
TEST(PedPages, RegisteredOnceInTheirOrder) {
    const int modelChanger = ped_pages::buildPages();
    EXPECT_EQ(ped_pages::buildPages(), modelChanger) << "a second build registers nothing";
    const ped_pages::Ids& ids = ped_pages::ids();
    // Runs in step with keys below: the same index in both lists means the same page.
    const std::vector<int> order = {ids.modelChanger, ids.modelLimits, ids.wearLook,        ids.chooseModel, ids.spawner,
                                    ids.category,     ids.search,      ids.storyCharacters, ids.animals,
                                    ids.animalControls, ids.savedNpcs, ids.savedNpc};
    const std::vector<std::string> keys = {"ped_clothing", "ped_model_limits", "ped_wear_look",
                                           "model_changer", "ped_spawner",     "ped_category",
                                           "ped_search",    "story_characters", "ped_animals",
                                           "animal_controls", "saved_npcs",    "saved_npc"};
    for (size_t i = 0; i < order.size(); ++i) {
        // Ids must run on without a gap from the Model Changer's. The last page, savedNpc, has
        // index 11, so its id has to be modelChanger + 11.
        EXPECT_EQ(order[i], modelChanger + static_cast<int>(i)) << keys[i];
        EXPECT_EQ(menu::pageKey(order[i]), keys[i]);
    }
    EXPECT_EQ(menu::pageAt(ids.modelChanger)->title, "Model Changer");
    EXPECT_EQ(menu::pageAt(ids.chooseModel)->title, "Choose a Model");
    // There is no "Saved NPCs" row here because the page was filled while the savedNpcCount slot
    // was empty. A test that fills the slots before the first build would change this list.
    EXPECT_EQ(PedsTest::labels(*menu::pageAt(ids.modelChanger)),
              (std::vector<std::string>{"Current Model", "Wear Their Look", "Restore Original Character",
                                        "Choose a Model", "Story Characters", "Play as Nearest NPC",
                                        "While You're a Model"}));
    EXPECT_EQ(PedsTest::labels(*menu::pageAt(ids.modelLimits)),
              (std::vector<std::string>{"Story", "Fight Like Your Character", "Copy Flags", "Check"}));
}

TEST(PedPages, EachStoryCharacterCanBeSpawnedOrBecome) {
    ped_pages::buildPages();
    const menu::Menu& page = *menu::pageAt(ped_pages::ids().storyCharacters);
    // Character n, counted from 0, has Spawn at row 2n and Become at 2n + 1. So row 15 is Become
    // for character 7, row 16 Spawn for character 8, and row 43 Become for character 21, the last.
    // It is an ASSERT because the fixed indices below need that many rows.
    ASSERT_EQ(page.rows.size(), 2 * story_characters::kCount);
    EXPECT_EQ(page.rows[0].label, "Spawn Jason");
    EXPECT_EQ(page.rows[1].label, "Become Jason");
    EXPECT_EQ(page.rows[15].label, "Become dj_tipdollaz");
    EXPECT_EQ(page.rows[16].label, "Spawn Character 0x262B0CC1");
    EXPECT_EQ(page.rows[43].label, "Become Character 0x72516FA9");
    for (const menu::Row& row : page.rows) EXPECT_EQ(row.availability, menu::Availability::Experimental) << row.label;
}

}  // namespace
