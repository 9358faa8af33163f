#include "core/runtime.h"

namespace {

HMODULE pluginModule = nullptr;

}  // namespace

namespace main {

bool cleanRecordingMode = false;
bool unloaded = false;

void setModuleHandle(HMODULE module) { pluginModule = module; }

HMODULE moduleHandle() { return pluginModule; }

}  // namespace main
