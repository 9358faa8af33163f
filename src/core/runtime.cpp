#include "core/runtime.h"

namespace {

// Set once at attach, before either script runs, and read by both for the life of the copy: no reset,
// a test executable simply never sets it.
struct State {
    HMODULE pluginModule = nullptr;
};
State state;

}  // namespace

namespace runtime {

bool cleanRecordingMode = false;
bool unloaded = false;

void setModuleHandle(HMODULE module) { state.pluginModule = module; }

HMODULE moduleHandle() { return state.pluginModule; }

}  // namespace runtime
