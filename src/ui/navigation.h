#pragma once
// The menu's per-frame step and the navigation stack: which pages the user went through to reach
// the one on screen, moving the selection, running and changing rows, opening and closing the menu,
// and keeping the menu's keys from the game while it uses them. UI script only.
#include <functional>
#include <vector>

namespace navigation {

struct NavEntry {
    int page = 0;       // page id
    int selection = 0;  // index of the selected row
    int top = 0;        // index of the first row shown

    // Keeps the selection on one of rowCount rows and the rows shown around it.
    void clamp(int rowCount);
};

// The menu's per-frame step, from the UI script right after the pads: input, open and close,
// navigation, keeping keys from the game, the opening animation and the selection bar, the window size.
void tick(double now, float dt);
// The button handling while the menu is open; tick calls it.
void navigate();
// Opens the menu where it was left (the main page the first time), its page rebuilt.
void openMenu();
// Closes the menu, keeping the stack; a row binding that waits for its row is cancelled.
void closeMenu();
// Builds the page and puts it on top of the stack, with its first row selected (also when it is on
// top already); an unregistered id is ignored.
void openPage(int page);
// What Back does: the page below comes back, rebuilt; at the root the menu closes. For actions that
// removed what their page showed.
void goBack();
// Rebuilds the page on screen and keeps its selection inside the rows. For actions that changed
// what their page shows.
void refreshPage();
// The page on top of the stack, -1 when the stack is empty.
int currentPage();
// The stack, root first; the last entry is the page on screen.
const std::vector<NavEntry>& navStack();
// The menu is open.
bool menuOpen();
// Clean Recording Mode is on and the menu is closed: HUD drawers draw nothing.
bool hudHidden();
// 0 closed to 1 fully open: the drawing's opacity and slide.
float openFraction();
// Where the selection bar is drawn, in rows below the first row shown; it eases toward the selection.
float selectionBarPosition();
// Runs a row for a key binding as if the user had chosen it; false for a page, row or link target
// that doesn't exist and for an Info row.
bool runBoundRow(int page, int row);
// The next row the user picks (Select, or Right on a link) goes to the callable instead of running;
// one waiting before is dropped without a call.
void setPendingRowBinding(std::function<void(int page, int row)> binding);
// A row binding waits for its row.
bool rowBindingPending();
// The game gets no key or pad button until the clock reaches the deadline (a later one stays).
void keepGameInputUntil(double deadline);
// Gives the game back every key and pad button the menu keeps from it; for unloading.
void releaseGameInput();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetNavigationState();

}  // namespace navigation
