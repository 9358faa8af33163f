#pragma once
// The filter stubs that keep the menu's keys from the game: the five keyboard stubs (machine code of
// our own, each reaching a never-freed record through an address embedded in its code), the records
// and the one key mask block they read, and the routine that puts a stub into a pointer slot (an
// import address-table entry or an entry of a COM table) or adopts the stub a copy before put there.
// The records and the block are shared with the stubs and with later copies of the plug-in in the
// same process, which find them by their tags, so their layout is fixed and nothing here is freed.
//
// Owns nothing of its own beyond what it allocates and never frees. Uses VirtualAlloc, VirtualQuery,
// VirtualProtect and FlushInstructionCache. Placing runs on the UI script; the stubs run on whatever
// thread calls through the slot and only read their record and block.
#include <cstddef>
#include <cstdint>

namespace pads {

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
    KeyStubKeyState = 0,       // GetAsyncKeyState and GetKeyState: a masked key reads as up (0)
    KeyStubKeyboardState = 1,  // GetKeyboardState: a masked key's down bit is cleared
    KeyStubRawInput = 2,       // GetRawInputData: a masked key going down becomes VKey 0xFF, MakeCode 0
    KeyStubReadingKeys = 3,    // a GameInput keyboard reading's GetKeyState: masked keys left out
    KeyStubReadingKeyCount = 4,  // a GameInput keyboard reading's GetKeyCount: masked keys not counted
    kKeyStubs = 5,
};

// A stub's code with the place of its one embedded address, the record's.
struct StubTemplate {
    const uint8_t* code;
    size_t size;
    size_t recordOperand;  // offset of the 8-byte record address in the code
};

// What placing a stub into a slot came to.
enum class Placed : uint8_t {
    Refused = 0,  // nothing written: the target isn't readable code, or a step failed
    New = 1,      // a stub of this copy now sits in the slot
    Adopted = 2,  // the slot already held a stub of ours (this copy's or a copy before's)
};

// The keyboard stub's code.
const StubTemplate& keyStubTemplate(KeyStub stub);
// True when the slot's target is committed memory that is neither no-access nor a guard page.
bool isReadableTarget(const void* target);
// The record embedded in the code at target when it is one of the templates' code (the record's
// address aside), readable and tagged at `tagAt`; null otherwise. Reads only after the readable-range
// test. Records keep their tag after their three leading pointers unless they say otherwise.
const void* stubRecordAt(const void* target, const StubTemplate& code, uint32_t recordTag, size_t recordSize,
                         size_t tagAt = 3 * sizeof(void*));
// An executable copy of the template with the record's address filled in; null (nothing left
// allocated) when it could not be made executable.
void* makeStub(const StubTemplate& code, const void* record);
// Exchanges the slot's 8 bytes for the stub in one atomic write under a passing read/write protection.
bool swapSlot(void** slot, void* stub);
// Read/write memory of its own for a record or block shared with the stubs (never freed); null when
// refused.
void* allocateShared(size_t size);
// kernel32's GetTickCount64, which every stub calls; null when it can't be found.
void* tickCount64Address();
// The key mask block with its tag, allocated once per call and never freed; null when refused.
KeyMaskBlock* newKeyMaskBlock();
// Puts keyboard stub `stub` into the slot, or adopts the keyboard stub already there. `block` is the
// copy's block: a new stub reads it (it is made when null), and an adopted stub's block becomes it
// when it is still null. `extra` is the record's extra pointer.
Placed placeKeyFilter(void** slot, KeyStub stub, void* extra, KeyMaskBlock*& block);
// The keyboard stub's record at target, null when target isn't one of ours.
const KeyFilterRecord* keyFilterAt(const void* target);

}  // namespace pads
