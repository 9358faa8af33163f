#pragma once
// The game's GameInput: reaching the same GameInput object as the game (through the game image's
// import of GameInputCreate, else a search of its data sections for the import's name), filter stubs
// in the tables of the game's current readings (the keyboard stubs of input/key_filters.h leave the kept
// keys out; the gamepad stub hides the d-pad, A and B while the menu is open and raises the triggers),
// what the game's pad shows now (askGamePad), and keyboard driving: W and S as throttle and brake in
// the driver's seat when the layer's own keyboard mapping leaves them out.
//
// Owns the GameInput object (one per run, never released), the list of gamepad filter records in
// place (never freed, adopted by a later copy) and the keyboard driving state. Uses RiriVode's
// getGameBase, the fault guard (core/guard.h), the PE reader (core/pe_image.h), the code patching of
// game/patch.h and the keyboard stubs of input/key_filters.h, the pads settings, entities::playerIsDriver
// and the log. UI script only; the stubs run on the game's threads and
// only read their records.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gameinput.h"
#include "game/patch.h"

namespace game_input {

constexpr uint32_t kGamepadFilterRecordTag = 'Q' | 'R' << 8 | 'V' << 16 | 'N' << 24;  // "QRVN"
// Clears A, B and the d-pad of the GameInput buttons.
constexpr uint32_t kGamepadButtonMask = 0xFFFFFC33;

// One per hooked GetGamepadState entry, read by its stub at these offsets.
struct GamepadFilterRecord {
    void* target;              // the entry's previous target, the real GetGamepadState
    uint64_t buttonDeadline;   // GetTickCount64 value until which the buttons are masked
    void* tickCount64;         // kernel32's GetTickCount64
    uint32_t buttonMask;
    uint32_t tag;
    uint64_t triggerDeadline;  // until which each trigger is at least its floor
    float leftTriggerFloor;
    float rightTriggerFloor;
};
static_assert(sizeof(GamepadFilterRecord) == 48);

// The gamepad stub's record at target, null when target isn't one of ours.
GamepadFilterRecord* gamepadFilterAt(const void* target);
// Puts the gamepad stub into a reading table's GetGamepadState entry, or adopts the stub already
// there; either way its record joins the list once. False, nothing written, when refused.
bool placeGamepadFilter(void** entry);
// Gamepad filter records in the list.
size_t gamepadFilters();

// GameInputCreate for the game image at `image`: its import of gameinput.dll, else the address table
// of an import descriptor found by the DLL's name in a data section, taken only when it is
// GameInputCreate itself. `detail` says how it was searched. Null when not found.
void* findGameInputCreate(const uint8_t* image, std::string& detail);
// True when target is the entry of a loaded module's export named GameInputCreate, in one of that
// module's code sections: a pointer found by searching is never called unless it is.
bool isGameInputCreate(const void* target);

// The GameInput step of pads::tick: connects once, then hooks the readings' tables; at most every
// 3 s, and nothing after giving up.
void gameInputStep();
// The game's current gamepad reading as the layer hands it over, before any filtering: 1 with the
// state, 0 without a reading or state (state zeroed), -1 on a fault.
int askGamePad(gameinput::GamepadState& state);
// The game's GameInput object exists.
bool gameInputConnected();
// The game's GameInput couldn't be reached: nothing of it runs again this run.
bool gameInputGivenUp();
// Forgets everything this module learned or was handed since load (each test starts from it): the
// step's timing, its given-up verdict and keyboard driving. The game's IGameInput and the filters in
// its reading tables stay, as game threads call through them.
void resetGameInputState();
// Keyboard tables of the game's readings holding both keyboard stubs of ours.
int gameInputKeyboardTables();
// Renews every gamepad record's button deadline (the pads are kept from the game this frame), with
// pad_game_filter on.
void keepGameInputButtons(uint64_t now);
// Clears every gamepad record's deadlines, so the stubs pass everything through (unloading).
void clearGameInputDeadlines();
// For the keyboard check: the game's keyboard reading and pad as the game gets them.
std::string gameKeyboardText();
std::string gamePadText();

// The foreground window belongs to this process.
bool gameInFront();
// Raises the triggers while W or S is held in the driver's seat and the layer's pad doesn't show them.
void keyboardDriving(bool w, bool s, uint64_t now);
// Step 7 of pads::tick: reads W and S (when the last frame didn't keep the whole keyboard and the
// game is in front) and drives.
void keyboardDrivingStep();

}  // namespace game_input
