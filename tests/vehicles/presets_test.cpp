#include "vehicles/presets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/natives.h"
#include "game/natives/vehicle_mods.h"
#include "sim.h"

namespace {

using Items = std::vector<uint32_t>;

void expectVariant(const presets::Variant& got, const presets::Variant& wanted, const std::string& from) {
    EXPECT_EQ(got.name, wanted.name) << from;
    EXPECT_EQ(got.preset, wanted.preset) << from;
    EXPECT_EQ(got.presets, wanted.presets) << from;
    EXPECT_EQ(got.items, wanted.items) << from;
}

TEST(PresetsText, ReadingAcceptsWhatPeopleType) {
    const struct Case {
        const char* text;
        presets::Variant variant;
    } cases[] = {
        {"Name = Tow ; PRESET=0x10;items=0x1,0,0x2;items=0x3", {"Tow", 0x10, {}, {0x1, 0x2, 0x3}}},
        {"preset=16", {"", 16, {}, {}}},
        {"preset=010", {"", 8, {}, {}}},
        {"preset=0x1FFFFFFFF", {"", 0xFFFFFFFF, {}, {}}},
        {"presets= 0x100000000 , 7 ,x;preset=3;preset=4", {"", 4, {7}, {}}},
        {"tow;name;=5;colour=red;name=A;name= B ", {"B", 0, {}, {}}},
        {"\titems=0x20\r\n;;", {"", 0, {}, {0x20}}},
        {"", {}},
    };
    for (const Case& c : cases) expectVariant(presets::parseVariant(c.text), c.variant, c.text);
}

TEST(PresetsText, WritingSetsOnlyWhatIsSetInItsOrder) {
    const struct Case {
        presets::Variant variant;
        const char* text;
    } cases[] = {
        {{"Police Lowline", 0x526BC3A0, {}, {0x10, 0x20}}, "name=Police Lowline;preset=0x526BC3A0;items=0x00000010,0x00000020"},
        {{"", 0, {}, {0xABC}}, "items=0x00000ABC"},
        {{"A;B=C|D ", 0, {}, {}}, "name=A B C D"},
        {{"   ", 0, {7}, {}}, "name=;presets=0x00000007"},
        {{"Tow\r\nTruck", 0, {}, {}}, "name=Tow  Truck"},
        {{"", 1, {2, 3}, {4}}, "preset=0x00000001;presets=0x00000002,0x00000003;items=0x00000004"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(presets::variantText(c.variant), c.text) << c.text;
}

TEST(PresetsText, AWrittenVariantReadsBackAsItWas) {
    const presets::Variant variants[] = {
        {"Police Lowline", 0x526BC3A0, {0x526BC3A0, 0x6459677B}, {0x10, 0x20, 0x10}},
        {"", 0xFFFFFFFF, {}, {1}},
        {"Taxi", 0, {}, {}},
    };
    for (const presets::Variant& variant : variants) {
        const std::string text = presets::variantText(variant);
        expectVariant(presets::parseVariant(text), variant, text);
    }
}

TEST(PresetsText, ItemsCompareAsMultisetsAndListForTheLog) {
    const struct Case {
        Items a, b;
        bool same;
    } cases[] = {
        {{2, 1, 1}, {1, 2, 1}, true}, {{1, 2}, {1, 2, 2}, false}, {{}, {}, true},
        {{1, 1, 2}, {1, 2, 2}, false}, {{3}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(presets::sameItems(c.a, c.b), c.same) << c.a.size() << " vs " << c.b.size();
    EXPECT_EQ(presets::listText({}), " none");
    EXPECT_EQ(presets::listText({0x5CB36189, 0x10}), " 5CB36189 00000010");
}

TEST(PresetsTable, OnlyItsThreePresetsStripTheBody) {
    const struct Case {
        uint32_t preset;
        bool strips;
    } cases[] = {{0x526BC3A0, true}, {0x6459677B, true}, {0x691E2C3B, true}, {0, false},
                 {0x526BC3A1, false}, {0x691E2C3C, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases) EXPECT_EQ(presets::stripsBody(c.preset), c.strips) << std::hex << c.preset;
}

// ---- in the simulated game ----

constexpr uint64_t kListPresets = natives::vehicle_mods::kListPresets;
constexpr uint64_t kListModItems = natives::vehicle_mods::kListModItems;
constexpr uint64_t kApplyPreset = natives::vehicle_mods::kApplyPreset;

// Each test gets a vehicle of its own, the natives all there and the lists readable, and leaves them so.
struct PresetsGame : ::testing::Test {
    Entity vehicle;
    int miscallsBefore = 0;

    void SetUp() override {
        game::resetNativesState();
        miscallsBefore = sim_miscalledNativeCount();
        const Vec3 at{};
        vehicle = sim_addEntity(SIM_VEHICLE, 0x2002, &at, 0);
        sim_clearTranscript();
    }
    void TearDown() override {
        for (uint64_t hash : {kListPresets, kListModItems, kApplyPreset}) sim_setNativeAvailable(hash, 1);
        sim_setModListRecord(SIM_RECORD_READABLE);
        sim_removeEntity(vehicle);
        game::resetNativesState();
        EXPECT_EQ(sim_unknownNativeCount(), 0) << std::hex << sim_unknownNative(0);
        EXPECT_EQ(sim_miscalledNativeCount(), miscallsBefore) << std::hex << sim_miscalledNative(miscallsBefore);
    }
    void fit(const Items& items) const { sim_setVehicleFitted(vehicle, items.data(), static_cast<int>(items.size())); }
    Items fitted() const {
        Items items(2048);
        items.resize(static_cast<size_t>(sim_vehicleFitted(vehicle, items.data(), static_cast<int>(items.size()))));
        return items;
    }
    static void define(uint32_t preset, const Items& items, int frames, uint32_t kit = 0) {
        sim_definePreset(preset, kit, items.data(), static_cast<int>(items.size()), frames);
    }
};

Items counting(uint32_t from, size_t count) {
    Items items(count);
    for (size_t i = 0; i < count; ++i) items[i] = from + static_cast<uint32_t>(i);
    return items;
}

TEST_F(PresetsGame, ListsReadTheGamesCountedArraysUpToTheirBound) {
    const Items presetsListed = {0x526BC3A0, 0x691E2C3B};
    sim_setVehiclePresets(vehicle, presetsListed.data(), 2);
    EXPECT_EQ(presets::listPresets(vehicle), presetsListed);
    const struct Case {
        Items fitted;
        Items listed;
    } cases[] = {
        {{0x10, 0, 0x20, 0x10}, {0x10, 0x20, 0x10}},
        {counting(1, 1024), counting(1, 1024)},
        {counting(1, 1025), {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        fit(c.fitted);
        EXPECT_EQ(presets::listModItems(vehicle), c.listed) << c.fitted.size() << " fitted";
    }
}

TEST_F(PresetsGame, AnArrayThatCantBeReadListsNothing) {
    const Items items = {0x10, 0x20};
    fit(items);
    for (int layout : {SIM_RECORD_UNREADABLE, SIM_RECORD_ENTRIES_UNREADABLE}) {
        sim_setModListRecord(layout);
        EXPECT_TRUE(presets::listModItems(vehicle).empty()) << layout;
    }
    sim_setModListRecord(SIM_RECORD_READABLE);
    EXPECT_EQ(presets::listModItems(vehicle), items);
    EXPECT_TRUE(presets::listModItems(Entity{}).empty());
    EXPECT_TRUE(presets::readCountedArray(vehicle, kApplyPreset).empty()) << "not a list native";
}

TEST_F(PresetsGame, MissingNativesListNothingAndApplyNothing) {
    const Items items = {0x10};
    fit(items);
    define(0x7001, {0x30}, 0);
    const struct Case {
        uint64_t missing;
        bool available, listsItems, applies;
    } cases[] = {
        {0, true, true, true},
        {kListPresets, false, true, true},
        {kListModItems, true, false, true},
        {kApplyPreset, false, true, false},
    };
    for (const Case& c : cases) {
        fit(items);
        if (c.missing) sim_setNativeAvailable(c.missing, 0);
        game::resetNativesState();
        EXPECT_EQ(presets::available(), c.available) << std::hex << c.missing;
        EXPECT_EQ(presets::listModItems(vehicle).empty(), !c.listsItems) << std::hex << c.missing;
        EXPECT_EQ(presets::apply(vehicle, 0x7001), c.applies) << std::hex << c.missing;
        EXPECT_EQ(fitted(), c.applies ? Items{0x30} : items) << std::hex << c.missing;
        if (c.missing) sim_setNativeAvailable(c.missing, 1);
    }
    EXPECT_FALSE(presets::apply(vehicle, 0));
    EXPECT_FALSE(presets::apply(Entity{}, 0x7001));
}

TEST_F(PresetsGame, FindPresetTriesCandidatesInOrderAndLeavesTheVehicleOnTheMatch) {
    // The parts of each come off some frames after it is applied; the list shows its items at once.
    define(0x7101, {0x1, 0x2}, 4);
    define(0x7102, {0x3}, 4);
    define(0x7103, {0x4, 0x3}, 4);
    fit({0x9});
    const uint64_t appliedBefore = sim_nativeCallsOf(kApplyPreset);
    EXPECT_EQ(presets::findPreset(vehicle, {0, 0x7101, 0x7103, 0x7102}, {0x3, 0x4}), 0x7103u);
    EXPECT_EQ(sim_vehicleAppliedPreset(vehicle), 0x7103u);
    EXPECT_EQ(sim_nativeCallsOf(kApplyPreset) - appliedBefore, 2u) << "0 is never applied, nor what follows the match";
    EXPECT_EQ(presets::findPreset(vehicle, {0x7103, 0x7101}, {0x7}), 0u);
    EXPECT_EQ(sim_vehicleAppliedPreset(vehicle), 0x7101u) << "the last candidate tried stays";
    EXPECT_EQ(presets::findPreset(vehicle, {}, {0x3}), 0u);
}

}  // namespace
