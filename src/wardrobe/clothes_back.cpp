/*
 * Gives a ped back the clothes it had before it was dressed, or replaces it with a new ped of
 * another model in an outfit. Putting clothes back starts from the snapshot in the ped's dress
 * record: pieces it no longer wears are turned into keys, foreign pieces come off, and the keys go
 * on in one batch. When some piece has no key and the ped has looks to choose from, its whole own
 * look is put on instead. Both ways wait, so the ped is checked again before its record is
 * changed.
 */
#include "wardrobe/clothes_back.h"

#include <algorithm>
#include <vector>

#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/metaped.h"
#include "game/natives/entity.h"
#include "game/spawning.h"
#include "peds/service.h"
#include "ui/navigation.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/outfit_dressing.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/worn.h"

namespace {

constexpr DWORD kRemovedWaitMs = 200;
constexpr int kModelWaitMs = 6000;

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void goneMessage(const std::string& pedName) { util::notify("%s is gone", pedName.c_str()); }

// Puts the look the ped wore back on, when one is known, and tells the player how it went.
void putOwnLookBack(const Entity& ped, const std::string& pedName, int look, int noKey,
                    const std::vector<metaped::Component>& before) {
    const char* name = pedName.c_str();
    // A negative look means neither the record nor the match by pieces found one, so the player is
    // sent to choose it by hand.
    if (look < 0) {
        util::log("wardrobe: put clothes back on %s: %d of its own pieces have no key and its look isn't known", name,
                  noKey);
        util::notify("%s's own clothes can't be put back piece by piece: put on the look it wore in Character Looks",
                     name);
        return;
    }
    std::string reason;
    const int result = looks::wear(ped, look, &reason);
    if (result != looks::kDone) {
        util::log("wardrobe: put clothes back on %s: its look %d: %s (%s)", name, look, looks::resultName(result),
                  reason.c_str());
        // The ped can vanish while the look goes on; a reason would then make no sense to the
        // player, so the gone message takes its place.
        if (entities::entityExists(ped))
            util::notify("%s: look %d didn't go on: %s", name, look, i18n::translate(reason).c_str());
        else
            goneMessage(pedName);
        return;
    }
    std::vector<metaped::Component> after;
    one_piece::waitForChange(ped, before, &after);
    if (!entities::entityExists(ped)) return goneMessage(pedName);
    // The record now says that the ped wears a look and no single pieces. The snapshot stays, so
    // the clothes can be put back again later.
    dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    record.piecesPutOn.clear();
    record.lookPutOn = look;
    util::log("wardrobe: put clothes back on %s: its own look %d; look %zu -> %zu", name, look, before.size(),
              after.size());
    util::notify("%s is back in its own clothes (look %d)", name, look);
    navigation::refreshPage();
}

}  // namespace

namespace clothes_back {

void putClothesBack(const Entity& ped, std::string pedName) {
    const char* name = pedName.c_str();
    if (!one_piece::isPedAlive(ped)) return goneMessage(pedName);
    const dress_records::PedDressRecord& record = dress_records::pedDressRecord(ped);
    if (!record.snapshotTaken) {
        util::notify("%s is in its own clothes: Quorvane hasn't changed them", name);
        return;
    }
    // A copy, so that changes to the record during the waits below can't alter the list being
    // worked through.
    const std::vector<worn::PedPiece> snapshot = record.snapshot;
    int look = record.ownLook;
    // When the record doesn't know the ped's own look, the snapshot's pieces are compared with the
    // model's looks; the result can still be negative.
    if (look < 0) look = dress_records::matchingLook(record.model, dress_records::snapshotItems(record));
    std::vector<metaped::Component> before, after;
    metaped::components(ped, &before, nullptr);
    const std::vector<uint32_t> nowItems = worn::wornItems(ped);

    // Keys are gathered before anything comes off, so the switch to the whole look below leaves
    // the ped as it was until then. Pieces still worn are skipped, and a key saved in the snapshot
    // is preferred to asking the game.
    std::vector<metaped::ItemKey> keys;
    int noKey = 0;
    for (const worn::PedPiece& piece : snapshot) {
        if (holds(nowItems, piece.item)) continue;
        metaped::ItemKey key;
        if (piece.hasOwnKey)
            keys.push_back(piece.key);
        else if (metaped::itemKey(ped, piece.item, &key, nullptr, 0))
            keys.push_back(key);
        else
            ++noKey;
    }
    // A ped without looks goes on piece by piece even with keys missing, and those pieces are
    // counted in the closing message.
    if (noKey > 0 && looks::countForPed(ped, nullptr) > 0) return putOwnLookBack(ped, pedName, look, noKey, before);

    // Only pieces that aren't in the snapshot come off, and only removals the game accepted are
    // counted.
    int off = 0;
    for (const worn::PedPiece& piece : worn::pedPieces(ped, nullptr)) {
        const bool own = std::any_of(snapshot.begin(), snapshot.end(),
                                     [&](const worn::PedPiece& p) { return p.item == piece.item; });
        if (!own && metaped::removeItem(ped, piece.item, nullptr)) ++off;
    }
    // The pause between taking off and putting on is needed only when something came off.
    if (off) scriptWait(kRemovedWaitMs);
    std::vector<uint32_t> failed;
    const int applied = keys.empty() ? 0 : outfit_dressing::putOnInOneBatch(ped, keys, &failed);
    one_piece::waitForChange(ped, before, &after);
    if (!entities::entityExists(ped)) return goneMessage(pedName);
    dress_records::PedDressRecord& dressed = dress_records::pedDressRecord(ped);
    dressed.piecesPutOn.clear();
    dressed.lookPutOn = -1;
    util::log("wardrobe: put clothes back on %s: %d off, %d of %zu back on, %zu didn't load, %d without a key; look "
              "%zu -> %zu",
              name, off, applied, keys.size(), failed.size(), noKey, before.size(), after.size());
    // With 4 pieces to put back, 1 without a key and 1 of the other 3 failing to load, this is 2.
    const int missing = static_cast<int>(failed.size()) + noKey;
    if (missing)
        util::notify("%s is back in its own clothes, except %d piece%s the game wouldn't load", name, missing,
                     i18n::pluralSuffix(missing));
    else
        util::notify("%s is back in its own clothes", name);
    navigation::refreshPage();
}

// The new ped is made before the old one is deleted, so a failed spawn leaves the old ped
// standing. Its name, position and heading are read first, while it still exists.
void swapPed(const Entity& ped, uint64_t model, outfit::Outfit outfit, std::string label) {
    const std::string modelName = ped_catalog::modelKeyText(model);
    if (!one_piece::isPedAlive(ped)) return goneMessage(story_wardrobe::pedName(ped));
    const std::string oldName = story_wardrobe::pedName(ped);
    const Vec3 position = natives::entity::entityPosition(ped);
    const float heading = natives::entity::entityHeading(ped);
    // A failed load doesn't stop the swap: whether a ped could be made decides, and loaded only
    // goes into the log. The model is released on both ways out.
    const bool loaded = entities::requestModel(model, kModelWaitMs);
    if (!entities::isPedModel(model)) {
        entities::releaseModel(model);
        util::notify("%s is not a ped model in this game build", modelName.c_str());
        return;
    }
    Entity swapped;
    const bool made = spawning::createPed(model, position, heading, &swapped);
    entities::releaseModel(model);
    if (!made || !entities::entityExists(swapped)) {
        util::log("wardrobe: swapping %s for %s: no ped made (loaded %d)", oldName.c_str(), modelName.c_str(),
                  loaded ? 1 : 0);
        util::notify("Couldn't spawn %s (RiriVode.log)", modelName.c_str());
        return;
    }
    natives::entity::markMissionEntity(swapped);
    natives::entity::setEntityHeading(swapped, heading);
    Entity old = ped;
    spawning::deleteEntity(old);
    // Selecting is left out when the peds folder has put nothing in the slot; the dressing goes
    // ahead either way.
    if (const auto& select = peds::slots().selectPed) select(swapped);
    ped_clothing::dressThisPed(swapped);
    // Logged before the dressing, because the next call moves the label away.
    util::log("wardrobe: swapped %s for %s for %s", oldName.c_str(), modelName.c_str(), label.c_str());
    outfit_dressing::dressPed(swapped, story_wardrobe::pedName(swapped), std::move(outfit), std::move(label));
}

}  // namespace clothes_back
