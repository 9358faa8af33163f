#pragma once
// The Animations pages: the player, the nearest ped or everyone nearby play one of the game's
// scenario animations, picked by group, by a search of the names or at random, and stop it again.
// The game has no native that plays a plain animation, so every animation is a scenario started by
// the scenario task natives.
//
// Owns the catalog in use (the shipped table, or a table a test hands in), the values of the page's
// rows (Play On, Method, Enter Animation), the group the group page shows, the last animation played
// and the pages' ids, for the plug-in's run.
// Uses the nearby lists (game/nearby.h), the entity helpers, the scenario and task natives
// (game/natives/task.h), the menu with its navigation and text entry, translation and util::notify.
// UI script only: the pages' builders and their rows' actions.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/types.h"

namespace menu {
struct Menu;
}

namespace animations {

// One scenario of the catalog: its 32-bit name hash as the scenario natives take it, its group's
// index and its English label.
struct Animation {
    uint32_t id;
    uint8_t group;
    uint8_t zero[3];
    const char* label;
};

// The 19 groups, by index; "Other" is the last.
constexpr int kGroupCount = 19;
constexpr int kAnimalsGroup = 17;
// The English name of a group, "" outside 0..18.
const char* groupName(int group);

// The catalog the pages list, sorted by group.
std::span<const Animation> catalog();
// The pages list this table instead of the shipped one until the next call (an empty one: the shipped
// table again); the table must outlive its use. For tests, which bring a table of their own.
void useCatalog(std::span<const Animation> table);

// Registers the Animations page ("animations"), the group page ("anim_group") and Search Animations
// ("anim_search") with their builders, once; the Animations page's id.
int buildPages();
// Plays the animation on the current targets and remembers it as the last played, even when no
// target is found.
void play(uint32_t id, const std::string& label);
// Ends the animation: on the player, or on every ped within 25 m when Play On points at others.
void stop();
// Plays an animation drawn from the whole catalog, a person's unless 50 draws in a row came from
// Animals, and says which; with an empty catalog it says there is nothing to play.
void randomAnimation();
// Appends one row per animation of the group (-1: every group) whose label or group name holds the
// search, case-blind (an empty search holds every one).
void addAnimationRows(menu::Menu& page, int group, const std::string& search);
// Asks for a search text for the page; Enter keeps it as the page's search and refreshes the page on top.
void promptSearch(int page);
// Who plays: the player's ped, or the nearest human within 25 m, or every one of at most 32 of them,
// nearest first (said when there is none).
std::vector<Entity> targets();

// The rows' values, for the tests: Play On (0 You, 1 Nearest Ped, 2 Everyone Nearby), Method (0 In
// Place, 1 At Your Position), Enter Animation.
int& playOn();
int& method();
bool& enterAnimation();

// Forgets everything this module learned or was handed since load, the shipped table back in use
// (each test starts from it).
void resetState();

}  // namespace animations
