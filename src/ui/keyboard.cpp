#include "ui/keyboard.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr unsigned kKeys = 256;
constexpr DWORD kPadFirst = 195, kPadLast = 218;
// A pad button our own pad read already counted comes through the handler again shortly after.
constexpr DWORD kPadEchoMs = 300;

// Shared between the handler (any thread) and the UI script without a lock: every value is a byte or
// an aligned 32-bit word.
struct KeyTables {
    std::atomic<bool> down[kKeys];
    std::atomic<int32_t> pressCount[kKeys];
    std::atomic<int32_t> pressModifiers[kKeys];
    std::atomic<uint32_t> handlerPadTick[kKeys];
    std::atomic<uint32_t> pollPadTick[kKeys];
};
KeyTables keys{};
std::atomic<bool> lastWasPad{false};

bool isDown(unsigned vk) { return keys.down[vk].load(std::memory_order_relaxed); }

int modifiersAtPress(bool withAlt) {
    int bits = ui::currentModifiers();
    if (withAlt) bits |= 2;
    return bits;
}

bool inRange(int vk) { return vk >= 1 && vk <= 255; }

}  // namespace

namespace ui {

void keyboardHandler(DWORD key, WORD, BYTE, BOOL, BOOL withAlt, BOOL, BOOL isUpNow) {
    if (key >= kKeys) return;
    keys.down[key] = !isUpNow;
    if (isUpNow) return;
    const bool pad = key >= kPadFirst && key <= kPadLast;
    if (pad) {
        const uint32_t now = GetTickCount();
        if (now - keys.pollPadTick[key].load() < kPadEchoMs) return;
        keys.handlerPadTick[key] = now;
    }
    keys.pressCount[key].fetch_add(1);
    keys.pressModifiers[key] = modifiersAtPress(withAlt);
    lastWasPad = pad;
}

bool keyDown(int vk) { return inRange(vk) && isDown(static_cast<unsigned>(vk)); }

int keyPressModifiers(int vk) { return inRange(vk) ? keys.pressModifiers[vk].load() : 0; }

int currentModifiers() {
    int bits = 0;
    if (isDown(17) || isDown(162) || isDown(163)) bits |= 1;
    if (isDown(18) || isDown(164) || isDown(165)) bits |= 2;
    if (isDown(16) || isDown(160) || isDown(161)) bits |= 4;
    return bits;
}

bool lastPressWasPad() { return lastWasPad; }

}  // namespace ui
