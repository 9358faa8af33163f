#pragma once
// The vehicle folder's frame steps in turn, as the frame runs them: the order its row lists is the
// frame's (tests/app pins both). Travel's Auto Drive update, which the frame runs between fuel and
// paint, is not this folder's and is left out.
#include "sim.h"
#include "ui/feature.h"
#include "vehicles/vehicles.h"

namespace vehicle_steps {

inline void run(double now) {
    feature::Frame frame;
    frame.now = now;
    frame.player = sim_playerPed();
    for (const feature::Step* step : vehicles::feature().steps) step->run(frame);
}

}  // namespace vehicle_steps
