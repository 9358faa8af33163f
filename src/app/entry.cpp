// The plug-in's library entry: RiriVode loads the DLL and the scripts it registers here do the rest.
#include <windows.h>

#include "app/main.h"
#include "camera/firstperson.h"
#include "core/guard.h"
#include "core/instance.h"
#include "core/jobs.h"
#include "core/loaded_modules.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "game/give_back.h"
#include "ui/keyboard.h"
#include "ui/navigation.h"
#include "input/pads.h"

// libstdc++'s own call for giving back what it keeps for the life of the process (made for memory
// checkers); no header of it declares it.
namespace __gnu_cxx {
void __freeres();
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            runtime::setModuleHandle(instance);
            DisableThreadLibraryCalls(instance);
            scriptRegister(instance, main::uiScript);
            scriptRegister(instance, jobs::workerScript);
            keyboardHandlerRegister(keyboard::keyboardHandler);
            break;
        case DLL_PROCESS_DETACH:
            pads::shutdown();
            // The camera request given back and the game's camera call its own target again before this
            // copy's code goes (Body Shape's shutdown, when it comes, goes just before).
            firstperson::shutdown();
            // What the game's memory refused on the last frames gets its last try before the code goes.
            give_back::finish();
            // The loader's notices must not reach this DLL's code once it is gone.
            loaded_modules::stopWatching();
            // RiriVode keeps what it was last told: a copy leaving with the menu open must not leave
            // the game without its keys.
            navigation::releaseGameInput();
            keyboardHandlerUnregister(keyboard::keyboardHandler);
            scriptUnregister(instance);
            instance::release();
            // The handler's code leaves with this DLL.
            guard::shutdown();
            // The C++ runtime linked into this DLL keeps a pool for exceptions thrown when the heap is
            // full, made by its start-up code in every copy and never given back by it: 73 kB a reload.
            // Nothing of ours throws from here on.
            __gnu_cxx::__freeres();
            break;
        default:
            break;
    }
    return TRUE;
}
