#pragma once
// The Auto Drive pages: "auto_drive" (the run's rows, speed, style, vehicle type, hotkey),
// "auto_drive_saved" (the saved locations to drive to) and "auto_drive_places" (the named places,
// nearest first or searched).
//
// Owns the pages' ids, the places page's search text and what the app lends the pages. Uses
// travel/autodrive.h for the run and its settings, the bookmarks' list, the locations catalog's
// search, ui/ for pages, rows, text entry and navigation.
// Runs on the UI script: the pages are registered once at start, the two lists rebuilt each time
// they open.
#include <string>

namespace autodrive {

// What the pages take from the app: the hotkey editing lives above the features. Without all three
// the Hotkey row is left out.
struct Borrowed {
    void (*captureHotkey)(int slot) = nullptr;
    void (*clearHotkey)(int slot) = nullptr;
    std::string (*hotkeyValueText)(int slot) = nullptr;
};

// Reads the settings, registers the three pages and returns the Auto Drive page's id.
int buildPages(const Borrowed& borrowed = {});
// Forgets everything this module learned or was handed since load (each test starts from it).
// The pages it registered stay, as the menu keeps them.
void resetPagesState();

}  // namespace autodrive
