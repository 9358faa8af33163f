#include "vehicles/trackers.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/clock.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"
#include "vehicles/presets.h"

namespace {

// A spawned vehicle is looked at a moment after it appears, once the game has fitted its kit.
constexpr double kFirstCheckSeconds = 0.1;
constexpr double kAfterRemoveSeconds = 0.25;
constexpr double kRetrySeconds = 0.5;
// Found off, a tracker is looked at again 1.5 s and then 3.5 s later: the last check comes 5 s after
// the first, long enough for the game to have put it back if it is going to.
constexpr double kFirstOffRecheckSeconds = 1.5;
constexpr double kSecondOffRecheckSeconds = 3.5;
constexpr int kOffChecksToEnd = 2;
constexpr int kRemoveTriesToStay = 3;
constexpr int kRemoveTriesToGiveUp = 4;

// The watch list, the switch and the preset tables: the UI script's, with entries also added by the
// spawn job on the worker script (never at the same moment).
struct State {
    std::vector<trackers::TrackerWatch> list;
    bool autoRemove = true;
    std::vector<uint32_t> trackerPresets;      // sorted
    std::vector<uint32_t> trackerFreePresets;  // sorted
    std::vector<trackers::ModelPreset> modelTrackerFreePresets;
};
State state;

bool isTrackerItem(uint32_t item) {
    return std::find(std::begin(trackers::kTrackerItems), std::end(trackers::kTrackerItems), item) !=
           std::end(trackers::kTrackerItems);
}

bool inTable(const std::vector<uint32_t>& table, uint32_t id) { return std::binary_search(table.begin(), table.end(), id); }

// The name texts use: the caller's, else the catalog's title of the model, else "this vehicle".
std::string nameFor(const Entity& vehicle, const std::string& given) {
    if (!given.empty()) return given;
    if (const models::Entry* entry = models::findByKey(models::kVehicles, entities::entityModel(vehicle))) {
        std::string title = models::entryTitle(*entry);
        if (!title.empty()) return title;
    }
    return i18n::translate("this vehicle");
}

// The seed of a vehicle's tracker-free preset: the same vehicle always gets the same one.
uint32_t seedOf(const Entity& vehicle) {
    return static_cast<uint32_t>(vehicle.w0 >> 32) ^ static_cast<uint32_t>(vehicle.w0);
}

// The remove calls were made but nothing can read whether they took.
void endUnconfirmed(const trackers::TrackerWatch& entry) {
    trackers::logFor(entry, entry.presetTries > 0 ? "on a tracker-free preset (the slot can't be read to confirm)"
                                                  : "remove call made (the slot can't be read to confirm)");
    if (entry.byHand) util::notify("Remove Tracker done on %s (this game build can't confirm it)", entry.name.c_str());
}

void tellRefused(const trackers::TrackerWatch& entry) {
    util::notify("Couldn't remove the tracker from %s (the game refused)", entry.name.c_str());
}

// An entry whose remove calls were made: false when it ends.
bool checkRemoved(trackers::TrackerWatch& entry, bool readable, bool has, uint32_t item, double now) {
    if (readable && !has) {
        const bool freePreset = entry.presetTries > 0;
        if (entry.byHand && !entry.reported) {
            if (freePreset)
                util::notify("Tracker removed from %s (now on a tracker-free preset)", entry.name.c_str());
            else
                util::notify("Tracker removed from %s", entry.name.c_str());
        }
        entry.reported = true;
        util::log("trackers: %s: tracker off%s", entry.name.c_str(), freePreset ? " (tracker-free preset)" : "");
        entry.stage = 2;
        entry.offChecks = 1;
        entry.due = now + kFirstOffRecheckSeconds;
        return true;
    }
    if (!entry.keepLook && entry.presetTries == 0) {
        if (!has && !trackers::anyTrackerPreset(entry.vehicle)) {
            endUnconfirmed(entry);
            return false;
        }
        const uint32_t preset = trackers::pickTrackerFreePreset(entry.vehicle, seedOf(entry.vehicle));
        ++entry.presetTries;
        if (preset && presets::apply(entry.vehicle, preset)) {
            util::log("trackers: %s: %s, tracker-free preset 0x%08X put on", entry.name.c_str(),
                      has ? "the remove call left it on" : "the slot can't be read here", preset);
            trackers::removeTracker(entry.vehicle, 0);
            entry.due = now + kAfterRemoveSeconds;
        } else {
            util::log("trackers: %s: every preset of %s has a tracker; only the remove call is left", entry.name.c_str(),
                      trackers::modelText(entry.vehicle).c_str());
            entry.due = now;
        }
        return true;
    }
    if (!has) {
        endUnconfirmed(entry);
        return false;
    }
    if (entry.removeTries < kRemoveTriesToStay) {
        trackers::removeTracker(entry.vehicle, item);
        entry.due = now + kRetrySeconds;
        ++entry.removeTries;
        return true;
    }
    const bool known = isTrackerItem(item);
    trackers::logFor(entry, util::formatPlain("tracker 0x%08X stays on after %d tries%s", item, entry.removeTries,
                                              known ? "" : " (not a known tracker item: the slot reader may be off)"));
    if (known || entry.byHand) tellRefused(entry);
    return false;
}

// An entry not acted on yet, or found off and being checked again: false when it ends.
bool checkUnremoved(trackers::TrackerWatch& entry, bool readable, bool has, uint32_t item, double now) {
    if (readable && !has) {
        if (entry.stage == 0 && entry.byHand && !entry.reported) {
            util::notify("%s has no tracker", entry.name.c_str());
            entry.reported = true;
        }
        if (entry.offChecks >= kOffChecksToEnd) {
            trackers::logFor(entry, entry.removeTries > 0 ? "tracker off, still off 5 s later" : "no tracker");
            return false;
        }
        ++entry.offChecks;
        entry.stage = 2;
        entry.due = now + (entry.offChecks == 1 ? kFirstOffRecheckSeconds : kSecondOffRecheckSeconds);
        return true;
    }
    if (!readable && entry.stage == 0 && !entry.byHand && !trackers::anyTrackerPreset(entry.vehicle)) {
        trackers::logFor(entry, "no preset of its kit has a tracker");
        return false;
    }
    if (entry.removeTries >= kRemoveTriesToGiveUp) {
        trackers::logFor(entry, util::formatPlain("the game keeps putting tracker 0x%08X back", item));
        // The player who asked by hand was told it came off the first time: now it is back on for good.
        if (entry.byHand) tellRefused(entry);
        return false;
    }
    if (has) util::log("trackers: %s: tracker 0x%08X fitted%s", entry.name.c_str(), item, entry.stage == 2 ? " again" : "");
    trackers::removeTracker(entry.vehicle, item);
    entry.stage = 1;
    entry.due = now + kAfterRemoveSeconds;
    ++entry.removeTries;
    return true;
}

// One due entry's check: false when it ends.
bool check(trackers::TrackerWatch& entry, double now) {
    const trackers::TrackerState found = trackers::readState(entry.vehicle);
    if (found.fromList) entry.everListed = true;
    // Once the list has shown the tracker, its absence from the list later counts as gone.
    const bool readable = found.known || (entry.everListed && entry.stage != 0);
    const bool has = found.item != 0;
    return entry.stage == 1 ? checkRemoved(entry, readable, has, found.item, now)
                            : checkUnremoved(entry, readable, has, found.item, now);
}

}  // namespace

namespace trackers {

void watch(const Entity& vehicle, bool keepLook, const std::string& name, bool byHand) {
    if (!entities::entityExists(vehicle) || (!state.autoRemove && !byHand)) return;
    std::erase_if(state.list, [&](const TrackerWatch& entry) { return entry.vehicle == vehicle; });
    TrackerWatch entry;
    entry.vehicle = vehicle;
    entry.keepLook = keepLook;
    entry.byHand = byHand;
    entry.name = nameFor(vehicle, name);
    entry.due = util::nowSeconds() + (byHand ? 0.0 : kFirstCheckSeconds);
    state.list.push_back(std::move(entry));
}

void tick(double now) {
    for (size_t i = 0; i < state.list.size();) {
        TrackerWatch& entry = state.list[i];
        const bool keep = entities::entityExists(entry.vehicle) && (now < entry.due || check(entry, now));
        if (keep)
            ++i;
        else
            state.list.erase(state.list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::string statusText(const Entity& vehicle) {
    if (!entities::entityExists(vehicle)) return "";
    const TrackerState found = readState(vehicle);
    if (!found.known) return "?";
    return i18n::translate(found.item ? "Fitted" : "None");
}

bool presetHasTracker(uint32_t preset) { return inTable(state.trackerPresets, preset); }

bool& autoRemove() { return state.autoRemove; }

TrackerState readState(const Entity& vehicle) {
    TrackerState found;
    if (!entities::entityExists(vehicle)) return found;
    vmods::VehicleModRecord record;
    uint32_t item = 0;
    // A slot reader that answers the slot's own hash is reading something else: not an answer.
    if (vmods::fillModRecord(vehicle, record) && record.itemInSlot(kTrackerSlot, item) && item != kTrackerSlot) {
        found.known = true;
        found.item = item;
        if (item) return found;
    }
    for (uint32_t listed : presets::listModItems(vehicle)) {
        if (!isTrackerItem(listed)) continue;
        found.known = true;
        found.fromList = true;
        found.item = listed;
        break;
    }
    return found;
}

bool anyTrackerPreset(const Entity& vehicle) {
    const std::vector<uint32_t> listed = presets::listPresets(vehicle);
    return std::any_of(listed.begin(), listed.end(), presetHasTracker);
}

uint32_t pickTrackerFreePreset(const Entity& vehicle, uint32_t seed) {
    std::vector<uint32_t> candidates;
    for (uint32_t preset : presets::listPresets(vehicle))
        if (inTable(state.trackerFreePresets, preset) && !presets::stripsBody(preset)) candidates.push_back(preset);
    if (candidates.empty()) {
        const uint32_t model = util::joaat(modelText(vehicle).c_str());
        for (const ModelPreset& pair : state.modelTrackerFreePresets)
            if (pair.model == model && !presets::stripsBody(pair.preset)) candidates.push_back(pair.preset);
    }
    return candidates.empty() ? 0 : candidates[seed % candidates.size()];
}

void removeTracker(const Entity& vehicle, uint32_t item) {
    if (!entities::entityExists(vehicle) || !natives::hasNative(natives::vehicle_mods::kRemoveModItem)) return;
    if (item && !isTrackerItem(item) && item != kTrackerSlot) natives::vehicle_mods::removeModItem(vehicle, item);
    for (uint32_t tracker : kTrackerItems) natives::vehicle_mods::removeModItem(vehicle, tracker);
    natives::vehicle_mods::removeModItem(vehicle, kTrackerSlot);
}

std::string modelText(const Entity& vehicle) {
    const ModelKey key = entities::entityModel(vehicle);
    if (const models::Entry* entry = models::findByKey(models::kVehicles, key)) return std::string(entry->name);
    return util::formatPlain("0x%016llX", static_cast<unsigned long long>(key));
}

void logFor(const TrackerWatch& entry, const std::string& message) {
    util::log("trackers: %s (%s): %s", entry.name.c_str(), modelText(entry.vehicle).c_str(), message.c_str());
}

const std::vector<TrackerWatch>& watched() { return state.list; }

void setPresetTables(std::vector<uint32_t> trackerPresets, std::vector<uint32_t> trackerFreePresets,
                     std::vector<ModelPreset> modelTrackerFreePresets) {
    std::sort(trackerPresets.begin(), trackerPresets.end());
    std::sort(trackerFreePresets.begin(), trackerFreePresets.end());
    state.trackerPresets = std::move(trackerPresets);
    state.trackerFreePresets = std::move(trackerFreePresets);
    state.modelTrackerFreePresets = std::move(modelTrackerFreePresets);
}

void resetState() { state = State{}; }

}  // namespace trackers
