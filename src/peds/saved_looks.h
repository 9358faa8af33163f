#pragma once
// Saved Character Looks: the looks the player starred (a model and one of its own looks), kept in
// saved_character_looks.ini; starring and taking a star off, the Model Changer's link, the list page
// and one look's page, from where the look is spawned on a new ped or become.
//
// Owns the list (file order, at most kMostLooks, no two alike), the file's other lines that the list
// doesn't hold (kept to be written back), whether the file was read, and the look the Saved Look page
// shows.
// Uses the settings store, the peds slots (a look put on a ped, by the wardrobe), the Ped Spawner's
// queue, the Model Changer's look change, the catalog's names, the menu, its navigation and
// notifications.
// Runs on the UI script (rows, the star); the spawned ped's look goes on in the spawn job.
#include <string>
#include <vector>

#include "core/types.h"
#include "ui/menu.h"

namespace saved_looks {

constexpr int kMostLooks = 150;

struct SavedLook {
    ModelKey key = 0;
    int look = -1;
};

std::wstring savedLooksPath();
// Reads the file, once per run (again only while it was there but couldn't be read).
void loadSavedLooks();
// The list, read first when it wasn't.
const std::vector<SavedLook>& savedLooks();
bool isLookSaved(ModelKey key, int look);
// Stars the look, or takes its star off when it has one; the list changes only once the file took it.
void toggleSavedLook(ModelKey key, int look);
// Writes the list, then the file's lines the list doesn't hold; false when the file wasn't written.
bool writeSavedLooks(const std::vector<SavedLook>& list);
// Spawns the model in front of the player and puts the look on the new ped.
void spawnSavedLook(SavedLook look);

// Registers the two pages; their ids.
void registerPages();
// The Model Changer's link, with the count of starred looks.
void addModelChangerLink(menu::Menu& page);
void buildSavedLooksPage(menu::Menu& page);
void buildSavedLookPage(menu::Menu& page);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace saved_looks
