#include "vehicles/spawn.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "core/clock.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/model_dimensions.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/task.h"
#include "game/natives/vehicle.h"
#include "game/script_tasks.h"
#include "game/spawning.h"
#include "game/story.h"
#include "vehicles/nokey.h"
#include "vehicles/placement.h"
#include "vehicles/presets.h"
#include "vehicles/trackers.h"

namespace {

constexpr const char* kSpawnJob = "Spawning a vehicle";
constexpr size_t kMostWaiting = 8;
constexpr int kLeastLimit = 2;
constexpr int kMostLimit = 50;
constexpr int kLoadMs = 5000;
constexpr int kReloadMs = 2000;
constexpr DWORD kRetryWaitMs = 250;
constexpr int kVersionFrames = 3;
constexpr int kSeatFrames = 20;
constexpr int kLastSeat = 7;
// Beside the vehicle the player drives, not ahead of it, once it moves faster than this.
constexpr float kBesideFirstSpeed = 3.0f;
// A new vehicle the player is seated in keeps the old one's speed above this.
constexpr float kCarrySpeed = 2.0f;
constexpr double kWatchSeconds = 1.0;
// A fresh spawn this far under the ground its spot was found on has fallen through it.
constexpr float kSankBelow = 3.0f;
constexpr double kPruneSeconds = 2.0;
// A player still seated in a vehicle being deleted is set down this far to its left.
constexpr float kStepOutLeft = -2.5f;
constexpr DWORD kStepOutMs = 150;
constexpr int kDeleteTries = 10;
constexpr DWORD kDeleteRetryMs = 100;
// state.ini's flag: 1 while a spawn holds the car the player sits in still.
constexpr char kHeldKey[] = "spawn_holding";
// state.ini's model key while a spawn holds a request for it, 0 after: the copy after a hot reload
// releases it.
constexpr char kModelKey[] = "spawn_model";

// What the spawner keeps for the plug-in's run: touched by the UI script (rows, the vehicle step) and
// by the worker script's jobs, which never run at the same moment.
struct State {
    bool spawnInside = true;
    bool despawnPrevious = true;
    int spawnLimit = 20;
    int placement = spawn::kBesideYou;
    std::vector<spawn::SpawnRequest> queue;
    bool jobPending = false;
    std::vector<Entity> spawned;
    Entity lastSpawned;
    std::string lastSpawnedLabel;
    std::vector<spawn::AppliedPreset> presets;
    std::map<uint64_t, uint32_t> versionCounters;
    std::vector<spawn::FreshSpawn> fresh;
    double pruneAt = 0;
    // The car the player sat in, held still while a spawn runs, and whether Unload ended the spawning:
    // the job still running in the worker then lets go of all it asked the game for.
    Entity held;
    bool recorded = false;  // state.ini says a car is held, for the copy after a hot reload
    bool modelRecorded = false;  // state.ini names the model a spawn asked the game for
    bool stopped = false;
};
State state;

bool listed(const std::vector<Entity>& list, const Entity& vehicle) {
    return std::find(list.begin(), list.end(), vehicle) != list.end();
}

// A vehicle held still for a spawn moves again.
void letGo(const Entity& vehicle, bool held) {
    if (held && entities::entityExists(vehicle)) natives::entity::freezeEntity(vehicle, false);
    state.held = Entity{};
    if (!state.recorded) return;
    story::writeRuntimeInt(kHeldKey, 0);
    state.recorded = false;
}

// The spawn list's oldest vehicles that make room for one more under the Spawn Limit, never the one
// the player sits in; every one of them with Despawn Previous on.
std::vector<Entity> doomedFor(const Entity& current) {
    if (state.despawnPrevious) return state.spawned;
    std::vector<Entity> doomed;
    const size_t limit = static_cast<size_t>(std::clamp(state.spawnLimit, kLeastLimit, kMostLimit));
    size_t n = state.spawned.size();
    for (const Entity& vehicle : state.spawned) {
        if (n < limit) break;
        if (entities::entityIsSet(current) && vehicle == current) continue;
        doomed.push_back(vehicle);
        --n;
    }
    return doomed;
}

void forget(const Entity& vehicle) { std::erase(state.spawned, vehicle); }

// A spawn's request for its model, named in state.ini until it is released.
bool requestModel(ModelKey key, int ms) {
    if (!state.modelRecorded) {
        story::writeRuntimeText(kModelKey, util::formatPlain("0x%016llX", static_cast<unsigned long long>(key)));
        state.modelRecorded = true;
    }
    return entities::requestModel(key, ms);
}

void releaseModel(ModelKey key) {
    entities::releaseModel(key);
    if (!state.modelRecorded) return;
    story::writeRuntimeText(kModelKey, "0");
    state.modelRecorded = false;
}

int takenSeats(const Entity& vehicle) {
    int taken = 0;
    for (int seat = entities::kDriverSeat; seat <= kLastSeat; ++seat)
        if (entities::entityExists(natives::vehicle::pedInVehicleSeat(vehicle, seat))) ++taken;
    return taken;
}

}  // namespace

namespace spawn {

bool& spawnInside() { return state.spawnInside; }
bool& despawnPrevious() { return state.despawnPrevious; }
int& spawnLimit() { return state.spawnLimit; }
int& placement() { return state.placement; }

void requestSpawn(ModelKey key, const std::string& label, const std::string& variantText,
                  std::function<void(const Entity&)> onSpawned) {
    queueSpawn(key, label, variantText, std::move(onSpawned));
}

void queueSpawn(ModelKey key, const std::string& label, const std::string& variantText,
                std::function<void(const Entity&)> onSpawned) {
    if (state.despawnPrevious) state.queue.clear();
    if (state.queue.size() >= kMostWaiting) {
        util::notify("Still spawning: wait for the vehicles already on their way");
        return;
    }
    state.queue.push_back(SpawnRequest{key, label, variantText, std::move(onSpawned)});
    if (state.jobPending) return;
    state.jobPending = jobs::queue(kSpawnJob, spawnJob);
    if (!state.jobPending) state.queue.clear();
}

void spawnJob() {
    while (!state.queue.empty()) {
        SpawnRequest request = std::move(state.queue.front());
        state.queue.erase(state.queue.begin());
        runSpawn(request.key, request.label, request.variantText, std::move(request.onSpawned));
    }
    state.jobPending = false;
}

void runSpawn(ModelKey key, const std::string& label, const std::string& variantText,
              std::function<void(const Entity&)> onSpawned) {
    const Entity player = natives::player::playerPed();
    // Between a load and the player's ped (a loading screen, a character switch) there is nobody to
    // put it beside; saying so beats a row that seems to do nothing.
    if (!entities::entityExists(player)) {
        util::notify("Can't spawn %s: there's no player to put it beside", label.c_str());
        return;
    }
    const bool valid = entities::isModelValid(key);
    const bool isVehicle = entities::isVehicleModel(key);
    const unsigned long long shownKey = key;
    util::log("spawn \"%s\": key 0x%016llX, IS_MODEL_VALID %d, IS_MODEL_A_VEHICLE %d", label.c_str(), shownKey,
              valid ? 1 : 0, isVehicle ? 1 : 0);
    if (!valid && !isVehicle) {
        util::notify("\"%s\" isn't a model in this game build (key 0x%016llX)", label.c_str(), shownKey);
        return;
    }
    const bool loaded = requestModel(key, kLoadMs);
    util::log("spawn \"%s\": model loaded %d", label.c_str(), loaded ? 1 : 0);
    if (state.stopped) {
        releaseModel(key);
        return;
    }
    pruneSpawned();
    const model_dimensions::ModelDimensions dims = model_dimensions::modelDimensions(key);

    const Entity current = entities::playerVehicle();
    const bool inVehicle = entities::entityIsSet(current);
    const bool inOwnSpawn = state.despawnPrevious && inVehicle && listed(state.spawned, current);
    const bool seatInside = state.spawnInside || inOwnSpawn;
    const float speed = inVehicle ? natives::entity::entitySpeed(current) : 0.0f;

    const std::vector<Entity> doomed = doomedFor(current);
    const std::vector<Entity> kept = deleteForSpawn(doomed);
    int removed = 0;
    std::erase_if(state.spawned, [&](const Entity& vehicle) {
        const bool gone = listed(doomed, vehicle) && !listed(kept, vehicle);
        removed += gone ? 1 : 0;
        return gone;
    });

    bool held = false;
    if (inVehicle && entities::entityExists(current)) {
        natives::entity::freezeEntity(current, true);
        held = true;
        state.held = current;
        story::writeRuntimeInt(kHeldKey, 1);
        state.recorded = true;
    }
    const bool besideFirst = inVehicle && speed > kBesideFirstSpeed && !seatInside;
    placement::Spot spot;
    if (!placement::findSpot(dims, besideFirst, spot)) {
        letGo(current, held);
        releaseModel(key);
        util::notify("No clear spot near you for %s: move somewhere more open", label.c_str());
        return;
    }
    Entity vehicle;
    bool made = spawning::createVehicle(key, spot.position, spot.heading, &vehicle);
    if (!made && !state.stopped) {
        util::log("spawn \"%s\": first attempt failed, retrying once", label.c_str());
        scriptWait(kRetryWaitMs);
        requestModel(key, kReloadMs);
        made = spawning::createVehicle(key, spot.position, spot.heading, &vehicle);
    }
    releaseModel(key);
    if (state.stopped) {
        // Made for a copy that is gone: nothing would ever account for it.
        if (made) spawning::deleteEntity(vehicle);
        return;
    }
    if (!made) {
        letGo(current, held);
        util::notify("Couldn't spawn %s (RiriVode.log has the reason)", label.c_str());
        return;
    }
    state.spawned.push_back(vehicle);

    std::string shown = label;
    if (!variantText.empty()) shown = applyVersion(vehicle, key, variantText, label);
    if (trackers::autoRemove()) trackers::watch(vehicle, !variantText.empty(), shown, false);
    if (nokey::noKeyNeeded()) nokey::trackSpawned(vehicle);
    if (onSpawned) onSpawned(vehicle);
    state.lastSpawned = vehicle;
    state.lastSpawnedLabel = shown;

    if (seatInside && entities::entityExists(vehicle)) {
        natives::ped::setPedIntoVehicle(player, vehicle, entities::kDriverSeat);
        for (int frame = 0; frame < kSeatFrames && entities::playerVehicle() != vehicle && entities::entityExists(vehicle);
             ++frame)
            scriptWait(0);
    }
    // A car the game took away at once was never the player's: the one they were in stays theirs, and
    // the report says what happened to the new one.
    if (!entities::entityExists(vehicle)) {
        letGo(current, held);
        pruneSpawned();
        util::log("spawn \"%s\": made at (%.1f, %.1f, %.1f), then gone before the spawn was done", shown.c_str(),
                  spot.position.x, spot.position.y, spot.position.z);
        util::notify("%s was spawned, but the game took it away at once", shown.c_str());
        return;
    }
    bool oldDeleted = false;
    if (inOwnSpawn && entities::entityExists(current) && entities::playerVehicle() != current) {
        Entity old = current;
        oldDeleted = spawning::deleteEntity(old);
        if (oldDeleted) {
            forget(current);
            ++removed;
        }
    }
    if (!oldDeleted) letGo(current, held);

    const bool inNew = entities::playerVehicle() == vehicle;
    if (seatInside && inNew && speed > kCarrySpeed) natives::vehicle::setForwardSpeed(vehicle, speed);
    const char* seatText = !seatInside ? "you stay where you are" : inNew ? "you're in it" : "you didn't get in";
    const char* suffix = inOwnSpawn && !oldDeleted ? " (the one you were in stayed: you're still in it)" : "";
    util::log("spawn \"%s\": made at (%.1f, %.1f, %.1f) heading %.2f, ground %s %.1f, %d earlier removed%s, %s",
              shown.c_str(), spot.position.x, spot.position.y, spot.position.z, spot.heading,
              spot.groundFound ? "found at" : "assumed at", spot.groundZ, removed, suffix, seatText);
    util::notify("Spawned %s", shown.c_str());
    state.fresh.push_back(FreshSpawn{vehicle, spot.position, spot.heading, spot.groundZ, spot.groundFound, shown,
                                     util::nowSeconds() + kWatchSeconds});
}

std::string applyVersion(const Entity& vehicle, ModelKey key, const std::string& variantText,
                         const std::string& label) {
    const presets::Variant variant = presets::parseVariant(variantText);
    if ((variant.preset == 0 && variant.presets.empty()) || !entities::entityExists(vehicle)) return label;
    for (int frame = 0; frame < kVersionFrames && entities::entityExists(vehicle); ++frame) scriptWait(0);
    uint32_t choice = variant.preset;
    if (!choice && !variant.items.empty()) choice = presets::findPreset(vehicle, variant.presets, variant.items);
    if (!choice && !variant.presets.empty()) {
        // Each version hands out its presets in turn, so repeated spawns show them all.
        const std::string& name = variant.name.empty() ? label : variant.name;
        uint32_t& count = state.versionCounters[key ^ uint64_t{util::joaat(name.c_str())}];
        choice = variant.presets[count % variant.presets.size()];
        ++count;
    }
    if (choice && presets::applyKeepBody(vehicle, choice)) rememberPreset(vehicle, choice);
    util::log("spawn \"%s\": preset 0x%08X, kit now 0x%08X, %zu parts", label.c_str(), choice,
              presets::kitHash(vehicle), presets::listModItems(vehicle).size());
    return label;
}

uint32_t appliedPreset(const Entity& vehicle) {
    for (const AppliedPreset& entry : state.presets)
        if (entry.vehicle == vehicle) return entry.preset;
    return 0;
}

void rememberPreset(const Entity& vehicle, uint32_t preset) {
    std::erase_if(state.presets, [&](const AppliedPreset& entry) {
        return entry.vehicle == vehicle || !entities::entityExists(entry.vehicle);
    });
    if (preset) state.presets.push_back(AppliedPreset{vehicle, preset});
}

const std::vector<Entity>& spawnedList() { return state.spawned; }
Entity lastSpawned() { return state.lastSpawned; }
const std::string& lastSpawnedLabel() { return state.lastSpawnedLabel; }

void stopSpawning() {
    state.stopped = true;
    state.queue.clear();
    letGo(state.held, true);
    // After the spawn under way: a task it gives up on may still make its car.
    jobs::queue(kSpawnJob, spawning::collectLateSpawnsToTheEnd);
}

void recoverSpawnAfterUnload() {
    const bool held = story::readRuntimeInt(kHeldKey, 0) != 0;
    const ModelKey model = std::strtoull(story::readRuntimeText(kModelKey, "0").c_str(), nullptr, 0);
    const size_t tasks = script_tasks::takeOverHeldTasks();
    if (!held && !model && !tasks) return;
    std::string done;
    if (held) {
        const Entity vehicle = entities::playerVehicle();
        if (entities::entityExists(vehicle)) natives::entity::freezeEntity(vehicle, false);
        story::writeRuntimeInt(kHeldKey, 0);
        done = "the car you sit in let go";
    }
    if (model) {
        entities::releaseModel(model);
        story::writeRuntimeText(kModelKey, "0");
        done += util::formatPlain("%sthe model 0x%016llX released", done.empty() ? "" : ", ",
                                  static_cast<unsigned long long>(model));
    }
    // Watched from here on: each is released when it ends, and what it made is deleted then.
    if (tasks)
        done += util::formatPlain("%s%zu creation task(s) taken over", done.empty() ? "" : ", ", tasks);
    util::log("spawn: recovered after an unload during a spawn: %s", done.c_str());
}

void pruneSpawned() {
    std::erase_if(state.spawned, [](const Entity& vehicle) { return !entities::entityExists(vehicle); });
    if (!entities::entityExists(state.lastSpawned)) state.lastSpawned = Entity{};
}

std::vector<Entity> deleteForSpawn(const std::vector<Entity>& doomed) {
    const Entity current = entities::playerVehicle();
    std::vector<Entity> kept;
    std::vector<Entity> retry;
    for (const Entity& vehicle : doomed) {
        if (!entities::entityExists(vehicle)) continue;
        if (entities::entityIsSet(current) && vehicle == current) {
            kept.push_back(vehicle);
            continue;
        }
        Entity copy = vehicle;
        spawning::deleteEntity(copy);
        retry.push_back(vehicle);
    }
    if (retry.empty()) return kept;
    // The game lets some entities go only a frame after it was first asked.
    scriptWait(0);
    for (const Entity& vehicle : retry) {
        if (!entities::entityExists(vehicle)) continue;
        Entity copy = vehicle;
        if (!spawning::deleteEntity(copy)) kept.push_back(vehicle);
    }
    return kept;
}

void deleteVehicle(const Entity& vehicle, std::string label) {
    if (!entities::entityExists(vehicle)) {
        util::notify("Nothing to delete");
        return;
    }
    jobs::queue(i18n::translate("Deleting a vehicle").c_str(),
                [vehicle, label = std::move(label)] { runDelete(vehicle, label); });
}

void runDelete(const Entity& vehicle, const std::string& label) {
    if (!entities::entityExists(vehicle)) {
        pruneSpawned();
        return;
    }
    // Whoever sits in it, the player or the game's peds, is put out first: they stay in the world.
    const Entity player = natives::player::playerPed();
    bool playerWasIn = false;
    for (int seat = entities::kDriverSeat; seat <= kLastSeat; ++seat) {
        const Entity ped = natives::vehicle::pedInVehicleSeat(vehicle, seat);
        if (!entities::entityExists(ped)) continue;
        natives::task::clearPedTasksOnFoot(ped);
        if (ped == player) playerWasIn = true;
    }
    if (playerWasIn) {
        scriptWait(0);
        if (entities::playerVehicle() == vehicle)
            natives::entity::setEntityPosition(player, natives::entity::offsetFromEntity(vehicle, kStepOutLeft, 0, 0));
        scriptWait(kStepOutMs);
    }
    int tries = 0;
    bool deleted = false;
    while (!deleted && tries < kDeleteTries) {
        ++tries;
        Entity copy = vehicle;
        deleted = spawning::deleteEntity(copy);
        if (!deleted) scriptWait(kDeleteRetryMs);
    }
    pruneSpawned();
    if (deleted) {
        if (tries > 1) util::log("vehicles: %s deleted on try %d", label.c_str(), tries);
        util::notify("Deleted %s", label.c_str());
        return;
    }
    util::log("vehicles: %s still exists after %d tries (%d seat(s) taken, you %s in it)", label.c_str(),
              kDeleteTries, takenSeats(vehicle), entities::playerVehicle() == vehicle ? "still" : "not");
    util::notify("Couldn't delete %s", label.c_str());
}

void tickSpawns(double now) {
    for (auto entry = state.fresh.begin(); entry != state.fresh.end();) {
        if (now > entry->watchUntil || !entities::entityExists(entry->vehicle)) {
            entry = state.fresh.erase(entry);
            continue;
        }
        const float z = natives::entity::entityPosition(entry->vehicle).z;
        if (z >= entry->groundZ - kSankBelow) {
            ++entry;
            continue;
        }
        // Put back once: a second fall means the ground there doesn't hold, and chasing it won't help.
        natives::entity::setEntityPosition(entry->vehicle, entry->position);
        natives::entity::setEntityVelocity(entry->vehicle, Vec3{});
        util::log("spawn \"%s\": it sank to z %.1f (ground %.1f): put back at %.1f", entry->label.c_str(), z,
                  entry->groundZ, entry->position.z);
        entry = state.fresh.erase(entry);
    }
    if (now < state.pruneAt || state.jobPending) return;
    state.pruneAt = now + kPruneSeconds;
    pruneSpawned();
}

void resetSpawnState() { state = State{}; }

}  // namespace spawn
