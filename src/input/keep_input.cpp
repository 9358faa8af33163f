// The frame's keep-from-game request and the layer-import step. Sections: the request; the mask
// hand-over and the keyboard check; which modules are the layer's; the step.
#include "input/keep_input.h"

#include <windows.h>
#include <cstring>
#include <cwchar>

#include "core/files.h"
#include "core/guard.h"
#include "core/instance.h"
#include "core/loaded_modules.h"
#include "core/log.h"
#include "core/pe_image.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "input/emulated_pad.h"
#include "input/game_input.h"
#include "input/hid_pads.h"
#include "input/keys.h"
#include "input/key_filters.h"
#include "input/pads.h"

namespace {

// The menu's own keys, in this order: the arrows, Enter, Backspace, numpad 0, 2, 4, 5, 6, 8, minus.
constexpr int kMenuKeys[] = {VK_UP,      VK_DOWN,    VK_LEFT,    VK_RIGHT,   VK_RETURN,  VK_BACK,     VK_NUMPAD0,
                             VK_NUMPAD2, VK_NUMPAD4, VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD8, VK_OEM_MINUS};
// Keeping the whole keyboard hides these keys; 255 is no key, and below 8 are the mouse buttons.
constexpr int kFirstKeyboardKey = 8;
constexpr int kLastKeyboardKey = 254;
constexpr uint64_t kMaskHoldMs = 400;   // a kept key stays hidden this long after the last frame that kept it
constexpr int kHookRuns = 12;           // layer modules loaded later than ~110 s get no filter
constexpr uint64_t kHookEveryMs = 10000;
constexpr int kKeyboardChecks = 8;
constexpr uint64_t kKeyboardCheckEveryMs = 1500;
constexpr int kCheckedKeys[] = {'W', 'S', 'A', 'D'};
// The XInput DLLs a layer or the game loads, in the order the real XInputGetState is taken from.
constexpr const wchar_t* kXInputDlls[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};

struct Mask {
    uint8_t bytes[32] = {};
    void set(int vk) { bytes[vk >> 3] |= static_cast<uint8_t>(1u << (vk & 7)); }
};

// The frame's request, the switches handed down and the step's counts: the UI script's alone.
struct State {
    // The frame's request.
    Mask frameMask;
    bool maskDirty = false;
    bool menuKeysKept = false;  // only the menu's keys, through the filter
    bool wholeKeyboardKept = false;
    bool wholeKeyboardKeptLastFrame = false;
    // What the frame's callers asked RiriVode's blockGameInput to keep so far, and what it was last told:
    // the hook keeps that until told otherwise, so a frame that keeps nothing tells it once.
    uint32_t hookMaskNow = 0;
    uint32_t handedToHook = 0;

    bool menuKeysOnly = true;
    // The menu's open/close key as pads::tick last handed it on.
    int menuKey = 0;

    // The layer-import step.
    int hookRuns = 0;
    uint64_t nextHookRun = 0;
    bool hookStopped = false;
    int keyboardHooked = 0;  // the most keyboard slots found holding our stubs in one walk
    int xinputHooked = 0;    // the most XInput slots found holding the emulated pad's stubs in one walk
    uint64_t padsKeptAt = 0;  // GetTickCount64 of the last frame that kept the pads, 0 never
    // The first GetAsyncKeyState slot of the game executable that holds our stub: the keyboard check
    // reads through it what the layer reads.
    void** exeAsyncKeyStateSlot = nullptr;

    // The keyboard check.
    int keyboardChecks = 0;
    uint64_t nextKeyboardCheck = 0;
    bool keyboardCheckStopped = false;
};
State state;

// The shared block the stubs read: made by this copy or adopted from a stub of a copy before. Game
// threads read it through stubs that stay in their slots, so resetKeepInputState leaves it.
key_filters::KeyMaskBlock* block = nullptr;

// After a fault in the module walk the stubs found so far aren't trusted: the menu keeps the whole
// keyboard through RiriVode, as the fault's line says.
bool keyboardFilterInPlace() {
    return (!state.hookStopped && state.keyboardHooked > 0) || game_input::gameInputKeyboardTables() > 0;
}

wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool startsWithNoCase(const wchar_t* text, const wchar_t* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (lowerAscii(*text) != lowerAscii(*prefix)) return false;
    return true;
}

bool equalNoCase(const wchar_t* a, const wchar_t* b) {
    return startsWithNoCase(a, b) && std::wcslen(a) == std::wcslen(b);
}

bool startsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        const char a = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (a != *prefix) return false;
    }
    return true;
}

const wchar_t* fileNameOf(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return path.c_str() + (cut == std::wstring::npos ? 0 : cut + 1);
}

struct GamePath {
    std::wstring folder;
    std::wstring exeName;
};

// Told once, before any walk: the walk itself allocates nothing.
const GamePath& gamePath() {
    static const GamePath path = [] {
        GamePath found;
        util::gamePath(found.folder, found.exeName);
        return found;
    }();
    return path;
}

std::string exeFileName() {
    std::string name;
    for (wchar_t c : gamePath().exeName) name += c < 0x80 ? static_cast<char>(c) : '?';
    return name;
}

// The stub a keyboard import of this name gets, or kKeyStubs for one left alone.
key_filters::KeyStub keyStubFor(const char* name) {
    if (std::strcmp(name, "GetAsyncKeyState") == 0 || std::strcmp(name, "GetKeyState") == 0)
        return key_filters::kKeyStubKeyState;
    if (std::strcmp(name, "GetKeyboardState") == 0) return key_filters::kKeyStubKeyboardState;
    if (std::strcmp(name, "GetRawInputData") == 0) return key_filters::kKeyStubRawInput;
    return key_filters::kKeyStubs;
}

// What the walk over the process's modules hooked, and what it needs to know on the way. The visitor
// reaches it through one reference, so the walk allocates nothing.
struct LayerWalk {
    bool isExe = false;  // of the module being walked
    bool emulating = false;
    int keyboard = 0;  // keyboard slots that hold our stubs now
    int xinput = 0;    // XInput slots that hold the emulated pad's stubs now
    bool wantXInput = false;  // the real XInputGetState isn't known yet
    HMODULE xinputDlls[std::size(kXInputDlls)] = {};
};

// One import slot of a layer module: a keyboard read imported by name gets a keyboard stub (with
// menu_keys_only on), an XInput import the emulated pad's stub (with pad_emulation on).
void hookImport(const pe_image::ImportSlot& slot, LayerWalk& walk) {
    if (!slot.name && slot.ordinal == 0) return;  // a descriptor without a name table
    if (startsWithNoCase(slot.dll, "xinput")) {
        if (!walk.emulating) return;
        const emulated_pad::XInputStub stub =
            slot.name ? emulated_pad::xinputStubFor(slot.name) : emulated_pad::xinputStubForOrdinal(slot.ordinal);
        if (stub != emulated_pad::kXInputStubs && emulated_pad::placeXInputFilter(slot.slot, stub)) ++walk.xinput;
        return;
    }
    if (!state.menuKeysOnly || !slot.name) return;
    const key_filters::KeyStub stub = keyStubFor(slot.name);
    if (stub == key_filters::kKeyStubs || key_filters::placeKeyFilter(slot.slot, stub, nullptr, block) == key_filters::Placed::Refused)
        return;
    ++walk.keyboard;
    if (walk.isExe && !state.exeAsyncKeyStateSlot && std::strcmp(slot.name, "GetAsyncKeyState") == 0)
        state.exeAsyncKeyStateSlot = slot.slot;
}

// The XInput DLLs the walk passed, in kXInputDlls order, while the real XInputGetState isn't known yet:
// the walk sees every module anyway, where a lookup by name of a DLL that isn't loaded costs wine a
// search of the disk.
void noteXInputDll(const loaded_modules::Module& module, LayerWalk& walk) {
    if (!walk.wantXInput) return;
    const wchar_t* name = fileNameOf(module.path);
    for (size_t i = 0; i < std::size(kXInputDlls); ++i)
        if (!walk.xinputDlls[i] && equalNoCase(name, kXInputDlls[i])) walk.xinputDlls[i] = module.handle;
}

// The export of the first of them that has it, not an import slot: the layer's slots hold our filters,
// and the HID reader asks whether a real XInput pad is connected.
void handOverRealXInputGetState(const LayerWalk& walk) {
    for (HMODULE xinput : walk.xinputDlls) {
        if (!xinput) continue;
        if (FARPROC getState = GetProcAddress(xinput, "XInputGetState")) {
            hid_pads::setRealXInputGetState(reinterpret_cast<void*>(getState));
            return;
        }
    }
}

// Walks every module of the process and hooks the imports of the layer's; false when a layer module's
// import tables couldn't be read, which the step takes as it takes a fault.
bool hookLayerModules(LayerWalk& walk) {
    const HMODULE exe = GetModuleHandleW(nullptr);
    walk.emulating = pads::settings().emulation != 0;
    for (const loaded_modules::Module& module : loaded_modules::all()) {
        noteXInputDll(module, walk);
        if (!keep_input::isLayerModule(module.handle, module.path)) continue;
        walk.isExe = module.handle == exe;
        const bool readable = pe_image::forEachImport(module.base, [&walk](const pe_image::ImportSlot& slot) {
            hookImport(slot, walk);
            return true;
        });
        if (!readable) return false;
    }
    return true;
}

const char* downOrUp(SHORT state) { return (state & 0x8000) ? "down" : "UP"; }

// The line for support of what the layer, Windows and the game's GameInput readings (through the
// filter stubs when they are in place) say about a held key while the menu keeps only its own keys.
void keyboardCheck() {
    if (!state.menuKeysKept || state.keyboardCheckStopped || state.keyboardChecks >= kKeyboardChecks) return;
    int key = 0;
    for (int vk : kCheckedKeys)
        if (keys::down(vk)) {
            key = vk;
            break;
        }
    if (key == 0) return;
    const uint64_t now = GetTickCount64();
    if (now < state.nextKeyboardCheck) return;
    state.nextKeyboardCheck = now + kKeyboardCheckEveryMs;
    ++state.keyboardChecks;
    const char* layerSays = "not found";
    const char* windowsSays = "UP";
    std::string gameKeys;
    std::string gamePad;
    const bool read = guard::run([&] {
        using KeyState = SHORT(WINAPI*)(int);
        if (state.exeAsyncKeyStateSlot)
            layerSays = downOrUp(reinterpret_cast<KeyState>(*state.exeAsyncKeyStateSlot)(key));
        windowsSays = downOrUp(GetAsyncKeyState(key));
        gameKeys = game_input::gameKeyboardText();
        gamePad = game_input::gamePadText();
    });
    if (!read) {
        state.keyboardCheckStopped = true;
        util::log("keyboard check: a fault reading the layer's input; no more checks this run");
        return;
    }
    util::log("keyboard check (menu open, %c held): the layer's GetAsyncKeyState says %s; Windows' (through "
              "RiriVode) %s; the game's keyboard reading: %s; the game's pad: %s",
              key, layerSays, windowsSays, gameKeys.c_str(), gamePad.c_str());
}

}  // namespace

namespace keep_input {

// ---- the request -------------------------------------------------------------------------------------

void keepInputFromGame(uint32_t flags) {
    uint32_t toHook = flags & kKeepPads;
    if (toHook) {
        state.padsKeptAt = GetTickCount64();
        emulated_pad::maskEmulatedPad(state.padsKeptAt);
    }
    if (flags & kKeepKeyboard) {
        for (int vk = kFirstKeyboardKey; vk <= kLastKeyboardKey; ++vk) state.frameMask.set(vk);
        state.maskDirty = true;
        state.wholeKeyboardKept = true;
        toHook |= kKeepKeyboard;
    } else if (flags & kKeepMenuKeys) {
        if (state.menuKeysOnly && block && keyboardFilterInPlace()) {
            for (int vk : kMenuKeys) state.frameMask.set(vk);
            if (state.menuKey >= 1 && state.menuKey <= 255) state.frameMask.set(state.menuKey);
            state.maskDirty = true;
            state.menuKeysKept = true;
        } else {
            toHook |= kKeepKeyboard;
        }
    }
    // Every caller of the frame adds to what RiriVode keeps, so a later one never gives back an
    // earlier one's keys.
    state.hookMaskNow |= toHook;
    if (state.hookMaskNow != 0 || state.handedToHook != 0) blockGameInput(state.hookMaskNow);
    state.handedToHook = state.hookMaskNow;
    if (flags & kKeepPads) game_input::keepGameInputButtons(GetTickCount64());
}

bool keepKeyFromGame(int vk) {
    if (vk < 1 || vk > 255 || !state.menuKeysOnly || !block || !keyboardFilterInPlace()) return false;
    state.frameMask.set(vk);
    state.maskDirty = true;
    return true;
}

// ---- the mask hand-over ------------------------------------------------------------------------------

void handOverKeyMask() {
    keyboardCheck();
    state.menuKeysKept = false;
    state.wholeKeyboardKeptLastFrame = state.wholeKeyboardKept;
    state.wholeKeyboardKept = false;
    state.hookMaskNow = 0;
    if (!state.maskDirty) return;
    if (block) {
        // The mask first, then its new deadline: no stub hides keys for longer than they were kept.
        std::memcpy(block->mask, state.frameMask.bytes, sizeof block->mask);
        block->deadline = GetTickCount64() + kMaskHoldMs;
    }
    state.frameMask = Mask{};
    state.maskDirty = false;
}

void releaseInputToGame() {
    if (state.handedToHook != 0) blockGameInput(0);
    state.handedToHook = 0;
    state.hookMaskNow = 0;
    if (block) block->deadline = 0;
    game_input::clearGameInputDeadlines();
}

void setMenuKeysOnly(bool on) { state.menuKeysOnly = on; }

void setMenuKey(int vk) { state.menuKey = vk; }

int keyboardImportsHooked() { return state.keyboardHooked; }

int xinputImportsHooked() { return state.xinputHooked; }

uint64_t padsLastKeptAt() { return state.padsKeptAt; }

key_filters::KeyMaskBlock*& keyMaskBlock() { return block; }

bool keptWholeKeyboardLastFrame() { return state.wholeKeyboardKeptLastFrame; }

void resetKeepInputState() { state = State{}; }

// ---- which modules are the layer's -------------------------------------------------------------------

bool isLayerModule(HMODULE module, const std::wstring& path) {
    if (!module) return false;
    if (module == GetModuleHandleW(nullptr) || reinterpret_cast<uintptr_t>(module) == getGameBase()) return true;
    if (module == runtime::moduleHandle()) return false;
    const std::wstring& folder = gamePath().folder;
    if (folder.empty() || !startsWithNoCase(path.c_str(), folder.c_str())) return false;
    const wchar_t* name = fileNameOf(path);
    if (startsWithNoCase(name, L"xinput") || equalNoCase(name, L"RiriVode.dll") || equalNoCase(name, L"SDL3.dll"))
        return false;
    // Another copy of this plug-in (loaded, waiting or older) is ours, not the layer's. Its texts are
    // searched last: only the few modules of the game's folder come this far, never the system's.
    return instance::classifyModule(module) == 0;
}

// ---- the step ----------------------------------------------------------------------------------------

void hookLayerImports() {
    if (state.hookStopped || state.hookRuns >= kHookRuns || (!state.menuKeysOnly && pads::settings().emulation == 0))
        return;
    const uint64_t now = GetTickCount64();
    if (state.hookRuns > 0 && now < state.nextHookRun) return;
    state.nextHookRun = now + kHookEveryMs;
    ++state.hookRuns;
    gamePath();
    LayerWalk walk;
    walk.wantXInput = !hid_pads::realXInputGetStateKnown();
    bool readable = true;
    const bool ran = guard::run([&] { readable = hookLayerModules(walk); });
    if (walk.wantXInput) handOverRealXInputGetState(walk);
    // A fault, or an import table that the PE reader refuses before it would fault, stops it alike.
    if (!ran || !readable) {
        state.hookStopped = true;
        emulated_pad::noteLayerImportRun(state.hookRuns, state.xinputHooked, true);
        util::log("pads: a fault while looking at the layer's imports: no Xbox pad emulation, and the menu keeps the "
                  "whole keyboard from the game");
        return;
    }
    const int hooked = walk.keyboard;
    if (hooked > state.keyboardHooked) {
        state.keyboardHooked = hooked;
        const std::string key = keys::name(state.menuKey);
        util::log("keyboard: with the menu open only its keys (arrows, numpad, Enter, Backspace, %s) are kept from the "
                  "game, WASD and the rest still reach it: %d keyboard import(s) of %s",
                  key.c_str(), hooked, exeFileName().c_str());
    }
    if (walk.xinput > state.xinputHooked) {
        state.xinputHooked = walk.xinput;
        util::log("pads: the layer's XInput (%d import(s)) passes through, ready to show a pad it doesn't read as an "
                  "Xbox pad",
                  walk.xinput);
    }
    emulated_pad::noteLayerImportRun(state.hookRuns, state.xinputHooked, false);
    if (state.hookRuns == kHookRuns && state.menuKeysOnly && state.keyboardHooked == 0 &&
        game_input::gameInputKeyboardTables() == 0)
        util::log(
            "keyboard: none of the layer's keyboard imports found: the menu keeps the whole keyboard from the game");
}

}  // namespace keep_input
