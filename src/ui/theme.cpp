// Themes. Sections: state and the key tables; file and value helpers; applying a theme file; the
// operations.
#include "ui/theme.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/clock.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/text.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/slots.h"

// ---- state and the key tables -------------------------------------------------------------------

namespace {

// What the look keeps between frames: the UI script's alone.
struct State {
    theme::Theme applied;
    std::vector<theme::ThemeFile> files;
    // Each full path gets one entry, and a failure is kept as well, so a missing picture isn't
    // looked for and logged again on every apply.
    std::map<std::string, int> pictureCache;  // full picture path (UTF-8) -> texture, failures as -1
    // In util::nowSeconds() time; watchThemeFile returns at once until this moment has passed.
    double nextWatchCheck = 0;
    std::string loggedId;       // the file and write time of the last "applied" line, so a re-apply of
    FILETIME loggedTime{};      // the same unchanged file stays quiet
    int bannerTex = -2;         // -2 not tried yet
    float bannerAspectValue = 1.0f;
};
// theme() and themeFiles() hand out references into this object, so what a caller holds changes
// under it when a theme is applied or the folders are scanned again.
State state;

// Counted for each addon separately; the data folder's own themes are scanned without a limit.
constexpr int kAddonThemeLimit = 50;

// Ties a key of the theme file to the Theme field it fills. The pointer to member lets one loop in
// applyFile handle every colour.
struct ColourKey {
    const char* key;
    uint32_t theme::Theme::*field;
};

// A colour is read from a theme file through its row here, so a new Theme colour needs one before
// files can set it.
const ColourKey kColourKeys[] = {
    {"accent", &theme::Theme::accent},
    {"accent2", &theme::Theme::accent2},
    {"banner_top", &theme::Theme::bannerTop},
    {"banner_bottom", &theme::Theme::bannerBottom},
    {"title_bar", &theme::Theme::titleBar},
    {"breadcrumb", &theme::Theme::breadcrumb},
    {"panel", &theme::Theme::panel},
    {"row_stripe", &theme::Theme::rowStripe},
    {"description", &theme::Theme::description},
    {"footer", &theme::Theme::footer},
    {"scrollbar", &theme::Theme::scrollbar},
    {"text", &theme::Theme::text},
    {"text_selected", &theme::Theme::textSelected},
    {"text_dim", &theme::Theme::textDim},
    {"text_muted", &theme::Theme::textMuted},
    {"text_shadow", &theme::Theme::textShadow},
    {"toggle_on", &theme::Theme::toggleOn},
    {"toggle_off", &theme::Theme::toggleOff},
    {"toggle_track", &theme::Theme::toggleTrack},
    {"badge_exp", &theme::Theme::badgeExp},
    {"badge_na", &theme::Theme::badgeNa},
    {"border_color", &theme::Theme::borderColor},
    {"badge_new", &theme::Theme::badgeNew},
    {"selection_color", &theme::Theme::selectionColor},
    {"glow_color", &theme::Theme::glowColor},
};

struct SizeKey {
    const char* key;
    float theme::Theme::*field;
};

constexpr float kSizeMax = 0.3f;

// Fractions of the client height or width, all kept to 0 to kSizeMax. The last two are drawn as
// pixel counts and keep the same limit on purpose: a border stays the one pixel a rectangle is at least.
const SizeKey kSizeKeys[] = {
    {"banner_height", &theme::Theme::bannerHeight},
    {"title_height", &theme::Theme::titleHeight},
    {"breadcrumb_height", &theme::Theme::breadcrumbHeight},
    {"row_height", &theme::Theme::rowHeight},
    {"padding", &theme::Theme::padding},
    {"footer_row_height", &theme::Theme::footerRowHeight},
    {"text_title", &theme::Theme::textTitle},
    {"text_row", &theme::Theme::textRow},
    {"text_description", &theme::Theme::textDescription},
    {"text_small", &theme::Theme::textSmall},
    {"text_footer", &theme::Theme::textFooter},
    {"border_width", &theme::Theme::borderWidth},
    {"glow_size", &theme::Theme::glowSize},
};

// Read as a number by applyFile: 0 turns the flag off and any other value turns it on.
struct FlagKey {
    const char* key;
    bool theme::Theme::*field;
};

const FlagKey kFlagKeys[] = {
    {"snow", &theme::Theme::snow},
    {"candy_cane", &theme::Theme::candyCane},
    {"row_stripes", &theme::Theme::rowStripes},
    {"banner_lines", &theme::Theme::bannerLines},
    {"show_site", &theme::Theme::showSite},
    {"show_version", &theme::Theme::showVersion},
    {"page_title_images", &theme::Theme::pageTitleImages},
    {"selection_bar", &theme::Theme::selectionBar},
};

// The field receives a texture number from themeImage, -1 when there is no picture.
struct PictureKey {
    const char* key;
    int theme::Theme::*field;
};

const PictureKey kPictureKeys[] = {
    {"logo_image", &theme::Theme::logoImage},
    {"banner_image", &theme::Theme::bannerImage},
    {"background_image", &theme::Theme::backgroundImage},
    {"selection_image", &theme::Theme::selectionImage},
    {"description_image", &theme::Theme::descriptionImage},
    {"footer_image", &theme::Theme::footerImage},
};

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---- file and value helpers ---------------------------------------------------------------------

bool sameTime(const FILETIME& a, const FILETIME& b) {
    // Equality of both halves, not "newer than": a file replaced by an older copy also counts as
    // changed.
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A name that stays one file in one folder: no separators, drive or stream colons, dot names, or
// device names, whose reading would wait on the device.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || util::isDeviceName(name)) return false;
    // Control characters and the characters Windows keeps out of file names are refused, so "a/b"
    // fails here while "a.b" passes.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 || std::string("\\/:*?\"<>|").find(c) != std::string::npos)
            return false;
    return true;
}

// A picture path a theme file may name: relative, and never climbing out of the theme's folder, so
// a downloaded theme can't make the game open files elsewhere on the disk.
bool staysInsideFolder(const std::string& path) {
    if (path.empty() || path[0] == '\\' || path[0] == '/' || path.find(':') != std::string::npos)
        return false;
    // Walks the path part by part, split at either slash. "art/../x.png" gives "art", then "..",
    // and is refused; "a..b.png" is one part that merely contains dots and passes.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        // After a trailing slash start equals the path's size, which gives one last empty part;
        // the step after that ends the loop.
        start = end + 1;
    }
    return true;
}

// Width and height from a PNG's header (big-endian at bytes 16 and 20); false when unreadable.
bool pngSize(const std::wstring& path, uint32_t* width, uint32_t* height) {
    // The height is the last field needed: it starts at byte 20 and is 4 bytes long. A shorter
    // read fails before anything is indexed or written to the outputs.
    constexpr size_t kHeaderBytes = 24;
    std::string head;
    if (!util::readRegularFile(path, &head, kHeaderBytes) || head.size() < kHeaderBytes) return false;
    // Bytes 00 00 02 00 give 512. Each char goes through unsigned char first, or a byte of 0x80
    // and up would be sign-extended and spill into the higher bytes.
    auto be32 = [&](int at) {
        const auto byte = [&](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(head[at + i])); };
        return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

// A decimal channel as atol reads it (sign, leading digits, 0 when none), kept to 0-255 without
// overflowing on long digit runs.
int channel(const std::string& part) {
    const std::string text = util::trim(part);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    // Capping at 1000 on every digit keeps the next step at 10009 or less, and still ends above
    // 255: "99999" runs 9, 99, 999, 1000, 1000 and comes out as 255.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 1000L);
    if (negative) value = -value;
    // "300" becomes 255, "-5" becomes 0, and text without leading digits becomes 0.
    return static_cast<int>(std::clamp(value, 0L, 255L));
}

bool endsWithIni(const std::wstring& name) {
    if (name.size() < 4) return false;
    // Lower-cases the last four characters for ASCII letters alone, so "Night.INI" matches
    // whatever the locale is.
    std::wstring tail = name.substr(name.size() - 4);
    for (wchar_t& c : tail)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return tail == L".ini";
}

// Every theme file of a folder in the order the file system lists them, at most `limit`.
void scanFolder(const std::wstring& folder, const std::string& idPrefix, const std::string& namePrefix,
                size_t limit) {
    // The folder must end with a separator, because the pattern and the file names are appended to
    // it directly. A folder that is missing or has no match adds nothing to the list.
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*.ini").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    size_t taken = 0;
    do {
        // In this do-while, continue goes to the FindNextFileW condition, so a skipped entry still
        // moves the search on.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::wstring wideName = found.cFileName;
        // A short-name match ("x.inix" answering "*.ini") is not a theme file.
        if (!endsWithIni(wideName)) continue;
        const std::string fileName = util::toUtf8(wideName);
        // Only a file system that isn't Windows' can hold one, and reading it would read the device.
        if (util::isDeviceName(fileName)) continue;
        // The limit counts accepted files, so folders and skipped names don't use it up. Leaving
        // by break still reaches FindClose.
        if (taken >= limit) break;
        ++taken;
        // Each file is loaded here just for its list name; its other keys are read when the theme
        // is applied.
        util::Settings store;
        store.load(folder + wideName);
        std::string name = util::trim(store.get("name", ""));
        // The file name stands in for a missing name. endsWithIni has matched, so the last four
        // bytes are ".ini" in UTF-8 as well: "Night.ini" is listed as "Night".
        if (name.empty()) name = fileName.substr(0, fileName.size() - 4);
        state.files.push_back({idPrefix + fileName, namePrefix + name});
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// ---- applying a theme file ----------------------------------------------------------------------

void logAppliedOnce(const theme::ThemeFile& entry) {
    // Compares with appliedWriteTime, so it has to run after applyFile has stored the file's time.
    // Saving an edited file changes the time and logs a new line.
    if (entry.id == state.loggedId && sameTime(state.applied.appliedWriteTime, state.loggedTime)) return;
    util::log("theme: %s (%s) applied", entry.name.c_str(), entry.id.c_str());
    state.loggedId = entry.id;
    state.loggedTime = state.applied.appliedWriteTime;
}

// Expects state.applied to be freshly reset, as applyTheme leaves it: keys missing from the file
// keep the defaults, and the scale factors below multiply the fields in place, so a second run
// without a reset would scale them twice.
void applyFile(const theme::ThemeFile& entry) {
    // Set before any picture is read, because themeImage resolves picture paths against this
    // folder.
    state.applied.appliedFolder = theme::themeFolder(entry.id);
    state.applied.appliedPath = theme::themeFilePath(entry.id);
    const std::wstring& path = state.applied.appliedPath;
    util::Settings file;
    file.load(path);
    // A non-empty id is what makes watchThemeFile look at the file.
    state.applied.appliedId = entry.id;
    FILETIME written;
    if (theme::fileWriteTime(path, &written)) state.applied.appliedWriteTime = written;

    // "base" names a built-in theme without regard to case. An empty or unknown name leaves base
    // at 0, the first built-in theme.
    int base = 0;
    const std::string baseName = util::toLower(util::trim(file.get("base", "")));
    for (int i = 0; i < theme::kBuiltinThemeCount; ++i)
        if (!baseName.empty() && baseName == util::toLower(theme::kBuiltinThemes[i].name)) base = i;
    state.applied.accent = theme::kBuiltinThemes[base].accent;
    state.applied.accent2 = theme::kBuiltinThemes[base].accent2;
    // These go in before the file's own keys are read, so a file based on this theme can still
    // turn the snow off or choose another banner colour.
    if (base == theme::kChristmasTheme) {
        state.applied.snow = true;
        state.applied.candyCane = true;
        state.applied.bannerTop = 0x7A1426FF;
        state.applied.bannerBottom = 0x0D2617FF;
    }

    // parseColor leaves the field alone when the key is empty or malformed, so the base or default
    // colour stays.
    for (const ColourKey& key : kColourKeys) theme::parseColor(file.get(key.key, ""), &(state.applied.*key.field));

    state.applied.textScale = clampf(file.getFloat("text_scale", 1.0f), 0.5f, 2.0f);
    state.applied.sizeScale = clampf(file.getFloat("size_scale", 1.0f), 0.5f, 2.0f);
    // The field's current value is the fallback, and the limit applies to the unscaled number: a
    // row_height of 0.3 with a size_scale of 2 ends at 0.6.
    for (const SizeKey& key : kSizeKeys)
        state.applied.*key.field = clampf(file.getFloat(key.key, state.applied.*key.field), 0.0f, kSizeMax);
    // Scaled after all the sizes are read, so the factor also reaches sizes the file doesn't set:
    // the default text_row of 0.018 with a text_scale of 1.5 becomes 0.027.
    for (float theme::Theme::*text : {&theme::Theme::textTitle, &theme::Theme::textRow, &theme::Theme::textDescription,
                                   &theme::Theme::textSmall, &theme::Theme::textFooter})
        state.applied.*text *= state.applied.textScale;
    // Padding, border width and glow size are left out of this list and keep the value read above.
    for (float theme::Theme::*height : {&theme::Theme::bannerHeight, &theme::Theme::titleHeight,
                                     &theme::Theme::breadcrumbHeight, &theme::Theme::rowHeight,
                                     &theme::Theme::footerRowHeight})
        state.applied.*height *= state.applied.sizeScale;
    state.applied.rowsVisible = std::clamp(file.getInt("rows_visible", state.applied.rowsVisible), 4, 20);
    for (const FlagKey& key : kFlagKeys)
        state.applied.*key.field = file.getInt(key.key, state.applied.*key.field ? 1 : 0) != 0;

    for (const PictureKey& key : kPictureKeys) {
        // The logo alone needs its proportions. The aspect stays 0 when the key is empty, the path
        // is refused or the header can't be read, and logoAspect then keeps its default of 1.
        if (key.field == &theme::Theme::logoImage) {
            float aspect = 0;
            state.applied.logoImage = theme::themeImage(file, key.key, &aspect);
            if (aspect > 0) state.applied.logoAspect = aspect;
        } else {
            state.applied.*key.field = theme::themeImage(file, key.key, nullptr);
        }
    }
    state.applied.logoScale = clampf(file.getFloat("logo_scale", 1.0f), 0.2f, 1.5f);
    state.applied.bannerImageOpacity = clampf(file.getFloat("banner_image_opacity", 1.0f), 0.0f, 1.0f);
    state.applied.backgroundImageOpacity = clampf(file.getFloat("background_image_opacity", 1.0f), 0.0f, 1.0f);
    state.applied.selectionImageOpacity = clampf(file.getFloat("selection_image_opacity", 1.0f), 0.0f, 1.0f);

    // Last, because it reads the write time stored above.
    logAppliedOnce(entry);
}

}  // namespace

// ---- the operations -----------------------------------------------------------------------------

namespace theme {

// The position in this table is the selection index, so the order matters to stored selections,
// and kChristmasTheme must keep pointing at its row. The names are also what a theme file's "base"
// key is matched with.
const BuiltinTheme kBuiltinThemes[kBuiltinThemeCount] = {
    {"Vice Violet", 0xA66BFFFF, 0xFF5FA8FF},
    {"Neon Pink", 0xFF3EA5FF, 0x2EE6FFFF},
    {"Ocean Cyan", 0x2EE6FFFF, 0xFF3EA5FF},
    {"Sunset Drive", 0xFF8A3DFF, 0xFF3E7EFF},
    {"Miami Mint", 0x3CF5BEFF, 0x2EE6FFFF},
    {"Christmas (Limited)", 0xFF3B4EFF, 0x34D67AFF},
};

const Theme& theme() {
    // Changing the selection needs no call of its own: the next reader sees the different index
    // and applies it. The same index with an edited file isn't noticed here; watchThemeFile covers
    // that.
    if (state.applied.appliedIndex != globals::globals().accent) applyTheme();
    return state.applied;
}

void applyTheme() {
    int& selected = globals::globals().accent;
    // The write time survives the reset: a file whose time can't be read keeps the one it had.
    const FILETIME keptTime = state.applied.appliedWriteTime;
    // Starting from the defaults keeps colours, flags and pictures of the previous theme from
    // leaking into the next. It also empties appliedId, so a built-in theme isn't watched as a
    // file.
    state.applied = Theme{};
    state.applied.appliedWriteTime = keptTime;
    state.applied.appliedIndex = selected;
    if (selected < kBuiltinThemeCount) {
        // A negative index uses the first row.
        const BuiltinTheme& row = kBuiltinThemes[std::max(selected, 0)];
        state.applied.accent = row.accent;
        state.applied.accent2 = row.accent2;
        return;
    }
    // Indexes after the built-in themes count through the file list: a selection of 8 is position
    // 2, the third file.
    const size_t position = static_cast<size_t>(selected - kBuiltinThemeCount);
    if (position >= state.files.size()) {
        // selected is a reference to the global setting, so the fallback changes the menu's choice
        // too. appliedIndex must follow it, or theme() would apply again on its next call.
        selected = 0;
        state.applied.appliedIndex = 0;
        state.applied.accent = kBuiltinThemes[0].accent;
        state.applied.accent2 = kBuiltinThemes[0].accent2;
        return;
    }
    applyFile(state.files[position]);
}

int scanThemes() {
    int& selected = globals::globals().accent;
    // Taken before the list is cleared, since the id is looked up in the old list. It is empty for
    // a built-in theme, and also while no files are listed yet, as on the first scan; the index
    // itself is then kept.
    const std::string noted = themeId(selected);
    state.files.clear();
    scanFolder(themesDir(), "", "", SIZE_MAX);
    // The slot may be unset, and then just the data folder's themes are listed.
    if (slots::slots().themeAddons) {
        for (const slots::ThemeAddon& addon : slots::slots().themeAddons()) {
            // The addon id becomes a folder name: one that isn't a plain name would lead elsewhere.
            if (!isPlainFileName(addon.id)) continue;
            scanFolder(util::dataDir() + L"addons\\" + util::toWide(addon.id) + L"\\themes\\", addon.id + "/",
                       addon.displayName + ": ", kAddonThemeLimit);
        }
    }
    // Sorting mixes the folders and moves positions, which is why the selection is found again by
    // id below and not by its old index.
    std::sort(state.files.begin(), state.files.end(), themeNameLess);
    // A selected file that has gone gives -1, which becomes 0, the first built-in theme.
    if (!noted.empty()) selected = std::max(themeIndex(noted), 0);
    // With 2 files the highest index is 2 + 6 - 1 = 7; a larger one is brought down to it.
    selected = std::clamp(selected, 0, static_cast<int>(state.files.size()) + kBuiltinThemeCount - 1);
    // Forces the next theme() call to apply again, as the same index may now mean another file.
    state.applied.appliedIndex = -1;

    const std::vector<std::string> names = themeNames();
    // A list row showing the theme choice is recognised by pointing at the selection variable, not
    // by its label, so renaming the row doesn't break this.
    for (int page = 0; page < menu::pageCount(); ++page) {
        menu::Menu* menu = menu::pageAt(page);
        if (!menu) continue;
        for (menu::Row& row : menu->rows)
            if (row.kind == menu::RowKind::List && row.intValue == &selected) row.options = names;
    }
    return static_cast<int>(state.files.size());
}

// Returns the live list; scanThemes clears and refills it, so references to its entries don't
// outlast a scan.
const std::vector<ThemeFile>& themeFiles() { return state.files; }

int themeCount() { return kBuiltinThemeCount + static_cast<int>(state.files.size()); }

int themeIndex(const std::string& id) {
    // Both sides are lower-cased, as Windows file names normally ignore case: a selection noted as
    // "Night.ini" is still found after a rename to "night.ini".
    const std::string wanted = util::toLower(id);
    for (size_t i = 0; i < state.files.size(); ++i)
        if (util::toLower(state.files[i].id) == wanted) return kBuiltinThemeCount + static_cast<int>(i);
    return -1;
}

std::string themeId(int index) {
    // The lower bound also keeps the subtraction below from going negative.
    if (index < kBuiltinThemeCount || index >= themeCount()) return {};
    return state.files[static_cast<size_t>(index - kBuiltinThemeCount)].id;
}

std::vector<std::string> themeNames() {
    std::vector<std::string> names;
    // Built-in names first, then files in list order, so that a row's option number equals the
    // selection index.
    for (const BuiltinTheme& row : kBuiltinThemes) names.emplace_back(row.name);
    for (const ThemeFile& file : state.files) names.push_back(file.name);
    return names;
}

bool themeNameLess(const ThemeFile& a, const ThemeFile& b) { return util::toLower(a.name) < util::toLower(b.name); }

uint32_t themeAccent() { return theme().accent; }

uint32_t themeAccent2() { return theme().accent2; }

bool parseColor(const std::string& text, uint32_t* out) {
    const std::string value = util::trim(text);
    if (value.empty()) return false;
    if (value[0] == '#') {
        const std::string digits = value.substr(1);
        // Lengths other than six or eight digits are refused, so short forms such as "#FFF" don't
        // count.
        if (digits.size() != 6 && digits.size() != 8) return false;
        uint32_t number = 0;
        for (const char c : digits) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            // Each digit shifts the number by four bits. "#A66BFF" gives 0xA66BFF, and with no
            // alpha given the line below moves it up a byte and adds FF: 0xA66BFFFF.
            number = number * 16 + static_cast<uint32_t>(d);
        }
        *out = digits.size() == 6 ? number * 256 + 0xFF : number;
        return true;
    }
    const std::vector<std::string> parts = util::split(value, ',');
    // Three parts are the least; parts after the fourth are ignored. "255,95,168" gives
    // 0xFF5FA8FF, opaque because alpha is missing.
    if (parts.size() < 3) return false;
    const uint32_t alpha = parts.size() >= 4 ? static_cast<uint32_t>(channel(parts[3])) : 255;
    *out = static_cast<uint32_t>(channel(parts[0])) << 24 | static_cast<uint32_t>(channel(parts[1])) << 16 |
           static_cast<uint32_t>(channel(parts[2])) << 8 | alpha;
    return true;
}

int themeImage(const util::Settings& file, const std::string& key, float* aspectOut) {
    const std::string value = util::trim(file.get(key, ""));
    // Returns without touching aspectOut, so a caller must set it beforehand, as applyFile does
    // with 0.
    if (value.empty()) return -1;
    const char* refusal = nullptr;
    // Both checks run on the text from the file before any path is built from it or opened.
    if (!staysInsideFolder(value))
        refusal = "a theme's pictures must be inside its folder";
    else if (util::pathHasDeviceName(value))
        refusal = "it names a device";
    if (refusal) {
        util::log("theme: image %s refused: %s", value.c_str(), refusal);
        if (aspectOut) *aspectOut = 0;
        return -1;
    }
    // No applied folder means a built-in theme, and the data folder's themes are used. The two
    // branches make the result a temporary copy, which the reference keeps alive to the end of the
    // function.
    const std::wstring& folder = state.applied.appliedFolder.empty() ? themesDir() : state.applied.appliedFolder;
    const std::wstring path = folder + util::toWide(value);
    // Read before the cache lookup, because the cache holds just the texture: a cached logo still
    // gets its proportions.
    if (aspectOut) {
        uint32_t width = 0, height = 0;
        *aspectOut = pngSize(path, &width, &height) && height != 0 ? static_cast<float>(width) / height : 0.0f;
    }
    const std::string fullPath = util::toUtf8(path);
    const auto cached = state.pictureCache.find(fullPath);
    if (cached != state.pictureCache.end()) return cached->second;
    // The regular-file check comes first, so a folder or a missing path never reaches
    // createTexture.
    int texture = util::isRegularFile(path) ? createTexture(fullPath.c_str()) : -1;
    if (texture < 0) {
        // Any negative result is stored as -1, the one value that means no picture.
        texture = -1;
        util::log("theme: image %s not found or not a PNG", value.c_str());
    }
    state.pictureCache[fullPath] = texture;
    return texture;
}

std::wstring themeFolder(const std::string& id) {
    // An id with a slash belongs to an addon: "neon/Night.ini" lives in addons\neon\themes\. The
    // split is clear because neither a Windows file name nor an addon id accepted by scanThemes
    // contains a slash. The folder must match the one scanThemes searches.
    const size_t slash = id.find('/');
    if (slash == std::string::npos) return themesDir();
    return util::dataDir() + L"addons\\" + util::toWide(id.substr(0, slash)) + L"\\themes\\";
}

std::wstring themeFilePath(const std::string& id) {
    const size_t slash = id.find('/');
    return themeFolder(id) + util::toWide(slash == std::string::npos ? id : id.substr(slash + 1));
}

std::wstring themesDir() { return util::dataDir() + L"themes\\"; }

void watchThemeFile() {
    // Built-in themes have no file to watch.
    if (state.applied.appliedId.empty()) return;
    const double now = util::nowSeconds();
    if (now < state.nextWatchCheck) return;
    state.nextWatchCheck = now + 1.0;
    FILETIME written;
    // A file that can't be looked at, perhaps while an editor replaces it, leaves the current
    // theme in place until a later check succeeds.
    if (!fileWriteTime(state.applied.appliedPath, &written) || sameTime(written, state.applied.appliedWriteTime))
        return;
    // Emptied first, so the apply below creates the pictures again and retries those that had
    // failed. A changed picture alone doesn't lead here, as the theme file's time is what is
    // compared.
    state.pictureCache.clear();
    // Called directly because the index hasn't changed, and theme() would see no reason to apply.
    applyTheme();
}

int bannerTexture() {
    if (state.bannerTex != -2) return state.bannerTex;
    state.bannerTex = draw::loadPng("banner.png");
    // The texture counts only when the size is readable too, as the logo can't be drawn in
    // proportion without it. Otherwise the result is -1 and the aspect stays 1.
    uint32_t width = 0, height = 0;
    if (pngSize(util::dataDir() + L"banner.png", &width, &height) && width > 0 && height > 0)
        state.bannerAspectValue = static_cast<float>(width) / static_cast<float>(height);
    else
        state.bannerTex = -1;
    if (state.bannerTex >= 0)
        util::log("banner.png loaded");
    else
        util::log("Quorvane\\banner.png not found: drawing the wordmark");
    return state.bannerTex;
}

// bannerTexture fills this in, so it has to run before the value means anything.
float bannerAspect() { return state.bannerAspectValue; }

int pageTitleTexture(menu::Menu& page) {
    // The result is kept on the page itself, -2 meaning not looked up yet, so a failure is neither
    // retried nor logged again.
    if (page.titleImage != -2) return page.titleImage;
    if (page.id.empty()) {
        page.titleImage = -1;
    } else if (!isPlainFileName(page.id)) {
        // A page id becomes a file name under titles\: one that isn't would reach outside it.
        util::log("theme: page id %s is not a file name: no title picture", page.id.c_str());
        page.titleImage = -1;
    } else {
        page.titleImage = draw::loadPng("titles\\" + page.id + ".png");
    }
    return page.titleImage;
}

bool fileWriteTime(const std::wstring& path, FILETIME* out) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    *out = data.ftLastWriteTime;
    return true;
}

// The applied theme keeps the texture numbers it already holds until it is applied again.
void clearThemePictures() { state.pictureCache.clear(); }

// The file list is empty afterwards until scanThemes runs, and appliedIndex is back at -1. Title
// pictures already looked up are kept on their pages and aren't touched.
void resetThemeState() { state = State{}; }

}  // namespace theme
