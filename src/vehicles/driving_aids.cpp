/*
 * Gives the player's vehicle stronger brakes, a downward push for grip and a jump. The brake and
 * grip steps are meant to run every frame: each measures the time since its last run, checks that
 * the player drives and isn't travelling, and then changes the velocity or applies a force sized
 * to that time. A jump is one upward kick recorded in a track, which followJump then watches,
 * giving back speed the game takes away early on, until endJump logs the result. Options, clocks,
 * the track and the last road-vehicle verdict share one state object.
 */
#include "vehicles/driving_aids.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/clock.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/vehicle.h"
#include "game/travel_flags.h"
#include "input/pads.h"
#include "ui/keyboard.h"
#include "ui/text_entry.h"

namespace {

namespace en = natives::entity;

// Indexed by the brake level. Level 0 is off and returns before this is read; the 0 at the end
// means a full stop at once, not a weak brake.
constexpr float kBrakeFactors[driving_aids::kBrakeLevels] = {1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 0.0f};
// What each step of brake factor takes off beyond the game's own brakes, m/s per second.
constexpr float kBrakePerFactor = 8.0f;
constexpr float kMinGrip = 1.0f, kMaxGrip = 5.0f;
// Grip at or below this is stock: nothing is pushed.
constexpr float kStockGrip = 1.01f;
// Grip is at full strength from this speed (72 km/h).
constexpr float kFullGripSpeed = 20.0f;
constexpr float kMinJumpHeight = 1.0f, kMaxJumpHeight = 10.0f;
constexpr float kGravity = 9.81f;
// A step outside this range is taken for a pause, a loading screen or a timer that went back, and
// the frame is skipped.
constexpr int32_t kMinFrameMs = 1, kMaxFrameMs = 250;
// A frame's push never counts more than this much time, whatever the timer says.
constexpr float kMostPushSeconds = 0.1f;
// Marks a clock with no earlier reading, so the next step just records the time.
constexpr int32_t kNoClock = -1;
constexpr int kLeftTriggerBraking = 64;
constexpr int kBrakeKey = 0x53;  // S
constexpr float kMinUpright = 0.35f;
// Seconds, counted from the kick and not from the landing.
constexpr double kJumpCooldown = 1.0;
constexpr double kTopUpWindow = 0.25;
constexpr double kLongestJump = 6.0;
// Upward speed above this share of the kick shows that the vehicle really took off: 1.53 m/s for a
// kick of 7.67.
constexpr float kRoseShare = 0.2f;
constexpr float kLossWorthGivingBack = 0.25f;
// All top-ups of one jump together stay within half of its kick.
constexpr float kMostGivenBackShare = 0.5f;
constexpr int32_t kJumpForceType = 1;

// Models the catalog may not call aircraft or boats by category that still never count as road
// vehicles.
constexpr const char* kNotRoadNames[] = {"buzzard",  "cargobob", "crake",    "lazer",
                                         "maverick", "polmav",   "valkyrie", "coastguard"};
constexpr const char* kNotRoadCategories[] = {"Helicopters", "Planes", "Trailers & Trains"};

// The options, the frame clocks, the jump followed and the verdict cache: the UI script's alone.
struct State {
    int brakePower = 0;
    float grip = 1.0f;
    float jumpHeight = 3.0f;
    int32_t brakeClock = kNoClock;
    int32_t gripClock = kNoClock;
    driving_aids::JumpTrack jump;
    // One remembered model is enough while the player stays in the same vehicle. The flag is
    // separate because key 0 is also a value that can be asked about.
    bool verdictKnown = false;
    ModelKey verdictKey = 0;
    bool verdict = false;
};
State state;

bool listed(const char* const* first, const char* const* last, std::string_view text) {
    return std::any_of(first, last, [text](const char* entry) { return text == entry; });
}

// A model missing from the catalog has an empty name and category and counts as a road vehicle
// unless isBoatModel says otherwise; key 0 never does. Each call writes a log line, which is why
// isRoadVehicle remembers the verdict.
bool judgeRoadVehicle(ModelKey key) {
    const models::Entry* entry = models::findByKey(models::kVehicles, key);
    const std::string_view name = entry ? entry->name : std::string_view{};
    const std::string_view category = entry ? entry->category : std::string_view{};
    const bool road = key != 0 && !entities::isBoatModel(key) && category != "Boats" &&
                      !listed(std::begin(kNotRoadNames), std::end(kNotRoadNames), name) &&
                      !listed(std::begin(kNotRoadCategories), std::end(kNotRoadCategories), category);
    const std::string shownName =
        entry ? std::string(name) : util::formatPlain("0x%016llX", static_cast<unsigned long long>(key));
    const std::string shownCategory = category.empty() ? std::string("not in the list") : std::string(category);
    util::log("vehicle %s (%s): %s", shownName.c_str(), shownCategory.c_str(),
              road ? "a road vehicle" : "a boat, aircraft or trailer: no Grip or Vehicle Jump");
    return road;
}

// The common gate of Brake Power and Grip: the timer, then (for the brake) no typing, then the
// driver and the travel flags.
bool passGate(int32_t* clock, const Entity& vehicle, bool typingStops, int32_t* dtMs) {
    // The clock comes first so that it advances even when a later check fails. Otherwise typing
    // for a while would leave an old reading, and the next frame would be thrown away as too long.
    if (!driving_aids::frameTimeUsable(clock, natives::clock::gameTimer(), dtMs)) return false;
    if (typingStops && text_entry::textEntryActive()) return false;
    if (!entities::sameEntity(natives::vehicle::pedInVehicleSeat(vehicle, entities::kDriverSeat), natives::player::playerPed())) return false;
    return !noclip::isActive() && !teleport::isBusy();
}

bool brakeHeld() {
    pads::PadState pad{};
    // Without a readable pad, or with the trigger barely pressed, the keyboard decides.
    if (pads::readMenuPad(pad) && pad.leftTrigger > kLeftTriggerBraking) return true;
    return keyboard::keyDown(kBrakeKey);
}

// The amount is passed on as the force's z part; jump and followJump give it as the speed to gain
// in m/s.
void pushUp(const Entity& vehicle, float amount) {
    en::applyForceFlagged(vehicle, kJumpForceType, Vec3{0.0f, 0.0f, amount, 0.0f}, 0, 0, 1, 0);
}

int refuse(std::string* reason, const std::string& translated) {
    // A caller that doesn't want the text may pass null.
    if (reason) *reason = translated;
    return driving_aids::kJumpRefused;
}

}  // namespace

namespace driving_aids {

int& brakePower() { return state.brakePower; }
float& grip() { return state.grip; }
float& jumpHeight() { return state.jumpHeight; }
const JumpTrack& jumpTrack() { return state.jump; }

bool isRoadVehicle(ModelKey key) {
    if (state.verdictKnown && state.verdictKey == key) return state.verdict;
    state.verdict = judgeRoadVehicle(key);
    state.verdictKey = key;
    state.verdictKnown = true;
    return state.verdict;
}

// The new time is stored before the checks, so a refused frame still becomes the start of the next
// one. Readings 1000, 1016 and 9000 give nothing, then 16 ms, then a refusal because 7984 is over
// the limit.
bool frameTimeUsable(int32_t* clock, int32_t t, int32_t* dtMs) {
    const int32_t previous = *clock;
    *clock = t;
    if (previous == kNoClock) return false;
    const int32_t dt = t - previous;
    if (dt < kMinFrameMs || dt > kMaxFrameMs) return false;
    *dtMs = dt;
    return true;
}

// Returns the factor for the horizontal velocity; the speed must be above 0 because it is divided
// by. At 20 m/s, 20 ms and factor 3 the loss is 0.02 * 2 * 8 = 0.32 m/s, so the result is 19.68 /
// 20 = 0.984.
float brakeScale(float horizontalSpeed, int32_t dtMs, float factor) {
    if (!(factor > 0.0f)) return 0.0f;
    const float seconds = std::min(static_cast<float>(dtMs) / 1000.0f, kMostPushSeconds);
    return std::max(horizontalSpeed - seconds * (factor - 1.0f) * kBrakePerFactor, 0.0f) / horizontalSpeed;
}

// Grows with the square of the speed up to full strength, and is 0 below 1 m/s. Grip 3 at 10 m/s
// for 20 ms gives 2 * 9.81 * 0.5 * 0.5 * 0.02, about 0.098.
float gripPush(float gripOption, float speed, int32_t dtMs) {
    const float g = std::clamp(gripOption, kMinGrip, kMaxGrip);
    const float share = std::min(speed / kFullGripSpeed, 1.0f);
    if (!(share * kFullGripSpeed >= 1.0f)) return 0.0f;
    const float seconds = std::min(static_cast<float>(dtMs) / 1000.0f, kMostPushSeconds);
    return (g - 1.0f) * kGravity * share * share * seconds;
}

float jumpKick(float heightOption) {
    // The take-off speed that reaches the height against gravity, from v * v = 2 * g * h: 3 m
    // needs about 7.67 m/s.
    return std::sqrt(2.0f * kGravity * std::clamp(heightOption, kMinJumpHeight, kMaxJumpHeight));
}

float jumpTopUp(float kick, double t, float vz, float added) {
    // What free flight would leave at time t, minus what the vehicle has. A kick of 7.67 should be
    // 6.69 after 0.1 s; a measured 5 means 1.69 was lost, and that is given back as long as the
    // allowance has room.
    const float lost = kick - static_cast<float>(t) * kGravity - vz;
    if (!(lost > kLossWorthGivingBack)) return 0.0f;
    const float room = kick * kMostGivenBackShare - added;
    return room > 0.0f ? std::min(room, lost) : 0.0f;
}

void brakePowerStep(const Entity& vehicle) {
    const int level = std::clamp(state.brakePower, 0, kBrakeLevels - 1);
    if (level == 0) {
        // Forgetting the clock while the option is off makes the first frame after switching it on
        // a plain time reading, not a step across the whole pause.
        state.brakeClock = kNoClock;
        return;
    }
    int32_t dtMs = 0;
    if (!passGate(&state.brakeClock, vehicle, true, &dtMs)) return;
    if (!brakeHeld()) return;
    if (en::entityIsInAir(vehicle) || natives::ped::entityIsInWater(vehicle)) return;
    if (!isRoadVehicle(entities::entityModel(vehicle))) return;
    const Vec3 v = en::entityVelocity(vehicle);
    const Vec3 f = en::entityForwardVector(vehicle);
    const float horizontal = std::hypot(v.x, v.y);
    // Speed along the nose must be at least 1 m/s, so holding S to reverse isn't slowed. The
    // horizontal check also keeps brakeScale's division away from zero.
    if (f.x * v.x + f.y * v.y < 1.0f || horizontal < 1.0f) return;
    const float scale = brakeScale(horizontal, dtMs, kBrakeFactors[level]);
    // The vertical speed is left as it is, so slopes and falls still act on the vehicle.
    en::setEntityVelocity(vehicle, Vec3{v.x * scale, v.y * scale, v.z, 0.0f});
}

void gripStep(const Entity& vehicle) {
    if (std::clamp(state.grip, kMinGrip, kMaxGrip) <= kStockGrip) {
        state.gripClock = kNoClock;
        return;
    }
    int32_t dtMs = 0;
    if (!passGate(&state.gripClock, vehicle, false, &dtMs)) return;
    const float push = gripPush(state.grip, en::entitySpeed(vehicle), dtMs);
    if (!(push > 0.0f)) return;
    // A vehicle in the air, tipped over or in water isn't pushed down, as there is no road for its
    // tyres to hold on to.
    if (en::entityIsInAir(vehicle) || en::entityUprightValue(vehicle) < kMinUpright ||
        natives::ped::entityIsInWater(vehicle) || !isRoadVehicle(entities::entityModel(vehicle)))
        return;
    en::applyForceFlagged(vehicle, kJumpForceType, Vec3{0.0f, 0.0f, -push, 0.0f}, 0, 1, 1, 0);
}

int jump(double now, std::string* reason) {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityIsSet(vehicle)) return refuse(reason, i18n::translate("Vehicle Jump: get in a vehicle first"));
    if (!entities::sameEntity(natives::vehicle::pedInVehicleSeat(vehicle, entities::kDriverSeat), natives::player::playerPed()))
        return refuse(reason, i18n::translate("Vehicle Jump: only the driver can jump it"));
    if (noclip::isActive() || teleport::isBusy())
        return refuse(reason, i18n::translate("Vehicle Jump: not in Noclip or during a teleport"));
    if (!isRoadVehicle(entities::entityModel(vehicle)))
        return refuse(reason, i18n::translate("Vehicle Jump: not on boats, aircraft or trailers"));
    // This and the next result come back without a reason text, so pressing again too early needs
    // no message.
    if (now < state.jump.nextAllowed) return kJumpTooSoon;
    if (en::entityIsInAir(vehicle)) return kJumpInAir;
    if (natives::ped::entityIsInWater(vehicle)) return refuse(reason, i18n::translate("Vehicle Jump: not in water"));
    const float height = std::clamp(state.jumpHeight, kMinJumpHeight, kMaxJumpHeight);
    // Filled in completely and stored once all checks have passed, so a refused attempt changes
    // neither the last track nor its waiting time.
    JumpTrack track;
    track.active = true;
    track.vehicle = vehicle;
    track.start = now;
    track.nextAllowed = now + kJumpCooldown;
    track.kick = jumpKick(height);
    track.askedHeight = height;
    track.startZ = en::entityPosition(vehicle).z;
    state.jump = track;
    pushUp(vehicle, track.kick);
    return kJumped;
}

void followJump(double now) {
    JumpTrack& track = state.jump;
    if (!track.active) return;
    // Checked before the vehicle is read, since it may have been deleted or swapped since the last
    // frame.
    if (!entities::entityExists(track.vehicle) || !entities::sameEntity(entities::playerVehicle(), track.vehicle)) {
        endJump("you left the vehicle");
        return;
    }
    if (noclip::isActive() || teleport::isBusy()) {
        endJump("Noclip or a teleport took over");
        return;
    }
    ++track.frames;
    const double t = now - track.start;
    const Vec3 v = en::entityVelocity(track.vehicle);
    track.highestRise = std::max(track.highestRise, en::entityPosition(track.vehicle).z - track.startZ);
    // Stays true once set, though the speed falls again on the way up.
    if (v.z > track.kick * kRoseShare) track.rose = true;
    // Speed is given back during the first quarter second, and just after a real take-off, so a
    // vehicle held down by something above it isn't pushed again and again.
    if (t <= kTopUpWindow) {
        if (!track.rose) return;
        const float add = jumpTopUp(track.kick, t, v.z, track.speedAdded);
        if (add > 0.0f) {
            pushUp(track.vehicle, add);
            track.speedAdded += add;
        }
        return;
    }
    // Past the window the jump ends with the first case that fits; a vehicle still rising is
    // followed on until the time limit.
    if (!track.rose)
        endJump("it didn't leave the ground");
    else if (v.z < 0.0f)
        endJump("at the top");
    else if (t > kLongestJump)
        endJump("still going up after 6 s");
}

void endJump(const char* how) {
    JumpTrack& track = state.jump;
    if (!track.active) return;
    util::log("vjump: %.1f m asked, rose %.1f m (kick %.2f m/s, %.2f m/s added after it; %s)", track.askedHeight,
              track.highestRise, track.kick, track.speedAdded, how);
    // The rest of the track stays readable, and jump still needs its nextAllowed for the waiting
    // time.
    track.active = false;
}

// Makes the next brake and grip steps start with a fresh time reading and do nothing else in that
// frame.
void resetFrameClocks() {
    state.brakeClock = kNoClock;
    state.gripClock = kNoClock;
}

// The options go back to their defaults too: brakes off, grip 1 and a jump height of 3 m.
void resetDrivingAidsState() { state = State{}; }

}  // namespace driving_aids
