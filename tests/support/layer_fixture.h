#pragma once
// The emulator layer's stand-in module (tests/fixtures/layer_input.cpp) in end-to-end tests: loaded
// from the game folder as the game loads it, reading the sim's keyboard and pads, and ended after the
// plug-ins.
#include <windows.h>

#include <string>

#include "sim.h"
#include "support/session.h"

namespace layer_fixture {

// One of the fixture's exports as a function of the given type, null when missing.
template <typename Fn>
Fn exported(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The fixture, loaded and redirected to the sim; null when it didn't load.
inline HMODULE load() {
    const std::wstring path = session::binDir() + L"\\fixtures\\layer_input.dll";
    HMODULE module = LoadLibraryW(path.c_str());
    if (module) sim_redirectModule(module);
    return module;
}

// Ends a session that loaded the fixture: the plug-ins go first, then the fixture.
inline void finish(HMODULE module) {
    sim_reset();
    if (module) FreeLibrary(module);
}

}  // namespace layer_fixture
