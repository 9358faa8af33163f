#pragma once
// The global settings record: what the menu, drawing and input read directly every frame. Fields keep
// their documented defaults until the composition root loads settings.ini into them (app/settings.h
// loads and saves it). Clean Recording Mode, which belongs with these in memory only, stays
// runtime::cleanRecordingMode (core/runtime.h). UI script and worker script only.
#include <cstdint>
#include <string>

// The first line of settings.ini, the whole header that writers other than the global settings put on top.
#define QUORVANE_SETTINGS_FIRST_LINE "# Quorvane settings (written by the menu; safe to edit while the game is closed)\n"

namespace globals {

struct Globals {
    float menuX = 0.03f;        // left edge of the menu, a fraction of the window's width
    float menuY = 0.07f;        // top edge of the menu, a fraction of the window's height
    float menuWidth = 0.25f;    // width of the menu, a fraction of the window's width
    int32_t accent = 5;         // theme: 0-5 built in (5 "Christmas (Limited)"), 6 and up the theme files
    bool showLogo = true;       // the banner picture in the header; off, the drawn word mark
    bool snow = false;          // the banner's snow, lights and stars move; off, the menu is still
    float textNudge = 0.0f;     // raises or lowers text inside its rows
    bool experimental = true;   // rows marked experimental may be used; off, they are refused
    bool showHints = true;      // the footer with the control hints under the menu
    bool pricedownHeadings = true;  // page titles in the heading font; off, the overlay's own font
    std::string language = "en-US";  // language code of the loaded translations
    bool newTags = true;        // "new" badges are shown
    int32_t updateStatus = 0;   // banner's release news: 0 nothing, 1 up to date, 2 update out; never saved
    int32_t hotkeyKeys[16] = {};  // slots 0-10: 0 automatic, -1 no key, else a virtual key; 10 stays 0
    int32_t hotkeyPads[16] = {};  // slots 0-10: two XInput button bits, 0 none (slot 0: automatic)
};

// The one record; the Settings pages change it and every reader sees the change at once.
Globals& globals();
// Where settings.ini lives: the data folder and "settings.ini". Every reader and writer of it uses this.
std::wstring iniPath();

}  // namespace globals
