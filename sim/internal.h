#pragma once
// What the sim's areas ask of each other. Nothing here is exported: the plug-in sees core/ririvode.h,
// tests see sim.h.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/types.h"
#include "sim.h"

// The virtual clock: 100-ns ticks that only frames and stalls move.
namespace vclock {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMs = 10'000;
// One hour in, so that no clock a plug-in derives from it starts at zero.
constexpr int64_t kStartTicks = 3600 * kTicksPerSecond;
int64_t ticks();
// One frame's step; whole steps add up exactly to the step's seconds over many frames.
void stepFrame();
void advance(int64_t ticks);
void setStep(double seconds);
void reset();
}  // namespace vclock

// Import redirection of plug-ins onto the virtual clock, the counted heap, the timed module walk, the
// sim's window in front and the export switches.
namespace redirect {
// A call the sim answers in place of a system DLL's, by its name.
struct Replacement {
    const char* name;
    void* function;
};
// The function of the entry with this name, null when none has it.
template <size_t N>
void* replacementNamed(const Replacement (&entries)[N], const char* name) {
    for (const Replacement& entry : entries)
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    return nullptr;
}
void setOwnModule(HMODULE module);
void patchModule(HMODULE module);
void setExportAvailable(const char* name, bool available);
void beginFrame();
uint32_t frameAllocations();
uint32_t frameFrees();
double frameToolhelpMs();
uint32_t frameToolhelpCalls();
void reset();
}  // namespace redirect

// Scripts on fibers and the frame loop.
namespace scripts {
void runFrames(int n);
// Frames finished since the reset: the index of the frame that runs now, or of the next one.
uint64_t frameIndex();
// True while a frame runs (inside a script, or in what a script's call led to).
bool busy();
void shiftWaits(int64_t ticks);
// Drops the scripts of a module and those whose function lies in [base, base + size).
void dropModule(HMODULE module, uintptr_t base, size_t size);
void lastFrameStats(SimFrameStats* out);
void reset();
}  // namespace scripts

// Loaded plug-ins.
namespace plugins {
HMODULE load(const wchar_t* path);
bool unload(HMODULE module);
int unloadAll();
// Runs a reload asked for during the frame; called by the frame loop after the scripts ran.
void reloadIfRequested();
void reset();
void stop();
}  // namespace plugins

namespace input {
void dropRange(uintptr_t base, size_t size);
void reset();
}  // namespace input

namespace transcript {
void setGameFolder(const wchar_t* folder);
void reset();
// The notifications shown in the last `seconds` of virtual time, oldest first: the game's feed.
std::vector<std::string> recentNotifications(double seconds);
}  // namespace transcript

namespace draw {
struct Item {
    SimDraw draw;
    std::string text;
};
void beginFrame();
void endFrame();
const std::vector<Item>& lastFrame();
// The path of a texture, empty when the id was never handed out.
std::wstring texturePath(int id);
void reset();
}  // namespace draw

namespace world {
struct Body {
    int type = 0;
    ModelKey model = 0;
    Vec3 position;
    float heading = 0;
    int health = 200;
    bool visible = true;
};
// The live entity of a handle (both words must match), null otherwise.
Body* find(Entity entity);
Entity player();
Entity add(int type, ModelKey model, const Vec3& position, float heading);
void reset();
}  // namespace world

namespace natives {
// Fills result (at least 32 zeroed words) from the pushed argument words.
using Handler = void (*)(const uint64_t* args, int count, uint64_t* result);
void add(uint64_t hash, Handler handler);
void start();
void beginFrame();
uint32_t frameCalls();
void reset();
// Area files in sim/natives/.
void registerPlayer();
void registerEntity();
}  // namespace natives

// The game's window, RiriVode's overlay and the window in front.
namespace game_window {
// The game's window, made once; the thread that first calls owns it.
void make();
// The game's window and RiriVode's overlay over it, made once.
void makeOverlay();
// What redirected modules' GetForegroundWindow answers.
HWND inFront();
// The game's window in front again.
void reset();
}  // namespace game_window

// WinHTTP for redirected modules: scripted replies per host and path.
namespace http {
// The sim's stand-in for a WinHTTP call by name, null for a call it doesn't answer.
void* replacement(const char* name);
// Ends every reply still waiting and makes later ones fail at once until the reset, so that threads
// of plug-ins being unloaded finish.
void cancelWaits();
void reset();
}  // namespace http

namespace game_image {
void* faultingPage();
void reset();
}  // namespace game_image
