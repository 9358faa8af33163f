#pragma once
// The one start of every unit-test executable (tests/<area>/; e2e loads the real plug-in instead): the
// product code linked into it is put on the sim's virtual clock and RiriVode's look-ups, as RiriVode
// would after loading the plug-in, and the worker script starts once, so that what waits for the game
// runs as a worker job. An area that needs more at that start hands it in from an initialiser of its
// own (app: its settings file and the UI script; ui: no overlay of the hook's). Test thread only.
#include <functional>

namespace environment {

// Runs `step` once at the start, after the sim is reset and the executable redirected and before the
// worker script is registered and the first frame runs; true, so that an initialiser can keep it.
bool atStart(std::function<void()> step);
// Leaves the sim's reset out of the start, and with it RiriVode's overlay window that the reset makes:
// the overlay module's tests make their own. True, as atStart.
bool withoutHookOverlay();

}  // namespace environment
