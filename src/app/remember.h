#pragma once
// Remember Options: the value of every remembered Toggle, Int, Float and List row that differs from
// its default is kept in settings.ini ("remember.<page key>.<row key>") and put back a few seconds
// after the player's character exists in the next run, running the rows' on-change actions as if the
// user had changed them. Works on the menu model alone (ui/menu.h); asks the game only whether the
// player ped exists (game/). UI script only.
#include <map>
#include <string>

#include "core/types.h"
#include "ui/menu.h"

namespace remember {

// Key (page key, ".", row key) to value text, ordered byte-wise by key.
using Values = std::map<std::string, std::string>;

// Start-up, after the global settings: reads remember_options and the remembered values.
void load();
// Start-up, after every page was registered: records each page's default values; only the first call
// does anything.
void snapshotDefaults();
// After each build of a page (the menu calls it): records the defaults of rows seen for the first time.
void snapshotPage(int page);
// The per-frame step: the restore 5 s after the player ped first exists, spread over frames (a page
// built or restored a frame), then a capture every 3 s and 0.5 s after a change made in the menu. The
// player's ped is the frame's, asked once for every step.
void tick(double now, Entity player);
// A remembered row's value changed through the menu (the menu calls it).
void markChanged();
// Reads every remembered row and saves when the values differ from what was saved last; a read that
// finds nothing new makes no heap allocation.
void capture();
// Puts the remembered values back at once; tick does the same work a page a frame, once per run.
void restore();
// Writes the remembered keys into settings.ini, then the global settings.
void save();
// Forgets every remembered value: what the rows show now becomes their default.
void forgetAll();
// The Settings switch's on-change action: on starts from the current values, off stops restoring.
void setEnabled(bool on);
// The switch the Settings toggle edits.
bool* enabledFlag();
// How many values are remembered now.
int count();

// The text with '\n', '\r', '=' and '|' as blanks, trimmed: safe inside a key=value line.
std::string sanitize(const std::string& text);
// The page's own key: its id (or title) sanitized, "#2", "#3"... for later pages with the same text.
std::string uniquePageKey(int page);
// The key the page's rows are remembered under: its remember id, else its unique page key.
std::string pageKey(int page);
// The row's value as stored: "1"/"0", the int, "%.4f", or "index|option".
std::string valueText(const menu::Row& row);
// A stored text read back for a row: the value in the field of the row's kind (an Int row's number and
// a List row's index in `index`), and whether it differs from the row's current value.
struct Parsed {
    bool toggle = false;
    int index = 0;
    float number = 0;
    bool differs = false;
};
// Reads a stored text into the row's kind (clamped to its bounds); false when refused.
bool parseValue(const menu::Row& row, const std::string& text, Parsed* out);
// The values as they stand (for the Settings page and checks).
const Values& values();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace remember
