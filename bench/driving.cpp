// Frame cost of the vehicle step's driving aids and the speedometer: the closed-menu frame while the
// player drives a car the sim's physics moves at 25 m/s with the brake key held, with the speedometer
// on (settings.ini) beside the same drive with it off. Each row is the UI script's time, native calls
// and heap allocations per frame. Brake Power and Grip stay at their stock values until the Vehicle
// page gives them rows, so their steps stop at their first test. Run by hand: bench/run driving [frames].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench.h"
#include "sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerSecond = 60;
// Past the one-copy check's scans of the first 30 s.
constexpr int kSettleFrames = 35 * kFramesPerSecond;
constexpr ModelKey kCar = 0x7DA1D5000000B001ULL;

bench::ClosedFrames measure(const char* name, const char* settings, int frames) {
    const fs::path game = bench::freshGame("driving", settings);
    bench::ClosedFrames pass;
    if (!sim_loadPlugin((game / "mods" / "Quorvane.asi").c_str())) {
        std::printf("%s: could not load Quorvane.asi\n", name);
        return pass;
    }
    sim_addModel(kCar, SIM_VEHICLE, 0, 0);
    const Vec3 at{0, 0, sim_groundHeight(), 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kCar, &at, 0);
    sim_setPedInVehicle(sim_playerPed(), car, -1);
    const Vec3 velocity{0, 25, 0, 0};
    sim_setVehicleMoving(car, &velocity);
    sim_keyDown('S');
    sim_runFrames(kSettleFrames);
    bench::measureClosedFrames(frames, pass);
    sim_keyUp('S');
    sim_unloadAllPlugins();
    sim_reset();
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    std::printf("Quorvane driving bench (%d frames each, menu closed, driving at 25 m/s, brake held)\n", frames);
    bench::printClosedFrames("speedometer off", measure("off", "speedo_on=0\n", frames));
    bench::printClosedFrames("speedometer on", measure("on", "speedo_on=1\nspeedo_units=km/h\n", frames));
    return 0;
}
