// Vehicle placement with 64 vehicles around the player: the real time of one placement::findSpot called
// in the bench's own process, and the native calls it makes, with the vehicles parked where they
// leave the first spot clear, where they take the 16 nearest spots, and with On the Road over one
// road node, beside a street with nothing on it.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench.h"
#include "core/globals.h"
#include "vehicles/placement.h"
#include "vehicles/spawn.h"

namespace {

constexpr ModelKey kCar = 0x6C1A7E0D2B3F4A51ULL;  // no box from the sim: the typical car
constexpr model_dimensions::ModelDimensions kTypical{kCar, 2.6f, 1.15f, 1.0f};
constexpr int kAround = 64;
constexpr int kTakenSpots = 16;
constexpr float kGround = 30.0f;
constexpr float kOriginHeight = 1.0f;

struct Row {
    const char* name;
    bool nearSpotsTaken;
    bool onTheRoad;
    int vehicles;
};

Vec3 playerPosition() {
    Vec3 at{};
    sim_entityPosition(sim_playerPed(), &at);
    return at;
}

// The parked cars: first on the nearest Beside You spots when asked, the rest on a ring 20 to 55 m
// out, where they count as obstacles but block no spot of the grid.
void park(const Row& row) {
    const Vec3 p = playerPosition();
    const float heading = sim_entityHeading(sim_playerPed());
    const std::vector<placement::Offset> grid = placement::besideCandidates(0.5f, 0.5f, kTypical, false);
    for (int i = 0; i < row.vehicles; ++i) {
        Vec3 at{};
        if (row.nearSpotsTaken && i < kTakenSpots) {
            const placement::Offset& o = grid[static_cast<size_t>(i)];
            at = Vec3{p.x + o.lateral * std::cos(heading) - o.forward * std::sin(heading),
                      p.y + o.lateral * std::sin(heading) + o.forward * std::cos(heading), kGround + kOriginHeight, 0};
        } else {
            const float angle = 0.7f * static_cast<float>(i);
            const float radius = 30.0f + static_cast<float>(i % 6) * 5.0f;
            at = Vec3{p.x + radius * std::cos(angle), p.y + radius * std::sin(angle), kGround + kOriginHeight, 0};
        }
        sim_addEntity(SIM_VEHICLE, kCar, &at, 0.1f * static_cast<float>(i));
    }
    if (row.onTheRoad) {
        const Vec3 node{p.x, p.y + 10.0f, kGround, 0};
        sim_addRoadNode(&node, 0.3f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = bench::countArg(argc, argv, 2000);
    const Row rows[] = {
        {"nothing around", false, false, 0},
        {"64 around, first spot clear", false, false, kAround},
        {"64 around, 16 nearest taken", true, false, kAround},
        {"64 around, on the road", false, true, kAround},
    };
    std::printf("placement::findSpot for the typical car, ms a call (%d calls a row)\n", calls);
    std::printf("%-30s %12s %12s %14s\n", "", "median", "worst", "natives/call");
    for (const Row& row : rows) {
        sim_reset();
        sim_runFrames(1);
        park(row);
        spawn::placement() = row.onTheRoad ? spawn::kOnTheRoad : spawn::kBesideYou;
        globals::globals().experimental = true;
        bench::Column column{row.name, {}};
        const uint64_t nativesBefore = sim_nativeCallCount();
        for (int i = 0; i < calls; ++i) {
            placement::Spot spot;
            const double start = bench::realSeconds();
            const bool found = placement::findSpot(kTypical, false, spot);
            column.values.push_back((bench::realSeconds() - start) * 1000.0);
            if (!found) {
                std::printf("%s: no spot found\n", row.name);
                return 1;
            }
        }
        const double nativesPerCall = static_cast<double>(sim_nativeCallCount() - nativesBefore) / calls;
        const double worst = *std::max_element(column.values.begin(), column.values.end());
        std::printf("%-30s %12.4f %12.4f %14.1f\n", row.name, bench::median(column.values), worst, nativesPerCall);
    }
    return 0;
}

