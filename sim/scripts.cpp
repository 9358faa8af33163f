// Scripts on fibers and the frame loop. Every script has its own fiber; a frame resumes the due ones
// one after another on the thread that runs the frames, so two scripts never run at once and a
// script's wait is a switch back to the frame.
//
// Plug-ins may register and unregister from other threads too: a plug-in whose own thread holds the
// last reference on it runs its DllMain detach there. The list is therefore locked, but never across
// a switch into a script, so a script may register and unregister on its own.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

#include <x86intrin.h>

#include "core/ririvode.h"
#include "internal.h"

namespace {

constexpr SIZE_T kStackBytes = 1 << 20;

struct Script {
    HMODULE module = nullptr;
    ScriptFunction function = nullptr;
    void* fiber = nullptr;
    std::atomic<bool> dead{false};
    // The script is due on a frame after waitFrame once the clock is waitTicks past waitedAt.
    int64_t waitFrame = -1;
    int64_t waitedAt = 0;
    int64_t waitTicks = 0;
    // Held by a test alone while the module's other scripts run on (a worker stuck in a long job).
    bool held = false;
};

std::mutex lock;
std::vector<std::unique_ptr<Script>> all;
std::set<HMODULE> paused;
void* frameFiber = nullptr;
std::atomic<Script*> running{nullptr};
std::atomic<bool> inFrame{false};
uint64_t frames = 0;
SimFrameStats last{};
double msPerCount = 0;
// The wait is the hook's call too: the switch into a script and the script's way out through
// scriptWait are the hook's work, not the script's, and count into hookTicks like any other call.
uint64_t switchedInAt = 0;
uint64_t waitEnteredAt = 0;

// GCC 12 takes the TEB read inside mingw's GetCurrentFiber for an access past a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
__attribute__((noinline)) void* currentFiber() { return GetCurrentFiber(); }
#pragma GCC diagnostic pop

void CALLBACK fiberMain(void* parameter) {
    Script* script = static_cast<Script*>(parameter);
    script->function();
    // A fiber must not delete itself: the frame does it after switching back.
    script->dead = true;
    for (;;) SwitchToFiber(frameFiber);
}

bool due(const Script& script) {
    return !script.dead && !script.held && !paused.count(script.module) && static_cast<int64_t>(frames) > script.waitFrame &&
           vclock::ticks() - script.waitedAt >= script.waitTicks;
}

// With the lock held. Only from outside any frame: the running fiber is never among the ones deleted.
void sweep() {
    if (inFrame || running) return;
    auto end = std::remove_if(all.begin(), all.end(), [](const std::unique_ptr<Script>& script) {
        if (!script->dead) return false;
        if (script->fiber) DeleteFiber(script->fiber);
        return true;
    });
    all.erase(end, all.end());
}

double realMs() {
    if (msPerCount == 0) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        msPerCount = 1000.0 / static_cast<double>(frequency.QuadPart);
    }
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * msPerCount;
}

// The time stamp counter's rate against the performance counter, over the run since the first frame:
// a script's time is read on the time stamp counter alone, as the performance counter is a call into
// wine that would add its own time to the script's.
double rateStartMs = 0;
uint64_t rateStartTick = 0;

void startRateClock() {
    if (rateStartTick != 0) return;
    rateStartMs = realMs();
    rateStartTick = __rdtsc();
}

double msPerTick() {
    const uint64_t ticks = __rdtsc() - rateStartTick;
    return ticks > 0 ? (realMs() - rateStartMs) / static_cast<double>(ticks) : 0;
}

void runOneFrame() {
    inFrame = true;
    vclock::stepFrame();
    draw::beginFrame();
    natives::beginFrame();
    redirect::beginFrame();
    hid::beginFrame();
    natives::stepGameScripts();
    SimFrameStats stats{};
    // Scripts registered during the frame start on the next one. Entries are only removed outside a
    // frame, so the first `count` stay where they are while the frame runs.
    script_tasks::beginFrame();
    metaped_sim::beginFrame();
    vehicle_mods_sim::beginFrame();
    wallet_sim::beginFrame();
    story::beginFrame();
    camera_sim::beginFrame();
    weapons_sim::beginFrame();
    script_tasks::enterScripts();
    std::unique_lock<std::mutex> hold(lock);
    const size_t count = all.size();
    for (size_t i = 0; i < count; ++i) {
        Script* script = all[i].get();
        if (script->dead) continue;
        uint64_t spentTicks = 0;
        scripts::hookTicks = 0;
        scripts::hookCalls = 0;
        if (due(*script)) {
            running = script;
            hold.unlock();
            // No call into the hook is under way when the frame switches into a script: a depth left
            // is a call the plug-in's fault guard resumed out of, whose end never ran.
            scripts::hookDepth = 0;
            const uint64_t startTick = __rdtsc();
            switchedInAt = startTick;
            waitEnteredAt = 0;
            SwitchToFiber(script->fiber);
            const uint64_t endTick = __rdtsc();
            if (waitEnteredAt != 0 && endTick > waitEnteredAt) scripts::hookTicks += endTick - waitEnteredAt;
            if (endTick > startTick) spentTicks = endTick - startTick;
            hold.lock();
            running = nullptr;
        }
        if (stats.scripts < static_cast<int>(std::size(stats.scriptMs))) {
            const double rate = msPerTick();
            stats.hookMs[stats.scripts] = static_cast<double>(scripts::hookTicks) * rate;
            stats.hookCalls[stats.scripts] = scripts::hookCalls;
            stats.scriptMs[stats.scripts++] = static_cast<double>(spentTicks) * rate;
        }
    }
    hold.unlock();
    script_tasks::leaveScripts();
    // The game's physics step follows the scripts, so what they set this frame moves the world now.
    motion::step(static_cast<float>(vclock::stepSeconds()));
    driving::step(static_cast<float>(vclock::stepSeconds()));
    vehicle_physics::step(static_cast<float>(vclock::stepSeconds()));
    terrain::step(static_cast<float>(vclock::stepSeconds()));
    ++frames;
    plugins::reloadIfRequested();
    draw::endFrame();
    stats.nativeCalls = natives::frameCalls();
    stats.drawCalls = static_cast<uint32_t>(draw::lastFrame().size());
    stats.heapAllocations = redirect::frameAllocations();
    stats.heapFrees = redirect::frameFrees();
    stats.toolhelpMs = redirect::frameToolhelpMs();
    stats.toolhelpCalls = redirect::frameToolhelpCalls();
    last = stats;
    std::lock_guard<std::mutex> sweeping(lock);
    inFrame = false;
    sweep();
}

}  // namespace

namespace scripts {

// Time stamp counter ticks the running script spent in the hook's calls, how many calls they were,
// and how deep in them the thread that runs the frames is. The counter costs a few cycles where the
// performance counter is a call into wine, which would weigh more than many of the calls it times.
const void* frameThread = nullptr;
int hookDepth = 0;
uint64_t hookTicks = 0;
uint32_t hookCalls = 0;

bool scriptRunning() { return running != nullptr; }

void runFrames(int n) {
    if (n <= 0 || inFrame) return;
    // The thread is left as it came: a caller that makes fibers of its own between frames expects a
    // plain thread. The scripts' fibers don't belong to a thread, so they wait across the change.
    const bool converted = !IsThreadAFiber();
    if (converted && !ConvertThreadToFiber(nullptr)) return;
    frameFiber = currentFiber();
    frameThread = thisThread();
    startRateClock();
    for (int i = 0; i < n; ++i) runOneFrame();
    if (converted) ConvertFiberToThread();
}

uint64_t frameIndex() { return frames; }

bool busy() { return inFrame || running; }

void shiftWaits(int64_t delta) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto& script : all) script->waitedAt += delta;
}

void dropModule(HMODULE module, uintptr_t base, size_t size) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto& script : all) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(script->function);
        if (script->module == module || (size && at >= base && at - base < size)) script->dead = true;
    }
    sweep();
}

void lastFrameStats(SimFrameStats* out) {
    if (out) *out = last;
}

void reset() {
    std::lock_guard<std::mutex> hold(lock);
    for (auto& script : all) script->dead = true;
    sweep();
    paused.clear();
    frames = 0;
    last = SimFrameStats{};
}

}  // namespace scripts

RIRIVODE_API void scriptRegister(HMODULE module, ScriptFunction function) {
    if (!function) return;
    auto script = std::make_unique<Script>();
    script->module = module;
    script->function = function;
    script->fiber = CreateFiber(kStackBytes, fiberMain, script.get());
    if (!script->fiber) return;
    std::lock_guard<std::mutex> hold(lock);
    all.push_back(std::move(script));
}

RIRIVODE_API void scriptUnregister(HMODULE module) { scripts::dropModule(module, 0, 0); }

RIRIVODE_API void scriptWait(DWORD ms) {
    const uint64_t entered = __rdtsc();
    // Anything but a running script (an input thread, the frame's own fiber) just gives way.
    Script* script = running;
    if (!script || !IsThreadAFiber() || currentFiber() != script->fiber) {
        Sleep(0);
        return;
    }
    script->waitFrame = static_cast<int64_t>(frames);
    script->waitedAt = vclock::ticks();
    script->waitTicks = static_cast<int64_t>(ms) * vclock::kTicksPerMs;
    waitEnteredAt = entered;
    SwitchToFiber(frameFiber);
    // Back in a later frame, which switched in at switchedInAt.
    if (scripts::hookDepth == 0) scripts::hookTicks += __rdtsc() - switchedInAt;
}

SIM_API void sim_runFrames(int n) { scripts::runFrames(n); }

SIM_API uint64_t sim_frameIndex() { return scripts::frameIndex(); }

SIM_API void sim_pauseModule(HMODULE module, int pause) {
    std::lock_guard<std::mutex> hold(lock);
    if (pause)
        paused.insert(module);
    else
        paused.erase(module);
}

SIM_API int sim_holdScript(HMODULE module, int index, int hold) {
    std::lock_guard<std::mutex> guard(lock);
    int seen = 0;
    for (auto& script : all) {
        if (script->dead || script->module != module || seen++ != index) continue;
        script->held = hold != 0;
        return 1;
    }
    return 0;
}

SIM_API int sim_scriptCount(HMODULE module) {
    std::lock_guard<std::mutex> hold(lock);
    int count = 0;
    for (auto& script : all)
        if (!script->dead && (!module || script->module == module)) ++count;
    return count;
}

SIM_API void sim_lastFrameStats(SimFrameStats* out) { scripts::lastFrameStats(out); }
