/*
 * Reads a story character's wardrobe out of the game's inventory tree and answers questions about
 * it. readWardrobe climbs from one wardrobe item to the root, then walks down through containers
 * and wardrobes to their entries. readStoryWardrobe stores the result in the shared cache with a
 * sorted index, and the worn texts and queries work from that cache without refreshing it, so a
 * read has to come first. isJason decides whose wardrobe is meant, unless fixedCharacter pins one.
 */
#include "wardrobe/story_wardrobe.h"

#include <algorithm>
#include <cstring>

#include "core/i18n.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/models.h"
#include "game/natives/character.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"
#include "game/story.h"
#include "peds/service.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/look_items.h"
#include "wardrobe/service.h"
#include "wardrobe/worn.h"

namespace {

namespace inventory = natives::inventory;
using story_wardrobe::Handle;
using story_wardrobe::ItemRecord;

// The cache, the fixed character and which caps were logged: the two scripts', which never run at
// once.
struct State {
    story_wardrobe::StoryWardrobeCache cache;
    // 1 pins Jason and 2 pins Lucia; with 0 isJason works the character out itself.
    int fixedCharacter = 0;
    bool loggedRootCap = false;
    bool loggedContainerCap = false;
    bool loggedEntryCap = false;
};
State state;

// Copies the bytes out instead of casting the pointer, so a field may sit at any alignment. Offset
// plus the size of T must stay inside the record's words.
template <typename T>
T fieldAt(const ItemRecord& record, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(record.words) + offset, sizeof value);
    return value;
}

Handle handleAt(const ItemRecord& record, size_t offset) { return fieldAt<Handle>(record, offset); }
bool isZero(const Handle& handle) { return handle.words[0] == 0 && handle.words[1] == 0; }
uint32_t childCount(const ItemRecord& record) { return fieldAt<uint32_t>(record, inventory::kRecordChildren); }
uint32_t typeOf(const ItemRecord& record) { return fieldAt<uint32_t>(record, inventory::kRecordType); }

// The count the game gives, read up to the cap; the first time a count passes its cap, one line says so.
uint32_t capped(uint32_t count, uint32_t cap, bool& logged, const char* what) {
    // A count equal to the cap passes unchanged: with a cap of 100, 100 gives 100 and 101 gives
    // 100 plus the log line.
    if (count <= cap) return count;
    if (!logged) util::log("wardrobe: %s lists %u, more than the %u read", what, count, cap);
    logged = true;
    return cap;
}

void readEntries(uint32_t inventoryId, story_wardrobe::Wardrobe& wardrobe, uint32_t count) {
    const uint32_t entries = capped(count, story_wardrobe::kMostEntries, state.loggedEntryCap, "a wardrobe");
    for (uint32_t k = 0; k < entries; ++k) {
        ItemRecord entry;
        // An unreadable entry is skipped, so the list can be shorter than the count and a position
        // in it isn't the game's child index.
        if (!story_wardrobe::readInventoryChild(inventoryId, &wardrobe.handle, k, &entry)) continue;
        const uint32_t item = typeOf(entry);
        wardrobe.entries.push_back({item, fieldAt<uint8_t>(entry, inventory::kRecordWorn) != 0,
                                    handleAt(entry, inventory::kRecordHandle)});
        // The body item among the entries tells whose wardrobe this is: 1 for Jason, 0 for Lucia,
        // the same numbers readWardrobe takes as whose.
        if (item == clothing::kJasonBody) wardrobe.owner = 1;
        if (item == clothing::kLuciaBody) wardrobe.owner = 0;
    }
}

void readContainer(uint32_t inventoryId, const ItemRecord& container, std::vector<story_wardrobe::Wardrobe>& found) {
    const Handle handle = handleAt(container, inventory::kRecordHandle);
    const uint32_t items =
        capped(childCount(container), story_wardrobe::kMostContainerItems, state.loggedContainerCap, "a container");
    for (uint32_t j = 0; j < items; ++j) {
        ItemRecord item;
        if (!story_wardrobe::readInventoryChild(inventoryId, &handle, j, &item) ||
            typeOf(item) != story_wardrobe::kWardrobeItem)
            continue;
        story_wardrobe::Wardrobe wardrobe;
        wardrobe.inventory = inventoryId;
        wardrobe.handle = handleAt(item, inventory::kRecordHandle);
        readEntries(inventoryId, wardrobe, childCount(item));
        found.push_back(std::move(wardrobe));
    }
}

// Pairs each item with its position and sorts by both, so copies of one item lie together in
// wardrobe order. Items 7, 3, 7 become (3,1), (7,0), (7,2). It must run after each change of the
// entries, because the positions point into them.
void rebuildIndex() {
    std::vector<std::pair<uint32_t, uint32_t>>& index = state.cache.index;
    index.clear();
    const std::vector<story_wardrobe::WardrobeEntry>& entries = state.cache.wardrobe.entries;
    for (size_t i = 0; i < entries.size(); ++i) index.emplace_back(entries[i].item, static_cast<uint32_t>(i));
    std::sort(index.begin(), index.end());
}

// Appends an element of an outfit text, "," before it unless it is the first.
void appendElement(std::string& text, const std::string& element) {
    if (!text.empty()) text += ',';
    text += element;
}

bool holds(const std::vector<uint32_t>& list, uint32_t item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

namespace story_wardrobe {

// ---- reading ----

uint32_t inventoryOf(const Entity& ped) {
    if (!entities::entityExists(ped)) return kNoInventory;
    return static_cast<uint32_t>(inventory::inventoryIdOf(ped));
}

bool readInventoryChild(uint32_t inventoryId, const Handle* parent, uint32_t index, ItemRecord* out) {
    *out = ItemRecord{};
    return inventory::childRecord(inventoryId, parent, index, out);
}

// Pass whose as 1 for Jason, 0 for Lucia, or a negative number to go by the ped. On failure out
// holds no entries, only the inventory id, and why, when given, receives the reason.
bool readWardrobe(const Entity& ped, Wardrobe* out, std::string* why, int32_t whose) {
    std::string own;
    std::string& reason = why ? *why : own;
    *out = Wardrobe{};
    const uint32_t inventoryId = inventoryOf(ped);
    out->inventory = inventoryId;
    if (inventoryId == kNoInventory) {
        reason = "this ped has no wardrobe (only the story characters do)";
        return false;
    }
    inventory::ItemQuery search, result;
    const int32_t id = static_cast<int32_t>(inventoryId);
    if (!inventory::firstItem(id, &search, kWardrobeItem, kWardrobeSearchKind, &result)) {
        reason = "no wardrobe in this character's inventory";
        return false;
    }
    Handle root{{result.words[0], result.words[1]}};
    // Climbs parent by parent until a handle has none. The step limit ends the climb even if the
    // parents form a loop. If a parent's record can't be read, root stays on that parent and the
    // read after the loop tries it once more.
    for (int step = 0; step < kMostRootSteps; ++step) {
        ItemRecord record;
        if (!inventory::itemRecord(id, &root, &record)) break;
        const Handle parent = handleAt(record, inventory::kRecordParent);
        if (isZero(parent)) break;
        root = parent;
    }
    // Anyone not recognised as Lucia is looked up as Jason.
    if (whose < 0) whose = story::pedStoryCharacter(ped) == kLucia ? 0 : 1;
    ItemRecord rootRecord;
    if (!inventory::itemRecord(id, &root, &rootRecord)) {
        reason = "inventory root unreadable";
        return false;
    }
    std::vector<Wardrobe> found;
    const uint32_t children = capped(childCount(rootRecord), kMostRootChildren, state.loggedRootCap, "the inventory root");
    for (uint32_t i = 0; i < children; ++i) {
        ItemRecord container;
        if (readInventoryChild(inventoryId, &root, i, &container) && typeOf(container) == kContainerType)
            readContainer(inventoryId, container, found);
    }
    if (found.empty()) {
        reason = "no character wardrobe found";
        return false;
    }
    // With owners 1 and 0 found and whose 0, the second wardrobe is taken. If no owner matches,
    // the first one found is used rather than failing.
    const auto owned = std::find_if(found.begin(), found.end(), [&](const Wardrobe& w) { return w.owner == whose; });
    *out = std::move(owned == found.end() ? found.front() : *owned);
    return true;
}

// The character is settled once and passed on as the owner, so the cached flag and the wardrobe
// searched for agree. A failed read empties the entries, and the index is rebuilt even then so
// that it never points at old ones.
bool readStoryWardrobe() {
    StoryWardrobeCache& cache = state.cache;
    cache.readError.clear();
    cache.isJason = isJason() ? 1 : 0;
    const Entity ped = wardrobePed();
    cache.readOk = readWardrobe(ped, &cache.wardrobe, &cache.readError, cache.isJason);
    cache.lookId = entities::entityExists(ped) ? metaped::bodyKind(ped) : -1;
    rebuildIndex();
    return cache.readOk;
}

// Hands out the live cache, so the next readStoryWardrobe changes what a kept reference shows.
const StoryWardrobeCache& cache() { return state.cache; }

int& fixedCharacter() { return state.fixedCharacter; }

// ---- the character and names ----

bool isJason() {
    // The pinned character wins, then a match of the story ped with a recorded ped, then what the
    // ped itself says. Each later step is a weaker guess, so the order matters.
    if (state.fixedCharacter == 1) return true;
    if (state.fixedCharacter == 2) return false;
    const Entity s = story::storyPed();
    for (uint32_t key : {kLucia, kJason}) {
        const Entity ped = characterPed(key);
        if (entities::entityExists(ped) && ped == s) return key == kJason;
    }
    // With no story ped in the world, the remembered original character decides, and anything but
    // Lucia counts as Jason.
    if (!entities::entityExists(s)) return story::runtimeState().originalCharacter != kLucia;
    const uint32_t character = story::pedStoryCharacter(s);
    if (character == kLucia) return false;
    if (character == kJason) return true;
    return natives::ped::pedIsMale(s);
}

Entity characterPed(uint32_t character) { return story::recordPed(character); }

Entity storyCharacterPed() { return characterPed(isJason() ? kJason : kLucia); }

Entity wardrobePed() {
    const Entity ped = storyCharacterPed();
    return entities::entityExists(ped) ? ped : story::storyPed();
}

// The two names come back untranslated because callers compare them with literals; characterName
// and pedName give the translated ones for display. Any other ped yields its model text.
std::string storyNameOf(const Entity& ped) {
    if (ped == characterPed(kJason)) return "Jason";
    if (ped == characterPed(kLucia)) return "Lucia";
    return modelText(entities::entityModel(ped));
}

bool isJasonOrLucia(const Entity& ped) {
    const std::string name = storyNameOf(ped);
    return name == "Jason" || name == "Lucia";
}

bool isStoryCharacterPed(const Entity& ped) { return entities::entityExists(ped) && isJasonOrLucia(ped); }

std::string characterName() {
    const char* name = isJason() ? "Jason" : "Lucia";
    return i18n::translateName("category", name, name);
}

std::string pedName(const Entity& ped) {
    if (!entities::entityExists(ped)) return i18n::translate("none");
    const std::string name = storyNameOf(ped);
    if (name == "Jason" || name == "Lucia") return i18n::translateName("category", name, name);
    return models::displayName(modelText(entities::entityModel(ped)));
}

std::string modelText(ModelKey model) { return ped_catalog::modelKeyText(model); }

// ---- what the character wears ----

std::vector<uint32_t> storyWornItems(bool* readOk) {
    // Lets the caller tell a failed read from a character who wears nothing, as both return an
    // empty list.
    if (readOk) *readOk = false;
    std::vector<uint32_t> items;
    const std::string name = storyNameOf(natives::player::playerPed());
    if (name != "Jason" && name != "Lucia") return items;
    const int previous = state.fixedCharacter;
    // Pins the read to the character the player's ped is, whatever isJason would have answered.
    // The pin is put back below, but the shared cache keeps this character's wardrobe.
    state.fixedCharacter = name == "Jason" ? 1 : 2;
    if (readStoryWardrobe()) {
        if (readOk) *readOk = true;
        for (const WardrobeEntry& entry : state.cache.wardrobe.entries)
            if (entry.worn && !clothing::isBodyItem(entry.item)) items.push_back(entry.item);
    }
    state.fixedCharacter = previous;
    return items;
}

// Joins worn entries, live pieces and the recorded look, for example
// 0000ABCD,live:00001234,look:3. Body items are included here, unlike in storyWornItems.
std::string storyWornText() {
    std::string text;
    for (const WardrobeEntry& entry : state.cache.wardrobe.entries)
        if (entry.worn) appendElement(text, util::formatPlain("%08X", entry.item));
    for (const LivePiece& piece : storyLivePieces()) appendElement(text, util::formatPlain("live:%08X", piece.item));
    const Entity ped = storyCharacterPed();
    if (entities::entityExists(ped)) {
        const int look = dress_records::lookPutOn(ped);
        if (wearsRecordedLook(ped, look)) appendElement(text, util::formatPlain("look:%d", look));
    }
    return text;
}

std::string currentStoryOutfit() {
    std::string text = storyWornText();
    const wardrobe::Slots& slots = wardrobe::slots();
    const bool lookOn = slots.wearLookOnPlayer && slots.wearLookOnPlayer();
    const ModelKey donor = lookOn && slots.wearLookDonorModel ? slots.wearLookDonorModel() : 0;
    if (donor) {
        const int look = slots.wearLookDonorLook ? slots.wearLookDonorLook() : -1;
        // The donor model takes sixteen hex digits and the look is decimal, so model 0x1F with
        // look 2 gives wear:000000000000001F:2. The look is -1 when no slot supplies it.
        appendElement(text, util::formatPlain("wear:%016llX:%d", static_cast<unsigned long long>(donor), look));
    }
    const Entity ped = storyCharacterPed();
    if (entities::entityExists(ped) && slots.exactPiecesText) text += slots.exactPiecesText(worn::exactPiecesOf(ped));
    // The exact pieces are added as they come, without appendElement. When nothing stood before
    // them, a comma at their start would open the text, so it is cut.
    if (!text.empty() && text.front() == ',') text.erase(0, 1);
    return text;
}

bool wearsRecordedLook(const Entity& ped, int32_t look) {
    if (look < 0 || look != dress_records::lookPutOn(ped)) return false;
    const wardrobe::ModelLooks* looks = look_items::modelLooks(entities::entityModel(ped));
    const auto items = looks ? looks->find(look) : wardrobe::ModelLooks::const_iterator{};
    // An empty item list has to be refused here, since the loop below would find nothing missing
    // and report the look as worn.
    if (!looks || items == looks->end() || items->second.empty()) return false;
    const std::vector<uint32_t> wornItems = worn::wornItems(ped);
    for (uint32_t item : items->second)
        if (!holds(wornItems, item)) return false;
    return true;
}

// Changes the game's inventory only; the cached entry keeps its old worn flag until the next
// readStoryWardrobe.
uint32_t setWornInWardrobe(uint32_t inventoryId, const Handle* item, bool worn, int32_t arg) {
    inventory::WornArea area;
    area.words[0] = item->words[0];
    area.words[1] = item->words[1];
    return inventory::setItemWorn(inventoryId, &area, worn, arg);
}

// True means the player has been told and the caller should stop.
bool refuseWhileLookOn() {
    const wardrobe::Slots& slots = wardrobe::slots();
    if (!slots.wearLookOnPlayer || !slots.wearLookOnPlayer()) return false;
    const ModelKey donor = slots.wearLookDonorModel ? slots.wearLookDonorModel() : 0;
    util::notify("%s is wearing %s's look (Wear Their Look): Revert it first in Model Changer > Wear Their Look, or "
                 "pick another of their looks there",
                 characterName().c_str(), models::displayName(modelText(donor)).c_str());
    return true;
}

// ---- queries on the cache ----

const WardrobeEntry* findWardrobeEntry(uint32_t item) {
    const std::vector<std::pair<uint32_t, uint32_t>>& index = state.cache.index;
    const std::vector<WardrobeEntry>& entries = state.cache.wardrobe.entries;
    const WardrobeEntry* first = nullptr;
    // Position 0 is the lowest possible, so the search lands on the first copy of the item and the
    // loop runs through all of its copies.
    for (auto at = std::lower_bound(index.begin(), index.end(), std::pair<uint32_t, uint32_t>{item, 0});
         at != index.end() && at->first == item; ++at) {
        if (at->second >= entries.size()) continue;
        const WardrobeEntry& entry = entries[at->second];
        // A worn copy beats an earlier unworn one; without a worn copy the first is returned, or
        // null if there is none. The pointer leads into the cache and must not be kept across
        // another read.
        if (entry.worn) return &entry;
        if (!first) first = &entry;
    }
    return first;
}

std::string wornLabelsInCategory(int category) {
    std::string labels;
    for (const WardrobeEntry& entry : state.cache.wardrobe.entries) {
        const clothing::CatalogItem* row = entry.worn && !clothing::isBodyItem(entry.item)
                                               ? clothing::findCatalogItem(entry.item)
                                               : nullptr;
        if (!row || row->category != category) continue;
        if (!labels.empty()) labels += ", ";
        labels += clothing::catalogLabel(*row);
    }
    return labels;
}

// Only pieces that were recorded as put on and are still on the ped count, so one taken off since
// drops out.
std::vector<LivePiece> storyLivePieces() {
    std::vector<LivePiece> live;
    const Entity ped = wardrobePed();
    if (!entities::entityExists(ped)) return live;
    const dress_records::PedDressRecord* record = dress_records::findRecord(ped);
    if (!record || record->ped != ped || record->piecesPutOn.empty()) return live;
    const std::vector<uint32_t> putOn = record->piecesPutOn;
    for (const worn::PedPiece& piece : worn::pedPieces(ped, nullptr))
        if (holds(putOn, piece.item)) live.push_back({piece.item, piece.category});
    return live;
}

bool wardrobeClothingOnLook(const Entity& ped, std::string* text) {
    if (!metaped::available(nullptr)) return false;
    // While an override is set this answers false at once, without comparing any pieces. The early
    // returns leave text untouched.
    if (natives::character::characterHasOutfitOverride(isJason() ? kJason : kLucia)) return false;
    std::vector<metaped::Piece> pieces;
    if (!metaped::pieces(ped, &pieces, nullptr)) return false;
    int total = 0, found = 0;
    for (const WardrobeEntry& entry : state.cache.wardrobe.entries) {
        if (!entry.worn || clothing::isBodyItem(entry.item) || !clothing::isClothingItem(entry.item)) continue;
        ++total;
        if (std::any_of(pieces.begin(), pieces.end(), [&](const metaped::Piece& p) { return p.item == entry.item; }))
            ++found;
    }
    if (text) *text = util::format("%d of %d wardrobe clothing pieces on the look", found, total);
    // Three of four pieces found is false, and so is a wardrobe with no clothing worn, where 0 of
    // 0 would otherwise pass as complete.
    return total >= 1 && found == total;
}

// Drops the pinned character and the logged-cap flags along with the cache, so a cap passed again
// is logged again.
void resetState() { state = State{}; }

}  // namespace story_wardrobe
