#pragma once
// The clock every per-frame step and timer runs on, the clock that measures what work costs, and the
// id of this game run. Any thread.
#include <string>

namespace util {

// Seconds from the performance counter: the game clock.
double nowSeconds();
// Nanoseconds of real time, for measuring what a piece of work costs: ntdll's own performance counter,
// beneath the kernel32 calls the game clock reads, so it keeps running where a host steps the game
// clock frame by frame.
long long realNanoseconds();
// "%08lX%08lX-%lu": the game process's creation time and id; the same for every copy loaded into one
// game process, different for every run of the game; empty when the creation time can't be read.
const std::string& sessionId();

}  // namespace util
