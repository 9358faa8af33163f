#pragma once
// Setting up a simulated game with the real plug-in for end-to-end tests, and finding the menu's
// rows in the frames it draws.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "sim.h"
#include "support/keypress.h"

namespace session {

// The folder of the running test executable (where the build puts RiriVode.dll and Quorvane.asi).
std::wstring binDir();
// A fresh game folder bin\games\<name>\ with mods\Quorvane.asi; the sim is reset and logs there.
std::wstring prepare(const char* name);
// Writes a file (UTF-8 text as given) under the game folder, creating its folders.
void writeFile(const std::wstring& folder, const std::wstring& relative, const std::string& text);
// Loads mods\Quorvane.asi of the folder into the sim.
HMODULE loadPlugin(const std::wstring& folder);
// Loads it as loadPlugin does, and runs its first 3 frames, while a program that shares the file under
// the game folder with nobody holds it open (it can't be read, yet a write could replace it).
HMODULE loadPluginWhileUnreadable(const std::wstring& folder, const std::wstring& relative);
// Puts the catalog in the game's mod items, loads the folder's plug-in and runs its first 30 frames;
// false when the plug-in doesn't load.
bool loadWithCatalog(const std::wstring& folder, const std::vector<SimModItem>& catalog);
// A vehicle of the model 30 m east of the player, with nobody in it.
Entity addVehicleBesidePlayer(ModelKey model);
std::vector<std::string> logLines();
std::vector<std::string> notifications();
// Lines of the log that contain the text.
int logCount(const char* text);
// The text of RiriVode.log in the folder.
std::string readLogFile(const std::wstring& folder);
// The bytes of a file under the game folder, "" when it is missing.
std::string readFile(const std::wstring& folder, const std::wstring& relative);
// The value text the last frame drew on the line of the row with that label ("ON", "OFF", a count); a
// link's arrow is no value. "" when the row isn't drawn or shows no value.
std::string drawnValue(const std::string& label);
// The number or option a list row of that label shows between its arrows, centred on its line; ""
// when the row isn't drawn.
std::string centredValue(const std::string& label);
// Every text the last frame drew, lines joined by blanks, so a wrapped description reads whole.
std::string drawnText();
// How often the last frame drew a row of that label.
int drawnRows(const std::string& label);
// Whether the last frame drew the row of that label on the menu's page, selected.
bool rowSelected(const std::string& label);
// Moves the selection on the menu's page with keyboard's taps of Down, or of Up while the row is drawn
// above the selected one, until the row of that label is selected; when no row of the page has it
// (after as many taps as a page holds rows), the test fails naming the label and this returns false.
bool goToRow(const keypress::Keyboard& keyboard, const std::string& label);
// goToRow, then Enter on the row; the test fails when the page has no such row.
void choose(const keypress::Keyboard& keyboard, const std::string& label);
// How many notifications so far are that text, whole.
int notified(const std::string& text);
// The 64-bit words the native was last called with (none when it never was).
std::vector<uint64_t> lastNativeArgs(uint64_t hash);
// The plug-in called no native the game doesn't know, and none with the wrong number of words.
void expectCleanCalls();
// An entity's handle as state.ini holds it ("%016llX:%016llX").
std::string handleText(const Entity& entity);
// This run of the game as state.ini names it: the process's creation time and id.
std::string thisGameRun();
// Two floats as one native word: low in the low half, as a Vec3's {x, y} or {z, w} is passed.
uint64_t floatWords(float low, float high);

}  // namespace session
