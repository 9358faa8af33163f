// Keyboard handlers, the pad and the hook's own keys. Key messages reach the handlers from a short
// input thread of their own, as the hook delivers them outside the scripts.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/ririvode.h"
#include "internal.h"

namespace {

// The hook's console and plug-in reload keys until a plug-in moves them: ` and Insert.
constexpr int kDefaultHookKeys[2] = {VK_OEM_3, VK_INSERT};

// Held only while the list is read or changed, not while a handler runs, so a handler can register
// or unregister from inside its own call without deadlocking.
std::mutex handlersLock;
std::vector<KeyboardHandler> handlers;
// Indexed by virtual key code. deliver writes it, and the simulated user32 reads and altHeld take
// their answers from it.
bool held[256] = {};
PadReport pad{};
bool padConnected = false;
uint32_t blockedMask = 0;
int hookKeys[2] = {kDefaultHookKeys[0], kDefaultHookKeys[1]};
bool hookKeysRefused = false;  // setHookKey answers 0, as a hook that won't write its RiriVode.ini

std::vector<KeyboardHandler> handlersNow() {
    std::lock_guard<std::mutex> hold(handlersLock);
    return handlers;
}

BYTE scanCodeOf(DWORD vk) { return static_cast<BYTE>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)); }

bool isExtended(DWORD vk) {
    // Some of these share a scan code with a numpad key (Insert and numpad 0, for instance), so a
    // handler needs the flag to tell them apart.
    static const DWORD extended[] = {VK_INSERT, VK_DELETE,  VK_HOME, VK_END,  VK_PRIOR,    VK_NEXT,
                                     VK_LEFT,   VK_RIGHT,   VK_UP,   VK_DOWN, VK_RCONTROL, VK_RMENU,
                                     VK_DIVIDE, VK_NUMLOCK, VK_LWIN, VK_RWIN, VK_APPS};
    return std::find(std::begin(extended), std::end(extended), vk) != std::end(extended);
}

// The last key message, as GetRawInputData answers it for any input handle.
struct RawKey {
    bool any = false;
    DWORD vk = 0;
    BYTE scanCode = 0;
    bool up = false;
};
RawKey lastRawKey;

void deliver(DWORD vk, WORD repeats, BYTE scanCode, BOOL extended, BOOL withAlt, BOOL wasDownBefore, BOOL isUpNow) {
    // The state changes before the handlers run, so a handler that polls the keyboard already sees
    // the new state. Codes of 256 and above aren't recorded but still reach the handlers.
    if (vk < 256) held[vk] = !isUpNow;
    lastRawKey = RawKey{true, vk, scanCode, isUpNow != FALSE};
    std::thread input([=] {
        // A handler may unregister itself, so it runs on a copy of the list.
        for (KeyboardHandler handler : handlersNow())
            handler(vk, repeats, scanCode, extended, withAlt, wasDownBefore, isUpNow);
    });
    // Joining makes delivery synchronous: every handler has returned before the sim_ call does, so
    // a test can check the effects at once.
    input.join();
}

bool altHeld() { return held[VK_MENU] || held[VK_LMENU] || held[VK_RMENU]; }

// The keyboard as a module of the game reads it through user32, from the keys the tests hold.
SHORT WINAPI simulatedKeyState(int vk) {
    // The high bit means down. The low bit, which user32 uses for toggles, stays 0.
    return vk >= 0 && vk < 256 && held[vk] ? static_cast<SHORT>(0x8000) : 0;
}

BOOL WINAPI simulatedKeyboardState(PBYTE state) {
    if (!state) return FALSE;
    for (int vk = 0; vk < 256; ++vk) state[vk] = held[vk] ? 0x80 : 0;
    return TRUE;
}

// Follows the two-call pattern: a call with null data writes the needed size and returns 0, and a
// second call with a buffer copies the record and returns its size. Failures return -1 as a UINT.
UINT WINAPI simulatedRawInputData(HRAWINPUT, UINT command, LPVOID data, PUINT size, UINT headerSize) {
    constexpr UINT kKeyboardRecord = sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD);
    if (!size || headerSize != sizeof(RAWINPUTHEADER) || command != RID_INPUT || !lastRawKey.any)
        return static_cast<UINT>(-1);
    if (!data) {
        *size = kKeyboardRecord;
        return 0;
    }
    if (*size < kKeyboardRecord) return static_cast<UINT>(-1);
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEKEYBOARD;
    record.header.dwSize = kKeyboardRecord;
    record.header.wParam = RIM_INPUT;
    record.data.keyboard.MakeCode = lastRawKey.scanCode;
    record.data.keyboard.Flags = lastRawKey.up ? RI_KEY_BREAK : RI_KEY_MAKE;
    record.data.keyboard.VKey = static_cast<USHORT>(lastRawKey.vk);
    record.data.keyboard.Message = lastRawKey.up ? WM_KEYUP : WM_KEYDOWN;
    // Copies the header and keyboard part only. RAWINPUT's union is sized for its largest member,
    // so on x64 the whole struct is 48 bytes against 40 here and would overrun a buffer of the
    // size reported.
    std::memcpy(data, &record, kKeyboardRecord);
    return kKeyboardRecord;
}

}  // namespace

namespace input {

void* keyboardCall(const char* name) {
    static const redirect::Replacement entries[] = {
        {"GetAsyncKeyState", reinterpret_cast<void*>(simulatedKeyState)},
        {"GetKeyState", reinterpret_cast<void*>(simulatedKeyState)},
        {"GetKeyboardState", reinterpret_cast<void*>(simulatedKeyboardState)},
        {"GetRawInputData", reinterpret_cast<void*>(simulatedRawInputData)},
    };
    return redirect::replacementNamed(entries, name);
}

// Forgets handlers whose code lies in the range, so that later keys don't call into it.
void dropRange(uintptr_t base, size_t size) {
    std::lock_guard<std::mutex> hold(handlersLock);
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [=](KeyboardHandler handler) {
                                      const uintptr_t at = reinterpret_cast<uintptr_t>(handler);
                                      // Subtracting after the lower bound check avoids overflow in
                                      // base + size. With base 0x1000 and size 0x100, 0x10FF
                                      // matches and 0x1100 doesn't.
                                      return at >= base && at - base < size;
                                  }),
                   handlers.end());
}

void reset() {
    {
        std::lock_guard<std::mutex> hold(handlersLock);
        handlers.clear();
    }
    std::fill(std::begin(held), std::end(held), false);
    lastRawKey = RawKey{};
    pad = PadReport{};
    padConnected = false;
    blockedMask = 0;
    hookKeys[0] = kDefaultHookKeys[0];
    hookKeys[1] = kDefaultHookKeys[1];
    hookKeysRefused = false;
}

}  // namespace input

RIRIVODE_API void keyboardHandlerRegister(KeyboardHandler handler) {
    if (!handler) return;
    std::lock_guard<std::mutex> hold(handlersLock);
    // A handler registered twice is kept once, so it gets each message once.
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end()) handlers.push_back(handler);
}

RIRIVODE_API void keyboardHandlerUnregister(KeyboardHandler handler) {
    std::lock_guard<std::mutex> hold(handlersLock);
    handlers.erase(std::remove(handlers.begin(), handlers.end(), handler), handlers.end());
}

// The new mask replaces the old one whole. It is only recorded for sim_blockedInput; keys are
// still delivered.
RIRIVODE_API void blockGameInput(uint32_t mask) { blockedMask = mask; }

RIRIVODE_API int getHookKey(int which) { return which == 0 || which == 1 ? hookKeys[which] : 0; }

RIRIVODE_API int setHookKey(int which, int vk) {
    // A vk of 0 is accepted, and getHookKey then returns the same 0 it gives for an unknown index.
    if (hookKeysRefused || (which != 0 && which != 1) || vk < 0 || vk > 254) return 0;
    hookKeys[which] = vk;
    return 1;
}

RIRIVODE_API int getPadState(PadReport* out) {
    // On 0 the caller's report is left untouched.
    if (!out || !padConnected) return 0;
    *out = pad;
    return 1;
}

SIM_API void sim_keyDown(DWORD vk) {
    // Read before deliver overwrites it. A second sim_keyDown without a release reports the key as
    // already down, like auto-repeat.
    const bool wasDown = vk < 256 && held[vk];
    deliver(vk, 1, scanCodeOf(vk), isExtended(vk), altHeld(), wasDown, FALSE);
}

// altHeld is evaluated before deliver updates the state, so releasing Alt itself still reports Alt
// as held, while its first press doesn't.
SIM_API void sim_keyUp(DWORD vk) { deliver(vk, 1, scanCodeOf(vk), isExtended(vk), altHeld(), TRUE, TRUE); }

SIM_API void sim_tapKey(DWORD vk) {
    sim_keyDown(vk);
    sim_keyUp(vk);
}

SIM_API int sim_keyboardHandlerCount() {
    std::lock_guard<std::mutex> hold(handlersLock);
    return static_cast<int>(handlers.size());
}

SIM_API void sim_setPad(const PadReport* report, int connected) {
    // A null report zeroes the pad, but connected is applied separately, so a connected pad at
    // rest is possible.
    pad = report ? *report : PadReport{};
    padConnected = connected != 0;
}

SIM_API uint32_t sim_blockedInput() { return blockedMask; }

SIM_API int sim_hookKey(int which) { return getHookKey(which); }

// Sets the key directly, skipping both setHookKey's range check and the refusal switch.
SIM_API void sim_setHookKey(int which, int vk) {
    if (which == 0 || which == 1) hookKeys[which] = vk;
}

SIM_API void sim_refuseHookKeys(int refused) { hookKeysRefused = refused != 0; }
