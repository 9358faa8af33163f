#pragma once
// GameInput's published records and the entries of its COM tables that the system calls (IGameInput's
// GetCurrentReading, IGameInputReading's GetKeyCount, GetKeyState, GetGamepadState and Release): the
// one description of that interface, which the pads module (input/game_input.h) and the test fixture
// standing for the layer's gameinput.dll share. Declarations only.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace gameinput {

// GameInput's published records and the table entries the system calls.
struct GamepadState {
    uint32_t buttons;
    float leftTrigger;
    float rightTrigger;
    float leftThumbstickX;
    float leftThumbstickY;
    float rightThumbstickX;
    float rightThumbstickY;
};
static_assert(sizeof(GamepadState) == 28);

struct KeyState {
    uint32_t scanCode;
    uint32_t codePoint;
    uint8_t virtualKey;
    bool isDeadKey;
};
static_assert(sizeof(KeyState) == 12);

constexpr uint32_t kKindKeyboard = 0x00000010;
constexpr uint32_t kKindGamepad = 0x00040000;

// Gamepad buttons.
constexpr uint32_t kButtonA = 0x0004;
constexpr uint32_t kButtonB = 0x0008;
constexpr uint32_t kButtonX = 0x0010;
constexpr uint32_t kButtonY = 0x0020;
constexpr uint32_t kDPadUp = 0x0040;
constexpr uint32_t kDPadDown = 0x0080;
constexpr uint32_t kDPadLeft = 0x0100;
constexpr uint32_t kDPadRight = 0x0200;
constexpr uint32_t kLeftShoulder = 0x0400;
constexpr uint32_t kRightShoulder = 0x0800;

// Entries of IGameInput's table and of IGameInputReading's.
constexpr size_t kRelease = 2;
constexpr size_t kGetCurrentReading = 4;
constexpr size_t kGetKeyCount = 14;
constexpr size_t kGetKeyState = 15;
constexpr size_t kGetGamepadState = 22;
constexpr size_t kReadingEntries = 25;

using CreateFn = HRESULT (*)(void** gameInput);
using GetCurrentReadingFn = HRESULT (*)(void* self, uint32_t kind, void* device, void** reading);
using ReleaseFn = ULONG (*)(void* self);
using GetKeyCountFn = uint32_t (*)(void* self);
using GetKeyStateFn = uint32_t (*)(void* self, uint32_t count, KeyState* states);
using GetGamepadStateFn = bool (*)(void* self, GamepadState* state);

// The entry `index` of a COM object's table.
inline void** entryOf(void* object, size_t index) { return *static_cast<void***>(object) + index; }

}  // namespace gameinput
