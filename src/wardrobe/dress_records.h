#pragma once
// What the wardrobe remembers of each ped it dressed: its record in one registry (ordered by the
// handle's two words), with the look snapshot taken before its first change, the pieces put on it,
// the look put on last and the look it wore before it was touched; the learned looks matched.
//
// Owns the registry. A record is made on the first request for a ped and reset when the ped's model
// is no longer the recorded one; only the housekeeping of the dress records drops one.
// Uses the entity helpers, the worn pieces of this folder, the wardrobe's learned-looks slot and the
// log.
// Runs on the two RiriVode scripts only (jobs and the UI script's steps and builders); a routine
// that waits fetches a record again after the wait instead of holding it across one.
#include <cstdint>
#include <map>
#include <vector>

#include "core/types.h"
#include "wardrobe/worn.h"

namespace dress_records {

struct PedDressRecord {
    Entity ped;
    uint64_t model = 0;
    uint8_t snapshotTaken = 0;
    std::vector<worn::PedPiece> snapshot;  // what the ped wore before the wardrobe first changed it
    std::vector<uint32_t> piecesPutOn;     // items the wardrobe put on it since
    uint8_t stayUndressed = 0;
    int32_t lookPutOn = -1;
    int32_t ownLook = -1;
    double nextCheck = 0;
    double windowStart = 0;
    int32_t restrips = 0;
};

struct EntityOrder {
    bool operator()(const Entity& a, const Entity& b) const { return a.w0 != b.w0 ? a.w0 < b.w0 : a.w1 < b.w1; }
};
using Registry = std::map<Entity, PedDressRecord, EntityOrder>;

// The ped's record, made when missing and reset when the ped's model is no longer the recorded one.
PedDressRecord& pedDressRecord(const Entity& ped);
// The record kept for the entity, without making one or testing the model; null when none.
const PedDressRecord* findRecord(const Entity& ped);
// The look put on last when the record is this entity's and its model the ped's now, else -1.
int lookPutOn(const Entity& ped);
// Takes the look snapshot once per record (again next time when the pieces can't be read).
void snapshotLook(const Entity& ped);
// The snapshot's item hashes in order.
std::vector<uint32_t> snapshotItems(const PedDressRecord& record);
// Sorted, repeats dropped.
std::vector<uint32_t> sortedUnique(std::vector<uint32_t> items);
// The look of the model whose learned items equal the items, -1 when none.
int matchingLook(uint64_t model, const std::vector<uint32_t>& items);
// The entity's record forgets the look put on; nothing when it has none.
void forgetRecordedLook(const Entity& ped);
// Every record.
Registry& registry();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace dress_records
