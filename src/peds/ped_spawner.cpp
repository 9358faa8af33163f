/*
 * Creates peds in front of the player and remembers them so that they can be dressed, counted or
 * deleted later. A typed name or another module's request becomes a SpawnRequest, waits as a
 * queued job and ends in runSpawn, which loads the model, makes the ped, records it and hands it
 * to the selection slot. The menu page and the job share one state record. Entries in it can
 * outlive their peds, so the code prunes the list and checks that the last ped exists before
 * relying on either.
 */
#include "peds/ped_spawner.h"

#include <algorithm>
#include <cmath>

#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "peds/ped_catalog.h"
#include "peds/ped_pages.h"
#include "ui/menu.h"
#include "ui/text_entry.h"

namespace {

// The first load may take this long; the reload before the second attempt gets the shorter wait
// below.
constexpr int kLoadMs = 6000;
constexpr int kReloadMs = 2000;
constexpr DWORD kRetryWaitMs = 250;
constexpr float kAhead = 3.0f;
// Ground further than this above or below the spot ahead is another level (a roof, a ledge): the ped
// is made at the player's height instead.
constexpr float kGroundWithin = 4.0f;
// Half a turn in radians, added to the player's heading so that the new ped looks back at the
// player.
constexpr float kHalfTurn = 3.1415927f;

// Touched by the UI script (the page) and by the spawn job, which never run at once.
struct State {
    std::vector<Entity> spawned;
    // Pruning the list doesn't touch this, so it can name a ped that is gone; check that it exists
    // before using it.
    Entity last;
    std::string lastLabel;
    bool despawnPrevious = false;
};
State state;

// The ped is the player's own or a bodyguard: the delete rows leave it alone.
bool kept(const Entity& ped) {
    return entities::sameEntity(ped, natives::player::playerPed()) || game::isGuard(ped);
}

void selectPed(const Entity& ped) {
    // The slot may be unfilled, and then nothing is selected.
    if (peds::slots().selectPed) peds::slots().selectPed(ped);
}

}  // namespace

namespace ped_spawner {

bool& despawnPrevious() { return state.despawnPrevious; }

void queueSpawn(ModelKey key, const std::string& label, std::function<void(const Entity&)> afterSpawn) {
    // The switch is read at queue time, so flipping it later doesn't change a job already waiting.
    // The order of the fields matters: a braced list is evaluated left to right, so !afterSpawn is
    // tested before the next field moves the function away.
    SpawnRequest request{key, label, state.despawnPrevious && !afterSpawn, std::move(afterSpawn)};
    jobs::queue(util::format("Spawning %s", label.c_str()).c_str(),
                [request = std::move(request)] { runSpawn(request); });
}

void spawnByText(const std::string& text) {
    const std::string typed = util::trim(text);
    if (typed.empty()) return;
    // The text serves as the label too, so messages show the name as it was typed, without outer
    // spaces.
    queueSpawn(models::typedKey(typed), typed, {});
}

void runSpawn(const SpawnRequest& request) {
    const ModelKey key = request.key;
    const char* label = request.label.c_str();
    // The result goes to the log and doesn't stop the job: a ped model that wasn't loaded in time
    // still goes on to the attempts below. From here on, each way out releases the model.
    const bool loaded = entities::requestModel(key, kLoadMs);
    util::log("ped spawn \"%s\": key 0x%016llX loaded %d ped %d", label, static_cast<unsigned long long>(key),
              loaded ? 1 : 0, entities::isPedModel(key) ? 1 : 0);
    if (!entities::isPedModel(key)) {
        entities::releaseModel(key);
        util::notify("%s is not a ped model in this game build", label);
        return;
    }
    const Entity player = natives::player::playerPed();
    if (!entities::entityExists(player)) {
        entities::releaseModel(key);
        return;
    }
    Vec3 at = natives::entity::offsetFromEntity(player, 0, kAhead, 0);
    float ground = 0;
    // With the spot at height 50, ground at 47.5 is 2.5 away and the ped is put on it; ground at
    // 44 is 6 away, so the ped stays at 50. A difference of exactly 4 also counts as another
    // level.
    if (entities::groundZ(at, &ground) && std::fabs(ground - at.z) < kGroundWithin) at.z = ground;
    const float heading = natives::entity::entityHeading(player) + kHalfTurn;
    // Taken before state.last is overwritten below, or the new ped would be compared with itself.
    const Entity previous = state.last;
    Entity ped;
    bool made = spawning::createPed(key, at, heading, &ped);
    // The model is requested again before the second attempt, and it stays requested until both
    // attempts are over.
    if (!made) {
        util::log("ped spawn \"%s\": first attempt failed, retrying once", label);
        scriptWait(kRetryWaitMs);
        entities::requestModel(key, kReloadMs);
        made = spawning::createPed(key, at, heading, &ped);
    }
    entities::releaseModel(key);
    if (!made || !entities::entityExists(ped)) {
        util::notify("Couldn't spawn %s (RiriVode.log)", label);
        return;
    }
    natives::entity::markMissionEntity(ped);
    natives::entity::setEntityHeading(ped, heading);
    // The old ped goes once the new one is known to exist, so a failed spawn leaves it standing.
    // The player's own ped and bodyguards are spared.
    if (request.despawnPrevious && entities::entityExists(previous) && !entities::sameEntity(previous, ped) &&
        !kept(previous)) {
        Entity doomed = previous;
        spawning::deleteEntity(doomed);
        std::erase(state.spawned, previous);
    }
    // Pruning before the append keeps the list in creation order, with the newest ped at the end.
    pruneSpawned();
    state.spawned.push_back(ped);
    state.last = ped;
    state.lastLabel = request.label;
    selectPed(ped);
    util::notify("Spawned %s", label);
    // Runs last, inside the job, when the ped is already recorded and selected.
    if (request.afterSpawn) request.afterSpawn(ped);
}

void pruneSpawned() {
    std::erase_if(state.spawned, [](const Entity& ped) { return !entities::entityExists(ped); });
}

const std::vector<Entity>& spawnedList() { return state.spawned; }

Entity lastSpawned() { return state.last; }

// Doesn't step back through the list: state.last still names the deleted ped afterwards, so once
// that ped is gone another press reports nothing to delete, even if older peds remain.
void deleteLastSpawned() {
    pruneSpawned();
    if (!entities::entityExists(state.last)) {
        util::notify("Nothing to delete");
        return;
    }
    const std::string name = state.lastLabel;
    if (!kept(state.last)) {
        Entity doomed = state.last;
        spawning::deleteEntity(doomed);
    }
    pruneSpawned();
    util::notify("Deleted %s", name.c_str());
}

void deleteAllSpawned() {
    pruneSpawned();
    const int n = static_cast<int>(state.spawned.size());
    for (const Entity& ped : state.spawned) {
        if (!entities::entityExists(ped) || kept(ped)) continue;
        // Deleting through a copy leaves the list's own entries unchanged during the loop.
        Entity doomed = ped;
        spawning::deleteEntity(doomed);
    }
    // Peds that were spared leave the list as well: they stay in the world, but this module no
    // longer tracks them.
    state.spawned.clear();
    state.last = Entity{};
    if (n != 0)
        util::notify("Deleted %d spawned peds", n);
    else
        util::notify("No spawned peds to delete");
}

void dressLastSpawned() {
    pruneSpawned();
    if (!entities::entityExists(state.last)) return;
    // The selection comes first, then the Clothing pages' target, so both name the same ped when
    // the link opens.
    selectPed(state.last);
    if (peds::slots().dressThisPed) peds::slots().dressThisPed(state.last);
}

std::string lastSpawnedText() {
    pruneSpawned();
    return entities::entityExists(state.last) ? state.lastLabel : std::string();
}

std::string spawnedCountText() {
    pruneSpawned();
    return state.spawned.empty() ? std::string() : util::formatPlain("%zu", state.spawned.size());
}

void askModelName() { text_entry::beginTextEntry("Model name or 0x key:", "", spawnByText); }

void buildSpawnerPage(menu::Menu& page) {
    // The toggle holds the address of the field. resetState assigns over the record in place, so
    // that address stays valid.
    page.addToggle("Despawn Previous", &state.despawnPrevious,
                   "Delete the last ped this spawner made when you spawn the next one.", {});
    // The wardrobe's Clothing page for peds, once the wardrobe registers it.
    const int clothing = menu::pageByKey(ped_pages::kPedClothingPageKey);
    if (menu::pageAt(clothing))
        page.addLink("Clothing", clothing,
                     "Dress the ped you spawned last: any piece from the catalog, what it wears, Take Off Everything, "
                     "Put Clothes Back, outfits.",
                     dressLastSpawned)
            .markExperimental();
    page.addAction("Delete Last Spawned", "Remove the last ped this spawner made.", deleteLastSpawned)
        .setValueGetter(lastSpawnedText);
    page.addAction("Delete All Spawned", "Remove every ped this spawner made that is still in the world.",
                   deleteAllSpawned)
        .setValueGetter(spawnedCountText);
    page.addAction("Spawn by Model Name...",
                   "Type an internal model name (e.g. a_c_shark), or a 64-bit key (0x...).", askModelName);
    ped_catalog::addCatalogRows(page, true);
}

// Forgets the peds without deleting them from the world.
void resetState() { state = State{}; }

}  // namespace ped_spawner
