#pragma once
// The small DLLs of tests/fixtures/ that stand for other modules in the game, as the tests load them:
// the emulator layer's stand-in (layer_input.dll), read by the layer analysis and keep-input tests and
// loaded from the game folder in end-to-end ones, and the layer's gameinput.dll stand-in. Test thread
// only.
#include <windows.h>

#include <string>

#include "sim.h"
#include "support/session.h"

namespace fixtures {

// The fixture's file beside the test executable: bin\fixtures\<dll>.
inline std::wstring file(const wchar_t* dll) { return session::binDir() + L"\\fixtures\\" + dll; }

// One of a fixture's exports as a function of the given type, null when missing.
template <typename Fn>
Fn exported(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The layer fixture, loaded with its own imports (the module as the analysis finds it); null when it
// didn't load.
inline HMODULE openLayer() { return LoadLibraryW(file(L"layer_input.dll").c_str()); }

// The layer fixture, loaded and redirected to the sim, so that it reads the sim's keyboard and pads
// as the game's layer reads the real ones; null when it didn't load.
inline HMODULE loadLayer() {
    HMODULE module = openLayer();
    if (module) sim_redirectModule(module);
    return module;
}

// Ends a session that loaded the layer fixture: the plug-ins go first, then the fixture.
inline void finishLayer(HMODULE module) {
    sim_reset();
    if (module) FreeLibrary(module);
}

// The gameinput fixture, loaded (once for the run: its tables keep the stubs a copy put there for the
// game's whole run; later calls find it loaded); null when it didn't load.
inline HMODULE loadGameInput() { return LoadLibraryW(file(L"gameinput.dll").c_str()); }

}  // namespace fixtures
