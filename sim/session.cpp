// The sim's start and reset, and the hook's perf-log switch.
#include "core/ririvode.h"
#include "internal.h"

namespace {

int perfLog = 0;

// Everything of the game and the machine, while the hook keeps its plug-ins and their scripts.
void resetGame() {
    input::reset();
    transcript::reset();
    draw::reset();
    world::reset();
    motion::reset();
    terrain::reset();
    model_store::reset();
    natives::reset();
    redirect::reset();
    script_tasks::reset();
    metaped_sim::reset();
    wardrobe_sim::reset();
    vehicle_mods_sim::reset();
    story::reset();
    police_records::reset();
    records_sim::reset();
    game_image::reset();
    game_window::reset();
    http::reset();
    hid::reset();
    vclock::reset();
    weapons_sim::reset();
    gunfire_sim::reset();
    part_definitions::reset();
    animals_sim::reset();
    perfLog = 0;
}

void resetAll() {
    // The plug-ins' threads still waiting for a server must end before their plug-ins can go.
    http::cancelWaits();
    plugins::reset();
    scripts::reset();
    resetGame();
    redirect::forgetRestarts();
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        redirect::setOwnModule(instance);
        natives::start();
        // Nothing is loaded yet, so this only sets every area to its defaults.
        resetAll();
    } else if (reason == DLL_PROCESS_DETACH) {
        plugins::stop();
    }
    return TRUE;
}

RIRIVODE_API void setPerfLog(int on) { perfLog = on; }

SIM_API int sim_perfLogValue() { return perfLog; }

// From inside a frame the plug-ins and fibers being dropped could be the ones running.
SIM_API void sim_reset() {
    if (scripts::busy()) return;
    game_window::makeOverlay();
    resetAll();
}

SIM_API void sim_resetGame() {
    if (scripts::busy()) return;
    resetGame();
}

SIM_API void sim_restartGame() {
    if (scripts::busy()) return;
    world::restartHandles();
    resetGame();
    redirect::restartGame();
}
