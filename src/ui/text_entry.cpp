#include "ui/text_entry.h"

#include <atomic>
#include <cstdint>
#include <utility>

#include "core/clock.h"
#include "core/i18n.h"
#include "core/text.h"
#include "input/keys.h"
#include "ui/hotkeys.h"
#include "ui/keyboard.h"
#include "ui/navigation.h"

namespace {

constexpr double kCaptureSeconds = 10.0;   // a capture that gets nothing this long is cancelled
constexpr double kAfterEscSeconds = 0.5;   // the game gets no keys this long after a captured Esc
constexpr unsigned kPadB = 0x2000;
constexpr int kEsc = 27, kEnter = 13, kBackspace = 8, kPadA = 195, kPadBKey = 196;
constexpr int kWaiting = -1;

// What a capture shares with the keyboard handler, written on any thread as well as by the UI script:
// plain atomic words, no lock. The result goes from waiting to a value once, by whichever side gets
// there first.
struct Shared {
    std::atomic<bool> capturing{false};
    std::atomic<bool> bindingCapture{false};
    std::atomic<int32_t> result{kWaiting};
    std::atomic<int32_t> consumed{0};
    std::atomic<int32_t> modifiers{0};
};
Shared shared;

// What a capture and the typing keep between frames: the UI script's alone.
struct State {
    double startedAt = 0.0;
    unsigned firstPadButton = 0;
    bool wantsSecondButton = false;
    std::function<void(int)> captureDone;

    bool typing = false;
    std::string prompt;
    std::string typed;
    std::function<void(const std::string&)> typingDone;
};
State state;

unsigned lowestBit(unsigned bits) { return bits & (~bits + 1u); }

bool setResult(int value) {
    int32_t waiting = kWaiting;
    return shared.result.compare_exchange_strong(waiting, value);
}

void startCapture(std::function<void(int)> done, bool forBinding) {
    shared.bindingCapture = false;
    shared.modifiers = 0;
    state.captureDone = std::move(done);
    shared.result = kWaiting;
    state.firstPadButton = 0;
    state.wantsSecondButton = false;
    // A button already held can't be half of the combo until it is let go and pressed again.
    keyboard::ignoreHeldPadButtons();
    state.startedAt = util::nowSeconds();
    // Which names count is settled before the handler can see the capture running.
    shared.bindingCapture = forBinding;
    shared.capturing = true;
}

void watchPad() {
    const keyboard::PadButtonState& pad = keyboard::padButtons();
    const unsigned usable = pad.buttons & ~pad.ignoredButtons & 0xFFFFu;
    const unsigned fresh = usable & ~static_cast<unsigned>(pad.previousButtons);
    if (state.firstPadButton == 0) {
        if (fresh == 0) return;
        state.firstPadButton = lowestBit(fresh);
        if (const unsigned others = fresh & ~state.firstPadButton)
            setResult(static_cast<int>(text_entry::kCapturedPadCombo + state.firstPadButton + lowestBit(others)));
        return;
    }
    if (usable & state.firstPadButton) {
        if (const unsigned others = fresh & ~state.firstPadButton)
            setResult(static_cast<int>(text_entry::kCapturedPadCombo + state.firstPadButton + lowestBit(others)));
        return;
    }
    // Let go without a second: B alone cancels, anything else asks for the second button.
    if (state.firstPadButton == kPadB && usable == 0)
        setResult(text_entry::kCaptureCancelled);
    else
        state.wantsSecondButton = true;
    state.firstPadButton = 0;
}

void endCapture(int value, double now) {
    shared.capturing = false;
    shared.result = kWaiting;
    state.firstPadButton = 0;
    state.wantsSecondButton = false;
    // The combo's buttons must not also act on the menu or the game until they are let go.
    keyboard::ignoreHeldPadButtons();
    if (value == text_entry::kCapturedEsc) navigation::keepGameInputUntil(now + kAfterEscSeconds);
    // Out of storage first: the callback may start the next capture.
    const std::function<void(int)> done = std::move(state.captureDone);
    state.captureDone = nullptr;
    if (done) done(value);
}

bool isCancelKey(int vk) { return vk == kBackspace || vk == 189 || vk == 96; }

// The character a key adds, 0 for none.
char typedCharacter(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') {
        if (!shift) return static_cast<char>(vk);
        switch (vk) {
            case '0': return ')';
            case '1': return '!';
            case '3': return '#';
            case '9': return '(';
            default: return 0;
        }
    }
    if (vk >= 96 && vk <= 105) return static_cast<char>('0' + vk - 96);
    switch (vk) {
        case 32: return ' ';
        case 109: return '-';
        case 110:
        case 190: return '.';
        case 188: return ',';
        case 189: return shift ? '_' : '-';
        default: return 0;
    }
}

// The last character goes as a whole: an initial text may hold multi-byte UTF-8 characters, and
// dropping only their last byte would leave a broken one behind.
void removeLastCharacter() {
    if (state.typed.empty()) return;
    size_t end = state.typed.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(state.typed[end]) & 0xC0u) == 0x80u) --end;
    state.typed.erase(end);
}

}  // namespace

namespace text_entry {

void beginKeyCapture(std::function<void(int)> done) { startCapture(std::move(done), false); }

void beginBindingCapture(std::function<void(int)> done) { startCapture(std::move(done), true); }

void captureTick(double now) {
    if (!shared.capturing) return;
    if (shared.result == kWaiting) watchPad();
    if (shared.result == kWaiting && now - state.startedAt > kCaptureSeconds) setResult(kCaptureCancelled);
    const int value = shared.result;
    if (value != kWaiting) endCapture(value, now);
}

bool isCapturingKey() { return shared.capturing; }

bool captureWantsSecondButton() { return shared.capturing && state.wantsSecondButton; }

int captureModifiers() { return shared.modifiers; }

bool offerCapturedKey(int vk, int held) {
    if (!shared.capturing || shared.result != kWaiting) return false;
    if (vk == kEsc) {
        if (!setResult(kCapturedEsc)) return false;
        shared.consumed = kEsc;
        return true;
    }
    if (isCancelKey(vk)) {
        if (!setResult(kCaptureCancelled)) return false;
        shared.consumed = vk;
        return true;
    }
    const bool forBinding = shared.bindingCapture;
    if ((forBinding ? keys::bindingName(vk) : keys::name(vk)).empty()) return false;
    // The modifiers go first, so the UI script that sees the result also sees them.
    shared.modifiers = forBinding ? held : 0;
    if (!setResult(vk)) return false;
    shared.consumed = vk;
    return true;
}

bool releaseCapturedKey(int vk) {
    int32_t expected = vk;
    return vk != 0 && shared.consumed.compare_exchange_strong(expected, 0);
}

int consumedKey() { return shared.consumed; }

void beginTextEntry(const std::string& text, const std::string& initial,
                    std::function<void(const std::string&)> done) {
    state.typing = true;
    state.prompt = i18n::translate(text);
    state.typed = initial;
    state.typingDone = std::move(done);
}

bool textEntryActive() { return state.typing; }

void textEntryTick() {
    if (!state.typing) return;
    const bool shift = keyboard::keyDown(16) || keyboard::keyDown(160) || keyboard::keyDown(161);
    for (int vk = 1; vk <= 255; ++vk) {
        if (!keyboard::keyPressed(vk)) continue;
        if (vk == kEnter || vk == kPadA) {
            state.typing = false;
            const std::function<void(const std::string&)> done = std::move(state.typingDone);
            state.typingDone = nullptr;
            if (done) done(util::trim(state.typed));
            return;
        }
        if (vk == kEsc || vk == kPadBKey) {
            state.typing = false;
            state.typingDone = nullptr;
            return;
        }
        if (vk == kBackspace) {
            removeLastCharacter();
            continue;
        }
        const char c = typedCharacter(vk, shift);
        if (c != 0 && state.typed.size() < kTextEntryBytes) state.typed += c;
    }
}

const std::string& textEntryPrompt() { return state.prompt; }

const std::string& textEntryText() { return state.typed; }

void resetTextEntryState() { state = State{}; }

}  // namespace text_entry
