/*
 * Registers a tree of menu pages in one fixed order at start-up and keeps their ids for the rows
 * that link to them. The ids set here come first, then the builders, and last the pages whose rows
 * are added directly, so code that fills a page can already read its neighbours' ids through
 * ids(). The bodyguards id is the exception: it arrives at the very end. A second call to
 * buildPages returns the first call's id and registers nothing.
 */
#include "peds/ped_pages.h"

#include "peds/animals.h"
#include "peds/bodyguards.h"
#include "peds/model_changer.h"
#include "peds/ped_catalog.h"
#include "peds/ped_spawner.h"
#include "peds/saved_looks.h"
#include "peds/saved_npcs_pages.h"
#include "peds/story_characters.h"
#include "ui/menu.h"

namespace {

// Registered once, at start-up: the UI script's alone.
ped_pages::Ids pageIds;

// The page must be registered already, as the result of pageAt is used unchecked. The builder is a
// plain function pointer, so a lambda passed here can't capture anything.
void setBuilder(int page, void (*builder)(menu::Menu&)) { menu::pageAt(page)->builder = builder; }

}  // namespace

namespace ped_pages {

const Ids& ids() { return pageIds; }

// The pages of the Saved Character Looks register with the module that fills them, after these and
// before the Model Changer's rows that link them.
int buildPages() {
    if (pageIds.modelChanger >= 0) return pageIds.modelChanger;
    pageIds.modelChanger = menu::newPage("Model Changer", "ped_clothing");
    pageIds.modelLimits = menu::newPage("While You're a Model", "ped_model_limits");
    pageIds.wearLook = menu::newPage("Wear Their Look", "ped_wear_look");
    pageIds.chooseModel = menu::newPage("Choose a Model", "model_changer");
    pageIds.spawner = menu::newPage("Ped Spawner", "ped_spawner");
    pageIds.category = menu::newPage("Category", "ped_category");
    pageIds.search = menu::newPage("Search Peds", "ped_search");
    pageIds.storyCharacters = menu::newPage("Story Characters", "story_characters");
    pageIds.animals = menu::newPage("Animals", "ped_animals");
    pageIds.animalControls = menu::newPage("Animal Controls", "animal_controls");
    pageIds.savedNpcs = menu::newPage("Saved NPCs", "saved_npcs");
    pageIds.savedNpc = menu::newPage("Saved NPC", "saved_npc");
    setBuilder(pageIds.wearLook, model_changer::buildWearLookPage);
    setBuilder(pageIds.chooseModel, [](menu::Menu& page) { ped_catalog::addCatalogRows(page, false); });
    setBuilder(pageIds.spawner, ped_spawner::buildSpawnerPage);
    setBuilder(pageIds.category, ped_catalog::buildCategoryPage);
    setBuilder(pageIds.search, ped_catalog::buildSearchPage);
    setBuilder(pageIds.animals, ped_catalog::buildAnimalsPage);
    setBuilder(pageIds.animalControls, [](menu::Menu& page) { animals::addRows(page); });
    setBuilder(pageIds.savedNpcs, saved_npcs_pages::buildSavedNpcsPage);
    setBuilder(pageIds.savedNpc, saved_npcs_pages::buildSavedNpcPage);
    // Must come before fillModelChangerPage: the link row takes the list page's id as it stands
    // when the row is added, and that id is -1 until this call.
    saved_looks::registerPages();
    model_changer::fillModelChangerPage(*menu::pageAt(pageIds.modelChanger));
    model_changer::fillModelLimitsPage(*menu::pageAt(pageIds.modelLimits));
    story_characters::fillPage(*menu::pageAt(pageIds.storyCharacters));
    // While the pages above are being filled, ids().bodyguards still reads -1.
    pageIds.bodyguards = bodyguards::buildPages();
    return pageIds.modelChanger;
}

}  // namespace ped_pages
