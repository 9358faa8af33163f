// Jason and Lucia's records in the real plug-in, driven with keys: the heat search finding the police
// records among decoys (and never the plug-in's own copies), Clear Heat (each record once, at most 32
// a search), the icon switches wiping the identification and giving back only the words the game left
// at 0, the known records dropped once the game frees them; the relationship set past the story range
// and locked against the game; a criminal profile for Jason and for Lucia; each of them on another
// build; a fault while the relationship is written leaving the game's record as it was, and the
// stand-in hook's timing of the calls after it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kOtherBuild = 0x6AF783D5;
constexpr uint32_t kJasonId = 0x257E5BAC;
constexpr uint32_t kLuciaId = 0x2FE5AF54;
constexpr uint64_t kSetRelationship = 0xE511D254B392363DULL;
constexpr uint64_t kProfileValue = 0x6FD083FFCF8D1155ULL;
constexpr const char* kExperimental = "experimental=1\n";
// The record's words: the appearance, clothing and vehicle identification and the kind hash.
constexpr int kAppearanceWords[] = {4, 5, 6, 7, 8, 9, 10, 11};
constexpr int kClothingWords[] = {12, 13, 14};
constexpr int kVehicleWords[] = {28, 29};
constexpr int kKindWord = 52;

const keypress::Keyboard kKeys = session::keyboard();

void start(const char* name, const char* settings = "") {
    const std::wstring folder = session::prepare(name, settings);
    ASSERT_NE(session::start(folder), nullptr);
}

// Opens the pages by their rows' labels from the main menu.
void open(std::initializer_list<const char*> path) { session::openPage(path); }

void select(const char* label) {
    session::goToRow(kKeys, label);
    keypress::tap(kKeys, VK_RETURN);
}

// A row marked not available in this game build says so when it is used (Enter, or Right on a
// number), and nothing runs.
void expectNotAvailable(const char* label, DWORD key = VK_RETURN) {
    session::goToRow(kKeys, label);
    keypress::tap(kKeys, key);
    EXPECT_EQ(session::notified(std::string(label) + ": not available in this game build"), 1) << label;
}

// The search runs as a job on the worker script; the frames after it let the job end.
void waitForTheSearch() { sim_runFrames(kFramesPerSecond / 2); }

// Records of the game at heat levels 2 and 5, and beside them decoys that break one test each and a
// pair at a 4-byte step, which the game's 8-byte steps never hold.
struct PoliceRecords {
    uint32_t* second = nullptr;
    uint32_t* fifth = nullptr;
    std::vector<uint32_t*> decoys;

    PoliceRecords() {
        second = sim_addPoliceRecord(2, SIM_POLICE_RECORD, 0x1000);
        fifth = sim_addPoliceRecord(5, SIM_POLICE_RECORD, 0x8008);
        for (const int decoy : {SIM_DECOY_HEADER, SIM_DECOY_SECOND_WORD, SIM_DECOY_FIRST_COUNTER,
                                SIM_DECOY_SECOND_COUNTER})
            decoys.push_back(sim_addPoliceRecord(6, decoy, 0x2000));
        decoys.push_back(sim_addPoliceRecord(6, SIM_POLICE_RECORD, 0x3004));
    }
};

TEST(Heat, ClearHeatClearsTheGamesRecordsAmongDecoysAndNothingElse) {
    start("heat-clear");
    const PoliceRecords records;
    ASSERT_NE(records.second, nullptr);
    ASSERT_NE(records.fifth, nullptr);
    open({"Player", "Wanted Level"});
    EXPECT_EQ(session::drawnValue("Heat"), "-");
    select("Heat");
    select("Clear Heat");
    waitForTheSearch();
    EXPECT_EQ(session::notified("Heat cleared (2 police records, heat level 5)"), 1);
    EXPECT_EQ(session::logCount("heat: 2 record(s) cleared (highest heat level 5)"), 1);
    EXPECT_EQ(session::logCount("police record(s)"), 1);
    EXPECT_EQ(records.second[kKindWord], 0u);
    EXPECT_EQ(records.fifth[kKindWord], 0u);
    for (const uint32_t* decoy : records.decoys) EXPECT_NE(decoy[kKindWord], 0u);
    EXPECT_EQ(session::drawnValue("Heat Level"), "-");
    // Nothing is left to clear: the game's records no longer validate, and copies of ours never did.
    select("Clear Heat");
    waitForTheSearch();
    EXPECT_EQ(session::notified("No heat to clear"), 1);
    EXPECT_EQ(session::logCount("candidate(s), 0 police record(s)"), 1);
    sim_unloadAllPlugins();
}

// Clear Heat ends the known records' search first, then searches for at most 32 more: each record is
// counted once, and what lies past the 32 is left for the next Clear Heat.
TEST(Heat, ClearHeatCountsEachRecordOnceAndSearchesForAtMost32More) {
    start("heat-clear-known");
    const PoliceRecords records;
    open({"Player", "Wanted Level", "Heat"});
    select("Vehicle Icon");  // off: the two records become known
    waitForTheSearch();
    EXPECT_EQ(session::notified("Clothing icon on, appearance icon on, vehicle icon off (2 police records)"), 1);
    std::vector<uint32_t*> more;
    for (int i = 0; i < 33; ++i) more.push_back(sim_addPoliceRecord(6, SIM_POLICE_RECORD, 0x1000));
    for (const uint32_t* each : more) ASSERT_NE(each, nullptr);
    select("Clear Heat");
    waitForTheSearch();
    EXPECT_EQ(session::notified("Heat cleared (34 police records, heat level 6)"), 1);
    int left = 0;
    for (const uint32_t* each : more) left += each[kKindWord] != 0;
    EXPECT_EQ(left, 1);
    select("Clear Heat");
    waitForTheSearch();
    EXPECT_EQ(session::notified("Heat cleared (1 police record, heat level 6)"), 1);
    sim_unloadAllPlugins();
}

// The search ends at 8 GB: a region that ends there is searched to its end, a chunk of one that goes on
// past it is not.
TEST(Heat, TheSearchStopsAt8Gigabytes) {
    start("heat-8gb");
    constexpr uintptr_t kLastRegion = 0x1FFFF0000ULL;
    auto* const region = reinterpret_cast<unsigned char*>(kLastRegion);
    open({"Player", "Wanted Level", "Heat"});
    for (const uint32_t regionBytes : {0x10000u, 0x20000u}) {
        uint32_t* below = sim_addPoliceRecordAt(kLastRegion, regionBytes, 0xFF00, 3, SIM_POLICE_RECORD);
        ASSERT_NE(below, nullptr) << regionBytes;
        // The same record 256 bytes past 8 GB, in the region's second chunk.
        uint32_t* above = nullptr;
        if (regionBytes > 0x10000) {
            above = reinterpret_cast<uint32_t*>(region + 0x10100);
            std::memcpy(above, below, 216);
        }
        select("Clear Heat");
        waitForTheSearch();
        EXPECT_EQ(session::notified("Heat cleared (1 police record, heat level 3)"), regionBytes > 0x10000 ? 2 : 1);
        EXPECT_EQ(below[kKindWord], 0u);
        if (above) {
            EXPECT_EQ(above[kKindWord], 0x79899614u);
        }
        sim_freePoliceRecord(below);
    }
    sim_unloadAllPlugins();
}

TEST(Heat, TheIconSwitchesWipeTheIdentificationAndGiveBackOnlyWhatTheGameLeftAtZero) {
    start("heat-icons");
    const PoliceRecords records;
    uint32_t* record = records.fifth;
    open({"Player", "Wanted Level", "Heat"});
    select("Clothing Icon");  // off
    waitForTheSearch();
    EXPECT_EQ(session::notified("Clothing icon off, appearance icon on, vehicle icon on (2 police records)"), 1);
    for (const int word : kClothingWords) EXPECT_EQ(record[word], 0u) << word;
    for (const int word : kAppearanceWords) EXPECT_EQ(record[word], sim_policeIdentWord(word)) << word;
    EXPECT_EQ(session::drawnValue("Heat Level"), "5");
    // The game sees the shirt again while the icon is off.
    record[13] = 0xC0FFEE;
    select("Clothing Icon");  // on: the records are known, no new search
    EXPECT_EQ(session::notified("Clothing icon on, appearance icon on, vehicle icon on (2 police records)"), 1);
    EXPECT_EQ(record[12], sim_policeIdentWord(12));
    EXPECT_EQ(record[13], 0xC0FFEEu);
    EXPECT_EQ(record[14], sim_policeIdentWord(14));
    EXPECT_EQ(session::logCount("heat: searched"), 1);

    select("Clear Identification");
    EXPECT_EQ(session::notified("Clothing icon off, appearance icon off, vehicle icon off (2 police records)"), 1);
    for (const uint32_t* each : {records.second, records.fifth}) {
        for (const int word : kAppearanceWords) EXPECT_EQ(each[word], 0u) << word;
        for (const int word : kVehicleWords) EXPECT_EQ(each[word], 0u) << word;
    }
    for (const uint32_t* decoy : records.decoys) EXPECT_EQ(decoy[kVehicleWords[0]], sim_policeIdentWord(28));
    sim_unloadAllPlugins();
}

TEST(Heat, WhenTheGameFreesItsRecordsEveryIconComesBackOn) {
    start("heat-freed");
    const PoliceRecords records;
    open({"Player", "Wanted Level", "Heat"});
    select("Vehicle Icon");  // off
    waitForTheSearch();
    EXPECT_EQ(session::drawnValue("Vehicle Icon"), "OFF");
    sim_freePoliceRecord(records.second);
    sim_freePoliceRecord(records.fifth);
    sim_runFrames(kFramesPerSecond + 2);
    EXPECT_EQ(session::drawnValue("Vehicle Icon"), "ON");
    EXPECT_EQ(session::drawnValue("Heat Level"), "-");
    sim_unloadAllPlugins();
}

TEST(Heat, AnotherBuildIsToldAndItsMemoryIsNotSearched) {
    start("heat-other-build");
    const PoliceRecords records;
    sim_setGameVersion(kOtherBuild);
    open({"Player", "Wanted Level", "Heat"});
    select("Clear Heat");
    select("Appearance Icon");
    waitForTheSearch();
    EXPECT_EQ(session::notified("Heat: needs game build 1.0.2.1"), 2);
    EXPECT_EQ(session::drawnValue("Appearance Icon"), "ON");
    EXPECT_EQ(session::logCount("heat: searched"), 0);
    EXPECT_EQ(records.fifth[kKindWord], 0x5D81EFFBu);
    sim_unloadAllPlugins();
}

SimRelationship relationship() {
    SimRelationship now{};
    sim_relationship(&now);
    return now;
}

TEST(Relationship, SetPastTheStoryRangeAndLockedAgainstTheGame) {
    start("relationship-set", kExperimental);
    sim_setRelationshipRange(40, 60, 1);
    open({"Player", "Jason & Lucia"});
    EXPECT_EQ(session::drawnValue("Relationship"), "50");
    select("Relationship");
    EXPECT_EQ(session::drawnValue("Now"), "50 (the story allows 40 to 60)");
    session::goToRow(kKeys, "Relationship");
    keypress::tap(kKeys, VK_RIGHT, 30);
    select("Set Relationship");
    sim_runFrames(kFramesPerSecond / 2);
    SimRelationship now = relationship();
    EXPECT_FLOAT_EQ(now.value, 80.0f);
    EXPECT_EQ(now.grade, 2);
    EXPECT_EQ(now.upperAtSet, 80);
    EXPECT_EQ(now.upper, 60);
    EXPECT_EQ(now.flag, 1);
    EXPECT_EQ(session::notified("Relationship set to 80"), 1);

    select("Lock Relationship");
    EXPECT_EQ(session::notified("Relationship locked on 80"), 1);
    sim_setRelationshipValue(79.6f);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(relationship().value, 79.6f);
    sim_setRelationshipValue(60.0f);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_FLOAT_EQ(relationship().value, 80.0f);
    EXPECT_EQ(session::logCount("relationship: moved to 60.0 while locked: back to 80"), 1);
    EXPECT_EQ(session::notified("Relationship set to 80"), 1);
    sim_unloadAllPlugins();
}

TEST(Relationship, AFaultWhileItIsWrittenLeavesTheGamesRecordAsItWas) {
    start("relationship-fault", kExperimental);
    sim_setRelationshipRange(40, 60, 1);
    sim_setNativeFault(kSetRelationship, 1);
    open({"Player", "Jason & Lucia", "Relationship"});
    select("Set Relationship");
    sim_runFrames(kFramesPerSecond / 2);
    EXPECT_EQ(session::logCount("relationship: setting the relationship faulted: switched off for this session"), 1);
    EXPECT_EQ(session::notified("Couldn't change the relationship right now"), 1);
    const SimRelationship now = relationship();
    EXPECT_EQ(now.upper, 60);
    EXPECT_EQ(now.lower, 40);
    EXPECT_EQ(now.flag, 1);
    EXPECT_FLOAT_EQ(now.value, 50.0f);
    sim_unloadAllPlugins();
}

// The call the fault guard resumed out of never reached its end inside the stand-in hook: the calls
// after it are timed all the same, as the page bench reads them.
TEST(Relationship, TheHooksCallsAfterAFaultedWriteAreTimedAsBefore) {
    start("relationship-fault-timing", kExperimental);
    sim_setNativeFault(kSetRelationship, 1);
    open({"Player", "Jason & Lucia", "Relationship"});
    select("Set Relationship");
    sim_runFrames(2);
    EXPECT_EQ(session::logCount("relationship: setting the relationship faulted: switched off for this session"), 1);
    SimFrameStats stats{};
    sim_lastFrameStats(&stats);
    EXPECT_GT(stats.drawCalls, 0u);
    EXPECT_GE(stats.hookCalls[0], stats.drawCalls);
    sim_unloadAllPlugins();
}

// RiriVode's word is what tells the rows; the image of another build with the word of 1.0.2.1 is
// refused at the set.
TEST(Relationship, AnotherBuildShowsItsRowsNotAvailable) {
    for (const bool wordSaysOther : {true, false}) {
        start("relationship-other-build", kExperimental);
        if (wordSaysOther)
            sim_setGameVersion(kOtherBuild);
        else
            sim_setGameImage(kOtherBuild, 0x0B06D000);
        open({"Player", "Jason & Lucia", "Relationship"});
        if (wordSaysOther) {
            expectNotAvailable("Relationship", VK_RIGHT);
            expectNotAvailable("Set Relationship");
            expectNotAvailable("Lock Relationship");
            EXPECT_EQ(session::drawnValue("Now"), "50");
        } else {
            select("Set Relationship");
            EXPECT_EQ(session::notified("Couldn't change the relationship right now"), 1);
        }
        EXPECT_EQ(relationship().setValueCalls, 0);
        sim_unloadAllPlugins();
    }
}

SimCriminalProfile profileOf(uint32_t character) {
    SimCriminalProfile profile{};
    sim_criminalProfile(character, &profile);
    return profile;
}

TEST(CriminalProfile, AProfileForJasonAndForLuciaAndALock) {
    start("criminal-profile");
    open({"Player", "Jason & Lucia", "Criminal Profile"});
    EXPECT_EQ(session::drawnValue("Jason Now"), "Professional (0)");
    session::goToRow(kKeys, "Jason's Profile");
    keypress::tap(kKeys, VK_RIGHT, 4);  // Irredeemable
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(profileOf(kJasonId).condition, 3);
    EXPECT_EQ(session::notified("Jason is now Irredeemable"), 1);
    session::goToRow(kKeys, "Lucia's Profile");
    keypress::tap(kKeys, VK_RIGHT, 2);  // Violent
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_FLOAT_EQ(profileOf(kLuciaId).score, -56.0f);
    EXPECT_EQ(session::notified("Lucia is now Violent"), 1);
    EXPECT_EQ(session::logCount("criminal: Lucia -> Violent: reads Violent, score -56.0, condition 0"), 1);

    select("Lock Lucia's Profile");
    EXPECT_EQ(session::notified("Lucia's profile locked on Violent"), 1);
    sim_setCriminalProfile(kLuciaId, 0, -20.0f);
    sim_runFrames(kFramesPerSecond + 2);
    EXPECT_FLOAT_EQ(profileOf(kLuciaId).score, -56.0f);
    EXPECT_EQ(session::logCount("criminal: Lucia's score went -20.0 while locked: back to -56.0"), 1);
    sim_setCriminalProfile(kJasonId, 0, -30.0f);
    sim_runFrames(kFramesPerSecond + 2);
    EXPECT_EQ(profileOf(kJasonId).condition, 0);
    sim_unloadAllPlugins();
}

TEST(CriminalProfile, ABuildWithoutTheNativesShowsItsRowsNotAvailable) {
    start("criminal-no-natives");
    sim_setNativeAvailable(kProfileValue, 0);
    open({"Player", "Jason & Lucia", "Criminal Profile"});
    for (const char* name : {"Jason", "Lucia"}) {
        const std::string label = name;
        expectNotAvailable((label + " Now").c_str());
        expectNotAvailable((label + "'s Profile").c_str());
        expectNotAvailable((label + "'s Score").c_str(), VK_RIGHT);
        expectNotAvailable(("Lock " + label + "'s Profile").c_str());
    }
    EXPECT_EQ(sim_nativeCallsOf(0x4FA3A918D3A62600ULL), 0u);
    sim_unloadAllPlugins();
}

}  // namespace
