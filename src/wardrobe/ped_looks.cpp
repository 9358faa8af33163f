/*
 * Puts a whole look on a ped and records it in the dress records that the rest of the wardrobe
 * reads. putLookOnPed takes the snapshot, has the game dress the ped, waits for the change and
 * only then writes the record. What the ped then wears also shows which look other peds of its
 * model started in.
 */
#include "wardrobe/ped_looks.h"

#include <vector>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/metaped.h"
#include "game/natives/player.h"
#include "ui/navigation.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/look_items.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/service.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/worn.h"

namespace ped_looks {

// Compares sorted sets without duplicates, so {5, 3, 5} equals {3, 5}. An empty reading is
// dropped, as it would match any empty snapshot.
void learnOwnLook(const Entity& ped, int look) {
    const std::vector<uint32_t> items = worn::wornItems(ped);
    if (items.empty()) return;
    const ModelKey model = entities::entityModel(ped);
    const std::vector<uint32_t> entry = dress_records::sortedUnique(items);
    look_items::learnLook(model, look, entry);
    for (auto& [handle, record] : dress_records::registry()) {
        // A known own look is kept; the first match stands.
        if (record.model != model || !record.snapshotTaken || record.ownLook >= 0) continue;
        if (dress_records::sortedUnique(dress_records::snapshotItems(record)) != entry) continue;
        record.ownLook = look;
        util::log("wardrobe: %s's own look was look %d", story_wardrobe::pedName(record.ped).c_str(), look);
    }
}

// True means the look was put on, even if nothing visibly changed. It waits for the ped, so it
// belongs in a job.
bool putLookOnPed(Entity ped, std::string pedName, int look, bool quiet) {
    const char* name = pedName.c_str();
    if (!one_piece::isPedAlive(ped)) {
        if (!quiet) util::notify("%s is gone", name);
        return false;
    }
    // The refusal tells the player whatever quiet says: it is the reason nothing happens.
    if (ped == natives::player::playerPed() && story_wardrobe::refuseWhileLookOn()) return false;
    // Must precede looks::wear, or the clothes from before are lost.
    dress_records::snapshotLook(ped);
    std::vector<metaped::Component> before, after;
    // Without a reading from before there is nothing to compare, so the look counts as changed and
    // the log says "not checked".
    const bool readBefore = metaped::components(ped, &before, nullptr);
    const double t0 = util::nowSeconds();
    std::string reason;
    const int result = looks::wear(ped, look, &reason);
    if (result != looks::kDone) {
        util::log("wardrobe: look %d on %s: %s (%s) after %.1f s", look, name, looks::resultName(result),
                  reason.c_str(), util::nowSeconds() - t0);
        if (quiet) return false;
        if (entities::entityExists(ped))
            util::notify("%s: look %d didn't go on: %s", name, look, i18n::translate(reason).c_str());
        else
            util::notify("%s is gone", name);
        return false;
    }
    const bool changed = readBefore ? one_piece::waitForChange(ped, before, &after) : true;
    // The ped may vanish during the wait; then no record is written.
    if (!entities::entityExists(ped)) {
        if (!quiet) util::notify("%s is gone", name);
        return false;
    }
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    // The look replaces single pieces, so their list starts empty. nextLookOnTarget counts on from
    // lookPutOn.
    record.piecesPutOn.clear();
    record.lookPutOn = look;
    learnOwnLook(ped, look);
    util::log("wardrobe: %s in look %d after %.1f s: look %zu -> %zu components, %s", name, look,
              util::nowSeconds() - t0, before.size(), after.size(),
              !readBefore ? "not checked" : changed ? "changed" : "UNCHANGED");
    if (quiet) return true;
    if (changed)
        util::notify("%s is in look %d", name, look);
    else
        util::notify("%s: look %d was put on, but nothing changed on screen (it may be the look it wears)", name, look);
    navigation::refreshPage();
    return true;
}

bool putLookOn(const Entity& ped, int look) { return putLookOnPed(ped, story_wardrobe::pedName(ped), look, false); }

}  // namespace ped_looks
