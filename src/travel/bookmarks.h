#pragma once
// Where the player goes from the Teleport page, and the way back: the undo list of the last ten
// places a far move took the player from, the user's saved places in bookmarks.txt, Teleport to
// Waypoint, Undo Last Teleport, Go to Coordinates, and the two hotkeys that teleport to the waypoint
// and undo with the menu closed. Every move is a request to the teleport engine; this module only
// decides where to, with which mode, label and heading, and whether the move is recorded for undo.
//
// Owns the undo list (never saved), the bookmark list, the selected bookmark and the pending Delete
// confirmation.
// Uses teleport's request, game/ for the player's place and the waypoint natives, ui/ for text entry,
// hotkeys and page refreshes, core's files, text helpers, log, notifications and clock.
// Runs on the UI script (menu actions, typed texts, the hotkey step); the undo push and drop also in
// the teleport's worker job. The two never run at once, so nothing is locked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/types.h"
#include "travel/service.h"

namespace bookmarks {

constexpr size_t kUndoLimit = 10;

// One place a far move took the player from.
struct UndoEntry {
    Vec3 position;    // where the player, or the vehicle the player sat in, was
    float heading = 0;
    uint32_t id = 0;  // which push made it
};

// One saved place.
struct Bookmark {
    std::string name;  // never empty, never holds '|', CR or LF
    Vec3 position;
    float heading = 0;  // as the game's heading native reports it; 0 for a line without one
};

// What Go to Coordinates read from a typed text.
struct Coordinates {
    int count = 0;  // 2: a ground search at x, y; 3: the exact spot
    float x = 0, y = 0, z = 0;
};

// ---- the undo list ----
// Removes the entry that push made, when it is still on the list; nothing for 0.
void dropUndo(uint32_t id);
// Takes the newest entry off the list: false when it is empty.
bool takeLastUndo(UndoEntry* out);
// Puts an entry taken off back at the end (the undo request was refused).
void putUndoBack(const UndoEntry& entry);
// The newest entry, null when the list is empty.
const UndoEntry* lastUndo();
size_t undoCount();

// ---- bookmarks.txt ----
// Reads bookmarks.txt into the list (a missing file gives an empty one) and logs the count. A file
// that is there but can't be read leaves the list empty and every save refused until a load reads it.
void load();
// The file can't be read: the Saved Locations page says so.
bool unreadable();
// The list read from a file's lines: blank lines and the header skipped; comments ('#') and lines
// that aren't a bookmark (fewer than four pieces, a number that isn't finite: each logged once with
// its number and why) go to *kept when given, to be written back as they were; names cleaned as
// typed ones are.
std::vector<Bookmark> readLines(const std::vector<std::string>& lines, std::vector<util::KeptLine>* kept = nullptr);
// The whole file for a list, header line first, the kept lines back in their places.
std::string fileText(const std::vector<Bookmark>& list, const std::vector<util::KeptLine>& kept = {});
// A typed name made fit for the list: CR, LF and '|' become blanks, trimmed, a leading '#' (a comment
// to the file's reader) dropped, and an empty name becomes "Spot %zu" with count + 1.
std::string cleanName(const std::string& typed, size_t count);
// The list as it stands.
const std::vector<Bookmark>& all();

// ---- where the Teleport page goes ----
// Reads "x y z" or "x y" (',' and ';' count as blanks): false with *why set when it isn't two or three
// finite numbers on the map.
bool readCoordinates(const std::string& typed, Coordinates* out, std::string* why);
// Go to Coordinates with the typed text.
void goToCoordinates(const std::string& typed);
void teleportToWaypoint();
void undoTeleport();
// The Undo row's action.
void undoTeleportAction();
// An exact-spot teleport, recorded for undo.
void teleportExact(const Vec3& position, float heading, bool hasHeading, const std::string& label);
// The UI script's step after the key bindings: the waypoint and undo hotkeys.
void tickHotkeys();

// ---- the saved places' actions (the Saved Locations and Bookmark pages) ----
void saveCurrentLocation(const std::string& typedName);
// Appends the spot taken when the name was asked for, heading 0.
void saveSpot(const Vec3& position, const std::string& typedName);
// The bookmark whose page opens next; -1 none.
void select(int index);
int selected();
void renameSelected(const std::string& typedName);
void overwriteSelected();
// The first press asks for a second one within 3 s; the second deletes.
void deleteSelected(double now);
void teleportToSelected();

// Forgets everything this module learned since load (each test starts from it).
void resetState();

}  // namespace bookmarks
