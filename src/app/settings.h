#pragma once
// settings.ini's global keys: loading them into the global settings record (core/globals.h) at
// start-up, with the theme scan, the translations, the hotkeys and the NEW badges' seen set they
// feed, and saving them back. UI script only.
#include <string>

#include "core/globals.h"

namespace settings {

// The first line of settings.ini (core/globals.h), the whole header that other modules' writers put on top.
inline constexpr const char* kShortHeader = QUORVANE_SETTINGS_FIRST_LINE;

// The range a number of the record is kept to: what a file's value is clamped to and what its row moves within.
struct NumberRange {
    float low;
    float high;
};

// Fills the record (and the NEW badges' seen set and the release check switch) from settings.ini,
// once at start-up, before anything translates, draws or reads a hotkey or builds a page.
void load();
// Writes this module's keys into settings.ini under the long header, keeping every other key;
// returns at once, the background writer does the write.
void save();
// Forgets the settings.ini it keeps (each test starts from it).
void resetSettingsState();
// The range of a number field of the record (menuX, menuY, menuWidth, textNudge); {0, 0} for another field.
NumberRange numberRange(float globals::Globals::*field);
// The settings.ini key of a slot's pad combo: its key name with "_key" turned into "_pad".
std::string padSettingKey(int slot);

}  // namespace settings
