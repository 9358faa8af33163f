/*
 * Reads loadouts.txt into a list of named weapon sets, writes it back, and works out which weapons
 * fit the places of each kind. Reading parts the file into loadouts and kept lines; a kept line
 * remembers how many loadouts came before it, so a save can put it back there. The list and the
 * kept lines share one state and must change together when a loadout is erased. A file that
 * couldn't be read blocks saving until a later load succeeds. The carried weapons are a separate
 * short-lived cache in the same state, which an equip or a give has to drop.
 */
#include "weapons/loadouts.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/clock.h"
#include "core/file_writer.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "weapons/give.h"

namespace loadouts {

namespace {

// Both written and recognised: readLoadoutLines skips this line, or each load and save would keep
// it as a comment and add another.
constexpr const char* kFileHeader =
    "# Quorvane loadouts: name|weapon hashes (hex), any order. Edit freely while the game is closed.\n";
// The carried list behind the Loadouts page costs one native call per catalog weapon.
constexpr double kCarriedCacheSeconds = 0.5;
// Eight hex digits are exactly 32 bits, so the shifts in pieceHash can't push a digit out.
constexpr size_t kMostHexDigits = 8;

struct LoadoutPreset {
    const char* name;
    uint32_t weapons[6];
};
// The size is the header's kPresetCount, so the two change together: a missing entry would have a
// null name. A 0 is an unused place, as in Close Quarters, which names five weapons; readers of
// the list skip it.
constexpr LoadoutPreset kPresets[kPresetCount] = {
    {"Assault", {0x5DD5E66D, 0x298D4E30, 0x5875B5DC, 0xA96D4140, 0x4969611C, 0xC24E18BF}},
    {"Close Quarters", {0x2E40179C, 0x9B877501, 0x5875B5DC, 0xED6E6008, 0x517AB3F0, 0}},
    {"Marksman", {0xF6F083A9, 0xACBF3E81, 0x5875B5DC, 0xA96D4140, 0x6B992EEE, 0x82ACE2D4}},
    {"Heavy", {0xD1882243, 0x1FEF3CBD, 0x5875B5DC, 0x40C2BFB8, 0x027DF103, 0x25EAE03C}},
};

// The saved list and the carried cache: the pages' on the UI script, the cache also dropped by the
// equip job on the worker script (never at the same moment).
struct State {
    // Means a read was tried, not that it worked; unreadable tells the two apart.
    bool loaded = false;
    bool unreadable = false;  // the file is there but couldn't be read: never replaced
    std::vector<Loadout> saved;
    std::vector<util::KeptLine> kept;  // the file's lines that aren't loadouts
    std::vector<uint32_t> carried;
    // Negative when there is nothing to reuse, which forces the next carriedWeapons to ask the
    // game.
    double carriedAt = -1.0;
};
State state;

std::wstring filePath() { return util::dataDir() + L"loadouts.txt"; }

// A whole piece as a hash: "12ZZ" is no hash at all rather than 0x12, so a typing slip in the file
// never equips a weapon nobody wrote down. 0 for anything that isn't one.
uint32_t pieceHash(const std::string& text) {
    std::string digits = util::trim(text);
    // A bare "0x" is too short to lose its prefix, so its x fails the digit check below and the
    // piece reads as 0.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
    if (digits.empty() || digits.size() > kMostHexDigits) return 0;
    uint32_t value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        // Each digit moves the earlier ones up four bits: "1F" gives 0x1, then 0x10 | 0xF = 0x1F.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

}  // namespace

Loadout presetLoadout(int index) {
    if (index < 0 || index >= kPresetCount) return {};
    const LoadoutPreset& preset = kPresets[index];
    return {i18n::translate(preset.name), std::vector<uint32_t>(std::begin(preset.weapons), std::end(preset.weapons))};
}

void loadLoadouts() {
    if (state.loaded && !state.unreadable) return;
    std::vector<std::string> lines;
    // Taken before loaded is set, so retries on a file that stays unreadable don't log the same
    // line again.
    const bool again = state.loaded;
    state.loaded = true;
    state.unreadable = util::readLinesChecked(filePath(), lines) == util::FileRead::Unreadable;
    if (state.unreadable) {
        if (!again) util::log("loadouts: loadouts.txt is there but can't be read");
        return;
    }
    // readLoadoutLines only appends to the kept lines, so old ones must go first.
    state.kept.clear();
    state.saved = readLoadoutLines(lines, &state.kept);
}

bool loadoutsUnreadable() { return state.unreadable; }

bool saveLoadouts() {
    // Comes before any writing: the list in memory doesn't hold what the unread file does, and
    // saving it would wipe the user's loadouts.
    if (state.unreadable) {
        util::refuseUnreadable(filePath());
        return false;
    }
    if (util::writeFile(filePath(), loadoutsFileText(state.saved, state.kept))) return true;
    util::notify("Couldn't save loadouts.txt");
    return false;
}

void eraseLoadout(size_t index) {
    if (index >= state.saved.size()) return;
    state.saved.erase(state.saved.begin() + static_cast<std::ptrdiff_t>(index));
    // Kept lines are placed by the number of loadouts before them, so they must hear of the
    // removal with the same index, or later ones would drift by one entry.
    util::entryRemoved(state.kept, index);
}

// Hands out the live list: a caller edits it in place and then calls saveLoadouts. A failed read
// isn't tried again here, as loaded is already set; loadLoadouts does that.
std::vector<Loadout>& savedLoadouts() {
    if (!state.loaded) loadLoadouts();
    return state.saved;
}

std::vector<Loadout> readLoadoutLines(const std::vector<std::string>& lines, std::vector<util::KeptLine>* kept) {
    std::vector<Loadout> list;
    // Counted from 1, so the numbers in the log match those of a text editor.
    for (size_t number = 1; number <= lines.size(); ++number) {
        const std::string line = util::trim(lines[number - 1]);
        if (line.empty() || util::isListHeader(line, kFileHeader)) continue;
        const std::vector<std::string> pieces = util::split(line, '|');
        const char* why = pieces.size() < 2                ? "no bar between a name and its hashes"
                          : util::trim(pieces[0]).empty() ? "no name before the bar"
                                                          : nullptr;
        if (line[0] == '#' || why) {
            if (line[0] != '#') util::log("loadouts: line %zu skipped: %s", number, why);
            // Keeps the untrimmed text with the count of loadouts read so far: a comment between
            // the second and third loadout gets 2.
            if (kept) kept->push_back({list.size(), lines[number - 1]});
            continue;
        }
        // The loadout is kept even when none of its pieces turns out to be a hash; it then has a
        // name and no weapons.
        Loadout loadout{util::trim(pieces[0]), {}};
        for (const std::string& piece : util::split(pieces[1], ',')) {
            if (const uint32_t hash = pieceHash(piece))
                loadout.weapons.push_back(hash);
            else if (!util::trim(piece).empty())
                util::log("loadouts: line %zu: \"%s\" dropped: not a weapon hash", number, util::trim(piece).c_str());
        }
        list.push_back(std::move(loadout));
    }
    return list;
}

// Names are written as they are, so they must already be free of bars and line breaks and not
// start with '#', or the line would read back differently.
std::string loadoutsFileText(const std::vector<Loadout>& list, const std::vector<util::KeptLine>& kept) {
    std::vector<std::string> entries;
    entries.reserve(list.size());
    for (const Loadout& loadout : list) {
        std::string line = loadout.name + "|";
        bool first = true;
        for (const uint32_t hash : loadout.weapons) {
            // Zeros are left out before the comma is chosen: {0, 0xA, 0xB} becomes
            // "0000000A,0000000B", with no leading comma.
            if (!hash) continue;
            line += util::formatPlain(first ? "%08X" : ",%08X", hash);
            first = false;
        }
        entries.push_back(std::move(line));
    }
    return util::listFileText(kFileHeader, entries, kept);
}

void splitByKind(const std::vector<uint32_t>& weapons, std::vector<uint32_t> (&byKind)[catalog::kKindCount],
                 std::string* noRoom) {
    for (std::vector<uint32_t>& list : byKind) list.clear();
    const std::vector<catalog::CatalogEntry>& entries = catalog::catalog();
    for (const uint32_t hash : weapons) {
        if (!hash) continue;
        // An empty catalog makes every weapon unknown and leaves all the lists empty, so the
        // catalog must be built before this is called.
        const bool known = std::any_of(entries.begin(), entries.end(),
                                       [&](const catalog::CatalogEntry& entry) { return entry.hash == hash; });
        const int kind = catalog::kindOf(hash);
        if (!known || kind == catalog::kOther) continue;
        std::vector<uint32_t>& list = byKind[kind];
        // Tested before the capacity, so a second mention of a weapon that has its place isn't
        // reported as having no room.
        if (std::find(list.begin(), list.end(), hash) != list.end()) continue;
        if (static_cast<int>(list.size()) < catalog::kKindCapacity[kind]) {
            list.push_back(hash);
        } else if (noRoom) {
            if (!noRoom->empty()) *noRoom += ", ";
            *noRoom += catalog::displayName(hash);
        }
    }
}

Loadout loadoutFromCarried(const Entity& ped, const std::string& name) {
    Loadout loadout{name, {}};
    // Walking kPlaceKinds fixes the order of the result: long guns, handguns, melee, throwables.
    for (const int kind : kPlaceKinds) {
        const std::vector<uint32_t> carried = give::carriedOfKind(ped, kind);
        const size_t places = std::min(carried.size(), static_cast<size_t>(catalog::kKindCapacity[kind]));
        loadout.weapons.insert(loadout.weapons.end(), carried.begin(), carried.begin() + static_cast<std::ptrdiff_t>(places));
    }
    return loadout;
}

const std::vector<uint32_t>& carriedWeapons() {
    const double now = util::nowSeconds();
    // A list taken at 10.0 serves until 10.5 and is taken again at 10.6. The last test covers a
    // clock that went back, which would otherwise keep an old list alive until the time caught up.
    if (state.carriedAt < 0 || now - state.carriedAt > kCarriedCacheSeconds || now < state.carriedAt) {
        state.carried.clear();
        const Entity player = natives::player::playerPed();
        for (const catalog::CatalogEntry& entry : catalog::catalog())
            if (give::hasWeapon(player, entry.hash)) state.carried.push_back(entry.hash);
        state.carriedAt = now;
    }
    return state.carried;
}

// Resets the time alone, so a reference handed out earlier keeps its contents until the next
// carriedWeapons refills the same vector.
void dropCarriedCache() { state.carriedAt = -1.0; }

void resetLoadouts() { state = State{}; }

}  // namespace loadouts
