#include "game/natives.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game_support.h"
#include "sim.h"
#include "support/natives_check.h"

namespace {

using game_support::GameTest;
using game_support::pushed;

// A native that reads an entity and a 32-bit word and writes nothing back through a pushed word,
// so any words may travel through it.
constexpr uint64_t kCarrier = 0x37B27ED0E86B4B03ULL;  // set entity visible
constexpr uint64_t kEntityExists = 0xD1F0E9882BD42914ULL;
constexpr uint64_t kVehiclePedIsIn = 0xE5D157829F6B52FEULL;
constexpr uint64_t kIsModelValid = 0xF848F103C6D37271ULL;

struct PackingCase {
    const char* value;
    std::function<void()> call;
    std::vector<uint64_t> words;
};

TEST_F(GameTest, ArgumentsReachTheGameAsTheirWords) {
    natives_check::allowOwnShapes();
    const Entity entity{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    natives::OutArea area;
    const uint64_t areaWord = reinterpret_cast<uintptr_t>(&area);
    const std::vector<PackingCase> cases = {
        {"int -1", [] { natives::call(kCarrier, -1); }, {0x00000000FFFFFFFFULL}},
        {"int minimum", [] { natives::call(kCarrier, INT32_MIN); }, {0x0000000080000000ULL}},
        {"u32 all ones", [] { natives::call(kCarrier, 0xFFFFFFFFu); }, {0x00000000FFFFFFFFULL}},
        {"float 1.5", [] { natives::call(kCarrier, 1.5f); }, {0x3FC00000ULL}},
        {"float -1.0", [] { natives::call(kCarrier, -1.0f); }, {0xBF800000ULL}},
        {"bools", [] { natives::call(kCarrier, true, false); }, {1, 0}},
        {"a 64-bit model key", [] { natives::call(kCarrier, ModelKey{0x8000000012345678ULL}); }, {0x8000000012345678ULL}},
        {"Vec3 {1, 2, 3, 0}",
         [] { natives::call(kCarrier, Vec3{1, 2, 3, 0}); },
         {0x400000003F800000ULL, 0x0000000040400000ULL}},
        {"Vec3 w in the high half", [] { natives::call(kCarrier, Vec3{0, 0, 0, -1.0f}); }, {0, 0xBF80000000000000ULL}},
        {"Entity, word 0 first", [&] { natives::call(kCarrier, entity); }, {entity.w0, entity.w1}},
        {"out-argument address", [&] { natives::call(kCarrier, &area); }, {areaWord}},
        {"in argument order", [&] { natives::call(kCarrier, entity, 7, 2.0f); }, {entity.w0, entity.w1, 7, 0x40000000ULL}},
        {"no arguments", [] { natives::call(kCarrier); }, {}},
    };
    for (const PackingCase& c : cases) {
        c.call();
        EXPECT_EQ(pushed(kCarrier), c.words) << c.value;
    }
}

// The game leaves what it doesn't write as it was; here that is a stale 0x5A pattern.
TEST_F(GameTest, ResultsAreReadFromTheirOwnBitsOnly) {
    struct BoolCase {
        uint64_t first;
        bool asBool;      // the first 32 bits
        bool asByteBool;  // the first byte
    };
    const BoolCase bools[] = {
        {0x0000000000000000ULL, false, false}, {0x5A5A5A5A00000000ULL, false, false},
        {0x5A5A5A5A00000001ULL, true, true},   {0x5A5A5A5A5A5A5A00ULL, true, false},
        {0x0000000000000100ULL, true, false},  {0x00000000000000FFULL, true, true},
    };
    for (const BoolCase& c : bools) {
        const uint64_t area[2] = {c.first, 0};
        EXPECT_EQ(natives::readBool(area), c.asBool) << std::hex << c.first;
        EXPECT_EQ(natives::readByteBool(area), c.asByteBool) << std::hex << c.first;
    }

    const uint64_t minusOne[2] = {0x5A5A5A5AFFFFFFFFULL, 0};
    EXPECT_EQ(natives::readU32(minusOne), 0xFFFFFFFFu);
    EXPECT_EQ(natives::readI32(minusOne), -1);
    const uint64_t onePointFive[2] = {0x5A5A5A5A3FC00000ULL, 0};
    EXPECT_EQ(natives::readFloat(onePointFive), 1.5f);
    const uint64_t key[2] = {0x8123456789ABCDEFULL, 0x5A5A5A5A5A5A5A5AULL};
    EXPECT_EQ(natives::readU64(key), 0x8123456789ABCDEFULL);

    const uint64_t handle[2] = {0x0000000100000007ULL, 0x9999888877776666ULL};
    const Entity entity = natives::readEntity(handle);
    EXPECT_EQ(entity.w0, handle[0]);
    EXPECT_EQ(entity.w1, handle[1]);
    const uint64_t vector[2] = {0x400000003F800000ULL, 0x0000000040400000ULL};
    const Vec3 v = natives::readVec3(vector);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
    EXPECT_EQ(v.w, 0.0f);
}

TEST_F(GameTest, HasNativeAsksTheHookOncePerHashAndKeepsTheAnswer) {
    constexpr uint64_t kMissing = 0x0DDBA11C0FFEE001ULL;
    const uint64_t missingAsks = sim_nativeExistsAsks(kMissing);
    EXPECT_FALSE(natives::hasNative(kMissing));
    EXPECT_FALSE(natives::hasNative(kMissing));
    EXPECT_EQ(sim_nativeExistsAsks(kMissing), missingAsks + 1);

    constexpr uint64_t kPresent = 0xD742B065B5269106ULL;  // release model
    const uint64_t presentAsks = sim_nativeExistsAsks(kPresent);
    EXPECT_TRUE(natives::hasNative(kPresent));
    // Never refreshed while the plug-in is loaded, even when the game's answer would change.
    sim_setNativeAvailable(kPresent, 0);
    EXPECT_TRUE(natives::hasNative(kPresent));
    sim_setNativeAvailable(kPresent, 1);
    EXPECT_EQ(sim_nativeExistsAsks(kPresent), presentAsks + 1);
    // The answers of other hashes stay apart in the cache.
    EXPECT_FALSE(natives::hasNative(kMissing));
    EXPECT_EQ(sim_nativeExistsAsks(kMissing), missingAsks + 1);
    // Only the reset makes it ask again, as a fresh load does.
    natives::resetNativesState();
    EXPECT_TRUE(natives::hasNative(kPresent));
    EXPECT_EQ(sim_nativeExistsAsks(kPresent), presentAsks + 2);
}

TEST_F(GameTest, GenericInvokersPushTheirShapeAndReadTheirResult) {
    natives_check::allowOwnShapes();
    const Entity ped = game_support::addPed();
    const Entity car = game_support::addVehicle();
    ASSERT_EQ(sim_setPedInVehicle(ped, car, 1), 1);

    // The answer's stale high half is not part of it.
    EXPECT_EQ(natives::invokeEntityToU32(kEntityExists, ped), 1u);
    EXPECT_EQ(pushed(kEntityExists), (std::vector<uint64_t>{ped.w0, ped.w1}));

    const Entity vehicle = natives::invokeEntityU32ToEntity(kVehiclePedIsIn, ped, 0);
    EXPECT_EQ(vehicle, car);
    EXPECT_EQ(pushed(kVehiclePedIsIn), (std::vector<uint64_t>{ped.w0, ped.w1, 0}));

    natives::invokeEntityU32U32(kCarrier, ped, 0, 0xFFFFFFFFu);
    EXPECT_EQ(sim_entityVisible(ped), 0);
    EXPECT_EQ(pushed(kCarrier), (std::vector<uint64_t>{ped.w0, ped.w1, 0, 0x00000000FFFFFFFFULL}));

    // A model key small enough for a 32-bit first word: the byte answer comes back with all 64 bits
    // of its word, the rest as the game left it.
    constexpr ModelKey kSmallKey = 0x00000000CAFE0001ULL;
    ASSERT_EQ(sim_addModel(kSmallKey, SIM_OBJECT, 0, 0), 1);
    const uint64_t answer = natives::invokeU32EntityU32U32U32ToU64(kIsModelValid, 0xCAFE0001u, ped, 2, 3, 0xFFFFFFFFu);
    EXPECT_EQ(answer & 0xFF, 1u);
    EXPECT_NE(answer >> 32, 0u);
    EXPECT_EQ(pushed(kIsModelValid),
              (std::vector<uint64_t>{0xCAFE0001ULL, ped.w0, ped.w1, 2, 3, 0x00000000FFFFFFFFULL}));
}

// The frame bench lists every native a frame calls from this: each hash once, with the count the sim
// keeps for it.
TEST_F(GameTest, TheSimListsEveryNativeCalledWithItsCalls) {
    natives_check::allowOwnShapes();
    const uint64_t carrierBefore = sim_nativeCallsOf(kCarrier);
    natives::call(kCarrier, 1);
    natives::call(kCarrier, 2);
    natives::call(kEntityExists, Entity{});
    const int count = sim_calledNatives(nullptr, nullptr, 0);
    std::vector<uint64_t> hashes(static_cast<size_t>(count)), calls(static_cast<size_t>(count));
    ASSERT_EQ(sim_calledNatives(hashes.data(), calls.data(), count), count);
    int carriers = 0, exists = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)], sim_nativeCallsOf(hashes[static_cast<size_t>(i)]));
        carriers += hashes[static_cast<size_t>(i)] == kCarrier;
        exists += hashes[static_cast<size_t>(i)] == kEntityExists;
    }
    EXPECT_EQ(carriers, 1);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(sim_nativeCallsOf(kCarrier), carrierBefore + 2);
}

}  // namespace
