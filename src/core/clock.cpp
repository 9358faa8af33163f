#include "core/clock.h"

#include <windows.h>

#include "core/log.h"

// The counter kernel32's QueryPerformanceCounter forwards to. No Windows header declares it.
extern "C" __declspec(dllimport) BOOLEAN NTAPI RtlQueryPerformanceCounter(LARGE_INTEGER* counter);
extern "C" __declspec(dllimport) BOOLEAN NTAPI RtlQueryPerformanceFrequency(LARGE_INTEGER* frequency);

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

long long realTicksPerSecond() {
    static const long long frequency = [] {
        LARGE_INTEGER value{};
        RtlQueryPerformanceFrequency(&value);
        return value.QuadPart;
    }();
    return frequency;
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

long long realNanoseconds() {
    const long long perSecond = realTicksPerSecond();
    if (perSecond <= 0) return 0;
    LARGE_INTEGER counter{};
    RtlQueryPerformanceCounter(&counter);
    // Whole seconds and the rest apart: ticks times 10^9 would overflow after some days of uptime.
    constexpr long long kNsPerSecond = 1000000000LL;
    return counter.QuadPart / perSecond * kNsPerSecond + counter.QuadPart % perSecond * kNsPerSecond / perSecond;
}

const std::string& sessionId() {
    static const std::string id = makeSessionId();
    return id;
}

}  // namespace util
