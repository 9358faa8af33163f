#pragma once
// The calls RiriVode offers a plug-in. Both this plug-in and the simulated hook in sim/ include this
// header; the plug-in links whatever RiriVode.dll exports these names.
#include <windows.h>
#include <cstdint>

#include "core/types.h"

#if defined(RIRIVODE_BUILDING)
#define RIRIVODE_API extern "C" __declspec(dllexport)
#else
#define RIRIVODE_API extern "C" __declspec(dllimport)
#endif

using ScriptFunction = void (*)();
// key, repeat count, scan code, extended, with Alt, was down before, is up now
using KeyboardHandler = void (*)(DWORD key, WORD repeats, BYTE scanCode, BOOL extended, BOOL withAlt,
                                 BOOL wasDownBefore, BOOL isUpNow);

RIRIVODE_API void scriptRegister(HMODULE module, ScriptFunction script);
RIRIVODE_API void scriptUnregister(HMODULE module);
RIRIVODE_API void scriptWait(DWORD ms);

RIRIVODE_API void keyboardHandlerRegister(KeyboardHandler handler);
RIRIVODE_API void keyboardHandlerUnregister(KeyboardHandler handler);

RIRIVODE_API void nativeInit(uint64_t hash);
RIRIVODE_API void nativePush64(uint64_t word);
// The address of the game's result area for the call just made.
RIRIVODE_API uint64_t* nativeCall();
RIRIVODE_API int nativeExists(uint64_t hash);

// Positions and sizes are fractions of the game window's client area; colours 0xRRGGBBAA.
RIRIVODE_API void drawRect(float x, float y, float width, float height, uint32_t rgba);
// align: 0 left, 1 centre, 2 right
RIRIVODE_API void drawText(const char* utf8, float x, float y, float size, uint32_t rgba, int align);
RIRIVODE_API void drawImage(int texture, float x, float y, float width, float height, float opacity);
// A texture for a PNG file (UTF-8 full path); negative when refused.
RIRIVODE_API int createTexture(const char* utf8Path);

RIRIVODE_API void logLine(const char* text);
RIRIVODE_API void showNotification(const char* text);
// bit 0 keyboard, bit 1 pads
RIRIVODE_API void blockGameInput(uint32_t mask);

// Non-zero on success.
RIRIVODE_API int spawnPed(ModelKey model, const Vec3* position, float heading, Entity* out);
RIRIVODE_API int spawnVehicle(ModelKey model, const Vec3* position, float heading, Entity* out);

RIRIVODE_API uintptr_t getGameBase();
RIRIVODE_API uint32_t getGameVersion();
RIRIVODE_API uint32_t getHookVersion();

// Optional exports: not every RiriVode has them, so they are only looked up by name at run time, in
// one place (core/hook_exports.h).
namespace ririvode {
using GetHookKeyFn = int (*)(int which);       // 0 console, 1 plugin reload -> virtual key
using SetHookKeyFn = int (*)(int which, int vk);  // non-zero on success
using RequestPluginReloadFn = int (*)();          // non-zero when a reload was scheduled
using GetPadStateFn = int (*)(PadReport* out);    // non-zero when a pad answered
using GameInViewFn = int (*)();                   // non-zero while the game's view is in front
using SetPerfLogFn = void (*)(int on);
}  // namespace ririvode
