// Saved Vehicles. Sections: the file and its slots' helpers; slots read and written; capturing and
// putting back a car; the rows' actions; the pages.
#include "vehicles/savedvehicles.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_set>

#include "core/files.h"
#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/vehicle.h"
#include "game/vmods.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"
#include "vehicles/presets.h"
#include "vehicles/spawn.h"

// ---- the file and its slots' helpers ---------------------------------------------------------------
namespace {

constexpr char kFileName[] = "vehicles_saved.ini";
constexpr char kHeader[] =
    "# Quorvane saved vehicles (Vehicle > Saved Vehicles): slot.N = name|model|key|kit|preset|dirt|slot:part,...|"
    "part,...\n"
    "# Hashes in hex. An empty slot is slot:0. count = how many slots the page shows (10 to 200).\n";
constexpr char kCountKey[] = "count";
constexpr int kMoreSlots = 10;
// Frames a fresh vehicle gets before its parts go on, and a preset to settle.
constexpr int kSettleFrames = 3;
constexpr int kPresetFrames = 5;
// The parts a frame puts on when putting a slot back: each fit is a few natives and a log line.
constexpr size_t kPartsPerFrame = 20;

// The pick pages' modes.
constexpr int kPickSave = 0;
constexpr int kPickRename = 1;
constexpr int kPickDelete = 2;

// The pages' ids: registered once, the UI script's alone.
struct Pages {
    int main = -1;
    int save = -1;
    int rename = -1;
    int remove = -1;
};
Pages pages;

// How far reading the file ahead of the pages' first use has come.
enum Ahead { kAheadNotStarted, kAheadParsing, kAheadDone };

// The counts kept between uses and the file as last read: the UI script's alone.
struct State {
    int slotCount = 0;  // 0: not read yet
    int usedCount = -1;  // -1: count again
    // vehicles_saved.ini as last read, with the stamp it was read at, and its slots parsed from it
    // (by number): every use reads the disk again once the stamp moved, and only then.
    bool fileKept = false;
    util::FileStamp fileStamp;
    util::Settings file;
    std::map<int, savedvehicles::SavedVehicle> parsed;
    int ahead = kAheadNotStarted;
    int aheadSlot = 0;  // the last slot parsed ahead
};
State state;

std::string slotKey(int slot) { return util::formatPlain("slot.%d", slot); }

// The file as it is now: the copy kept while its stamp hasn't moved since it was read, else read
// anew (and kept unless it can't be read, so that the next use tries it again).
const util::Settings& loadFile() {
    const std::wstring path = savedvehicles::filePath();
    const util::FileStamp stamp = util::fileStamp(path);
    if (state.fileKept && util::sameContents(stamp, state.fileStamp)) return state.file;
    state.file.load(path);
    state.fileStamp = stamp;
    state.fileKept = !state.file.unreadable;
    state.parsed.clear();
    return state.file;
}

// A write of ours changed the file: the next use reads it.
void forgetFile() { state.fileKept = false; }

// The slot's vehicle from its value in the file loadFile gave last, parsed once while it stays.
const savedvehicles::SavedVehicle& parsedSlot(int slot, const std::string& value) {
    const auto [at, added] = state.parsed.try_emplace(slot);
    if (added && !value.empty()) at->second = savedvehicles::parseSlot(value);
    return at->second;
}

uint32_t readHex32(const std::string& text) {
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 16);
    return value > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

std::string joinHex(const std::vector<uint32_t>& items) {
    std::string text;
    for (const uint32_t item : items) text += (text.empty() ? "" : ",") + util::formatPlain("%X", item);
    return text;
}

// The slot's label on the pages: "n. name".
std::string slotLabel(int slot, const std::string& name) { return util::formatPlain("%d. %s", slot, name.c_str()); }

// A used slot whose value names no model is someone's hand edit: shown as such, never as a car
// without parts nor as an empty slot.
bool unreadable(const std::string& value, const savedvehicles::SavedVehicle& saved) {
    return !value.empty() && !saved.key;
}

// A used slot's label: its name, or that it can't be read.
std::string usedSlotLabel(int slot, const std::string& value, const savedvehicles::SavedVehicle& saved) {
    return unreadable(value, saved) ? util::format("%d. (can't be read)", slot) : slotLabel(slot, saved.name);
}

// The slot's vehicle for spawning or putting on; false after saying it is empty or can't be read.
bool readUsableSlot(int slot, savedvehicles::SavedVehicle& saved) {
    const std::string value = savedvehicles::slotValue(slot);
    saved = parsedSlot(slot, value);
    if (saved.key) return true;
    if (value.empty())
        util::notify("Slot %d is empty", slot);
    else
        util::notify("Slot %d can't be read: mend its line in Quorvane\\vehicles_saved.ini or save over it", slot);
    return false;
}

// The loose parts the vehicle lacks that no saved slot pair puts on, in saved order.
std::vector<uint32_t> missingLooseParts(const savedvehicles::SavedVehicle& saved,
                                        const std::vector<vmods::FittedPart>& fitted) {
    // Sets, not searches: a slot saved from a car of a thousand parts lists them all loose too.
    std::unordered_set<uint32_t> known;
    for (const vmods::FittedPart& part : fitted) known.insert(part.item);
    for (const savedvehicles::SlotPart& pair : saved.slots) known.insert(pair.part);
    std::vector<uint32_t> missing;
    for (const uint32_t part : saved.parts)
        if (!known.count(part)) missing.push_back(part);
    return missing;
}

// The preset a slot without one gets on a vehicle of another kit: the first listed for the saved kit.
uint32_t kitPreset(const savedvehicles::SavedVehicle& saved) {
    uint32_t preset = 0;
    for (const modshop_parts::Kit& kit : modshop_parts::modelKits(saved.model))
        if (kit.hash == saved.kit && !kit.presets.empty()) preset = kit.presets.front();
    return preset;
}

void waitWhileExists(const Entity& vehicle, int frames) {
    for (int frame = 0; frame < frames && entities::entityExists(vehicle); ++frame) scriptWait(0);
}

// A write refused because the file can't be read was told by the store, with why.
void notifyWriteFailed() {
    if (!loadFile().unreadable) util::notify("Couldn't write vehicles_saved.ini");
}

void buildMainPage(menu::Menu& page);
void buildSlotPickPage(menu::Menu& page, int mode);

// What a page shows while the file is there but can't be read.
void addUnreadableRow(menu::Menu& page) {
    page.addInfo("vehicles_saved.ini can't be read",
                 "The file is there but couldn't be opened (another program may have it open), so nothing is saved "
                 "over it. Opening this page again reads it again.",
                 {});
}

}  // namespace

namespace savedvehicles {

// ---- slots read and written ------------------------------------------------------------------------
int buildPages() {
    if (pages.main >= 0) return pages.main;
    pages.main = menu::newPage("Saved Vehicles", "vehicle_saved");
    pages.save = menu::newPage("Save Current As...", "vehicle_saved");
    pages.rename = menu::newPage("Rename a Slot...", "vehicle_saved");
    pages.remove = menu::newPage("Delete a Slot...", "vehicle_saved");
    const int ids[] = {pages.main, pages.save, pages.rename, pages.remove};
    for (const int id : ids) menu::pageAt(id)->remembered = false;
    menu::pageAt(pages.main)->builder = buildMainPage;
    menu::pageAt(pages.save)->builder = [](menu::Menu& page) { buildSlotPickPage(page, kPickSave); };
    menu::pageAt(pages.rename)->builder = [](menu::Menu& page) { buildSlotPickPage(page, kPickRename); };
    menu::pageAt(pages.remove)->builder = [](menu::Menu& page) { buildSlotPickPage(page, kPickDelete); };
    return pages.main;
}

std::string countText() {
    const int used = usedCount();
    return used ? util::formatPlain("%d / %d", used, slotCount()) : std::string();
}

int slotCount() {
    if (state.slotCount) return state.slotCount;
    const util::Settings& file = loadFile();
    const int count = std::clamp(file.getInt(kCountKey, kMinSlots), kMinSlots, kMaxSlots);
    // A file that can't be read now tells its count once it can: kept, the 10 shown meanwhile would
    // become the count the next write puts there.
    if (!file.unreadable) state.slotCount = count;
    return count;
}

int usedCount() {
    if (state.usedCount >= 0) return state.usedCount;
    const int count = slotCount();
    const util::Settings& file = loadFile();
    int used = 0;
    for (int slot = 1; slot <= count; ++slot) used += !file.get(slotKey(slot), "").empty();
    if (!file.unreadable) state.usedCount = used;
    return used;
}

std::wstring filePath() { return util::dataDir() + util::toWide(kFileName); }

std::string slotValue(int slot) { return loadFile().get(slotKey(slot), ""); }

SavedVehicle readSlot(int slot) {
    const std::string value = slotValue(slot);
    return value.empty() ? SavedVehicle{} : parseSlot(value);
}

bool writeSlot(int slot, const SavedVehicle& vehicle) {
    const int count = slotCount();
    util::Settings file = loadFile();
    file.set(slotKey(slot), vehicle.key ? slotLine(vehicle) : std::string());
    if (file.getInt(kCountKey, 0) != count) file.setInt(kCountKey, count);
    state.usedCount = -1;
    forgetFile();
    return file.save(filePath(), kHeader);
}

std::string cleanName(const std::string& name) {
    std::string clean = name;
    std::replace_if(clean.begin(), clean.end(), [](char c) { return c == '|' || c == '\r' || c == '\n'; }, ' ');
    return util::trim(clean);
}

std::string slotLine(const SavedVehicle& vehicle) {
    // The texts are joined, not formatted: a name or model of any length is written whole.
    std::string line = cleanName(vehicle.name) + "|" + vehicle.model +
                       util::formatPlain("|%016llX|%08X|%08X|%.2f|", static_cast<unsigned long long>(vehicle.key),
                                         vehicle.kit, vehicle.preset, static_cast<double>(vehicle.dirt));
    std::string pairs;
    for (const SlotPart& pair : vehicle.slots)
        pairs += (pairs.empty() ? "" : ",") + util::formatPlain("%X:%X", pair.slot, pair.part);
    return line + pairs + "|" + joinHex(vehicle.parts);
}

SavedVehicle parseSlot(const std::string& line) {
    SavedVehicle vehicle;
    const std::vector<std::string> pieces = util::split(line, '|');
    if (pieces.size() < 3) return vehicle;
    // Cut to what text entry takes, so the name offered for renaming is one the user can edit.
    vehicle.name = util::utf8Cut(util::trim(pieces[0]), text_entry::kTextEntryBytes);
    vehicle.model = util::trim(pieces[1]);
    vehicle.key = std::strtoull(util::trim(pieces[2]).c_str(), nullptr, 16);
    if (pieces.size() > 3) vehicle.kit = readHex32(pieces[3]);
    if (pieces.size() > 4) vehicle.preset = readHex32(pieces[4]);
    if (pieces.size() > 5) vehicle.dirt = std::strtof(pieces[5].c_str(), nullptr);
    if (pieces.size() > 6) {
        for (const std::string& element : util::split(pieces[6], ',')) {
            const size_t colon = element.find(':');
            if (element.empty() || colon == std::string::npos) continue;
            const uint32_t slot = readHex32(element.substr(0, colon));
            if (slot) vehicle.slots.push_back({slot, readHex32(element.substr(colon + 1))});
        }
    }
    if (pieces.size() > 7) {
        for (const std::string& element : util::split(pieces[7], ','))
            if (const uint32_t part = readHex32(element)) vehicle.parts.push_back(part);
    }
    return vehicle;
}

// ---- capturing and putting back a car --------------------------------------------------------------
bool capture(const Entity& vehicle, SavedVehicle& out, std::string& note) {
    out = SavedVehicle{};
    note.clear();
    out.key = entities::entityModel(vehicle);
    const models::Entry* entry = models::findByKey(models::kVehicles, out.key);
    out.model = entry ? std::string(entry->name)
                      : util::formatPlain("0x%016llX", static_cast<unsigned long long>(out.key));
    out.name = entry ? models::entryTitle(*entry) : out.model;
    out.preset = spawn::appliedPreset(vehicle);
    out.dirt = -1.0f;

    vmods::VehicleModRecord record;
    const bool filled = vmods::fillModRecord(vehicle, record);
    std::vector<uint32_t> slots;
    const bool gameList = filled && record.kitHash() && record.kitSlots(slots) && !slots.empty();
    if (gameList)
        out.kit = record.kitHash();
    else
        slots = modshop_parts::slotTable();
    for (const uint32_t slot : slots) {
        const int64_t item = modshop::itemInSlot(vehicle, slot);
        if (item < 0 || (item == 0 && !gameList)) continue;
        out.slots.push_back({slot, static_cast<uint32_t>(item)});
    }
    std::vector<vmods::FittedPart> fitted;
    if (filled && record.fittedParts(fitted))
        for (const vmods::FittedPart& part : fitted) out.parts.push_back(part.item);

    // A record the game gave is the truth even when it lists nothing: a stock car has no parts.
    if (!filled && out.slots.empty() && out.parts.empty() && !out.preset)
        note = i18n::translate("its parts can't be read on this game build: only the model is saved");
    util::log("saved vehicles: %s (%s): kit %08X, preset %08X, %zu slots (%s), %zu parts, dirt %.2f", out.name.c_str(),
              out.model.c_str(), out.kit, out.preset, out.slots.size(), gameList ? "the game's list" : "every known slot",
              out.parts.size(), static_cast<double>(out.dirt));
    return true;
}

void putBack(const Entity& vehicle, const SavedVehicle& saved) {
    if (!entities::entityExists(vehicle)) return;
    waitWhileExists(vehicle, kSettleFrames);
    vmods::VehicleModRecord record;
    const uint32_t kitNow = vmods::fillModRecord(vehicle, record) ? record.kitHash() : 0;

    uint32_t preset = saved.preset;
    if (!preset && saved.kit && kitNow && saved.kit != kitNow) preset = kitPreset(saved);
    if (preset && presets::available()) {
        presets::applyKeepBody(vehicle, preset);
        waitWhileExists(vehicle, kPresetFrames);
        modshop::forgetRecord();
    }
    if (!entities::entityExists(vehicle)) return;

    // A slot of many parts goes on over frames, a share a frame, the batch's count taking only its own.
    const int batch = modshop::beginBatch(saved.name);
    size_t done = 0;
    for (const SlotPart& pair : saved.slots) {
        if (done && done % kPartsPerFrame == 0) {
            modshop::holdBatch();
            scriptWait(0);
            modshop::resumeBatch(batch);
        }
        ++done;
        if (!entities::entityExists(vehicle)) break;
        if (modshop::itemInSlot(vehicle, pair.slot) != pair.part) modshop::fit(vehicle, pair.slot, pair.part, false);
    }
    modshop::endBatch();
    // The loose parts read the whole record again: a frame of their own after a long slot's last fits.
    if (saved.slots.size() > kPartsPerFrame) scriptWait(0);
    if (!entities::entityExists(vehicle)) return;

    int added = 0;
    std::vector<vmods::FittedPart> fitted;
    if (vmods::fillModRecord(vehicle, record) && record.fittedParts(fitted)) {
        // A list of a thousand fitted parts is a frame's work to read, and another's to compare; the
        // record is the game's, read again after a frame given back.
        const bool waited = fitted.size() > kPartsPerFrame;
        if (waited) scriptWait(0);
        const std::vector<uint32_t> missing = missingLooseParts(saved, fitted);
        std::vector<const void*> entries(missing.size(), nullptr);
        if (!missing.empty() && (!waited || vmods::fillModRecord(vehicle, record)) &&
            vmods::findCatalogEntries(missing.data(), static_cast<int>(missing.size()), entries.data()))
            for (size_t i = 0; i < entries.size(); ++i) {
                if (i && i % kPartsPerFrame == 0) {
                    scriptWait(0);
                    if (!vmods::fillModRecord(vehicle, record)) break;
                }
                added += entries[i] && record.addPart(entries[i]);
            }
    }
    if (!entities::entityExists(vehicle)) return;
    if (saved.dirt >= 0) natives::vehicle::setVehicleDirtLevel(vehicle, saved.dirt);
    util::log("saved vehicles: %s back: preset %08X (kit was %08X, saved %08X), %zu slots, %d loose parts added",
              saved.name.c_str(), preset, kitNow, saved.kit, saved.slots.size(), added);
}

// ---- the rows' actions -----------------------------------------------------------------------------
void saveCurrent(int slot, bool askName) {
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityExists(vehicle)) {
        util::notify("Get in the vehicle you want to save first");
        return;
    }
    const int count = slotCount();
    const util::Settings& file = loadFile();
    if (file.unreadable) {
        util::refuseUnreadable(filePath());
        return;
    }
    if (!slot) {
        // A value that can't be read is a hand edit: only an explicit pick replaces it.
        for (int candidate = 1; candidate <= count && !slot; ++candidate)
            if (file.get(slotKey(candidate), "").empty()) slot = candidate;
        if (!slot) {
            util::notify("All %d slots are full: replace one, delete one, or Add More Slots", count);
            return;
        }
    }
    SavedVehicle captured;
    std::string note;
    capture(vehicle, captured, note);
    if (!askName) {
        storeCaptured(slot, note, captured);
        return;
    }
    text_entry::beginTextEntry("Name it:", captured.name, [captured, slot, note](const std::string& typed) {
        nameCaptured(captured, slot, note, typed);
    });
}

void nameCaptured(const SavedVehicle& captured, int slot, const std::string& note, const std::string& typed) {
    SavedVehicle named = captured;
    if (const std::string name = util::trim(typed); !name.empty()) named.name = name;
    storeCaptured(slot, note, named);
}

void storeCaptured(int slot, const std::string& note, const SavedVehicle& vehicle) {
    if (!writeSlot(slot, vehicle)) {
        notifyWriteFailed();
        return;
    }
    if (!note.empty())
        util::notify("Saved %s in slot %d (%s)", vehicle.name.c_str(), slot, note.c_str());
    else
        util::notify("Saved %s in slot %d: %zu parts, 1:1", vehicle.name.c_str(), slot, vehicle.parts.size());
    navigation::refreshPage();
}

void spawnSlot(int slot) {
    SavedVehicle saved;
    if (!readUsableSlot(slot, saved)) return;
    presets::Variant variant;
    variant.name = saved.name;
    variant.preset = saved.preset;
    SavedVehicle rest = saved;
    rest.preset = 0;  // the spawner puts the preset on
    spawn::requestSpawn(saved.key, saved.name, presets::variantText(variant),
                           [rest](const Entity& vehicle) { putBack(vehicle, rest); });
}

void putOnCurrent(int slot) {
    SavedVehicle saved;
    if (!readUsableSlot(slot, saved)) return;
    const Entity vehicle = entities::playerVehicle();
    if (!entities::entityExists(vehicle)) {
        util::notify("Get in a vehicle first");
        return;
    }
    if (entities::entityModel(vehicle) != saved.key) {
        util::notify("%s is another model: spawn it instead", saved.name.c_str());
        return;
    }
    jobs::queue(i18n::translate("Putting a saved vehicle's parts on").c_str(),
                [vehicle, saved] { putBack(vehicle, saved); });
}

void renameSlot(int slot, const std::string& typed) {
    SavedVehicle saved = readSlot(slot);
    const std::string name = util::trim(typed);
    if (!saved.key || name.empty()) return;
    saved.name = name;
    if (!writeSlot(slot, saved)) {
        notifyWriteFailed();
        return;
    }
    navigation::refreshPage();
}

void deleteSlot(int slot, const SavedVehicle& vehicle) {
    if (!writeSlot(slot, SavedVehicle{})) {
        notifyWriteFailed();
        return;
    }
    util::notify("Deleted %s from slot %d", vehicle.name.c_str(), slot);
    navigation::refreshPage();
}

void addMoreSlots() {
    const int count = std::min(slotCount() + kMoreSlots, kMaxSlots);
    util::Settings file = loadFile();
    file.setInt(kCountKey, count);
    forgetFile();
    if (!file.save(filePath(), kHeader)) {
        notifyWriteFailed();
        return;
    }
    state.slotCount = count;
    state.usedCount = -1;
    util::notify("%d Saved Vehicle slots", count);
    navigation::refreshPage();
}

bool readAhead() {
    if (state.ahead == kAheadNotStarted) {
        state.ahead = loadFile().unreadable ? kAheadDone : kAheadParsing;
        return true;
    }
    if (state.ahead == kAheadDone) return false;
    const int count = slotCount();
    const util::Settings& file = loadFile();
    while (++state.aheadSlot <= count) {
        const std::string value = file.get(slotKey(state.aheadSlot), "");
        if (value.empty()) continue;
        parsedSlot(state.aheadSlot, value);
        return true;
    }
    state.ahead = kAheadDone;
    return false;
}

void resetState() { state = State{}; }

}  // namespace savedvehicles

namespace {

// ---- the pages -------------------------------------------------------------------------------------
void buildMainPage(menu::Menu& page) {
    using namespace savedvehicles;
    const int count = slotCount();
    page.addAction("Save Current Vehicle",
                   util::format("Saves the vehicle you're in, exactly as it is (model, version, paint, wrap, every part, "
                                "wheels and tires), into the first free slot of %d. You name it.",
                                count),
                   [] { saveCurrent(0, true); });
    page.addLink("Save Current As...", pages.save,
                 "Saves the vehicle you're in into a slot you pick, replacing what's there.", {});
    const util::Settings& file = loadFile();
    if (file.unreadable) addUnreadableRow(page);
    int shown = 0;
    for (int slot = 1; slot <= count; ++slot) {
        const std::string value = file.get(slotKey(slot), "");
        if (value.empty()) continue;
        const SavedVehicle& saved = parsedSlot(slot, value);
        const std::string description =
            unreadable(value, saved)
                ? i18n::translate("This slot's line in Quorvane\\vehicles_saved.ini names no vehicle: mend it there, or "
                                  "save over it with Save Current As...")
                : util::format("%s: %zu slots and %zu parts saved 1:1. Select to spawn it; Right: put it on the "
                               "vehicle you're in (same model).",
                               saved.model.c_str(), saved.slots.size(), saved.parts.size());
        page.addAction(usedSlotLabel(slot, value, saved), description, [slot] { spawnSlot(slot); })
            .setOnRight([slot] { putOnCurrent(slot); }, "Put On This Vehicle");
        ++shown;
    }
    if (!shown && !file.unreadable)
        page.addInfo("No Saved Vehicles",
                     "Sit in a vehicle and press Save Current Vehicle: everything on it is saved 1:1.", {});
    page.addLink("Rename a Slot...", pages.rename, "Gives a saved vehicle a new name.", {});
    page.addLink("Delete a Slot...", pages.remove, "Empties a slot.", {});
    page.addInfo("Slots Used", "Saved vehicles are kept between game sessions (Quorvane\\vehicles_saved.ini).", {})
        .setValueText(util::formatPlain("%d / %d", shown, count));
    if (count < kMaxSlots)
        page.addAction("Add More Slots",
                       util::format("10 more Saved Vehicle slots (%d now, up to %d).", count, kMaxSlots),
                       addMoreSlots);
}

void buildSlotPickPage(menu::Menu& page, int mode) {
    using namespace savedvehicles;
    const int count = slotCount();
    const util::Settings& file = loadFile();
    // Every slot would read as empty, and no pick could be saved.
    if (file.unreadable) {
        addUnreadableRow(page);
        return;
    }
    for (int slot = 1; slot <= count; ++slot) {
        const std::string value = file.get(slotKey(slot), "");
        const SavedVehicle& saved = parsedSlot(slot, value);
        if (mode == kPickSave) {
            // A value that can't be read is a hand edit: offered for replacing, never as empty.
            const bool used = !value.empty();
            const std::string label = used ? usedSlotLabel(slot, value, saved) : util::format("%d. (empty)", slot);
            page.addAction(label,
                           used ? "Replaces this one with the vehicle you're in." : "Saves the vehicle you're in here.",
                           [slot] {
                               saveCurrent(slot, true);
                               navigation::goBack();
                           });
            continue;
        }
        if (!saved.key) continue;
        const std::string label = slotLabel(slot, saved.name);
        if (mode == kPickRename)
            page.addAction(label, "Type a new name.", [slot, name = saved.name] {
                    text_entry::beginTextEntry("New name:", name, [slot](const std::string& typed) { renameSlot(slot, typed); });
            });
        else
            page.addAction(label, "Empties this slot.", [slot, saved] { deleteSlot(slot, saved); });
    }
    if (mode != kPickSave && page.rows.empty()) page.addInfo("No Saved Vehicles", "", {});
}

}  // namespace
