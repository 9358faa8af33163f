// The bodyguards' recovery after a reload as product code: the state.ini key read piece by piece (two
// 16-digit words and a colon, nothing else, each ped once), written back in list order, and the take-
// back that takes only live peds of this run of the game that are neither the player nor a story
// character, deletes nothing and says why it skipped each piece.
#include "peds/bodyguard_recovery.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/clock.h"
#include "peds/bodyguards.h"
#include "peds_support.h"

namespace {

using peds_support::PedsTest;

constexpr ModelKey kModel = 0x00C1C1C1C1C1C1C3ULL;
constexpr char kA[] = "0000000100000002:00000000ABCDEF12";
constexpr char kB[] = "0000000100000003:1234567890ABCDEF";
// The combat setup's health pair and ragdoll block, called once a setup.
constexpr uint64_t kSetup[] = {0x66F8AD239EB25FDDULL, 0xE4B883B7859ACA96ULL};

struct BodyguardRecoveryTest : PedsTest {
    void SetUp() override {
        PedsTest::SetUp();
        bodyguards::resetState();
        sim_addModel(kModel, SIM_PED, 0, 0);
    }
    void TearDown() override {
        bodyguards::resetState();
        sim_removeModel(kModel);
        PedsTest::TearDown();
    }
    static Entity newPed() {
        Vec3 at{};
        sim_entityPosition(sim_playerPed(), &at);
        at.x += 4;
        return sim_addEntity(SIM_PED, kModel, &at, 0);
    }
    static std::string text(const Entity& e) {
        return util::formatPlain("%016llX:%016llX", static_cast<unsigned long long>(e.w0),
                                 static_cast<unsigned long long>(e.w1));
    }
    static bool logged(const std::string& text, int from) {
        for (int i = from; i < sim_logCount(); ++i)
            if (std::string(sim_logLine(i)).find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(BodyguardRecoveryTest, TheKeyIsReadAsTwoSixteenDigitWordsAPieceEachPedOnce) {
    const Entity a{0x0000000100000002ULL, 0x00000000ABCDEF12ULL};
    const Entity b{0x0000000100000003ULL, 0x1234567890ABCDEFULL};
    const std::string s = std::string(kA) + "," + kB;
    const struct Case {
        const char* what;
        std::string value;
        std::vector<Entity> peds;  // null where the piece is refused
    } cases[] = {
        {"empty", "", {}},
        {"one", kA, {a}},
        {"two", s, {a, b}},
        {"lower-case digits", "0000000100000002:00000000abcdef12", {a}},
        {"34 characters", std::string(kA) + "0", {Entity{}}},
        {"a blank in front", std::string(" ") + kA, {Entity{}}},
        {"a blank behind", std::string(kA) + " ", {Entity{}}},
        {"32 characters", std::string(kA).substr(1), {Entity{}}},
        {"no colon", "0000000100000002-00000000ABCDEF12", {Entity{}}},
        {"not hexadecimal", "000000010000000G:00000000ABCDEF12", {Entity{}}},
        {"a sign", "0000000100000002:-0000000ABCDEF12", {Entity{}}},
        {"junk between", std::string(kA) + ",junk,," + kB, {a, Entity{}, Entity{}, b}},
        {"twice", std::string(kA) + "," + kB + "," + kA, {a, b, Entity{}}},
    };
    for (const Case& c : cases) {
        const std::vector<bodyguard_recovery::Piece> pieces = bodyguard_recovery::parseGuardList(c.value);
        ASSERT_EQ(pieces.size(), c.peds.size()) << c.what;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].ped, c.peds[i]) << c.what << " " << i;
            EXPECT_EQ(pieces[i].refusal == nullptr, c.peds[i] != Entity{}) << c.what << " " << i;
        }
    }
}

TEST_F(BodyguardRecoveryTest, TheListIsWrittenInOrderCommaJoined) {
    bodyguards::Guard first, second;
    first.ped = Entity{0x0000000100000002ULL, 0x00000000ABCDEF12ULL};
    second.ped = Entity{0x0000000100000003ULL, 0x1234567890ABCDEFULL};
    second.downAt = 5;
    const std::string value = bodyguard_recovery::guardListText({first, second});
    EXPECT_EQ(value, std::string(kA) + "," + kB);
    EXPECT_EQ(value.size(), 67u);
    EXPECT_EQ(bodyguard_recovery::guardListText({}), "");
}

// Of the peds the key names only a live NPC of this run is taken back; the rest are left in the world
// with a log line each, and the key is written afresh.
TEST_F(BodyguardRecoveryTest, OnlyLiveNpcsOfThisRunAreTakenBackAndNothingIsDeleted) {
    const Entity npc = newPed();
    const Entity dead = newPed();
    sim_setPedDead(dead, 1);
    const Entity gone = newPed();
    sim_removeEntity(gone);
    Vec3 at{};
    const Entity car = sim_addEntity(SIM_VEHICLE, 0, &at, 0);
    const Entity player = sim_playerPed();
    const std::string list = text(npc) + "," + text(dead) + "," + text(player) + "," + text(car) + "," + text(gone) +
                             "," + text(npc) + "0," + text(npc);
    story::writeRuntimeTexts({{bodyguard_recovery::kKey, list}, {bodyguard_recovery::kSessionKey, util::sessionId()}});
    uint64_t setups[std::size(kSetup)];
    for (size_t i = 0; i < std::size(kSetup); ++i) setups[i] = sim_nativeCallsOf(kSetup[i]);
    const int from = sim_logCount();
    bodyguard_recovery::takeBackAfterReload();
    ASSERT_EQ(bodyguards::guards().size(), 1u);
    EXPECT_EQ(bodyguards::guards()[0].ped, npc);
    // The combat setup twice: its own as it is taken back, and the regroup's after.
    for (size_t i = 0; i < std::size(kSetup); ++i)
        EXPECT_EQ(sim_nativeCallsOf(kSetup[i]), setups[i] + 2) << std::hex << kSetup[i];
    for (const Entity& e : {npc, dead, player, car}) EXPECT_TRUE(sim_entityExists(e));
    for (const std::string& line : {text(dead) + " not taken back: dead", text(player) + " not taken back: the player",
                                    text(car) + " not taken back: not a ped", text(gone) + " not taken back: gone",
                                    text(npc) + "0 not taken back: not two 16-digit words",
                                    text(npc) + " not taken back: named twice",
                                    std::string("bodyguards: 1 taken back after a reload")})
        EXPECT_TRUE(logged(line, from)) << line;
    EXPECT_EQ(story::readRuntimeText(bodyguard_recovery::kKey, "?"), text(npc));
    EXPECT_EQ(story::readRuntimeText(bodyguard_recovery::kSessionKey, "?"), util::sessionId());
    sim_removeEntity(npc);
    sim_removeEntity(dead);
    sim_removeEntity(car);
}

// Handles mean something only in the run of the game that gave them.
TEST_F(BodyguardRecoveryTest, PedsOfAnotherRunOfTheGameAreLeftAlone) {
    const Entity npc = newPed();
    for (const char* session : {"1-2", ""}) {
        story::writeRuntimeTexts({{bodyguard_recovery::kKey, text(npc)}, {bodyguard_recovery::kSessionKey, session}});
        const int from = sim_logCount();
        bodyguard_recovery::takeBackAfterReload();
        EXPECT_TRUE(bodyguards::guards().empty()) << session;
        EXPECT_TRUE(sim_entityExists(npc)) << session;
        EXPECT_TRUE(logged(text(npc) + " not taken back: from an earlier run of the game", from)) << session;
        EXPECT_EQ(story::readRuntimeText(bodyguard_recovery::kKey, "?"), "") << session;
        EXPECT_EQ(story::readRuntimeText(bodyguard_recovery::kSessionKey, "?"), "") << session;
    }
    sim_removeEntity(npc);
}

}  // namespace
