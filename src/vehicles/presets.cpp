#include "vehicles/presets.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string_view>

#include "core/log.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/memory.h"
#include "game/natives.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"

namespace {

// The counted array the list natives hand out: the entry count at +16, the uint32 entries from +40.
// More entries than this is taken for garbage.
constexpr uint64_t kArrayCount = 16;
constexpr uint64_t kArrayEntries = 40;
constexpr uint64_t kMostEntries = 1024;

// The natives that hand out a counted array, each with its call.
struct CountedList {
    uint64_t native;
    void (*fill)(const Entity& vehicle, uint64_t (&area)[8]);
};
constexpr CountedList kCountedLists[] = {
    {natives::vehicle_mods::kListPresets, natives::vehicle_mods::listPresets},
    {natives::vehicle_mods::kListModItems, natives::vehicle_mods::listModItems},
};

// The presets that take the body off a vehicle, sorted by preset, with the body part items each
// takes: these are put back after it.
constexpr uint32_t kServiceBody[] = {0xD4F4F125, 0x88201601, 0xF4E59FE4, 0x44FD5428, 0x41158B4C, 0x720D918D,
                                     0xF53E76AD, 0xBE101AAD, 0xE2FFD230, 0x004DED54, 0x7633AF9D};
constexpr uint32_t kTowBody[] = {0x5CB36189, 0xF4594156};
struct BodyPreset {
    uint32_t preset;
    std::span<const uint32_t> items;
};
constexpr BodyPreset kBodyPresets[] = {{0x526BC3A0, kServiceBody}, {0x6459677B, kServiceBody}, {0x691E2C3B, kTowBody}};

const BodyPreset* bodyPreset(uint32_t preset) {
    const auto found = std::lower_bound(std::begin(kBodyPresets), std::end(kBodyPresets), preset,
                                        [](const BodyPreset& row, uint32_t wanted) { return row.preset < wanted; });
    return found != std::end(kBodyPresets) && found->preset == preset ? found : nullptr;
}

bool takesBack(const BodyPreset& row, uint32_t item) {
    return std::find(row.items.begin(), row.items.end(), item) != row.items.end();
}

// Frames a body-stripping preset is given to change the parts, and to settle once they are back.
constexpr int kChangeTries = 30;
constexpr int kSettleFrames = 5;

bool hasPart(const std::vector<vmods::FittedPart>& parts, uint32_t item) {
    return std::any_of(parts.begin(), parts.end(), [item](const vmods::FittedPart& part) { return part.item == item; });
}

// One list has a part whose item the other lacks.
bool partsDiffer(const std::vector<vmods::FittedPart>& a, const std::vector<vmods::FittedPart>& b) {
    using Parts = std::vector<vmods::FittedPart>;
    const auto missingFrom = [](const Parts& from, const Parts& in) {
        return std::any_of(from.begin(), from.end(),
                           [&in](const vmods::FittedPart& part) { return !hasPart(in, part.item); });
    };
    return missingFrom(a, b) || missingFrom(b, a);
}

// The vehicle's record and its fitted parts read afresh; false when either can't be read.
bool readParts(const Entity& vehicle, vmods::VehicleModRecord& record, std::vector<vmods::FittedPart>& parts) {
    return vmods::fillModRecord(vehicle, record) && record.fittedParts(parts);
}

// The variant text's pieces and lists, and what a name may not carry: the piece separator, the
// key's "=", the captured file's field separator and line breaks, which would cut the line.
constexpr char kPieceSeparator = ';';
constexpr char kListSeparator = ',';
constexpr char kKeySeparator = '=';
constexpr std::string_view kNameBreakers = ";=|\r\n";

// The variant's list as the text form writes it.
std::string hexList(const std::vector<uint32_t>& items) {
    std::string text;
    for (uint32_t item : items) {
        if (!text.empty()) text += kListSeparator;
        text += util::formatPlain("0x%08X", item);
    }
    return text;
}

// A number with its base from its prefix ("0x" hexadecimal, a leading 0 octal, else decimal), cut to
// 32 bits.
uint32_t readNumber(const std::string& text) { return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 0)); }

void appendNumbers(const std::string& value, std::vector<uint32_t>& list) {
    for (const std::string& piece : util::split(value, kListSeparator))
        if (const uint32_t number = readNumber(util::trim(piece))) list.push_back(number);
}

}  // namespace

namespace presets {

bool available() {
    return natives::hasNative(natives::vehicle_mods::kListPresets) && natives::hasNative(natives::vehicle_mods::kApplyPreset);
}

bool apply(const Entity& vehicle, uint32_t preset) {
    if (!entities::entityExists(vehicle) || preset == 0 || !natives::hasNative(natives::vehicle_mods::kApplyPreset))
        return false;
    natives::vehicle_mods::applyPreset(vehicle, preset);
    return true;
}

bool applyKeepBody(const Entity& vehicle, uint32_t preset) {
    const BodyPreset* row = bodyPreset(preset);
    if (!row) return apply(vehicle, preset);
    const std::vector<uint32_t> itemsBefore = listModItems(vehicle);
    vmods::VehicleModRecord record;
    std::vector<vmods::FittedPart> before;
    const bool keepable = readParts(vehicle, record, before) && !before.empty();
    if (!apply(vehicle, preset)) return false;
    if (!keepable) {
        util::log("presets: 0x%08X applied; this build can't read the car's parts, so its body can't be put back",
                  preset);
        return true;
    }
    // The game lists the preset's items at once, but its parts come off some frames later: wait for
    // the parts themselves, since those are what must go back on.
    std::vector<vmods::FittedPart> after;
    bool changed = false;
    for (int tries = 0; tries < kChangeTries && !changed && entities::entityExists(vehicle); ++tries) {
        scriptWait(0);
        vmods::VehicleModRecord fresh;
        std::vector<vmods::FittedPart> parts;
        if (!readParts(vehicle, fresh, parts)) continue;
        record = fresh;
        after = parts;
        changed = partsDiffer(before, after);
    }
    if (!changed) {
        // A vehicle that went away during the wait has nothing to put back and nothing to report.
        if (entities::entityExists(vehicle))
            util::log("presets: 0x%08X: the parts didn't change (%zu), nothing to put back", preset, before.size());
        return true;
    }
    std::vector<uint32_t> putBack;
    for (const vmods::FittedPart& part : before)
        if (!hasPart(after, part.item) && takesBack(*row, part.item) && record.addPart(part.entry))
            putBack.push_back(part.item);
    for (int frame = 0; frame < kSettleFrames && entities::entityExists(vehicle); ++frame) scriptWait(0);
    util::log("presets: 0x%08X keeps the body: mod items before%s | put back%s | now%s (%zu -> %zu items in all)",
              preset, listText(itemsBefore).c_str(), listText(putBack).c_str(), listText(listModItems(vehicle)).c_str(),
              before.size(), after.size());
    return true;
}

bool stripsBody(uint32_t preset) { return bodyPreset(preset) != nullptr; }

std::vector<uint32_t> listPresets(const Entity& vehicle) {
    return readCountedArray(vehicle, natives::vehicle_mods::kListPresets);
}

std::vector<uint32_t> listModItems(const Entity& vehicle) {
    return readCountedArray(vehicle, natives::vehicle_mods::kListModItems);
}

std::vector<uint32_t> readCountedArray(const Entity& vehicle, uint64_t nativeHash) {
    const auto list = std::find_if(std::begin(kCountedLists), std::end(kCountedLists),
                                   [nativeHash](const CountedList& each) { return each.native == nativeHash; });
    if (list == std::end(kCountedLists) || !entities::entityExists(vehicle) || !natives::hasNative(nativeHash)) return {};
    uint64_t area[8] = {};
    list->fill(vehicle, area);
    const uint64_t array = area[0];
    uint64_t count = 0;
    if (!guard::isReadableRange(array, kArrayEntries) || !memory::readValue(array + kArrayCount, &count) ||
        count == 0 || count > kMostEntries)
        return {};
    std::vector<uint32_t> entries(count);
    if (!memory::readGuarded(array + kArrayEntries, entries.data(), count * sizeof(uint32_t))) return {};
    entries.erase(std::remove(entries.begin(), entries.end(), 0u), entries.end());
    return entries;
}

uint32_t kitHash(const Entity& vehicle) {
    vmods::VehicleModRecord record;
    return vmods::fillModRecord(vehicle, record) ? record.kitHash() : 0;
}

uint32_t findPreset(const Entity& vehicle, const std::vector<uint32_t>& candidates,
                    const std::vector<uint32_t>& wanted) {
    // The game lists a preset's items as soon as it is applied, while its parts come some frames
    // later: the list is what tells the versions apart, so no frame needs to pass between tries.
    for (uint32_t candidate : candidates)
        if (apply(vehicle, candidate) && sameItems(listModItems(vehicle), wanted)) return candidate;
    return 0;
}

bool sameItems(std::vector<uint32_t> a, std::vector<uint32_t> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

Variant parseVariant(const std::string& text) {
    Variant variant;
    for (const std::string& raw : util::split(text, kPieceSeparator)) {
        const std::string piece = util::trim(raw);
        const size_t equals = piece.find(kKeySeparator);
        if (equals == std::string::npos) continue;
        const std::string key = util::toLower(util::trim(piece.substr(0, equals)));
        const std::string value = util::trim(piece.substr(equals + 1));
        if (key == "name") variant.name = value;
        else if (key == "preset") variant.preset = readNumber(value);
        else if (key == "presets") appendNumbers(value, variant.presets);
        else if (key == "items") appendNumbers(value, variant.items);
    }
    return variant;
}

std::string fieldText(std::string text) {
    for (char& c : text)
        if (kNameBreakers.find(c) != std::string_view::npos) c = ' ';
    return util::trim(text);
}

std::string variantText(const Variant& variant) {
    std::vector<std::string> pieces;
    if (!variant.name.empty()) pieces.push_back("name=" + fieldText(variant.name));
    if (variant.preset) pieces.push_back(util::formatPlain("preset=0x%08X", variant.preset));
    if (!variant.presets.empty()) pieces.push_back("presets=" + hexList(variant.presets));
    if (!variant.items.empty()) pieces.push_back("items=" + hexList(variant.items));
    std::string text;
    for (const std::string& piece : pieces) {
        if (!text.empty()) text += kPieceSeparator;
        text += piece;
    }
    return text;
}

std::string listText(const std::vector<uint32_t>& items) {
    if (items.empty()) return " none";
    std::string text;
    for (uint32_t item : items) text += util::formatPlain(" %08X", item);
    return text;
}

}  // namespace presets
