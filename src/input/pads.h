#pragma once
// Pad reading: the one pad form of the whole system (pads::PadState), the merge of RiriVode's or
// XInput's pads with the own HID reader's (input/hid_pads.h), the pad family whose button names the menu
// shows, the pads settings, the queue through which the module's other threads log, and the module's
// per-frame step and shutdown.
// Uses RiriVode's optional getPadState (core/hook_exports.h), else XInputGetState of the system folder's xinput1_4.dll.
// readMenuPad, padKind, tick and shutdown run on the UI script; queueMessage on any thread.
#include <mutex>
#include <string>

#include "core/types.h"

namespace pads {

// The XInput gamepad layout, which RiriVode's getPadState fills as well.
using PadState = ::PadReport;

// Kinds of the own reader's pads.
constexpr int kDualShock4 = 1;
constexpr int kDualSense = 2;
constexpr int kSwitchPro = 3;

// Pad families whose button names the menu shows.
constexpr int kFamilyXbox = 0;
constexpr int kFamilyPlayStation = 1;
constexpr int kFamilySwitch = 2;

// The pads settings of settings.ini, read once by loadSettings and never written here.
struct Settings {
    bool gameFilter = true;       // pad_game_filter
    int emulation = 1;            // pad_emulation: 0 off, 1 on, 2 forced
    bool menuKeysOnly = true;     // menu_keys_only
    bool keyboardDriving = true;  // keyboard_driving
};

// Folds one state into another: buttons ORed, the larger of each trigger, and each stick as a pair
// from the state pushed further (|X| + |Y|), `into` keeping it on a tie.
void merge(PadState& into, const PadState& from);
// "DualShock 4", "DualSense", "Switch Pro controller", else "pad".
const char* padKindName(int kind);
// Records that the menu has read a pad at least once.
void noteMenuReadsPads();
// The menu has read a pad at least once this run.
bool menuReadsPads();
// The mutex that guards the queued texts and the own reader's shared lists.
std::mutex& padsMutex();
// Leaves a text for the next tick to log ("%s"); dropped while 64 wait. Any thread.
void queueMessage(const std::string& text);
// Reads the pads settings once per run and logs each choice that differs from its default.
void loadSettings();
// The settings as loadSettings read them (defaults before).
const Settings& settings();
// Forgets everything this module learned or was handed since load (each test starts from it): the
// pad kind and the once-a-run lines. The settings read once stay (the HID reader thread reads them),
// as do the queued texts under the mutex.
void resetPadsState();
// UI script step "pads::tick", the first of every frame: the sources line once, the queued texts, the
// settings once, the kept keys' hand-over, the GameInput step, the layer-import step, the emulated
// pad's step, the SDL3 step and keyboard driving. menuKey is the menu's open/close key now (0 none).
void tick(int menuKey);
// At detach: drops the emulated pad's mask, stops the HID reader and waits until it has left our code
// (the emulated pad then lapses 1 s after its last feed, for the next copy to carry on) and clears the
// GameInput stubs' deadlines, so they pass everything through.
void shutdown();

}  // namespace pads

namespace pads {

// The merged state of every pad source; true when any source answered. Once per frame from the
// menu's input poll, and from features that steer with a pad.
bool readMenuPad(pads::PadState& out);
// The pad family that last drove the menu: 0 Xbox, 1 PlayStation, 2 Switch Pro.
int padKind();

}  // namespace pads
