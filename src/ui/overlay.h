#pragma once
// RiriVode's overlay window, where everything the menu draws ends up: finding it, hiding it from
// screen capture on request, and saying in the log why the menu can't be seen when it is open.
#include <windows.h>

namespace overlay {

// The overlay window of this process (class "RiriVodeOverlay"), or null; searches at most once a second.
HWND findOverlayWindow(double now);
// Asks for the overlay to be hidden from (or shown to) screen capture, and applies it at once.
void setCaptureHiding(bool hide);
// 1 hidden from screen capture, 0 visible to it, -1 Windows refused to hide it.
int captureHidingState();
// Per frame: puts the wanted capture setting on the overlay again every 2 s (RiriVode may make it anew).
void applyCaptureHiding(double now);
// Per frame: logs once per opening of the menu why the overlay isn't showing while the game is in front.
void diagnoseOverlay(double now, bool menuOpen);
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetOverlayState();

}  // namespace overlay
