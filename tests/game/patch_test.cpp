// The patching primitives with a stub of the test's own (it answers its record's address): a stub
// made and called, its record found again through the code, a slot on a read-only page swapped and
// swapped back, and a placing that fails leaving nothing behind.
#include "game/patch.h"

#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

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
