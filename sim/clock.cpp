// The virtual clock. Frames and stalls are the only things that move it, so a session runs the same
// however fast the machine is.
#include <atomic>
#include <cmath>

#include "internal.h"

namespace {

constexpr double kDefaultStep = 1.0 / 60.0;

std::atomic<int64_t> now{vclock::kStartTicks};
double stepTicks = kDefaultStep * vclock::kTicksPerSecond;
// Frames since the step was set and the ticks they added, so that 60 steps of 1/60 s add one second
// exactly instead of piling up rounding.
int64_t stepFrames = 0;
int64_t stepAdded = 0;

}  // namespace

namespace vclock {

int64_t ticks() { return now.load(); }

void stepFrame() {
    ++stepFrames;
    const int64_t target = std::llround(static_cast<double>(stepFrames) * stepTicks);
    now += target - stepAdded;
    stepAdded = target;
}

void advance(int64_t delta) { now += delta; }

double stepSeconds() { return stepTicks / kTicksPerSecond; }

void setStep(double seconds) {
    stepTicks = seconds > 0 ? seconds * kTicksPerSecond : 0;
    stepFrames = 0;
    stepAdded = 0;
}

// The time itself keeps going: modules redirected for the whole process (a test executable) would
// otherwise see it jump back at every reset.
void reset() { setStep(kDefaultStep); }

}  // namespace vclock

SIM_API void sim_setFrameStep(double seconds) { vclock::setStep(seconds); }

SIM_API double sim_clockSeconds() {
    return static_cast<double>(vclock::ticks()) / static_cast<double>(vclock::kTicksPerSecond);
}

SIM_API void sim_advanceClock(double seconds) {
    const int64_t delta = std::llround(seconds * vclock::kTicksPerSecond);
    vclock::advance(delta);
    // A clock moved back is the plug-in's problem to see, not a reason for a script's wait to last
    // an hour: waits keep their length.
    if (delta < 0) scripts::shiftWaits(delta);
}
