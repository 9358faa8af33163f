#include "player/heat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "builds/build_table.h"
#include "core/jobs.h"
#include "core/ririvode.h"
#include "sim.h"

namespace {

const engine::HeatNumbers& numbers() { return engine::build1021().heat; }
constexpr uint32_t kType = 0x6B1418B5;

// A record that passes every test, at heat level 3.
std::vector<uint32_t> validRecord() {
    std::vector<uint32_t> words(numbers().recordBytes / 4, 0);
    words[0] = 7;
    words[1] = 1;
    for (int i = 4; i < 30; ++i) words[i] = 0x100 + static_cast<uint32_t>(i);
    words[48] = 9;
    words[49] = 9;
    words[52] = numbers().kindHashes[2];
    words[53] = kType;
    return words;
}

TEST(Heat, ACopyIsARecordOnlyWhenEveryTestHolds) {
    const struct {
        size_t word;
        uint32_t value;
        int level;
    } cases[] = {
        {0, 7, 3},    {0, 0, 0},       {0, 1, 3},          {0, 255, 3},        {0, 256, 0},
        {1, 0, 0},    {1, 2, 0},       {48, 256, 0},       {48, 255, 3},       {49, 0, 0},
        {49, 10, 0},  {49, 1, 3},      {53, kType + 1, 0}, {52, 0x12345678, 0}, {52, numbers().kindHashes[0], 1},
        {52, numbers().kindHashes[5], 6},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> words = validRecord();
        words[c.word] = c.value;
        EXPECT_EQ(heat::copyLevel(words.data()), c.level) << "word " << c.word << " = " << c.value;
    }
}

// Which regions the search reads, as Windows describes them: wine can't give Windows' answer for an
// image page the game has written (read-write, yet of the image), so the rule is checked on its own.
TEST(Heat, TheSearchReadsOnlyCommittedPrivateMemoryTheGameCanWrite) {
    struct Case {
        DWORD state;
        DWORD type;
        DWORD protect;
        bool searched;
    };
    const Case cases[] = {
        {MEM_COMMIT, MEM_PRIVATE, PAGE_READWRITE, true},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_EXECUTE_READWRITE, true},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_READWRITE | PAGE_NOCACHE, true},
        {MEM_COMMIT, MEM_IMAGE, PAGE_READWRITE, false},  // an image page the game wrote
        {MEM_COMMIT, MEM_IMAGE, PAGE_WRITECOPY, false},
        {MEM_COMMIT, MEM_MAPPED, PAGE_READWRITE, false},
        {MEM_RESERVE, MEM_PRIVATE, PAGE_READWRITE, false},
        {MEM_FREE, 0, PAGE_NOACCESS, false},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_READONLY, false},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_EXECUTE_READ, false},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_WRITECOPY, false},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_READWRITE | PAGE_GUARD, false},
        {MEM_COMMIT, MEM_PRIVATE, PAGE_NOACCESS, false},
    };
    for (const Case& c : cases) {
        MEMORY_BASIC_INFORMATION region{};
        region.State = c.state;
        region.Type = c.type;
        region.Protect = c.protect;
        EXPECT_EQ(heat::searchableRegion(region), c.searched)
            << std::hex << "state 0x" << c.state << " type 0x" << c.type << " protect 0x" << c.protect;
    }
}

TEST(Heat, TheChunkScanFindsPairsOnlyAtEightByteSteps) {
    std::vector<uint32_t> chunk(64, 0);
    // Two pairs 8 bytes apart, one at a 4-byte step between them, and a type hash without a kind.
    chunk[10] = numbers().kindHashes[0];
    chunk[11] = kType;
    chunk[12] = numbers().kindHashes[1];
    chunk[13] = kType;
    chunk[21] = numbers().kindHashes[2];
    chunk[22] = kType;
    chunk[31] = kType;
    // The last pair of the chunk is still inside it.
    chunk[62] = numbers().kindHashes[3];
    chunk[63] = kType;
    uint32_t hits[8] = {};
    ASSERT_EQ(heat::scanChunk(chunk.data(), chunk.size() * 4, hits, 8), 3);
    EXPECT_EQ(hits[0], 40u);
    EXPECT_EQ(hits[1], 48u);
    EXPECT_EQ(hits[2], 248u);
    EXPECT_EQ(heat::scanChunk(chunk.data(), chunk.size() * 4, hits, 1), 1);
    EXPECT_EQ(heat::scanChunk(static_cast<const uint32_t*>(sim_faultingAddress()), 4096, hits, 8), -1);
}

TEST(Heat, AnAddressIsARecordOnlyWhenItsCopySucceeds) {
    std::vector<uint32_t> words = validRecord();
    EXPECT_EQ(heat::recordLevel(words.data()), 3);
    EXPECT_EQ(heat::recordLevel(sim_faultingAddress()), 0);
    EXPECT_EQ(heat::recordLevel(reinterpret_cast<const void*>(0x8000)), 0);
}

TEST(Heat, ARestoreGivesBackOnlyTheWordsTheGameLeftAtZero) {
    std::vector<uint32_t> words = validRecord();
    words[13] = 0;  // a clothing word the police never had
    heat::KnownRecord entry = heat::knownRecord(0);
    heat::IdentRange& clothing = entry.ranges[1];
    heat::wipeRange(words.data(), clothing);
    EXPECT_TRUE(clothing.wiped);
    EXPECT_EQ(words[12], 0u);
    EXPECT_EQ(words[14], 0u);
    EXPECT_EQ(clothing.remembered[0], 0x100u + 12);
    EXPECT_EQ(clothing.remembered[1], 0u);
    // The game sees the player's shirt again while the icon is off.
    words[14] = 0xABCD;
    heat::restoreRange(words.data(), clothing);
    EXPECT_FALSE(clothing.wiped);
    EXPECT_EQ(words[12], 0x100u + 12);
    EXPECT_EQ(words[13], 0u);
    EXPECT_EQ(words[14], 0xABCDu);
    EXPECT_EQ(words[15], 0x100u + 15);
}

TEST(Heat, AllZeroIdentificationRemembersAndWritesNothing) {
    std::vector<uint32_t> words = validRecord();
    for (int i = 28; i < 30; ++i) words[i] = 0;
    heat::KnownRecord entry = heat::knownRecord(0);
    heat::IdentRange& vehicle = entry.ranges[2];
    heat::wipeRange(words.data(), vehicle);
    EXPECT_EQ(vehicle.remembered[0], 0u);
    EXPECT_EQ(vehicle.remembered[1], 0u);
    words[28] = 0x55;
    heat::restoreRange(words.data(), vehicle);
    EXPECT_EQ(words[28], 0x55u);
    EXPECT_EQ(words[29], 0u);
}

TEST(Heat, ACompareExchangeThatFaultsAnswersFalse) {
    uint32_t word = 5;
    EXPECT_FALSE(heat::compareExchange32(&word, 4, 0));
    EXPECT_EQ(word, 5u);
    EXPECT_TRUE(heat::compareExchange32(&word, 5, 0));
    EXPECT_EQ(word, 0u);
    EXPECT_FALSE(heat::compareExchange32(static_cast<uint32_t*>(sim_faultingAddress()), 0, 1));
}

// Tests a record from far down the stack, below anything the search's own calls reach, so that what
// the test leaves in the dead frames stays there while the search walks the stack's memory.
__attribute__((noinline)) int levelFromDeepDown(const void* record, int depth) {
    volatile char pad[4096];
    pad[depth % sizeof pad] = 0;
    return depth ? levelFromDeepDown(record, depth - 1) + pad[depth % sizeof pad] : heat::recordLevel(record);
}

TEST(HeatSearch, NeverCountsTheCopiesItMadeToTestARecord) {
    sim_resetGame();
    sim_redirectModule(GetModuleHandleW(nullptr));
    heat::resetState();
    uint32_t* record = sim_addPoliceRecord(4, SIM_POLICE_RECORD, 0x1000);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(levelFromDeepDown(record, 16), 4);
    ASSERT_EQ(sim_freePoliceRecord(record), 1);
    void* found[heat::kMostRecords];
    EXPECT_EQ(heat::findRecords(found, heat::kMostRecords), 0);
    sim_resetGame();
}

int notificationsStartingWith(const std::string& start) {
    int count = 0;
    for (int i = 0; i < sim_notificationCount(); ++i) count += std::string(sim_notification(i)).rfind(start, 0) == 0;
    return count;
}

// A fresh game with no search queued and nothing known, and a police record at heat level 4 in it.
uint32_t* freshGameWithARecord() {
    sim_resetGame();
    sim_redirectModule(GetModuleHandleW(nullptr));
    jobs::resetState();
    heat::resetState();
    return sim_addPoliceRecord(4, SIM_POLICE_RECORD, 0x1000);
}

// The search's frames, run until it has ended (it gives the frame back every 4 ms of the clock).
void runUntilTheSearchEnds() {
    for (int frames = 0; frames < 1000 && heat::searchRunning(); ++frames) sim_runFrames(1);
}

// The search runs on the worker script (the area's environment registers it): while it is queued or
// runs, Clear Heat is refused and a switch changed is applied by the search itself, with one
// notification. The search gives the frame back every 4 ms of the clock, so the test runs frames
// until it has ended rather than a fixed count.
TEST(HeatSearch, WhileASearchRunsClearHeatIsRefusedAndASwitchChangedIsAppliedOnce) {
    uint32_t* record = freshGameWithARecord();
    ASSERT_NE(record, nullptr);
    *heat::clothingIconSwitch() = false;
    heat::iconSwitchChanged();
    EXPECT_TRUE(heat::searchRunning());
    EXPECT_EQ(heat::levelText(), "...");
    heat::clearHeat();
    EXPECT_EQ(notificationsStartingWith("Heat: still looking for the police records, a moment"), 1);
    *heat::vehicleIconSwitch() = false;
    heat::iconSwitchChanged();
    runUntilTheSearchEnds();
    EXPECT_FALSE(heat::searchRunning());
    EXPECT_EQ(heat::levelText(), "4");
    for (const int word : {12, 13, 14, 28, 29}) EXPECT_EQ(record[word], 0u) << word;
    for (const int word : {4, 11}) EXPECT_EQ(record[word], sim_policeIdentWord(word)) << word;
    EXPECT_EQ(notificationsStartingWith("Clothing icon "), 1);
    EXPECT_EQ(notificationsStartingWith("Clothing icon off, appearance icon on, vehicle icon off ("), 1);
    EXPECT_EQ(record[52], 0x622EEB4Eu);
    sim_resetGame();
    heat::resetState();
}

// A record that fails one recheck (the game halfway through rewriting it) stays known with the words
// its icons took: switched back on, the icon gets the game's words back. Two failures in a row drop it,
// and with the last record every switch goes back on.
TEST(HeatSearch, ARecordThatFailsOneRecheckKeepsTheWordsItsIconsTook) {
    uint32_t* record = freshGameWithARecord();
    ASSERT_NE(record, nullptr);
    heat::clearIdentification();
    runUntilTheSearchEnds();
    ASSERT_EQ(record[12], 0u);
    record[1] = 2;  // fails its tests for one recheck
    heat::tick(100.0);
    EXPECT_EQ(heat::knownCount(), 1u);
    EXPECT_FALSE(*heat::clothingIconSwitch());
    record[1] = 1;
    heat::tick(101.0);
    *heat::clothingIconSwitch() = true;
    heat::iconSwitchChanged();
    runUntilTheSearchEnds();
    for (const int word : {12, 13, 14}) EXPECT_EQ(record[word], sim_policeIdentWord(word)) << word;
    EXPECT_EQ(record[28], 0u) << "the vehicle icon is still off";

    record[1] = 2;
    heat::tick(102.0);
    heat::tick(103.0);
    EXPECT_EQ(heat::knownCount(), 0u);
    EXPECT_TRUE(*heat::vehicleIconSwitch());
    sim_resetGame();
    heat::resetState();
}

}  // namespace
