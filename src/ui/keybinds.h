#pragma once
// Key bindings: up to 30 keys (with Ctrl, Alt or Shift if wanted) or two-button pad combos that run a
// menu row with the menu closed, what settings.ini keeps of them, the Add Binding flow that picks a
// row and captures its key, and the Key Bindings and Key Binding pages. Uses the menu model, its
// navigation and key capture, the hotkey slots and layers, and the player's vehicle; asks whether a
// hotkey slot has a key or pad combo, and has the global settings saved, through ui/slots.h. UI
// script only.
#include <cstdint>
#include <string>
#include <vector>

namespace keybinds {

constexpr int kMaxBindings = 30;

struct Binding {
    int32_t key = 0;         // virtual key, 0 none
    int32_t modifiers = 0;   // Ctrl 1, Alt 2, Shift 4 held exactly with the key
    int32_t padChord = 0;    // two XInput button bits, 0 none
    int32_t when = 0;        // 0 Always, 1 On Foot, 2 In a Vehicle (any seat)
    bool keepFromGame = true;
    std::string page;        // the page's id, or its title when it has none
    std::string row;         // the row's key
    std::string label;       // the page's title when the binding was made
};

// Where a binding's row is now: page and row index, both -1 when it isn't in the menu.
struct RowPlace {
    int page = -1;
    int row = -1;
};

// How a settings.ini value read as a binding.
enum class LineRead { Read = 0, TooFewFields = 1, NoPlace = 2 };

// The bindings in file order.
std::vector<Binding>& bindings();
// Registers the Key Bindings and Key Binding pages; returns the Key Bindings page's id.
int buildPages();
// The Key Bindings page's id (-1 before buildPages) and the Key Binding page's.
int listPage();
int bindingPage();
// Fills the list from settings.ini, once at start-up after the global settings.
void load();
// Writes every binding into settings.ini at once, then has the global settings saved.
void save();
// Per-frame step: runs at most one binding whose key or pad combo was pressed this frame.
void tick(double now);

// The first binding on the key (with exactly these modifiers; below 0 any) and its "%s runs %s".
bool keyInUse(int vk, int modifiers, std::string* text);
// The first binding on the pad combo and its "%s runs %s".
bool padChordInUse(int chord, std::string* text);
// Whether a binding (index self, -1 for a new one) may not have the key with these modifiers.
bool keyTaken(int vk, int modifiers, int self, std::string* why);
// The same for a pad combo.
bool padChordTaken(int chord, int self, std::string* why);
// Finds the binding's row, rebuilding pages that have builders when the plain pages lack it.
RowPlace findRow(const Binding& binding);

// "[Ctrl+][Alt+][Shift+]key" or "none" to a key and its modifiers (both 0 when no key).
void parseKeyText(const std::string& text, int* modifiers, int* key);
// A keybind.<n> value to a binding (the 5-, 6- and 7-field forms).
LineRead parseLine(const std::string& value, Binding* out);
// The binding as a keybind.<n> value in the 7-field form.
std::string lineText(const Binding& binding);
// The Modifier list's options, index = modifier bits: "None", "Ctrl", "Alt", "Ctrl+Alt" ... "Ctrl+Alt+Shift".
std::vector<std::string> modifierOptions();
// Texts of a binding: "Player > God Mode", "Alt+E", "RB + A", and both joined (or "-").
std::string title(const Binding& binding);
std::string keyText(const Binding& binding);
std::string padText(const Binding& binding);
std::string triggerText(const Binding& binding);

// Add Binding: sends the user into the menu to pick the row the next binding runs.
void chooseRow();
// The row picked for a new binding (navigation hands it over).
void onRowPicked(int page, int row);
// Starts capturing the key or combo (target 0 from the Key row or a new binding, 1 from Pad Combo)
// for binding index, or for the new binding when index is -1.
void startCapture(int index, int target, const Binding& fresh);
// The binding the Key Binding page shows, -1 none.
int editIndex();
// 0 or 1 while this module's capture runs, else -1.
int captureTarget();
// Forgets everything this module learned or was handed since load (each test starts from it).
// The two pages it registered stay, as the menu keeps them.
void resetState();

}  // namespace keybinds
