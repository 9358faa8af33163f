#include "app/main.h"

#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>

#include "app/features.h"
#include "app/main_menu.h"
#include "app/remember.h"
#include "app/settings.h"
#include "app/wiring.h"
#include "builds/build_table.h"
#include "camera/camera.h"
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
#include "game/give_back.h"
#include "game/models.h"
#include "game/nearby.h"
#include "game/spawning.h"
#include "game/story.h"
#include "input/keys.h"
#include "peds/peds.h"
#include "player/player.h"
#include "travel/travel.h"
#include "ui/hotkeys.h"
#include "ui/keybinds.h"
#include "ui/keyboard.h"
#include "ui/layers.h"
#include "ui/navigation.h"
#include "vehicles/vehicles.h"
#include "wardrobe/wardrobe.h"
#include "weapons/weapons.h"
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
    settings.load(globals::iniPath());
    if (settings.getInt("perf_log", 0) == 0) return;
    perf::setPerfOn();
    util::log("perf: perf_log=1: Quorvane's per-frame steps are timed and logged every 10 s");
    if (const ririvode::SetPerfLogFn setPerfLog = hook_exports::resolved().setPerfLog) setPerfLog(1);
}

// The pads setting the keyboard filters follow; read here until the pads settings have their loader.
void greet() {
    const uint32_t build = getGameVersion();
    const std::string menuKey = keys::name(hotkeys::hotkeyKey(hotkeys::kHotkeyMenu));
    util::log("v%s ready (game %u, RiriVode %06X, %s): %s opens the menu", runtime::kVersion, build, getHookVersion(),
              layers::layerName(), menuKey.c_str());
    if (build == engine::build1021().id)
        util::notifyOnly("Quorvane v%s ready: %s opens the menu (pad: %s)", runtime::kVersion, menuKey.c_str(),
                         hotkeys::padChordName(hotkeys::hotkeyPadChord(hotkeys::kHotkeyMenu), false).c_str());
    else
        util::notifyOnly("Quorvane v%s: untested game build %u (made for Xbox Series 1.0.2.1)", runtime::kVersion, build);
}

// Claims the game for this copy, waiting while another copy runs it. Every copy's keyboard handler
// sees every key, so what was pressed while this copy waited was meant for the other one.
void claimGame() {
    instance::acquire();
    keyboard::dropCountedPresses();
}

void startUp() {
    claimGame();
    srand(GetTickCount());
    settings::load();
    wiring::fillSlots();
    readPerfSwitch();
    keybinds::load();
    remember::load();
    models::load();
    features::loadAll();
    main_menu::buildMenu();
    remember::snapshotDefaults();
    greet();
}

using feature::Frame;
using feature::Step;

// The steps of the layers below the features and of app itself, named as the features name theirs.
const Step padsStep = {"pads::tick", [](const Frame&) { pads::tick(hotkeys::hotkeyKey(hotkeys::kHotkeyMenu)); }};
const Step menuStep = {"navigation::tick", [](const Frame& f) { navigation::tick(f.now, f.dt); }};
const Step keybindsStep = {"keybinds::tick", [](const Frame& f) { keybinds::tick(f.now); }};
const Step modelsStep = {"models::validateSome",
                         [](const Frame& f) { models::validateSome(kModelsCheckedPerFrame, f.player); }};
const Step rotationStep = {"nearby::learnRotationUnits", [](const Frame& f) { nearby::learnRotationUnits(f.player); }};
const Step aimStep = {"nearby::trackAim", [](const Frame& f) { nearby::trackAim(f.now, f.player); }};
const Step lateSpawnsStep = {"spawning::collectLateSpawns", [](const Frame&) { spawning::collectLateSpawns(); }};
const Step rememberStep = {"remember::tick", [](const Frame& f) { remember::tick(f.now, f.player); }};
const Step updatesStep = {"updates::tick", [](const Frame& f) { updates::tick(f.now); }};
const Step transformStep = {"story::transformTick", [](const Frame& f) { story::transformTick(f.now, f.player); }};
const Step giveBackStep = {"give_back::retry", [](const Frame&) { give_back::retry(); }};

void frameHotkeys();

// Clean Recording Mode and Reload Plugins, right after the menu step has read the keys.
const Step hotkeysStep = {"main::frameHotkeys", [](const Frame&) { frameHotkeys(); }};
// The player's ped, asked once a frame: after the menu and the key bindings ran (either may change
// who the player is) and before the steps that read it.
const Step playerPedStep = {"main::playerPed", [](const Frame& f) { f.player = natives::player::playerPed(); }};

// The frame's steps in their fixed order: one table for every folder, so the steps of different
// folders interleave at their places (Auto Drive's update runs among the vehicle steps). A new
// feature's step takes its line here.
constexpr const Step* kFrameSteps[] = {
    &padsStep,
    &menuStep,
    &hotkeysStep,
    &keybindsStep,
    &travel::hotkeysStep,
    &playerPedStep,
    &modelsStep,
    &rotationStep,
    &aimStep,
    &player::playerStep,
    &player::criminalStep,
    &player::relationStep,
    &player::heatStep,
    &lateSpawnsStep,
    &rememberStep,
    &updatesStep,
    &weapons::weaponsStep,
    &vehicles::trackersStep,
    &vehicles::nokeyStep,
    &vehicles::fuelStep,
    &travel::autoDriveStep,
    &vehicles::modsStep,
    &vehicles::modShopStep,
    &vehicles::spawnsStep,
    &vehicles::vehicleStep,
    &wardrobe::wardrobeStep,
    &travel::teleportStep,
    &vehicles::speedometerStep,
    &peds::pedsStep,
    &transformStep,
    &peds::npcStep,
    &peds::bodyguardsStep,
    &world::worldStep,
    &camera::noclipStep,
    &peds::animalsStep,
    &camera::freecamStep,
    &camera::firstPersonStep,
    // What a feature couldn't give back to the game's memory on an earlier frame, tried again.
    &giveBackStep,
};

// The drawing steps, after every per-frame step, in their fixed order.
constexpr const Step* kDrawSteps[] = {&peds::npcHud, &camera::freecamHud, &camera::noclipHud, &vehicles::speedometerDraw};

// Timing costs nothing while it is off: no clock is read around a step.
template <size_t N>
void runSteps(const Step* const (&steps)[N], const Frame& frame) {
    if (!perf::perfOn()) {
        for (const Step* step : steps) step->run(frame);
        return;
    }
    for (const Step* step : steps) {
        const long long start = perf::perfNowNs();
        step->run(frame);
        perf::perfAdd(step->name, static_cast<double>(perf::perfNowNs() - start) / 1e6);
    }
}

void frameHotkeys() {
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyCleanRecording)) {
        runtime::cleanRecordingMode = !runtime::cleanRecordingMode;
        // Going on says nothing: the point of the mode is a clean picture.
        if (!runtime::cleanRecordingMode) util::notify("Clean recording mode off");
    }
    // Only the pad combo counts here: RiriVode answers its own reload key itself.
    const unsigned reloadCombo = static_cast<unsigned>(hotkeys::hotkeyPadChord(hotkeys::kHotkeyReloadPlugins));
    if (!state.reloadComboLetGo) state.reloadComboLetGo = (keyboard::padButtons().buttons & reloadCombo) != reloadCombo;
    if (state.reloadComboLetGo && hotkeys::hotkeyPressed(hotkeys::kHotkeyReloadPlugins)) {
        util::log("hotkeys: Reload Plugins (pad)");
        if (!layers::reloadPlugins())
            util::notify(
                "This RiriVode.dll can't reload on a pad combo: install Quorvane 0.11.0's RiriVode.dll (update.bat)");
    }
}

// One frame's work: the modules' per-frame and drawing steps in their fixed order.
void runFrame(double now, float dt) {
    if (runtime::unloaded) return;
    perf::perfFrameStart();
    if (!state.recoveryDone && entities::entityIsSet(natives::player::playerPed())) {
        features::recoverAll();
        state.recoveryDone = true;
    }
    Frame frame;
    frame.now = now;
    frame.dt = dt;
    runSteps(kFrameSteps, frame);
    runSteps(kDrawSteps, frame);
    perf::perfReport(now);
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

std::vector<const char*> frameStepNames() {
    std::vector<const char*> names;
    for (const auto& table : {std::span<const Step* const>(kFrameSteps), std::span<const Step* const>(kDrawSteps)})
        for (const Step* step : table) names.push_back(step->name);
    return names;
}

float frameTime(double now, double previous) {
    const double dt = now - previous;
    if (!(dt > 0)) return 0.0f;
    return dt > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(dt);
}

void resetMainState() { state = State{}; }

}  // namespace main
