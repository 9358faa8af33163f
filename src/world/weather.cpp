/*
 * Turns the rows of a menu page into calls on the game's weather natives and remembers what was
 * sent, so it can be put back or undone. The row actions record a choice in one shared state
 * object and send it at once; keep then runs from the frame loop, compares that record with what
 * the game reports, and sends it again on a mismatch. Rain and snow share a single timecycle slot,
 * so starting one ends the other. Undoing has an order: snow ends first, because that may choose a
 * weather again, then the module goes, then the weather itself.
 */
#include "world/weather.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/hash.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/give_back.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/natives.h"
#include "game/natives/clock.h"
#include "ui/menu.h"
#include "world/weather_table.h"

namespace {

namespace clk = natives::clock;
using weather_table::kTypes;

// Both intervals are in seconds, on the clock that util::nowSeconds reads and that keep is given.
constexpr double kKeepEvery = 0.5;
constexpr double kModuleCheckEvery = 2.0;
// Fade times for the module: short when an interrupted one returns, longer when it is newly
// chosen.
constexpr float kPutBackSeconds = 0.5f;
constexpr float kFreshModuleSeconds = 1.0f;
// The same value as the "Weather Decides" row of kWind, here sent for rain as well.
constexpr float kHandBack = -1.0f;
// Equal to the level in the Off row of kSnow.
constexpr float kNoSnowLevel = -0.01f;
// The first put-backs are logged, then every hundredth, so a mission that fights us can't flood the log.
constexpr int kModuleLogFirst = 10;
// With kLogEvery this logs put-backs 1 to 20, then 100, 200 and so on.
constexpr int kKeepLogFirst = 20;
constexpr int kLogEvery = 100;

// What the rows and the weather choice keep between frames: the UI script's alone.
struct State {
    // The table indices of the main list, and the Weather row's position in it.
    std::vector<int> mainList;
    int weatherRow = 0;
    // Index into kTypes, or -1 while nothing is chosen; most functions here test it for "is a
    // weather ours".
    int chosen = -1;
    // The hash of the chosen row's id, which apply sends; it has to be set before apply runs.
    uint32_t target = 0;
    uint32_t learned = 0;     // the hash the game settled on for the choice
    uint32_t beforeFirst = 0; // the type the game had before the first choice
    bool keepOn = false;
    // Earliest time of the next weather comparison; setWeather moves it on, so a new choice gets
    // half a second to settle.
    double nextKeep = 0;
    int keepCount = 0;
    // The rain, wind and snow rows are indices into kRain, kWind and kSnow, and 0 means nothing of
    // ours in all three.
    int rainRow = 0;
    int windRow = 0;
    int snowRow = 0;
    // The preset really in force. The menu holds the address of snowRow, so that field can already
    // show a new pick while this one still tells what has to be ended.
    int activeSnow = 0;
    // The choice to return to when the snow ends; -1 when no weather was chosen before it.
    int beforeSnow = -1;
    // The timecycle module in force (rain and snow share it).
    uint32_t module = 0;
    // Stored beside the module because every put-back has to send the strength again.
    float strength = 1.0f;
    // The index the game reported right after our module was set. Another index later means that
    // something replaced it.
    int32_t ourIndex = -1;
    double nextModuleCheck = 0;
    int putBacks = 0;
    image_binding::Binding snowLevel{"snow level"};
    // Filled in only when decideSnowLevel has passed all its checks, so it must not be used before
    // bindSnowLevel returns true.
    uint64_t snowLevelAddress = 0;
    // The level this module wrote last and hasn't given back yet (its bits).
    bool snowLevelWritten = false;
    // Kept as raw bits, since the give-back works on a 32-bit word and not on a float.
    uint32_t writtenLevel = 0;
    // The pages addItems registers once.
    int moreTypesPage = -1;
    // Slot 0, the main list, never gets a page. A further group needs its own -1 here, as a
    // missing initialiser would become 0.
    int groupPages[weather_table::kGroupCount] = {-1, -1, -1, -1, -1, -1, -1};
};
// The menu rows keep pointers into this object, so it has static lifetime and resetState assigns
// to it in place.
State state;
// Runs during static initialisation for its side effect alone. It must stay below state, because
// objects in one source file are initialised from top to bottom.
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.snowLevel);

// Built on first use by filtering kTypes for group 0. Row positions go through this list, so the
// main types needn't stand first in the table.
const std::vector<int>& mainList() {
    if (state.mainList.empty())
        for (int i = 0; i < weather_table::kTypeCount; ++i)
            if (kTypes[i].group == 0) state.mainList.push_back(i);
    return state.mainList;
}

// Seasonal and mission labels repeat those of the main list, so the group is added: am_rain_su
// gives "Rain (Summer)", while am_rain and the classic rain both give plain "Rain".
std::string nameOf(uint32_t hash, bool translated) {
    if (!hash) return "-";
    const int index = weather_table::indexOfHash(hash);
    if (index < 0) return util::formatPlain("0x%08X", static_cast<unsigned>(hash));
    const weather_table::WeatherType& type = kTypes[index];
    std::string name = translated ? i18n::translate(type.label) : type.label;
    if (type.group >= 2) {
        const char* group = weather_table::groupName(type.group);
        name += " (" + (translated ? i18n::translate(group) : std::string(group)) + ")";
    }
    return name;
}

bool hasForcedWeather() { return natives::hasNative(clk::kGetForcedWeather); }
// Reads 0, as if nothing were persistent, when the native is absent; release then skips its
// persistent steps.
uint32_t persistentWeather() { return hasForcedWeather() ? clk::forcedWeather().persistent : 0; }

// Copies the bytes, because reading a float through an integer pointer would be undefined
// behaviour.
uint32_t bitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void sendWind(int row) {
    state.windRow = row;
    clk::setWindSpeed(weather_table::kWind[row].speed);
}

// ---- the snow level ----------------------------------------------------------------------------

const engine::WeatherNumbers& numbers() { return engine::build1021().weather; }

// Serves the log lines only. 0 stands for a failed query or a page that isn't committed, where
// Protect has no meaning.
DWORD protectionOf(uint64_t address) {
    MEMORY_BASIC_INFORMATION info;
    if (!VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) || info.State != MEM_COMMIT)
        return 0;
    return info.Protect;
}

// The checks run from cheap to specific: image identity, build, code bytes, then the page. The
// float's offset means something only in the one build, so nothing is computed from it until the
// first three have passed.
bool decideSnowLevel(uint64_t base, std::string*) {
    engine::ImageNumbers seen;
    if (!base || !image_binding::readIdentity(base, &seen)) return false;
    if (!image_binding::isKnownBuild(seen)) {
        util::log("weather: snow level off: game build %u isn't 1.0.2.1", static_cast<unsigned>(seen.timeDateStamp));
        return false;
    }
    if (!image_binding::allMatch(base, numbers().snowChecks.list, numbers().snowChecks.count)) {
        util::log("weather: snow level off: the snow code isn't where 1.0.2.1 has it");
        return false;
    }
    const uint64_t address = base + numbers().snowLevelFloat;
    if (!memory::isWritableRange(address, sizeof(float))) {
        util::log("weather: snow level off: its value isn't writable (protect 0x%X)",
                  static_cast<unsigned>(protectionOf(address)));
        return false;
    }
    float now = 0;
    if (!memory::readValue(address, &now)) return false;
    util::log("weather: snow level ready (override now %.2f)", now);
    // Stored last, so a refused binding leaves the address at 0.
    state.snowLevelAddress = address;
    return true;
}

// The level this module wrote goes back to "none", whatever became of the binding since: a fault
// that switched it off leaves what was written before it to be given back all the same.
void giveBackSnowLevel() {
    if (!state.snowLevelWritten) return;
    // Cleared before the attempt: a refused give-back is retried by give_back, and a second call
    // here must not start another.
    state.snowLevelWritten = false;
    auto* const address = reinterpret_cast<uint32_t*>(state.snowLevelAddress);
    if (give_back::giveBack(give_back::word("weather", "the snow level", address, bitsOf(kNoSnowLevel),
                                            state.writtenLevel)) == give_back::Result::Given)
        util::log("weather: snow level %.2f (game snow level %.2f)", kNoSnowLevel, clk::snowLevel());
}

// ---- the group pages ---------------------------------------------------------------------------

void buildGroupPage(menu::Menu& page, uint64_t group) {
    const std::string groupName = i18n::translate(weather_table::groupName(group));
    for (int i = 0; i < weather_table::kTypeCount; ++i) {
        // The table is scanned whole, so a group's rows need not be adjacent, and they appear in
        // table order.
        if (kTypes[i].group != group) continue;
        page.addAction(kTypes[i].label, util::format("%s weather (%s).", groupName.c_str(), kTypes[i].id),
                       [i] { weather::setWeather(i); })
            .setValueGetter([i] { return state.chosen == i ? i18n::translate("On") : std::string(); });
    }
}

void registerTypePages() {
    // Pages are registered once, however often addItems runs; the page number doubles as the
    // "already done" mark.
    if (state.moreTypesPage >= 0) return;
    state.moreTypesPage = menu::newPage("More Weather Types", nullptr);
    for (uint64_t group = 1; group < weather_table::kGroupCount; ++group) {
        state.groupPages[group] = menu::newPage(weather_table::groupName(group), nullptr);
        // The group is captured by value because the builder runs long after this loop has ended.
        menu::pageAt(state.groupPages[group])->builder = [group](menu::Menu& page) { buildGroupPage(page, group); };
    }
    menu::pageAt(state.moreTypesPage)->builder = [](menu::Menu& page) {
        for (uint64_t group = 1; group < weather_table::kGroupCount; ++group)
            page.addLink(weather_table::groupName(group), state.groupPages[group],
                         weather_table::groupDescription(group), {});
    };
}

// N is deduced from the array, so it accepts any table whose entries have a label. Labels keep the
// table's order, which lets a row's value serve directly as the table index.
template <typename Entry, int N>
std::vector<std::string> labelsOf(const Entry (&entries)[N]) {
    std::vector<std::string> labels;
    for (const Entry& entry : entries) labels.push_back(entry.label);
    return labels;
}

}  // namespace

namespace weather {

void addItems(int page) {
    registerTypePages();
    menu::Menu* menu = menu::pageAt(page);
    if (!menu) return;
    // Emptied so that mainList rebuilds it for the labels below.
    state.mainList.clear();
    std::vector<std::string> labels;
    for (int index : mainList()) labels.push_back(kTypes[index].label);
    menu->addList("Weather", &state.weatherRow, labels,
                  "Sets the weather at once, clouds and all, and it stays: the weather cycle waits.",
                  [] { setWeather(mainList()[static_cast<size_t>(state.weatherRow)]); })
        .markQuietRestore();
    menu->addLink("More Weather Types", state.moreTypesPage,
                  "Every other weather type of the game: classic, seasonal and mission weathers.", {});
    menu->addToggle("Keep This Weather", &state.keepOn,
                    "Also stops the game's weather updates, and puts the weather back at once if a mission or "
                    "script changes it.",
                    keepChanged);
    menu->addList("Rain", &state.rainRow, labelsOf(weather_table::kRain),
                  "Rain on top of any weather, through the game's own rain modules. Weather Decides hands it "
                  "back. Rain and Snow take turns.",
                  rainChanged)
        .markExperimental();
    menu->addList("Wind", &state.windRow, labelsOf(weather_table::kWind),
                  "Wind speed: trees, flags, waves. Weather Decides hands it back.",
                  [] { clk::setWindSpeed(weather_table::kWind[state.windRow].speed); });
    menu->addList("Snow", &state.snowRow, labelsOf(weather_table::kSnow),
                  "GTA VI has no falling snow of its own: this is its hail effect (white flakes falling) on a "
                  "rainy sky, with the game's snow level for snow on cars and specks on the grass. Off goes back "
                  "to the weather before.",
                  [] {
                      if (state.snowRow == 0)
                          snowOff();
                      else
                          setSnow(state.snowRow);
                  })
        .markExperimental();
    menu->addAction("Snow Day", "Heavy snow, straight away.", [] { setSnow(weather_table::kSnowHeavy); })
        .markExperimental();
    menu->addAction("Lightning Strike", "A lightning flash and thunder, now.", clk::forceLightning);
    menu->addAction("Back to Normal Weather", "Hands the weather, rain, wind and snow back to the game.", backToGame);
    menu->addInfo("Current Weather", "What the game shows now (previous -> next while it changes).", currentText);
}

// Records the choice, sends it, then reads the game back to see what became of it. The outcome
// decides the log suffix and whether the player is told.
void setWeather(int typeIndex) {
    if (typeIndex < 0 || typeIndex >= weather_table::kTypeCount) return;
    // Read before sending, since only a comparison with the old type can tell a refusal from a
    // remap.
    const uint32_t nextBefore = clk::nextWeather();
    // Only the first choice stores this; later ones would record our own weather as the game's.
    if (state.chosen < 0) state.beforeFirst = nextBefore;
    state.chosen = typeIndex;
    state.target = weather_table::hashOf(typeIndex);
    state.learned = 0;
    state.keepCount = 0;
    apply(true);
    if (state.keepOn) setFrozen(true);

    const uint32_t previous = clk::previousWeather();
    const uint32_t next = clk::nextWeather();
    // Equal and non-zero ends mean that no change is under way, so this is the type the game made
    // of the choice. Otherwise keep learns it on a later check.
    if (previous == next && next) state.learned = next;
    // Suppose the game had A and T was sent. Reading A -> A afterwards counts as not taken, while
    // B -> B or A -> B counts as remapped.
    const bool notTaken = next != state.target && previous == next && next == nextBefore;
    const weather_table::WeatherType& type = kTypes[typeIndex];
    const char* suffix = next == state.target ? "" : notTaken ? " (NOT TAKEN: not a loaded weather type)" : " (remapped)";
    util::log("weather: %s (%s 0x%08X): game now 0x%08X -> 0x%08X%s", type.label, type.id,
              static_cast<unsigned>(state.target), static_cast<unsigned>(previous), static_cast<unsigned>(next), suffix);
    if (notTaken) util::notify("%s isn't a weather this game has loaded", displayName(state.target).c_str());

    const std::vector<int>& list = mainList();
    // Moves the Weather row to a type chosen elsewhere, such as by a snow preset. A type outside
    // the main list leaves the row where it was.
    for (size_t at = 0; at < list.size(); ++at)
        if (list[at] == typeIndex) state.weatherRow = static_cast<int>(at);
    state.nextKeep = util::nowSeconds() + kKeepEvery;
    // Sends the rain or snow module again after the weather change, so it stays on top of the new
    // type.
    if (state.module) applyTimecycle(kPutBackSeconds);
}

void apply(bool fresh) {
    if (natives::hasNative(clk::kSetWeatherType)) clk::setWeatherType(state.target, 1, 1, 0, 0, fresh ? 2 : 0, 0);
}

void setFrozen(bool frozen) {
    if (natives::hasNative(clk::kSetWeatherTypeFrozen)) clk::setWeatherTypeFrozen(frozen);
}

// Switching on with nothing chosen adopts the type the Weather row points at, since there would be
// nothing to keep. Switching off only unfreezes; the choice itself stays.
void keepChanged() {
    setFrozen(state.keepOn);
    if (state.keepOn && state.chosen < 0) setWeather(mainList()[static_cast<size_t>(state.weatherRow)]);
}

// Two independent checks: the module is watched even with Keep This Weather off, the weather only
// with it on.
void keep(double now) {
    if (state.module && now >= state.nextModuleCheck) {
        state.nextModuleCheck = now + kModuleCheckEvery;
        const int32_t found = clk::timecycleModifierIndex();
        // Compared by index, which applyTimecycle refreshes, so one replacement causes one
        // put-back.
        if (found != state.ourIndex) {
            applyTimecycle(kPutBackSeconds);
            ++state.putBacks;
            if (state.putBacks <= kModuleLogFirst || state.putBacks % kLogEvery == 0)
                util::log("weather: timecycle module 0x%08X put back (was index %d, now %d)",
                          static_cast<unsigned>(state.module), found, state.ourIndex);
        }
    }
    if (state.chosen < 0 || !state.keepOn || now < state.nextKeep) return;
    state.nextKeep = now + kKeepEvery;
    const uint32_t previous = clk::previousWeather();
    const uint32_t next = clk::nextWeather();
    // The first steady type seen after a choice is taken as the game's answer to it. Without this
    // a remapped type would differ from target forever and be sent again every half second.
    if (!state.learned && previous == next && next) state.learned = next;
    const uint32_t expected = state.learned ? state.learned : state.target;
    // Both ends must match, so a change that has only begun is caught too.
    if (previous == expected && next == expected) return;
    apply(false);
    setFrozen(true);
    ++state.keepCount;
    if (state.keepCount <= kKeepLogFirst || state.keepCount % kLogEvery == 0)
        util::log("weather: kept %s: the game had 0x%08X -> 0x%08X, put back (%d)", kTypes[state.chosen].label,
                  static_cast<unsigned>(previous), static_cast<unsigned>(next), state.keepCount);
}

// The record is cleared first, so keep has nothing left to put back.
void release() {
    state.keepOn = false;
    state.chosen = -1;
    state.target = 0;
    state.learned = 0;
    setFrozen(false);
    clk::clearScriptWeather();
    const uint32_t next = clk::nextWeather();
    // Tries the type from before our first choice, then the current next one, and stops as soon as
    // nothing persistent is reported. A zero hash is skipped.
    for (const uint32_t type : {state.beforeFirst, next}) {
        if (!persistentWeather()) break;
        if (type) clk::setWeatherType(type, 1, 0, 0, 0, 0, 0);
    }
    // Reached with a persistent type still set: it is cleared outright and the game's next type is
    // sent once more.
    if (persistentWeather()) {
        clk::clearPersistentWeather();
        clk::setWeatherType(clk::nextWeather(), 1, 0, 0, 0, 0, 0);
    }
    // Cleared only now because the loop above needed it.
    state.beforeFirst = 0;
}

void backToGame() {
    // Has to come before release: ending the snow can call setWeather with the earlier choice,
    // which release then drops.
    if (state.activeSnow) snowOff();
    clearTimecycle();
    release();
    state.rainRow = 0;
    state.windRow = 0;
    clk::setRainLevel(kHandBack);
    clk::setWindSpeed(kHandBack);
    util::log("weather: back to the game's (persistent now 0x%08X, next 0x%08X)",
              static_cast<unsigned>(persistentWeather()), static_cast<unsigned>(clk::nextWeather()));
}

void resetIfChanged() {
    // The Weather row isn't tested, as its position alone changes nothing in the game.
    if (state.chosen >= 0 || state.keepOn || state.rainRow || state.windRow || state.activeSnow || state.module)
        backToGame();
}

void setTimecycle(const char* module, float strength) {
    state.module = util::joaat(module);
    state.strength = strength;
    state.putBacks = 0;
    applyTimecycle(kFreshModuleSeconds);
    // Delays the next check by two seconds from now, whatever the previous module had scheduled.
    state.nextModuleCheck = util::nowSeconds() + kModuleCheckEvery;
    util::log("weather: timecycle module %s (0x%08X) at %.2f, index %d", module, static_cast<unsigned>(state.module),
              strength, state.ourIndex);
}

void applyTimecycle(float seconds) {
    if (!state.module || !natives::hasNative(clk::kSetTimecycleModule)) return;
    clk::setTimecycleModule(state.module, seconds);
    clk::setTimecycleStrength(state.strength);
    // Must be read after the module is set, or keep would compare with a stale index.
    state.ourIndex = clk::timecycleModifierIndex();
}

void clearTimecycle() {
    // Removes the modifier only while the index is still ours, so one set by a mission or script
    // is left alone.
    if (state.module && clk::timecycleModifierIndex() == state.ourIndex) clk::clearTimecycleModifier();
    state.module = 0;
    state.ourIndex = -1;
}

void rainChanged() {
    // The snow's module occupies the same slot, and snowOff would clear a rain module set before
    // it.
    if (state.activeSnow) snowOff();
    const char* module = weather_table::kRain[state.rainRow].module;
    // "None" has a module of its own and is kept in force like the others; only "Weather Decides"
    // has a null one.
    if (module)
        setTimecycle(module, 1.0f);
    else
        clearTimecycle();
}

void setSnow(int preset) {
    if (preset < 1 || preset >= weather_table::kSnowCount) {
        snowOff();
        return;
    }
    // Remembered when snow starts, not when presets change: from Clear to Light to Heavy, it still
    // holds Clear.
    if (!state.activeSnow) state.beforeSnow = state.chosen;
    state.rainRow = 0;
    state.snowRow = preset;
    state.activeSnow = preset;
    const weather_table::SnowPreset& snow = weather_table::kSnow[preset];
    const int type = weather_table::indexOfId(snow.weatherId);
    // Flurries and Light share am_drizzle, so moving between them doesn't send the weather again.
    if (type != state.chosen) setWeather(type);
    setTimecycle(weather_table::kHailModule, snow.hailStrength);
    // A page refused at the time of the write says so itself; this line is for a build without the float.
    if (!writeSnowLevel(snow.snowLevel) && state.snowLevel.state != image_binding::State::Bound)
        util::log("weather: snow without the snow level (not 1.0.2.1)");
    if (snow.wind >= 0) {
        state.windRow = weather_table::kWindGale;
        clk::setWindSpeed(snow.wind);
    } else if (state.windRow == weather_table::kWindGale) {
        sendWind(0);
    }
}

void snowOff() {
    state.snowRow = 0;
    if (!state.activeSnow) return;
    state.activeSnow = 0;
    giveBackSnowLevel();
    // Before setWeather below, which would otherwise send the hail module again.
    clearTimecycle();
    if (state.windRow != 0) sendWind(0);
    if (state.beforeSnow >= 0)
        setWeather(state.beforeSnow);
    else
        release();
    state.beforeSnow = -1;
}

bool bindSnowLevel() { return image_binding::bind(state.snowLevel, decideSnowLevel); }

bool writeSnowLevel(float level) {
    // Binding is attempted here on demand, so callers needn't bind first.
    if (!bindSnowLevel()) return false;
    // The game may have re-protected the page since the binding tested it: test it again now, and
    // store inside the fault guard all the same, since a game thread can take it away in between.
    if (!memory::isWritableRange(state.snowLevelAddress, sizeof(float))) {
        util::log("weather: snow level %.2f not written: its page isn't writable now (protect 0x%X)", level,
                  static_cast<unsigned>(protectionOf(state.snowLevelAddress)));
        return false;
    }
    const uint32_t bits = bitsOf(level);
    auto* const address = reinterpret_cast<uint32_t*>(state.snowLevelAddress);
    if (!memory::writeU32Guarded(address, bits)) {
        // After a fault the binding is off and later writes stop at bindSnowLevel.
        // snowLevelWritten isn't touched, so an earlier level can still be given back.
        image_binding::switchOff(state.snowLevel, image_binding::kSwitchedOff);
        util::log("weather: writing the snow level faulted; it is left alone for this session");
        util::notify("Snow level switched off after a fault this session (RiriVode.log)");
        return false;
    }
    // Written again, the level is this module's once more: an earlier give-back still waiting is moot.
    uint32_t none = 0;
    give_back::reclaim(address, &none);
    // Set only after the store succeeded, so giveBackSnowLevel never acts on a level that wasn't
    // written.
    state.snowLevelWritten = true;
    state.writtenLevel = bits;
    util::log("weather: snow level %.2f (game snow level %.2f)", level, clk::snowLevel());
    return true;
}

std::string displayName(uint32_t hash) { return nameOf(hash, true); }

std::string logName(uint32_t hash) { return nameOf(hash, false); }

std::string currentText() {
    const uint32_t previous = clk::previousWeather();
    const uint32_t next = clk::nextWeather();
    if (previous == next) return displayName(previous);
    return displayName(previous) + " -> " + displayName(next);
}

View view() {
    View out;
    out.chosen = state.chosen;
    out.keepOn = state.keepOn;
    out.rain = state.rainRow;
    out.wind = state.windRow;
    out.snow = state.snowRow;
    out.activeSnow = state.activeSnow;
    out.learned = state.learned;
    out.module = state.module;
    return out;
}

// Touches the record alone: nothing is sent to the game or given back, and the page numbers return
// to -1, so the next addItems registers pages again.
void resetState() { state = State{}; }

}  // namespace weather
