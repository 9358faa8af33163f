#pragma once
// The Story Characters page: the game's 22 persistent story characters, each spawned next to the
// player or become (the Model Changer's Mode says how), while the game has the character loaded.
//
// Owns the characters' table.
// Uses the game's story character natives, the Model Changer's wearOrBecome, jobs::queue, translation
// and util::notify.
// Runs on the UI script (the rows) and in worker jobs (finding the ped waits for the game).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/types.h"
#include "ui/menu.h"

namespace story_characters {

struct Character {
    uint32_t id = 0;
    const char* name = nullptr;  // null: the game's character has no name here
};

// The characters in the page's order.
constexpr size_t kCount = 22;
const Character& character(size_t row);
// The character's name as shown: its translated name, else "Character 0x%08X".
std::string name(size_t row);
// Inside a job: the character's ped, asked of the game and waited for (about 3 s); null when the game
// won't hand it out now.
Entity pedOf(uint32_t id);
// The jobs "Spawning %s" (the ped moved 2.5 m in front of the player) and "Becoming %s".
void queueSpawn(uint32_t id, const std::string& name);
void queueBecome(uint32_t id, const std::string& name);
// The page's rows, added once.
void fillPage(menu::Menu& page);

}  // namespace story_characters
