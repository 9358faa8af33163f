#include "app/settings.h"

#include <algorithm>
#include <string>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "core/updates.h"
#include "input/keys.h"
#include "ui/badges.h"
#include "ui/hotkeys.h"
#include "ui/layers.h"
#include "ui/theme.h"

namespace {

globals::Globals& record = globals::globals();

// settings.ini as this module last read or wrote it: a save from a menu frame (the seen NEW tags
// after Enter) then changes keys in memory and reads no file, while a file changed since, by the
// user or another module's save, is read again so that its keys are kept.
struct State {
    util::Settings file;
    std::wstring path;       // the settings.ini it was read from
    bool kept = false;       // file holds settings.ini; never after a load that couldn't read it
    util::FileStamp stamp;   // the disk's file when it was read
    uint64_t generation = 0; // our queued write since, 0 for none
};
State state;

// The kept keys are still the file's: unchanged on disk since the read, or our own write still
// queued, or our own write the last to reach the disk and nobody's since.
bool keptIsCurrent(const std::wstring& path) {
    if (!state.kept || path != state.path) return false;
    const util::FileStamp now = util::fileStamp(path);
    if (state.generation == 0) return util::sameContents(now, state.stamp);
    if (now.queued) return util::queuedGeneration(path) == state.generation;
    util::FileStamp landed;
    return util::landedAs(path, state.generation, &landed) && util::sameContents(now, landed);
}

util::Settings& currentFile() {
    const std::wstring path = globals::iniPath();
    if (keptIsCurrent(path)) return state.file;
    // Stamped first: a change during the read then shows at the next save and is read again.
    state.path = path;
    state.stamp = util::fileStamp(path);
    state.file.load(path);
    state.kept = !state.file.unreadable;
    state.generation = 0;
    return state.file;
}

// People edit settings.ini by hand; this tells them what the hotkey, combo and binding keys accept.
constexpr const char* kHeader =
    QUORVANE_SETTINGS_FIRST_LINE
    "# Hotkeys (menu_key, clean_key, ghost_key, noclip_key, first_person_key, waypoint_key, undo_teleport_key,\n"
    "# auto_drive_key, vehicle_jump_key, restore_character_key): F1-F12, B-Z (not W/A/S/D), 0-9, Home, End,\n"
    "# Page Up, Page Down, Delete, Insert (once RiriVode's plugin reload has another key), Num 9, Num *, Num /,\n"
    "# Num -, Num +, Num ., Scroll Lock, Pause, ; ' , . / [ ] =, none (no key; not for menu_key),\n"
    "# or auto (F7/F8/F9/F11/F5; F6/F10/F9/F11/F5 under darner;\n"
    "# F4/F3/F1/F11/F12 under larp; F5/F8/Home/F11/F12 under Nerr; F4/F2/Home/F11/End under MiniXS;\n"
    "# F4/F3/F2/F11/F12 under Vodka). Not the emulator's own keys: darner F1-F3/F7/F8, larp F2/F5-F10,\n"
    "# Nerr F1-F4/F6/F7/F9/F10, MiniXS F1/F3/F5-F8/F10/F12, Vodka F5-F10.\n"
    "# Pad combos (menu_pad, clean_pad, ...: two buttons held together): two of A B X Y LB RB LT RT LS RS\n"
    "# View Menu Up Down Left Right, as RB+Left; none (menu_pad: auto, RB+Left). Not RB+Right (ViceMenu's).\n"
    "# Reload Plugins: its key is RiriVode's own (RiriVode.ini beside RiriVode.dll: [keys] reload_key=Insert, or\n"
    "# none); reload_plugins_pad is Quorvane's.\n"
    "# Key Bindings: keybind.N=<[Ctrl+][Alt+][Shift+]key, or none>|<pad combo, or none>|<when: 0 always, 1 on\n"
    "# foot, 2 in a vehicle>|<keep from game: 0/1>|<page>|<row> (the page and row by their English names).\n";

// A slot without a key of its own (slots 5-9 have no automatic one) would otherwise read "using " in
// the log; it says "none" there.
std::string keyNameOrNone(int vk) {
    const std::string name = keys::name(vk);
    return name.empty() ? "none" : name;
}

std::string readSetting(const util::Settings& file, const std::string& key) {
    return util::toLower(util::trim(file.get(key, "")));
}

// How a global key is read from settings.ini and written back.
enum class Kind {
    Number,        // a number of the record, kept to its range
    Switch,        // a switch of the record: any number but 0 is on, written 0 or 1
    Accent,        // the theme by its place, kept to the built-in themes and the theme files
    ThemeFile,     // the theme file the accent shows; one that is there wins over the place
    Holiday,       // 1 once this version wrote the file; a file without it starts on the holiday theme
    Language,      // the translations' code, read before any other key
    ReleaseCheck,  // the release check's own switch (core/updates.h), written 0 or 1
    Seen,          // the NEW badges' seen set (ui/badges.h)
};

// One global key of settings.ini, read and written from the same row. A key the file lacks keeps
// the record's value, which until the load is its default in core/globals.h.
struct GlobalKey {
    const char* key;
    Kind kind;
    float globals::Globals::*number = nullptr;  // Number
    settings::NumberRange range{};               // Number
    bool globals::Globals::*flag = nullptr;     // Switch
};

// In the order a fresh file lists them; a file that has them keeps its own order. The load reads
// them in this order too: theme_file and holiday_2026 must stay after accent, which they override.
constexpr GlobalKey kGlobalKeys[] = {
    {"menu_x", Kind::Number, &globals::Globals::menuX, {0.0f, 0.75f}},
    {"menu_y", Kind::Number, &globals::Globals::menuY, {0.0f, 0.4f}},
    {"menu_width", Kind::Number, &globals::Globals::menuWidth, {0.2f, 0.34f}},
    {"accent", Kind::Accent},
    {"theme_file", Kind::ThemeFile},
    {"holiday_2026", Kind::Holiday},
    {"show_logo", Kind::Switch, nullptr, {}, &globals::Globals::showLogo},
    {"snow2", Kind::Switch, nullptr, {}, &globals::Globals::snow},
    {"show_hints", Kind::Switch, nullptr, {}, &globals::Globals::showHints},
    {"pricedown_headings", Kind::Switch, nullptr, {}, &globals::Globals::pricedownHeadings},
    {"language", Kind::Language},
    {"text_nudge", Kind::Number, &globals::Globals::textNudge, {-0.3f, 0.3f}},
    {"experimental", Kind::Switch, nullptr, {}, &globals::Globals::experimental},
    {"new_tags", Kind::Switch, nullptr, {}, &globals::Globals::newTags},
    {"update_check", Kind::ReleaseCheck},
    {"new_seen", Kind::Seen},
};

void readKey(const util::Settings& file, const GlobalKey& row) {
    switch (row.kind) {
        case Kind::Number:
            record.*row.number = std::clamp(file.getFloat(row.key, record.*row.number), row.range.low, row.range.high);
            break;
        case Kind::Switch: record.*row.flag = file.getInt(row.key, record.*row.flag ? 1 : 0) != 0; break;
        case Kind::Accent:
            // The theme files count towards the accent's range, so they are scanned first.
            theme::scanThemes();
            record.accent = std::clamp(file.getInt(row.key, record.accent), 0, theme::themeCount() - 1);
            break;
        case Kind::ThemeFile: {
            const int fileTheme = theme::themeIndex(file.get(row.key, ""));
            if (fileTheme >= 0) record.accent = fileTheme;
            break;
        }
        case Kind::Holiday:
            if (file.getInt(row.key, 0) == 0) record.accent = theme::kChristmasTheme;
            break;
        case Kind::Language:
            i18n::load(file.get(row.key, globals::Globals{}.language));
            record.language = i18n::languageCode();
            break;
        case Kind::ReleaseCheck: *updates::enabledFlag() = file.getInt(row.key, 1) != 0; break;
        case Kind::Seen: badges::seenFromText(file.get(row.key, "")); break;
    }
}

void writeKey(util::Settings& file, const GlobalKey& row) {
    switch (row.kind) {
        case Kind::Number: file.setFloat(row.key, record.*row.number); break;
        case Kind::Switch: file.setInt(row.key, record.*row.flag ? 1 : 0); break;
        case Kind::Accent: file.setInt(row.key, record.accent); break;
        case Kind::ThemeFile: file.set(row.key, theme::themeId(record.accent)); break;
        case Kind::Holiday: file.setInt(row.key, 1); break;
        case Kind::Language:
            file.set(row.key, record.language.empty() ? globals::Globals{}.language : record.language);
            break;
        case Kind::ReleaseCheck: file.setInt(row.key, *updates::enabledFlag() ? 1 : 0); break;
        case Kind::Seen: file.set(row.key, badges::seenToText()); break;
    }
}

void loadKeys(const util::Settings& file) {
    for (int slot = 0; slot < hotkeys::kKeyedSlots; ++slot) {
        const char* key = hotkeys::hotkeySettingKey(slot);
        const std::string text = readSetting(file, key);
        int32_t& stored = record.hotkeyKeys[slot];
        if (text == "none" && slot != hotkeys::kHotkeyMenu) {
            stored = -1;
            continue;
        }
        if (text.empty() || text == "auto") {
            stored = 0;
            continue;
        }
        stored = keys::parseName(text);
        if (stored == 0)
            util::log("settings: %s = %s is not a key Quorvane can use; using %s", key, text.c_str(),
                      keyNameOrNone(hotkeys::layerDefaultHotkey(slot)).c_str());
    }
}

void loadPads(const util::Settings& file) {
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        const std::string key = settings::padSettingKey(slot);
        const std::string text = readSetting(file, key);
        int32_t& stored = record.hotkeyPads[slot];
        stored = 0;
        if (text.empty() || text == "none" || text == "auto") continue;
        const int chord = hotkeys::parsePadChord(text);
        if (chord != 0 && !layers::reservedPadChordOwner(chord, nullptr)) {
            stored = chord;
            continue;
        }
        util::log("settings: %s = %s is not two pad buttons Quorvane knows; none", key.c_str(), text.c_str());
    }
}

// The earlier slot keeps a combo that two slots name, counting the menu's automatic RB + d-pad left.
void dropDuplicatePads() {
    for (int slot = 1; slot < hotkeys::kHotkeySlots; ++slot) {
        const int chord = record.hotkeyPads[slot];
        if (chord == 0) continue;
        for (int earlier = 0; earlier < slot; ++earlier) {
            if (hotkeys::hotkeyPadChord(earlier) != chord) continue;
            record.hotkeyPads[slot] = 0;
            util::log("settings: %s = %s is %s's too; none", settings::padSettingKey(slot).c_str(),
                      hotkeys::padChordName(chord, true).c_str(), hotkeys::hotkeyTitle(earlier));
            break;
        }
    }
}

// A key that the emulator layer or RiriVode took since the file was written goes back to automatic,
// and the player is told which key the slot answers to now.
void releaseReservedKeys() {
    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        const int vk = record.hotkeyKeys[slot];
        std::string owner;
        if (vk <= 0 || !layers::reservedKeyOwner(vk, &owner)) continue;
        const std::string old = keys::name(vk);
        record.hotkeyKeys[slot] = 0;
        const int now = hotkeys::hotkeyKey(slot);
        util::log("settings: %s = %s is %s; using %s instead", hotkeys::hotkeySettingKey(slot), old.c_str(), owner.c_str(),
                  keyNameOrNone(now).c_str());
        const std::string nowName = now > 0 ? keys::name(now) : i18n::translate("no key");
        util::notifyOnly("%s: %s is %s, so it's %s now", i18n::translate(hotkeys::hotkeyTitle(slot)).c_str(), old.c_str(),
                         i18n::translate(owner).c_str(), nowName.c_str());
    }
}

std::string keyText(int stored) {
    if (stored < 0) return "none";
    const std::string name = stored > 0 ? keys::name(stored) : "";
    return name.empty() ? "auto" : name;
}

std::string padText(int slot, int stored) {
    const std::string name = hotkeys::padChordName(stored, true);
    if (!name.empty()) return name;
    return slot == hotkeys::kHotkeyMenu ? "auto" : "none";
}

}  // namespace

namespace settings {

NumberRange numberRange(float globals::Globals::*field) {
    for (const GlobalKey& row : kGlobalKeys)
        if (row.kind == Kind::Number && row.number == field) return row.range;
    return {};
}

std::string padSettingKey(int slot) {
    std::string key = hotkeys::hotkeySettingKey(slot);
    if (key.size() >= 4 && key.compare(key.size() - 4, 4, "_key") == 0) key.replace(key.size() - 4, 4, "_pad");
    return key;
}

void load() {
    state.kept = false;
    const util::Settings& file = currentFile();

    // The language first, so every message below is already in the player's language.
    for (const GlobalKey& row : kGlobalKeys)
        if (row.kind == Kind::Language) readKey(file, row);
    for (const GlobalKey& row : kGlobalKeys)
        if (row.kind != Kind::Language) readKey(file, row);

    loadKeys(file);
    loadPads(file);
    dropDuplicatePads();
    releaseReservedKeys();
}

void save() {
    util::Settings& file = currentFile();

    for (const GlobalKey& row : kGlobalKeys) writeKey(file, row);

    for (int slot = 0; slot < hotkeys::kHotkeySlots; ++slot) {
        if (slot < hotkeys::kKeyedSlots) file.set(hotkeys::hotkeySettingKey(slot), keyText(record.hotkeyKeys[slot]));
        file.set(padSettingKey(slot), padText(slot, record.hotkeyPads[slot]));
    }
    // Never read: Reload Plugins' key is RiriVode's, so a hand-written one goes at the next save.
    std::erase_if(file.pairs, [](const auto& pair) { return pair.first == "reload_plugins_key"; });

    state.generation = file.saveAsync(globals::iniPath(), kHeader);
}

void resetSettingsState() { state = State{}; }

}  // namespace settings
