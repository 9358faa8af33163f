#pragma once
// Auto Drive: the player's vehicle drives itself to the waypoint, a saved location or a named place,
// or cruises around, under the game's own driving tasks chosen by what the vehicle is (car, boat,
// helicopter, plane). One run at a time, watched every few tenths of a second: the player taking the
// wheel back or leaving the seat, a waypoint that moves or goes, arrival (stop, land or hand over)
// and a vehicle that stands still, retried and backed up. Its speed and driving style are kept in
// settings.ini (auto_drive_speed, auto_drive_style); state.ini's auto_drive_running says a run goes.
//
// Owns the run's state, the two settings and the state.ini flag. Uses the game's task, vehicle, entity and map natives
// (game/natives/), game/entities.h and game/nearby.h, the vehicle catalog (game/models.h), the hotkey
// slots and keys (ui/), the pad reading (input/pads.h) and the settings store (core/).
// Runs on the UI script only: update is a per-frame step, the rest the pages' actions.
#include <cstdint>
#include <string>

#include "core/types.h"

namespace autodrive {

enum State : int {
    StateOff = 0,
    StateDriving = 1,     // a task is running
    StateBackingUp = 2,   // after a standing-still retry, at most 1.5 s
    StateStopping = 3,    // braking at the destination, at most 4 s
    StateLanding = 4,     // a helicopter coming down, at most 40 s
};

enum VehicleKind : int { KindCar = 0, KindBoat = 1, KindHelicopter = 2, KindPlane = 3 };

enum DestinationKind : int {
    DestinationWaypoint = 0,
    DestinationPoint = 1,   // a saved location or a named place
    DestinationCruise = 2,  // no destination
};

// One row of the driving-style table; the flags and aggressiveness go to the game's tasks as they are.
struct DrivingStyle {
    const char* name;
    uint32_t flags;
    float aggressiveness;
    bool keepsToRoads;
};

constexpr int kStyleCount = 4;
constexpr DrivingStyle kDrivingStyles[kStyleCount] = {
    {"Calm (obeys traffic)", 0x000C00ABu, 0.0f, true},
    {"Fast (avoids traffic)", 0x000C0024u, 0.5f, true},
    {"Aggressive (rushed)", 0x402C0325u, 1.0f, true},
    {"Off-Road (shortest way)", 0x006C0324u, 1.0f, false},
};

// The settings' ranges and defaults.
constexpr int kMinSpeedKmh = 30;
constexpr int kMaxSpeedKmh = 200;
constexpr int kDefaultSpeedKmh = 90;
constexpr int kSpeedStepKmh = 10;

// The speed clamped to 30..200 km/h.
int clampSpeedKmh(int kmh);
// The style index clamped to 0..3.
int clampStyle(int style);
// The style table's row for an index, clamped.
const DrivingStyle& drivingStyle(int style);
// The speed a task gets, m/s: the setting, at most 40 km/h once slowed near the end, at least
// 250 km/h for a plane.
float speedMps(int kmh, bool slowed, VehicleKind kind);
// "Car", "Boat", "Helicopter" or "Plane" (English); any other value gives "Car".
const char* kindName(int kind);
// What Auto Drive takes the vehicle for: the catalog's Helicopters, Planes and Boats, else a boat
// when the game says so, else a car.
VehicleKind vehicleKind(const Entity& vehicle);
// The Vehicle Type row's value: the translated kind of the player's vehicle, "-" on foot.
std::string vehicleTypeText();

// Reads the two settings from settings.ini, once while the plug-in stays loaded.
void loadSettings();
// Writes both settings to settings.ini when either changed since last read or written.
void saveSettings();
// The speed and style rows' action: saves, and gives a running drive its task again with the new values.
void applySettings();
// The settings as the rows change them.
int* speedSetting();
int* styleSetting();

// Starts a run (replacing one that goes) from the driver's seat, or tells why it can't.
void start(DestinationKind kind, const Vec3& destination, const std::string& label);
// Starts a run to the map waypoint, or tells that there is none.
void driveToWaypoint();
// Ends a run without a word (Turn Everything Off, unloading).
void stopSilently();
// Ends a run with "Auto Drive stopped" (the Stop row and the hotkey while running).
void stopByUser();
// A run goes (any state but off).
bool isActive();
// The run's state.
State state();
// The run's status as the Drive to Waypoint row shows it, translated.
std::string statusText();
// The per-frame work: the hotkey, the take-over keys, then the run's step when it is due.
void update(double now);

// Once, on the first frame with a player ped: when state.ini says the copy before went away during a
// run, the player's vehicle tasks are cleared, with a log line.
void recoverAfterUnload();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace autodrive
