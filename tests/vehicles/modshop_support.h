#pragma once
// What the Mod Shop's tests share: a fresh game with the vehicle mod and Mod Shop modules as at load,
// the part names forgotten again after, and counting a notification.
#include <windows.h>

#include <string>

#include "core/files.h"
#include "game/natives.h"
#include "game/vmods.h"
#include "sim.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"

namespace modshop_support {

// A fresh game on this executable's imports, with the natives, the vehicle mods and the Mod Shop's
// state and part names as at load.
inline void resetGameAndModShop() {
    sim_resetGame();
    sim_redirectModule(GetModuleHandleW(nullptr));
    natives::resetNativesState();
    vmods::resetState();
    modshop::resetState();
    modshop_parts::resetPartNamesState();
}

// Deletes the test's vehicle_parts.txt and forgets what the Mod Shop and the vehicle mods kept.
inline void forgetModShop() {
    DeleteFileW((util::dataDir() + L"vehicle_parts.txt").c_str());
    modshop::resetState();
    modshop_parts::resetPartNamesState();
    vmods::resetState();
}

// How many notifications so far are that text, whole.
inline int notified(const std::string& text) {
    int count = 0;
    for (int i = 0; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
    return count;
}

}  // namespace modshop_support
