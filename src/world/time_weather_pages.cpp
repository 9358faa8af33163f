/*
 * Fills a page whose rows write either to this module's clock values or to the shared game speed,
 * and passes clock changes on to the game at once. The page's id is caught by its builder, since
 * the weather rows are added by id.
 */
#include "world/time_weather_pages.h"

#include <string>
#include <vector>

#include "game/natives/clock.h"
#include "ui/menu.h"
#include "world/game_speed.h"
#include "world/weather.h"
#include "world/weather_table.h"

namespace {

// The clock rows and the slow motion row: the UI script's alone.
struct State {
    int hour = 12;
    int minute = 0;
    bool clockFrozen = false;
    int slowMotion = 0;
};
State state;

// Sends both rows together: scrubbing the hour to 7 while the minute stands at 30 sets 07:30.
void sendClock() { time_weather_pages::setClock(state.hour, state.minute, 0, 0); }

// Marks an English text that its caller translates where it is shown: tools/make-en-locale finds the
// texts by this name.
constexpr const char* tr(const char* english) { return english; }

// The four rows that set the clock to a time of day at once.
struct ClockPreset {
    const char* label;
    int hour;
};
constexpr ClockPreset kClockPresets[] = {
    {tr("Morning 07:00"), 7},
    {tr("Noon 12:00"), 12},
    {tr("Sunset 19:00"), 19},
    {tr("Midnight 00:00"), 0},
};

void buildPage(menu::Menu& page, int id) {
    std::vector<std::string> presets;
    for (const weather_table::SlowMotion& preset : weather_table::kSlowMotion) presets.push_back(preset.label);
    // The labels are added in table order, so the row's index picks the matching speed. Choosing a
    // preset overwrites the value the Game Speed row edits; moving that row leaves the preset
    // index alone.
    page.addList("Slow Motion Preset", &state.slowMotion, presets, "Game speed presets.",
                 [] { game_speed::gameSpeed() = weather_table::kSlowMotion[state.slowMotion].speed; })
        .markNotRemembered();
    page.addFloat("Game Speed", &game_speed::gameSpeed(), 0.1f, 1.0f, 0.05f, "%.2fx",
                  "Fine control of game speed (MISC::SET_TIME_SCALE, held every frame).", {})
        .markNotRemembered();
    page.addInt("Time of Day", &state.hour, 0, 23, 1, "%02d:00", "Scrub the clock: the game follows as you scroll.",
                sendClock)
        .markNotRemembered();
    page.addInt("Minute", &state.minute, 0, 55, 5, ":%02d", "Fine-tune the minute.", sendClock).markNotRemembered();
    for (const ClockPreset& preset : kClockPresets) {
        const int hour = preset.hour;
        page.addAction(preset.label, "", [hour] {
            // Stored before sending, because sendClock reads these values and the two clock rows
            // show them.
            state.hour = hour;
            state.minute = 0;
            sendClock();
        });
    }
    page.addToggle("Freeze Clock", &state.clockFrozen, "Stops time from passing.",
                   [] { natives::clock::pauseClock(state.clockFrozen); })
        .markNotRemembered();
    weather::addItems(id);
}

}  // namespace

namespace time_weather_pages {

int buildTimeWeatherPage() {
    const int id = menu::newPage("Time & Weather", "time_weather");
    menu::pageAt(id)->builder = [id](menu::Menu& page) { buildPage(page, id); };
    return id;
}

void setClock(int hour, int minute, int, int) { natives::clock::setClockTime(hour, minute); }

// Only the rows' values go back to their start: the game's clock, a pause already set and the
// chosen game speed aren't touched.
void resetTimeWeatherPage() { state = State{}; }

}  // namespace time_weather_pages
