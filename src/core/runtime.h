#pragma once
// What every module may ask about this copy of the plug-in: its version, its module handle, Clean
// Recording Mode and whether it was unloaded. The composition root sets them; everything reads them.
// UI script and worker script (the two never run at once); the module handle is set before either.
#include <windows.h>

namespace runtime {

// The version this copy shows and logs.
inline constexpr const char* kVersion = "0.11.1-alpha";

// Clean Recording Mode: notifications only log and the HUD drawers draw nothing with the menu closed.
extern bool cleanRecordingMode;
// Set by Unload after every effect was switched off; from then on frames run no step. Never cleared.
extern bool unloaded;

// Keeps the plug-in's own module handle; called once, at attach.
void setModuleHandle(HMODULE module);
// The plug-in's own module handle (null in a test executable that never set it).
HMODULE moduleHandle();

}  // namespace runtime
