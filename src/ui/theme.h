#pragma once
// The menu's look: six built-in themes, theme files dropped into themes folders (the data folder's
// and each addon's), the applied theme's colours, sizes, flags and pictures that every drawing rule
// reads, the banner picture behind the logo and the pages' title pictures. The selection is one
// index, globals::Globals::accent: 0 to 5 the built-in themes, 6 and up the theme files in list
// order. UI script only.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings_store.h"

namespace menu {
struct Menu;
}

namespace theme {


struct BuiltinTheme {
    const char* name;
    uint32_t accent;
    uint32_t accent2;
};

constexpr int kBuiltinThemeCount = 6;
constexpr int kChristmasTheme = 5;  // "Christmas (Limited)": changes the banner's drawing itself
extern const BuiltinTheme kBuiltinThemes[kBuiltinThemeCount];

// The applied theme. Sizes are fractions of the client height unless noted; colours 0xRRGGBBAA.
struct Theme {
    // Colours, in the order a theme file's keys are read.
    uint32_t accent = 0xA66BFFFF;          // accents, scroll thumb, selected arrows, logo word mark
    uint32_t accent2 = 0xFF5FA8FF;         // title bar mark, search text, fades, word mark shadows
    uint32_t bannerTop = 0x2A1450FF;       // banner gradient, top
    uint32_t bannerBottom = 0x0F0A1CFF;    // banner gradient, bottom
    uint32_t titleBar = 0x0A0713F5;
    uint32_t breadcrumb = 0x140E22F0;
    uint32_t panel = 0x0E0A17E0;           // row panel
    uint32_t rowStripe = 0xFFFFFF07;       // odd rows while rowStripes is on
    uint32_t description = 0x0A0712F0;     // description box
    uint32_t footer = 0x07050DF5;
    uint32_t scrollbar = 0xFFFFFF16;       // scroll track and number bars
    uint32_t text = 0xE9E4F5FF;            // labels and values
    uint32_t textSelected = 0xFFFFFFFF;    // selected row, title, typed text
    uint32_t textDim = 0xA59CBDFF;         // descriptions, hints, counter, breadcrumb, info rows
    uint32_t textMuted = 0x6E6585FF;       // muted values, unavailable rows, inactive hints
    uint32_t textShadow = 0x000000B0;
    uint32_t toggleOn = 0x3CF5BEFF;        // switch on
    uint32_t toggleOff = 0x857C99FF;       // switch off knob and text
    uint32_t toggleTrack = 0x2C2639FF;     // switch off track
    uint32_t badgeExp = 0xFFB547FF;        // "EXP" badge
    uint32_t badgeNa = 0x7A7290FF;         // "N/A" badge
    uint32_t borderColor = 0;              // 0: no border
    uint32_t badgeNew = 0;                 // 0: the accent
    uint32_t selectionColor = 0;           // 0: the accent
    uint32_t glowColor = 0;                // 0: no glow

    // Scales and sizes, already multiplied by textScale / sizeScale where they scale.
    float textScale = 1.0f;          // 0.5 to 2, multiplies the five text sizes
    float sizeScale = 1.0f;          // 0.5 to 2, multiplies the five heights
    float bannerHeight = 0.088f;
    float titleHeight = 0.036f;
    float breadcrumbHeight = 0.024f;
    float rowHeight = 0.0335f;
    float padding = 0.012f;          // horizontal inset, a fraction of the client width; not scaled
    float footerRowHeight = 0.021f;
    float textTitle = 0.022f;
    float textRow = 0.018f;
    float textDescription = 0.015f;
    float textSmall = 0.0135f;
    float textFooter = 0.0125f;
    float borderWidth = 0;           // pixels, 0 to 0.3; not scaled
    float glowSize = 0;              // pixels, 0 to 0.3; not scaled
    int rowsVisible = 11;            // rows shown at once, 4 to 20

    // Flags.
    bool snow = false;               // snow on the banner (with the snow2 setting)
    bool candyCane = false;          // candy-cane stripe in the title bar
    bool rowStripes = true;
    bool bannerLines = true;         // three fine lines near the banner's bottom
    bool showSite = true;            // web address in the banner
    bool showVersion = true;         // version in the banner
    bool pageTitleImages = true;     // title pictures instead of title texts
    bool selectionBar = true;        // bars at the left of the selection

    // Pictures (textures, -1 none) and their factors.
    int logoImage = -1;              // replaces banner.png as the logo
    int bannerImage = -1;            // stretched over the banner
    int backgroundImage = -1;        // stretched over the row panel
    int selectionImage = -1;         // replaces the selection gradient
    int descriptionImage = -1;       // stretched over the description box
    int footerImage = -1;            // stretched over the footer
    float logoScale = 1.0f;          // logo height factor, 0.2 to 1.5
    float bannerImageOpacity = 1.0f;
    float backgroundImageOpacity = 1.0f;
    float selectionImageOpacity = 1.0f;

    // What is applied: compared with the selection; -1 makes the next use apply again.
    int appliedIndex = -1;
    std::string appliedId;           // the theme file's id; empty for a built-in theme
    std::wstring appliedFolder;      // base folder of the applied file's pictures
    std::wstring appliedPath;        // the applied file, kept for the once-a-second look at its time
    FILETIME appliedWriteTime{};     // the applied file's last write time
    float logoAspect = 1.0f;         // width / height of logoImage, from its PNG header
};

struct ThemeFile {
    std::string id;    // file name with extension; an addon's: addon id + "/" + file name
    std::string name;  // the list name; an addon's carries its display name + ": " in front
};

// The applied theme, applying the selection first when it changed since the last apply.
const Theme& theme();
// Applies the selected index (globals::Globals::accent): defaults, then the built-in accents or
// the theme file's keys. An index past the list falls back to "Vice Violet" and selects it.
void applyTheme();
// Rebuilds the theme file list (the data folder's, then each running addon's as the themeAddons slot
// of ui/slots.h names them), keeps the selected file selected, refreshes the Theme row's options; the
// number of theme files.
int scanThemes();
// The theme files as last scanned, in list order.
const std::vector<ThemeFile>& themeFiles();
// 6 + the number of theme files.
int themeCount();
// The index (6 + position) of the file whose id matches without regard to ASCII case; -1 when none.
int themeIndex(const std::string& id);
// The file's id for 6 <= index < themeCount(); "" for a built-in theme or any other index.
std::string themeId(int index);
// The six built-in names then the files' names: the "Accent Color" row's options.
std::vector<std::string> themeNames();
// The list order: names compared byte by byte after ASCII lower-casing, a prefix first.
bool themeNameLess(const ThemeFile& a, const ThemeFile& b);
// The applied accents, applying the selection first when it changed (for the HUD drawers).
uint32_t themeAccent();
uint32_t themeAccent2();
// Reads "#RRGGBB", "#RRGGBBAA" or "r,g,b[,a]" (decimal 0-255); false and out untouched otherwise.
bool parseColor(const std::string& text, uint32_t* out);
// The texture of a theme file's picture key, relative to the applied folder (cached per full path,
// failures too); aspectOut, when given, gets the PNG's width / height (0 when unreadable). -1 when
// the key is empty, the file is missing, or the path would leave the folder.
int themeImage(const util::Settings& file, const std::string& key, float* aspectOut);
// The folder a theme file id lives in, with its trailing separator.
std::wstring themeFolder(const std::string& id);
// The full path of a theme file id.
std::wstring themeFilePath(const std::string& id);
// The data folder's themes folder, with its trailing separator.
std::wstring themesDir();
// The once-a-second check of the applied theme file: an edited file is applied again with its
// pictures reloaded.
void watchThemeFile();
// The banner picture (data folder's banner.png), looked up once per run; -1 when none.
int bannerTexture();
// width / height of banner.png, 1.0 until it was read.
float bannerAspect();
// The page's title picture (titles\<page id>.png), looked up once per page; -1 when none.
int pageTitleTexture(menu::Menu& page);
// The file's last write time; false when its attributes can't be read.
bool fileWriteTime(const std::wstring& path, FILETIME* out);
// Empties the picture cache, so theme pictures are created again on their next use.
void clearThemePictures();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetThemeState();

}  // namespace theme
