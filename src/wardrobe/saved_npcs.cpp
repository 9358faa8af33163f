/*
 * Keeps peds in numbered slots of saved_npcs.ini and dresses a spawned ped from one. Reading goes
 * through readStore, which holds the last parsed file and loads it again when its stamp changes.
 * Changes don't use that copy: loadFile takes the file from disk with its comment lines, one key
 * is set, and saveFile writes it whole. The held copy isn't updated by a write; the changed stamp
 * makes the next read fetch it. The slot count is held apart, once it was read from a readable
 * file or written.
 */
#include "wardrobe/saved_npcs.h"

#include <algorithm>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "peds/service.h"
#include "wardrobe/look_items.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/service.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/worn.h"

namespace {

constexpr const char kFileName[] = "saved_npcs.ini";
// Written at the top of each saved file and recognised again by loadFile, which leaves it out of
// the kept lines; otherwise each save would add another copy.
constexpr const char kHeader[] =
    "# Quorvane saved NPCs (Model Changer > Saved NPCs): npc.N = model|outfit, the outfit written as in outfits.ini\n";
constexpr const char kCountKey[] = "count";

// The slot count once read from a file that could be read; 0: not yet. The file as last read, with
// the stamp it had then: a page of slots asks for every slot several times a build, and the file is
// read again only when its stamp says it changed.
struct State {
    // 0 can mean "not yet" because a real count is clamped to at least 20.
    int count = 0;
    util::Settings read;
    util::FileStamp readStamp;
    bool haveRead = false;
};
State state;

std::string slotKey(int slot) { return util::formatPlain("npc.%d", slot); }

// The returned reference points into state, and a later call may replace its contents, so take
// what you need before calling again.
const util::Settings& readStore() {
    const std::wstring path = saved_npcs::savedNpcsPath();
    // The stamp is taken before the load. If the file changes between the two, the stored stamp is
    // the older one and the next call reads again; taken afterwards, it would hide that change.
    const util::FileStamp stamp = util::fileStamp(path);
    if (state.haveRead && util::sameContents(stamp, state.readStamp)) return state.read;
    // Starts from empty settings so that no key and no unreadable mark of the previous read
    // survives.
    state.read = util::Settings{};
    state.read.load(path);
    state.readStamp = stamp;
    // A file that is there but couldn't be read (held open elsewhere) is tried again next time: its
    // stamp won't move when it becomes readable.
    state.haveRead = !state.read.unreadable;
    return state.read;
}

// The file for a change: its keys, and the lines the store skips, put back where they stood.
struct File {
    util::Settings store;
    // Each line goes with the number of entries that stood before it, which tells listFileText
    // where to put it back.
    std::vector<util::KeptLine> kept;
};

// Looks at the first character, so the line must not be empty; loadFile sorts out empty lines
// first.
bool isStoreComment(const std::string& line) { return line[0] == '#' || line[0] == ';' || line[0] == '['; }

File loadFile() {
    File file;
    const std::wstring path = saved_npcs::savedNpcsPath();
    // After a failed load there are no lines to keep. saveFile then refuses if the store is marked
    // unreadable, and otherwise writes a new file.
    if (!file.store.load(path)) return file;
    size_t entries = 0;
    for (const std::string& raw : util::readLines(path)) {
        const std::string line = util::trim(raw);
        if (line.empty() || util::isListHeader(line, kHeader)) continue;
        // Only key=value lines raise the count. A comment after two entries is kept with 2 and
        // comes back after the second; a line without "=" is kept the same way, untrimmed. Blank
        // lines are dropped.
        if (!isStoreComment(line) && line.find('=') != std::string::npos)
            ++entries;
        else
            file.kept.push_back({entries, raw});
    }
    return file;
}

// Writes the file whole; a file that is there but couldn't be read is refused, with its notification.
bool saveFile(const File& file) {
    const std::wstring path = saved_npcs::savedNpcsPath();
    // Must come before the write: the store of an unreadable file lacks its slots, and writing it
    // would erase them.
    if (file.store.unreadable) {
        util::refuseUnreadable(path);
        return false;
    }
    std::vector<std::string> entries;
    entries.reserve(file.store.pairs.size());
    for (const auto& [key, value] : file.store.pairs) entries.push_back(key + "=" + value);
    if (util::writeFile(path, util::listFileText(kHeader, entries, file.kept))) return true;
    // Only logged here; telling the player about a failed write is left to the callers, while an
    // unreadable file has already been notified above.
    util::log("saved npc: saved_npcs.ini couldn't be written");
    return false;
}

// Sets one slot's value and writes the file.
bool writeSlot(int slot, const std::string& value) {
    File file = loadFile();
    file.store.set(slotKey(slot), value);
    return saveFile(file);
}

// Without a bar the whole value is the model and the outfit stays at its defaults. Further bars
// belong to the outfit's text. An empty model text, or one that typedKey turns into 0, gives an
// empty slot.
saved_npcs::SavedNpc parseSlot(const std::string& value) {
    saved_npcs::SavedNpc saved;
    const size_t bar = value.find('|');
    const std::string modelText = util::trim(value.substr(0, bar));
    if (modelText.empty()) return saved;
    saved.model = models::typedKey(modelText);
    if (saved.model && bar != std::string::npos) saved.outfit = outfit::parseOutfit(value.substr(bar + 1));
    return saved;
}

std::string modelName(ModelKey model) { return models::displayName(ped_catalog::modelKeyText(model)); }

std::string hexItems(const std::vector<worn::PedPiece>& pieces) {
    std::string text;
    for (const worn::PedPiece& piece : pieces) text += util::formatPlain(" %08X", piece.item);
    return text;
}

// The flag exact comes from captureOutfit and concerns the look; outfit.exact is the list of 1:1
// pieces. With look 3, matched 5 and exact false the text says "in look 3, the closest of its
// looks".
std::string savedMessage(const std::string& name, const outfit::Outfit& outfit, bool exact, int matched) {
    const char* who = name.c_str();
    if (outfit.look < 0 && outfit.pieces.empty() && outfit.exact.empty())
        return util::format("%s, in its own look (its clothes can't be saved piece by piece)", who);
    // The 1:1 list is counted when there is one: 12 exact pieces and 9 listed ones give "with 12
    // pieces".
    if (outfit.look < 0)
        return util::format("%s with %zu pieces", who, outfit.exact.empty() ? outfit.pieces.size() : outfit.exact.size());
    if (matched > 0 && !exact) return util::format("%s in look %d, the closest of its looks", who, outfit.look);
    return util::format("%s in look %d", who, outfit.look);
}

}  // namespace

namespace saved_npcs {

std::wstring savedNpcsPath() { return util::dataDir() + util::toWide(kFileName); }

int savedNpcCount() {
    if (state.count) return state.count;
    const util::Settings& store = readStore();
    // A count of 7 in the file becomes 20 and 500 becomes 200; a missing key gives 20.
    const int count = std::clamp(store.getInt(kCountKey, kLeastSlots), kLeastSlots, kMostSlots);
    // A file that can't be read now tells its count once it can.
    if (!store.unreadable) state.count = count;
    return count;
}

bool addSavedNpcSlots() {
    // From 195 the result is 200, not 205; at 200 it stays 200 and the file is still written.
    const int count = std::min(savedNpcCount() + kSlotsAdded, kMostSlots);
    File file = loadFile();
    file.store.setInt(kCountKey, count);
    if (!saveFile(file)) {
        // Silent for an unreadable file, because saveFile has already notified the player.
        if (!file.store.unreadable) util::notify("Couldn't write saved_npcs.ini: still %d Saved NPC slots", savedNpcCount());
        return false;
    }
    // Set only after the write, so the kept count never runs ahead of the file. The new slots need
    // no keys: a missing one reads as empty.
    state.count = count;
    util::notify("%d Saved NPC slots", count);
    return true;
}

SavedNpc readSavedNpc(int slot) { return parseSlot(readStore().get(slotKey(slot), "")); }

ModelKey savedNpcModel(int slot) { return readSavedNpc(slot).model; }

std::string savedNpcLabel(int slot) {
    const SavedNpc saved = readSavedNpc(slot);
    if (!saved.model) return "";
    const std::string name = modelName(saved.model);
    return saved.outfit.look < 0 ? name : util::format("%s, look %d", name.c_str(), saved.outfit.look);
}

std::string savedNpcSummary(int slot) {
    const SavedNpc saved = readSavedNpc(slot);
    if (!saved.model) return "";
    const outfit::Outfit& outfit = saved.outfit;
    const std::string held = modelName(saved.model);
    const char* name = held.c_str();
    // The 1:1 pieces come before the look: a slot with look 4 and 15 exact pieces reads "15
    // pieces, saved 1:1".
    if (!outfit.exact.empty()) return util::format("%s: %zu pieces, saved 1:1", name, outfit.exact.size());
    if (outfit.look >= 0) return util::format("%s: look %d and %zu more", name, outfit.look, outfit.pieces.size());
    if (outfit.pieces.empty()) return util::format("%s, in its own look", name);
    return util::format("%s: %zu pieces", name, outfit.pieces.size());
}

bool clearSavedNpc(int slot) {
    // Checked here because writeSlot accepts any number and would add a key outside the counted
    // slots.
    if (slot < 1 || slot > savedNpcCount()) return false;
    return writeSlot(slot, "");
}

bool saveNpc(const Entity& ped, int slot, std::string* message) {
    std::string said;
    std::string& out = message ? *message : said;
    if (slot < 1 || slot > savedNpcCount()) {
        out = "No such slot";
        return false;
    }
    if (!one_piece::isPedAlive(ped)) {
        out = i18n::translate("That ped is gone");
        return false;
    }
    const std::string label = util::formatPlain("saved npc %d", slot);
    util::logWhole(util::formatPlain("%s: ped %llX:%llX wears", label.c_str(), static_cast<unsigned long long>(ped.w0),
                                     static_cast<unsigned long long>(ped.w1)) +
                   hexItems(worn::pedPieces(ped, nullptr)));
    bool exact = false;
    int matched = 0;
    // Fills the two flags that savedMessage needs. Unlike the outfit slots, a ped without a look
    // or saveable pieces isn't refused: its model is still worth keeping, and the message says so.
    outfit::Outfit outfit = look_items::captureOutfit(ped, label.c_str(), &exact, &matched);
    outfit.exact = worn::exactPiecesOf(ped);
    util::logWhole(label + ": 1:1: " + worn::piecesText(outfit.exact));
    const std::string modelText = modelTextOf(ped);
    // The outfit text is made after outfit.exact was set above, so the slot holds the 1:1 pieces
    // as well as the look.
    if (!writeSlot(slot, modelText + "|" + outfit::outfitText(outfit))) {
        out = i18n::translate("Couldn't write saved_npcs.ini");
        return false;
    }
    const std::string name = story_wardrobe::pedName(ped);
    util::log("saved npc %d: %s (%s): look %d, %zu pieces, %zu look pieces off, %zu that can't be saved", slot,
              name.c_str(), modelText.c_str(), outfit.look, outfit.pieces.size(), outfit.lookPiecesOff.size(),
              outfit.unsaveable.size());
    out = savedMessage(name, outfit, exact, matched);
    return true;
}

void dressAsSavedNpc(const Entity& ped, int slot) {
    const SavedNpc saved = readSavedNpc(slot);
    // The slot is read again at this moment, so if it was overwritten with another model since the
    // ped was spawned, the ped is left alone.
    if (!one_piece::isPedAlive(ped) || entities::entityModel(ped) != saved.model) return;
    const std::string name = story_wardrobe::pedName(ped);
    if (outfit::hasOwnLook(saved.outfit)) {
        ped_clothing::dressThisPed(ped);
        outfit::dressPed(ped, name, saved.outfit, util::format("saved NPC %d", slot));
    } else if (!saved.outfit.unsaveable.empty()) {
        // Reached when the slot recorded only clothes that couldn't be saved. With nothing
        // recorded at all the ped silently keeps what it spawned in.
        util::notify("%s: this slot has no look of its own: save it again (Right) to keep its look", name.c_str());
    }
}

std::string modelTextOf(const Entity& ped) {
    const ModelKey model = entities::entityModel(ped);
    // Outfit slots use this text too. A model without a catalog entry is written as 16 hex digits:
    // key 0xAB12CD becomes 0x0000000000AB12CD.
    if (const models::Entry* entry = models::findByKey(models::kPeds, model))
        return util::toLower(std::string(entry->name));
    return util::formatPlain("0x%016llX", static_cast<unsigned long long>(model));
}

// Drops the held file and its stamp together with the count, so the next call reads from disk.
void resetState() { state = State{}; }

}  // namespace saved_npcs
