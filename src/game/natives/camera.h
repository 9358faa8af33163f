#pragma once
// The game's camera natives, each spelled once beside its typed wrapper: the gameplay camera and the
// rendered one (position, rotation, field of view), the game's projection of a world point to the
// screen, and scripted cameras (made, placed, switched on, rendered and destroyed by a 32-bit id).
//
// Owns nothing: every answer comes from the game at the time of the call.
// Uses game/natives.h for the calls.
// Runs on the two RiriVode scripts only (the UI script and worker jobs), where natives may be called.
//
// Rotations come in the units the build answers in (game/nearby.h learns which); the field of view
// is always degrees.
#include <cstdint>

#include "core/types.h"
#include "game/natives.h"

namespace natives::camera {

// The rotation order every rotation native here is asked in.
constexpr int32_t kRotationOrder = 2;

// ---- the gameplay camera ----
constexpr uint64_t kGameplayPosition = 0xF467A691A6ACDFDFULL;
inline Vec3 gameplayCameraPosition() { return natives::readVec3(natives::call(kGameplayPosition)); }

constexpr uint64_t kGameplayRotation = 0xA7D6A859FDAD2D4AULL;
inline Vec3 gameplayCameraRotation() { return natives::readVec3(natives::call(kGameplayRotation, kRotationOrder)); }

constexpr uint64_t kGameplayFov = 0x311391AF095691A5ULL;
inline float gameplayCameraFov() { return natives::readFloat(natives::call(kGameplayFov)); }

// True while the gameplay camera follows the player the usual way (the units are learned only then).
constexpr uint64_t kGameplaySettled = 0xB7CB1BED799F158EULL;
inline bool gameplayCameraSettled() { return natives::readBool(natives::call(kGameplaySettled)); }

// ---- the rendered camera ----
constexpr uint64_t kRenderedPosition = 0x13D4BE90ACAD1FDAULL;
inline Vec3 renderedCameraPosition() { return natives::readVec3(natives::call(kRenderedPosition)); }

constexpr uint64_t kRenderedRotation = 0x7A22D9359FD97A42ULL;
inline Vec3 renderedCameraRotation() { return natives::readVec3(natives::call(kRenderedRotation, kRotationOrder)); }

constexpr uint64_t kRenderedFov = 0xE1AF7095FB508868ULL;
inline float renderedCameraFov() { return natives::readFloat(natives::call(kRenderedFov)); }

// ---- the screen ----
// The game's projection of the point: true when it answered one, with *x and *y as fractions of the
// window (not necessarily on it).
constexpr uint64_t kGetScreenCoordFromWorldCoord = 0x3374F13934AF2850ULL;
inline bool screenCoordFromWorldCoord(const Vec3& point, float* x, float* y) {
    natives::OutArea ax, ay;
    if (!natives::readBool(natives::call(kGetScreenCoordFromWorldCoord, point, &ax, &ay))) return false;
    *x = natives::readFloat(ax.words);
    *y = natives::readFloat(ay.words);
    return true;
}

// ---- scripted cameras ----
// A camera of the type; its id, below 0 when none was made.
constexpr uint64_t kCreateCamera = 0x15B993B9A8320786ULL;
inline int32_t createCamera(uint32_t type) { return natives::readI32(natives::call(kCreateCamera, type, 0)); }

constexpr uint64_t kSetPosition = 0x611B6219061182BEULL;
inline void setCameraPosition(int32_t camera, const Vec3& position) {
    natives::call(kSetPosition, camera, position, 0);
}

constexpr uint64_t kSetRotation = 0xF52878E69C20597EULL;
inline void setCameraRotation(int32_t camera, const Vec3& rotation) {
    natives::call(kSetRotation, camera, rotation, kRotationOrder, 0);
}

constexpr uint64_t kSetFov = 0x77262BD6D89991A6ULL;
inline void setCameraFov(int32_t camera, float fov) { natives::call(kSetFov, camera, fov); }

constexpr uint64_t kIsActive = 0x3AC92C60BBEA0759ULL;
inline bool cameraIsActive(int32_t camera) { return natives::readBool(natives::call(kIsActive, camera)); }

constexpr uint64_t kSetActive = 0x9EC7FF3778D6A435ULL;
inline void setCameraActive(int32_t camera, bool active) { natives::call(kSetActive, camera, active); }

constexpr uint64_t kDestroy = 0x2802AEBAB1981F49ULL;
inline void destroyCamera(int32_t camera) { natives::call(kDestroy, camera, 0); }

// Renders through the active scripted camera, or back through the game's: the switch, then the
// game's five words after it (always 0, 0, 1, 0, 0 here).
constexpr uint64_t kRenderScriptCams = 0x1B6BD1B0CCD7EE98ULL;
inline void renderScriptCams(uint32_t render, uint32_t ease, uint32_t easeTime, uint32_t third, uint32_t fourth,
                             uint32_t fifth) {
    natives::call(kRenderScriptCams, render, ease, easeTime, third, fourth, fifth);
}
inline void renderScriptCams(bool on) { renderScriptCams(on ? 1u : 0u, 0u, 0u, 1u, 0u, 0u); }

// Told each time rendering goes back to the game's camera, so that it takes the view up again.
constexpr uint64_t kGameCameraBack = 0x1B6C104179335083ULL;
inline void gameCameraBack() { natives::call(kGameCameraBack); }

// Where the game streams the world in, and how fast that spot moves, for a view away from the player.
constexpr uint64_t kSetFocus = 0x99BABF1DDA091077ULL;
inline void setStreamingFocus(const Vec3& position, const Vec3& velocity) {
    natives::call(kSetFocus, position, velocity);
}

}  // namespace natives::camera
