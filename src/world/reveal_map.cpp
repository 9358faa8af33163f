#include "world/reveal_map.h"

#include "core/clock.h"
#include "core/jobs.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "game/natives.h"
#include "game/natives/world.h"

namespace {

// The second press must come within this many seconds of the first.
constexpr double kSecondPressWithin = 4.0;
// The map the reveal natives name.
constexpr uint32_t kPauseMap = 0x36548962;
// The points: every 25 m over the map's whole extent.
constexpr int kStep = 25;
constexpr int kWest = -10500;
constexpr int kEast = 3800;
constexpr int kSouth = -8700;
constexpr int kNorth = 9600;
// The job looks at the clock every so many points and gives the frame back once it has spent this long.
constexpr int kPointsBetweenLooks = 64;
constexpr long long kYieldAfterNs = 4'000'000;

// The presses and the running reveal: set on the UI script, the running flag cleared by the job.
struct State {
    double lastPress = 0;
    bool running = false;
};
State state;

}  // namespace

namespace reveal_map {

void revealMap() {
    if (!natives::hasNative(natives::world::kRevealMapPoint)) {
        util::notify("Reveal Map: this game build doesn't have the native it needs");
        return;
    }
    if (state.running) {
        util::notify("Already revealing the map: give it a few seconds");
        return;
    }
    const double now = util::nowSeconds();
    if (now - state.lastPress > kSecondPressWithin) {
        state.lastPress = now;
        util::notify("Press Reveal Map again to clear the fog from the whole map. It can't be undone");
        return;
    }
    state.lastPress = 0;
    state.running = true;
    util::notify("Revealing the map...");
    if (!jobs::queue("Revealing the map", revealMapJob)) state.running = false;
}

// The budget is real time: it is the frame the player sees that the job must not hold up.
void revealMapJob() {
    const double began = util::nowSeconds();
    long long lastYield = util::realNanoseconds();
    int points = 0;
    int frames = 0;
    for (int y = kSouth; y <= kNorth; y += kStep)
        for (int x = kWest; x <= kEast; x += kStep) {
            natives::world::revealMapAt(Vec3{static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f}, kPauseMap);
            if (++points % kPointsBetweenLooks != 0) continue;
            const long long now = util::realNanoseconds();
            if (now - lastYield < kYieldAfterNs) continue;
            scriptWait(0);
            ++frames;
            lastYield = util::realNanoseconds();
        }
    natives::world::finishMapReveal(kPauseMap);
    util::log("world: reveal map: %d points over %.0f x %.0f m in %.1f s (%d frames)", points,
              static_cast<double>(kEast - kWest), static_cast<double>(kNorth - kSouth), util::nowSeconds() - began,
              frames);
    util::notify("Map revealed: open the pause map");
    state.running = false;
}

void resetRevealState() { state = State{}; }

}  // namespace reveal_map
