#pragma once
// The Settings tree: the Settings, Appearance, Advanced, Diagnostics and About pages, where the user
// edits the global settings, reaches the hotkeys, the key bindings, Remember Options, the NEW badges
// and the release check, sees what the running game build supports, and switches everything off or
// unloads the plug-in. UI script only.
#include <cstdint>

#include "ui/menu.h"

namespace settings_pages {

// One native the Diagnostics page checks; a hash of 0 is always there.
struct NativeCheck {
    const char* area;
    const char* native;
    uint64_t hash;
};

// Registers the tree, after every other module's pages; returns the Settings page's id.
int buildPages();
// The Language row's change action: saves the chosen code; it applies at the next load.
void applyLanguage();
// The Reset UI row: everything but the hotkeys, the pad combos, NEW tags and experimental to defaults.
void resetMenuUi();
// Switches every effect of the plug-in off, says so and tells the addons.
void turnEverythingOff();
// Switches everything off and stops the UI script's frames until the plug-in is loaded again.
void unload();
// Re-reads the data files of the data folder and tells the addons.
void reloadDataFiles();
// The Diagnostics page's builder: every value is read when the page is built.
void buildDiagnosticsPage(menu::Menu& page);
// The natives the Diagnostics page checks, in its order.
const NativeCheck* nativeChecks(int* count);
// Forgets everything this module learned or was handed since load (each test starts from it): the
// Language row is back on the first language.
void resetSettingsPagesState();

}  // namespace settings_pages
