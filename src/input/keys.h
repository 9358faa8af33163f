#pragma once
// The bottom of keyboard input: the per-key tables that RiriVode's key messages fill and the UI
// script's poll reads, and the names of the keys that hotkeys and key bindings may use, both ways.
// The menu's keyboard handler and poll (ui/keyboard.h) write and read the tables; the layer's
// keyboard check (input/keep_input.h) asks what is held.
//
// Owns the tables: atomics without a lock, written by the handler on any thread and read by the UI
// script; the poll reads and resets each press counter in one exchange, so a press that lands while
// it runs goes to this frame or the next, never nowhere. A press raises its key's bit in `pending`
// after its counters, and the poll takes a word of bits in one exchange before it reads their
// counters, so it visits only the keys pressed since it last looked and still misses none. The names
// are constant tables: any thread.
#include <atomic>
#include <cstdint>
#include <string>

namespace keys {

constexpr unsigned kKeys = 256;
constexpr unsigned kKeysPerWord = 64;
constexpr unsigned kKeyWords = kKeys / kKeysPerWord;

struct Tables {
    std::atomic<bool> down[kKeys];
    std::atomic<int32_t> pressCount[kKeys];
    // Presses of a key that was not held before: what a hotkey fires on.
    std::atomic<int32_t> freshCount[kKeys];
    std::atomic<int32_t> pressModifiers[kKeys];
    std::atomic<uint32_t> handlerPadTick[kKeys];
    std::atomic<uint32_t> pollPadTick[kKeys];
    // Bit vk % 64 of word vk / 64: the key's counters went up since the poll last took its word.
    std::atomic<uint64_t> pending[kKeyWords];
};

// The one set of tables of this copy.
Tables& tables();
// The key (1-255) is held now; false outside that range.
bool down(int vk);
// Counts a press of the key (below kKeys) that the poll will see: a fresh one when it was not held
// before. Any thread.
void countPress(unsigned vk, bool fresh);

// The key's name as shown and written to settings.ini; empty for a key hotkeys can't use.
std::string name(int vk);
// A typed or stored key name (any case, or "0x" and the key in hex) to the key; 0 when none.
int parseName(const std::string& text);
// Like name, with Tab, Space, A, D, S, W, Num 1, Num 3 and Num 7 that key bindings may also use.
std::string bindingName(int vk);
// Like parseName over the binding names.
int parseBindingName(const std::string& text);
// The key has a hotkey name (whoever else may claim it).
bool hasHotkeyName(int vk);

}  // namespace keys
