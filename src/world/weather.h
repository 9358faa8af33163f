#pragma once
// The weather, rain, wind, snow and lightning of the Time & Weather page: the rows of the weather, its
// group pages, a chosen weather kept against the game's missions and scripts, a rain or snow module
// kept in force, the snow level of build 1.0.2.1, and handing all of it back to the game.
//
// Owns the rows' values, the chosen weather and what the game had before it, the timecycle module in
// force, the snow level's binding (game/image_binding.h's record, decided once; the float's page
// is tested again at every write) and the level it wrote until that is given back.
// Uses the weather natives (game/natives/clock.h), natives::hasNative, the weather table, the menu's
// pages and rows, the fault guard's reads and stores (game/memory.h), game/give_back.h for the snow
// level's way back (tried again on later frames when refused, after a fault too), image_binding for
// the image's identity and code checks, and the build table's snow numbers.
// Runs on the UI script: the rows' actions, and keep inside the world step.
#include <cstdint>
#include <string>

namespace weather {

// Adds the weather rows to the page, and registers the "More Weather Types" page and its six group
// pages the first time.
void addItems(int page);

// Sets the type at that table index (nothing outside the table) and tells when the game didn't take it.
void setWeather(int typeIndex);
// After the Keep This Weather row changed.
void keepChanged();
// After the Rain row changed.
void rainChanged();
// Starts snow preset p (1 to 5), or ends the snow for any other.
void setSnow(int preset);
// Ends the snow: the snow level, the module, the wind and the weather go back to what they were.
void snowOff();
// Hands the weather, rain, wind and snow back to the game.
void backToGame();
// Lets the game's weather go: nothing chosen, nothing kept, the script's and persistent weather cleared.
void release();
// backToGame when anything of this module is in force.
void resetIfChanged();
// Every frame: puts a replaced timecycle module back and a kept weather back.
void keep(double now);
// Sends the chosen type to the game; fresh: as a new choice, not a put-back.
void apply(bool fresh);
// Stops (true) or restarts the game's own weather updates.
void setFrozen(bool frozen);
// Puts the module of that name in force at the strength, kept from then on.
void setTimecycle(const char* module, float strength);
// Sends the module in force again, fading in over the seconds.
void applyTimecycle(float seconds);
// Ends the module in force.
void clearTimecycle();
// Binds the snow level override of build 1.0.2.1, the first time it is asked; the verdict is kept.
bool bindSnowLevel();
// Writes the snow level override after testing its page now; false when not bound or refused.
bool writeSnowLevel(float level);

// A type's translated name ("-" for 0, "0x%08X" for a hash no type has), with the group for the seasons
// and the mission weathers; logName is the same in English.
std::string displayName(uint32_t hash);
std::string logName(uint32_t hash);
// What the game shows now: the type, or "previous -> next" while it changes.
std::string currentText();

// What the rows and the chosen weather stand at, for the tests.
struct View {
    int chosen = -1;
    bool keepOn = false;
    int rain = 0;
    int wind = 0;
    int snow = 0;
    int activeSnow = 0;
    uint32_t learned = 0;
    uint32_t module = 0;
};
View view();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace weather
