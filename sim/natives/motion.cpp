// Natives of a ped's movement: velocity, forces, its heading's forward vector, the move rate, the
// gait and jump tests, on foot and down, and the game's other state tests the movement controllers
// ask. What they set moves a kinematic ped at the frame's physics step (sim/motion.cpp).
#include <algorithm>
#include <iterator>
#include <utility>

#include "internal.h"

namespace {

constexpr uint64_t kVelocity = 0x95BE623A0D24F67EULL;
constexpr uint64_t kSetVelocity = 0x91692E90E3664484ULL;
constexpr uint64_t kForwardVector = 0xA44F6468DBED263FULL;
constexpr uint64_t kApplyForce = 0xCCC0F63B0EA170A2ULL;
constexpr uint64_t kSetMoveRate = 0x5AF5C62EF7A407F0ULL;
constexpr uint64_t kOnFoot = 0x4C80A64DFE011982ULL;
constexpr uint64_t kJumping = 0xFF5F4068312543A6ULL;
constexpr uint64_t kSprinting = 0xD3F03E97A81BA832ULL;
constexpr uint64_t kRunning = 0xE890D75D3AD79003ULL;
constexpr uint64_t kWalking = 0xD464F8E521B3E7B4ULL;
constexpr uint64_t kDown = 0x7736AFC7CCE82124ULL;
constexpr uint64_t kRagdollOnFlags = 0x302FF5B42792EFE0ULL;
constexpr uint64_t kInWater = 0x53BB98DC221A3EDAULL;
// The game's state tests that take the ped alone and answer what sim_setPedStateTest set.
constexpr uint64_t kStateTests[] = {0xED6A4B3D621CD89CULL, 0xB74019DCAC1734B0ULL, 0x0A8CF4A1EE838F2EULL,
                                    0x901064EEAAD847DBULL, 0x0D0FF113D58B1E2AULL, 0x53BB98DC221A3EDAULL,
                                    0xF0E3EDFF82317425ULL};

world::Body* pedAt(const uint64_t* args, int count) {
    world::Body* body = natives::bodyAt(args, count, 0);
    return body && body->type == SIM_PED ? body : nullptr;
}

void answerFlag(uint64_t* result, bool on) { natives::answer32(result, on ? 1 : 0); }

// Ped or a vehicle the game moves, 0; the velocity.
void velocity(const uint64_t* args, int count, uint64_t* result) {
    Vec3 moving;
    if (const world::Body* ped = pedAt(args, count))
        natives::answerVector(result, ped->motion.velocity);
    else if (vehicle_physics::velocityOf(natives::entityAt(args, count, 0), &moving))
        natives::answerVector(result, moving);
}

// Ped or a vehicle the game moves, velocity.
void setVelocity(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count)) {
        ped->motion.velocity = natives::vectorAt(args, count, 2);
        ped->motion.velocity.w = 0.0f;
    } else {
        vehicle_physics::setVelocity(natives::entityAt(args, count, 0), natives::vectorAt(args, count, 2));
    }
}

// A ped or a vehicle: both face along their heading.
void forwardVector(const uint64_t* args, int count, uint64_t* result) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body && (body->type == SIM_PED || body->type == SIM_VEHICLE))
        natives::answerVector(result, motion::forward(*body));
}

// Ped, force type, force, offset, bone, in the ped's axes, then four flags. The sim takes the force
// as this frame's acceleration at the ped's centre.
void applyForce(const uint64_t* args, int count, uint64_t*) {
    gunfire_sim::noteForce(natives::entityAt(args, count, 0), natives::vectorAt(args, count, 3),
                           natives::u32At(args, count, 8) != 0);
    world::Body* ped = pedAt(args, count);
    if (!ped) return;
    Vec3 force = natives::vectorAt(args, count, 3);
    if (natives::u32At(args, count, 8) != 0) {
        const Vec3 ahead = motion::forward(*ped);  // the right is {ahead.y, -ahead.x}
        force = Vec3{force.x * ahead.y + force.y * ahead.x, -force.x * ahead.x + force.y * ahead.y, force.z, 0.0f};
    }
    ped->motion.force.x += force.x;
    ped->motion.force.y += force.y;
    ped->motion.force.z += force.z;
}

// Ped, rate.
void setMoveRate(const uint64_t* args, int count, uint64_t*) {
    if (world::Body* ped = pedAt(args, count)) ped->motion.moveRate = natives::floatAt(args, count, 2);
}

void onFoot(const uint64_t* args, int count, uint64_t* result) {
    if (pedAt(args, count)) answerFlag(result, world::vehicleOf(natives::entityAt(args, count, 0)) == Entity{});
}

void jumping(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) answerFlag(result, ped->motion.jumping);
}

template <int Gait>
void inGait(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) answerFlag(result, ped->motion.gait == Gait);
}

// Ped, 1: dead or dying, the game's own verdict.
void down(const uint64_t* args, int count, uint64_t* result) {
    if (const world::Body* ped = pedAt(args, count)) answerFlag(result, ped->dead);
}

// A vehicle is in water by where it is, and so is a ped on foot, besides what the test set; a ped's
// other tests answer what the test set.
void stateTest(const uint64_t* args, int count, uint64_t* result, uint64_t hash) {
    const world::Body* body = natives::bodyAt(args, count, 0);
    if (body && body->type == SIM_VEHICLE && hash == kInWater) answerFlag(result, vehicle_physics::inWater(*body));
    if (const world::Body* ped = pedAt(args, count)) {
        const auto found = ped->motion.stateTests.find(hash);
        const bool swimming = hash == kInWater && world::vehicleOf(natives::entityAt(args, count, 0)) == Entity{} &&
                              vehicle_physics::inWater(*ped);
        answerFlag(result, swimming || (found != ped->motion.stateTests.end() && found->second));
    }
}

template <size_t Index>
void stateTestAt(const uint64_t* args, int count, uint64_t* result) {
    stateTest(args, count, result, kStateTests[Index]);
}

template <size_t... Index>
void addStateTests(std::index_sequence<Index...>) {
    (natives::add(kStateTests[Index], 2, stateTestAt<Index>), ...);
}

void noEffect(const uint64_t*, int, uint64_t*) {}

}  // namespace

namespace natives {

void registerMotion() {
    add(kVelocity, 3, velocity);
    add(kSetVelocity, 4, setVelocity);
    add(kForwardVector, 2, forwardVector);
    add(kApplyForce, 13, applyForce);
    add(kSetMoveRate, 3, setMoveRate);
    add(kOnFoot, 2, onFoot);
    add(kJumping, 2, jumping);
    add(kSprinting, 2, inGait<SIM_GAIT_SPRINT>);
    add(kRunning, 2, inGait<SIM_GAIT_RUN>);
    add(kWalking, 2, inGait<SIM_GAIT_WALK>);
    add(kDown, 3, down);
    add(kRagdollOnFlags, 3, noEffect);
    addStateTests(std::make_index_sequence<std::size(kStateTests)>{});
}

}  // namespace natives

SIM_API int sim_setPedStateTest(Entity ped, uint64_t hash, int on) {
    world::Body* body = world::find(ped);
    const bool known = std::find(std::begin(kStateTests), std::end(kStateTests), hash) != std::end(kStateTests);
    if (!body || body->type != SIM_PED || !known) return 0;
    body->motion.stateTests[hash] = on != 0;
    return 1;
}
