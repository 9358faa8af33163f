// The game's own screen projection, as its world-to-screen native answers for a camera: a pinhole
// camera of the rendered field of view (vertical, degrees) over the 16:9 game window.
#include <cmath>

#include "internal.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kAspect = 16.0f / 9.0f;
// Nearer than this in front of the lens the game draws nothing.
constexpr float kNearPlane = 0.05f;

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

namespace natives {

bool projectThroughCamera(const Vec3& point, const Vec3& camera, const Vec3& rotationDegrees, float fovDegrees,
                          float* x, float* y) {
    const float pitch = rotationDegrees.x * kRadiansPerDegree;
    const float yaw = rotationDegrees.z * kRadiansPerDegree;
    const Vec3 forward{-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch), 0};
    const Vec3 right{std::cos(yaw), std::sin(yaw), 0, 0};
    const Vec3 up{std::sin(yaw) * std::sin(pitch) * -1.0f, std::cos(yaw) * std::sin(pitch) * -1.0f, std::cos(pitch), 0};
    const Vec3 d{point.x - camera.x, point.y - camera.y, point.z - camera.z, 0};
    const float depth = dot(d, forward);
    if (depth < kNearPlane) return false;
    const float halfHeight = std::tan(fovDegrees * kRadiansPerDegree / 2.0f);
    const float sx = 0.5f + 0.5f * dot(d, right) / (depth * halfHeight * kAspect);
    const float sy = 0.5f - 0.5f * dot(d, up) / (depth * halfHeight);
    if (sx < 0 || sx > 1 || sy < 0 || sy > 1) return false;
    *x = sx;
    *y = sy;
    return true;
}

}  // namespace natives
