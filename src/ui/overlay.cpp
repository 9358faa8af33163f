/*
 * Finds this process's overlay by enumerating the top-level windows, then uses the handle for two
 * per-frame jobs. One keeps the window's display affinity at the value last asked for; the other
 * times how long the window has been missing or invisible while the menu is open, and logs it.
 * Both share one cached handle, one search limit and one unlocked state, so the calls belong on
 * one thread, with times from the clock setCaptureHiding reads.
 */
#include "ui/overlay.h"

#include <cstdio>
#include <cwchar>
#include <string>

#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"

namespace {

constexpr double kSearchSeconds = 1.0;
constexpr double kApplySeconds = 2.0;
constexpr double kDiagnoseAfterSeconds = 2.0;
constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE, newer than some SDK headers
constexpr DWORD kNoAffinity = 0;             // WDA_NONE
constexpr const wchar_t* kOverlayClass = L"RiriVodeOverlay";
// Where the advice in the diagnosis sends people for a RiriVode.dll that explains itself.
constexpr const char* kDownloadPage = "https://quorvane.example/download";

// What the overlay search, the capture hiding and the diagnosis keep between frames: the UI script's alone.
struct State {
    HWND overlay = nullptr;
    double lastSearch = -1e300;  // far in the past, so the first call searches at once

    bool hideWanted = false;
    int hideState = 0;
    double nextApply = -1e300;

    bool missingNoted = false;  // the overlay has been missing since missingSince during this opening
    double missingSince = 0;
    bool diagnosisLogged = false;
};
State state;

bool ownedByThisProcess(HWND window) {
    DWORD process = 0;
    return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

// EnumWindows goes on to the next window on TRUE and ends at the first match on FALSE. The owner
// is checked first because another process can have a window of the same class.
BOOL CALLBACK matchOverlay(HWND window, LPARAM found) {
    if (!ownedByThisProcess(window)) return TRUE;
    wchar_t name[32] = {};
    // A class name of 32 characters or more comes back cut, and then differs anyway.
    if (GetClassNameW(window, name, 32) <= 0 || wcscmp(name, kOverlayClass) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

std::string className(HWND window) {
    wchar_t name[65] = {};
    if (GetClassNameW(window, name, 65) <= 0) return "";
    return util::toUtf8(name);
}

// Compares with the whole monitor, taskbar area included, and lets the window stick out: on a
// 1920x1080 screen at 0,0 a rect from -8,-8 to 1928,1088 fills it, while one whose bottom is 1040
// doesn't.
bool fillsItsMonitor(const RECT& rect, HWND window) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    HMONITOR screen = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (!screen || !GetMonitorInfoW(screen, &monitor)) return false;
    const RECT& m = monitor.rcMonitor;
    return rect.left <= m.left && rect.top <= m.top && rect.right >= m.right && rect.bottom >= m.bottom;
}

void logDiagnosis(HWND game, HWND overlayWindow) {
    RECT rect = {};
    const bool haveRect = GetWindowRect(game, &rect);
    const long width = haveRect ? rect.right - rect.left : 0;
    const long height = haveRect ? rect.bottom - rect.top : 0;
    const bool fills = haveRect && fillsItsMonitor(rect, game);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(game, GWL_STYLE));
    char overlayPart[128] = "not created";
    if (overlayWindow) {
        const HWND owner = GetWindow(overlayWindow, GW_OWNER);
        snprintf(overlayPart, sizeof overlayPart, "exists, drawn over %p%s", static_cast<void*>(owner),
                 owner != game ? " (not the window in front: RiriVode picked another window)" : "");
    }
    util::log("overlay: the menu is open but RiriVode's overlay isn't showing. Game window %p (class \"%s\", "
              "%ldx%ld%s, style %08lX); overlay %s. Use the RiriVode.dll from Quorvane's latest download (%s): its "
              "log has an \"overlay: ready\" line, and its \"overlay:\" lines then say why the menu is hidden",
              static_cast<void*>(game), className(game).c_str(), width, height, fills ? ", fills the screen" : "",
              static_cast<unsigned long>(style), overlayPart, kDownloadPage);
}

}  // namespace

namespace overlay {

HWND findOverlayWindow(double now) {
    if (state.overlay && IsWindow(state.overlay)) return state.overlay;
    state.overlay = nullptr;
    if (now - state.lastSearch < kSearchSeconds) return nullptr;
    // Stamped before the search, so one that finds nothing also holds back the next: after a
    // failed search at 5.0, calls before 6.0 return null without enumerating.
    state.lastSearch = now;
    HWND found = nullptr;
    EnumWindows(matchOverlay, reinterpret_cast<LPARAM>(&found));
    state.overlay = found;
    return state.overlay;
}

void setCaptureHiding(bool hide) {
    state.hideWanted = hide;
    const double now = util::nowSeconds();
    // Lets the time check in applyCaptureHiding pass, which could otherwise put the change off for
    // up to 2 s.
    state.nextApply = now;
    applyCaptureHiding(now);
}

int captureHidingState() { return state.hideState; }

void applyCaptureHiding(double now) {
    if (now < state.nextApply) return;
    state.nextApply = now + kApplySeconds;
    // A refused state of -1 gets past this, so dropping the request can still bring it back to 0.
    if (!state.hideWanted && state.hideState == 0) return;
    HWND window = findOverlayWindow(now);
    if (!window) {
        if (!state.hideWanted) state.hideState = 0;
        return;
    }
    // An affinity that can't be read counts as different, so the wanted one is set.
    DWORD current = 0xFFFFFFFF;
    if (!GetWindowDisplayAffinity(window, &current)) current = 0xFFFFFFFF;
    const DWORD wanted = state.hideWanted ? kExcludeFromCapture : kNoAffinity;
    // Reading first keeps a setting that is already right from being set and logged again every 2
    // s.
    if (current == wanted) {
        state.hideState = state.hideWanted ? 1 : 0;
        return;
    }
    if (SetWindowDisplayAffinity(window, wanted)) {
        state.hideState = state.hideWanted ? 1 : 0;
        util::log("capture: overlay %s screen capture", state.hideWanted ? "hidden from" : "visible to");
        return;
    }
    // Read at once, before another call can replace the thread's error code.
    const DWORD error = GetLastError();
    if (!state.hideWanted) return;
    // Only the change to -1 is logged; the retries every 2 s go on silently.
    if (state.hideState != -1)
        util::log("capture: Windows refused to hide the overlay from capture (error %lu)", error);
    state.hideState = -1;
}

void diagnoseOverlay(double now, bool menuOpen) {
    if (!menuOpen) {
        state.missingNoted = false;
        state.diagnosisLogged = false;
        return;
    }
    HWND game = GetForegroundWindow();
    if (ownedByThisProcess(game)) {
        HWND window = findOverlayWindow(now);
        if (!window || !IsWindowVisible(window)) {
            if (!state.missingNoted) {
                state.missingNoted = true;
                state.missingSince = now;
            }
            if (state.diagnosisLogged || now - state.missingSince < kDiagnoseAfterSeconds) return;
            state.diagnosisLogged = true;
            logDiagnosis(game, window);
            return;
        }
    }
    // Reached when the overlay shows or another process is in front: the 2 s count starts over,
    // but diagnosisLogged stays set, so the same opening isn't logged twice.
    state.missingNoted = false;
}

void resetOverlayState() { state = State{}; }

}  // namespace overlay
