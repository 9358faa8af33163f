#pragma once
// The two modes that borrow the keyboard and the pad from the menu for a moment: a key capture, which
// waits for the next named key or two pad buttons held together, and text entry, which lets the user
// type a short text. Both are started by menu actions and advanced by the menu step; the keyboard
// handler feeds captured keys in from any thread.
#include <cstddef>
#include <functional>
#include <string>

namespace text_entry {

// Typing adds characters only below this many bytes: what a text offered for editing is cut to.
constexpr size_t kTextEntryBytes = 40;

// Capture results besides a key (1-255): a pad combo is this plus its two button bits.
constexpr int kCapturedPadCombo = 0x10000;
// Esc was pressed: the caller is to set no key.
constexpr int kCapturedEsc = 0x20000;
// Backspace, '-', Num 0, B alone or nothing within 10 s: the caller is to cancel.
constexpr int kCaptureCancelled = 0;

// Waits for a hotkey (a key with a hotkey name) or a pad combo; done gets exactly one result.
// A capture still running is replaced, its callback dropped without a call.
void beginKeyCapture(std::function<void(int)> done);
// The same for a key binding: binding key names, with the modifiers held (captureModifiers).
void beginBindingCapture(std::function<void(int)> done);
// Once a frame from the menu step, right after the input poll: the pad, the time-out, the result.
void captureTick(double now);
// A capture runs.
bool isCapturingKey();
// A capture runs and one pad button was pressed and let go alone: "Hold one, press another".
bool captureWantsSecondButton();
// Ctrl 1, Alt 2, Shift 4 held with the captured key (binding capture only, else 0).
int captureModifiers();
// From the keyboard handler, for a key-down that is neither a repeat nor a modifier or pad key while
// a capture runs: true when the capture took it (Esc included).
bool offerCapturedKey(int vk, int modifiers);
// From the keyboard handler, for a key-up: true when it is the release of the key a capture took,
// which is swallowed.
bool releaseCapturedKey(int vk);
// The key whose press a capture took and which is still held (27 while a captured Esc is), 0 none.
int consumedKey();

// Starts typing with the prompt (translated here) and the initial text; done gets the trimmed text
// on Enter, nothing on Esc. Typing that was under way is replaced, its callback dropped.
void beginTextEntry(const std::string& prompt, const std::string& initial,
                    std::function<void(const std::string&)> done);
// Text is being typed.
bool textEntryActive();
// Once a frame from the menu step while typing, instead of navigation: this frame's keys.
void textEntryTick();
// The translated prompt while typing.
const std::string& textEntryPrompt();
// The text typed so far.
const std::string& textEntryText();
// Forgets everything this module learned or was handed since load (each test starts from it).
// The words a capture shares with the keyboard handler stay as they are: a capture is ended first.
void resetTextEntryState();

}  // namespace text_entry
