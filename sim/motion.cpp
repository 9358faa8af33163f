// The kinematic peds' physics (the rule is in sim.h, "kinematic peds"): forces, the gait's drive on
// the ground, gravity in the air, the ground and one wall.
#include <algorithm>
#include <cmath>

#include "internal.h"

namespace {

constexpr float kGravity = 9.81f;
// On the ground each step closes dt / kDriveSeconds of the gap between the horizontal velocity and
// the gait's speed, so a change of gait eases in instead of jumping.
constexpr float kDriveSeconds = 0.5f;
constexpr float kJumpSpeed = 4.0f;
// move indexes this without a range check, so a gait added to SimGait needs its entry here as well
// as a wider check in sim_setPedGait.
constexpr float kGaitSpeeds[] = {0.0f, 1.6f, 4.5f, 7.0f};  // by SimGait

// wallPoint and wallNormal mean something only while this is true; reset clears just the flag.
bool wallSet = false;
Vec3 wallPoint;
Vec3 wallNormal;

world::Body* kinematicPed(Entity ped) {
    world::Body* body = world::find(ped);
    return body && body->type == SIM_PED ? body : nullptr;
}

bool inAir(const world::Body& body) { return (body.state.flags & SIM_IN_AIR) != 0; }

void setInAir(world::Body& body, bool on) {
    body.state.flags = on ? body.state.flags | SIM_IN_AIR : body.state.flags & ~static_cast<uint32_t>(SIM_IN_AIR);
}

// Back on its side of the wall, without the velocity into it.
void holdAtWall(world::Body& body) {
    if (!wallSet) return;
    world::Motion& m = body.motion;
    // Signed distance from the wall, negative behind it. With the wall at x = 10 and normal (-1,
    // 0), a ped at x = 10.5 has depth -0.5 and is put back to x = 10.
    const float depth = (body.position.x - wallPoint.x) * wallNormal.x + (body.position.y - wallPoint.y) * wallNormal.y;
    if (depth >= 0) return;
    body.position.x -= depth * wallNormal.x;
    body.position.y -= depth * wallNormal.y;
    const float into = m.velocity.x * wallNormal.x + m.velocity.y * wallNormal.y;
    // Only the part of the velocity heading into the wall goes, so a ped slides along it and can
    // still walk away from it.
    if (into < 0) {
        m.velocity.x -= into * wallNormal.x;
        m.velocity.y -= into * wallNormal.y;
    }
}

float speedOf(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Straight at the fly task's point; it hovers there until the next task, and touching the ground
// ends the flight.
void fly(world::Body& body, float dt) {
    world::Motion& m = body.motion;
    m.force = Vec3{};
    const Vec3 gap{m.flyTo.x - body.position.x, m.flyTo.y - body.position.y, m.flyTo.z - body.position.z, 0.0f};
    const float distance = speedOf(gap);
    // Far off, the velocity has length flySpeed. Within one step's reach, share is 1 / dt, which
    // lands exactly on the point: a gap of 0.3 at dt 0.1 gives velocity 3. The dt test avoids
    // dividing by zero when the ped is already there.
    const float share = distance > m.flySpeed * dt ? m.flySpeed / distance : (dt > 0 ? 1.0f / dt : 0.0f);
    m.velocity = Vec3{gap.x * share, gap.y * share, gap.z * share, 0.0f};
    body.position.x += m.velocity.x * dt;
    body.position.y += m.velocity.y * dt;
    body.position.z += m.velocity.z * dt;
    const float ground = world::groundHeight();
    if (body.position.z <= ground) {
        body.position.z = ground;
        m.velocity = Vec3{};
        m.flying = false;
    }
    setInAir(body, body.position.z > ground);
    body.state.speed = speedOf(m.velocity);
}

void move(world::Body& body, float dt) {
    world::Motion& m = body.motion;
    if (m.flying) {
        fly(body, dt);
        return;
    }
    m.velocity.x += m.force.x * dt;
    m.velocity.y += m.force.y * dt;
    m.velocity.z += m.force.z * dt;
    m.force = Vec3{};
    if (m.takeOff) {
        // The larger value wins: rising at 1 becomes 4, while a force that already lifts the ped
        // at 6 keeps its 6.
        m.velocity.z = std::max(m.velocity.z, kJumpSpeed);
        m.takeOff = false;
    }
    // The flag still says grounded on the step of a take-off, so the upward velocity must be
    // tested too, or the drive below would zero the jump.
    if (!inAir(body) && m.velocity.z <= 0) {
        const Vec3 ahead = motion::forward(body);
        const float gaitSpeed = kGaitSpeeds[m.gait] * m.moveRate;
        // At dt 0.1 the share is 0.2, so a ped at rest told to go 4.5 reaches 0.9 after one step.
        // The cap keeps steps longer than half a second from overshooting.
        const float share = std::min(1.0f, dt / kDriveSeconds);
        m.velocity.x += (ahead.x * gaitSpeed - m.velocity.x) * share;
        m.velocity.y += (ahead.y * gaitSpeed - m.velocity.y) * share;
        m.velocity.z = 0;
    } else {
        m.velocity.z -= kGravity * dt;
    }
    body.position.x += m.velocity.x * dt;
    body.position.y += m.velocity.y * dt;
    body.position.z += m.velocity.z * dt;
    holdAtWall(body);
    const float ground = world::groundHeight();
    // A ped moving upwards at ground height is left alone, so it isn't snapped back as it takes
    // off.
    if (body.position.z <= ground && m.velocity.z <= 0) {
        body.position.z = ground;
        m.velocity.z = 0;
        // Tested before the flag is cleared: only coming down out of the air ends a jump.
        if (inAir(body)) m.jumping = false;
        setInAir(body, false);
    } else {
        setInAir(body, true);
    }
    body.state.speed = speedOf(m.velocity);
}

}  // namespace

namespace motion {

void step(float seconds) {
    for (Entity entity : world::liveEntities()) {
        world::Body* body = kinematicPed(entity);
        // The game holds a frozen body where it is, gravity and all.
        if (body && body->motion.kinematic && !body->vitals.frozen && world::vehicleOf(entity) == Entity{})
            move(*body, seconds);
    }
}

// Heading is in radians: 0 faces +y and a quarter turn (pi / 2) faces -x.
Vec3 forward(const world::Body& body) {
    return Vec3{-std::sin(body.heading), std::cos(body.heading), 0.0f, 0.0f};
}

void reset() { wallSet = false; }

// The velocity stays, so the ped carries it into move's ordinary rules on the next step.
void endFlight(Entity ped) {
    if (world::Body* body = kinematicPed(ped)) body->motion.flying = false;
}

}  // namespace motion

SIM_API int sim_setPedKinematic(Entity ped, int kinematic) {
    world::Body* body = kinematicPed(ped);
    if (!body) return 0;
    body->motion.kinematic = kinematic != 0;
    return 1;
}

SIM_API int sim_pedMotion(Entity ped, SimMotion* out) {
    const world::Body* body = kinematicPed(ped);
    if (!body || !out) return 0;
    const world::Motion& m = body->motion;
    *out = SimMotion{m.velocity, m.gait, m.moveRate, m.jumping, inAir(*body), m.kinematic};
    return 1;
}

SIM_API int sim_setPedVelocity(Entity ped, const Vec3* velocity) {
    world::Body* body = kinematicPed(ped);
    if (!body || !velocity) return 0;
    body->motion.velocity = Vec3{velocity->x, velocity->y, velocity->z, 0.0f};
    return 1;
}

SIM_API int sim_setPedGait(Entity ped, int gait) {
    world::Body* body = kinematicPed(ped);
    if (!body || gait < SIM_GAIT_STILL || gait > SIM_GAIT_SPRINT) return 0;
    body->motion.gait = gait;
    return 1;
}

// Refused in the air. The jump shows in sim_pedMotion at once, but the upward speed comes with the
// next step.
SIM_API int sim_pedJump(Entity ped) {
    world::Body* body = kinematicPed(ped);
    if (!body || inAir(*body)) return 0;
    body->motion.jumping = true;
    body->motion.takeOff = true;
    return 1;
}

SIM_API void sim_setWall(const Vec3* point, const Vec3* normal) {
    // Cleared first, so a null argument or a normal without a horizontal part removes the wall.
    wallSet = false;
    if (!point || !normal) return;
    const float length = std::hypot(normal->x, normal->y);
    if (!(length > 0)) return;
    wallPoint = *point;
    // holdAtWall needs unit length for its depth to be a distance: (3, 4) becomes (0.6, 0.8).
    wallNormal = Vec3{normal->x / length, normal->y / length, 0.0f, 0.0f};
    wallSet = true;
}
