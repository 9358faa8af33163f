// Natives of the game's time of day.
#include "internal.h"

namespace {

constexpr uint64_t kClockHours = 0x3D4E6E6637D30DF7ULL;
constexpr uint64_t kClockMinutes = 0x47DC2440B1E9DDCEULL;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;

// Whole hours, rounded down: 45000 seconds give 12. There is no wrap at 24 here, so the hour stays
// in range only while gameSeconds stays within one day.
void clockHours(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, static_cast<uint32_t>(world::gameSeconds() / kSecondsPerHour));
}

// Whole minutes first, then the part past the hour: 45000 / 60 is 750, and 750 % 60 gives 30.
void clockMinutes(const uint64_t*, int, uint64_t* result) {
    natives::answer32(result, static_cast<uint32_t>(world::gameSeconds() / kSecondsPerMinute % kMinutesPerHour));
}

}  // namespace

namespace natives {

void registerTime() {
    add(kClockHours, 0, clockHours);
    add(kClockMinutes, 0, clockMinutes);
}

}  // namespace natives
