#include "game/spawning.h"

#include <algorithm>
#include <string>

#include "core/events.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/engine.h"
#include "game/entities.h"
#include "game/natives.h"
#include "game/script_tasks.h"

namespace {

constexpr uint64_t kDeletePed = 0x066C9A3A33F10EBFULL;
constexpr uint64_t DELETE_VEHICLE = 0x73B58F071DF56F62ULL;
constexpr uint64_t kDeleteEntity = 0x42E65B68B32C7387ULL;
constexpr uint64_t kIsEntityAVehicle = 0xA03313B33C26950BULL;
// The list is swept of vanished entities from this many entries on, and never grows past the cap.
constexpr size_t kSweepFrom = 256;
constexpr size_t kMostSpawned = 512;

std::vector<Entity> spawned;
int quietCreations = 0;

// One way to create: the script task, RiriVode's call after it, the log line between them, and what
// the event about the new entity calls it.
struct Creator {
    bool (*task)(ModelKey, const Vec3&, float, Entity*, std::string*);
    int (*ririvode)(ModelKey, const Vec3*, float, Entity*);
    const char* fallbackLine;
    events::EntityKind kind;
};
const Creator kPedCreator{spawn::createPedTask, spawnPed, "create ped 0x%016llX: %s; trying RiriVode's spawnPed",
                          events::EntityKind::Ped};
const Creator kVehicleCreator{spawn::createVehicleTask, spawnVehicle,
                              "create vehicle 0x%016llX: %s; trying RiriVode's spawnVehicle",
                              events::EntityKind::Vehicle};

void addSpawned(const Entity& entity) {
    if (spawned.size() >= kSweepFrom)
        spawned.erase(std::remove_if(spawned.begin(), spawned.end(),
                                     [](const Entity& each) { return !game::entityExists(each); }),
                      spawned.end());
    if (spawned.size() >= kMostSpawned) return;
    spawned.push_back(entity);
}

bool create(const Creator& creator, ModelKey model, const Vec3& position, float heading, Entity* out) {
    std::string error;
    if (!creator.task(model, position, heading, out, &error)) {
        util::log(creator.fallbackLine, static_cast<unsigned long long>(model), error.c_str());
        const Vec3 at = position;
        if (!creator.ririvode(model, &at, heading, out) || !game::entityIsSet(*out)) {
            *out = Entity{};
            return false;
        }
    }
    game::makeVisible(*out);
    addSpawned(*out);
    // Only peds are made quietly: the temporary bodies of the story manager are nobody else's business.
    if (creator.kind == events::EntityKind::Vehicle || !game::creationIsQuiet())
        events::postEntityCreated(creator.kind, model, *out);
    return true;
}

// Deletes through the native with the address of a fresh copy of the handle.
void deleteThrough(uint64_t native, const Entity& entity) {
    game::OutArea copy;
    copy.words[0] = entity.w0;
    copy.words[1] = entity.w1;
    game::call(native, &copy);
}

}  // namespace

namespace game {

bool createPed(ModelKey model, const Vec3& position, float heading, Entity* out) {
    return create(kPedCreator, model, position, heading, out);
}

bool createPedQuietly(ModelKey model, const Vec3& position, float heading, Entity* out) {
    raiseQuietCreation();
    const bool created = createPed(model, position, heading, out);
    lowerQuietCreation();
    return created;
}

bool createVehicle(ModelKey model, const Vec3& position, float heading, Entity* out) {
    return create(kVehicleCreator, model, position, heading, out);
}

bool deleteEntity(Entity& entity) {
    if (!entityExists(entity)) {
        entity = Entity{};
        return true;
    }
    if (sameEntity(entity, playerPed())) return false;
    engine::markMissionEntity(entity);
    const uint64_t native = isPed(entity) ? kDeletePed : readBool(call(kIsEntityAVehicle, entity)) ? DELETE_VEHICLE
                                                                                                   : kDeleteEntity;
    deleteThrough(native, entity);
    if (entityExists(entity)) deleteThrough(kDeleteEntity, entity);
    if (entityExists(entity)) return false;
    entity = Entity{};
    return true;
}

bool isOwnSpawn(const Entity& entity) {
    return std::any_of(spawned.begin(), spawned.end(), [&](const Entity& each) { return sameEntity(each, entity); });
}

const std::vector<Entity>& spawnedList() { return spawned; }

void raiseQuietCreation() { ++quietCreations; }
void lowerQuietCreation() { --quietCreations; }
bool creationIsQuiet() { return quietCreations > 0; }

void collectLateSpawns() {
    std::vector<spawn::LateEntity> late;
    spawn::takeLateEntities(&late);
    for (spawn::LateEntity& each : late) {
        Entity entity = each.entity;
        const bool deleted = deleteEntity(entity);
        util::log("spawn: a %s task given up on made an entity after all; %s", each.what,
                  deleted ? "deleted it" : "couldn't delete it");
    }
}

}  // namespace game
