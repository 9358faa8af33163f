#pragma once
// Trackers: many of the game's vehicles carry a tracker, a factory mod part. The watch takes it off
// with the game's remove-mod-item native and keeps checking the vehicle for about five seconds,
// because the game may put it back or the removal may not show at once. A plain spawned vehicle whose
// tracker won't come off gets a tracker-free preset instead; a vehicle whose look must stay (a police
// version, the car the player asked about by hand) only gets the remove calls.
//
// Owns the watch list (not kept across a reload), the No Trackers switch and the three preset tables,
// which are game data of build 1.0.2.1 that this program doesn't carry: they start empty, and with
// them empty no preset is ever found, so a stuck tracker is left to the remove calls.
// Uses the vehicle mod record (game/vmods.h) for the tracker slot, presets (vehicles/presets.h) for the
// game's lists and applying a preset, the remove-mod-item native, game/ for entities and the vehicle
// catalog, and core's log, notifications, translation and hashes.
// Runs on the UI script (the step, the Remove Tracker row) and in the spawn job on the worker script;
// the two never run at once, so the list takes no lock.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace trackers {

// The five tracker mod items, in the order the remove calls take them, and the tracker slot.
constexpr uint32_t kTrackerItems[] = {0x8BC8BE8D, 0x3A402C7E, 0xBCD8A25F, 0x6CFDDD3E, 0x2147F71C};
constexpr uint32_t kTrackerSlot = 0x8C570222;

// One watched vehicle.
struct TrackerWatch {
    Entity vehicle;
    bool keepLook = false;  // only the remove calls, never a preset change
    bool byHand = false;    // asked for from the menu: checked at once, and the player is told
    std::string name;       // the name used in texts
    int stage = 0;          // 0 not acted yet, 1 remove calls made (to be confirmed), 2 found off
    double due = 0;         // when the next check is (util::nowSeconds)
    int removeTries = 0;
    int presetTries = 0;
    int offChecks = 0;
    bool everListed = false;  // the game's item list once showed the tracker
    bool reported = false;    // the player has been told
};

// What can be read of a vehicle's tracker.
struct TrackerState {
    bool known = false;     // the state could be read
    bool fromList = false;  // found through the game's item list
    uint32_t item = 0;      // the tracker item on the vehicle; 0 none
};

// One pair of the model table: the name hash of a model and one of its tracker-free presets.
struct ModelPreset {
    uint32_t model = 0;  // util::joaat of the model name
    uint32_t preset = 0;
};

// Starts watching a vehicle (a watch of the same vehicle restarts): nothing when it doesn't exist, or
// when No Trackers is off and the watch isn't by hand. An empty name takes the catalog's title.
void watch(const Entity& vehicle, bool keepLook, const std::string& name, bool byHand);
// The watch step: checks every entry that is due, acts and ends entries. Every frame.
void tick(double now);
// The Remove Tracker row's value: "Fitted", "None", "?" when it can't be read, "" without a vehicle.
std::string statusText(const Entity& vehicle);
// The preset puts a tracker on a vehicle.
bool presetHasTracker(uint32_t preset);
// No Trackers: spawned vehicles are watched. On at start.
bool& autoRemove();
// The tracker on the vehicle, through the tracker slot of its mod record, else the game's item list.
TrackerState readState(const Entity& vehicle);
// One of the presets the game lists for the vehicle puts a tracker on.
bool anyTrackerPreset(const Entity& vehicle);
// A tracker-free preset for the vehicle that keeps its body, chosen by the seed; 0 when none.
uint32_t pickTrackerFreePreset(const Entity& vehicle, uint32_t seed);
// The remove calls: the item when it is another one, then the five tracker items, then the slot.
void removeTracker(const Entity& vehicle, uint32_t item);
// The catalog's model name of the vehicle, else its model key "0x%016llX".
std::string modelText(const Entity& vehicle);
// Logs "trackers: <name> (<model>): <message>".
void logFor(const TrackerWatch& entry, const std::string& message);
// The vehicles watched now, in the order they were added.
const std::vector<TrackerWatch>& watched();

// Hands the module the game's preset tables (in any order: they are kept sorted for the lookups; the
// model pairs stay in the order given). Nothing ships them.
void setPresetTables(std::vector<uint32_t> trackerPresets, std::vector<uint32_t> trackerFreePresets,
                     std::vector<ModelPreset> modelTrackerFreePresets);

// Forgets everything this module learned or was handed since load (each test starts from it): the
// list, the switch back on, the preset tables empty.
void resetState();

}  // namespace trackers
