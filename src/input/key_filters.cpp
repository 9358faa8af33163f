// The keyboard filter stubs' code and the routine that places a filter stub in a slot. Sections: the
// five stubs' machine code; recognising a stub; placing one.
#include "input/key_filters.h"

#include "game/memory.h"

namespace {

// Each stub keeps its record's address in rsi and reads, at fixed offsets, the record (+0 the real
// function, +8 the block, +0x10 GetTickCount64, +0x20 the extra pointer) and the block (+8 the
// deadline, +0x10 the mask). The deadline is compared unsigned (now < deadline), so a deadline of 0
// passes every call through unchanged. Every stub keeps the stack 16-byte aligned at its calls and
// gives each callee its 32 bytes of home space.

// GetAsyncKeyState and GetKeyState (int vk) -> SHORT: the real answer, or 0 for a masked key 0-255
// while the deadline lies ahead.
constexpr uint8_t kKeyStateCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x48, 0x83, 0xEC, 0x28,  // sub rsp,0x28
    /* 06 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 10 */ 0x89, 0xCB,  // mov ebx,ecx
    /* 12 */ 0xFF, 0x16,  // call qword [rsi]
    /* 14 */ 0x89, 0x44, 0x24, 0x20,  // mov dword [rsp+0x20],eax
    /* 18 */ 0x81, 0xFB, 0xFF, 0x00, 0x00, 0x00,  // cmp ebx,0xff
    /* 1E */ 0x77, 0x1B,  // ja +0x3B
    /* 20 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 23 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 27 */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 2B */ 0x73, 0x0E,  // jae +0x3B
    /* 2D */ 0x0F, 0xA3, 0x5A, 0x10,  // bt dword [rdx+0x10],ebx
    /* 31 */ 0x73, 0x08,  // jae +0x3B
    /* 33 */ 0xC7, 0x44, 0x24, 0x20, 0x00, 0x00, 0x00, 0x00,  // mov dword [rsp+0x20],0x0
    /* 3B */ 0x8B, 0x44, 0x24, 0x20,  // mov eax,dword [rsp+0x20]
    /* 3F */ 0x48, 0x83, 0xC4, 0x28,  // add rsp,0x28
    /* 43 */ 0x5E,  // pop rsi
    /* 44 */ 0x5B,  // pop rbx
    /* 45 */ 0xC3,  // ret
};

// GetKeyboardState (BYTE* state) -> BOOL: the real call; when it succeeded into a buffer and the
// deadline lies ahead, every masked key's down bit (0x80) is cleared.
constexpr uint8_t kKeyboardStateCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x48, 0x83, 0xEC, 0x28,  // sub rsp,0x28
    /* 06 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 10 */ 0x48, 0x89, 0xCB,  // mov rbx,rcx
    /* 13 */ 0xFF, 0x16,  // call qword [rsi]
    /* 15 */ 0x89, 0x44, 0x24, 0x20,  // mov dword [rsp+0x20],eax
    /* 19 */ 0x85, 0xC0,  // test eax,eax
    /* 1B */ 0x74, 0x28,  // je +0x45
    /* 1D */ 0x48, 0x85, 0xDB,  // test rbx,rbx
    /* 20 */ 0x74, 0x23,  // je +0x45
    /* 22 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 25 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 29 */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 2D */ 0x73, 0x16,  // jae +0x45
    /* 2F */ 0x31, 0xC9,  // xor ecx,ecx
    /* 31 */ 0x0F, 0xA3, 0x4A, 0x10,  // bt dword [rdx+0x10],ecx
    /* 35 */ 0x73, 0x04,  // jae +0x3B
    /* 37 */ 0x80, 0x24, 0x0B, 0x7F,  // and byte [rbx+rcx*1],0x7f
    /* 3B */ 0xFF, 0xC1,  // inc ecx
    /* 3D */ 0x81, 0xF9, 0x00, 0x01, 0x00, 0x00,  // cmp ecx,0x100
    /* 43 */ 0x72, 0xEC,  // jb +0x31
    /* 45 */ 0x8B, 0x44, 0x24, 0x20,  // mov eax,dword [rsp+0x20]
    /* 49 */ 0x48, 0x83, 0xC4, 0x28,  // add rsp,0x28
    /* 4D */ 0x5E,  // pop rsi
    /* 4E */ 0x5B,  // pop rbx
    /* 4F */ 0xC3,  // ret
};

// GetRawInputData (handle, command, data, size, header size) -> UINT: the real call; a keyboard
// record of at least 40 bytes for RID_INPUT whose key (0-255, masked) goes down, while the deadline lies
// ahead, gets VKey 0xFF and MakeCode 0, so the game never sees the press (a release passes).
constexpr uint8_t kRawInputCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x57,  // push rdi
    /* 03 */ 0x48, 0x83, 0xEC, 0x30,  // sub rsp,0x30
    /* 07 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 11 */ 0x89, 0xD3,  // mov ebx,edx
    /* 13 */ 0x4C, 0x89, 0xC7,  // mov rdi,r8
    /* 16 */ 0x8B, 0x44, 0x24, 0x70,  // mov eax,dword [rsp+0x70]
    /* 1A */ 0x48, 0x89, 0x44, 0x24, 0x20,  // mov qword [rsp+0x20],rax
    /* 1F */ 0xFF, 0x16,  // call qword [rsi]
    /* 21 */ 0x89, 0x44, 0x24, 0x28,  // mov dword [rsp+0x28],eax
    /* 25 */ 0x81, 0xFB, 0x03, 0x00, 0x00, 0x10,  // cmp ebx,0x10000003
    /* 2B */ 0x75, 0x49,  // jne +0x76
    /* 2D */ 0x48, 0x85, 0xFF,  // test rdi,rdi
    /* 30 */ 0x74, 0x44,  // je +0x76
    /* 32 */ 0x8B, 0x44, 0x24, 0x28,  // mov eax,dword [rsp+0x28]
    /* 36 */ 0x83, 0xF8, 0xFF,  // cmp eax,0xffffffff
    /* 39 */ 0x74, 0x3B,  // je +0x76
    /* 3B */ 0x83, 0xF8, 0x28,  // cmp eax,0x28
    /* 3E */ 0x72, 0x36,  // jb +0x76
    /* 40 */ 0x83, 0x3F, 0x01,  // cmp dword [rdi],0x1
    /* 43 */ 0x75, 0x31,  // jne +0x76
    /* 45 */ 0xF6, 0x47, 0x1A, 0x01,  // test byte [rdi+0x1a],0x1
    /* 49 */ 0x75, 0x2B,  // jne +0x76
    /* 4B */ 0x66, 0x81, 0x7F, 0x1E, 0xFF, 0x00,  // cmp word [rdi+0x1e],0xff
    /* 51 */ 0x77, 0x23,  // ja +0x76
    /* 53 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 56 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 5A */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 5E */ 0x73, 0x16,  // jae +0x76
    /* 60 */ 0x0F, 0xB7, 0x4F, 0x1E,  // movzx ecx,word [rdi+0x1e]
    /* 64 */ 0x0F, 0xA3, 0x4A, 0x10,  // bt dword [rdx+0x10],ecx
    /* 68 */ 0x73, 0x0C,  // jae +0x76
    /* 6A */ 0x66, 0xC7, 0x47, 0x1E, 0xFF, 0x00,  // mov word [rdi+0x1e],0xff
    /* 70 */ 0x66, 0xC7, 0x47, 0x18, 0x00, 0x00,  // mov word [rdi+0x18],0x0
    /* 76 */ 0x8B, 0x44, 0x24, 0x28,  // mov eax,dword [rsp+0x28]
    /* 7A */ 0x48, 0x83, 0xC4, 0x30,  // add rsp,0x30
    /* 7E */ 0x5F,  // pop rdi
    /* 7F */ 0x5E,  // pop rsi
    /* 80 */ 0x5B,  // pop rbx
    /* 81 */ 0xC3,  // ret
};

// A GameInput keyboard reading's GetKeyState (reading, maxCount, states) -> count: while the deadline
// lies ahead and states isn't null, the real call into 256 12-byte states on the stack and, in order,
// at most maxCount of those whose virtual key (byte 8) isn't masked; else the real call unchanged.
constexpr uint8_t kReadingKeysCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x57,  // push rdi
    /* 03 */ 0x41, 0x54,  // push r12
    /* 05 */ 0x41, 0x55,  // push r13
    /* 07 */ 0x41, 0x56,  // push r14
    /* 09 */ 0x48, 0x81, 0xEC, 0x28, 0x0C, 0x00, 0x00,  // sub rsp,0xc28
    /* 10 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 1A */ 0x48, 0x89, 0xCB,  // mov rbx,rcx
    /* 1D */ 0x41, 0x89, 0xD4,  // mov r12d,edx
    /* 20 */ 0x4D, 0x89, 0xC5,  // mov r13,r8
    /* 23 */ 0x4D, 0x85, 0xED,  // test r13,r13
    /* 26 */ 0x74, 0x6F,  // je +0x97
    /* 28 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 2B */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 2F */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 33 */ 0x73, 0x62,  // jae +0x97
    /* 35 */ 0x48, 0x89, 0xD9,  // mov rcx,rbx
    /* 38 */ 0xBA, 0x00, 0x01, 0x00, 0x00,  // mov edx,0x100
    /* 3D */ 0x4C, 0x8D, 0x44, 0x24, 0x20,  // lea r8,[rsp+0x20]
    /* 42 */ 0xFF, 0x16,  // call qword [rsi]
    /* 44 */ 0x41, 0xBE, 0x00, 0x01, 0x00, 0x00,  // mov r14d,0x100
    /* 4A */ 0x44, 0x39, 0xF0,  // cmp eax,r14d
    /* 4D */ 0x44, 0x0F, 0x42, 0xF0,  // cmovb r14d,eax
    /* 51 */ 0x31, 0xFF,  // xor edi,edi
    /* 53 */ 0x45, 0x31, 0xD2,  // xor r10d,r10d
    /* 56 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 5A */ 0x45, 0x39, 0xF2,  // cmp r10d,r14d
    /* 5D */ 0x73, 0x34,  // jae +0x93
    /* 5F */ 0x44, 0x39, 0xE7,  // cmp edi,r12d
    /* 62 */ 0x73, 0x2F,  // jae +0x93
    /* 64 */ 0x4F, 0x8D, 0x1C, 0x52,  // lea r11,[r10+r10*2]
    /* 68 */ 0x42, 0x0F, 0xB6, 0x44, 0x9C, 0x28,  // movzx eax,byte [rsp+r11*4+0x28]
    /* 6E */ 0x0F, 0xA3, 0x42, 0x10,  // bt dword [rdx+0x10],eax
    /* 72 */ 0x72, 0x1A,  // jb +0x8E
    /* 74 */ 0x48, 0x8D, 0x04, 0x7F,  // lea rax,[rdi+rdi*2]
    /* 78 */ 0x4A, 0x8B, 0x4C, 0x9C, 0x20,  // mov rcx,qword [rsp+r11*4+0x20]
    /* 7D */ 0x49, 0x89, 0x4C, 0x85, 0x00,  // mov qword [r13+rax*4+0x0],rcx
    /* 82 */ 0x42, 0x8B, 0x4C, 0x9C, 0x28,  // mov ecx,dword [rsp+r11*4+0x28]
    /* 87 */ 0x41, 0x89, 0x4C, 0x85, 0x08,  // mov dword [r13+rax*4+0x8],ecx
    /* 8C */ 0xFF, 0xC7,  // inc edi
    /* 8E */ 0x41, 0xFF, 0xC2,  // inc r10d
    /* 91 */ 0xEB, 0xC7,  // jmp +0x5A
    /* 93 */ 0x89, 0xF8,  // mov eax,edi
    /* 95 */ 0xEB, 0x0B,  // jmp +0xA2
    /* 97 */ 0x48, 0x89, 0xD9,  // mov rcx,rbx
    /* 9A */ 0x44, 0x89, 0xE2,  // mov edx,r12d
    /* 9D */ 0x4D, 0x89, 0xE8,  // mov r8,r13
    /* A0 */ 0xFF, 0x16,  // call qword [rsi]
    /* A2 */ 0x48, 0x81, 0xC4, 0x28, 0x0C, 0x00, 0x00,  // add rsp,0xc28
    /* A9 */ 0x41, 0x5E,  // pop r14
    /* AB */ 0x41, 0x5D,  // pop r13
    /* AD */ 0x41, 0x5C,  // pop r12
    /* AF */ 0x5F,  // pop rdi
    /* B0 */ 0x5E,  // pop rsi
    /* B1 */ 0x5B,  // pop rbx
    /* B2 */ 0xC3,  // ret
};

// A GameInput keyboard reading's GetKeyCount (reading) -> count: while the deadline lies ahead and the
// record has the reading's real GetKeyState, the keys it returns that aren't masked; else the real call.
constexpr uint8_t kReadingKeyCountCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x48, 0x81, 0xEC, 0x28, 0x0C, 0x00, 0x00,  // sub rsp,0xc28
    /* 09 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 13 */ 0x48, 0x89, 0xCB,  // mov rbx,rcx
    /* 16 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 19 */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 1D */ 0x48, 0x3B, 0x42, 0x08,  // cmp rax,qword [rdx+0x8]
    /* 21 */ 0x73, 0x49,  // jae +0x6C
    /* 23 */ 0x48, 0x83, 0x7E, 0x20, 0x00,  // cmp qword [rsi+0x20],0x0
    /* 28 */ 0x74, 0x42,  // je +0x6C
    /* 2A */ 0x48, 0x89, 0xD9,  // mov rcx,rbx
    /* 2D */ 0xBA, 0x00, 0x01, 0x00, 0x00,  // mov edx,0x100
    /* 32 */ 0x4C, 0x8D, 0x44, 0x24, 0x20,  // lea r8,[rsp+0x20]
    /* 37 */ 0xFF, 0x56, 0x20,  // call qword [rsi+0x20]
    /* 3A */ 0x41, 0xB9, 0x00, 0x01, 0x00, 0x00,  // mov r9d,0x100
    /* 40 */ 0x44, 0x39, 0xC8,  // cmp eax,r9d
    /* 43 */ 0x44, 0x0F, 0x42, 0xC8,  // cmovb r9d,eax
    /* 47 */ 0x31, 0xC0,  // xor eax,eax
    /* 49 */ 0x45, 0x31, 0xD2,  // xor r10d,r10d
    /* 4C */ 0x48, 0x8B, 0x56, 0x08,  // mov rdx,qword [rsi+0x8]
    /* 50 */ 0x45, 0x39, 0xCA,  // cmp r10d,r9d
    /* 53 */ 0x73, 0x1C,  // jae +0x71
    /* 55 */ 0x4F, 0x8D, 0x1C, 0x52,  // lea r11,[r10+r10*2]
    /* 59 */ 0x42, 0x0F, 0xB6, 0x4C, 0x9C, 0x28,  // movzx ecx,byte [rsp+r11*4+0x28]
    /* 5F */ 0x0F, 0xA3, 0x4A, 0x10,  // bt dword [rdx+0x10],ecx
    /* 63 */ 0x72, 0x02,  // jb +0x67
    /* 65 */ 0xFF, 0xC0,  // inc eax
    /* 67 */ 0x41, 0xFF, 0xC2,  // inc r10d
    /* 6A */ 0xEB, 0xE4,  // jmp +0x50
    /* 6C */ 0x48, 0x89, 0xD9,  // mov rcx,rbx
    /* 6F */ 0xFF, 0x16,  // call qword [rsi]
    /* 71 */ 0x48, 0x81, 0xC4, 0x28, 0x0C, 0x00, 0x00,  // add rsp,0xc28
    /* 78 */ 0x5E,  // pop rsi
    /* 79 */ 0x5B,  // pop rbx
    /* 7A */ 0xC3,  // ret
};
constexpr size_t kRecordOperand(size_t movAt) { return movAt + 2; }  // past the REX.W B8+r opcode

const patch::StubTemplate kKeyStubCode[key_filters::kKeyStubs] = {
    {kKeyStateCode, sizeof kKeyStateCode, kRecordOperand(0x06)},
    {kKeyboardStateCode, sizeof kKeyboardStateCode, kRecordOperand(0x06)},
    {kRawInputCode, sizeof kRawInputCode, kRecordOperand(0x07)},
    {kReadingKeysCode, sizeof kReadingKeysCode, kRecordOperand(0x10)},
    {kReadingKeyCountCode, sizeof kReadingKeyCountCode, kRecordOperand(0x09)},
};

template <typename T>
T* allocateRecord() {
    return static_cast<T*>(patch::allocateShared(sizeof(T)));
}

bool isKeyMaskBlock(const key_filters::KeyMaskBlock* block) {
    return block && guard::isReadableRange(block, sizeof *block) &&
           block->tag == key_filters::kKeyMaskBlockTag;
}

}  // namespace

namespace key_filters {

const patch::StubTemplate& keyStubTemplate(KeyStub stub) {
    return kKeyStubCode[stub < kKeyStubs ? stub : kKeyStubKeyState];
}

// ---- recognising a stub ----------------------------------------------------------------------------

const KeyFilterRecord* keyFilterAt(const void* target) {
    for (uint32_t stub = 0; stub < kKeyStubs; ++stub) {
        const auto* record = static_cast<const KeyFilterRecord*>(
            patch::stubRecordAt(target, kKeyStubCode[stub], kKeyFilterRecordTag, sizeof(KeyFilterRecord)));
        if (record && record->stub == stub && isKeyMaskBlock(record->block)) return record;
    }
    return nullptr;
}

// ---- placing a stub ----------------------------------------------------------------------------------

KeyMaskBlock* newKeyMaskBlock() {
    KeyMaskBlock* block = allocateRecord<KeyMaskBlock>();
    if (block) block->tag = kKeyMaskBlockTag;
    return block;
}

Placed placeKeyFilter(void** slot, KeyStub stub, void* extra, KeyMaskBlock*& block) {
    void* target = *slot;
    if (const KeyFilterRecord* found = keyFilterAt(target)) {
        if (!block) block = found->block;
        return Placed::Adopted;
    }
    if (!patch::isReadableTarget(target)) return Placed::Refused;
    void* tickCount64 = patch::tickCount64Address();
    if (!tickCount64) return Placed::Refused;
    if (!block) block = newKeyMaskBlock();
    if (!block) return Placed::Refused;
    auto* record = allocateRecord<KeyFilterRecord>();
    if (!record) return Placed::Refused;
    *record = KeyFilterRecord{target, block, tickCount64, kKeyFilterRecordTag, stub, extra};
    return patch::placeStub(slot, kKeyStubCode[stub], record) ? Placed::New : Placed::Refused;
}

}  // namespace key_filters
