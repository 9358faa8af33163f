#pragma once
// The clock every per-frame step and timer runs on, and the id of this game run.
#include <string>

namespace util {

// Seconds from the performance counter.
double nowSeconds();
// "%08lX%08lX-%lu": the game process's creation time and id; the same for every copy loaded into one
// game process, different for every run of the game; empty when the creation time can't be read.
const std::string& sessionId();

}  // namespace util
