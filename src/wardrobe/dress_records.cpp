/*
 * Keeps one record per ped in a map keyed by the entity handle, so that dressing code can tell
 * what a ped wore before it was changed and which look was put on it last. Access through
 * pedDressRecord creates or resets the record when the handle or model no longer fits, while the
 * read-only lookups leave the registry as it is. A snapshot is reduced to its item hashes and
 * compared with the learned looks to name the look the ped came with.
 */
#include "wardrobe/dress_records.h"

#include <algorithm>

#include "core/log.h"
#include "game/entities.h"
#include "wardrobe/look_items.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/service.h"

namespace {

// The registry: the two scripts', which never run at once.
struct State {
    dress_records::Registry records;
};
State state;

// Assigning a fresh record drops the snapshot, the look numbers and the timers together, so
// nothing from a former ped leaks into the new one.
void resetRecord(dress_records::PedDressRecord& record, const Entity& ped, uint64_t model) {
    record = dress_records::PedDressRecord{};
    record.ped = ped;
    record.model = model;
}

}  // namespace

namespace dress_records {

PedDressRecord& pedDressRecord(const Entity& ped) {
    // Indexing inserts a blank record for an unknown ped; the comparison below then fills in its
    // handle and model.
    PedDressRecord& record = state.records[ped];
    const uint64_t model = entities::entityModel(ped);
    if (record.ped != ped || record.model != model) resetRecord(record, ped, model);
    return record;
}

const PedDressRecord* findRecord(const Entity& ped) {
    const auto found = state.records.find(ped);
    return found == state.records.end() ? nullptr : &found->second;
}

int lookPutOn(const Entity& ped) {
    // The model is tested again here because findRecord may return a record whose handle now
    // belongs to another model.
    const PedDressRecord* record = findRecord(ped);
    return record && record->ped == ped && record->model == entities::entityModel(ped) ? record->lookPutOn : -1;
}

void snapshotLook(const Entity& ped) {
    if (pedDressRecord(ped).snapshotTaken) return;
    std::string reason;
    std::vector<worn::PedPiece> pieces = worn::pedPieces(ped, &reason);
    // Empty with a reason means the read failed, so snapshotTaken stays 0 and the next call tries
    // again. Empty without a reason is a ped wearing nothing, which is a valid snapshot.
    if (pieces.empty() && !reason.empty()) return;
    // Fetched after the pieces are read, not held across that call.
    PedDressRecord& record = pedDressRecord(ped);
    record.snapshot = std::move(pieces);
    const long withKeys = std::count_if(record.snapshot.begin(), record.snapshot.end(),
                                        [](const worn::PedPiece& piece) { return piece.hasOwnKey != 0; });
    record.snapshotTaken = 1;
    record.ownLook = matchingLook(record.model, snapshotItems(record));
    const std::string itsLook = record.ownLook >= 0 ? util::formatPlain(", its look %d", record.ownLook) : "";
    util::log("wardrobe: saved the look of %s: %zu pieces, %ld with their own key%s",
              story_wardrobe::pedName(ped).c_str(), record.snapshot.size(), withKeys, itsLook.c_str());
}

std::vector<uint32_t> snapshotItems(const PedDressRecord& record) {
    std::vector<uint32_t> items;
    for (const worn::PedPiece& piece : record.snapshot) items.push_back(piece.item);
    return items;
}

std::vector<uint32_t> sortedUnique(std::vector<uint32_t> items) {
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

int matchingLook(uint64_t model, const std::vector<uint32_t>& items) {
    const wardrobe::ModelLooks* looks = look_items::modelLooks(model);
    if (!looks || items.empty()) return -1;
    // Learned items are stored sorted and without repeats, so the query needs the same form for a
    // plain comparison: {5, 3, 5} becomes {3, 5}. One piece more or less is no match.
    const std::vector<uint32_t> wanted = sortedUnique(items);
    for (const auto& [look, lookItems] : *looks)
        if (lookItems == wanted) return look;
    return -1;
}

void forgetRecordedLook(const Entity& ped) {
    const auto found = state.records.find(ped);
    if (found != state.records.end() && found->second.ped == ped) found->second.lookPutOn = -1;
}

Registry& registry() { return state.records; }

void resetState() { state = State{}; }

}  // namespace dress_records
