#pragma once
// The bottom of all user input: RiriVode hands every key message to the handler, which only writes
// per-key tables that the UI script reads once a frame.
#include <windows.h>

namespace ui {

// Registered with RiriVode at attach; called outside the scripts.
void keyboardHandler(DWORD key, WORD repeats, BYTE scanCode, BOOL extended, BOOL withAlt, BOOL wasDownBefore,
                     BOOL isUpNow);
// The key (1-255) is held now.
bool keyDown(int vk);
// Modifier bits (Ctrl 1, Alt 2, Shift 4) held when the key last went down.
int keyPressModifiers(int vk);
// Modifier bits held now.
int currentModifiers();
// The last counted press was a gamepad virtual key.
bool lastPressWasPad();

}  // namespace ui
