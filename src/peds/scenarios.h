#pragma once
// The NPC Inspector's scenarios: the lines of scenarios.txt in the data folder (read only: nothing
// writes it, and there is no built-in list), then the running addons' scenario lines, each line a
// label, a bar and the scenario's name or 0x number, or a name alone.
//
// Owns the list as last loaded. Uses core's files, text helpers, hash and log, and the addons'
// catalog lines through game/slots.h.
// Runs on the UI script.
#include <cstdint>
#include <string>
#include <vector>

namespace scenarios {

// What the scenario native takes (id) and what the Scenario row shows (label).
struct Scenario {
    std::string label;
    uint32_t id = 0;
};

// A line of the file as a scenario; false for an empty line or a comment.
bool parseLine(const std::string& line, Scenario* out);
// Empties the list and reads it again: at most the file's first 1 MB, each line cut at 1,024 bytes,
// at most 5,000 scenarios in all, with one log line for each cap that applied.
void load();
// The list in file order, the addons' lines after the file's.
const std::vector<Scenario>& list();
// Forgets the list (each test starts from it).
void resetState();

}  // namespace scenarios
