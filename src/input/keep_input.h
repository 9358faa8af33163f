#pragma once
// Keeping the menu's keys and buttons from the game: the frame's keep-from-game request, the key mask
// that the layer's keyboard filter stubs (input/key_filters.h) read, and the layer-import step that puts
// those stubs into the emulator layer's own keyboard imports. With a filter in place the menu keeps
// only its own keys (arrows, numpad, Enter, Backspace, minus and the menu hotkey) while WASD and the
// rest still reach the game; without one RiriVode's blockGameInput keeps the whole keyboard.
//
// Owns the frame's mask and flags, the key mask block this copy uses (made or adopted, never freed)
// and the step's counts. Uses RiriVode's blockGameInput and getGameBase, the toolhelp module walk, the
// import walk of the PE reader (core/pe_image.h), the fault guard (core/guard.h), the key tables
// (input/keys.h) and the log. UI script only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "input/key_filters.h"

namespace keep_input {

// keepInputFromGame's bits: the whole keyboard, the pads, only the menu's own keys.
constexpr uint32_t kKeepKeyboard = 0x001;
constexpr uint32_t kKeepPads = 0x002;
constexpr uint32_t kKeepMenuKeys = 0x100;

// Keeps this frame's input from the game (the bits above); 0 keeps nothing and, when nothing else
// kept anything this frame, gives RiriVode's block back. Called every frame by the menu step.
void keepInputFromGame(uint32_t flags);
// Keeps one more key this frame through the layer's filter; false, and nothing done, for a key
// outside 1-255, with menu_keys_only off, or without a keyboard filter in place.
bool keepKeyFromGame(int vk);
// The first step of a frame: logs the keyboard check while the last frame kept only the menu's keys
// and W, S, A or D is held (at most 8 times, 1.5 s apart), hands the mask the last frame collected to
// the filter stubs (hidden for 400 ms more) and starts a new frame's request.
void handOverKeyMask();
// Puts the keyboard filters and the emulated pad's XInput stubs into the layer modules' imports: at most 12 times, 10 s apart, the first
// time at once. A fault while looking stops it for the run. Each run until found, hands the HID reader the
// real XInputGetState of the first XInput DLL the walk finds loaded (xinput1_4, xinput1_3, xinput9_1_0).
void hookLayerImports();
// Gives the game every key and button back: RiriVode's block and the stubs' deadline; for unloading
// (the stubs stay and pass everything through until a later copy adopts them).
void releaseInputToGame();

// The pads setting menu_keys_only (default on): off, no keyboard import is hooked and the menu keeps
// the whole keyboard through RiriVode.
void setMenuKeysOnly(bool on);
// The menu's open/close key (0 none), which the hotkeys above this layer decide: kept from the game
// with the menu's own keys and named in the filter's log line. pads::tick hands it on every frame.
void setMenuKey(int vk);
// A module is the layer's: the game executable, the game image, or a module in the executable's
// folder (or below it) that isn't an xinput DLL, RiriVode.dll, SDL3.dll or a copy of this plug-in.
bool isLayerModule(HMODULE module, const std::wstring& path);
// Keyboard import slots holding a stub of ours, the most found in one walk.
int keyboardImportsHooked();
// XInput import slots holding an emulated pad stub, the most found in one walk.
int xinputImportsHooked();
// GetTickCount64 of the last frame that kept the pads from the game, 0 when none did yet.
uint64_t padsLastKeptAt();
// The key mask block the keyboard stubs of this copy read (null until made or adopted); the GameInput
// keyboard tables' stubs share it.
key_filters::KeyMaskBlock*& keyMaskBlock();
// The last frame kept the whole keyboard from the game (keepInputFromGame's bit 0).
bool keptWholeKeyboardLastFrame();
// Forgets everything this module learned or was handed since load (each test starts from it): the
// frame's request, the switches and the step's counts. The key mask block stays, as do the stubs in
// the layer's slots that read it; the next step's walk finds them again.
void resetKeepInputState();

}  // namespace keep_input
