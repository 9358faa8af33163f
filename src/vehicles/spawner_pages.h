#pragma once
// The Vehicle Spawner pages: the Spawner page with the spawn options, one link per catalog category,
// the Category page, Search Vehicles, the Versions page of one model, Spawn by Model Name, Add Current
// Vehicle to List (which appends the vehicle the player sits in to vehicles_captured.txt, so that it
// comes back under Captured), Delete All Spawned, and cycling the game's presets on the player's
// vehicle (Next Preset and Previous Preset).
//
// Owns the four pages' ids, the category and model the Category and Versions pages show, the Show
// Rejected Models switch, the preset position text and the capture waiting for its name.
// Uses the menu model and text entry (ui/), the catalogs (game/models.h), the spawn queue and its
// options (vehicles/spawn.h), presets, the models' kits (vehicles/modshop_parts.h), the No Trackers
// and No Key Needed switches, the entity helpers, jobs::queue, util::log and util::notify.
// Runs on the UI script (page builders and row actions); the preset job on the worker script.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/models.h"
#include "ui/menu.h"
#include "vehicles/presets.h"

namespace spawner_pages {

// Registers the Spawner, Category, Search Vehicles and Versions pages; the Spawner page's id, for the
// Spawner hub to link. Called once, by the main menu builder.
int buildSpawnerPages();
// Appends one spawn row per listed catalog entry that passes Show Rejected Models and the search,
// each version of a model once; Right on a row opens that model's Versions page.
void addModelRows(menu::Menu& page, const std::vector<int>& entries, const std::string& search);
// An entry's category, model name, key and check state, for its row's description.
std::string modelInfoText(const models::Entry& entry);
// The translation key of a version: the model name and its preset (or presets); "" without any.
std::string variantKeyText(const models::Entry& entry, const presets::Variant& variant);
// A version's name as shown: its translation, else the name.
std::string variantLabel(const models::Entry& entry, const presets::Variant& variant, const std::string& name);
// Asks for the page's search text; the page is refreshed with what was typed.
void promptSearch(int page);
// Add Current Vehicle to List: reads the player's vehicle and asks for the name to keep it under.
void captureCurrent();
// The name prompt's answer: appends the capture to vehicles_captured.txt and reloads the catalogs.
void appendCaptured(const std::string& typedName);
// Puts the next (+1) or previous (-1) of the game's presets for it on the player's vehicle.
void cyclePreset(int step);
// The last "%d of %d" preset cycling put on a vehicle; "" at start and after a vehicle without presets.
const std::string& presetPositionText();
// Forgets everything this module learned or was handed since load (each test starts from it); the
// pages stay registered.
void resetSpawnerPagesState();

}  // namespace spawner_pages
