// Frame cost of the vehicle step: the closed-menu frame while the player drives a car the sim's physics
// moves at 25 m/s with the brake key held, with every vehicle feature off, with the speedometer alone
// on (settings.ini), and with every vehicle feature on (the speedometer, and the Vehicle page's and
// Vehicle Modifications' options as Remember Options brings them back at start). Each row is the UI
// script's time, native calls and heap allocations per frame. Run by hand: bench/run driving [frames].
#include <windows.h>

#include <cstdio>

#include "bench.h"
#include "sim.h"

namespace {

constexpr int kFramesPerSecond = 60;
// Past the one-copy check's scans of the first 30 s.
constexpr int kSettleFrames = 35 * kFramesPerSecond;
constexpr ModelKey kCar = 0x7DA1D5000000B001ULL;

bench::ClosedFrames measure(const char* name, const char* settings, int frames) {
    bench::ClosedFrames pass;
    if (!bench::loadFreshGame("driving", name, settings)) return pass;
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
    bench::endGame();
    return pass;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = bench::countArg(argc, argv, 600);
    std::printf("Quorvane driving bench (%d frames each, menu closed, driving at 25 m/s, brake held)\n", frames);
    bench::printClosedFrames("speedometer off", measure("off", "speedo_on=0\n", frames));
    bench::printClosedFrames("speedometer on", measure("on", "speedo_on=1\nspeedo_units=km/h\n", frames));
    bench::printClosedFrames("every vehicle feature on",
                             measure("all",
                                     "speedo_on=1\nspeedo_units=km/h\n"
                                     "remember.vehicle_options.Engine Power=7\n"
                                     "remember.vehicle_options.Top Speed Boost=50\n"
                                     "remember.vehicle_options.Brake Power=3\n"
                                     "remember.vehicle_options.Grip=2.0000\n"
                                     "remember.vehicle_options.Indestructible=1\n"
                                     "remember.vehicle_options.Auto Repair=1\n"
                                     "remember.vehicle_options.Infinite Fuel=1\n"
                                     "remember.vehicle_mods.Unlimited Nitrous=1\n",
                                     frames));
    return 0;
}
