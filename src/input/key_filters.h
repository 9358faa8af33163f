#pragma once
// The filter stubs that keep the menu's keys from the game: the five keyboard stubs (machine code of
// our own, each reaching a never-freed record through an address embedded in its code), the records
// and the one key mask block they read, and the routine that puts a stub into a pointer slot (an
// import address-table entry or an entry of a COM table) or adopts the stub a copy before put there.
// The records and the block are shared with the stubs and with later copies of the plug-in in the
// same process, which find them by their tags, so their layout is fixed and nothing here is freed.
//
// Owns nothing of its own beyond what it allocates and never frees. Uses the code patching of
// game/patch.h for making, recognising and placing the stubs. Placing runs on the UI script; the
// stubs run on whatever thread calls through the slot and only read their record and block.
#include <cstddef>
#include <cstdint>

#include "game/patch.h"

namespace key_filters {

// Tags are 4 bytes compared as one 32-bit word, given here in memory order.
constexpr uint32_t kKeyMaskBlockTag = 'V' | 'Q' << 8 | 'K' << 16 | 'B' << 24;   // "VQKB"
constexpr uint32_t kKeyFilterRecordTag = 'V' | 'Q' << 8 | 'K' << 16 | 'D' << 24;  // "VQKD"

// One per process: which virtual keys the stubs hide, and until when (a GetTickCount64 value).
struct KeyMaskBlock {
    uint32_t tag;
    uint32_t zero;
    uint64_t deadline;
    uint8_t mask[32];  // bit k & 7 of byte k / 8 is virtual key k
};
static_assert(sizeof(KeyMaskBlock) == 48);

// One per hooked entry.
struct KeyFilterRecord {
    void* target;  // the entry's previous target, which the stub calls
    KeyMaskBlock* block;
    void* tickCount64;  // kernel32's GetTickCount64
    uint32_t tag;
    uint32_t stub;  // which of the five stubs reads it
    void* extra;    // the reading's real GetKeyState for the key-count stub, else null
};
static_assert(sizeof(KeyFilterRecord) == 40);

enum KeyStub : uint32_t {
    kKeyStubKeyState = 0,       // GetAsyncKeyState and GetKeyState: a masked key reads as up (0)
    kKeyStubKeyboardState = 1,  // GetKeyboardState: a masked key's down bit is cleared
    kKeyStubRawInput = 2,       // GetRawInputData: a masked key going down becomes VKey 0xFF, MakeCode 0
    kKeyStubReadingKeys = 3,    // a GameInput keyboard reading's GetKeyState: masked keys left out
    kKeyStubReadingKeyCount = 4,  // a GameInput keyboard reading's GetKeyCount: masked keys not counted
    kKeyStubs = 5,
};

// What placing a stub into a slot came to.
enum class Placed : uint8_t {
    Refused = 0,  // nothing written: the target isn't readable code, or a step failed
    New = 1,      // a stub of this copy now sits in the slot
    Adopted = 2,  // the slot already held a stub of ours (this copy's or a copy before's)
};

// The keyboard stub's code.
const patch::StubTemplate& keyStubTemplate(KeyStub stub);
// The key mask block with its tag, allocated once per call and never freed; null when refused.
KeyMaskBlock* newKeyMaskBlock();
// Puts keyboard stub `stub` into the slot, or adopts the keyboard stub already there. `block` is the
// copy's block: a new stub reads it (it is made when null), and an adopted stub's block becomes it
// when it is still null. `extra` is the record's extra pointer.
Placed placeKeyFilter(void** slot, KeyStub stub, void* extra, KeyMaskBlock*& block);
// The keyboard stub's record at target, null when target isn't one of ours.
const KeyFilterRecord* keyFilterAt(const void* target);

}  // namespace key_filters
