#pragma once
// First Person: the game's own first-person view, which build 1.0.2.1 has but never offers. Its camera
// component has no fixed address, so the module turns one call of the game's camera update, for one
// run of it, to a catch stub that keeps the component the call passes and jumps on to the game's
// callee; the call is put back as soon as the component is known, and again for one run every 3 s to
// notice a component the game replaced. While on and not paused (the freecam, Ghost Observer, or a
// vehicle unless First Person In Vehicles is on), the component's request field is held at first
// person; the value found there before is written back when it is switched off or paused.
//
// Owns the switch, its binding (game/image_binding.h's record), the caught component and the catch
// stub: an execute-read page of code near the game's and a read/write page after it for the component
// it keeps, both kept for the life of the process and reused by every later arming.
// Uses the build's table (builds/build_table.h) for every number of the game, the code patching
// module (game/patch.h) for the stub and the call's displacement, guarded game memory (game/memory.h)
// for every read and write of the game's memory, game/give_back.h for giving the request and the
// call back (tried again on later frames when the game refuses them), the travel flags and the Ghost
// Observer slot for the pauses, ui/ for the rows and the hotkey, core/ for the log, notifications,
// texts and settings.
// Runs on the UI script, but for shutdown (the library's detach) and the stub, which runs on whatever
// game thread runs the camera update and only stores the component's address into its slot.
#include <string>

namespace engine {
struct BuildTable;
}

namespace menu {
struct Menu;
}

namespace firstperson {

// The per-frame step: the hotkey (slot 4), the request given back and watched, the component caught
// and tracked, and the request held while on and not paused.
void tick(double now);
// The First Person switch.
bool isOn();
// Adds the First Person, First Person In Vehicles and First Person View rows to the page.
menu::Menu& addRows(menu::Menu& page);
// Switches First Person, with a notification; turning it on where it isn't supported only tells why.
void set(bool on);
// Off without a notification: the request given back and the game's call put back (Turn Everything
// Off and unloading).
void switchOff();
// At the library's detach: the request given back and the game's call put back, after a fault too;
// safe under the loader lock.
void shutdown();
// The lab's "fp": the module's state in the log, then "on", "off" or "catch" run, and the caught
// component's fields logged.
void labDump(const std::string& argument);
// Writes first_person_vehicles into settings.ini.
void saveSettings();
// True when the game is 1.0.2.1 and nothing faulted; else false with the reason (English) in *reason.
bool supported(std::string* reason);
// What the camera is doing, in English: "N/A", "Off", "Finding camera...", "Paused (freecam)",
// "Paused (in vehicle)", "First person" or "Switching...".
std::string statusText();

// The build table the module binds to: 1.0.2.1's unless a test hands a table of its own (kept by
// reference until resetState).
void bindTo(const engine::BuildTable& table);
// Forgets everything this module learned or was handed since load (each test starts from it). A stub
// page already made stays allocated, as it does for the life of the process, but is no longer used.
void resetState();

}  // namespace firstperson
