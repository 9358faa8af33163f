#include "app/main.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "app/main_menu.h"
#include "app/remember.h"
#include "app/settings.h"
#include "app/wiring.h"
#include "builds/build_table.h"
#include "camera/firstperson.h"
#include "camera/freecam.h"
#include "camera/noclip.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/hook_exports.h"
#include "core/instance.h"
#include "core/log.h"
#include "core/perf.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "core/settings_store.h"
#include "core/updates.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "game/story.h"
#include "input/keys.h"
#include "player/criminal.h"
#include "player/heat.h"
#include "player/player.h"
#include "player/relation.h"
#include "travel/autodrive.h"
#include "travel/bookmarks.h"
#include "travel/locations.h"
#include "travel/teleport.h"
#include "ui/hotkeys.h"
#include "ui/keybinds.h"
#include "ui/keyboard.h"
#include "ui/layers.h"
#include "ui/navigation.h"
#include "vehicles/speedometer.h"
#include "vehicles/vehicles.h"
#include "weapons/weapon_effects.h"
#include "world/world.h"
#include "input/pads.h"

namespace {

constexpr float kMaxFrameTime = 0.1f;
// Enough to check the catalogs within seconds of the player appearing, little enough to go unnoticed.
constexpr int kModelsCheckedPerFrame = 40;

// What the frame's hotkeys learned, the UI script's alone.
struct State {
    // A copy that the Reload Plugins combo just loaded finds the combo still held. It answers the combo
    // only once it has seen it let go, or holding it would reload every frame.
    bool reloadComboLetGo = false;
    // What a copy that went away mid-use left behind is taken back once, on the first frame with a
    // player ped.
    bool recoveryDone = false;
};
State state;
// The UI script's loop's own: that it runs, which it does for the life of the copy, and the clock of
// its previous frame; resetMainState leaves both.
struct Loop {
    bool uiStarted = false;
    double previousNow = 0;
};
Loop loop;

void readPerfSwitch() {
    util::Settings settings;
    settings.load(settings::iniPath());
    if (settings.getInt("perf_log", 0) == 0) return;
    main::setPerfOn();
    util::log("perf: perf_log=1: Quorvane's per-frame steps are timed and logged every 10 s");
    if (const ririvode::SetPerfLogFn setPerfLog = hook_exports::resolved().setPerfLog) setPerfLog(1);
}

// The pads setting the keyboard filters follow; read here until the pads settings have their loader.
void greet() {
    const uint32_t build = getGameVersion();
    const std::string menuKey = keys::name(ui::hotkeyKey(ui::HotkeyMenu));
    util::log("v%s ready (game %u, RiriVode %06X, %s): %s opens the menu", main::kVersion, build, getHookVersion(),
              ui::layerName(), menuKey.c_str());
    if (build == engine::build1021().id)
        util::notifyOnly("Quorvane v%s ready: %s opens the menu (pad: %s)", main::kVersion, menuKey.c_str(),
                         ui::padChordName(ui::hotkeyPadChord(ui::HotkeyMenu), false).c_str());
    else
        util::notifyOnly("Quorvane v%s: untested game build %u (made for Xbox Series 1.0.2.1)", main::kVersion, build);
}

// Claims the game for this copy, waiting while another copy runs it. Every copy's keyboard handler
// sees every key, so what was pressed while this copy waited was meant for the other one.
void claimGame() {
    instance::acquire();
    ui::dropCountedPresses();
}

void startUp() {
    claimGame();
    srand(GetTickCount());
    settings::load();
    wiring::fillSlots();
    readPerfSwitch();
    keybinds::load();
    remember::load();
    speedometer::loadSettings();
    models::load();
    bookmarks::load();
    locations::load();
    main::buildMenu();
    remember::snapshotDefaults();
    greet();
}

// What a frame's steps are handed: its clock, its frame time and the player's ped. The ped is asked
// once, after the menu and the key bindings ran (either may change who the player is) and before the
// steps that read it.
struct Frame {
    double now = 0;
    float dt = 0;
    Entity player;
};

// One per-frame step: the name it is timed under and how it is called with the frame. The name is
// matched by pointer, so each step keeps its one constant here.
struct FrameStep {
    const char* name;
    void (*run)(const Frame& frame);
};

// The steps that come before the frame's two hotkeys, in their fixed order.
constexpr FrameStep kMenuSteps[] = {
    {"pads::tick", [](const Frame&) { pads::tick(ui::hotkeyKey(ui::HotkeyMenu)); }},
    {"ui::tick", [](const Frame& f) { ui::tick(f.now, f.dt); }},
};

// The steps that follow the frame's two hotkeys, before the player's ped is asked.
constexpr FrameStep kBindingSteps[] = {
    {"keybinds::tick", [](const Frame& f) { keybinds::tick(f.now); }},
    {"bookmarks::tickHotkeys", [](const Frame&) { bookmarks::tickHotkeys(); }},
};

// The steps that follow, in their fixed order.
constexpr FrameStep kFeatureSteps[] = {
    {"models::validateSome", [](const Frame& f) { models::validateSome(kModelsCheckedPerFrame, f.player); }},
    {"game::learnRotationUnits", [](const Frame& f) { game::learnRotationUnits(f.player); }},
    {"game::trackAim", [](const Frame& f) { game::trackAim(f.now, f.player); }},
    {"player::tick", [](const Frame& f) { player::tick(f.now, f.player); }},
    {"criminal::tick", [](const Frame& f) { criminal::tick(f.now); }},
    {"relation::tick", [](const Frame& f) { relation::tick(f.now); }},
    {"heat::tick", [](const Frame& f) { heat::tick(f.now); }},
    {"game::collectLateSpawns", [](const Frame&) { game::collectLateSpawns(); }},
    {"remember::tick", [](const Frame& f) { remember::tick(f.now, f.player); }},
    {"updates::tick", [](const Frame& f) { updates::tick(f.now); }},
    {"weapons::tick", [](const Frame& f) { weapons::tick(f.now, f.player); }},
    {"vehicles::tick", [](const Frame& f) { vehicles::tick(f.now, f.player); }},
    {"teleport::tick", [](const Frame& f) { teleport::tick(f.now); }},
    {"speedometer::tick", [](const Frame& f) { speedometer::tick(f.now, f.player); }},
    {"game::transformTick", [](const Frame& f) { game::transformTick(f.now, f.player); }},
    // The bodyguards' step goes just before the world's.
    {"world::tick", [](const Frame& f) { world::tick(f.now, f.player); }},
    {"noclip::tick", [](const Frame& f) { noclip::tick(f.now, f.dt, f.player); }},
    {"freecam::tick", [](const Frame& f) { freecam::tick(f.now, f.dt); }},
    {"firstperson::tick", [](const Frame& f) { firstperson::tick(f.now); }},
};

// The drawing steps, after every per-frame step, in their fixed order.
constexpr FrameStep kDrawSteps[] = {
    {"freecam::drawHud", [](const Frame&) { freecam::drawHud(); }},
    {"noclip::drawHud", [](const Frame&) { noclip::drawHud(); }},
    {"speedometer::draw", [](const Frame&) { speedometer::draw(); }},
};

// Timing costs nothing while it is off: no clock is read around a step.
template <size_t N>
void runSteps(const FrameStep (&steps)[N], const Frame& frame) {
    if (!main::perfOn()) {
        for (const FrameStep& step : steps) step.run(frame);
        return;
    }
    for (const FrameStep& step : steps) {
        const long long start = main::perfNowNs();
        step.run(frame);
        main::perfAdd(step.name, static_cast<double>(main::perfNowNs() - start) / 1e6);
    }
}

// Clean Recording Mode and Reload Plugins, right after the menu step has read the keys; not timed.
void frameHotkeys() {
    if (ui::hotkeyPressed(ui::HotkeyCleanRecording)) {
        main::cleanRecordingMode = !main::cleanRecordingMode;
        // Going on says nothing: the point of the mode is a clean picture.
        if (!main::cleanRecordingMode) util::notify("Clean recording mode off");
    }
    // Only the pad combo counts here: RiriVode answers its own reload key itself.
    const unsigned reloadCombo = static_cast<unsigned>(ui::hotkeyPadChord(ui::HotkeyReloadPlugins));
    if (!state.reloadComboLetGo) state.reloadComboLetGo = (ui::padButtons().buttons & reloadCombo) != reloadCombo;
    if (state.reloadComboLetGo && ui::hotkeyPressed(ui::HotkeyReloadPlugins)) {
        util::log("hotkeys: Reload Plugins (pad)");
        if (!ui::reloadPlugins())
            util::notify(
                "This RiriVode.dll can't reload on a pad combo: install Quorvane 0.11.0's RiriVode.dll (update.bat)");
    }
}

// One frame's work: the modules' per-frame and drawing steps in their fixed order.
void runFrame(double now, float dt) {
    if (main::unloaded) return;
    main::perfFrameStart();
    if (!state.recoveryDone && game::entityIsSet(game::playerPed())) {
        freecam::recoverAfterUnload();
        noclip::recoverAfterUnload();
        teleport::recoverAfterUnload();
        autodrive::recoverAfterUnload();
        vehicles::recoverAfterUnload();
        state.recoveryDone = true;
    }
    Frame frame;
    frame.now = now;
    frame.dt = dt;
    runSteps(kMenuSteps, frame);
    frameHotkeys();
    runSteps(kBindingSteps, frame);
    frame.player = game::playerPed();
    runSteps(kFeatureSteps, frame);
    runSteps(kDrawSteps, frame);
    main::perfReport(now);
}

// Nothing may unwind into the hook; a frame that throws is logged and the next one runs as usual.
template <typename Work>
void shielded(const char* what, Work&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        util::log("main: %s stopped on an error: %s", what, e.what());
    } catch (...) {
        util::log("main: %s stopped on an error", what);
    }
}

}  // namespace

namespace main {

void uiScript() {
    if (loop.uiStarted) {
        util::log("UI script started a second time in this copy: the second one stops");
        return;
    }
    loop.uiStarted = true;
    shielded("start-up", startUp);
    loop.previousNow = util::nowSeconds();
    for (;;) {
        const double now = util::nowSeconds();
        const float dt = frameTime(now, loop.previousNow);
        loop.previousNow = now;
        if (!instance::heartbeat(now)) {
            // Another copy took the game over: wait inside acquire until this copy holds it again.
            claimGame();
            loop.previousNow = util::nowSeconds();
            continue;
        }
        shielded("frame", [now, dt] { runFrame(now, dt); });
        scriptWait(0);
    }
}

float frameTime(double now, double previous) {
    const double dt = now - previous;
    if (!(dt > 0)) return 0.0f;
    return dt > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(dt);
}

void resetMainState() { state = State{}; }

}  // namespace main
