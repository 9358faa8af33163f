#pragma once
// The peds folder's page tree: the Model Changer pages (reached from the Player pages) and the Ped
// Spawner (reached from the main menu's Spawner page) with the catalog pages both share, registered
// once in one order, each with its builder or its rows.
//
// Owns the pages' ids. Uses the menu model and the folder's page modules for their builders.
// UI script only, at start-up; the ids are read by the modules' rows afterwards.
namespace ped_pages {

struct Ids {
    int modelChanger = -1;     // "ped_clothing"
    int modelLimits = -1;      // "ped_model_limits"
    int wearLook = -1;         // "ped_wear_look"
    int chooseModel = -1;      // "model_changer"
    int spawner = -1;          // "ped_spawner"
    int category = -1;         // "ped_category"
    int search = -1;           // "ped_search"
    int storyCharacters = -1;  // "story_characters"
    int animals = -1;          // "ped_animals"
    int animalControls = -1;   // "animal_controls"
    int savedNpcs = -1;        // "saved_npcs"
    int savedNpc = -1;         // "saved_npc"
    int bodyguards = -1;       // "bodyguards"
};

// The wardrobe's Clothing page for peds, which the Ped Spawner and the NPC Inspector link by key once
// the wardrobe has registered it.
constexpr const char* kPedClothingPageKey = "wardrobe_ped";

// The ids handed out so far (-1 before buildPages).
const Ids& ids();
// Registers the pages in their order, sets their builders and fills the pages whose rows are added
// once; the Model Changer page's id, which the Player pages link.
int buildPages();

}  // namespace ped_pages
