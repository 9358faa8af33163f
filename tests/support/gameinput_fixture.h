#pragma once
// The layer's gameinput.dll stand-in (tests/fixtures/gameinput.cpp) in end-to-end tests: loaded once
// for the run, as its tables keep the stubs a copy put there for the game's whole run.
#include <windows.h>

#include <string>

#include "support/session.h"

namespace gameinput_fixture {

// The fixture, loaded (once; later calls find it loaded); null when it didn't load.
inline HMODULE load() { return LoadLibraryW((session::binDir() + L"\\fixtures\\gameinput.dll").c_str()); }

}  // namespace gameinput_fixture
