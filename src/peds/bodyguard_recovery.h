#pragma once
// The bodyguards after a reload of the plug-in: the list of guards kept in state.ini (key
// "bodyguards", each ped "%016llX:%016llX", comma-joined, with the run of the game that made them
// under "bodyguards_session"), written after every change of who is in the list, and read back once
// the new copy has a player ped. Only live, non-player, non-story peds of this same run are taken
// back; nothing the file names is ever deleted on its word.
//
// Owns nothing beyond the two keys of state.ini.
// Uses bodyguards.h for the list and the combat setup, story's runtime state file, util::sessionId,
// the ped catalog's names and util::log.
// Runs on the UI script (tick's take-back, the rows and the fight step) and in the hire job on the
// worker script, which never run at the same time.
#include <string>
#include <vector>

#include "core/types.h"
#include "peds/bodyguards.h"

namespace bodyguard_recovery {

// state.ini's keys.
constexpr const char* kKey = "bodyguards";
constexpr const char* kSessionKey = "bodyguards_session";

// A piece of the key as read: the ped it names, or why it names none.
struct Piece {
    std::string text;
    Entity ped;
    const char* refusal = nullptr;
};
// The pieces of the key's value in order; a piece that isn't two 16-digit hexadecimal words joined by
// ":" or names a ped an earlier piece named is refused. The empty value has none.
std::vector<Piece> parseGuardList(const std::string& value);
// The key's value for the guards, down ones included, in list order.
std::string guardListText(const std::vector<bodyguards::Guard>& guards);

// Writes both keys for the next copy, and asks the open page to refresh.
void saveState();
// Takes back as guards the peds the key names that this run of the game still has, live and neither
// the player nor a story character, each with the combat setup again; logs every piece it skips and
// writes the keys afresh.
void takeBackAfterReload();

}  // namespace bodyguard_recovery
