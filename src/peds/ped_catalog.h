#pragma once
// The ped catalog's pages, shared by Choose a Model and the Ped Spawner: the category list, the
// Animals page with its groups by class and habitat, a category or group page, Search Peds and the
// model rows that spawn or become a model; and the names the whole program gives ped models.
//
// Owns whether the catalog pages were entered from the Ped Spawner, the category or animal group the
// Category page shows and the Show Rejected Models switch.
// Uses the ped catalog (game/models.h), the menu model, navigation and text entry (ui/), translation,
// the Ped Spawner's queue and the Model Changer's jobs for the rows' actions.
// UI script only.
#include <string>
#include <vector>

#include "core/types.h"
#include "game/models.h"
#include "peds/service.h"
#include "ui/menu.h"

namespace ped_catalog {

// The category list of Choose a Model (spawnMode false) or of the Ped Spawner (true).
void addCatalogRows(menu::Menu& page, bool spawnMode);
// One action row per listed model of the indices: rejected ones only with Show Rejected Models (and
// then unavailable), those the search matches, each key once (the first entry of it).
void addModelRows(menu::Menu& page, const std::vector<int>& indices, const std::string& search);
// Asks for the page's search text; the page on screen is refreshed with what was typed.
void askSearch(int page);
// The entry is one the lower-cased search finds: in its name, its label or its translated name.
bool matchesSearch(const models::Entry& entry, const std::string& lowerNeedle);
void buildCategoryPage(menu::Menu& page);
void buildSearchPage(menu::Menu& page);
void buildAnimalsPage(menu::Menu& page);

// "Animals" or under it ("Animals/...").
bool isAnimalCategory(const std::string& category);
// The n-th piece of the category's name split at "/", counting from 0; "" when there is none.
std::string categoryPart(const std::string& category, int n);
// The entry indices of the animal categories whose part number `part` is the filter (every animal
// with an empty filter), A to Z by label.
std::vector<int> animalIndices(int part, const std::string& filter);
// The label of entry a sorts before that of entry b, bytewise.
bool labelLess(int a, int b);

// The pages were entered from the Ped Spawner.
bool spawnMode();
// Forgets what the pages were last shown (each test starts from it); the pages stay registered.
void resetState();

}  // namespace ped_catalog
