/*
 * Builds the World menu pages from rows that point straight into world::switches(), so a change in
 * the menu is a change in the record world::tick reads. buildPages registers the pages, stores
 * their ids for the links and gives each page the function that fills it. Most rows need nothing
 * more, as tick picks up their value. Rows whose effect must be sent or undone at the moment of
 * the change carry a callback, because tick does nothing for a switch that is off.
 */
#include "world/world_pages.h"

#include <iterator>
#include <string>
#include <vector>

#include "game/natives/world.h"
#include "ui/menu.h"
#include "world/clear_area.h"
#include "world/reveal_map.h"
#include "world/world.h"

namespace {

// The pages the World page links, as buildPages registered them: the UI script's alone.
struct State {
    // -1 stands for a page not registered yet.
    int timeWeather = -1;
    int clear = -1;
    int population = -1;
};
State state;

constexpr const char* kWorldPageId = "world";

// N is taken from the array, so there is one label per entry in the table's order. A list row
// stores the chosen index, and the same index must find the matching value in the table: entry 1
// of kClearRadii is both "50 m" and 50.0.
template <size_t N>
std::vector<std::string> labelsOf(const world::Choice (&choices)[N]) {
    std::vector<std::string> labels;
    for (const world::Choice& choice : choices) labels.emplace_back(choice.label);
    return labels;
}

template <size_t N>
std::vector<std::string> labelsOf(const char* const (&texts)[N]) {
    return std::vector<std::string>(std::begin(texts), std::end(texts));
}

// A page whose rows Remember Options keeps under the World page's id.
int registerPage(const char* title, const char* id, void (*fill)(menu::Menu&)) {
    const int page = menu::newPage(title, id);
    menu::Menu* menu = menu::pageAt(page);
    menu->builder = fill;
    // The subpages have ids of their own, but their rows are kept under "world". The World page
    // itself needs no such line, since that is already its id.
    menu->rememberId = kWorldPageId;
    return page;
}

void buildClearPage(menu::Menu& page) {
    // The record has static storage, so the pointers handed to the rows stay valid after this
    // function returns.
    world::Switches& s = world::switches();
    page.addAction("Clear Area",
                   "Removes the peds and vehicles around you, also the ones you spawned with Quorvane. Keeps you, your "
                   "bodyguards, anyone riding with you and your current and last vehicle. The notification says how "
                   "many went. New ones keep arriving: set the densities to None to keep it empty.",
                   clear_area::clearAreaNow);
    page.addList("Clear Radius", &s.clearRadius, labelsOf(world::kClearRadii),
                 "How far around you Clear Area and Keep Area Clear reach.", {});
    // world::tick casts this index to ClearWhat, so the labels must keep the enum's order: 0
    // Everything, 1 Peds, 2 Vehicles.
    page.addList("Clear What", &s.clearWhat, labelsOf(world::kClearWhatLabels),
                 "Everything: peds, vehicles, and (with Experimental Options on) the game's own area clear for fires, "
                 "projectiles and debris. Peds: people only. Vehicles: vehicles and the people in them.",
                 {});
    // No callback is needed: tick sees the flag on its next run, and switching it off leaves
    // nothing to undo.
    page.addToggle("Keep Area Clear", &s.keepAreaClear,
                   "Clears the area again every 1.5 s while you move (same radius and keeps as Clear Area), silently.",
                   {})
        .markNotRemembered();
    page.addToggle("Spare Story Missions", &s.spareStoryMissions,
                   "Leaves a story mission's own characters and vehicles alone, so Clear Area can't break a mission. "
                   "If Clear Area keeps everything, switch this off (and tell us: RiriVode.log has a 'world: clear' "
                   "line).",
                   {})
        .markExperimental();
}

void buildPopulationPage(menu::Menu& page) {
    world::Switches& s = world::switches();
    // The index is compared with kDensityNone (0) and kDensityNormal (4) in the world step, so
    // adding or moving an entry in kDensities means changing those constants and the clamp there
    // too.
    page.addList("Traffic Density", &s.traffic, labelsOf(world::kDensities),
                 "How many new cars the game creates (moving and parked), held every frame. Cars already there stay: "
                 "use Clear Area. None goes further: no trains or boats, and every second the traffic within 100 m is "
                 "removed (never your cars or anything Quorvane spawned). Above Normal the game may cap it.",
                 {})
        .markExperimental();
    page.addList("Pedestrian Density", &s.peds, labelsOf(world::kDensities),
                 "How many new people the game creates (walking, ambient and scenario), held every frame. People "
                 "already there stay: use Clear Area. None goes further: every second the people within 100 m are "
                 "removed (never people in cars, your bodyguards, story characters or anyone Quorvane spawned). Above "
                 "Normal the game may cap it.",
                 {})
        .markExperimental();
    page.addToggle("Peds Flee From You", &s.pedsFlee, "Every ambient ped runs from you (held every frame).", {})
        .markExperimental();
    // The callback sends the new state at once, inverted: switch on means creation off. It is also
    // what turns creation back on, since tick only repeats the "off" while the switch is on.
    page.addToggle("No Random Police", &s.noRandomPolice,
                   "No ambient police are created (patrols). Police sent after a wanted level still come.",
                   [] { natives::world::setCreateRandomPolice(!world::switches().noRandomPolice); })
        .markExperimental();
}

void buildWorldPage(menu::Menu& page) {
    world::Switches& s = world::switches();
    // Without a registered Time & Weather page (id -1) the row is left out, and the rest of the
    // page is built as usual.
    if (menu::pageAt(state.timeWeather))
        page.addLink("Time & Weather", state.timeWeather,
                     "Slow motion, the time of day, every weather type of the game, rain, wind and snow.", {});
    page.addLink("Clear Area", state.clear,
                 "Remove the peds and vehicles around you, how far and which, or keep the area clear.", {});
    // The callback acts only on the way off. Switching on is left to the next tick, which scans
    // the area; once the flag is false that scan stops, so the listed entities have to be released
    // here.
    page.addToggle("Freeze Traffic & Peds", &s.freeze,
                   "Freezes every ped and vehicle around you (rescanned every second, 80 m). Switching it off "
                   "unfreezes them all. Not your bodyguards or anyone in your vehicle.",
                   [] {
                       if (!world::switches().freeze) world::unfreezeAll();
                   })
        .markNotRemembered();
    // Works like the freeze row: tick starts and renews the riot, and the callback unlocks and
    // calms the listed rioters when the flag has gone false.
    page.addToggle("Riot Mode", &s.riot,
                   "Arms the peds around you and sets them on each other (not your bodyguards). Off: they calm down "
                   "(tasks cleared).",
                   [] {
                       if (!world::switches().riot) world::calmRioters();
                   })
        .markNotRemembered();
    // Riots start afresh after a restart, with whom they may turn on too.
    page.addToggle("Riot Includes You", &s.riotIncludesYou, "Rioters may target you too.", {});
    page.addLink("Traffic & Peds", state.population,
                 "How many cars and people the game creates, peds fleeing from you, no random police.", {});
    // The callback sends the index as the level, from 0 for Normal to 3 for None. It is sent on a
    // change and not held every frame.
    page.addList("Gravity", &s.gravity, labelsOf(world::kGravityLabels),
                 "World gravity level. Turn Everything Off sets it back to Normal.",
                 [] { natives::world::setGravityLevel(world::switches().gravity); })
        .markExperimental();
    page.addAction("Reveal Map",
                   "Clears the fog from the whole pause map, in a few seconds. Press it twice: this can't be undone. "
                   "It's saved with your game, and the game can only bring the fog back for the entire map at once, "
                   "places you explored yourself included.",
                   reveal_map::revealMap);
}

}  // namespace

namespace world_pages {

int buildPages(int timeWeatherPage) {
    // The ids are stored before the World page is registered, so buildWorldPage finds all three
    // links whenever it is called.
    state.timeWeather = timeWeatherPage;
    state.clear = registerPage("Clear Area", "world_clear", buildClearPage);
    state.population = registerPage("Traffic & Peds", "world_population", buildPopulationPage);
    // The page is made here and not through registerPage, because it keeps its rows under its own
    // id.
    const int page = menu::newPage("World", kWorldPageId);
    menu::pageAt(page)->builder = buildWorldPage;
    return page;
}

}  // namespace world_pages
