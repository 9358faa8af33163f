#pragma once
// The detached freecam and Ghost Observer: a camera flown through the world while the player's
// character stays frozen where it stood, through one of the game's script cameras when a type of
// them is seen rendering, else in no-clip mode with the invisible character itself as the anchor
// (put back where it stood on exit); Ghost Observer, one switch that hides, freezes and lets the
// player be ignored, and starts the freecam; the Creator & Freecam page, the HUD bar and the
// recovery after a copy went away with the freecam on.
//
// Owns the freecam's state (the request, the mode, the script camera, the camera's place and look,
// Flight Speed and FOV, Ghost Observer's saved effects).
// Uses the player's effects (player/service.h), the undo list and the travel flags
// (travel/service.h), game/ for natives and the player ped, ui/ for keys, hotkeys, the page and
// drawing, input/ for keeping keys from the game and the pad, core's settings store, log and
// notifications.
// Runs on the UI script only: the per-frame and drawing steps, menu actions and the switch-offs.
#include <cstdint>
#include <string>

#include "camera/service.h"
#include "core/types.h"

namespace freecam {

// The freecam's modes.
enum Mode : int { kOff = 0, kScriptCamera = 1, kNoClip = 2 };

// Where the camera looks, in degrees: heading -180..180, pitch -89..89.
struct Look {
    float yaw = 0;
    float pitch = 0;
};

// ---- the UI script's steps ----
// The per-frame step: the Ghost Observer hotkey, start and stop following the request, then the
// keys kept from the game, the frozen character, the move and look, the camera or the no-clip anchor.
void tick(double now, float frameSeconds);
// The HUD bar while the freecam runs (not with the menu open or the HUD hidden).
void drawHud();
// Once, on the first frame with a player ped: when state.ini says the copy before went away with
// the freecam on, the view goes back to the game and the character is made whole again.
void recoverAfterUnload();
// Registers the page "creator_freecam" with its rows; its id.
int buildPages();

// The mode now; the freecam runs while it isn't kOff (the travel flag freecam::isActive asks it).
Mode currentMode();

// ---- what the switches and rows do ----
// Asks for the freecam or takes it away; the tick follows on its next run (an unload's own frame
// runs it still, so nothing is left behind).
void setWanted(bool on);
// Move Player to Camera: the character to the camera, recorded for Undo Last Teleport.
void movePlayerToCamera();
// The Camera Mode row's value: "off", "checking...", "script camera" or "no-clip", translated.
std::string modeText();
// The centred bar the camera features draw their HUD line in, with the text centred on it.
void drawBar(const std::string& text);

// ---- the look and zoom, as the tick computes them ----
// An angle in degrees brought into -180..180.
float wrapDegrees(float degrees);
// The look after a frame: the game camera's turn since last frame (previous to now, degrees; its
// heading change taken the short way round) plus the arrows (1 Left / Up, -1 Right / Down) at 90
// degrees a second, the heading wrapped and the pitch held within -89..89.
Look turnedLook(Look look, const Vec3& previousRotation, const Vec3& rotation, int arrowYaw, int arrowPitch,
                float frameSeconds);
// The field of view after a frame with Z (zoom -1) or X (zoom 1) held: 40 degrees a second, 10..120.
float zoomedFov(float fov, int zoom, float frameSeconds);

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace freecam
