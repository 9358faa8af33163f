// The game's window and the window in front. The sim makes a real window for the game (this
// process's, a 1920 x 1080 client) and RiriVode's overlay over it, as the game and the hook have
// them, so that every window call a plug-in makes finds real windows in user32. Only the question
// which window is in front is answered by the sim (redirected GetForegroundWindow): under wine it is
// a wine-server round trip every frame, and the answer is the sim's to give anyway. The hook's
// gameInView says whether the game's window is the one in front.
#include <atomic>

#include "core/ririvode.h"
#include "internal.h"

namespace {

// The client size the plug-in draws for until it has read one, so a session looks the same either way.
constexpr int kGameWidth = 1920;
constexpr int kGameHeight = 1080;
constexpr const wchar_t* kGameClass = L"SimulatedGame";
constexpr const wchar_t* kOverlayClass = L"RiriVodeOverlay";

// Made once, on the thread that first asks (a test's or the host's main thread), and kept for the
// process's life like the clock: a module redirected for the whole process keeps its answers.
HWND game = nullptr;
HWND overlay = nullptr;
// Read by redirected modules on any thread.
std::atomic<HWND> front{nullptr};

HINSTANCE ownInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ownInstance), &module);
    return module;
}

HWND makeWindow(const wchar_t* type, DWORD extendedStyle, HWND owner) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = ownInstance();
    windowClass.lpszClassName = type;
    RegisterClassW(&windowClass);
    return CreateWindowExW(extendedStyle, type, L"", WS_POPUP | WS_VISIBLE, 0, 0, kGameWidth, kGameHeight, owner,
                           nullptr, windowClass.hInstance, nullptr);
}

}  // namespace

namespace game_window {

void make() {
    if (game) return;
    game = makeWindow(kGameClass, 0, nullptr);
    front = game;
}

void makeOverlay() {
    make();
    if (overlay || !game) return;
    // Drawn over the game and never taking the input or the focus from it.
    overlay = makeWindow(kOverlayClass, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, game);
}

HWND inFront() { return front.load(); }

void reset() { front = game; }

}  // namespace game_window

// Without a display driver no window can be made: then nothing is in front and the game counts as in view.
RIRIVODE_API int gameInView() { return front.load() == game ? 1 : 0; }

SIM_API HWND sim_gameWindow() { return game; }

SIM_API void sim_setForegroundWindow(HWND window) { front = window; }

SIM_API void sim_setGameInView(int inFront) { front = inFront ? game : GetDesktopWindow(); }
