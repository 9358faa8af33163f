// The patching primitives with a stub of the test's own (it answers its record's address): a stub
// made and called, its record found again through the code, a slot on a read-only page swapped and
// swapped back, a slot beside code whose page stays executable while it is written, a placing
// that fails leaving nothing behind, and a stub near an address with a code word replaced in it.
#include "game/patch.h"

#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "core/guard.h"
#include "core/pe_image.h"
#include "sim.h"

namespace {

constexpr uint32_t kTestRecordTag = 'V' | 'Q' << 8 | 'T' << 16 | 'R' << 24;  // "VQTR"

// () -> the record's address.
constexpr uint8_t kAnswerRecordCode[] = {
    0x48, 0xB8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rax, <the record>
    0xC3,                                                        // ret
};
const patch::StubTemplate kAnswerRecord = {kAnswerRecordCode, sizeof kAnswerRecordCode, 2};

struct TestRecord {
    void* target;
    void* unused[2];
    uint32_t tag;
    uint32_t value;
};

using Answer = void* (*)();

// A slot in reserved memory, whose protection can't be changed: nothing can be written there.
void** reservedSlot() {
    static void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
    return static_cast<void**>(page) + 1;
}

DWORD protectionOf(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(address, &info, sizeof info);
    return info.Protect;
}

TEST(Patch, AStubAnswersItsRecordAndIsFoundAgainThroughItsCode) {
    auto* record = static_cast<TestRecord*>(patch::allocateShared(sizeof(TestRecord)));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->tag, 0u);  // fresh and zeroed
    record->tag = kTestRecordTag;
    void* stub = patch::makeStub(kAnswerRecord, record);
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(protectionOf(stub), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(reinterpret_cast<Answer>(stub)(), record);

    EXPECT_EQ(patch::stubRecordAt(stub, kAnswerRecord, kTestRecordTag, sizeof(TestRecord)), record);
    EXPECT_EQ(patch::stubRecordAt(stub, kAnswerRecord, kTestRecordTag + 1, sizeof(TestRecord)), nullptr);
    // Other code, or ours with a record that isn't readable, is no stub of ours.
    EXPECT_EQ(patch::stubRecordAt(reinterpret_cast<const void*>(&protectionOf), kAnswerRecord, kTestRecordTag,
                                  sizeof(TestRecord)),
              nullptr);
    uint8_t lookalike[sizeof kAnswerRecordCode];
    std::memcpy(lookalike, kAnswerRecordCode, sizeof lookalike);
    void* faulting = sim_faultingAddress();
    std::memcpy(lookalike + kAnswerRecord.recordOperand, &faulting, sizeof faulting);
    EXPECT_EQ(patch::stubRecordAt(lookalike, kAnswerRecord, kTestRecordTag, sizeof(TestRecord)), nullptr);
    EXPECT_EQ(patch::stubRecordAt(nullptr, kAnswerRecord, kTestRecordTag, sizeof(TestRecord)), nullptr);

    EXPECT_TRUE(patch::isReadableTarget(stub));
    EXPECT_FALSE(patch::isReadableTarget(nullptr));
    EXPECT_FALSE(patch::isReadableTarget(sim_faultingAddress()));
    EXPECT_NE(patch::tickCount64Address(), nullptr);
}

TEST(Patch, ASlotOnAReadOnlyPageIsSwappedAndSwappedBackUnderItsOwnProtection) {
    auto* page = static_cast<void**>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(page, nullptr);
    void** slot = page + 3;
    void* original = reinterpret_cast<void*>(&protectionOf);
    *slot = original;
    DWORD previous = 0;
    ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_READONLY, &previous));

    TestRecord record{};
    void* stub = patch::makeStub(kAnswerRecord, &record);
    ASSERT_NE(stub, nullptr);
    EXPECT_TRUE(patch::swapSlot(slot, stub));
    EXPECT_EQ(*slot, stub);
    EXPECT_EQ(reinterpret_cast<Answer>(*slot)(), &record);
    EXPECT_EQ(protectionOf(slot), static_cast<DWORD>(PAGE_READONLY));
    EXPECT_TRUE(patch::swapSlot(slot, original));
    EXPECT_EQ(*slot, original);
    EXPECT_EQ(protectionOf(slot), static_cast<DWORD>(PAGE_READONLY));
    EXPECT_EQ(page[2], nullptr);
    EXPECT_EQ(page[4], nullptr);

    // A slot whose protection can't be changed is left alone.
    EXPECT_FALSE(patch::swapSlot(reservedSlot(), stub));
    VirtualFree(page, 0, MEM_RELEASE);
    VirtualFree(stub, 0, MEM_RELEASE);
}

// What the slot's page allowed while the slot was being written, seen from inside the swap: this
// executable's VirtualProtect import is pointed at a wrapper that, after the first change of
// protection, reads the page's protection and calls the routine beside the slot as another thread
// might.
struct DuringWrite {
    bool armed = false;
    const void* page = nullptr;
    bool callRoutine = false;
    DWORD protection = 0;
    bool routineRan = false;
};
DuringWrite duringWrite;
decltype(&VirtualProtect) realVirtualProtect = nullptr;

using Routine = int (*)();

BOOL WINAPI protectAndLook(LPVOID address, SIZE_T size, DWORD protection, PDWORD previous) {
    const BOOL changed = realVirtualProtect(address, size, protection, previous);
    if (!duringWrite.armed) return changed;
    duringWrite.armed = false;
    duringWrite.protection = protectionOf(duringWrite.page);
    if (duringWrite.callRoutine) {
        int answer = 0;
        duringWrite.routineRan =
            guard::run([&] { answer = reinterpret_cast<Routine>(const_cast<void*>(duringWrite.page))(); }) && answer == 42;
    }
    return changed;
}

void** virtualProtectImport() {
    void** found = nullptr;
    pe_image::forEachImport(GetModuleHandleW(nullptr), [&](const pe_image::ImportSlot& import) {
        if (import.name && std::strcmp(import.name, "VirtualProtect") == 0) found = import.slot;
        return !found;
    });
    return found;
}

TEST(Patch, ASlotKeepsItsPageExecutableWhileWrittenAndGetsItsProtectionBack) {
    struct Case {
        DWORD protection;
        DWORD whileWritten;
    };
    constexpr Case kCases[] = {
        {PAGE_EXECUTE_READ, PAGE_EXECUTE_READWRITE},
        {PAGE_EXECUTE_READWRITE, PAGE_EXECUTE_READWRITE},
        {PAGE_READONLY, PAGE_READWRITE},
        {PAGE_READWRITE, PAGE_READWRITE},
    };
    // () -> 42, at the start of the slot's page.
    constexpr uint8_t kRoutine[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};  // mov eax, 42; ret

    void** import = virtualProtectImport();
    ASSERT_NE(import, nullptr);
    realVirtualProtect = reinterpret_cast<decltype(&VirtualProtect)>(*import);
    ASSERT_TRUE(patch::swapSlot(import, reinterpret_cast<void*>(&protectAndLook)));
    TestRecord record{};
    void* stub = patch::makeStub(kAnswerRecord, &record);
    ASSERT_NE(stub, nullptr);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.protection);
        auto* page = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(page, nullptr);
        std::memcpy(page, kRoutine, sizeof kRoutine);
        void** slot = reinterpret_cast<void**>(page + 64);
        DWORD previous = 0;
        ASSERT_TRUE(VirtualProtect(page, 4096, c.protection, &previous));
        FlushInstructionCache(GetCurrentProcess(), page, sizeof kRoutine);
        const bool executable = c.whileWritten == PAGE_EXECUTE_READWRITE;

        duringWrite = {true, page, executable, 0, false};
        EXPECT_TRUE(patch::swapSlot(slot, stub));
        EXPECT_FALSE(duringWrite.armed);
        EXPECT_EQ(duringWrite.protection, c.whileWritten);
        EXPECT_EQ(duringWrite.routineRan, executable);
        EXPECT_EQ(*slot, stub);
        EXPECT_EQ(protectionOf(page), c.protection);
        if (executable) {
            EXPECT_EQ(reinterpret_cast<Routine>(page)(), 42);
        }
        VirtualFree(page, 0, MEM_RELEASE);
    }
    duringWrite = {};
    EXPECT_TRUE(patch::swapSlot(import, reinterpret_cast<void*>(realVirtualProtect)));
    VirtualFree(stub, 0, MEM_RELEASE);
}

TEST(Patch, PlacingPutsANewStubInTheSlotOrLeavesNothingBehind) {
    auto* record = static_cast<TestRecord*>(patch::allocateShared(sizeof(TestRecord)));
    ASSERT_NE(record, nullptr);
    void* slot = nullptr;
    ASSERT_TRUE(patch::placeStub(&slot, kAnswerRecord, record));
    EXPECT_EQ(reinterpret_cast<Answer>(slot)(), record);

    // The slot can't be written: the record given goes as well.
    auto* refused = static_cast<TestRecord*>(patch::allocateShared(sizeof(TestRecord)));
    ASSERT_NE(refused, nullptr);
    EXPECT_FALSE(patch::placeStub(reservedSlot(), kAnswerRecord, refused));
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(refused, &info, sizeof info), 0u);
    EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
}

}  // namespace

// A stub near an address: within reach of it, its code page execute-read and callable, the page after
// it read/write; and a code word replaced on an execute-read page that keeps its protection.
TEST(Patch, AStubNearAnAddressIsInReachExecuteReadAndItsCodeWordsCanBeReplaced) {
    void* const neighbour = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READ);
    ASSERT_NE(neighbour, nullptr);
    const auto at = reinterpret_cast<uint64_t>(neighbour);
    uint8_t code[sizeof kAnswerRecordCode];
    std::memcpy(code, kAnswerRecordCode, sizeof code);
    auto* const stub = static_cast<uint8_t*>(patch::makeStubNear(at, code, sizeof code, 1));
    ASSERT_NE(stub, nullptr);
    const auto distance = static_cast<int64_t>(reinterpret_cast<uint64_t>(stub) - at);
    EXPECT_LT(distance < 0 ? -distance : distance, static_cast<int64_t>(patch::kNearReach));
    MEMORY_BASIC_INFORMATION page{};
    ASSERT_NE(VirtualQuery(stub, &page, sizeof page), 0u);
    EXPECT_EQ(page.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    ASSERT_NE(VirtualQuery(stub + 4096, &page, sizeof page), 0u);
    EXPECT_EQ(page.Protect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_EQ(reinterpret_cast<Answer>(stub)(), nullptr);

    // The record operand, 4-byte aligned at offset 4 of the code: replaced in one store.
    auto* const word = reinterpret_cast<uint32_t*>(stub + 4);
    EXPECT_TRUE(patch::writeCodeWord(word, 0x12345678u));
    EXPECT_EQ(*word, 0x12345678u);
    ASSERT_NE(VirtualQuery(stub, &page, sizeof page), 0u);
    EXPECT_EQ(page.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_FALSE(patch::writeCodeWord(reinterpret_cast<uint32_t*>(reservedSlot()), 1));
}
