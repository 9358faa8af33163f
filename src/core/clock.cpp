#include "core/clock.h"

#include <windows.h>

#include "core/log.h"

namespace {

double secondsPerTick() {
    // A function-local static is initialised once even when two threads ask first together.
    static const double reciprocal = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return frequency.QuadPart > 0 ? 1.0 / static_cast<double>(frequency.QuadPart) : 0.0;
    }();
    return reciprocal;
}

std::string makeSessionId() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return {};
    // Compared with the id a state file holds, so no translation may change it.
    return util::formatPlain("%08lX%08lX-%lu", created.dwHighDateTime, created.dwLowDateTime,
                             GetCurrentProcessId());
}

}  // namespace

namespace util {

double nowSeconds() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * secondsPerTick();
}

const std::string& sessionId() {
    static const std::string id = makeSessionId();
    return id;
}

}  // namespace util
