/*
 * Builds the Settings page and the pages under it, and holds the actions that their rows run. The
 * pages are made once by buildPages; Diagnostics alone gets a builder, which fills it from the
 * state of the game and the plug-in when it runs. Most switches and numbers edit the global
 * settings record in place through pointers, and their on-change actions hand the record to
 * settings::save; the update check and Remember Options edit a flag that their own module owns.
 * The settings must be loaded before buildPages, because texts are translated and the language
 * choice is looked up while the rows are added. A small static State backs the Language row and
 * the two count texts.
 */
#include "app/settings_pages.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "app/features.h"
#include "app/hotkey_settings.h"
#include "app/remember.h"
#include "app/settings.h"
#include "builds/build_table.h"
#include "core/events.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/instance.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "core/updates.h"
#include "game/carry.h"
#include "game/give_back.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/camera.h"
#include "game/natives/character.h"
#include "game/natives/clock.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/natives/player.h"
#include "game/natives/streaming.h"
#include "game/natives/task.h"
#include "game/natives/vehicle.h"
#include "game/natives/weapon.h"
#include "game/natives/world.h"
#include "game/nearby.h"
#include "travel/bookmarks.h"
#include "travel/locations.h"
#include "travel/teleport.h"
#include "ui/badges.h"
#include "ui/keybinds.h"
#include "ui/navigation.h"
#include "ui/theme.h"

namespace {

// Shared by the rows below that call setNewIn, so raising it moves them all to the new version
// together. A row that is no longer news then has to lose its setNewIn call.
constexpr const char* kNewIn = "0.11.0";

// A count shown as a row's value: the row is drawn every frame, the count changes seldom.
struct CountText {
    // Tells "never formatted" from a real count of 0. Without it a fresh CountText (count 0, text
    // empty) asked for 0 would look up to date and give an empty text instead of "0".
    bool made = false;
    int count = 0;
    std::string text;
};

// The Language row's choice and the counts' texts, the UI script's alone.
struct State {
    // Place of the chosen language in i18n::languageNames(). The Language row edits it through a
    // pointer, so it has to outlive the page; the record itself holds the language's code, which
    // applyLanguage derives from this place.
    int languageIndex = 0;
    CountText remembered;
    CountText newTags;
};
State state;

// The count as the row shows it, formatted again only when it changed.
const std::string& countText(CountText& kept, int count) {
    // With 12 kept, a call with 12 returns the kept text untouched, and a call with 13 formats
    // once and keeps "13". The reference points into the kept object, so its text changes with the
    // next different count; the value getters below return a copy of it.
    if (!kept.made || kept.count != count) {
        kept.made = true;
        kept.count = count;
        kept.text = util::formatPlain("%d", count);
    }
    return kept.text;
}

namespace n = natives;
// The rows of the Diagnostics page, in the order shown. A hash of 0 marks an entry with no native
// to look up, such as RiriVode's own spawnVehicle; it is reported as bound without asking. Area
// and native stay in English here, since both also make up the row's key.
constexpr settings_pages::NativeCheck kNativeChecks[] = {
    {"Spawner", "spawnVehicle (RiriVode)", 0},
    {"Spawner", "IS_MODEL_A_VEHICLE", n::streaming::kIsModelAVehicle},
    {"Spawner", "SET_PED_INTO_VEHICLE", n::ped::kSetPedIntoVehicle},
    {"Spawner", "DELETE_VEHICLE", n::vehicle::kDeleteVehicle},
    {"Vehicle", "SET_VEHICLE_FIXED", n::vehicle::kSetVehicleFixed},
    {"Vehicle", "SET_VEHICLE_CHEAT_POWER_INCREASE", n::vehicle::kSetVehicleCheatPowerIncrease},
    {"Vehicle", "MODIFY_VEHICLE_TOP_SPEED", n::vehicle::kModifyVehicleTopSpeed},
    {"Vehicle", "GET_ENTITY_SPEED (speedometer)", n::entity::kGetEntitySpeed},
    {"Model", "SET_PLAYER_MODEL", n::player::kSetPlayerModel},
    {"Model", "IS_MODEL_A_PED", n::streaming::kIsModelAPed},
    {"Story", "_CREATE_PERSISTENT_CHARACTER", n::character::kCreatePersistentCharacter},
    {"NPC", "GET_PED_NEARBY_PEDS", n::ped::kGetPedNearbyPeds},
    {"NPC", "GET_CLOSEST_PED", n::ped::kGetClosestPed},
    {"NPC", "GET_SCREEN_COORD_FROM_WORLD_COORD", n::camera::kGetScreenCoordFromWorldCoord},
    {"NPC", "TASK_COMBAT_PED", n::task::kTaskCombatPed},
    {"NPC", "TASK_FLEE_PED", n::task::kTaskFleePed},
    {"NPC", "_GIVE_WEAPON_COLLECTION_TO_PED", n::weapon::kGiveWeaponCollectionToPed},
    {"Weapons", "VI_GIVE_ITEM_TO_PED_ASYNC", n::weapon::kViGiveItemToPedAsync},
    {"Weapons", "IS_PED_CARRYING_WEAPON (loadouts)", n::weapon::kIsPedCarryingWeapon},
    {"Weapons", "_REMOVE_PED_WEAPONS_OF_TYPE (loadouts)", n::weapon::kRemovePedWeaponsOfType},
    {"Freecam", "CREATE_CAMERA", n::camera::kCreateCamera},
    {"Freecam", "RENDER_SCRIPT_CAMS", n::camera::kRenderScriptCams},
    {"World", "SET_TIME_SCALE", n::clock::kSetTimeScale},
    {"World", "SET_WEATHER_TYPE", n::clock::kSetWeatherType},
    {"World", "_SET_WEATHER_TYPE_FROZEN (Keep This Weather)", n::clock::kSetWeatherTypeFrozen},
    {"World", "_GET_FORCED_WEATHER", n::clock::kGetForcedWeather},
    {"World", "CLEAR_AREA", n::world::kClearArea},
};

// The credits: what each part of the plug-in stands on and who made it.
struct Credit {
    // Plain pointers to string literals, so the table costs no allocation and the texts last as
    // long as the program.
    const char* label;
    const char* description;
};

// The About page lists these in this order, between its version rows and Offline Only.
constexpr Credit kCredits[] = {
    {"Menu", "Pages, rows, navigation and drawing: the Quorvane developers."},
    {"Themes", "The six built-in themes and the theme file format: the Quorvane developers."},
    {"Heading Font", "Letters drawn from DejaVu Sans Condensed Bold (Bitstream Vera licence; DejaVu changes public "
                     "domain)."},
    {"Holiday Decorations", "Snow, string lights, holly and icicles: the Quorvane developers."},
    {"Overlay", "The menu's own window above the game and its capture hiding: the Quorvane developers."},
    {"Hotkeys", "Keys and pad combos for every slot: the Quorvane developers."},
    {"Key Bindings", "Any key or combo for any row: the Quorvane developers."},
    {"Pads", "Xbox, PlayStation and Switch Pro pads: the Quorvane developers."},
    {"Emulator Layers", "Working beside the PC emulator layers the game runs under: the Quorvane developers."},
    {"Translations", "The menu in eight languages: the Quorvane developers and the translators of each language "
                     "file."},
    {"Remember Options", "Your options back at the next start: the Quorvane developers."},
    {"Release Check", "Asking which release is the latest: the Quorvane developers."},
    {"One Copy Check", "One copy of Quorvane per game: the Quorvane developers."},
    {"Natives", "Game calls by hash, through the RiriVode SDK: the RiriVode authors and the Quorvane developers."},
    {"Spawning", "Creating peds and vehicles through the game's own script tasks: the Quorvane developers."},
    {"Model Catalogs", "The vehicle and ped lists: the Quorvane developers."},
    {"Story Characters", "Becoming anyone and coming back as Jason or Lucia: the Quorvane developers."},
    {"Looks", "Reading and dressing a ped's look: the Quorvane developers."},
    {"Player", "God mode, health, the wanted level and the player's locks: the Quorvane developers."},
    {"Run Speed and Super Jump", "The movement controllers: the Quorvane developers."},
    {"Weapons", "Every weapon by name and the gun modes: the Quorvane developers."},
    {"Loadouts", "Saved sets of weapons: the Quorvane developers."},
    {"Vehicle", "Repair, flip, performance and grip: the Quorvane developers."},
    {"Vehicle Modifications", "Paint, presets, the siren and nitrous: the Quorvane developers."},
    {"Auto Drive", "Driving you to the waypoint: the Quorvane developers."},
    {"Teleport", "The waypoint, Undo Last Teleport and coordinates: the Quorvane developers."},
    {"Locations", "Named places and your saved locations: the Quorvane developers."},
    {"Vehicle Spawner", "Every vehicle by category: the Quorvane developers."},
    {"Ped Spawner", "Any ped in front of you: the Quorvane developers."},
    {"Bodyguards", "Guards that follow and fight for you: the Quorvane developers."},
    {"World", "Time, weather, traffic and gravity: the Quorvane developers."},
    {"NPC Inspector", "Director mode for the peds around you: the Quorvane developers."},
    {"Visuals", "ESP, markers, the crosshair, blips, the radar and the info panel: the Quorvane developers."},
    {"Freecam", "Ghost Observer and the detached camera: the Quorvane developers."},
    {"Noclip", "Flying through the world: the Quorvane developers."},
    {"Addon API", "Pages, themes and events for other plugins: the Quorvane developers."},
    {"RiriVode", "The script hook Quorvane runs in, its natives, drawing and input: the RiriVode authors."},
};
// Adding or dropping a credit stops the build until this number is changed with it, so a row can't
// vanish from the table unnoticed.
static_assert(std::size(kCredits) == 37, "the About page holds 37 credit rows");

std::string versionText() { return util::formatPlain("v%s", runtime::kVersion); }

// A number of the record on its row, moving within the range settings.ini is clamped to; saved at each change.
void addNumberRow(menu::Menu& page, const char* label, float globals::Globals::*field, float step, const char* format,
                  const char* description) {
    // The range is looked up by the member pointer in the table that settings.ini is loaded with,
    // so a row can't reach a value that the next load would clamp. A field without a Number entry
    // there gives {0, 0}, which leaves the row no room to move: add the table entry before the
    // row.
    const settings::NumberRange range = settings::numberRange(field);
    // The member pointer becomes the address of the field in the one live record. A value written
    // elsewhere, as Reset UI does, is therefore what the row reads next, with no copy to bring up
    // to date.
    page.addFloat(label, &(globals::globals().*field), range.low, range.high, step, format, description,
                  [] { settings::save(); });
}

// The rows keep addresses inside the global record, not copies, so the record must stay where it
// is for as long as the page exists.
void addAppearanceRows(menu::Menu& page) {
    globals::Globals& g = globals::globals();
    // Captures nothing, so the copies handed to the rows stay valid after this function has
    // returned.
    const auto save = [] { settings::save(); };
    // From 0 to 0.75 in steps of 0.005 makes 150 steps across the range; three decimals are needed
    // to show a single one.
    addNumberRow(page, "Position X", &globals::Globals::menuX, 0.005f, "%.3f",
                 "Horizontal position (0 = left edge). Saved automatically.");
    addNumberRow(page, "Position Y", &globals::Globals::menuY, 0.005f, "%.3f", "Vertical position (0 = top edge).");
    addNumberRow(page, "Menu Width", &globals::Globals::menuWidth, 0.005f, "%.3f",
                 "Width as a fraction of the screen.");
    // The row edits the theme's place in the list, but a save writes the theme's id beside it. If
    // a custom theme was saved at place 7 and a new file moves it to 8, the load first takes 7,
    // then finds the id and settles on 8.
    page.addList("Accent Color", &g.accent, theme::themeNames(),
                 "Neon accent for the selection bar, sliders and gradients. Christmas (Limited) adds a holiday banner "
                 "(falling snow, string lights, holly and icicles) and a candy-cane title bar. Custom themes: drop a "
                 ".ini file in Quorvane\\themes and it's listed here (see themes\\README.txt). A theme file you're "
                 "editing is re-read as soon as you save it.",
                 save);
    page.addAction("Reload Themes", "Re-scan Quorvane\\themes for theme files (also done every time the menu opens).",
                   [] {
                       // The count comes from this very scan, so the message tells what is in the
                       // folder now, not what was found at start-up.
                       const int count = theme::scanThemes();
                       util::notify("%d custom theme%s found", count, i18n::pluralSuffix(count));
                   });
    page.addToggle("Show Logo Banner", &g.showLogo,
                   "The Quorvane banner (Quorvane\\banner.png) in the header, or the drawn wordmark.", save);
    page.addToggle("Snow", &g.snow,
                   "The banner's snow, twinkling lights and stars on the Christmas theme (falling snow on custom themes "
                   "with snow=1). Off: nothing moves (the lights stay lit), so the menu is completely still while you "
                   "aren't moving through it.",
                   save);
    page.addToggle("Footer Key Hints", &g.showHints, "Show the controls under the menu.", save);
    page.addToggle("Pricedown Headings", &g.pricedownHeadings,
                   "Page titles in the GTA Pricedown font. Off: the overlay's Segoe UI.", save);
    // From -0.3 to 0.3 in steps of 0.02 makes 30 steps. The + in the format shows the direction:
    // one step up from zero reads "+0.02", one step down "-0.02".
    addNumberRow(page, "Text Vertical Nudge", &globals::Globals::textNudge, 0.02f, "%+.2f",
                 "Raise or lower text inside its rows if it sits off-centre on your setup.");
    page.addAction("Reset UI", "Default position, size and colours.", settings_pages::resetMenuUi);
}

void addAdvancedRows(menu::Menu& page, int diagnostics) {
    // Read once while the page is built, and joined between separately translated pieces because
    // the name itself is not translated. The descriptions keep the name and the language of that
    // moment.
    const std::string server = updates::releaseServerName();
    // This switch lives in the updates module and not in the record, so Reset UI leaves it as it
    // is. settings::save still writes it, through its own kind of key.
    page.addToggle("Check for Updates", updates::enabledFlag(),
                   i18n::translate("A few seconds after the game starts, Quorvane asks") + " " + server +
                       i18n::translate(" (or GitHub) for the latest release: up to date, the version in the banner "
                                       "turns green; an update is out, it turns red and a notification says which. "
                                       "Only the release's version number is read; nothing is downloaded or sent."),
                   [] {
                       // Saved for both directions, while the check runs only when the switch was
                       // just turned on: the player then gets an answer without waiting for the
                       // next start.
                       settings::save();
                       if (*updates::enabledFlag()) updates::recheck();
                   })
        .setNewIn(kNewIn);
    page.addAction("Latest Release",
                   i18n::translate("The latest release, as") + " " + server + " " +
                       i18n::translate("or GitHub said at this start. Press to check again."),
                   [] {
                       // The switch also rules the manual check. With it off, a press says so and
                       // stops here, so no request is made behind the player's back.
                       if (!*updates::enabledFlag()) {
                           util::notify("Check for Updates is off");
                           return;
                       }
                       updates::recheck();
                       util::notify("Checking for updates...");
                   })
        .setValueGetter(updates::statusText);
    page.addLink("Diagnostics", diagnostics, "What this game build supports, checked live.", {});
    page.addAction("Reload Data Files",
                   "Re-read vehicles.txt, peds.txt, bookmarks.txt and locations.txt from the Quorvane folder.",
                   settings_pages::reloadDataFiles);
    page.addAction("Unload Quorvane",
                   "Turns everything off and ignores the menu key until the game restarts (or RiriVode's Insert "
                   "reload).",
                   settings_pages::unload);
}

// The page numbers that the Settings page links to, gathered so that they are passed by one name.
// All are ints and are filled by position in buildPages, so a changed order here still compiles
// but sends links to the wrong pages: change both together.
struct SettingsLinks {
    int appearance;
    int advanced;
    int about;
    int hotkeys;
    int keyBindings;
};

// Adds the top page's rows in display order. The linked pages must already have their numbers,
// though their rows may still be added later.
void addSettingsRows(menu::Menu& page, const SettingsLinks& links) {
    globals::Globals& g = globals::globals();
    page.addLink("Appearance", links.appearance,
                 "Position, size, colours and themes, the banner, snow, key hints, the heading font.", {});
    // Names and codes share one order in i18n: the place chosen here is the one applyLanguage
    // turns into a code. The row itself changes neither the record nor the file; its action does.
    page.addList("Language", &state.languageIndex, i18n::languageNames(),
                 "Saved to settings.ini; reload the plugin for the new language to take effect.",
                 settings_pages::applyLanguage);
    page.addLink("Hotkeys", links.hotkeys,
                 "The keys and pad combos for the menu, clean recording, Ghost Observer, Noclip, First Person, the "
                 "teleports, Auto Drive, Vehicle Jump and RiriVode's Reload Plugins. Press one, then the new key or "
                 "two pad buttons.",
                 {});
    page.addLink("Key Bindings", links.keyBindings,
                 "Any key, a combination such as Alt+E, or two pad buttons run any row of the menu with the menu "
                 "closed: Speed Boost, God Mode, a list's next option, a page to open. Add Binding, go to the row, "
                 "press Enter, then the key.",
                 {})
        .setNewIn(kNewIn);
    page.addToggle("Remember Options", remember::enabledFlag(),
                   "On by default: every switch, number and list you set comes back at the next game start, a few "
                   "seconds after you're in control (kept in settings.ini). Noclip, the freecam, the freezes, Riot "
                   "Mode, Keep Area Clear, the clock and game speed always start as usual, and your game's own "
                   "progress is never set back. Off: nothing comes back.",
                   [] {
                       // The on-change action runs after the row has flipped the flag, so this
                       // reads the new value, and both setEnabled and the message follow it.
                       const bool on = *remember::enabledFlag();
                       remember::setEnabled(on);
                       if (on)
                           util::notify("Remember Options on: what you have set comes back next time");
                       else
                           util::notify("Remember Options off: your options start as usual next time");
                   })
        .setNewIn(kNewIn);
    page.addAction("Forget Remembered Options",
                   "Clears every remembered option from settings.ini. What's on now stays on until you close the game; "
                   "with Remember Options on, only what you change from here is remembered.",
                   [] {
                       // What the rows show at this moment becomes their default. A switch that is
                       // on now is thus not written again merely for being on; it has to differ
                       // from that new default first.
                       remember::forgetAll();
                       util::notify("Remembered options forgotten");
                   })
        .setValueGetter([] { return countText(state.remembered, remember::count()); });
    page.addToggle("NEW Tags", &g.newTags,
                   "A small NEW tag after what's new in this version, until you've seen it (rest on it for a moment, "
                   "or use it); a dot on the pages that lead to something new. Each version's tags go by themselves at "
                   "the next update.",
                   [] { settings::save(); })
        .setNewIn(kNewIn);
    page.addAction("Mark All as Seen", "Takes every NEW tag of this version away at once.",
                   [] {
                       // Marking comes before saving, because the save writes the seen set as it
                       // stands. The other way round, settings.ini would keep the old set and the
                       // tags would be back at the next start.
                       badges::markAllSeen();
                       settings::save();
                       util::notify("Every NEW tag marked as seen");
                   })
        .setValueGetter([] {
            // Nothing new shows an empty value rather than "0". The kept text isn't touched
            // meanwhile: after 3, 0 and 3 again, the "3" formatted the first time is used again.
            const int count = badges::countNew();
            return count == 0 ? std::string() : countText(state.newTags, count);
        });
    page.addToggle("Experimental Options", &g.experimental,
                   "EXP options are built on natives whose GTA VI arguments aren't confirmed in game yet. Off: they're "
                   "locked.",
                   [] { settings::save(); });
    page.addAction("Turn Everything Off", "Switch off every Quorvane effect: player, world, visuals, NPC, freecam, noclip.",
                   settings_pages::turnEverythingOff);
    page.addLink("Advanced", links.advanced,
                 "Addon settings, diagnostics, reloading the data files, unloading Quorvane.", {});
    page.addLink("About", links.about, "Version, credits and licences.", {});
}

// versionText is passed as a function and serves as the row's value getter, while Target gets a
// fixed text. The credits have a label and a description but no value.
void addAboutRows(menu::Menu& page) {
    page.addInfo("Quorvane", "A story-mode menu for GTA VI, built on the RiriVode SDK.", versionText);
    page.addInfo("Target", "", {}).setValueText("Xbox Series 1.0.2.1");
    for (const Credit& credit : kCredits) page.addInfo(credit.label, credit.description, {});
    page.addInfo("Offline Only", "Story mode only. Quorvane never touches online play.", {});
}

}  // namespace

namespace settings_pages {

// Makes the pages first and adds the rows afterwards, since a link row needs the number of the
// page it opens. Returns the Settings page's number; Appearance, Advanced and About hang from it,
// and Diagnostics from Advanced.
int buildPages() {
    const int settingsPage = menu::newPage("Settings", "menu_settings");
    const int appearance = menu::newPage("Appearance", "menu_appearance");
    const int advanced = menu::newPage("Advanced", "menu_advanced");
    const int diagnostics = menu::newPage("Diagnostics", "diagnostics");
    const int about = menu::newPage("About", "about");
    const int hotkeys = hotkey_settings::registerHotkeysPage();
    const int keyBindings = keybinds::buildPages();
    // The values on these pages have keys of their own in settings.ini and are loaded at start-up.
    // Remembering them as well would put a second copy back seconds later and run the on-change
    // actions again, for Language a save and a notification.
    for (int page : {settingsPage, appearance, advanced}) menu::pageAt(page)->remembered = false;
    // Only the builder is set here, no rows are added: what the page reports, such as model counts
    // and the running job, changes during play.
    menu::pageAt(diagnostics)->builder = buildDiagnosticsPage;

    // Starts the row on the language that was loaded. Left at 0, it would show the first language
    // in the list whatever the record holds.
    state.languageIndex = i18n::languageIndex(globals::globals().language);
    addAppearanceRows(*menu::pageAt(appearance));
    addAdvancedRows(*menu::pageAt(advanced), diagnostics);
    addAboutRows(*menu::pageAt(about));
    addSettingsRows(*menu::pageAt(settingsPage), SettingsLinks{appearance, advanced, about, hotkeys, keyBindings});
    return settingsPage;
}

// Stores the new code in the record and saves it, but doesn't load the translations: texts already
// built into the pages would stay in the old language. The next settings::load reads the code
// before any other key, and the whole menu then follows it.
void applyLanguage() {
    const char* code = i18n::languageCodeAt(state.languageIndex);
    globals::globals().language = code;
    settings::save();
    util::notify("Language saved: %s. Reload Quorvane to apply it.", code);
}

void resetMenuUi() {
    // A reference to the one record, so the assignment below resets the fields in place and the
    // addresses held by the rows stay good. The line after this one must make a real copy, because
    // the old values are gone once the defaults are assigned.
    globals::Globals& g = globals::globals();
    const globals::Globals kept = g;
    g = globals::Globals{};
    // The values put back from here on are the ones that aren't about looks: the two switches,
    // then the keys and pad combos of the hotkey slots. A new field in the record goes back to its
    // default on Reset UI unless it gets a line here.
    g.experimental = kept.experimental;
    g.newTags = kept.newTags;
    std::copy(std::begin(kept.hotkeyKeys), std::end(kept.hotkeyKeys), std::begin(g.hotkeyKeys));
    std::copy(std::begin(kept.hotkeyPads), std::end(kept.hotkeyPads), std::begin(g.hotkeyPads));
    // Not part of the record, so assigning the defaults doesn't reach it.
    runtime::cleanRecordingMode = false;
    settings::save();
    util::notify("Menu UI reset");
}

// Posts the event after the switching off, so that whoever handles it finds the effects already
// ended. The plug-in goes on running and the menu stays usable, unlike after unload.
void turnEverythingOff() {
    features::switchOffAll();
    util::notify("All Quorvane effects off");
    events::postPlain(events::Kind::EffectsOff);
}

void unload() {
    // A search holding the player frozen goes on in the worker after the unload: let go of it first.
    teleport::unload();
    // Turn Everything Off leaves some switches as they are (the vehicle's); an unload must still leave
    // the game as it was.
    features::unloadAll();
    // No frame runs from here on to try again what the game's memory refused: the last try is now.
    give_back::finish();
    // The menu closes before the game's input is released, so no open menu is left that would
    // still want the keys.
    navigation::closeMenu();
    // No frame runs from here on, so nothing would hand the kept keys back to the game later.
    navigation::releaseGameInput();
    // Set only after all the steps above, which thus still run while the plug-in counts as loaded.
    // A new clean-up step belongs above this line.
    runtime::unloaded = true;
    util::notify("Quorvane unloaded");
}

// Reads the files again in one go and posts a single event at the end, so a handler sees the new
// models, bookmarks and locations together and not a mix of old and new.
void reloadDataFiles() {
    models::load();
    bookmarks::load();
    locations::load();
    util::notify("Data files reloaded");
    events::postPlain(events::Kind::DataReloaded);
}

// Values are set as fixed texts, not through getters, so the page is a snapshot of the moment it
// was built; the figures move on only when the builder runs again.
void buildDiagnosticsPage(menu::Menu& page) {
    page.addInfo("Quorvane", "Plugin version.", {}).setValueText(versionText());
    const uint32_t build = getGameVersion();
    // Only an exact match of the build id reads as OK. Another build shows its number with
    // "(untested)", which is a notice and blocks nothing here.
    page.addInfo("Game Build", "Quorvane was built and checked against Xbox Series 1.0.2.1.", {})
        .setValueText(build == engine::build1021().id ? i18n::translate("Xbox Series 1.0.2.1 (OK)")
                                                      : util::format("%u (untested)", build));
    // The version is packed a byte per part, with the highest byte left out: 0x00010A02 gives 1,
    // then 0x0A = 10, then 2, shown as "1.10.2".
    const uint32_t hook = getHookVersion();
    page.addInfo("RiriVode", "Hook version.", {})
        .setValueText(util::formatPlain("%u.%u.%u", (hook >> 16) & 0xFF, (hook >> 8) & 0xFF, hook & 0xFF));
    page.addInfo("One Copy Check",
                 "Only one copy of Quorvane runs a game: any other copy in the mods folder waits (or, if it's older "
                 "than 0.9.1, is stopped and named in a notification), so nothing happens twice.",
                 {})
        .setValueText(instance::statusText());
    // The second value is the list's number in models: 0 for vehicles, 1 for peds. Only the first
    // element spells out std::pair, and the other takes its type from it, so the first has to stay
    // explicit.
    for (const auto& [label, list] : {std::pair{"Vehicle Models", 0}, {"Ped Models", 1}})
        page.addInfo(label, "Accepted by the game / checked / listed.", {})
            .setValueText(util::formatPlain("%d / %d / %zu", models::validCount(list), models::checkedCount(list),
                                            models::entries(list).size()));
    page.addInfo("Camera Rotation Units", "Learned in game from the gameplay camera.", {})
        .setValueText(i18n::translate(nearby::rotationsInDegrees() ? "degrees" : "radians"));
    // A job that waits for the worker's next frame counts as running: it is about to.
    std::string job = jobs::runningName();
    if (job.empty()) job = jobs::nextName();
    // Shows the running job, else the one waiting, and "idle" only when both names are empty.
    page.addInfo("Background Job", "", {}).setValueText(i18n::translate(job.empty() ? "idle" : job));
    std::string carryReason;
    // The reason matters only when the classes can't be read; it is then translated and shown in
    // brackets after "by weapon group".
    const bool carryClasses = carry::isAvailable(&carryReason);
    page.addInfo("Weapon Carry Classes",
                 "Loadouts sort weapons into long guns, handguns and melee by the class the game itself reads (game "
                 "build 1.0.2.1). Without it they go by weapon group.",
                 {})
        .setValueText(carryClasses ? i18n::translate("read from the game")
                                   : util::format("by weapon group (%s)", i18n::translate(carryReason).c_str()));
    for (const NativeCheck& check : kNativeChecks) {
        // The test for 0 comes first, so the lookup is never made with a hash that stands for no
        // native.
        const bool there = check.hash == 0 || natives::hasNative(check.hash);
        // The label has its area translated, while the key set below is built from the English
        // area, for example "World: CLEAR_AREA". The row thus keeps the same key in whichever
        // language the menu runs.
        page.addInfo(util::formatPlain("%s: %s", i18n::translate(check.area).c_str(), check.native),
                     there ? "Bound in this game build." : "NOT found in this game build: the feature can't work.", {})
            .setValueText(i18n::translate(there ? "bound" : "MISSING"))
            .setKey(util::formatPlain("%s: %s", check.area, check.native));
        if (!there) page.markUnavailable();
    }
}

// Hands out the table that the Diagnostics page uses, so another caller checks the same list.
// Count must not be null, as it is written without a test. The array is static: the pointer stays
// valid and nothing is to be freed.
const NativeCheck* nativeChecks(int* count) {
    *count = static_cast<int>(std::size(kNativeChecks));
    return kNativeChecks;
}

// Assigns in place, so a Language row built earlier still points at valid memory, but its choice
// reads 0 until buildPages looks the language up again. The count texts are formatted anew at
// their next use.
void resetSettingsPagesState() { state = State{}; }

}  // namespace settings_pages
