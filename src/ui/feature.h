#pragma once
// A feature folder's row: what the composition root needs of one folder to run its life (its load at
// start-up, its named frame and drawing steps, its pages, the rows it adds to other folders' pages,
// its switch-off and what an unload gives back). Each folder exports its one row from the file named
// after it (camera::feature() in src/camera/camera.cpp); app/ keeps the rows in one list and the
// frame's steps in one table that names each step at its place.
//
// Owns the record types only; every row and step is a constant of its folder. Uses the shared types
// (an entity handle) and names the menu's page type.
// The steps run on the UI script, in its frame; the rest there too, at start-up or from a row.
#include <span>

#include "core/types.h"

namespace menu {
struct Menu;
}

namespace feature {

// What a frame's steps are handed: its clock, its frame time and the player's ped. The ped is asked
// once, after the menu and the key bindings ran (either may change who the player is) and before the
// steps that read it.
struct Frame {
    double now = 0;
    float dt = 0;
    // Filled by the frame's own step that asks for the player's ped, for every step after it.
    mutable Entity player;
};

// One per-frame or drawing step: the name it is timed under and how it is called with the frame. The
// name is matched by pointer, so each step is one constant of its folder.
struct Step {
    const char* name;
    void (*run)(const Frame& frame);
};

// Rows a folder adds to another folder's page, by that page's key: the page's builder puts them at
// the place it declares for them (menu::addSlotRows).
struct PageRows {
    const char* pageKey;
    void (*add)(menu::Menu& page);
};

// A null entry or an empty list: the folder has none (a row names only what it has).
struct Row {
    const char* name = "";
    void (*load)() = nullptr;                // start-up, once: its settings and data files
    std::span<const Step* const> steps = {};    // its frame steps, in the order the frame runs them
    std::span<const Step* const> draws = {};    // its drawing steps, likewise
    void (*buildPages)() = nullptr;          // registers its pages, once
    std::span<const PageRows> pageRows = {};    // its rows on other folders' pages
    void (*switchOff)() = nullptr;           // Turn Everything Off and Unload
    void (*unload)() = nullptr;              // what only an unload gives back, after every switch-off
    void (*recover)() = nullptr;             // once, on the first frame with a player ped: what a copy
                                             // that went away mid-use left behind
};

}  // namespace feature
