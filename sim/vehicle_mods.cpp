// The game's vehicle mod state: the mod item catalog, the presets the game knows and, per live
// vehicle, its kit, fitted parts and listed presets. The stand-in image's mod routines and the mod
// natives are views of this one state.
#include <algorithm>
#include <unordered_map>

#include "internal.h"

namespace {

struct Preset {
    uint32_t kitHash = 0;
    std::vector<uint32_t> items;
    // Frames between applying the preset and fitting its parts; zero or less fits them within the
    // applying call.
    int frames = 0;
};

// A vehicle's own mod state is its record's part (internal.h), gone with the vehicle.
struct State {
    // The index below stores positions in this vector, so the two must always be replaced
    // together.
    std::vector<SimModItem> catalog;
    // Each item's first entry in the catalog: a vehicle of a thousand parts asks it for every one.
    std::unordered_map<uint32_t, size_t> byItem;
    std::map<uint32_t, Preset> presets;
    int listLayout = SIM_RECORD_READABLE;
};
State state;

// Replaces both lists rather than merging, so parts fitted earlier are gone. The preset is looked
// up by id only now, so a delayed one lands with whatever definition stands at that moment, and an
// id no longer defined changes nothing. A zero kit hash leaves the vehicle's kit as it was.
void land(vehicle_mods_sim::Vehicle& vehicle, uint32_t presetId) {
    const auto found = state.presets.find(presetId);
    if (found == state.presets.end()) return;
    vehicle.fitted = found->second.items;
    vehicle.listed = found->second.items;
    if (found->second.kitHash) vehicle.kitHash = found->second.kitHash;
}

// Puts an item at the end of a list that doesn't hold it.
void putOn(std::vector<uint32_t>& items, uint32_t item) {
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
}

// A null pointer or a count of zero or less gives an empty list, which is how callers clear one.
std::vector<uint32_t> listOf(const uint32_t* items, int count) {
    return items && count > 0 ? std::vector<uint32_t>(items, items + count) : std::vector<uint32_t>{};
}

}  // namespace

namespace vehicle_mods_sim {

const std::vector<SimModItem>& catalog() { return state.catalog; }

// The pointer goes into the catalog vector, so it must not be kept across sim_setModCatalog or
// reset.
const SimModItem* findItem(uint32_t item) {
    const auto found = state.byItem.find(item);
    return found == state.byItem.end() ? nullptr : &state.catalog[found->second];
}

Vehicle* vehicleOf(Entity vehicle) {
    world::Body* body = world::find(vehicle);
    return body && body->type == SIM_VEHICLE ? &body->mods : nullptr;
}

// Fitted items the catalog doesn't know are skipped, and 0 means nothing is fitted in the slot.
uint32_t itemInSlot(const Vehicle& vehicle, uint32_t slot) {
    for (uint32_t item : vehicle.fitted) {
        const SimModItem* entry = findItem(item);
        if (entry && entry->slot == slot) return item;
    }
    return 0;
}

// Clears the item's slot in both lists, then appends the item. With A in slot 3 and B in slot 5
// fitted, fitting C of slot 3 leaves B, C.
void fitPart(Vehicle& vehicle, uint32_t item) {
    const SimModItem* entry = findItem(item);
    const uint32_t slot = entry ? entry->slot : 0;
    for (std::vector<uint32_t>* list : {&vehicle.fitted, &vehicle.listed}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](uint32_t other) {
                                       const SimModItem* was = findItem(other);
                                       // Slot 0 stands for no known slot here: without that check,
                                       // fitting an item of slot 0 would throw out every other
                                       // catalogued item of slot 0. Such an item replaces only
                                       // itself.
                                       return other == item || (slot && was && was->slot == slot);
                                   }),
                    list->end());
        list->push_back(item);
    }
}

// The listed items change at once, the fitted ones only when the preset lands. With 3 frames, a
// preset applied at frame 10 lands in the first beginFrame at frame 13 or later.
bool applyPreset(Entity entity, uint32_t preset) {
    Vehicle* vehicle = vehicleOf(entity);
    const auto found = state.presets.find(preset);
    if (!vehicle || found == state.presets.end()) return false;
    vehicle->appliedPreset = preset;
    vehicle->listed = found->second.items;
    if (found->second.frames <= 0) {
        // Drops an earlier preset still waiting, which would otherwise land later and overwrite
        // this one.
        vehicle->pendingPreset = 0;
        land(*vehicle, preset);
        return true;
    }
    vehicle->pendingPreset = preset;
    vehicle->pendingAt = scripts::frameIndex() + static_cast<uint64_t>(found->second.frames);
    return true;
}

void removeItem(Entity entity, uint32_t item) {
    Vehicle* vehicle = vehicleOf(entity);
    if (!vehicle || !item) return;
    // Either list counts, since the two differ while a preset is waiting. An item on neither must
    // not use up one of its returns.
    const bool on = std::find(vehicle->fitted.begin(), vehicle->fitted.end(), item) != vehicle->fitted.end() ||
                    std::find(vehicle->listed.begin(), vehicle->listed.end(), item) != vehicle->listed.end();
    if (!on) return;
    const auto rule = vehicle->returns.find(item);
    // A positive count is how many returns are left, zero means the item stays off, and a negative
    // count never runs out.
    const bool returns = rule != vehicle->returns.end() && rule->second.times != 0;
    if (returns && rule->second.times > 0) --rule->second.times;
    // With no delay the item never leaves the lists, though a limited return has been spent.
    if (returns && rule->second.frames <= 0) return;
    std::erase(vehicle->fitted, item);
    std::erase(vehicle->listed, item);
    if (returns)
        vehicle->comingBack.emplace_back(item, scripts::frameIndex() + static_cast<uint64_t>(rule->second.frames));
}

void beginFrame() {
    const uint64_t now = scripts::frameIndex();
    world::forEachBody([&](Entity, world::Body& body) {
        Vehicle& vehicle = body.mods;
        // Landing comes before the returning parts: it replaces both lists, so in the other order
        // a part coming back in the same frame would be lost.
        if (vehicle.pendingPreset && now >= vehicle.pendingAt) {
            land(vehicle, vehicle.pendingPreset);
            vehicle.pendingPreset = 0;
        }
        std::erase_if(vehicle.comingBack, [&](const std::pair<uint32_t, uint64_t>& back) {
            if (now < back.second) return false;
            // The item may have been fitted again while it was away, so it is added only where it
            // is missing.
            putOn(vehicle.fitted, back.first);
            putOn(vehicle.listed, back.first);
            return true;
        });
    });
}

int listLayout() { return state.listLayout; }

// Vehicles keep their own mod state in their bodies, so this clears only the catalog, the presets
// and the list layout.
void reset() { state = State{}; }

}  // namespace vehicle_mods_sim

SIM_API void sim_setModCatalog(const SimModItem* items, int count) {
    state.catalog = items && count > 0 ? std::vector<SimModItem>(items, items + count) : std::vector<SimModItem>{};
    state.byItem.clear();
    // emplace doesn't overwrite, so of two entries for the same item the earlier one stays
    // indexed.
    for (size_t i = 0; i < state.catalog.size(); ++i) state.byItem.emplace(state.catalog[i].item, i);
    mod_routines::writeCatalog();
}
SIM_API void sim_setVehicleKit(Entity vehicle, uint32_t kitHash, const uint32_t* slots, int count) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) {
        mods->kitHash = kitHash;
        mods->kitSlots = listOf(slots, count);
    }
}
SIM_API void sim_setVehicleKitParts(Entity vehicle, uint32_t slot, const uint32_t* parts, int count) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) mods->kitParts[slot] = listOf(parts, count);
}
// Takes the items as given, with no catalog lookup or slot check. A preset still waiting stays so,
// and replaces these items when it lands.
SIM_API void sim_setVehicleFitted(Entity vehicle, const uint32_t* items, int count) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) {
        mods->fitted = listOf(items, count);
        mods->listed = mods->fitted;
    }
}
// Returns the full count even when max is smaller, so a call with max 0 gives the size to
// allocate.
SIM_API int sim_vehicleFitted(Entity vehicle, uint32_t* items, int max) {
    const vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle);
    if (!mods) return 0;
    const int count = static_cast<int>(mods->fitted.size());
    for (int i = 0; i < std::min(count, max); ++i) items[i] = mods->fitted[static_cast<size_t>(i)];
    return count;
}
SIM_API void sim_setVehiclePresets(Entity vehicle, const uint32_t* presets, int count) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) mods->presets = listOf(presets, count);
}
SIM_API void sim_definePreset(uint32_t preset, uint32_t kitHash, const uint32_t* items, int count, int frames) {
    state.presets[preset] = Preset{kitHash, listOf(items, count), frames};
}
SIM_API void sim_setModListRecord(int layout) { state.listLayout = layout; }
// Set as soon as a preset is applied, so it can name one that hasn't landed yet, and later part
// changes don't clear it.
SIM_API uint32_t sim_vehicleAppliedPreset(Entity vehicle) {
    const vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle);
    return mods ? mods->appliedPreset : 0;
}
// Replaces any earlier rule for the item, including the returns it had left.
SIM_API void sim_setModItemReturn(Entity vehicle, uint32_t item, int frames, int times) {
    if (vehicle_mods_sim::Vehicle* mods = vehicle_mods_sim::vehicleOf(vehicle)) mods->returns[item] = {frames, times};
}
