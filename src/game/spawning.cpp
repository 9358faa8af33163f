#include "game/spawning.h"

#include <algorithm>
#include <string>

#include "core/events.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/engine.h"
#include "game/entities.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/vehicle.h"
#include "game/script_tasks.h"

namespace {

// The list is swept of vanished entities from this many entries on, and never grows past the cap.
constexpr size_t kSweepFrom = 256;
constexpr size_t kMostSpawned = 512;

// What this module created and how many quiet creations are open: the two scripts', which never run at once.
struct State {
    std::vector<Entity> spawned;
    int quietCreations = 0;
};
State state;

// One way to create: the script task, RiriVode's call after it, the log line between them, and what
// the event about the new entity calls it.
struct Creator {
    bool (*task)(ModelKey, const Vec3&, float, Entity*, std::string*);
    int (*ririvode)(ModelKey, const Vec3*, float, Entity*);
    const char* fallbackLine;
    events::EntityKind kind;
};
const Creator kPedCreator{script_tasks::createPedTask, spawnPed, "create ped 0x%016llX: %s; trying RiriVode's spawnPed",
                          events::EntityKind::Ped};
const Creator kVehicleCreator{script_tasks::createVehicleTask, spawnVehicle,
                              "create vehicle 0x%016llX: %s; trying RiriVode's spawnVehicle",
                              events::EntityKind::Vehicle};

void addSpawned(const Entity& entity) {
    if (state.spawned.size() >= kSweepFrom)
        state.spawned.erase(std::remove_if(state.spawned.begin(), state.spawned.end(),
                                     [](const Entity& each) { return !entities::entityExists(each); }),
                      state.spawned.end());
    if (state.spawned.size() >= kMostSpawned) return;
    state.spawned.push_back(entity);
}

bool create(const Creator& creator, ModelKey model, const Vec3& position, float heading, Entity* out) {
    std::string error;
    if (!creator.task(model, position, heading, out, &error)) {
        util::log(creator.fallbackLine, static_cast<unsigned long long>(model), error.c_str());
        const Vec3 at = position;
        if (!creator.ririvode(model, &at, heading, out) || !entities::entityIsSet(*out)) {
            *out = Entity{};
            return false;
        }
    }
    entities::makeVisible(*out);
    addSpawned(*out);
    // Only peds are made quietly: the temporary bodies of the story manager are nobody else's business.
    if (creator.kind == events::EntityKind::Vehicle || !spawning::creationIsQuiet())
        events::postEntityCreated(creator.kind, model, *out);
    return true;
}

}  // namespace

namespace spawning {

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
    if (!entities::entityExists(entity)) {
        entity = Entity{};
        return true;
    }
    if (entities::sameEntity(entity, natives::player::playerPed())) return false;
    natives::entity::markMissionEntity(entity);
    // The delete native of the entity's kind, then the entity one if it is still there.
    if (entities::isPed(entity))
        natives::ped::deletePed(entity);
    else if (natives::entity::entityIsAVehicle(entity))
        natives::vehicle::deleteVehicle(entity);
    else
        natives::entity::deleteEntity(entity);
    if (entities::entityExists(entity)) natives::entity::deleteEntity(entity);
    if (entities::entityExists(entity)) return false;
    entity = Entity{};
    return true;
}

bool isOwnSpawn(const Entity& entity) {
    return std::any_of(state.spawned.begin(), state.spawned.end(),
                       [&](const Entity& each) { return entities::sameEntity(each, entity); });
}

const std::vector<Entity>& spawnedList() { return state.spawned; }

void raiseQuietCreation() { ++state.quietCreations; }
void lowerQuietCreation() { --state.quietCreations; }
bool creationIsQuiet() { return state.quietCreations > 0; }

void resetSpawningState() { state = State{}; }

void collectLateSpawns() {
    std::vector<script_tasks::LateEntity> late;
    script_tasks::takeLateEntities(&late);
    for (script_tasks::LateEntity& each : late) {
        Entity entity = each.entity;
        const bool deleted = deleteEntity(entity);
        util::log("spawn: a %s task given up on made an entity after all; %s", each.what,
                  deleted ? "deleted it" : "couldn't delete it");
    }
}

void collectLateSpawnsToTheEnd() {
    for (int frame = 0; frame < kLateSpawnFrames && script_tasks::lateTaskCount() > 0; ++frame) {
        collectLateSpawns();
        scriptWait(0);
    }
}

}  // namespace spawning
