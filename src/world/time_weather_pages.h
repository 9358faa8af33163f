#pragma once
// The Time & Weather page ("time_weather"): the game speed and slow motion rows, the clock rows and
// the weather rows.
//
// Owns the clock rows' values (hour, minute, Freeze Clock) and the Slow Motion Preset row.
// Uses the clock natives (game/natives/clock.h), the chosen game speed (world/game_speed.h), the
// weather module's rows and the menu's pages.
// Runs on the UI script.

namespace time_weather_pages {

// Registers the page, fills it each time it opens and answers its id.
int buildTimeWeatherPage();
// Sets the game's clock; the last two are the native's words after the minute.
void setClock(int hour, int minute, int, int);
// Forgets the clock rows' values (each test starts from it).
void resetTimeWeatherPage();

}  // namespace time_weather_pages
