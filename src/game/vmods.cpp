// Vehicle mods bound to the game. Sections: state and numbers; guarded memory and pages; binding
// and the game's routines; the catalog walk; the record; the catalog readers; paint.
#include "game/vmods.h"

// Index: state and numbers; guarded memory and pages; binding and the game's routines; the record;
// the catalog walk; the catalog readers; paint.

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "builds/build_table.h"
#include "core/guard.h"
#include "core/log.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/natives.h"
#include "game/natives/vehicle_mods.h"

namespace {

// ---- state and numbers -----------------------------------------------------------------------

// The module binds to 1.0.2.1 alone (the identity test), so its numbers are that build's.
const engine::VehicleModNumbers& numbers() { return engine::build1021().vehicleMods; }

// What a pointer read from the game must lie in before it is followed.
constexpr uint64_t kHighestPointer = 0x7FFFFFFFFFFFULL;
constexpr size_t kMostKitItems = 512;
constexpr uint32_t kMostFitted = 1024;
constexpr size_t kMostCatalogItems = 0x20000;
constexpr size_t kMostPaintCandidates = 0x10000;
constexpr int kPaintTries = 3;
constexpr uint32_t kMostTagsLooked = 64;
// Room for the game's list record, which it fills listRecordSize bytes of.
constexpr size_t kListRecordRoom = 64;
// The offset array is read in pieces this long, so a large catalog needs no buffer of its size.
constexpr uint32_t kOffsetsPerRead = 1024;
constexpr uint32_t kPaintKinds[] = {vmods::kPrimaryPaint, vmods::kSecondaryPaint, vmods::kThirdPaint,
                                    vmods::kFourthPaint};

using ObjectFn = uint64_t (*)(const Entity* copy);
using ComponentFn = uint64_t (*)(uint32_t ecs);
using ItemInSlotFn = void (*)(uint32_t* item, uint32_t ecs, uint32_t slot);
using KitSlotsFn = void (*)(uint32_t ecs, void* record);
using KitPartsFn = void (*)(uint32_t ecs, uint32_t slot, void* record);
using FreeListFn = void (*)(uint64_t items);
using AddPartFn = void (*)(uint64_t modCompC1E, const void* entry, uint64_t zero, bool fit);

// The bindings and the paint catalog hold for the game process (its image at one base); the two
// scripts', which never run at once, share them. The part list and the add-part routine are tested
// apart, once the record routines are bound.
struct State {
    image_binding::Binding binding{"vehicle mods"};  // off also after a fault in a record routine
    image_binding::Binding addPart{"vehicle mods: add-part"};
    image_binding::Binding partList{"vehicle mods: part list"};
    std::vector<vmods::PaintItem> paints;
    bool paintsRead = false;
    int paintTries = 0;
};
State state;
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding) && image_binding::enrol(state.addPart) &&
                                       image_binding::enrol(state.partList);

// ---- guarded memory and pages ------------------------------------------------------------------

bool usable(uint64_t pointer) { return pointer >= guard::kLowestAddress && pointer <= kHighestPointer; }

template <typename T>
T fieldAt(const unsigned char* bytes, uint64_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

using image_binding::isExecutable;

// ---- binding and the game's routines -----------------------------------------------------------

uint64_t base() { return state.binding.base; }

bool decideBinding(uint64_t base, std::string* reason) {
    if (!image_binding::identityMatches(base, reason)) return false;
    const engine::VehicleModNumbers& n = numbers();
    for (const uint32_t routine : {n.entityRoutine, n.vehicleRoutine, n.modComponentRoutine,
                                   n.secondModComponentRoutine, n.itemInSlotRoutine})
        if (!isExecutable(base + routine, 1)) return false;
    return true;
}

bool bound() { return image_binding::bind(state.binding, decideBinding); }

template <typename Fn>
Fn routine(uint32_t offset) {
    return image_binding::routineAt<Fn>(base(), offset);
}

// A routine that faulted may have left the game's objects half changed: the module stays off until
// the game restarts, and says so once.
void switchOff(const char* routineName) {
    if (state.binding.state != image_binding::State::Bound) return;
    image_binding::switchOff(state.binding, image_binding::kSwitchedOff);
    util::log("vmods: the game's %s routine faulted: switched off for this session", routineName);
}

uint64_t objectOf(uint32_t offset, const char* routineName, const Entity& vehicle) {
    if (!bound()) return 0;
    const Entity copy = vehicle;
    const ObjectFn object = routine<ObjectFn>(offset);
    uint64_t answer = 0;
    if (!guard::run([&] { answer = object(&copy); })) switchOff(routineName);
    return answer;
}

uint64_t componentOf(uint32_t offset, const char* routineName, uint32_t ecs) {
    if (!bound()) return 0;
    const ComponentFn component = routine<ComponentFn>(offset);
    uint64_t answer = 0;
    if (!guard::run([&] { answer = component(ecs); })) switchOff(routineName);
    return answer;
}

bool partListUsable() {
    if (!bound()) return false;
    return image_binding::bind(state.partList, [](uint64_t base, std::string*) {
        const engine::VehicleModNumbers& n = numbers();
        return isExecutable(base + n.kitSlotsRoutine, 1) && isExecutable(base + n.kitPartsRoutine, 1) &&
               isExecutable(base + n.freeListRoutine, 1) && n.listRecordSize <= kListRecordRoom;
    });
}

bool partListFaulted() {
    if (image_binding::switchOff(state.partList, image_binding::kSwitchedOff))
        util::log("vmods: the game's part list faulted: switched off for this session");
    return false;
}

// The add-part routine's bytes are the build's own and not known here: what holds it is the image's
// identity, its check's bytes readable and executable where 1.0.2.1 has them, and the guard on each call.
bool addPartUsable() {
    if (!bound()) return false;
    return image_binding::bind(state.addPart, [](uint64_t base, std::string*) {
        const engine::Signature& check = numbers().addPartCheck;
        if (image_binding::signatureMatches(base, check) && isExecutable(base + check.offset, check.length))
            return true;
        util::log("vmods: the game's add-part routine isn't where 1.0.2.1 has it: parts can't be put back");
        return false;
    });
}

// ---- the catalog walk ------------------------------------------------------------------------

// One walk's reads: each range-tested against the regions found readable so far, then copied inside
// the fault guard, so that a walk over many entries costs a few page queries.
struct Walk {
    guard::ReadableRegions seen;
    uint32_t count = 0;  // the index's entry count, 0 until read

    bool read(uint64_t address, void* out, uint64_t length) {
        return guard::isReadableRange(address, length, &seen) &&
               guard::read(reinterpret_cast<const void*>(address), out, length);
    }
    template <typename T>
    bool read(uint64_t address, T* out) {
        return read(address, out, sizeof(T));
    }
};

// The fields of a mod item's entry that every reader wants.
struct Entry {
    uint64_t address = 0;
    uint64_t slotObject = 0;
    uint32_t item = 0;
};

enum class Step { Next, Stop, Fail };

// The head of an entry: from the first to the last byte of the slot pointer, the mod item byte and
// the item hash, read at once.
struct HeadSpan {
    uint64_t first = 0;
    uint64_t length = 0;
};
HeadSpan headSpan() {
    const engine::VehicleModNumbers& n = numbers();
    const uint64_t first = std::min({n.entrySlotObject, n.entryModItem, n.entryItem});
    const uint64_t end =
        std::max({n.entrySlotObject + sizeof(uint64_t), n.entryModItem + 1, n.entryItem + sizeof(uint32_t)});
    return HeadSpan{first, end - first};
}

// Visits every mod item of the catalog in catalog order until the visitor stops; false when the
// catalog can't be read or the visitor failed.
template <typename Visit>
bool walkCatalog(Walk& walk, Visit&& visit) {
    const engine::VehicleModNumbers& n = numbers();
    uint64_t index = 0, blob = 0, offsets = 0;
    if (!walk.read(base() + n.catalogIndexWord, &index) || !walk.read(base() + n.catalogBlobWord, &blob) ||
        !usable(index) || !usable(blob))
        return false;
    uint32_t count = 0;
    if (!walk.read(index + n.indexCount, &count)) return false;
    walk.count = count;
    if (count < 1 || count > n.mostIndexEntries || !walk.read(index + n.indexOffsets, &offsets) || !usable(offsets))
        return false;
    const HeadSpan span = headSpan();
    unsigned char head[64];
    if (span.length > sizeof head) return false;
    uint32_t piece[kOffsetsPerRead];
    for (uint32_t from = 0; from < count; from += kOffsetsPerRead) {
        const uint32_t take = std::min(kOffsetsPerRead, count - from);
        if (!walk.read(offsets + uint64_t{from} * sizeof(uint32_t), piece, uint64_t{take} * sizeof(uint32_t)))
            return false;
        for (uint32_t i = 0; i < take; ++i) {
            if (!piece[i]) continue;
            const uint64_t address = blob + piece[i];
            if (!walk.read(address + span.first, head, span.length)) return false;
            if (head[n.entryModItem - span.first] != 1) continue;
            const Entry entry{address, fieldAt<uint64_t>(head, n.entrySlotObject - span.first),
                              fieldAt<uint32_t>(head, n.entryItem - span.first)};
            const Step step = visit(entry);
            if (step == Step::Fail) return false;
            if (step == Step::Stop) return true;
        }
    }
    return true;
}

// The slot hash of an entry: 0 when its slot object isn't a usable pointer; false when it can't be read.
bool slotOf(Walk& walk, const Entry& entry, uint32_t* slot) {
    *slot = 0;
    return !usable(entry.slotObject) || walk.read(entry.slotObject + numbers().slotObjectHash, slot);
}

// Which of the four paint kinds, -1 for none.
int kindIndex(uint32_t kind) {
    const auto found = std::find(std::begin(kPaintKinds), std::end(kPaintKinds), kind);
    return found == std::end(kPaintKinds) ? -1 : static_cast<int>(found - std::begin(kPaintKinds));
}

// A paint candidate: a paint slot, or else the paint tag among the tags from the base on.
bool paintCandidate(Walk& walk, const Entry& entry, bool* candidate) {
    const engine::VehicleModNumbers& n = numbers();
    uint32_t slot = 0;
    if (!slotOf(walk, entry, &slot)) return false;
    *candidate = kindIndex(slot) >= 0;
    if (*candidate) return true;
    uint64_t tags = 0;
    uint32_t tagCount = 0;
    uint8_t firstTag = 0, tagBase = 0;
    if (!walk.read(entry.address + n.entryTags, &tags)) return false;
    if (!usable(tags)) return true;
    if (!walk.read(entry.address + n.entryTagCount, &tagCount) ||
        !walk.read(entry.address + n.entryFirstTag, &firstTag) || !walk.read(entry.address + n.entryTagBase, &tagBase))
        return false;
    if (firstTag >= tagCount || tagCount - firstTag > kMostTagsLooked) return true;
    const uint32_t looked = tagCount - firstTag;
    uint32_t values[kMostTagsLooked];
    if (!walk.read(tags + uint64_t{tagBase} * sizeof(uint32_t), values, uint64_t{looked} * sizeof(uint32_t)))
        return false;
    *candidate = std::find(values, values + looked, n.paintTag) != values + looked;
    return true;
}

uint8_t channel(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

namespace vmods {

// ---- the record --------------------------------------------------------------------------------

bool gameBound() { return bound(); }

bool readGuarded(uint64_t address, void* out, uint64_t size) { return memory::readGuarded(address, out, size); }

bool fillModRecord(const Entity& vehicle, VehicleModRecord& out) {
    out = VehicleModRecord{};
    if (!bound()) return false;
    const engine::VehicleModNumbers& n = numbers();
    VehicleModRecord record;
    record.entity = objectOf(n.entityRoutine, "entity", vehicle);
    record.CVehicle = objectOf(n.vehicleRoutine, "CVehicle", vehicle);
    const uint64_t source = record.CVehicle ? record.CVehicle : record.entity;
    if (source && bound() && !readGuarded(source + n.objectEcs, &record.ecs, sizeof record.ecs)) record.ecs = 0;
    if (record.ecs) {
        record.modComp = componentOf(n.modComponentRoutine, "mod component", record.ecs);
        record.modCompC1E = componentOf(n.secondModComponentRoutine, "second mod component", record.ecs);
    }
    // A fault on the way switched the module off: what was read before it is no answer.
    if (!bound()) return false;
    out = record;
    return true;
}

uint32_t VehicleModRecord::kitHash() const {
    const uint64_t component = modCompC1E ? modCompC1E : modComp;
    uint32_t hash = 0;
    if (!bound() || !component || !readGuarded(component + numbers().componentKitHash, &hash, sizeof hash)) return 0;
    return hash;
}

bool VehicleModRecord::itemInSlot(uint32_t slot, uint32_t& item) const {
    item = 0;
    if (!bound() || !ecs || !modComp) return false;
    const ItemInSlotFn inSlot = routine<ItemInSlotFn>(numbers().itemInSlotRoutine);
    uint32_t answer = 0;
    const uint32_t id = ecs;
    if (!guard::run([&] { inSlot(&answer, id, slot); })) {
        switchOff("item-in-slot");
        return false;
    }
    item = answer;
    return true;
}

bool VehicleModRecord::kitList(uint32_t slot, bool slotList, std::vector<uint32_t>& out) const {
    out.clear();
    if (!ecs || !partListUsable()) return false;
    const engine::VehicleModNumbers& n = numbers();
    alignas(8) unsigned char record[kListRecordRoom] = {};
    const uint32_t id = ecs;
    const KitSlotsFn slots = routine<KitSlotsFn>(n.kitSlotsRoutine);
    const KitPartsFn parts = routine<KitPartsFn>(n.kitPartsRoutine);
    if (!guard::run([&] { slotList ? slots(id, record) : parts(id, slot, record); })) return partListFaulted();
    const uint32_t count = fieldAt<uint32_t>(record, n.listCount);
    const uint64_t items = fieldAt<uint64_t>(record, n.listItems);
    uint32_t copied[kMostKitItems];
    const size_t take = count && usable(items) ? std::min<size_t>(count, kMostKitItems) : 0;
    const uint64_t bytes = take * sizeof(uint32_t);
    // An array that can't be read is the list routine failing as much as a fault would be, but the
    // array is still the game's to free: it goes back before the part list is switched off.
    const bool readable = !take || guard::isReadableRange(items, bytes);
    if (readable && take && !guard::read(reinterpret_cast<const void*>(items), copied, bytes)) return partListFaulted();
    const FreeListFn freeList = routine<FreeListFn>(n.freeListRoutine);
    if (items && !guard::run([&] { freeList(items); })) return partListFaulted();
    if (!readable) return partListFaulted();
    out.assign(copied, copied + take);
    return true;
}

bool VehicleModRecord::kitSlots(std::vector<uint32_t>& out) const { return kitList(0, true, out); }

bool VehicleModRecord::kitPartsInSlot(uint32_t slot, std::vector<uint32_t>& out) const {
    return kitList(slot, false, out);
}

bool VehicleModRecord::fittedParts(std::vector<FittedPart>& out) const {
    out.clear();
    if (!bound() || !modCompC1E) return false;
    const engine::VehicleModNumbers& n = numbers();
    uint32_t count = 0;
    uint64_t array = 0;
    if (!readGuarded(modCompC1E + n.componentFittedCount, &count, sizeof count) ||
        !readGuarded(modCompC1E + n.componentFitted, &array, sizeof array) || count > kMostFitted)
        return false;
    if (!count) return true;
    if (!usable(array)) return false;
    std::vector<uint64_t> entries(count);
    if (!readGuarded(array, entries.data(), uint64_t{count} * sizeof(uint64_t))) return false;
    std::vector<FittedPart> parts;
    parts.reserve(count);
    Walk walk;
    for (const uint64_t entry : entries) {
        uint32_t item = 0;
        if (!usable(entry) || !walk.read(entry + n.entryItem, &item)) return false;
        parts.push_back(FittedPart{reinterpret_cast<const void*>(entry), item});
    }
    out = std::move(parts);
    return true;
}

bool VehicleModRecord::addPart(const void* entry) const {
    if (!bound() || !modCompC1E || !entry || !addPartUsable()) return false;
    const AddPartFn add = routine<AddPartFn>(numbers().addPartRoutine);
    const uint64_t component = modCompC1E;
    if (guard::run([&] { add(component, entry, 0, true); })) return true;
    if (image_binding::switchOff(state.addPart, image_binding::kSwitchedOff))
        util::log("vmods: the game's add-part routine faulted: switched off for this session");
    return false;
}

// ---- the catalog readers -----------------------------------------------------------------------

bool readModCatalog(std::vector<CatalogItem>& out) {
    out.clear();
    if (!bound()) return false;
    std::vector<CatalogItem> items;
    items.reserve(kMostCatalogItems);
    Walk walk;
    const bool walked = walkCatalog(walk, [&](const Entry& entry) {
        if (!entry.item) return Step::Next;
        uint32_t slot = 0;
        if (!slotOf(walk, entry, &slot)) return Step::Fail;
        items.push_back(CatalogItem{entry.item, slot, reinterpret_cast<const void*>(entry.address)});
        return items.size() == kMostCatalogItems ? Step::Stop : Step::Next;
    });
    if (!walked) {
        util::log("vmods: the mod item catalog couldn't be read (%u entries)", walk.count);
        return false;
    }
    util::log("vmods: mod item catalog: %u entries, %d mod items%s", walk.count, static_cast<int>(items.size()),
              items.size() == kMostCatalogItems ? " (the list was full: some are missing)" : "");
    out = std::move(items);
    return true;
}

bool findCatalogEntries(const uint32_t* items, int count, const void** entries) {
    if (!entries || count < 0) return false;
    std::fill(entries, entries + count, nullptr);
    if (!bound() || (count && !items)) return false;
    int missing = count;
    Walk walk;
    return walkCatalog(walk, [&](const Entry& entry) {
        for (int j = 0; j < count; ++j) {
            if (items[j] != entry.item || entries[j]) continue;
            entries[j] = reinterpret_cast<const void*>(entry.address);
            --missing;
        }
        // Later entries can't win a place: the walk may end once every place is taken.
        return missing ? Step::Next : Step::Stop;
    });
}

// ---- paint ---------------------------------------------------------------------------------------

const std::vector<PaintItem>& paintCatalog() {
    if (state.paintsRead || state.paintTries >= kPaintTries || !bound()) return state.paints;
    const int attempt = ++state.paintTries;
    std::vector<uint32_t> candidates;
    candidates.reserve(kMostPaintCandidates);
    Walk walk;
    const bool walked = walkCatalog(walk, [&](const Entry& entry) {
        bool candidate = false;
        if (!entry.item) return Step::Next;
        if (!paintCandidate(walk, entry, &candidate)) return Step::Fail;
        if (candidate) candidates.push_back(entry.item);
        return candidates.size() == kMostPaintCandidates ? Step::Stop : Step::Next;
    });
    if (!walked || !walk.count) {
        util::log("vmods: the paint catalog couldn't be read (try %d of %d: %u entries, %zu paints)", attempt,
                  kPaintTries, walk.count, candidates.size());
        return state.paints;
    }
    state.paintsRead = true;
    if (!natives::hasNative(natives::vehicle_mods::kItemColour) || !natives::hasNative(natives::vehicle_mods::kItemSlot)) {
        util::log("vmods: the paint natives aren't in this game: no paint catalog");
        return state.paints;
    }
    size_t perKind[std::size(kPaintKinds)] = {};
    for (const uint32_t item : candidates) {
        int32_t red = 0, green = 0, blue = 0;
        if (!natives::vehicle_mods::itemColour(item, &red, &green, &blue)) continue;
        const uint32_t kind = natives::vehicle_mods::itemSlot(item);
        const int at = kindIndex(kind);
        if (at < 0) continue;
        state.paints.push_back(PaintItem{item, kind, channel(red), channel(green), channel(blue)});
        ++perKind[at];
    }
    util::log(
        "vmods: paint catalog: %u mod catalog entries, %zu paint items, %zu with a colour (primary %zu, secondary "
        "%zu, third %zu, 0x32A87BF6 %zu)%s",
        walk.count, candidates.size(), state.paints.size(), perKind[0], perKind[1], perKind[2], perKind[3],
        candidates.size() == kMostPaintCandidates ? " (the candidate list was full: some may be missing)" : "");
    return state.paints;
}

const PaintItem* nearestPaint(uint32_t kind, int red, int green, int blue) {
    const PaintItem* best = nullptr;
    int64_t bestDistance = 0;
    for (const PaintItem& paint : paintCatalog()) {
        if (paint.kind != kind) continue;
        const int64_t r = int64_t{paint.red} - red, g = int64_t{paint.green} - green, b = int64_t{paint.blue} - blue;
        const int64_t distance = r * r + g * g + b * b;
        if (best && distance >= bestDistance) continue;
        best = &paint;
        bestDistance = distance;
        if (!distance) break;
    }
    return best;
}

bool paintColour(uint32_t item, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (!item || !natives::hasNative(natives::vehicle_mods::kItemColour)) return false;
    int32_t r = 0, g = 0, b = 0;
    if (!natives::vehicle_mods::itemColour(item, &r, &g, &b)) return false;
    red = channel(r);
    green = channel(g);
    blue = channel(b);
    return true;
}

void resetState() { state = State{}; }

}  // namespace vmods
