// The keyboard filter stubs called through slots of the test's own (each stub in front of a stand-in
// for the real call), placing and adopting them, and the keep-from-game request with and without the
// layer fixture's imports hooked. The virtual clock decides whether a mask's deadline lies ahead.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/fixtures.h"
#include "input/keep_input.h"
#include "input/key_filters.h"

namespace {

// Passed is the current tick itself, not an earlier one, so the cases pin the boundary: a deadline
// equal to now masks nothing. At tick 5000, Ahead gives 6000, Passed 5000 and Zero 0.
enum class Deadline { Ahead, Passed, Zero };

// The tick is read at each call, so a block has to be set again after the clock moves for Ahead to
// stay true.
void setDeadline(key_filters::KeyMaskBlock* block, Deadline deadline) {
    const uint64_t now = GetTickCount64();
    block->deadline = deadline == Deadline::Ahead ? now + 1000 : deadline == Deadline::Passed ? now : 0;
}

// Rewrites the block for one case. Key codes index the mask without a bounds check, so pass only
// codes that the mask has a bit for.
void hide(key_filters::KeyMaskBlock* block, std::initializer_list<int> keys, Deadline deadline) {
    // Without the clearing, keys hidden by an earlier case would stay masked in the next one.
    std::memset(block->mask, 0, sizeof block->mask);
    // One bit per virtual key, low bit first: VK_UP is 0x26 (38), so byte 38 >> 3 = 4 gets bit 38
    // & 7 = 6, which is 0x40.
    for (int vk : keys) block->mask[vk >> 3] |= static_cast<uint8_t>(1u << (vk & 7));
    setDeadline(block, deadline);
}

// ---- stand-ins for the real calls --------------------------------------------------------------------

SHORT WINAPI everyKeyDown(int) { return static_cast<SHORT>(0x8001); }

BOOL keyboardStateResult = TRUE;
BOOL WINAPI everyKeyByteDown(PBYTE state) {
    // 0x81 is the down bit 0x80 with the toggle bit 0x01, so a test can tell clearing the down bit
    // from clearing the whole byte. The buffer is filled even when the result is FALSE, which
    // shows whether the stub touches it after a failed call.
    std::memset(state, 0x81, 256);
    return keyboardStateResult;
}

// The defaults describe the up arrow going down, so a case written as {} is the one that a mask on
// VK_UP must hide.
struct RawAnswer {
    // The byte count of a whole keyboard record in a 64-bit process: a 24-byte header and 16 bytes
    // of keyboard data.
    UINT result = 40;
    DWORD type = RIM_TYPEKEYBOARD;
    USHORT vkey = VK_UP;
    USHORT makeCode = 0x48;
    USHORT flags = RI_KEY_MAKE;
};
RawAnswer rawAnswer;
UINT rawHeaderSizeSeen = 0;
// The handle, the command and the size pointer are ignored. The keyboard fields are written
// whatever the type says, so a mouse record also carries VK_UP and only a check of the type keeps
// it from being changed. The buffer must not be null.
UINT WINAPI oneRawKey(HRAWINPUT, UINT, LPVOID data, PUINT, UINT headerSize) {
    rawHeaderSizeSeen = headerSize;
    auto* record = static_cast<RAWINPUT*>(data);
    record->header.dwType = rawAnswer.type;
    record->data.keyboard.VKey = rawAnswer.vkey;
    record->data.keyboard.MakeCode = rawAnswer.makeCode;
    record->data.keyboard.Flags = rawAnswer.flags;
    return rawAnswer.result;
}

// A GameInput key state: 12 bytes with the virtual key at byte 8.
struct KeyState {
    uint32_t scanCode;
    uint32_t codePoint;
    // Two 4-byte fields come before it, which puts it at byte 8.
    uint8_t virtualKey;
    uint8_t isDeadKey;
    uint8_t padding[2];
};
// The slots hold untyped pointers, so the compiler can't compare this layout with what the stub
// expects. A different size would shift each entry after the first.
static_assert(sizeof(KeyState) == 12);
// Masked and unmasked keys alternate, so leaving keys out means moving later ones forward: with
// the three arrow and numpad keys masked, 'A' goes from index 2 to index 1.
const uint8_t kReadingKeys[] = {'W', VK_UP, 'A', VK_DOWN, VK_NUMPAD8};
uint32_t readingMaxSeen = 0;
// Fills the smaller of maxCount and the five held keys, and returns how many it wrote. A null
// buffer gives 0, and maxCount is recorded before that so the pass-through can still be checked.
uint32_t WINAPI readingKeys(void*, uint32_t maxCount, KeyState* states) {
    readingMaxSeen = maxCount;
    if (!states) return 0;
    uint32_t n = 0;
    for (; n < sizeof kReadingKeys && n < maxCount; ++n) states[n] = KeyState{n, 0, kReadingKeys[n], 0, {}};
    return n;
}
// The unfiltered count, 5, whatever the mask says.
uint32_t WINAPI readingKeyCount(void*) { return sizeof kReadingKeys; }

template <typename Fn>
Fn placeIn(void*& slot, key_filters::KeyStub stub, void* real, key_filters::KeyMaskBlock*& block, void* extra = nullptr) {
    // The slot must hold the real call before the placing, since the stub takes its target from
    // there.
    slot = real;
    EXPECT_EQ(key_filters::placeKeyFilter(&slot, stub, extra, block), key_filters::Placed::New);
    EXPECT_NE(slot, real);
    return reinterpret_cast<Fn>(slot);
}

// ---- the stubs -----------------------------------------------------------------------------------------

TEST(KeyFilters, TheKeyStateStubAnswersUpForAMaskedKeyWhileTheDeadlineLiesAhead) {
    key_filters::KeyMaskBlock* block = nullptr;
    void* slot = nullptr;
    auto keyState =
        placeIn<SHORT(WINAPI*)(int)>(slot, key_filters::kKeyStubKeyState, reinterpret_cast<void*>(everyKeyDown), block);
    // The cases below write through this pointer, so the test stops here if the placing gave no
    // block.
    ASSERT_NE(block, nullptr);
    struct Case {
        int vk;
        Deadline deadline;
        SHORT expected;
    };
    // VK_UP | 0x100 is 0x126, whose low byte is VK_UP again: a stub that looked at the low byte
    // alone would wrongly answer 0. The -1 checks the same for a negative code.
    const Case cases[] = {
        {VK_UP, Deadline::Ahead, 0},
        {VK_NUMPAD8, Deadline::Ahead, 0},
        {'W', Deadline::Ahead, static_cast<SHORT>(0x8001)},
        {VK_UP | 0x100, Deadline::Ahead, static_cast<SHORT>(0x8001)},  // beyond the mask: the real answer
        {-1, Deadline::Ahead, static_cast<SHORT>(0x8001)},
        {VK_UP, Deadline::Passed, static_cast<SHORT>(0x8001)},
        {VK_UP, Deadline::Zero, static_cast<SHORT>(0x8001)},
    };
    for (const Case& c : cases) {
        hide(block, {VK_UP, VK_NUMPAD8}, c.deadline);
        EXPECT_EQ(keyState(c.vk), c.expected) << c.vk << " " << static_cast<int>(c.deadline);
    }
}

// The stub works on the buffer after the real call has filled it: 0x81 without the down bit is
// 0x01, so the toggle state of a masked key still reaches the caller.
TEST(KeyFilters, TheKeyboardStateStubClearsOnlyTheMaskedKeysDownBits) {
    key_filters::KeyMaskBlock* block = nullptr;
    void* slot = nullptr;
    auto keyboardState = placeIn<BOOL(WINAPI*)(PBYTE)>(slot, key_filters::kKeyStubKeyboardState,
                                                       reinterpret_cast<void*>(everyKeyByteDown), block);
    struct Case {
        Deadline deadline;
        BOOL realResult;
        BYTE up, w;  // what VK_UP and W read
    };
    const Case cases[] = {
        {Deadline::Ahead, TRUE, 0x01, 0x81},
        {Deadline::Passed, TRUE, 0x81, 0x81},
        {Deadline::Zero, TRUE, 0x81, 0x81},
        {Deadline::Ahead, FALSE, 0x81, 0x81},  // a failed call's buffer is left as it came
    };
    for (const Case& c : cases) {
        hide(block, {VK_UP}, c.deadline);
        keyboardStateResult = c.realResult;
        BYTE state[256] = {};
        EXPECT_EQ(keyboardState(state), c.realResult);
        EXPECT_EQ(state[VK_UP], c.up) << static_cast<int>(c.deadline);
        EXPECT_EQ(state['W'], c.w);
    }
    // The result outlives the test, so the last case's FALSE must not stay behind.
    keyboardStateResult = TRUE;
}

// A record is changed only if each condition holds: the command is RID_INPUT, the real call
// returned 40, the type is keyboard, the key is masked and going down, and the deadline lies
// ahead. After the first case, each case breaks one of them.
TEST(KeyFilters, TheRawInputStubTurnsAMaskedKeyGoingDownIntoNoKey) {
    key_filters::KeyMaskBlock* block = nullptr;
    void* slot = nullptr;
    auto rawInput = placeIn<UINT(WINAPI*)(HRAWINPUT, UINT, LPVOID, PUINT, UINT)>(
        slot, key_filters::kKeyStubRawInput, reinterpret_cast<void*>(oneRawKey), block);
    struct Case {
        RawAnswer answer;
        UINT command;
        Deadline deadline;
        bool hidden;
    };
    // The results 39 and -1 stand for a short record and a failed call. In both the buffer has to
    // come back as the real call left it.
    const Case cases[] = {
        {{}, RID_INPUT, Deadline::Ahead, true},
        {{40, RIM_TYPEKEYBOARD, VK_UP, 0x48, RI_KEY_BREAK}, RID_INPUT, Deadline::Ahead, false},  // the release passes
        {{40, RIM_TYPEKEYBOARD, 'W', 0x11, RI_KEY_MAKE}, RID_INPUT, Deadline::Ahead, false},
        {{40, RIM_TYPEMOUSE, VK_UP, 0x48, RI_KEY_MAKE}, RID_INPUT, Deadline::Ahead, false},
        {{39, RIM_TYPEKEYBOARD, VK_UP, 0x48, RI_KEY_MAKE}, RID_INPUT, Deadline::Ahead, false},
        {{static_cast<UINT>(-1), RIM_TYPEKEYBOARD, VK_UP, 0x48, RI_KEY_MAKE}, RID_INPUT, Deadline::Ahead, false},
        {{}, RID_HEADER, Deadline::Ahead, false},
        {{}, RID_INPUT, Deadline::Passed, false},
        {{}, RID_INPUT, Deadline::Zero, false},
    };
    for (const Case& c : cases) {
        hide(block, {VK_UP}, c.deadline);
        rawAnswer = c.answer;
        RAWINPUT record{};
        UINT size = sizeof record;
        // Cleared for each case, so a size left from the previous call can't pass the check.
        rawHeaderSizeSeen = 0;
        EXPECT_EQ(rawInput(reinterpret_cast<HRAWINPUT>(1), c.command, &record, &size, sizeof(RAWINPUTHEADER)),
                  c.answer.result);
        EXPECT_EQ(rawHeaderSizeSeen, sizeof(RAWINPUTHEADER));  // the fifth argument reaches the real call
        // A hidden press becomes virtual key 0xFF with make code 0. The record is still delivered,
        // just without a usable key.
        EXPECT_EQ(record.data.keyboard.VKey, c.hidden ? 0xFF : c.answer.vkey) << c.answer.vkey;
        EXPECT_EQ(record.data.keyboard.MakeCode, c.hidden ? 0 : c.answer.makeCode);
    }
    rawAnswer = RawAnswer{};
}

TEST(KeyFilters, TheGameInputReadingStubsLeaveOutTheMaskedKeys) {
    key_filters::KeyMaskBlock* block = nullptr;
    void* keysSlot = nullptr;
    void* countSlot = nullptr;
    using Keys = uint32_t(WINAPI*)(void*, uint32_t, KeyState*);
    using Count = uint32_t(WINAPI*)(void*);
    // Both stubs are placed with the same block variable, and one hide() call per case has to
    // steer both of them.
    auto keys = placeIn<Keys>(keysSlot, key_filters::kKeyStubReadingKeys, reinterpret_cast<void*>(readingKeys), block);
    // The count alone doesn't say which keys are held, so this stub is also given the call that
    // lists them.
    auto count = placeIn<Count>(countSlot, key_filters::kKeyStubReadingKeyCount, reinterpret_cast<void*>(readingKeyCount),
                                block, reinterpret_cast<void*>(readingKeys));
    struct Case {
        Deadline deadline;
        uint32_t maxCount;
        std::vector<uint8_t> seen;
        uint32_t counted;
    };
    // Five keys are held and three are masked, so the count is 2 whatever maxCount the other call
    // gets. With room for one key the answer is 'W', the first held key, which isn't masked.
    const Case cases[] = {
        {Deadline::Ahead, 8, {'W', 'A'}, 2},
        {Deadline::Ahead, 1, {'W'}, 2},
        {Deadline::Ahead, 0, {}, 2},
        {Deadline::Passed, 8, {'W', VK_UP, 'A', VK_DOWN, VK_NUMPAD8}, 5},
        {Deadline::Zero, 2, {'W', VK_UP}, 5},
    };
    for (const Case& c : cases) {
        hide(block, {VK_UP, VK_DOWN, VK_NUMPAD8}, c.deadline);
        KeyState states[8] = {};
        const uint32_t n = keys(nullptr, c.maxCount, states);
        // Fatal, because the loop below indexes the expected keys up to n.
        ASSERT_EQ(n, c.seen.size()) << c.maxCount;
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(states[i].virtualKey, c.seen[i]);
        EXPECT_EQ(count(nullptr), c.counted);
    }
    // The mask is live here, so the 3 seen by the real call shows that a null buffer goes past the
    // filter.
    hide(block, {VK_UP}, Deadline::Ahead);
    readingMaxSeen = 0;
    EXPECT_EQ(keys(nullptr, 3, nullptr), 0u);  // no buffer: the real call as given
    EXPECT_EQ(readingMaxSeen, 3u);
}

// ---- placing and adopting ------------------------------------------------------------------------------

TEST(KeyFilters, AStubAlreadyInTheSlotIsAdoptedWithItsBlockNotStacked) {
    key_filters::KeyMaskBlock* block = nullptr;
    void* slot = nullptr;
    placeIn<SHORT(WINAPI*)(int)>(slot, key_filters::kKeyStubKeyState, reinterpret_cast<void*>(everyKeyDown), block);
    void* const placed = slot;
    // Starts as null, so its later equality with the first block shows that the block came out of
    // the stub found in the slot.
    key_filters::KeyMaskBlock* laterCopysBlock = nullptr;
    EXPECT_EQ(key_filters::placeKeyFilter(&slot, key_filters::kKeyStubKeyState, nullptr, laterCopysBlock), key_filters::Placed::Adopted);
    EXPECT_EQ(slot, placed);
    EXPECT_EQ(laterCopysBlock, block);
    const key_filters::KeyFilterRecord* record = key_filters::keyFilterAt(slot);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->target, reinterpret_cast<void*>(everyKeyDown));
    EXPECT_EQ(record->stub, key_filters::kKeyStubKeyState);
}

TEST(KeyFilters, ASlotWhoseTargetIsntReadableCodeIsLeftAlone) {
    key_filters::KeyMaskBlock* block = nullptr;
    // A null pointer, an address in the never-mapped first page and one that faults on reading:
    // the placing has to find each unusable without crashing, and leave the slot as it was.
    for (void* target : {static_cast<void*>(nullptr), reinterpret_cast<void*>(16), sim_faultingAddress()}) {
        void* slot = target;
        EXPECT_EQ(key_filters::placeKeyFilter(&slot, key_filters::kKeyStubKeyState, nullptr, block), key_filters::Placed::Refused);
        EXPECT_EQ(slot, target);
    }
    // Code like ours whose record isn't tagged is no stub of ours.
    const patch::StubTemplate& code = key_filters::keyStubTemplate(key_filters::kKeyStubKeyState);
    // The copy is only read as bytes and never run, so ordinary heap memory will do.
    std::vector<uint8_t> lookalike(code.code, code.code + code.size);
    uint64_t untagged[8] = {};
    const void* record = untagged;
    // Puts the address of the zeroed record where the stub's code holds its record pointer. memcpy
    // is used because that operand needn't be aligned.
    std::memcpy(lookalike.data() + code.recordOperand, &record, sizeof record);
    EXPECT_EQ(key_filters::keyFilterAt(lookalike.data()), nullptr);
}

// ---- which modules are the layer's ---------------------------------------------------------------------

std::wstring modulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    // If the call fails, the zeroed buffer makes the path an empty string.
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

TEST(KeepInput, TheLayersModulesAreTheExecutableAndTheGameFoldersOwnButNoCopyOfOurs) {
    HMODULE layer = fixtures::openLayer();
    HMODULE olderCopy = LoadLibraryW(fixtures::file(L"older_copy.dll").c_str());
    // Both modules must be loaded, or the table below would ask about null handles.
    ASSERT_TRUE(layer && olderCopy);
    struct Case {
        HMODULE module;
        bool layers;
    };
    const Case cases[] = {
        {GetModuleHandleW(nullptr), true},
        {layer, true},
        {GetModuleHandleW(L"RiriVode.dll"), false},
        {olderCopy, false},
        {GetModuleHandleW(L"kernel32.dll"), false},  // outside the game folder
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(keep_input::isLayerModule(cases[i].module, modulePath(cases[i].module)), cases[i].layers) << i;
    // Each load is paired with its own release, so later tests find the modules as they were
    // before.
    FreeLibrary(olderCopy);
    FreeLibrary(layer);
}

// ---- the request ---------------------------------------------------------------------------------------

using LayerRead = int (*)(int);
using LayerRawKey = UINT (*)(HRAWINPUT, USHORT*, USHORT*, USHORT*);

// Each handOverKeyMask and keepInputFromGame pair plays one frame. In the blocked input, bit 1 is
// the keyboard and bit 2 the pads, so both together read 3. With no filter placed a request for
// the menu's keys falls back to the whole keyboard, and single keys can't be kept at all.
TEST(KeepInput, WithoutAKeyboardFilterTheMenuKeepsTheWholeKeyboardThroughRiriVode) {
    sim_reset();
    keep_input::resetKeepInputState();
    keep_input::handOverKeyMask();
    keep_input::keepInputFromGame(keep_input::kKeepMenuKeys);
    EXPECT_EQ(sim_blockedInput(), 1u);
    keep_input::handOverKeyMask();
    keep_input::keepInputFromGame(keep_input::kKeepMenuKeys | keep_input::kKeepPads);
    EXPECT_EQ(sim_blockedInput(), 3u);
    keep_input::handOverKeyMask();
    keep_input::keepInputFromGame(0);
    EXPECT_EQ(sim_blockedInput(), 0u);
    for (int vk : {VK_UP, int{'W'}, 1, 255}) EXPECT_FALSE(keep_input::keepKeyFromGame(vk)) << vk;
}

// Runs last in this file: it leaves the layer fixture's imports hooked for the process.
TEST(KeepInput, WithTheLayersKeyboardHookedTheMenuKeepsOnlyItsKeys) {
    sim_reset();
    keep_input::resetKeepInputState();
    HMODULE layer = fixtures::loadLayer();
    ASSERT_NE(layer, nullptr);
    auto asyncDown = fixtures::exported<LayerRead>(layer, "layerAsyncKeyDown");
    auto stateDown = fixtures::exported<LayerRead>(layer, "layerKeyStateDown");
    auto bytesDown = fixtures::exported<LayerRead>(layer, "layerKeyboardStateDown");
    auto rawKey = fixtures::exported<LayerRawKey>(layer, "layerRawKey");
    ASSERT_TRUE(asyncDown && stateDown && bytesDown && rawKey);
    // Adds up three separate reads, so 0 means the key is up in each and 3 that it is down in
    // each. Anything between would mean that one import escaped the filter.
    const auto seen = [&](int vk) { return asyncDown(vk) + stateDown(vk) + bytesDown(vk); };  // 3: down in all

    auto importTarget = fixtures::exported<void* (*)(int)>(layer, "layerImportTarget");
    ASSERT_NE(importTarget, nullptr);
    keep_input::setMenuKeysOnly(true);
    keep_input::hookLayerImports();
    // The fixture's four keyboard reads; this executable's own GetAsyncKeyState import counts too.
    EXPECT_GE(keep_input::keyboardImportsHooked(), 4);
    // The import slots themselves are looked at, so a high hook count can't cover up a fixture
    // import that was missed.
    for (int i = 0; i < 4; ++i) EXPECT_NE(key_filters::keyFilterAt(importTarget(i)), nullptr) << i;

    for (int vk : {VK_UP, VK_NUMPAD4, int{'W'}, int{'D'}, VK_F5, 255}) sim_keyDown(static_cast<DWORD>(vk));
    // Requests made during a frame only collect keys. The next handOverKeyMask gives them to the
    // stubs, which is why the reads are checked after the second call.
    keep_input::handOverKeyMask();
    keep_input::keepInputFromGame(keep_input::kKeepMenuKeys | keep_input::kKeepPads);
    EXPECT_EQ(sim_blockedInput(), 2u);  // the pads only: the keyboard is the filter's
    EXPECT_TRUE(keep_input::keepKeyFromGame(VK_F5));
    // Virtual key 0, 256 and negative codes are refused, even with the filter in place.
    for (int vk : {0, 256, -1}) EXPECT_FALSE(keep_input::keepKeyFromGame(vk)) << vk;
    keep_input::handOverKeyMask();
    for (int vk : {VK_UP, VK_NUMPAD4, VK_F5}) EXPECT_EQ(seen(vk), 0) << vk;
    // W and D are no keys of the menu, so the game still reads them as down while the arrows and
    // F5 are hidden.
    for (int vk : {'W', 'D'}) EXPECT_EQ(seen(vk), 3) << vk;

    USHORT vkey = 0, makeCode = 0, flags = 0;
    sim_keyDown(VK_UP);  // a repeat: the last key message is the arrow going down
    EXPECT_EQ(rawKey(reinterpret_cast<HRAWINPUT>(1), &vkey, &makeCode, &flags), 40u);
    EXPECT_EQ(vkey, 0xFF);
    EXPECT_EQ(makeCode, 0);
    sim_keyUp(VK_UP);
    // The mask still holds VK_UP here. Hiding the release would leave the game believing that the
    // key is held.
    rawKey(reinterpret_cast<HRAWINPUT>(1), &vkey, &makeCode, &flags);
    EXPECT_EQ(vkey, VK_UP);  // the game sees the release
    EXPECT_EQ(flags, RI_KEY_BREAK);
    // Pressed again, because the timed checks below need the key really down.
    sim_keyDown(VK_UP);

    // A frame that keeps nothing leaves the last mask until its 400 ms have passed.
    sim_advanceClock(0.3);
    // No key was asked for since the last handover. This call neither clears the mask nor renews
    // its deadline: 300 ms in, the arrow is still hidden.
    keep_input::handOverKeyMask();
    EXPECT_EQ(seen(VK_UP), 0);
    // 300 + 150 = 450 ms, which is past the deadline set at the last real handover, so each key
    // reads down again.
    sim_advanceClock(0.15);
    EXPECT_EQ(seen(VK_UP), 3);
    EXPECT_EQ(seen(VK_F5), 3);

    // The whole keyboard: RiriVode and the filter both keep it, all but virtual key 255.
    keep_input::keepInputFromGame(keep_input::kKeepKeyboard);
    EXPECT_EQ(sim_blockedInput(), 1u);
    keep_input::handOverKeyMask();
    for (int vk : {VK_UP, int{'W'}, int{'D'}}) EXPECT_EQ(seen(vk), 0) << vk;
    EXPECT_EQ(seen(255), 3);

    // Unloading: everything reaches the game again though the stubs stay.
    keep_input::releaseInputToGame();
    // No handover and no passing time are needed: the stubs let the keys through at once.
    EXPECT_EQ(sim_blockedInput(), 0u);
    for (int vk : {VK_UP, int{'W'}}) EXPECT_EQ(seen(vk), 3) << vk;

    // The stubs are still in the imports, yet with this setting off single keys are refused and
    // the menu's request blocks the whole keyboard again, as it does without a filter.
    keep_input::setMenuKeysOnly(false);
    EXPECT_FALSE(keep_input::keepKeyFromGame(VK_F5));
    keep_input::handOverKeyMask();
    keep_input::keepInputFromGame(keep_input::kKeepMenuKeys);
    EXPECT_EQ(sim_blockedInput(), 1u);
    // Lifts the keyboard block before the state is reset.
    keep_input::keepInputFromGame(0);
    // The tests after this one expect no filter: the reset forgets the hooked slots (their stubs pass
    // everything through).
    keep_input::resetKeepInputState();
    sim_reset();
    FreeLibrary(layer);
}

}  // namespace
