/*
 * Works out which catalog pieces suit a body, from tables filled by asking the game about one row
 * after another. The first request for a table only starts its build and returns null; buildSome
 * then fills it over several frames and marks it complete. Until then fitsStoryBody lets the
 * undecided pieces through, so the pages aren't empty meanwhile.
 */
#include "wardrobe/bodies.h"

#include "core/log.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/service.h"

namespace {

constexpr int kBodies = 2;

// versions holds one byte per catalog row, 1 where the game has a version for this body. nextRow
// is where the next frame goes on, and ones is the count for the log.
struct BodyTable {
    std::vector<uint8_t> versions;
    bool built = false;
    bool building = false;
    size_t nextRow = 0;
    int ones = 0;
};

// The tables, the build under way and the target-body cache: the two scripts', which never run at once.
struct State {
    BodyTable tables[kBodies];
    Entity targetPed;
    ModelKey targetModel = 0;
    bodies::BodyInfo target;
};
State state;

void finish(BodyTable& table, int body) {
    table.built = true;
    table.building = false;
    util::log("wardrobe: %d of %zu catalog pieces have a version for body %d", table.ones, table.versions.size(), body);
}

}  // namespace

namespace bodies {

const std::vector<uint8_t>* bodyVersionTable(int lookId) {
    // The cast turns a negative id into a huge number, so one comparison refuses -1 as well as 2
    // and up.
    if (static_cast<unsigned>(lookId) >= kBodies) return nullptr;
    BodyTable& table = state.tables[lookId];
    if (table.built) return &table.versions;
    if (table.building || !metaped::loaderAvailable(nullptr)) return nullptr;
    table.versions.assign(clothing::tables().items.size(), 0);
    table.building = true;
    table.nextRow = 0;
    table.ones = 0;
    return nullptr;
}

void buildSome() {
    const std::span<const clothing::CatalogItem> items = clothing::tables().items;
    // Both tables share this count. With 250 rows each, the first takes 100, 100 and 50, and the
    // second gets the other 50 of that third frame.
    size_t asked = 0;
    for (int body = 0; body < kBodies; ++body) {
        BodyTable& table = state.tables[body];
        if (!table.building) continue;
        for (; table.nextRow < table.versions.size() && asked < kRowsPerFrame; ++table.nextRow, ++asked) {
            if (metaped::pieceHasBodyVersion(items[table.nextRow].item, static_cast<uint32_t>(body)) != 1) continue;
            table.versions[table.nextRow] = 1;
            ++table.ones;
        }
        if (table.nextRow < table.versions.size()) return;
        finish(table, body);
    }
}

bool fitsStoryBody(const clothing::CatalogItem& row) {
    const auto& bothGenders = wardrobe::slots().bothGenders;
    if (bothGenders && bothGenders()) return true;
    const bool jason = story_wardrobe::cache().isJason == 1;
    if (row.body == 1) return jason;
    if (row.body == 2) return !jason;
    // A row marked neither 1 nor 2 is decided by the table, and asking for it here is also what
    // starts its build.
    const std::vector<uint8_t>* table = bodyVersionTable(story_wardrobe::cache().lookId);
    return !table || (*table)[clothing::rowOf(row)] == 1;
}

BodyInfo targetBody() {
    const Entity ped = ped_clothing::currentTarget();
    if (!entities::entityExists(ped)) return BodyInfo{1, -1};
    const ModelKey model = entities::entityModel(ped);
    // The model is compared too, so a ped whose model has changed is asked about again.
    if (ped == state.targetPed && model == state.targetModel) return state.target;
    state.target = BodyInfo{static_cast<uint8_t>(natives::ped::pedIsMale(ped) ? 1 : 0), metaped::bodyKind(ped)};
    state.targetPed = ped;
    state.targetModel = model;
    return state.target;
}

void forgetTargetBody() {
    state.targetPed = Entity{};
    state.targetModel = 0;
}

void resetState() { state = State{}; }

}  // namespace bodies
