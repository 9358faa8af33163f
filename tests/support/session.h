#pragma once
// Setting up a simulated game with the real plug-in for end-to-end tests, and finding the menu's
// rows in the frames it draws.
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/types.h"
#include "sim.h"
#include "support/keypress.h"

namespace session {

// The menu's key in this executable: the automatic one of VIctory, the layer a game runs under when
// its executable is named as no other layer's.
constexpr DWORD kMenuKey = VK_F7;

// The folder of the running test executable (where the build puts RiriVode.dll and Quorvane.asi).
std::wstring binDir();
// A fresh game folder bin\games\<name>\ with mods\Quorvane.asi; the sim is reset and logs there.
std::wstring prepare(const char* name);
// prepare, with mods\Quorvane\settings.ini holding the text (no file when it is empty).
std::wstring prepare(const char* name, const std::string& settings);
// Writes a file (UTF-8 text as given) under the game folder, creating its folders.
void writeFile(const std::wstring& folder, const std::wstring& relative, const std::string& text);
// Loads mods\Quorvane.asi of the folder into the sim.
HMODULE loadPlugin(const std::wstring& folder);
// Loads the folder's plug-in and runs its first three frames, in which it starts; null, and no frame
// run, when it doesn't load.
HMODULE start(const std::wstring& folder);
// The keyboard of the end-to-end tests: the sim delivers each tap to the handler the plug-in
// registered, with framesAfter frames after each tap and framesHeld between its key-down and key-up.
keypress::Keyboard keyboard(int framesAfter = 2, int framesHeld = 0);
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
// Runs frames until a log line holding the text appears after index `from`, at most maxFrames; the
// line's index, -1 when none came.
int runUntilLogged(const char* text, int from, int maxFrames);
// The text of RiriVode.log in the folder.
std::string readLogFile(const std::wstring& folder);
// The bytes of a file under the game folder, "" when it is missing.
std::string readFile(const std::wstring& folder, const std::wstring& relative);
// The bytes of the file once they hold the text: the plug-in's background writer saves on a thread of
// its own, in real time, so a test that just changed a setting waits for the write itself, not for
// frames (up to 10 s, then what is there).
std::string readFileOnceItHolds(const std::wstring& folder, const std::wstring& relative, const std::string& text);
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
// How many texts the last frame drew that read exactly so, wherever and however aligned.
int drawnCount(const std::string& text);
// Whether the last frame drew the row of that label on the menu's page, selected.
bool rowSelected(const std::string& label);
// Moves the selection on the menu's page with keyboard's taps of Down, or of Up while the row is drawn
// above the selected one, until the row of that label is selected; when no row of the page has it
// (after as many taps as a page holds rows), the test fails naming the label and this returns false.
bool goToRow(const keypress::Keyboard& keyboard, const std::string& label);
// goToRow, then Enter on the row; the test fails when the page has no such row.
void choose(const keypress::Keyboard& keyboard, const std::string& label);
// choose with the keyboard() of the end-to-end tests.
void choose(const std::string& label);
// Each row chosen in turn with the keyboard(), each on the page the one before opened.
void follow(std::initializer_list<const char*> rows);
// From the closed menu: the menu key, then each row chosen in turn, with the keyboard's frames.
void openPage(const keypress::Keyboard& keyboard, std::initializer_list<const char*> rows);
// openPage with the keyboard() of the end-to-end tests.
void openPage(std::initializer_list<const char*> rows);
// Types the text into the open text entry with the keyboard(): letters (an upper-case one with Shift
// held around it), digits, blanks, '-', '.' and ','.
void type(const std::string& text);
// `erase` taps of Backspace over the offered text, the text typed, and Enter.
void typeAndConfirm(const std::string& text, int erase = 0);
// The keys held down through the sim for that many frames, then let go, and one frame on.
void hold(const std::vector<DWORD>& keys, int frames);
// How many notifications so far are that text, whole.
int notified(const std::string& text);
// The 64-bit words the native was last called with (none when it never was).
std::vector<uint64_t> lastNativeArgs(uint64_t hash);
// An entity's handle as state.ini holds it ("%016llX:%016llX").
std::string handleText(const Entity& entity);
// This run of the game as state.ini names it: the process's creation time and id.
std::string thisGameRun();
// The player is Jason in his own ped, as the story manager knows him (his ped and his own model); the ped.
Entity playAsJason();
// Where the entity stands now.
Vec3 positionOf(const Entity& entity);
// A ped of the model that many metres in front of the player, as the player faces.
Entity addPedAhead(ModelKey model, float metres);
// The live peds of any of the models, in the world's order.
std::vector<Entity> pedsOf(std::initializer_list<ModelKey> models);
// Two floats as one native word: low in the low half, as a Vec3's {x, y} or {z, w} is passed.
uint64_t floatWords(float low, float high);
// Runs frames until the notification has been shown, at most `seconds` of them; whether it was.
bool waitForNotification(const std::string& text, int seconds = 10);
// The ped wears a MetaPed component of that item.
bool pedWears(const Entity& ped, uint32_t item);

}  // namespace session
