#include "travel/bookmarks.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/clock.h"
#include "core/file_writer.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/natives/clock.h"
#include "ui/hotkeys.h"
#include "ui/navigation.h"
#include "ui/text_entry.h"

namespace {

constexpr const char* kFileHeader =
    "# Quorvane bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n";
constexpr size_t kLeastPieces = 4;
constexpr size_t kHeadingPiece = 4;
constexpr double kDeleteConfirmSeconds = 3.0;

// The undo list and the bookmarks: the UI script's, with the undo push and drop also made by the
// teleport's worker job (never at the same moment).
struct State {
    std::vector<bookmarks::UndoEntry> undo;
    uint32_t lastUndoId = 0;
    std::vector<bookmarks::Bookmark> list;
    std::vector<util::KeptLine> kept;  // the file's lines that aren't bookmarks
    bool unreadable = false;           // the file is there but couldn't be read: never replaced
    int selected = -1;
    double deleteDeadline = 0;
};
State state;

std::wstring filePath() { return util::dataDir() + L"bookmarks.txt"; }

// A piece of a line as a number: text that is no number reads 0.
float pieceNumber(const std::string& piece) { return std::strtof(util::trim(piece).c_str(), nullptr); }

// Writes the list; a failed write leaves the file as it was (the writer replaces it whole or not at
// all) and the list in memory as it is now. Every change tells its success only when this holds: after
// "Couldn't save bookmarks.txt" a success line would say the change outlives the session.
bool save() {
    if (state.unreadable) {
        util::refuseUnreadable(filePath());
        return false;
    }
    if (util::writeFile(filePath(), bookmarks::fileText(state.list, state.kept))) return true;
    util::notify("Couldn't save bookmarks.txt");
    return false;
}

bookmarks::Bookmark* selectedBookmark() {
    if (state.selected < 0 || state.selected >= static_cast<int>(state.list.size())) return nullptr;
    return &state.list[static_cast<size_t>(state.selected)];
}

// Where the player, or the vehicle the player sits in, is and faces.
void currentPlace(Vec3* position, float* heading) {
    const Entity body = entities::playerVehicleOrPed();
    *position = natives::entity::entityPosition(body);
    position->w = 0;
    *heading = natives::entity::entityHeading(body);
}

// The newest undo entry, the oldest dropped past the limit; its id.
uint32_t pushUndoEntry(const Vec3& position, float heading) {
    bookmarks::UndoEntry entry;
    entry.position = position;
    entry.heading = heading;
    if (++state.lastUndoId == 0) ++state.lastUndoId;
    entry.id = state.lastUndoId;
    state.undo.push_back(entry);
    if (state.undo.size() > bookmarks::kUndoLimit) state.undo.erase(state.undo.begin());
    return entry.id;
}

}  // namespace

namespace bookmarks {

// ---- the undo list ----

uint32_t pushUndo() {
    const Entity body = entities::playerVehicleOrPed();
    if (!entities::entityExists(body)) return 0;
    Vec3 position;
    float heading = 0;
    currentPlace(&position, &heading);
    return pushUndoEntry(position, heading);
}

uint32_t pushUndoFrom(const Vec3& position) {
    const Entity body = entities::playerVehicleOrPed();
    if (!entities::entityExists(body)) return 0;
    Vec3 from = position;
    from.w = 0;
    return pushUndoEntry(from, natives::entity::entityHeading(body));
}

void dropUndo(uint32_t id) {
    if (id == 0) return;
    for (auto it = state.undo.begin(); it != state.undo.end(); ++it) {
        if (it->id != id) continue;
        state.undo.erase(it);
        return;
    }
}

bool takeLastUndo(UndoEntry* out) {
    if (state.undo.empty()) return false;
    *out = state.undo.back();
    state.undo.pop_back();
    return true;
}

void putUndoBack(const UndoEntry& entry) {
    state.undo.push_back(entry);
    if (state.undo.size() > kUndoLimit) state.undo.erase(state.undo.begin());
}

const UndoEntry* lastUndo() { return state.undo.empty() ? nullptr : &state.undo.back(); }

size_t undoCount() { return state.undo.size(); }

// ---- bookmarks.txt ----

std::vector<Bookmark> readLines(const std::vector<std::string>& lines, std::vector<util::KeptLine>* kept) {
    std::vector<Bookmark> list;
    const auto keep = [&](size_t number) {
        if (kept) kept->push_back({list.size(), lines[number - 1]});
    };
    for (size_t number = 1; number <= lines.size(); ++number) {
        const std::string line = util::trim(lines[number - 1]);
        if (line.empty() || util::isListHeader(line, kFileHeader)) continue;
        if (line[0] == '#') {
            keep(number);
            continue;
        }
        const std::vector<std::string> pieces = util::split(line, '|');
        if (pieces.size() < kLeastPieces) {
            util::log("bookmarks: line %zu skipped: not name|x|y|z", number);
            keep(number);
            continue;
        }
        Bookmark bookmark;
        // A hand-edited name may be left empty or hold a stray CR: cleaned as a typed one, so no row
        // goes without a label.
        bookmark.name = cleanName(pieces[0], list.size());
        bookmark.position = entities::makeVec3(pieceNumber(pieces[1]), pieceNumber(pieces[2]), pieceNumber(pieces[3]));
        if (pieces.size() > kHeadingPiece) bookmark.heading = pieceNumber(pieces[kHeadingPiece]);
        // An "inf" or "nan" typed into the file would send the player nowhere a game can put them.
        if (!std::isfinite(bookmark.position.x) || !std::isfinite(bookmark.position.y) ||
            !std::isfinite(bookmark.position.z) || !std::isfinite(bookmark.heading)) {
            util::log("bookmarks: line %zu skipped: a number that isn't finite", number);
            keep(number);
            continue;
        }
        list.push_back(std::move(bookmark));
    }
    return list;
}

void load() {
    std::vector<std::string> lines;
    state.unreadable = util::readLinesChecked(filePath(), lines) == util::FileRead::Unreadable;
    state.kept.clear();
    state.list = readLines(lines, &state.kept);
    state.selected = -1;
    if (state.unreadable) util::log("bookmarks: bookmarks.txt is there but can't be read");
    util::log("bookmarks: %zu loaded", state.list.size());
}

bool unreadable() { return state.unreadable; }

std::string fileText(const std::vector<Bookmark>& list, const std::vector<util::KeptLine>& kept) {
    std::vector<std::string> entries;
    entries.reserve(list.size());
    // The name is joined, not formatted: a name of any length is written whole.
    for (const Bookmark& bookmark : list)
        entries.push_back(bookmark.name + util::formatPlain("|%.3f|%.3f|%.3f|%.4f",
                                                            static_cast<double>(bookmark.position.x),
                                                            static_cast<double>(bookmark.position.y),
                                                            static_cast<double>(bookmark.position.z),
                                                            static_cast<double>(bookmark.heading)));
    return util::listFileText(kFileHeader, entries, kept);
}

std::string cleanName(const std::string& typed, size_t count) {
    std::string name = typed;
    for (char& c : name)
        if (c == '\n' || c == '\r' || c == '|') c = ' ';
    // The file's reader skips a line that begins with '#' as a comment: a name led by one would be
    // saved and lost at the next start.
    const size_t first = name.find_first_not_of("# \t");
    name = first == std::string::npos ? std::string() : util::trim(name.substr(first));
    return name.empty() ? util::format("Spot %zu", count + 1) : name;
}

const std::vector<Bookmark>& all() { return state.list; }

std::vector<Place> list() {
    std::vector<Place> places;
    places.reserve(state.list.size());
    for (const Bookmark& bookmark : state.list) places.push_back(Place{bookmark.name, bookmark.position});
    return places;
}

// ---- where the Teleport page goes ----

bool readCoordinates(const std::string& typed, Coordinates* out, std::string* why) {
    std::string text = typed;
    for (char& c : text)
        if (c == ',' || c == ';') c = ' ';
    float numbers[3] = {0, 0, 0};
    int count = 0;
    const char* at = text.c_str();
    while (count < 3) {
        char* end = nullptr;
        const float value = std::strtof(at, &end);
        if (end == at) break;
        numbers[count++] = value;
        at = end;
        if (*at && !std::isspace(static_cast<unsigned char>(*at))) break;
    }
    bool finite = true;
    for (int i = 0; i < count; ++i) finite = finite && std::isfinite(numbers[i]);
    if (count < 2 || !finite) {
        *why = util::format("Type two or three numbers, e.g. 120.5 -340 21");
        return false;
    }
    // Typed coordinates off the map are a typing slip, not a place: told before anything else.
    if (!teleport::onMap(entities::makeVec3(numbers[0], numbers[1], count == 3 ? numbers[2] : 0.0f), count == 3)) {
        *why = util::format("That's off the map: x and y go from -16000 to 16000, z from -200 to 2600");
        return false;
    }
    *out = Coordinates{count, numbers[0], numbers[1], count == 3 ? numbers[2] : 0.0f};
    return true;
}

void goToCoordinates(const std::string& typed) {
    Coordinates at;
    std::string why;
    if (!readCoordinates(typed, &at, &why)) {
        util::notify("%s", why.c_str());
        return;
    }
    if (at.count == 3) {
        teleportExact(entities::makeVec3(at.x, at.y, at.z), 0, false,
                      util::formatPlain("%.0f, %.0f, %.0f", static_cast<double>(at.x), static_cast<double>(at.y),
                                        static_cast<double>(at.z)));
        return;
    }
    teleport::Target target;
    target.position = entities::makeVec3(at.x, at.y, 0);
    target.mode = teleport::kGroundSearch;
    target.label = util::formatPlain("%.0f, %.0f", static_cast<double>(at.x), static_cast<double>(at.y));
    target.recordUndo = true;
    teleport::request(target);
}

void teleportToWaypoint() {
    if (!natives::clock::waypointActive()) {
        util::notify("No waypoint set");
        return;
    }
    teleport::Target target;
    target.position = natives::clock::waypointPosition();
    target.position.w = 0;
    target.mode = teleport::kGroundSearch;
    target.label = i18n::translate("the waypoint");
    target.recordUndo = true;
    teleport::request(target);
}

void undoTeleport() {
    if (state.undo.empty()) {
        util::notify("No teleport to undo");
        return;
    }
    if (teleport::isBusy()) {
        util::notify("Still teleporting");
        return;
    }
    UndoEntry entry;
    takeLastUndo(&entry);
    teleport::Target target;
    target.position = entry.position;
    target.mode = teleport::kExactSpot;
    target.hasHeading = true;
    target.heading = entry.heading;
    target.quiet = true;
    if (!teleport::request(target)) {
        putUndoBack(entry);
        return;
    }
    if (state.undo.empty())
        util::notify("Back where you were");
    else
        util::notify("Back where you were (%zu more to undo)", state.undo.size());
}

void undoTeleportAction() { undoTeleport(); }

void teleportExact(const Vec3& position, float heading, bool hasHeading, const std::string& label) {
    teleport::Target target;
    target.position = position;
    target.position.w = 0;
    target.mode = teleport::kExactSpot;
    target.label = label;
    target.hasHeading = hasHeading;
    target.heading = heading;
    target.recordUndo = true;
    teleport::request(target);
}

void tickHotkeys() {
    if (text_entry::textEntryActive() || text_entry::isCapturingKey()) return;
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyWaypoint))
        teleportToWaypoint();
    else if (hotkeys::hotkeyPressed(hotkeys::kHotkeyUndoTeleport))
        undoTeleport();
}

// ---- the saved places' actions ----

void append(Bookmark bookmark) {
    state.list.push_back(bookmark);
    if (save()) util::notify("Saved \"%s\"", bookmark.name.c_str());
    navigation::refreshPage();
}

void saveCurrentLocation(const std::string& typedName) {
    Bookmark bookmark;
    bookmark.name = cleanName(typedName, state.list.size());
    currentPlace(&bookmark.position, &bookmark.heading);
    append(bookmark);
}

void saveSpot(const Vec3& position, const std::string& typedName) {
    Bookmark bookmark;
    bookmark.name = cleanName(typedName, state.list.size());
    bookmark.position = position;
    append(bookmark);
}

// A first Delete press confirms only on the bookmark it was made on.
void select(int index) {
    state.selected = index;
    state.deleteDeadline = 0;
}

int selected() { return state.selected; }

void renameSelected(const std::string& typedName) {
    Bookmark* bookmark = selectedBookmark();
    if (!bookmark) return;
    bookmark->name = cleanName(typedName, state.list.size());
    save();
    navigation::refreshPage();
}

void overwriteSelected() {
    Bookmark* bookmark = selectedBookmark();
    if (!bookmark) return;
    currentPlace(&bookmark->position, &bookmark->heading);
    if (save()) util::notify("Updated \"%s\"", bookmark->name.c_str());
}

void deleteSelected(double now) {
    const Bookmark* bookmark = selectedBookmark();
    if (!bookmark) return;
    if (now > state.deleteDeadline) {
        state.deleteDeadline = now + kDeleteConfirmSeconds;
        util::notify("Press Delete again to confirm");
        return;
    }
    const std::string name = bookmark->name;
    state.list.erase(state.list.begin() + state.selected);
    util::entryRemoved(state.kept, static_cast<size_t>(state.selected));
    state.deleteDeadline = 0;
    state.selected = -1;
    if (save()) util::notify("Deleted \"%s\"", name.c_str());
    navigation::goBack();
}

void teleportToSelected() {
    const Bookmark* bookmark = selectedBookmark();
    if (bookmark) teleportExact(bookmark->position, bookmark->heading, true, bookmark->name);
}

void resetState() { state = State{}; }

}  // namespace bookmarks
