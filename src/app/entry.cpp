// The plug-in's library entry: RiriVode loads the DLL and the scripts it registers here do the rest.
#include <windows.h>

#include "app/main.h"
#include "core/guard.h"
#include "core/instance.h"
#include "core/jobs.h"
#include "core/loaded_modules.h"
#include "core/ririvode.h"
#include "core/runtime.h"
#include "ui/keyboard.h"
#include "ui/navigation.h"
#include "input/pads.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            main::setModuleHandle(instance);
            DisableThreadLibraryCalls(instance);
            scriptRegister(instance, main::uiScript);
            scriptRegister(instance, jobs::workerScript);
            keyboardHandlerRegister(ui::keyboardHandler);
            break;
        case DLL_PROCESS_DETACH:
            pads::shutdown();
            // The loader's notices must not reach this DLL's code once it is gone.
            loaded_modules::stopWatching();
            // RiriVode keeps what it was last told: a copy leaving with the menu open must not leave
            // the game without its keys.
            ui::releaseGameInput();
            keyboardHandlerUnregister(ui::keyboardHandler);
            scriptUnregister(instance);
            instance::release();
            // The handler's code leaves with this DLL.
            guard::shutdown();
            break;
        default:
            break;
    }
    return TRUE;
}
