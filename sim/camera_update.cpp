// The game's camera update in the stand-in image, as build 1.0.2.1 has it: the camera class's
// virtual table, whose slot 5 holds the update; the update, which calls the game's callee with the
// camera component as its first argument through a real x64 call rel32; the callee, which turns the
// component's mode to first person while its request asks for it and back after. A thread of the game
// runs the update once a frame before the scripts (or back to back, when a test asks), and the
// component is an object of the game's own, which the game rewrites, replaces or frees.
//
// Index: layout; the game's side; the camera thread; laying out; controls.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "internal.h"

namespace {

// ---- layout --------------------------------------------------------------------------------------

constexpr uint32_t kPageSize = 0x1000;
constexpr uint32_t kComponentClass = 0x65B7D70;
constexpr uint32_t kUpdateSlot = 0x65B7D98;
constexpr uint32_t kCameraUpdate = 0x42240E0;
constexpr uint32_t kCallSite = 0x4224454;  // mov rcx, rbx; call rel32; mov rcx, rbx
constexpr uint32_t kCallInstruction = kCallSite + 3;
constexpr uint32_t kCallNext = kCallInstruction + 5;
constexpr uint32_t kCallee = 0xAA00F0;
constexpr size_t kMode = 0x98;
constexpr size_t kPrevious = 0x9C;
constexpr size_t kRequest = 0xA8;
constexpr int32_t kFirstPerson = 2;
constexpr int32_t kThirdPerson = 0;
constexpr uint8_t kCall = 0xE8;
constexpr uint8_t kJump = 0xE9;

// The update's entry: keeps the component in rbx and goes on to the call site.
constexpr uint8_t kUpdateEntry[] = {
    0x53,                    // push rbx
    0x48, 0x83, 0xEC, 0x20,  // sub rsp, 0x20: the callee's shadow space
    0x48, 0x89, 0xCB,        // mov rbx, rcx
};
// The call site and the update's end.
constexpr uint8_t kCallSiteCode[] = {
    0x48, 0x89, 0xD9,                    // mov rcx, rbx
    kCall, 0x00, 0x00, 0x00, 0x00,       // call the callee
    0x48, 0x89, 0xD9,                    // mov rcx, rbx
    0x48, 0x83, 0xC4, 0x20,              // add rsp, 0x20
    0x5B,                                // pop rbx
    0xC3,                                // ret
};

using game_image::get;
using game_image::put;

int32_t relative(uint32_t from, uint32_t to) { return static_cast<int32_t>(static_cast<int64_t>(to) - from); }

// ---- the game's side -----------------------------------------------------------------------------

// Guarded by `lock`, which the camera thread holds through each update it runs.
struct State {
    unsigned char* image = nullptr;
    unsigned char* component = nullptr;  // a page of the game's heap, freed when replaced
    bool updating = true;
    bool freeRunning = false;
    bool readOnly = false;
    uint64_t asked = 0;  // frames' updates asked for and run
    uint64_t ran = 0;
};
State state;
std::mutex lock;
std::condition_variable wake;
std::condition_variable finished;
bool threadStarted = false;
std::atomic<int64_t> updates{0};
std::atomic<uint64_t> calleeArgument{0};
unsigned char* otherHook = nullptr;

unsigned char* newComponent() {
    auto* component = static_cast<unsigned char*>(VirtualAlloc(nullptr, kPageSize, MEM_COMMIT | MEM_RESERVE,
                                                               PAGE_READWRITE));
    if (!component) return nullptr;
    put(component, reinterpret_cast<uint64_t>(state.image + kComponentClass));
    put(component + kMode, kThirdPerson);
    put(component + kPrevious, kThirdPerson);
    put(component + kRequest, 0);
    return component;
}

void dropComponent() {
    if (state.component) VirtualFree(state.component, 0, MEM_RELEASE);
    state.component = nullptr;
}

// The game's callee: the view follows the request. A read-only component (a test's) is left as it is.
void cameraCallee(unsigned char* component) {
    calleeArgument = reinterpret_cast<uint64_t>(component);
    if (!component || component != state.component || state.readOnly) return;
    const int32_t mode = get<int32_t>(component + kMode);
    if (get<int32_t>(component + kRequest) == kFirstPerson) {
        if (mode == kFirstPerson) return;
        put(component + kPrevious, mode);
        put(component + kMode, kFirstPerson);
    } else if (mode == kFirstPerson) {
        put(component + kMode, get<int32_t>(component + kPrevious));
    }
}

// ---- the camera thread ---------------------------------------------------------------------------

// With the lock held: one run of the update through the component's class, as the game calls it.
void runUpdate() {
    if (!state.image || !state.component || !state.updating) return;
    using Update = void (*)(void* component);
    const auto* classTable = reinterpret_cast<void* const*>(get<uint64_t>(state.component));
    ++updates;
    reinterpret_cast<Update>(classTable[(kUpdateSlot - kComponentClass) / sizeof(void*)])(state.component);
}

void cameraThread() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [] { return state.asked > state.ran || state.freeRunning; });
        runUpdate();
        state.ran = state.asked;
        finished.notify_all();
        if (state.freeRunning) {
            hold.unlock();
            SwitchToThread();
            hold.lock();
        }
    }
}

// With the lock held.
void startThread() {
    if (threadStarted) return;
    threadStarted = true;
    // It lives as long as the game does and ends with the process.
    std::thread(cameraThread).detach();
}

// ---- laying out ----------------------------------------------------------------------------------

void writeCode(unsigned char* at, const uint8_t* code, size_t size) { std::memcpy(at, code, size); }

// Free pages of its own within reach of the image's code, as another program would place them.
unsigned char* pageNear(unsigned char* image) {
    constexpr uintptr_t kStep = 0x10000;
    const auto base = reinterpret_cast<uintptr_t>(image);
    for (uintptr_t distance = kStep; distance < 0x40000000; distance += kStep)
        for (const uintptr_t at : {base - distance, base + 0x0C000000 + distance})
            if (void* page = VirtualAlloc(reinterpret_cast<void*>(at), kPageSize, MEM_COMMIT | MEM_RESERVE,
                                          PAGE_EXECUTE_READWRITE))
                return static_cast<unsigned char*>(page);
    return nullptr;
}

void protect(unsigned char* at, uint32_t size, DWORD protection) {
    DWORD previous = 0;
    VirtualProtect(at, size, protection, &previous);
    FlushInstructionCache(GetCurrentProcess(), at, size);
}

}  // namespace

namespace camera_sim {

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    std::lock_guard<std::mutex> hold(lock);
    dropComponent();
    state.image = nullptr;
    if (otherHook) VirtualFree(otherHook, 0, MEM_RELEASE);
    otherHook = nullptr;
    if (!base) return;
    std::vector<uint32_t> pages;
    for (const uint32_t offset : {kCameraUpdate, kCallee, kUpdateSlot})
        if (!game_image::commitPage(base, sizeOfImage, offset, &pages)) return;
    writeCode(base + kCameraUpdate, kUpdateEntry, sizeof kUpdateEntry);
    const uint32_t jump = kCameraUpdate + sizeof kUpdateEntry;
    base[jump] = kJump;
    put(base + jump + 1, relative(jump + 5, kCallSite));
    writeCode(base + kCallSite, kCallSiteCode, sizeof kCallSiteCode);
    put(base + kCallInstruction + 1, relative(kCallNext, kCallee));
    const std::vector<unsigned char> callee = game_image::jumpTo(reinterpret_cast<const void*>(cameraCallee));
    writeCode(base + kCallee, callee.data(), callee.size());
    put(base + kUpdateSlot, reinterpret_cast<uint64_t>(base + kCameraUpdate));
    for (const uint32_t offset : {kCameraUpdate, kCallee})
        protect(base + (offset & ~(kPageSize - 1)), kPageSize, PAGE_EXECUTE_READ);
    protect(base + (kUpdateSlot & ~(kPageSize - 1)), kPageSize, PAGE_READONLY);
    state.image = base;
    state.component = newComponent();
    // Another program's hook of the call: a jump of its own on to the game's callee.
    otherHook = pageNear(base);
    if (otherHook) {
        const std::vector<unsigned char> onward = game_image::jumpTo(base + kCallee);
        writeCode(otherHook, onward.data(), onward.size());
        protect(otherHook, kPageSize, PAGE_EXECUTE_READ);
    }
}

void beginFrame() {
    std::unique_lock<std::mutex> hold(lock);
    if (!state.image) return;
    startThread();
    if (state.freeRunning) return;
    ++state.asked;
    wake.notify_all();
    finished.wait(hold, [] { return state.ran >= state.asked; });
}

void reset() {
    std::lock_guard<std::mutex> hold(lock);
    state.updating = true;
    state.freeRunning = false;
    state.readOnly = false;
    updates = 0;
    calleeArgument = 0;
}

}  // namespace camera_sim

// ---- controls ------------------------------------------------------------------------------------

SIM_API uint64_t sim_cameraComponent() {
    std::lock_guard<std::mutex> hold(lock);
    return reinterpret_cast<uint64_t>(state.component);
}
SIM_API int32_t sim_cameraField(uint32_t offset) {
    std::lock_guard<std::mutex> hold(lock);
    return state.component && offset + 4 <= kPageSize ? get<int32_t>(state.component + offset) : 0;
}
SIM_API void sim_setCameraField(uint32_t offset, int32_t value) {
    std::lock_guard<std::mutex> hold(lock);
    if (state.component && !state.readOnly && offset + 4 <= kPageSize) put(state.component + offset, value);
}
SIM_API void sim_replaceCameraComponent() {
    std::lock_guard<std::mutex> hold(lock);
    if (!state.image) return;
    unsigned char* fresh = newComponent();
    dropComponent();
    state.component = fresh;
    state.readOnly = false;
}
SIM_API void sim_setCameraComponentReadOnly(int readOnly) {
    std::lock_guard<std::mutex> hold(lock);
    if (!state.component) return;
    state.readOnly = readOnly != 0;
    DWORD previous = 0;
    VirtualProtect(state.component, kPageSize, state.readOnly ? PAGE_READONLY : PAGE_READWRITE, &previous);
}
SIM_API void sim_setCameraUpdates(int running) {
    std::lock_guard<std::mutex> hold(lock);
    state.updating = running != 0;
}
SIM_API void sim_setCameraThreadFreeRunning(int on) {
    std::lock_guard<std::mutex> hold(lock);
    state.freeRunning = on != 0;
    if (state.freeRunning && state.image) startThread();
    wake.notify_all();
}
SIM_API int64_t sim_cameraUpdateCount() { return updates.load(); }
SIM_API uint64_t sim_cameraCalleeArgument() { return calleeArgument.load(); }
SIM_API int32_t sim_cameraCallDisplacement() {
    std::lock_guard<std::mutex> hold(lock);
    return state.image ? get<int32_t>(state.image + kCallInstruction + 1) : 0;
}
SIM_API int32_t sim_cameraGameDisplacement() { return relative(kCallNext, kCallee); }
SIM_API uint64_t sim_otherCameraHook() {
    std::lock_guard<std::mutex> hold(lock);
    return reinterpret_cast<uint64_t>(otherHook);
}
SIM_API int sim_writeCameraCode(uint32_t offset, const uint8_t* bytes, int length) {
    std::lock_guard<std::mutex> hold(lock);
    const uint32_t lastPage = (offset + static_cast<uint32_t>(length) - 1) & ~(kPageSize - 1);
    if (!state.image || !bytes || length <= 0 || (offset & ~(kPageSize - 1)) != lastPage) return 0;
    unsigned char* at = state.image + offset;
    DWORD previous = 0;
    if (!VirtualProtect(at, static_cast<SIZE_T>(length), PAGE_EXECUTE_READWRITE, &previous)) return 0;
    std::memcpy(at, bytes, static_cast<size_t>(length));
    VirtualProtect(at, static_cast<SIZE_T>(length), previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), at, static_cast<SIZE_T>(length));
    return 1;
}
