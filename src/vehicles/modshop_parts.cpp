#include "vehicles/modshop_parts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"

namespace {

constexpr const wchar_t* kPartsFile = L"vehicle_parts.txt";
constexpr const wchar_t* kModelPartsFile = L"vehicle_model_parts.txt";

// The hue names by the bound they stay below, in degrees; a hue past the last is red too.
struct Hue {
    double below;
    const char* name;
};
constexpr Hue kHues[] = {{12, "Red"},      {40, "Orange"}, {52, "Gold"},     {68, "Yellow"},  {90, "Lime"},
                         {150, "Green"},   {175, "Teal"},  {195, "Cyan"},    {215, "Sky Blue"}, {245, "Blue"},
                         {270, "Indigo"},  {290, "Purple"}, {320, "Magenta"}, {345, "Pink"},   {361, "Red"}};

// vehicle_parts.txt's lines taken into the tables a frame, read ahead of the first lookup.
constexpr size_t kAheadLinesPerStep = 250;

// How far reading the two files ahead of their first use has come.
enum Ahead { kAheadNotStarted, kAheadParsing, kAheadModelParts, kAheadDone };

// What the two files gave and the colours asked so far: written by whichever script asks first, and
// the two scripts never run at once.
struct State {
    bool partsRead = false;
    bool partsMissing = false;  // no vehicle_parts.txt at all
    bool noSlotLines = false;   // one without a slot line
    std::vector<modshop_parts::SlotInfo> slots;
    std::unordered_map<uint32_t, size_t> slotIndex;
    std::unordered_map<uint32_t, std::string> partNames;
    std::map<std::string, std::vector<modshop_parts::Kit>> kits;
    std::map<uint32_t, std::vector<uint32_t>> modelParts;
    std::unordered_map<uint32_t, int> colours;
    // vehicle_parts.txt read ahead, its lines taken into the tables a slice a frame, and the stamp it
    // was read at: the first lookup keeps the tables while the file is still the one read.
    int ahead = kAheadNotStarted;
    util::FileStamp partsStamp;
    bool partsUnreadable = false;  // the read found it there but couldn't read it: tried again at use
    std::vector<std::string> partsLines;
    size_t partsTaken = 0;
    // vehicle_model_parts.txt's lines as last read and their stamp: read again only once it changed.
    bool modelLinesRead = false;
    util::FileStamp modelStamp;
    std::vector<std::string> modelLines;
};
State state;

const std::vector<modshop_parts::Kit> kNoKits;
const std::vector<uint32_t> kNoParts;

// Hexadecimal as the files write it: blanks first, an optional 0x, then digits up to the first other
// character; nothing readable is 0, too many digits the largest value.
uint32_t readHex(const std::string& text) {
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return 0;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) at += 2;
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) break;
        value = std::min<uint64_t>(value * 16 + static_cast<uint64_t>(digit), 0xFFFFFFFFULL);
    }
    return static_cast<uint32_t>(value);
}

void readRecord(const std::string& line) {
    if (line.size() < 3 || line[1] != '|') return;
    const std::vector<std::string> fields = util::split(line, '|');
    if (line[0] == 'P' && fields.size() >= 3) {
        state.partNames[readHex(fields[1])] = fields[2];
    } else if (line[0] == 'S' && fields.size() >= 4) {
        const uint32_t slot = readHex(fields[1]);
        // A slot named twice keeps its first line, so a file can be extended below without losing it.
        if (!state.slotIndex.emplace(slot, state.slots.size()).second) return;
        state.slots.push_back(modshop_parts::SlotInfo{slot, fields[2], fields[3]});
    } else if (line[0] == 'K' && fields.size() >= 4) {
        modshop_parts::Kit kit{readHex(fields[2]), fields[3], {}};
        if (fields.size() >= 5)
            for (const std::string& piece : util::split(fields[4], ','))
                if (const uint32_t preset = readHex(util::trim(piece))) kit.presets.push_back(preset);
        state.kits[fields[1]].push_back(std::move(kit));
    }
}

std::wstring partsPath() { return util::dataDir() + kPartsFile; }

// Reads vehicle_parts.txt's lines anew into empty tables, stamped before the read: a change made
// meanwhile shows as a newer stamp at the next look.
void readPartsLines(const util::FileStamp& stamp) {
    state.slots.clear();
    state.slotIndex.clear();
    state.partNames.clear();
    state.kits.clear();
    state.partsStamp = stamp;
    state.partsUnreadable = util::readLinesChecked(partsPath(), state.partsLines) == util::FileRead::Unreadable;
    state.partsTaken = 0;
}

// Takes at most `count` more of the lines read into the tables; true once all are in.
bool takePartsLines(size_t count) {
    const size_t end = std::min(state.partsLines.size(), state.partsTaken + std::min(count, state.partsLines.size()));
    for (; state.partsTaken < end; ++state.partsTaken) readRecord(state.partsLines[state.partsTaken]);
    if (state.partsTaken < state.partsLines.size()) return false;
    state.partsLines = {};
    return true;
}

// vehicle_model_parts.txt's lines, read again only when its stamp moved since the last read. A file
// there but unreadable is never kept, so it is tried again each time.
void refreshModelLines() {
    const std::wstring path = util::dataDir() + kModelPartsFile;
    const util::FileStamp stamp = util::fileStamp(path);
    if (state.modelLinesRead && util::sameContents(stamp, state.modelStamp)) return;
    state.modelLinesRead = util::readLinesChecked(path, state.modelLines) != util::FileRead::Unreadable;
    state.modelStamp = stamp;
}

const modshop_parts::SlotInfo* slotInfo(uint32_t slot) {
    modshop_parts::readPartNames();
    const auto found = state.slotIndex.find(slot);
    return found == state.slotIndex.end() ? nullptr : &state.slots[found->second];
}

}  // namespace

namespace modshop_parts {

void readPartNames() {
    if (state.partsRead) return;
    state.partsRead = true;
    const std::wstring path = partsPath();
    // What was read ahead counts while the file is the one read; a file changed since is read now,
    // as a first lookup always read it.
    const util::FileStamp stamp = util::fileStamp(path);
    if (state.ahead == kAheadNotStarted || state.partsUnreadable || !util::sameContents(stamp, state.partsStamp))
        readPartsLines(stamp);
    takePartsLines(SIZE_MAX);
    if (state.ahead < kAheadModelParts) state.ahead = kAheadModelParts;
    util::log("mod shop: %s: %zu slots, %zu part names, %zu models' kits", util::toUtf8(path).c_str(),
              state.slots.size(), state.partNames.size(), state.kits.size());
    if (!state.slots.empty()) return;
    if (stamp.present || stamp.queued) {
        state.noSlotLines = true;
        util::notify("Quorvane\\vehicle_parts.txt names no slots: the Mod Shop shows them by their hash under Advanced "
                     "(its header says how to name them)");
        return;
    }
    state.partsMissing = true;
    util::notify("Quorvane\\vehicle_parts.txt is missing: copy Quorvane's whole data folder, not only Quorvane.asi "
                 "(the Mod Shop can't name or group anything without it)");
}

bool partNamesMissing() {
    readPartNames();
    return state.partsMissing;
}

bool slotNamesMissing() {
    readPartNames();
    return state.noSlotLines;
}

std::string partName(uint32_t item) {
    readPartNames();
    const auto found = state.partNames.find(item);
    return found != state.partNames.end() ? found->second : util::format("Part %08X", item);
}

bool hasPartName(uint32_t item) {
    readPartNames();
    return state.partNames.count(item) != 0;
}

std::string slotName(uint32_t slot) {
    const SlotInfo* info = slotInfo(slot);
    return info ? i18n::translate(info->name) : util::format("Slot %08X", slot);
}

int slotGroup(uint32_t slot) {
    const SlotInfo* info = slotInfo(slot);
    if (!info) return kAdvancedGroup;
    for (int group = 0; group < kGroupCount; ++group)
        if (info->group == kGroupNames[group]) return group;
    return kAdvancedGroup;
}

bool slotKnown(uint32_t slot) { return slotInfo(slot) != nullptr; }

std::vector<uint32_t> slotTable() {
    readPartNames();
    std::vector<uint32_t> slots;
    slots.reserve(state.slots.size());
    for (const SlotInfo& info : state.slots) slots.push_back(info.slot);
    return slots;
}

const std::vector<Kit>& modelKits(const std::string& modelName) {
    readPartNames();
    const auto found = state.kits.find(util::toLower(modelName));
    return found == state.kits.end() ? kNoKits : found->second;
}

void readModelParts(ModelKey model) {
    state.modelParts.clear();
    const models::Entry* entry = model ? models::findByKey(models::kVehicles, model) : nullptr;
    if (!entry || !natives::hasNative(natives::vehicle_mods::kItemSlot)) return;
    const std::string prefix = util::toLower(std::string(entry->name)) + "|";
    refreshModelLines();
    for (const std::string& line : state.modelLines) {
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        int placed = 0;
        for (const std::string& piece : util::split(line.substr(prefix.size()), ',')) {
            const uint32_t part = readHex(piece);
            if (!part) continue;
            const uint32_t slot = natives::vehicle_mods::itemSlot(part);
            if (!slot || slot == part) continue;
            state.modelParts[slot].push_back(part);
            ++placed;
        }
        util::log("mod shop: %s: %d parts of its kits in %zu slots", std::string(entry->name).c_str(), placed,
                  state.modelParts.size());
        return;
    }
}

bool readAhead() {
    switch (state.ahead) {
        case kAheadNotStarted:
            if (!state.partsRead) readPartsLines(util::fileStamp(partsPath()));
            state.ahead = kAheadParsing;
            return true;
        case kAheadParsing:
            if (state.partsRead || takePartsLines(kAheadLinesPerStep)) state.ahead = kAheadModelParts;
            return true;
        case kAheadModelParts:
            refreshModelLines();
            state.ahead = kAheadDone;
            return true;
        default:
            return false;
    }
}

const std::vector<uint32_t>& modelSlotParts(uint32_t slot) {
    const auto found = state.modelParts.find(slot);
    return found == state.modelParts.end() ? kNoParts : found->second;
}

int paintRgb(uint32_t item) {
    const auto known = state.colours.find(item);
    if (known != state.colours.end()) return known->second;
    uint8_t red = 0, green = 0, blue = 0;
    const int rgb = vmods::paintColour(item, red, green, blue) ? red << 16 | green << 8 | blue : -1;
    state.colours.emplace(item, rgb);
    return rgb;
}

std::string colourName(int red, int green, int blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double d = max - min;
    const double l = (max + min) / 2;
    const double s = d / (1 - std::fabs(2 * l - 1));
    if (d < 0.0001 || s < 0.12 || d < 0.06) {
        if (l < 0.08) return i18n::translate("Black");
        if (l > 0.92) return i18n::translate("White");
        if (l < 0.3) return i18n::translate("Dark Grey");
        if (l > 0.62) return i18n::translate("Silver");
        return i18n::translate("Grey");
    }
    double h = max == r ? std::fmod((g - b) / d, 6) : max == g ? (b - r) / d + 2 : (r - g) / d + 4;
    double degrees = h * 60;
    if (degrees < 0) degrees += 360;
    std::string name = "Red";
    for (const Hue& hue : kHues) {
        if (degrees >= hue.below) continue;
        name = hue.name;
        break;
    }
    if (name == "Orange" && l < 0.35)
        name = "Brown";
    else if (name == "Red" && l > 0.7)
        name = "Pink";
    else if (l < 0.35)
        name = "Dark " + name;
    else if (l > 0.75)
        name = "Pale " + name;
    else if (l > 0.6)
        name = "Light " + name;
    if (s < 0.3 && l >= 0.35 && l <= 0.75) name = "Muted " + name;
    return i18n::translate(name);
}

std::string partLabel(uint32_t slot, uint32_t item, int* counter) {
    if (!item) return i18n::translate("None");
    const int rgb = paintRgb(item);
    const std::string suffix = rgb >= 0 ? util::formatPlain(" #%06X", rgb) : "";
    if (hasPartName(item)) return partName(item) + suffix;
    if (rgb >= 0) return colourName(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF) + suffix;
    if (!counter) return i18n::translate("Factory part");
    ++*counter;
    return util::format("%s %d (factory)", slotName(slot).c_str(), *counter);
}

void resetPartNamesState() { state = State{}; }

}  // namespace modshop_parts
