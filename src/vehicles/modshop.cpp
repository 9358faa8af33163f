// The Mod Shop. Sections: state and the checks behind fitting; the vehicle, its record and its parts;
// fitting and its batches; the whole-car actions; the catalog and the frame step.
#include "vehicles/modshop.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "core/clock.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"
#include "game/natives/vehicle_mods.h"
#include "ui/navigation.h"
#include "vehicles/modshop_pages.h"
#include "vehicles/modshop_parts.h"

// ---- state and the checks behind fitting -----------------------------------------------------------
namespace {

// Lists the slots and parts of the player's vehicle, swaps parts in them and checks a moment later
// whether the game took them. Changes go through fit, which remembers a slot's first known part
// for backToStock and queues a check. tick runs the due checks, tries the game's add where a fit
// didn't show, and counts the outcome into the fit's batch. A batch is opened before its fits,
// closed after them, and reports once it is closed and its checks are in. tick also sorts the
// parts catalog by slot in slices and keeps Bulletproof Tires applied.
constexpr double kRecordSeconds = 1.0;
constexpr double kSlotItemSeconds = 0.3;
// How long a fit, or the game's add after it, gets before its slot is read again; a part that
// needs both is judged 0.8 s after the fit at the earliest.
constexpr double kCheckSeconds = 0.4;
constexpr double kBulletproofSeconds = 0.5;
constexpr size_t kStockVehicles = 6;
constexpr int kTires = 8;
constexpr size_t kCatalogSamples = 64;
constexpr size_t kSampledCatalog = 128;
constexpr size_t kAskedPerFrame = 1000;
// The Performance slots Full Upgrade leaves alone: no stage of them is "better".
constexpr const char* kNotUpgrades[] = {"boost", "weight", "drive", "probuild_presets"};
// The slots besides the Body and Lights groups that make a vehicle's look.
constexpr const char* kLookSlots[] = {"wheels", "tyre_presets", "livery", "livery_layer_2", "tyres_sidewall_sticker"};
// The words by which parts name their stage, later ones counting over earlier ones.
constexpr const char* kLevelWords[] = {"stage ", "level ", "tier "};

// One vehicle's mod record, filled again when another vehicle is asked for or the deadline passes.
// valid is also kept while false, so a failed read isn't repeated on every call.
struct RecordCache {
    Entity vehicle;
    vmods::VehicleModRecord record;
    bool valid = false;
    double deadline = 0;
};

// The last slot asked through slotItemCached. Setting the deadline to 0 is how fit and runCheck
// make the next call read the slot again.
struct SlotItemCache {
    Entity vehicle;
    uint32_t slot = 0;
    int64_t item = -1;
    double deadline = 0;
};

// The catalog's parts grouped by slot. sortCatalog either fills slots at once or fills asking,
// which askCatalogSlots then works through from progress, the index of the next item to ask.
struct CatalogBySlot {
    int state = modshop::kCatalogNotStarted;
    std::vector<uint32_t> asking;  // every item, while the game is asked their slots
    size_t progress = 0;
    std::unordered_map<uint32_t, std::vector<uint32_t>> slots;
};

// The shop's state: the UI script's, and a worker job's while Saved Vehicles fits (the two scripts
// never run at once).
struct State {
    modshop::ShopVehicle shop;
    Entity lastLogged;        // the vehicle whose slots were logged last
    ModelKey modelPartsOf = 0;  // the model whose other-version parts are read
    RecordCache record;
    SlotItemCache slotItem;
    std::vector<modshop::StockRecord> stock;  // oldest first
    std::vector<modshop::Batch> batches;
    // The batch that new fits are counted in, 0 for none. Ids come from ++lastBatch and start at
    // 1, so 0 matches no batch.
    int currentBatch = 0;
    int lastBatch = 0;
    // Fits waiting to be verified, in the order they were made; tick keeps that order when it
    // removes the finished ones.
    std::vector<modshop::PendingCheck> pending;
    bool toldNotTaken = false;
    CatalogBySlot catalog;
    bool bulletproof = false;
    double nextBulletproofAt = 0;
    std::vector<Entity> bulletproofed;  // the last vehicles Bulletproof Tires held, given back when it goes off
    bool showEverySlot = false;
    uint32_t selectedSlot = 0;
    int selectedGroup = 0;
    bool seeded = false;
};
State state;

// What the lookups that return a reference give for a slot without parts, so that the reference
// never points at a temporary.
const std::vector<uint32_t> kNoParts;

// Slots are known by hash only, so each name is hashed and compared with the slot.
bool hasSlotHashOf(uint32_t slot, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (slot == util::joaat(names[i])) return true;
    return false;
}

// The pointer goes into state.batches: opening or dropping a batch can leave it dangling, so look
// the batch up again after either.
modshop::Batch* batchOf(int id) {
    for (modshop::Batch& batch : state.batches)
        if (batch.id == id) return &batch;
    return nullptr;
}

void dropBatch(int id) {
    std::erase_if(state.batches, [id](const modshop::Batch& batch) { return batch.id == id; });
}

// Logs and tells a batch's result, and forgets it.
void reportBatch(const modshop::Batch& batch) {
    util::log("mod shop: %s: %d of %d parts in their slots%s", batch.label.c_str(), batch.inPlace, batch.parts,
              batch.vehicleGone ? " (the vehicle was gone before all were checked)" : "");
    if (batch.vehicleGone)
        util::notify("%s: the vehicle was gone before its parts could be checked", batch.label.c_str());
    else
        util::notify("%s: %d of %d parts on", batch.label.c_str(), batch.inPlace, batch.parts);
    // This has to stay last: batch refers to the very element that is erased here. Callers must
    // not touch their batch after reportBatch either.
    dropBatch(batch.id);
}

std::string partOrOff(uint32_t item) { return item ? modshop_parts::partName(item) : std::string("off"); }

// A part that isn't in its slot when its check is due; logged, and told once a run when no batch
// reports it.
void reportNotTaken(const modshop::PendingCheck& check, int64_t holds) {
    const std::string name = partOrOff(check.item);
    util::log("mod shop: %s: %s (%08X) didn't show in its slot (it holds %08llX)",
              modshop_parts::slotName(check.slot).c_str(), name.c_str(), check.item, static_cast<unsigned long long>(holds));
    if (check.batch || state.toldNotTaken) return;
    state.toldNotTaken = true;
    util::notify("The game didn't take %s on this vehicle (some parts and vehicles can't be changed)", name.c_str());
}

// A due check: true when it is done, false when it waits again for the game's add.
bool runCheck(modshop::PendingCheck& check, double now) {
    if (!entities::entityExists(check.vehicle)) {
        // The flag goes up before the check is counted, because countCheck may report the batch
        // and drop it right away.
        if (modshop::Batch* batch = batchOf(check.batch)) batch->vehicleGone = true;
        modshop::countCheck(check.batch, false);
        return true;
    }
    const int64_t holds = modshop::itemInSlot(check.vehicle, check.slot);
    // A fitted part must be exactly what the slot holds. For a removal (item 0) both 0, an empty
    // slot, and a negative answer, an unknown one, count as in place.
    const bool inPlace = check.item ? holds == check.item : holds < 1;
    // The second way of fitting is tried at most once per check. fit sets gameAddTried beforehand
    // when it already used the game's add or when the change was a removal, so those are judged on
    // their first check.
    if (!inPlace && check.item && !check.gameAddTried && modshop::addWithGame(check.vehicle, check.item)) {
        util::log("mod shop: %s: %08X wasn't taken by the fit native (the slot holds %08llX): the game's add instead",
                  modshop_parts::slotName(check.slot).c_str(), check.item, static_cast<unsigned long long>(holds));
        check.gameAddTried = true;
        check.due = now + kCheckSeconds;
        return false;
    }
    if (!inPlace) reportNotTaken(check, holds);
    modshop::countCheck(check.batch, inPlace);
    if (navigation::menuOpen()) state.slotItem.deadline = 0;
    return true;
}

// Takes the next slice of at most 1000 items. With 2500 items, progress goes 1000, 2000, 2500 over
// three frames, and the third one marks the catalog ready.
void askCatalogSlots() {
    CatalogBySlot& catalog = state.catalog;
    const size_t end = std::min(catalog.progress + kAskedPerFrame, catalog.asking.size());
    for (; catalog.progress < end; ++catalog.progress) {
        const uint32_t item = catalog.asking[catalog.progress];
        const uint32_t slot = natives::vehicle_mods::itemSlot(item);
        // An item for which the native gives 0 or the item's own hash has no usable slot and is
        // left out of the catalog.
        if (slot && slot != item) catalog.slots[slot].push_back(item);
    }
    if (catalog.progress < catalog.asking.size()) return;
    catalog.state = modshop::kCatalogReady;
    util::log("mod shop: catalog read by the slot native: %zu slots", catalog.slots.size());
    if (navigation::menuOpen() && navigation::currentPage() == modshop_pages::catalogPage()) navigation::refreshPage();
}

// The shop vehicle's slots, as the log tells them the first time for each vehicle.
void logSlots(const modshop::ShopVehicle& shop) {
    // The counts come from partsInSlot, which reads state.shop, so the shop passed in must be
    // state.shop with its parts already filled in.
    size_t withParts = 0, parts = 0;
    std::string each;
    for (const uint32_t slot : shop.slots) {
        const size_t count = modshop::partsInSlot(slot).size();
        withParts += count > 0;
        parts += count;
        each += util::formatPlain(" %s=%zu", modshop_parts::slotName(slot).c_str(), count);
    }
    util::log("mod shop: %s: %zu slots, %zu with parts listed, %zu parts:%s",
              models::vehicleTitle(shop.model).c_str(), shop.slots.size(), withParts, parts, each.c_str());
}

// The natives every change of parts needs; false after saying they are missing.
bool modItemNativesThere() {
    if (natives::hasNative(natives::vehicle_mods::kItemInSlot) && natives::hasNative(natives::vehicle_mods::kFitModItem) &&
        natives::hasNative(natives::vehicle_mods::kRemoveModItem))
        return true;
    util::notify("This game build doesn't have the mod item natives");
    return false;
}

// The action's vehicle, refreshed, with the slot list the game gives; false after saying why not.
const modshop::ShopVehicle* listedVehicle() {
    Entity vehicle;
    if (!modshop::takePlayerVehicle(vehicle)) return nullptr;
    // The refresh rebuilds state.shop, and the pointer returned is to that shared object: the next
    // currentVehicle call that rebuilds it changes what the caller sees.
    const modshop::ShopVehicle& shop = modshop::currentVehicle(true);
    if (shop.kitRead) return &shop;
    util::notify("The parts list can't be read on this game build (1.0.2.1 only)");
    return nullptr;
}

}  // namespace

namespace modshop {

// ---- the vehicle, its record and its parts ---------------------------------------------------------
const ShopVehicle& currentVehicle(bool refresh) {
    const Entity player = entities::playerVehicle();
    // Without refresh the stored shop is reused as long as the player is in the same vehicle and
    // it still exists; otherwise everything below is read anew.
    if (!refresh && player == state.shop.vehicle && entities::entityExists(player)) return state.shop;
    state.shop = ShopVehicle{};
    state.shop.vehicle = player;
    if (entities::entityExists(player)) {
        state.shop.model = entities::entityModel(player);
        std::vector<uint32_t> slots;
        if (const vmods::VehicleModRecord* record = cachedRecord(player); record && record->kitSlots(slots)) {
            // kitRead is set only when the slot list was really read, so an unreadable list can be
            // told from a vehicle that has no parts. slots keeps every slot, while parts has
            // entries only for slots with at least one part.
            state.shop.kitRead = true;
            state.shop.slots = slots;
            for (const uint32_t slot : slots) {
                std::vector<uint32_t> parts;
                if (record->kitPartsInSlot(slot, parts) && !parts.empty()) state.shop.parts[slot] = std::move(parts);
            }
            if (player != state.lastLogged) {
                state.lastLogged = player;
                logSlots(state.shop);
            }
        }
    }
    // Compared with the model last read and not with the vehicle, so changing to another vehicle
    // of the same model doesn't read the model's parts again.
    if (state.shop.model != state.modelPartsOf) {
        state.modelPartsOf = state.shop.model;
        modshop_parts::readModelParts(state.shop.model);
    }
    return state.shop;
}

// Returns a pointer to the one shared cache, or null when the record couldn't be read. Asking for
// another vehicle overwrites it, so don't keep the pointer across such a call.
vmods::VehicleModRecord* cachedRecord(const Entity& vehicle) {
    const double now = util::nowSeconds();
    RecordCache& cache = state.record;
    if (cache.vehicle != vehicle || now >= cache.deadline) {
        cache.vehicle = vehicle;
        cache.deadline = now + kRecordSeconds;
        cache.valid = entities::entityExists(vehicle) && vmods::fillModRecord(vehicle, cache.record) && cache.record.ecs;
    }
    return cache.valid ? &cache.record : nullptr;
}

void forgetRecord() { state.record = RecordCache{}; }

const std::vector<uint32_t>& partsInSlot(uint32_t slot) {
    const auto found = state.shop.parts.find(slot);
    return found == state.shop.parts.end() ? kNoParts : found->second;
}

// Reads the record first and falls back to the native when the record can't answer. Callers take a
// positive result as the part, 0 as an empty slot and a negative one as unknown.
int64_t itemInSlot(const Entity& vehicle, uint32_t slot) {
    uint32_t item = 0;
    if (const vmods::VehicleModRecord* record = cachedRecord(vehicle); record && record->itemInSlot(slot, item))
        return item;
    return natives::vehicle_mods::itemInSlotIfKnown(vehicle, slot);
}

// Keeps one vehicle and slot for 0.3 s, for callers that ask for the same slot over and over. A
// vehicle that is gone gives -1.
int64_t slotItemCached(const Entity& vehicle, uint32_t slot) {
    const double now = util::nowSeconds();
    SlotItemCache& cache = state.slotItem;
    if (cache.vehicle == vehicle && cache.slot == slot && now < cache.deadline) return cache.item;
    cache.vehicle = vehicle;
    cache.slot = slot;
    cache.item = entities::entityExists(vehicle) ? itemInSlot(vehicle, slot) : -1;
    cache.deadline = now + kSlotItemSeconds;
    return cache.item;
}

// Writes the player's vehicle to the argument even when it returns false, so callers must go by
// the result and not by the handle.
bool takePlayerVehicle(Entity& vehicle) {
    vehicle = entities::playerVehicle();
    if (!entities::entityExists(vehicle)) {
        util::notify("Get in a vehicle first");
        return false;
    }
    return modItemNativesThere();
}

bool takePageVehicle(const Entity& vehicle) {
    if (!entities::entityExists(vehicle)) {
        util::notify("The vehicle this page was made for is gone: open the Mod Shop again");
        return false;
    }
    return modItemNativesThere();
}

// ---- fitting and its batches -----------------------------------------------------------------------
void fit(const Entity& vehicle, uint32_t slot, uint32_t item, bool gameAdd) {
    if (!entities::entityExists(vehicle)) return;
    const int64_t current = itemInSlot(vehicle, slot);
    // Nothing to change: no check is queued and no part is counted, so a batch made only of such
    // fits ends empty and is dropped without a report.
    if (current == item) return;
    // emplace doesn't overwrite, so only the first part seen in a slot is kept: with A on, fitting
    // B and then C still leaves A as stock. An empty slot is recorded as 0, and an unknown one
    // isn't recorded, since there would be nothing certain to go back to.
    if (current >= 0) stockRecord(vehicle, true)->items.emplace(slot, static_cast<uint32_t>(current));
    // The old part comes off before the new one goes on; with item 0 this removal is the whole
    // change.
    if (current > 0) natives::vehicle_mods::removeModItem(vehicle, static_cast<uint32_t>(current));
    bool byGame = false;
    const char* method = "removed";
    if (item) {
        byGame = gameAdd && addWithGame(vehicle, item);
        // The fit native is used when the game's add wasn't asked for or failed. Its result isn't
        // known here, which is why a check is queued below.
        if (!byGame) natives::vehicle_mods::fitModItem(vehicle, item);
        method = byGame ? "the game's add" : "fit native";
    }
    util::log("mod shop: %s %s: %08llX -> %08X (%s)", modshop_parts::slotName(slot).c_str(), partOrOff(item).c_str(),
              static_cast<unsigned long long>(std::max<int64_t>(current, 0)), item, method);
    state.pending.push_back(
        PendingCheck{vehicle, slot, item, util::nowSeconds() + kCheckSeconds, byGame || !item, state.currentBatch});
    // Counted together with the queued check, so that the batch's checked can later reach its
    // parts. With no current batch the fit is only checked on its own.
    if (Batch* batch = batchOf(state.currentBatch)) ++batch->parts;
    if (state.slotItem.vehicle == vehicle && state.slotItem.slot == slot) state.slotItem.deadline = 0;
}

// False when there is no record, the record has no modCompC1E, the item has no catalog entry or
// addPart fails; the caller then takes another way or reports the part.
bool addWithGame(const Entity& vehicle, uint32_t item) {
    const vmods::VehicleModRecord* record = cachedRecord(vehicle);
    if (!record || !record->modCompC1E) return false;
    const void* entry = nullptr;
    return vmods::findCatalogEntries(&item, 1, &entry) && entry && record->addPart(entry);
}

int beginBatch(const std::string& label) {
    state.currentBatch = ++state.lastBatch;
    state.batches.push_back(Batch{state.currentBatch, label, 0, 0, 0, false, true});
    return state.currentBatch;
}

void endBatch() {
    // Closes the current batch; a held one has to be resumed first, or this does nothing. An empty
    // batch is dropped silently. If its checks have already run while it was open, no later check
    // would report it, so it is reported here.
    Batch* batch = batchOf(state.currentBatch);
    state.currentBatch = 0;
    if (!batch) return;
    batch->open = false;
    if (!batch->parts)
        dropBatch(batch->id);
    else if (batch->checked >= batch->parts)
        reportBatch(*batch);
}

// Leaves the batch open but stops counting new fits in it. Checks already queued carry their batch
// id and still count, but can't report it before endBatch closes it.
void holdBatch() { state.currentBatch = 0; }

// A batch that no longer exists becomes 0, so later fits aren't tagged with a dead id.
void resumeBatch(int id) { state.currentBatch = batchOf(id) ? id : 0; }

void countCheck(int batchId, bool inPlace) {
    Batch* batch = batchId ? batchOf(batchId) : nullptr;
    if (!batch) return;
    ++batch->checked;
    batch->inPlace += inPlace;
    // While a batch is open more fits may follow, so reaching its count doesn't finish it yet:
    // with one of one checked, a second fit may still be added.
    if (!batch->open && batch->checked >= batch->parts) reportBatch(*batch);
}

// ---- the whole-car actions -------------------------------------------------------------------------
StockRecord* stockRecord(const Entity& vehicle, bool create) {
    // The pointer goes into a vector that later calls may grow or shift, so use it before creating
    // another record.
    for (StockRecord& record : state.stock)
        if (record.vehicle == vehicle) return &record;
    if (!create) return nullptr;
    // The seventh vehicle pushes out the oldest record. If that vehicle is changed again, its new
    // record starts from the parts it has then.
    if (state.stock.size() >= kStockVehicles) state.stock.erase(state.stock.begin());
    state.stock.push_back(StockRecord{vehicle, {}});
    return &state.stock.back();
}

bool isUpgradeSlot(uint32_t slot) {
    return modshop_parts::slotGroup(slot) == 0 && !hasSlotHashOf(slot, kNotUpgrades, std::size(kNotUpgrades));
}

// Picks the index of the part with the highest number after a level word, and the last part when
// no name has one. For "Stock", "Stage 1", "Stage 3", "Stage 2" the levels are -1, 1, 3, 2, so
// index 2 wins. parts must not be empty: size() - 1 would wrap around.
size_t bestPart(const std::vector<uint32_t>& parts) {
    size_t best = parts.size() - 1;
    long bestLevel = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The level words are lower case, so the name is made lower case before the search.
        const std::string name = util::toLower(modshop_parts::partName(parts[i]));
        long level = -1;
        for (const char* word : kLevelWords)
            if (const size_t at = name.find(word); at != std::string::npos)
                level = std::strtol(name.c_str() + at + std::strlen(word), nullptr, 10);
        // Only a higher level replaces the best so far, so the first of equal parts is kept.
        if (level <= bestLevel) continue;
        best = i;
        bestLevel = level;
    }
    return best;
}

void backToStock() {
    Entity vehicle;
    if (!takePlayerVehicle(vehicle)) return;
    const StockRecord* record = stockRecord(vehicle, false);
    if (!record || record->items.empty()) {
        util::notify("Quorvane hasn't changed this vehicle's parts");
        return;
    }
    // Works on a copy, because fit goes to the same record through stockRecord while this loop
    // runs.
    const std::map<uint32_t, uint32_t> stock = record->items;
    beginBatch(i18n::translate("Back to Stock"));
    int changed = 0;
    for (const auto& [slot, item] : stock) {
        // A slot that can't be read gives a negative value, which matches no stock item, so it is
        // fitted and counted as changed.
        if (itemInSlot(vehicle, slot) == item) continue;
        fit(vehicle, slot, item, true);
        ++changed;
    }
    endBatch();
    if (!changed) util::notify("Already on its own parts");
}

void fullUpgrade() {
    const ShopVehicle* shop = listedVehicle();
    if (!shop) return;
    // Copied out of the shared shop, so the vehicle stays the same for the whole run.
    const Entity vehicle = shop->vehicle;
    beginBatch(i18n::translate("Full Upgrade"));
    int done = 0, fitted = 0;
    for (const uint32_t slot : shop->slots) {
        const std::vector<uint32_t>& parts = partsInSlot(slot);
        // The empty test also keeps bestPart's precondition.
        if (!isUpgradeSlot(slot) || parts.empty()) continue;
        const uint32_t part = parts[bestPart(parts)];
        util::log("mod shop: Full Upgrade: %s (%08X): %s (%08X) of %zu", modshop_parts::slotName(slot).c_str(), slot,
                  modshop_parts::partName(part).c_str(), part, parts.size());
        if (itemInSlot(vehicle, slot) == part) {
            ++done;
            continue;
        }
        // Full Upgrade starts with the fit native; the game's add comes in only if the check finds
        // the part missing.
        fit(vehicle, slot, part, false);
        ++fitted;
    }
    endBatch();
    if (fitted) return;
    // Reached only when nothing was fitted: either each upgrade slot with parts already had its
    // best one, or there was no such slot.
    if (done)
        util::notify("Already fully upgraded (%d slots)", done);
    else
        util::notify("The game lists no upgrade parts for this vehicle");
}

void randomLook() {
    const ShopVehicle* shop = listedVehicle();
    if (!shop) return;
    const Entity vehicle = shop->vehicle;
    // Seeded once until resetState, so that two runs close together don't start from the same tick
    // count and repeat their picks.
    if (!state.seeded) {
        state.seeded = true;
        std::srand(static_cast<unsigned>(GetTickCount()));
    }
    beginBatch(i18n::translate("Random Look"));
    for (const uint32_t slot : shop->slots) {
        const int group = modshop_parts::slotGroup(slot);
        if (group != 1 && group != 4 && !hasSlotHashOf(slot, kLookSlots, std::size(kLookSlots))) continue;
        const std::vector<uint32_t>& parts = partsInSlot(slot);
        // One part leaves nothing to choose from. With more, the pick may be the part already on,
        // which fit then skips.
        if (parts.size() < 2) continue;
        fit(vehicle, slot, parts[static_cast<size_t>(std::rand()) % parts.size()], false);
    }
    endBatch();
}

void fixTires() {
    // Looks for the vehicle itself instead of calling takePlayerVehicle, as fixing tires doesn't
    // need the mod item natives.
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityExists(vehicle)) {
        util::notify("Get in a vehicle first");
        return;
    }
    // Every tire index from 0 to 7 is asked for, whatever the vehicle's number of wheels.
    for (int tire = 0; tire < kTires; ++tire) natives::vehicle::fixTire(vehicle, tire);
    util::notify("Tires fixed");
}

void removeSelected(const Entity& vehicle) {
    if (takePageVehicle(vehicle)) fit(vehicle, state.selectedSlot, 0, false);
}

void bulletproofChanged() {
    // Expects the switch to have its new value already. Turning it on needs nothing here, because
    // tick applies it on its next due step.
    if (state.bulletproof) return;
    const Entity vehicle = entities::playerVehicle();
    if (entities::entityExists(vehicle)) natives::vehicle::setTiresCanBurst(vehicle, true);
}

// ---- the catalog and the frame step ----------------------------------------------------------------
void sortCatalog() {
    CatalogBySlot& catalog = state.catalog;
    // Runs once: a catalog that is ready, being asked or unreadable stays so until resetState.
    if (catalog.state != kCatalogNotStarted) return;
    std::vector<vmods::CatalogItem> items;
    if (!vmods::readModCatalog(items) || items.empty()) {
        catalog.state = kCatalogUnreadable;
        return;
    }
    const bool native = natives::hasNative(natives::vehicle_mods::kItemSlot);
    bool trusted = false;
    if (native) {
        // Spreads the sample over the whole list: 1000 items give a step of 15, and fewer than 128
        // are taken one by one. Either way it stops at 64 asked, and items without a slot of their
        // own don't count.
        const size_t step = items.size() >= kSampledCatalog ? items.size() / kCatalogSamples : 1;
        int asked = 0, agree = 0;
        for (size_t i = 0; i < items.size() && static_cast<size_t>(asked) < kCatalogSamples; i += step) {
            if (!items[i].slot) continue;
            ++asked;
            agree += natives::vehicle_mods::itemSlot(items[i].item) == items[i].slot;
        }
        // Needs at least 8 answers and 90 % agreement: of 64 asked, 58 must agree (580 >= 576), as
        // 57 give only 570. Of 8, all must.
        trusted = asked > 7 && agree * 10 >= asked * 9;
        util::log("mod shop: catalog %zu mod items; the meta's slot agrees with the game's on %d of %d: %s",
                  items.size(), agree, asked, trusted ? "used as it is" : "every item asked instead");
    }
    // Without the native there is nothing to compare with or to ask, so the catalog's own slots
    // are used.
    if (native && !trusted) {
        catalog.state = kCatalogAsking;
        catalog.progress = 0;
        catalog.asking.reserve(items.size());
        for (const vmods::CatalogItem& item : items) catalog.asking.push_back(item.item);
        return;
    }
    for (const vmods::CatalogItem& item : items)
        if (item.slot) catalog.slots[item.slot].push_back(item.item);
    catalog.state = kCatalogReady;
}

int catalogState() { return state.catalog.state; }

size_t catalogPercent() {
    const CatalogBySlot& catalog = state.catalog;
    // When the catalog's own slots were used, asking stays empty, so ready has to be answered
    // first; the empty test below avoids dividing by zero.
    if (catalog.state == kCatalogReady) return 100;
    return catalog.asking.empty() ? 0 : catalog.progress * 100 / catalog.asking.size();
}

const std::vector<uint32_t>& catalogInSlot(uint32_t slot) {
    const auto found = state.catalog.slots.find(slot);
    return found == state.catalog.slots.end() ? kNoParts : found->second;
}

void tick(double now) {
    if (state.catalog.state == kCatalogAsking) askCatalogSlots();
    // The due checks in the order of their fits, as many as a frame takes.
    size_t ran = 0, kept = 0;
    // The count is fixed before the loop and each check is copied out, so checks added while one
    // runs stay behind count, untouched by the erase, and wait for the next frame.
    const size_t count = state.pending.size();
    for (size_t i = 0; i < count; ++i) {
        PendingCheck check = state.pending[i];
        bool done = false;
        // A check that isn't due, or is over the frame's limit, stays in the list. With four
        // checks of which the first and third finish, the second and fourth move to places 0 and 1
        // and the rest up to count is erased.
        if (check.due <= now && ran < kChecksPerFrame) {
            ++ran;
            done = runCheck(check, now);
        }
        if (!done) state.pending[kept++] = check;
    }
    state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(kept),
                        state.pending.begin() + static_cast<std::ptrdiff_t>(count));
    if (state.bulletproof && now >= state.nextBulletproofAt) {
        // Set again every 0.5 s and not just once, so that a vehicle the player changes to is
        // covered as well. Each one is remembered so that bulletproofOff can give it back.
        state.nextBulletproofAt = now + kBulletproofSeconds;
        const Entity vehicle = entities::playerVehicle();
        if (entities::entityExists(vehicle)) {
            natives::vehicle::setTiresCanBurst(vehicle, false);
            entities::rememberTouched(state.bulletproofed, vehicle);
        }
    }
}

void bulletproofOff() {
    // The switch goes off first, so a later tick doesn't make the tires bulletproof again.
    state.bulletproof = false;
    for (const Entity& vehicle : state.bulletproofed)
        if (entities::entityExists(vehicle)) natives::vehicle::setTiresCanBurst(vehicle, true);
    state.bulletproofed.clear();
}

// These return references into state for callers to edit in place. They stay usable after
// resetState, which assigns new contents to the same object.
bool& bulletproofTires() { return state.bulletproof; }
bool& showEverySlot() { return state.showEverySlot; }
uint32_t& selectedSlot() { return state.selectedSlot; }
int& selectedGroup() { return state.selectedGroup; }

// Pending checks and batches go together with the id counter, so no old check can be counted in a
// new batch that gets the same id.
void resetState() { state = State{}; }

}  // namespace modshop
