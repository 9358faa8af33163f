#pragma once
// The one place where the layers below get the modules above them: fills every slot of
// ui/slots.h, game/slots.h and core/events.h whose module is built, and hands the weapon catalog the
// carry limits' weapon classes. A slot whose module isn't built stays empty, and its caller takes the
// answer it has for "none".
// Uses app's settings, hotkey settings and Remember Options, the player's effects, the camera
// features, the carry limits and the weapon catalog.
// UI script only, once at start-up, before any page is built.

namespace wiring {

// Fills the slots; calling it again fills them with the same modules.
void fillSlots();

}  // namespace wiring
