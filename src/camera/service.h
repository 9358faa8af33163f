#pragma once
// What other features use of the camera features: whether Ghost Observer is on, its switch, where
// the freecam's view is, and the freecam's two script camera calls. Whether the freecam runs is the
// travel flag freecam::isActive (game/travel_flags.h).
//
// Owns nothing itself: camera/freecam.h owns what is named here.
// Runs on the UI script only.
#include <cstdint>

#include "core/types.h"
#include "game/travel_flags.h"

namespace freecam {

// Ghost Observer is on.
bool isGhostObserver();
// Ghost Observer on (the player frozen, invisible, ignored by everyone and the police, and the
// freecam asked for) or off (those four effects back as they were before it went on).
void setGhostObserver(bool on);
// Where the freecam's view is: false while it is off.
bool viewPosition(Vec3& out);
// One RENDER_SCRIPT_CAMS call with the six words in order.
void renderScriptCameras(uint32_t render, uint32_t ease, uint32_t easeTime, uint32_t third, uint32_t fourth,
                         uint32_t fifth);
// Makes the script camera the active one, or not.
void setCameraActive(int camera, bool active);

}  // namespace freecam
