// Auto Drive. Sections: state and numbers; starting and ending a run; the run's states; names and
// natives; the operations.
#include "travel/autodrive.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/clock.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/task.h"
#include "game/natives/vehicle.h"
#include "game/nearby.h"
#include "game/story.h"
#include "input/keys.h"
#include "input/pads.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/navigation.h"
#include "ui/slots.h"

// ---- state and numbers --------------------------------------------------------------------------

namespace {

namespace task = natives::task;
namespace vn = natives::vehicle;

// Settings, limits and messages are in km/h, while the game's tasks and speed reads use metres per
// second; 40 km/h is about 11.1 m/s.
constexpr float kKmhPerMps = 3.6f;
constexpr int kSlowedKmh = 40;
// A floor for planes, whatever speed is set; speedMps applies it after the slow-down cap, so it
// wins over both.
constexpr int kPlaneLeastKmh = 250;

// How often the run is looked at: driving and landing, then stopping and backing up.
constexpr double kLongStep = 0.25;
constexpr double kShortStep = 0.1;
// A driving key held in the first second is the one that was still down when the run started.
constexpr double kTakeOverAfter = 1.0;
// Only whether one of these is down matters, not which; update ignores them while the menu is
// open.
constexpr int kTakeOverKeys[] = {'W', 'A', 'S', 'D', VK_SPACE, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
constexpr int kStickTakesOver = 16000;
constexpr int kTriggerTakesOver = 60;

// Metres, 2D: arrival for the air and the ground kinds, a road point worth driving to, where the
// one slow-down is made, a waypoint that counts as moved, and one removed this near counts as reached.
constexpr float kAirArrival = 60.0f;
constexpr float kGroundArrival = 15.0f;
// Also the starting value of the search in setTarget, so a node exactly this far away is already
// refused.
constexpr float kRoadPointReach = 120.0f;
constexpr float kSlowDownWithin = 80.0f;
constexpr float kWaypointMoved = 25.0f;
constexpr float kRemovedWaypointReached = 80.0f;

// The timed states' limits, seconds.
constexpr double kStoppingFor = 4.0;
constexpr double kBackingUpFor = 1.5;
constexpr double kLandingFor = 40.0;

// Braking: the share of its speed the vehicle keeps at each step, and below what it counts as stopped.
constexpr float kBrakeShare = 0.75f;
constexpr float kStoppedBelow = 1.0f;
constexpr float kLandedHeight = 2.0f;
constexpr float kLandedSpeed = 1.0f;
constexpr float kBackUpSpeed = -4.0f;

// Standing still: below what speed, above what speed the retries start over, and how long it may
// last (behind traffic, in the air, for the quick styles and for Calm) before a retry.
constexpr float kStillBelow = 0.5f;
constexpr float kMovingAbove = 5.0f;
// Serves twice in checkStandingStill: as the time a blocked car is left alone, and as its limit
// afterwards.
constexpr double kTrafficWait = 45.0;
constexpr double kAirStillLimit = 16.0;
constexpr double kQuickStillLimit = 8.0;
constexpr double kCalmStillLimit = 25.0;
constexpr int kMostRetries = 5;

// Another vehicle counts as in the way within 4.5 m of a point this far ahead or behind.
constexpr float kAheadOffset = 6.5f;
constexpr float kBackUpRoom = 5.5f;
constexpr float kInTheWay = 4.5f;
constexpr float kScanRadius = 25.0f;
constexpr int kScanMost = 24;

constexpr char kSpeedKey[] = "auto_drive_speed";
constexpr char kStyleKey[] = "auto_drive_style";
// state.ini's flag: 1 while a run goes, so that the copy after a hot reload takes the game's driving
// task back from the car.
constexpr char kRunKey[] = "auto_drive_running";

// The one run and the settings: the UI script's alone.
struct Record {
    autodrive::State state = autodrive::StateOff;
    autodrive::VehicleKind kind = autodrive::KindCar;
    autodrive::DestinationKind destinationKind = autodrive::DestinationWaypoint;
    // The vehicle the run was started in; step ends the run as soon as the player's vehicle is
    // another one.
    Entity vehicle;
    // The destination as asked for. A moved waypoint is measured against this point, not against
    // driveTo, which can lie up to 120 m away at a road node.
    Vec3 target;
    Vec3 driveTo;
    std::string label;
    // Set once per destination when the ground vehicle comes near; taskSpeed then caps the speed,
    // also for tasks given again later.
    bool slowed = false;
    double startedAt = 0;
    double nextStepAt = 0;
    // Means something only while stopping, landing or backing up; each change into one of those
    // states sets it anew.
    double deadline = 0;
    // When the vehicle was first seen standing still, or -1 while it moves.
    double stillSince = -1;
    int retries = 0;
    int speedKmh = autodrive::kDefaultSpeedKmh;
    int style = 0;
    // The values last read from or written to the file; saveSettings compares against them to skip
    // needless writes.
    int savedSpeed = -1;
    int savedStyle = -1;
    bool settingsLoaded = false;
};
Record record;

// Height is left out, so a helicopter high above its destination counts as there, and a waypoint
// with a poor height still works.
float distance2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isAir(autodrive::VehicleKind kind) { return kind == autodrive::KindHelicopter || kind == autodrive::KindPlane; }

float arrivalRadius(autodrive::VehicleKind kind) { return isAir(kind) ? kAirArrival : kGroundArrival; }

// ---- starting and ending a run ------------------------------------------------------------------

bool drivesIt(const Entity& ped, const Entity& car) {
    // The set and exists checks come first, so the seat is asked only of a vehicle that is still
    // there.
    return entities::entityIsSet(ped) && entities::entityIsSet(car) && entities::entityExists(car) &&
           entities::sameEntity(vn::pedInVehicleSeat(car, entities::kDriverSeat), ped);
}

float taskSpeed() { return autodrive::speedMps(record.speedKmh, record.slowed, record.kind); }

bool readWaypoint(Vec3* at) {
    // The position is read only while a waypoint is active. Height isn't checked, so callers may
    // rely on x and y alone; on false, *at may already have been overwritten.
    if (!natives::clock::waypointActive()) return false;
    *at = natives::clock::waypointPosition();
    return std::isfinite(at->x) && std::isfinite(at->y);
}

// The nearer of the two ends: a car may stop short of the target at its road point.
float distanceToEnd(const Vec3& at) { return std::min(distance2D(at, record.target), distance2D(at, record.driveTo)); }

// Every way back to off: the ped's tasks cleared and the vehicle forgotten; false when no run went.
bool endRun() {
    // The result lets callers show a message only when a run really ended, and makes a second call
    // harmless to the ped's tasks.
    if (record.state == autodrive::StateOff) return false;
    record.state = autodrive::StateOff;
    const Entity ped = natives::player::playerPed();
    // Without this the ped would go on with the driving task after the run is off. The label,
    // target and settings stay in the record; start sets what the next run needs.
    if (entities::entityExists(ped)) task::clearPedTasksInVehicle(ped);
    record.vehicle = Entity{};
    story::writeRuntimeInt(kRunKey, 0);
    return true;
}

// Where the task drives: for a car that keeps to roads, the road node nearest the destination (probed
// at its height and at the vehicle's), when one lies within reach of it.
void setTarget(const Vec3& destination, const Vec3& from) {
    // Reads the kind and style from the record, so start must store the kind before calling this.
    // Both points begin as the destination, which is what remains when no road node qualifies.
    record.target = destination;
    record.driveTo = destination;
    record.slowed = false;
    if (record.kind != autodrive::KindCar || !autodrive::drivingStyle(record.style).keepsToRoads ||
        !natives::hasNative(vn::kClosestRoadNode))
        return;
    // The destination's height may be far from the road's, so the second probe asks again at the
    // vehicle's height, at the same x and y.
    const Vec3 probes[] = {destination, entities::makeVec3(destination.x, destination.y, from.z)};
    // The nearest node under 120 m wins. With nodes 90 m and 35 m from the destination, the second
    // is taken; with one at 130 m and none for the other probe, the destination itself is kept.
    float best = kRoadPointReach;
    for (const Vec3& probe : probes) {
        Vec3 node;
        float heading = 0;
        if (!vn::closestRoadNode(probe, &node, &heading)) continue;
        if (!std::isfinite(node.x) || !std::isfinite(node.y) || !std::isfinite(node.z)) continue;
        // Measured from the destination in 2D, not from the probe, so the results of both probes
        // compare on equal terms.
        const float away = distance2D(node, destination);
        if (away < best) {
            best = away;
            record.driveTo = node;
        }
    }
    record.driveTo.w = 0;
}

// Gives the ped its task from what the record holds now: used at the start, for a moved waypoint,
// after changed settings and for each retry. It leaves the run's state alone, so the caller sets
// that.
void issueTask(const Entity& ped, const Entity& car) {
    const float speed = taskSpeed();
    const autodrive::DrivingStyle& style = autodrive::drivingStyle(record.style);
    const int flags = static_cast<int>(style.flags);
    // These two are optional: where the build lacks one it is skipped and the run goes on, unlike
    // the natives that start insists on.
    if (natives::hasNative(task::kDriverAbility)) task::setDriverAbility(ped, 1.0f);
    if (natives::hasNative(task::kDriverAggressiveness)) task::setDriverAggressiveness(ped, style.aggressiveness);
    if (record.kind != autodrive::KindCar) vn::prepareForMission(car);
    const double kmh = static_cast<double>(speed * kKmhPerMps);
    // Cruising has no destination, so driveTo isn't read on this path; it may still hold an
    // earlier run's point.
    if (record.destinationKind == autodrive::DestinationCruise) {
        task::taskDriveWander(ped, car, speed, style.flags);
        task::setDriveTaskSpeed(ped, speed);
        util::log("autodrive: cruising around at %.0f km/h, style %s (%d)", kmh, style.name, flags);
        return;
    }
    const Vec3& to = record.driveTo;
    switch (record.kind) {
        case autodrive::KindBoat:
            task::taskBoatMission(ped, car, to, speed, style.flags);
            break;
        case autodrive::KindHelicopter:
            task::taskHeliFlyTo(ped, car, to, speed);
            break;
        case autodrive::KindPlane:
            // The plane aims 150 m above the point, so a destination at height 30 is flown to at
            // 180. The log line below shows the height without that addition.
            task::taskPlaneFlyTo(ped, car, entities::makeVec3(to.x, to.y, to.z + 150.0f), speed);
            break;
        case autodrive::KindCar:
            task::taskDriveToCoord(ped, car, to, speed, style.flags);
            // Style and speed are changed on the ped's current drive task, so these calls have to
            // follow the one that gives it.
            task::setDriveTaskStyle(ped, style.flags);
            task::setDriveTaskSpeed(ped, speed);
            break;
    }
    util::log("autodrive: %s to %.0f, %.0f, %.0f (target %.0f, %.0f) at %.0f km/h, style %s (%d)",
              autodrive::kindName(record.kind), static_cast<double>(to.x), static_cast<double>(to.y),
              static_cast<double>(to.z), static_cast<double>(record.target.x), static_cast<double>(record.target.y),
              kmh, style.name, flags);
}

// ---- the run's states ---------------------------------------------------------------------------

// A vehicle other than the player's stands within 4.5 m of the point.
bool vehicleNear(const Vec3& point) {
    // The points asked about lie at most 6.5 m from the vehicle, so a hit stands within about 11 m
    // of it, well inside the scan radius.
    for (const Entity& other : nearby::nearbyVehicles(kScanRadius, kScanMost))
        if (entities::distance(natives::entity::entityPosition(other), point) < kInTheWay) return true;
    return false;
}

// Any one input is enough. Without a readable pad only the keys count; the stick counts in both
// directions of each axis.
bool takeOverInput() {
    for (const int vk : kTakeOverKeys)
        if (keyboard::keyDown(vk)) return true;
    pads::PadState pad;
    if (!pads::readMenuPad(pad)) return false;
    return std::abs(pad.thumbLX) > kStickTakesOver || std::abs(pad.thumbLY) > kStickTakesOver ||
           pad.leftTrigger > kTriggerTakesOver || pad.rightTrigger > kTriggerTakesOver;
}

void arrive(const Entity& ped, const Entity& car, double now) {
    switch (record.kind) {
        case autodrive::KindHelicopter:
            // For a helicopter driveTo is the destination itself, since setTarget looks for road
            // nodes for cars only.
            task::taskHeliLand(ped, car, record.driveTo);
            record.state = autodrive::StateLanding;
            record.deadline = now + kLandingFor;
            util::notify("Auto Drive: landing");
            return;
        case autodrive::KindPlane:
            // The plane keeps flying, now under the player's hands.
            if (endRun()) util::notify("Auto Drive: you're there: take the controls");
            return;
        case autodrive::KindCar:
        case autodrive::KindBoat:
            // The driving task has to go first, or the ped would keep accelerating against the
            // speeds brake sets.
            task::clearPedTasksInVehicle(ped);
            record.state = autodrive::StateStopping;
            record.deadline = now + kStoppingFor;
            return;
    }
}

void brake(const Entity& car, float speed, double now) {
    // Each step keeps three quarters of the speed read: from 20 m/s it takes 11 steps, about 1.1
    // s, to fall below 1 m/s if nothing else changes it. Past the deadline the vehicle is stopped
    // outright, so the state can't last.
    if (speed >= kStoppedBelow && now <= record.deadline) {
        vn::setForwardSpeed(car, kBrakeShare * speed);
        return;
    }
    vn::setForwardSpeed(car, 0.0f);
    const std::string label = record.label;
    endRun();
    if (label.empty())
        util::notify("Auto Drive: you've arrived");
    else
        util::notify("Auto Drive: you've arrived at %s", label.c_str());
}

void land(const Entity& car, float speed, double now) {
    const float height = natives::entity::heightAboveGround(car);
    // Low and slow must hold together, so a fast pass near the ground isn't a landing. After 40 s
    // the run ends anyway, with the same message.
    if ((height < kLandedHeight && speed < kLandedSpeed) || now > record.deadline) {
        endRun();
        util::notify("Auto Drive: you've arrived");
    }
}

void backUp(const Entity& ped, const Entity& car, double now) {
    // The room behind is looked at again on each step, so a vehicle arriving there ends the
    // reversing early. At 4 m/s for 1.5 s the car gets back about 6 m at most.
    if (now < record.deadline && !vehicleNear(natives::entity::offsetFromEntity(car, 0.0f, -kBackUpRoom, 0.0f))) {
        vn::setForwardSpeed(car, kBackUpSpeed);
        return;
    }
    vn::setForwardSpeed(car, 0.0f);
    // Standing still is timed afresh, but the retries are kept, so repeated backing up without
    // real progress still reaches the limit.
    record.stillSince = -1;
    record.state = autodrive::StateDriving;
    issueTask(ped, car);
}

const char* whatIsThere(bool vehicleThere) { return vehicleThere ? "a vehicle" : "nothing"; }

// Called on each driving step that neither arrived nor changed the destination. It times how long
// the vehicle stands, then tries again by a new task or by backing up, and gives up after five
// retries.
void checkStandingStill(const Entity& ped, const Entity& car, float speed, double now) {
    if (speed >= kStillBelow) {
        record.stillSince = -1;
        // Creeping between 0.5 and 5 m/s restarts the timer but not the count, so a stuck car that
        // only twitches can't retry forever.
        if (speed > kMovingAbove) record.retries = 0;
        return;
    }
    const bool air = isAir(record.kind);
    const bool ahead = !air && vehicleNear(natives::entity::offsetFromEntity(car, 0.0f, kAheadOffset, 0.0f));
    if (record.stillSince < 0) {
        record.stillSince = now;
        return;
    }
    const double still = now - record.stillSince;
    // Whether something is ahead is asked anew each step. If a vehicle blocks the way for 30 s and
    // then leaves, this return no longer applies, and 30 s is already past Calm's 25, so a retry
    // follows at once.
    if (ahead && still < kTrafficWait) return;
    const bool calm = autodrive::clampStyle(record.style) == 0;
    // The first match decides: in the air 16 s, behind a vehicle 45 s, then 25 s for style 0 and 8
    // s for the others.
    const double limit = air ? kAirStillLimit : ahead ? kTrafficWait : calm ? kCalmStillLimit : kQuickStillLimit;
    if (!(still > limit)) return;
    ++record.retries;
    // Retries one to five act; the sixth time the limit is passed ends the run.
    if (record.retries > kMostRetries) {
        endRun();
        util::notify("Auto Drive off: the car isn't moving (no road route?)");
        return;
    }
    const bool behind = !air && vehicleNear(natives::entity::offsetFromEntity(car, 0.0f, -kAheadOffset, 0.0f));
    util::log("autodrive: standing still for %.0f s (%s ahead, %s behind), trying again (%d)", still,
              whatIsThere(ahead), whatIsThere(behind), record.retries);
    // Reversing is no help in the air, and with a vehicle ahead or behind it is left out too; the
    // task is just given again and the timer restarted, so the next retry waits the full limit.
    if (air || ahead || behind) {
        record.stillSince = now;
        issueTask(ped, car);
        return;
    }
    // The task is cleared so that the ped doesn't drive forward while backUp sets a reverse speed;
    // backUp gives it again at the end.
    task::clearPedTasksInVehicle(ped);
    record.state = autodrive::StateBackingUp;
    record.deadline = now + kBackingUpFor;
}

void drive(const Entity& ped, const Entity& car, float speed, double now) {
    const Vec3 at = natives::entity::entityPosition(car);
    if (record.destinationKind == autodrive::DestinationWaypoint) {
        Vec3 waypoint;
        if (!readWaypoint(&waypoint)) {
            // The game can take the waypoint off the map by itself as the player gets near, so its
            // loss close to either end counts as arriving rather than as a cancelled trip.
            if (distanceToEnd(at) < kRemovedWaypointReached) {
                arrive(ped, car, now);
                return;
            }
            endRun();
            util::notify("Auto Drive off: the waypoint was removed");
            return;
        }
        // Small shifts are ignored. Past 25 m the trip is planned again from here, with fresh
        // timer and retries; arrival is judged only from the next step on.
        if (distance2D(waypoint, record.target) > kWaypointMoved) {
            setTarget(waypoint, at);
            record.stillSince = -1;
            record.retries = 0;
            issueTask(ped, car);
            util::notify("Auto Drive: new waypoint");
            return;
        }
    }
    if (record.destinationKind != autodrive::DestinationCruise) {
        const float toEnd = distanceToEnd(at);
        // The nearer end counts: a car whose road node lies 40 m from the waypoint arrives within
        // 15 m of the node, though it never gets that close to the waypoint.
        if (toEnd < arrivalRadius(record.kind)) {
            arrive(ped, car, now);
            return;
        }
        if (!isAir(record.kind) && !record.slowed && toEnd < kSlowDownWithin && record.speedKmh > kSlowedKmh) {
            // Must be set before taskSpeed is read, which then gives 40 km/h. The flag also keeps
            // the speed from being sent again on each step.
            record.slowed = true;
            task::setDriveTaskSpeed(ped, taskSpeed());
        }
    }
    checkStandingStill(ped, car, speed, now);
}

// The run's step, when it is due.
void step(double now) {
    const Entity ped = natives::player::playerPed();
    // Checked before the vehicle, so a dead player ends the run without the message about leaving
    // the seat.
    if (!entities::entityExists(ped) || natives::ped::pedIsDeadOrDying(ped)) {
        endRun();
        return;
    }
    const Entity car = entities::playerVehicle();
    // Both tests are needed: the player may sit in another vehicle, or still be in this one but no
    // longer at the wheel.
    if (!entities::sameEntity(car, record.vehicle) || !drivesIt(ped, car)) {
        endRun();
        util::notify("Auto Drive off: you left the driver's seat");
        return;
    }
    const float speed = natives::entity::entitySpeed(car);
    switch (record.state) {
        case autodrive::StateStopping:
            brake(car, speed, now);
            return;
        case autodrive::StateLanding:
            land(car, speed, now);
            return;
        case autodrive::StateBackingUp:
            backUp(ped, car, now);
            return;
        case autodrive::StateDriving:
            drive(ped, car, speed, now);
            return;
        case autodrive::StateOff:
            return;
    }
}

// ---- names and natives --------------------------------------------------------------------------

// The task native a run of this kind needs, 0 for a car driving to a destination (always there).
uint64_t neededNative(autodrive::DestinationKind destination, autodrive::VehicleKind kind) {
    // Cruising is decided before the kind because it uses one task whatever the vehicle; start
    // allows it for cars only.
    if (destination == autodrive::DestinationCruise) return task::kDriveWander;
    switch (kind) {
        case autodrive::KindHelicopter:
            return task::kHeliMission;
        case autodrive::KindPlane:
            return task::kPlaneMission;
        case autodrive::KindBoat:
            return task::kBoatMission;
        case autodrive::KindCar:
            break;
    }
    return 0;
}

std::string translatedKindName(autodrive::VehicleKind kind) {
    switch (kind) {
        case autodrive::KindBoat:
            return i18n::translate("Boat");
        case autodrive::KindHelicopter:
            return i18n::translate("Helicopter");
        case autodrive::KindPlane:
            return i18n::translate("Plane");
        case autodrive::KindCar:
            break;
    }
    return i18n::translate("Car");
}

}  // namespace

// ---- the operations -----------------------------------------------------------------------------

namespace autodrive {

int clampSpeedKmh(int kmh) { return std::clamp(kmh, kMinSpeedKmh, kMaxSpeedKmh); }

// Keeps the index inside kDrivingStyles, whatever the file or the menu put into the setting.
int clampStyle(int style) { return std::clamp(style, 0, kStyleCount - 1); }

const DrivingStyle& drivingStyle(int style) { return kDrivingStyles[clampStyle(style)]; }

float speedMps(int kmh, bool slowed, VehicleKind kind) {
    int kept = kmh;
    // Cap first, floor second: a car set to 100 km/h and slowed gets 40, about 11.1 m/s, while a
    // plane set to 100 gets 250, about 69.4 m/s.
    if (slowed) kept = std::min(kept, kSlowedKmh);
    if (kind == KindPlane) kept = std::max(kept, kPlaneLeastKmh);
    return static_cast<float>(kept) / kKmhPerMps;
}

const char* kindName(int kind) {
    switch (kind) {
        case KindBoat:
            return "Boat";
        case KindHelicopter:
            return "Helicopter";
        case KindPlane:
            return "Plane";
        default:
            return "Car";
    }
}

// The model list's category decides. A model that isn't listed, or has another category, is a boat
// if the game data says so and otherwise a car.
VehicleKind vehicleKind(const Entity& car) {
    const ModelKey model = entities::entityModel(car);
    if (const models::Entry* entry = models::findByKey(models::kVehicles, model)) {
        if (entry->category == "Helicopters") return KindHelicopter;
        if (entry->category == "Planes") return KindPlane;
        if (entry->category == "Boats") return KindBoat;
    }
    return entities::isBoatModel(model) ? KindBoat : KindCar;
}

std::string vehicleTypeText() {
    const Entity car = entities::playerVehicle();
    if (!entities::entityIsSet(car)) return "-";
    return translatedKindName(vehicleKind(car));
}

void loadSettings() {
    if (record.settingsLoaded) return;
    // Set before reading, so a file that can't be loaded isn't tried again on each update; the
    // defaults then stay.
    record.settingsLoaded = true;
    util::Settings file;
    if (file.load(globals::iniPath())) {
        record.speedKmh = clampSpeedKmh(file.getInt(kSpeedKey, record.speedKmh));
        record.style = clampStyle(file.getInt(kStyleKey, record.style));
    }
    record.savedSpeed = record.speedKmh;
    record.savedStyle = record.style;
}

void saveSettings() {
    if (record.speedKmh == record.savedSpeed && record.style == record.savedStyle) return;
    util::Settings file;
    // Loaded first so that the file's other settings survive the save.
    file.load(globals::iniPath());
    file.setInt(kSpeedKey, record.speedKmh);
    file.setInt(kStyleKey, record.style);
    // After a failed save the saved values stay old, so the next call sees a difference and tries
    // again.
    if (!file.save(globals::iniPath(), QUORVANE_SETTINGS_FIRST_LINE)) return;
    record.savedSpeed = record.speedKmh;
    record.savedStyle = record.style;
    if (slots::slots().saveSettings) slots::slots().saveSettings();
}

void applySettings() {
    saveSettings();
    // Only a driving run needs its task again at once. One that is backing up picks up the new
    // values when backUp gives the task; stopping and landing don't use them.
    if (record.state != StateDriving) return;
    const Entity ped = natives::player::playerPed();
    const Entity car = entities::playerVehicle();
    if (entities::entityExists(ped) && drivesIt(ped, car)) issueTask(ped, car);
}

// Points straight into the record, so an edit shows there at once; applySettings is what saves it
// and passes it to a running task.
int* speedSetting() { return &record.speedKmh; }

int* styleSetting() { return &record.style; }

// All refusals come before the first change to the record, so a run already under way goes on when
// the new one is turned down.
void start(DestinationKind destination, const Vec3& point, const std::string& label) {
    loadSettings();
    const Entity ped = natives::player::playerPed();
    const Entity car = entities::playerVehicle();
    if (!drivesIt(ped, car)) {
        util::notify("Get in the driver's seat first");
        return;
    }
    const VehicleKind kind = vehicleKind(car);
    if (destination == DestinationCruise && kind != KindCar) {
        util::notify("Cruise Around works in cars only");
        return;
    }
    const uint64_t needed = neededNative(destination, kind);
    if (needed && !natives::hasNative(needed)) {
        const std::string what =
            destination == DestinationCruise ? i18n::translate("Cruise Around") : translatedKindName(kind);
        util::notify("%s: not available in this game build", what.c_str());
        return;
    }
    const Vec3 at = natives::entity::entityPosition(car);
    if (destination != DestinationCruise && distance2D(at, point) < arrivalRadius(kind)) {
        util::notify("You're already there");
        return;
    }
    // A run being replaced has its old task cleared and its flag already at 1; only a start from
    // off has to write the flag.
    if (record.state != StateOff)
        task::clearPedTasksInVehicle(ped);
    else
        story::writeRuntimeInt(kRunKey, 1);
    record.kind = kind;
    record.destinationKind = destination;
    record.label = label;
    if (destination != DestinationCruise) setTarget(point, at);
    // Needed for cruising, where setTarget isn't called and the flag could remain from an earlier
    // trip.
    record.slowed = false;
    record.vehicle = car;
    record.state = StateDriving;
    record.startedAt = util::nowSeconds();
    // Zero makes the first step due at the next update.
    record.nextStepAt = 0;
    record.stillSince = -1;
    record.retries = 0;
    issueTask(ped, car);
    std::string takeOver = keys::name(hotkeys::hotkeyKey(hotkeys::kHotkeyAutoDrive));
    if (takeOver.empty()) takeOver = i18n::translate("Stop Auto Drive");
    if (destination == DestinationCruise) {
        util::notify("Cruise Around: on (%d km/h). A driving key or %s takes over", record.speedKmh,
                     takeOver.c_str());
        return;
    }
    // Shows the speed really used, so a plane set to 100 reads 250; the added half rounds instead
    // of cutting off.
    const int kmh = static_cast<int>(taskSpeed() * kKmhPerMps + 0.5f);
    util::notify("Auto Drive: on the way (%d km/h, %.1f km). A driving key or %s takes over", kmh,
                 static_cast<double>(distance2D(at, record.driveTo) / 1000.0f), takeOver.c_str());
}

void driveToWaypoint() {
    Vec3 waypoint;
    if (!readWaypoint(&waypoint)) {
        util::notify("No waypoint set: put one on the map first");
        return;
    }
    start(DestinationWaypoint, waypoint, "");
}

void stopSilently() { endRun(); }

void stopByUser() {
    if (endRun()) util::notify("Auto Drive stopped");
}

bool isActive() { return record.state != StateOff; }

State state() { return record.state; }

std::string statusText() {
    if (record.state == StateOff) return i18n::translate("Off");
    if (record.destinationKind == DestinationCruise) return i18n::translate("Cruising");
    std::string text = i18n::translate("Driving");
    const Entity car = entities::playerVehicle();
    // The distance is to the point being driven to, which for a car may be the road node rather
    // than the waypoint.
    if (entities::entityIsSet(car))
        text += util::format(" (%.1f km)",
                             static_cast<double>(distance2D(natives::entity::entityPosition(car), record.driveTo) / 1000.0f));
    return text;
}

void update(double now) {
    loadSettings();
    // Handled before the off check, since the same key also starts a run.
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyAutoDrive)) {
        if (isActive())
            stopByUser();
        else
            driveToWaypoint();
    }
    if (record.state == StateOff) return;
    // Looked at on every update, not only when a step is due, so a short tap isn't missed. With
    // the menu open the same keys may be meant for the menu.
    if (now - record.startedAt > kTakeOverAfter && !navigation::menuOpen() && takeOverInput()) {
        endRun();
        util::notify("Auto Drive off: you're driving");
        return;
    }
    if (now < record.nextStepAt) return;
    // The interval comes from the state before the step, so when drive changes to stopping, the
    // first braking follows after 0.25 s and the later ones every 0.1 s.
    const bool longStep = record.state == StateDriving || record.state == StateLanding;
    record.nextStepAt = now + (longStep ? kLongStep : kShortStep);
    step(now);
}

void recoverAfterUnload() {
    // A freshly loaded copy starts with its record at off, so endRun would do nothing here; the
    // stored flag is the only sign that a task was left behind.
    if (story::readRuntimeInt(kRunKey, 0) == 0) return;
    const Entity ped = natives::player::playerPed();
    if (entities::entityExists(ped)) task::clearPedTasksInVehicle(ped);
    story::writeRuntimeInt(kRunKey, 0);
    util::log("autodrive: recovered after an unload during Auto Drive: the driving task cleared");
}

// Touches neither the ped's task nor the stored flag, so a run under way has to be ended first.
// The settings are read from the file again at the next loadSettings.
void resetState() { record = Record{}; }

}  // namespace autodrive
