// Finding RiriVode's overlay window, hiding it from screen capture, and the log line that says why
// an open menu can't be seen. The windows here are this test's own, put in front through the sim;
// wine makes them only where it has a display driver (a real display or its null driver), elsewhere
// these tests are skipped.
#include "ui/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim.h"

namespace {

// The affinity value the tests pass to SetWindowDisplayAffinity and expect to read back once
// hiding is applied; they use 0 to put a window back in view.
constexpr DWORD kExcludeFromCapture = 0x11;

// Each search resumes one entry after the last hit, so a line counts once even if it holds the
// text twice. A negative index ends the loop.
int logsSince(int from, const char* text) {
    int count = 0;
    for (int at = sim_findLog(text, from); at >= 0; at = sim_findLog(text, at + 1)) ++count;
    return count;
}

// The result is ignored: registering a name again in the same process fails and leaves the first
// class in place, which is all the tests need.
void registerClass(const wchar_t* name) {
    WNDCLASSW type = {};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = name;
    RegisterClassW(&type);
}

struct Overlay : ::testing::Test {
    std::vector<HWND> windows;
    int logStart = 0;

    // Classes must exist before SetUp makes its probe window. Two of the names are the real one
    // with a letter added and a letter missing, to catch a search that matches loosely.
    static void SetUpTestSuite() {
        for (const wchar_t* name : {L"RiriVodeOverlay", L"RiriVodeOverlayX", L"RiriVodeOverla", L"QuorvaneTestGame"})
            registerClass(name);
    }

    void SetUp() override {
        // Nothing searched for, wanted or logged yet, as at load.
        overlay::resetOverlayState();
        // On a skip nothing is left to clean up, because make() records only windows that were
        // really created; TearDown still runs.
        HWND probe = make(L"QuorvaneTestGame", nullptr, false);
        if (!probe) GTEST_SKIP() << "wine has no display driver here, so no window can be made";
        DestroyWindow(probe);
        // The probe's handle is dead by now, and Windows may give the same value to a later
        // window, so it must not stay in the list.
        windows.clear();
        logStart = sim_logCount();
    }

    void TearDown() override {
        sim_setGameInView(1);
        // Destroying an owner also destroys the windows it owns, and some tests destroy windows
        // themselves, so a later call here may get a dead handle and simply fail.
        for (HWND window : windows) DestroyWindow(window);
        // Five seconds is longer than both the one-second search limit and the two-second
        // comparison interval, so neither carries over into switching hiding off.
        step(5.0);
        overlay::setCaptureHiding(false);
    }

    static double now() { return sim_clockSeconds(); }
    static void step(double seconds) { sim_advanceClock(seconds); }

    // A window that isn't shown is a plain popup without WS_VISIBLE. As neither style is a child
    // style, the owner argument makes an owned window, which is what the log line reports as
    // "drawn over".
    HWND make(const wchar_t* type, HWND owner, bool shown, int width = 200, int height = 100) {
        HWND window = CreateWindowExW(0, type, L"", shown ? WS_OVERLAPPEDWINDOW | WS_VISIBLE : WS_POPUP, 0, 0,
                                      width, height, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window) windows.push_back(window);
        return window;
    }

    // A shown window of this process in front, as the game's would be.
    HWND game(int width = 200, int height = 100) {
        HWND window = make(L"QuorvaneTestGame", nullptr, true, width, height);
        sim_setForegroundWindow(window);
        return window;
    }

    int logs(const char* text) const { return logsSince(logStart, text); }
    // Looks at the whole log, not just this test's part, so check with logs() first that the
    // expected line was written.
    std::string lastLog() const { return sim_logCount() > 0 ? sim_logLine(sim_logCount() - 1) : ""; }
};

// Whether this Windows (or wine) lets a window be kept out of screen capture at all.
bool affinityAccepted() {
    HWND window = CreateWindowExW(0, L"QuorvaneTestGame", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    const bool accepted = SetWindowDisplayAffinity(window, kExcludeFromCapture);
    DestroyWindow(window);
    return accepted;
}

TEST_F(Overlay, OnlyTheExactClassCountsAndTheSearchRunsAtMostOnceASecond) {
    make(L"RiriVodeOverlayX", nullptr, false);
    make(L"RiriVodeOverla", nullptr, false);
    EXPECT_EQ(overlay::findOverlayWindow(now()), nullptr);

    HWND overlay = make(L"RiriVodeOverlay", nullptr, false);
    step(0.9);
    EXPECT_EQ(overlay::findOverlayWindow(now()), nullptr);  // searched 0.9 s ago
    // Now exactly 1.0 s since the first search, and the limit is inclusive. The search that found
    // nothing counted against it too.
    step(0.1);
    EXPECT_EQ(overlay::findOverlayWindow(now()), overlay);
    EXPECT_EQ(overlay::findOverlayWindow(now()), overlay);  // kept while it is a window

    DestroyWindow(overlay);
    HWND again = make(L"RiriVodeOverlay", nullptr, false);
    // The dead handle is dropped at once, but its replacement isn't found yet: the last search ran
    // at this same clock time. One second later it is.
    EXPECT_EQ(overlay::findOverlayWindow(now()), nullptr);
    step(1.0);
    EXPECT_EQ(overlay::findOverlayWindow(now()), again);
}

TEST_F(Overlay, CaptureHidingIsAppliedAndComparedAgainEveryTwoSeconds) {
    HWND overlay = make(L"RiriVodeOverlay", nullptr, false);
    const bool accepted = affinityAccepted();
    // Takes effect within the call: state and log are checked before any applyCaptureHiding.
    overlay::setCaptureHiding(true);
    if (accepted) {
        EXPECT_EQ(overlay::captureHidingState(), 1);
        EXPECT_EQ(logs("capture: overlay hidden from screen capture"), 1);
        // Something put the overlay back in view: the next comparison hides it again.
        SetWindowDisplayAffinity(overlay, 0);
        // 1.9 s after the last comparison nothing is touched, so the affinity stays 0; the further
        // 0.1 s makes it due, and hiding again logs a second line.
        step(1.9);
        overlay::applyCaptureHiding(now());
        DWORD affinity = 0;
        GetWindowDisplayAffinity(overlay, &affinity);
        EXPECT_EQ(affinity, 0u);
        step(0.1);
        overlay::applyCaptureHiding(now());
        GetWindowDisplayAffinity(overlay, &affinity);
        EXPECT_EQ(affinity, kExcludeFromCapture);
        EXPECT_EQ(logs("capture: overlay hidden from screen capture"), 2);
    } else {
        EXPECT_EQ(overlay::captureHidingState(), -1);
        EXPECT_EQ(logs("capture: Windows refused to hide the overlay from capture (error "), 1);
        // Each pass is a full two seconds on, so the comparison is due every time and only the
        // repeated log line is held back.
        for (int i = 0; i < 3; ++i) {
            step(2.0);
            overlay::applyCaptureHiding(now());
        }
        EXPECT_EQ(overlay::captureHidingState(), -1);
        EXPECT_EQ(logs("capture: Windows refused"), 1);  // once until it succeeds or is switched off
    }
    // Off: an overlay already visible to capture needs no change and says nothing.
    const int before = sim_logCount();
    overlay::setCaptureHiding(false);
    if (!accepted) {
        EXPECT_EQ(overlay::captureHidingState(), 0);
        EXPECT_EQ(logsSince(before, "capture: "), 0);
    } else {
        EXPECT_EQ(overlay::captureHidingState(), 0);
        EXPECT_EQ(logsSince(before, "capture: overlay visible to screen capture"), 1);
    }
}

TEST_F(Overlay, HidingWantedBeforeTheOverlayExistsIsAppliedWithinTwoSecondsOfIt) {
    overlay::setCaptureHiding(true);
    EXPECT_EQ(overlay::captureHidingState(), 0);  // nothing to hide yet, nothing said
    EXPECT_EQ(logs("capture: "), 0);
    step(0.5);
    make(L"RiriVodeOverlay", nullptr, false);
    const int expected = affinityAccepted() ? 1 : -1;
    // The overlay appears at 0.5 s and the passes run at 1.0, 1.5, 2.0 and 2.5 s, so the last is
    // exactly two seconds after it. Hidden or refused, one line is logged.
    for (int i = 0; i < 4; ++i) {
        step(0.5);
        overlay::applyCaptureHiding(now());
    }
    EXPECT_EQ(overlay::captureHidingState(), expected);
    EXPECT_EQ(logs("capture: "), 1);
}

TEST_F(Overlay, CaptureHidingOffWithoutAnOverlayIsVisible) {
    overlay::setCaptureHiding(true);
    overlay::setCaptureHiding(false);
    EXPECT_EQ(overlay::captureHidingState(), 0);
    EXPECT_EQ(logs("capture: "), 0);
}

TEST_F(Overlay, AHiddenOverlayWithTheGameInFrontIsLoggedOncePerOpeningAfterTwoSeconds) {
    HWND front = game();
    HWND overlay = make(L"RiriVodeOverlay", front, false);
    // diagnoseOverlay is given its times directly, so the offsets below stand in for moving the
    // clock.
    const double opened = now();
    overlay::diagnoseOverlay(opened, true);
    overlay::diagnoseOverlay(opened + 1.9, true);
    EXPECT_EQ(logs("overlay: "), 0);
    overlay::diagnoseOverlay(opened + 2.0, true);
    ASSERT_EQ(logs("overlay: "), 1);
    const std::string line = lastLog();
    char handles[64];
    // With a 16-digit %p this text is 63 characters and just fits the buffer with its terminator.
    snprintf(handles, sizeof handles, "Game window %p (class \"QuorvaneTestGame\", 200x100", static_cast<void*>(front));
    EXPECT_NE(line.find(handles), std::string::npos) << line;
    char style[32];
    // Read from the live window because Windows may add style bits to those asked for at creation.
    snprintf(style, sizeof style, "style %08lX)", static_cast<unsigned long>(GetWindowLongW(front, GWL_STYLE)));
    EXPECT_NE(line.find(style), std::string::npos) << line;
    char owner[64];
    snprintf(owner, sizeof owner, "overlay exists, drawn over %p.", static_cast<void*>(front));
    EXPECT_NE(line.find(owner), std::string::npos) << line;
    EXPECT_EQ(line.find("fills the screen"), std::string::npos);
    EXPECT_NE(line.find("\"overlay: ready\""), std::string::npos);
    (void)overlay;

    overlay::diagnoseOverlay(opened + 10, true);
    EXPECT_EQ(logs("overlay: "), 1);
    // Closing the menu allows a new line: reopened at 12, it is still silent at 13.9 (1.9 s) and
    // logs at 14.
    overlay::diagnoseOverlay(opened + 11, false);
    overlay::diagnoseOverlay(opened + 12, true);
    overlay::diagnoseOverlay(opened + 13.9, true);
    EXPECT_EQ(logs("overlay: "), 1);
    overlay::diagnoseOverlay(opened + 14, true);
    EXPECT_EQ(logs("overlay: "), 2);
}

TEST_F(Overlay, AVisibleOverlayOrAGameNotInFrontIsNotLogged) {
    HWND front = game();
    HWND overlay = make(L"RiriVodeOverlay", front, false);
    ShowWindow(overlay, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(IsWindowVisible(overlay));
    const double opened = now();
    for (int i = 0; i <= 6; ++i) overlay::diagnoseOverlay(opened + i, true);
    EXPECT_EQ(logs("overlay: "), 0);

    // Hidden again: the two seconds count from now, not from the opening.
    ShowWindow(overlay, SW_HIDE);
    // Hidden time starts here at 7, so 8.5 is 1.5 s in and 9 reaches the two seconds.
    overlay::diagnoseOverlay(opened + 7, true);
    overlay::diagnoseOverlay(opened + 8.5, true);
    EXPECT_EQ(logs("overlay: "), 0);
    overlay::diagnoseOverlay(opened + 9, true);
    EXPECT_EQ(logs("overlay: "), 1);

    // Another program in front (the desktop here): the game isn't what the player looks at.
    overlay::diagnoseOverlay(opened + 10, false);
    sim_setForegroundWindow(GetDesktopWindow());
    DWORD process = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &process);
    // The case only means something if the desktop window belongs to another process.
    ASSERT_NE(process, GetCurrentProcessId());
    for (int i = 11; i <= 16; ++i) overlay::diagnoseOverlay(opened + i, true);
    EXPECT_EQ(logs("overlay: "), 1);
}

TEST_F(Overlay, TheLineSaysWhenNoOverlayWasMadeAndWhenTheGameFillsTheScreen) {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT& screen = monitor.rcMonitor;
    HWND front = game(screen.right - screen.left, screen.bottom - screen.top);
    // The size and the insert-after window are ignored because of the flags; only the position
    // changes, so the window covers the monitor exactly.
    SetWindowPos(front, nullptr, screen.left, screen.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const double opened = now();
    overlay::diagnoseOverlay(opened, true);
    overlay::diagnoseOverlay(opened + 2, true);
    ASSERT_EQ(logs("overlay: "), 1);
    const std::string line = lastLog();
    EXPECT_NE(line.find(", fills the screen"), std::string::npos) << line;
    EXPECT_NE(line.find("overlay not created. Use"), std::string::npos) << line;
    // With no overlay there is no owner to compare with the window in front.
    EXPECT_EQ(line.find("not the window in front"), std::string::npos) << line;
}

TEST_F(Overlay, AnOverlayOverAnotherWindowIsNamed) {
    // Same class as the game window made below, so only the handle in the line tells the two
    // apart.
    HWND other = make(L"QuorvaneTestGame", nullptr, false);
    make(L"RiriVodeOverlay", other, false);
    game();
    const double opened = now();
    overlay::diagnoseOverlay(opened, true);
    overlay::diagnoseOverlay(opened + 2, true);
    ASSERT_EQ(logs("overlay: "), 1);
    const std::string line = lastLog();
    char owner[64];
    snprintf(owner, sizeof owner, "drawn over %p (not the window in front: RiriVode picked another window).",
             static_cast<void*>(other));
    EXPECT_NE(line.find(owner), std::string::npos) << line;
}

}  // namespace
