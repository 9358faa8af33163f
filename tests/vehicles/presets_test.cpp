/*
 * Tests the presets module in two stages: the text, multiset and table functions called directly,
 * then list reading and preset applying against the simulated game. One fixture gives a test its
 * own vehicle, and a second builds on it with a known game image, a mod catalog and a tow preset
 * whose parts come off some frames later. Calls that wait for those parts run as a worker job
 * while the test steps the frames. The simulator's settings outlive a test, so whatever a test
 * switches off or replaces has to be put back, and remembered state reset after it.
 */
#include "vehicles/presets.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/jobs.h"
#include "game/natives.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"
#include "sim.h"
#include "support/mod_items.h"

namespace {

using Items = std::vector<uint32_t>;

// Each field has its own EXPECT, so one wrong field doesn't hide the others. The text the variant
// came from labels every failure.
void expectVariant(const presets::Variant& got, const presets::Variant& wanted, const std::string& from) {
    EXPECT_EQ(got.name, wanted.name) << from;
    EXPECT_EQ(got.preset, wanted.preset) << from;
    EXPECT_EQ(got.presets, wanted.presets) << from;
    EXPECT_EQ(got.items, wanted.items) << from;
}

// Keys match in any case, blanks are trimmed, and unknown keys or pieces without a key are
// skipped. Repeated item lines add up while a repeated name or preset is replaced by the last.
// Numbers follow their prefix, so 010 is octal 8. One beyond 32 bits keeps its low half:
// 0x1FFFFFFFF gives 0xFFFFFFFF, and 0x100000000 gives 0, which a list drops just as it drops x.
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

// The order is name, preset, presets, items, with zero or empty fields left out. Characters that
// would break the format become one blank each and the ends are trimmed, so CR LF leaves two
// blanks in "Tow  Truck". A name of blanks only still writes its key, because it is tested for
// being empty before it is cleaned.
TEST(PresetsText, WritingSetsOnlyWhatIsSetInItsOrder) {
    const struct Case {
        presets::Variant variant;
        const char* text;
    } cases[] = {
        {{"Police Lowline", 0x526BC3A0, {}, {0x10, 0x20}},
         "name=Police Lowline;preset=0x526BC3A0;items=0x00000010,0x00000020"},
        {{"", 0, {}, {0xABC}}, "items=0x00000ABC"},
        {{"A;B=C|D ", 0, {}, {}}, "name=A B C D"},
        {{"   ", 0, {7}, {}}, "name=;presets=0x00000007"},
        {{"Tow\r\nTruck", 0, {}, {}}, "name=Tow  Truck"},
        {{"", 1, {2, 3}, {4}}, "preset=0x00000001;presets=0x00000002,0x00000003;items=0x00000004"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(presets::variantText(c.variant), c.text) << c.text;
}

// The round trip holds for names without separators and for nonzero ids, since writing changes the
// former and reading drops zeros in lists. Order and the repeated 0x10 must both survive.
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

// {1, 1, 2} against {1, 2, 2} is the telling case: equal length and equal distinct values, yet
// different counts. The log text starts every entry with a blank, so it can follow a word
// directly.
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

// The near misses lie one above a table entry, so a comparison by range or by masked bits would
// fail here.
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

    void SetUp() override {
        // The reset comes before the vehicle is made, so a test doesn't start with what an earlier
        // one left natives remembering.
        natives::resetNativesState();
        const Vec3 at{};
        vehicle = sim_addEntity(SIM_VEHICLE, 0x2002, &at, 0);
        // Cleared last, so lines logged while setting up don't count as the test's own.
        sim_clearTranscript();
    }
    // The natives are switched back on before the state is reset. The other way round, something
    // could be remembered about a native that was still off.
    void TearDown() override {
        for (uint64_t hash : {kListPresets, kListModItems, kApplyPreset}) sim_setNativeAvailable(hash, 1);
        sim_setModListRecord(SIM_RECORD_READABLE);
        sim_removeEntity(vehicle);
        natives::resetNativesState();
    }
    void fit(const Items& items) const { sim_setVehicleFitted(vehicle, items.data(), static_cast<int>(items.size())); }
    // The buffer is larger than the longest list fitted here, 1025 items, and is then cut to the
    // count the simulator returns.
    Items fitted() const {
        Items items(2048);
        items.resize(static_cast<size_t>(sim_vehicleFitted(vehicle, items.data(), static_cast<int>(items.size()))));
        return items;
    }
    // `frames` is how long the vehicle's parts take to change after the preset is applied; 0 lets
    // a test look at them straight away.
    static void define(uint32_t preset, const Items& items, int frames, uint32_t kit = 0) {
        sim_definePreset(preset, kit, items.data(), static_cast<int>(items.size()), frames);
    }
};

// counting(1, 4) gives 1, 2, 3, 4. Starting at 1 matters, because a 0 entry would be dropped from
// the list under test.
Items counting(uint32_t from, size_t count) {
    Items items(count);
    for (size_t i = 0; i < count; ++i) items[i] = from + static_cast<uint32_t>(i);
    return items;
}

// Zero entries are dropped while order and repeats stay. The bound is 1024 entries: exactly that
// many are listed in full, and 1025 give an empty list, not the first 1024.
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
    // Reading works again at once, so a failed read isn't remembered against the vehicle.
    sim_setModListRecord(SIM_RECORD_READABLE);
    EXPECT_EQ(presets::listModItems(vehicle), items);
    EXPECT_TRUE(presets::listModItems(Entity{}).empty());
    EXPECT_TRUE(presets::readCountedArray(vehicle, kApplyPreset).empty()) << "not a list native";
}

TEST_F(PresetsGame, MissingNativesListNothingAndApplyNothing) {
    const Items items = {0x10};
    fit(items);
    // With no delay, the fitted parts can be compared right after apply returns.
    define(0x7001, {0x30}, 0);
    // The columns show what depends on what: available() needs both the preset list and the apply
    // native, apply needs only its own, and a missing item list spoils nothing but the item list.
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
        // The reset makes the module notice the switch; without it an earlier answer about the
        // native could still be in use.
        natives::resetNativesState();
        EXPECT_EQ(presets::available(), c.available) << std::hex << c.missing;
        EXPECT_EQ(presets::listModItems(vehicle).empty(), !c.listsItems) << std::hex << c.missing;
        EXPECT_EQ(presets::apply(vehicle, 0x7001), c.applies) << std::hex << c.missing;
        EXPECT_EQ(fitted(), c.applies ? Items{0x30} : items) << std::hex << c.missing;
        // Restored before the next case, so no more than one native is missing at a time.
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
    // 0 is skipped, 0x7101 lists 1 and 2 and fails, 0x7103 lists 4 and 3 and matches whatever the
    // order. The search ends there, so 0x7102 is not applied.
    EXPECT_EQ(presets::findPreset(vehicle, {0, 0x7101, 0x7103, 0x7102}, {0x3, 0x4}), 0x7103u);
    EXPECT_EQ(sim_vehicleAppliedPreset(vehicle), 0x7103u);
    EXPECT_EQ(sim_nativeCallsOf(kApplyPreset) - appliedBefore, 2u) << "0 is never applied, nor what follows the match";
    EXPECT_EQ(presets::findPreset(vehicle, {0x7103, 0x7101}, {0x7}), 0u);
    EXPECT_EQ(sim_vehicleAppliedPreset(vehicle), 0x7101u) << "the last candidate tried stays";
    EXPECT_EQ(presets::findPreset(vehicle, {}, {0x3}), 0u);
}

// ---- keeping the body ----

constexpr uint32_t kKnownBuild = 0x6AF783D4;
// The image size is part of what identifies the build: changing it alone makes the parts
// unreadable in a case further down.
constexpr uint32_t kKnownSize = 0x0B06D000;
constexpr uint32_t kTowPreset = 0x691E2C3B;  // takes off the two parts below with the rest of its change
constexpr uint32_t kTowHook = 0x5CB36189;
constexpr uint32_t kTowFrame = 0xF4594156;
constexpr uint32_t kRoofLight = 0x3000;
constexpr uint32_t kBumper = 0x4000;
constexpr uint32_t kTowBed = 0x5000;
constexpr uint32_t kTowKit = 0x4B170002;
// A tow version's parts come off three frames after its preset is applied.
constexpr int kLandsAfter = 3;

using mod_items::part;
const SimModItem kCatalog[] = {part(kTowHook, 0x51070001), part(kTowFrame, 0x51070002), part(kRoofLight, 0x51070003),
                               part(kBumper, 0x51070004),  part(kTowBed, 0x51070005)};
// Against these four the tow preset keeps the bumper, brings its bed, and takes off the hook,
// frame and roof light.
const Items kBeforeTow = {kTowHook, kTowFrame, kRoofLight, kBumper};

// The game as build 1.0.2.1 has it, its mod record read afresh, the tow preset known to it and the
// vehicle carrying a tow hook and frame, a roof light and a bumper.
struct PresetsKeepBody : PresetsGame {
    // The image and catalog must be in place before vmods is reset, so its next read finds them.
    // The base set-up has to run before fit, which needs the vehicle it creates.
    void SetUp() override {
        sim_setGameImage(kKnownBuild, kKnownSize);
        sim_setModCatalog(kCatalog, static_cast<int>(std::size(kCatalog)));
        vmods::resetState();
        PresetsGame::SetUp();
        define(kTowPreset, {kBumper, kTowBed}, kLandsAfter, kTowKit);
        fit(kBeforeTow);
    }
    // Tests change the image size and the routine fault, so both are restored here, and vmods is
    // reset after them so nothing read from the old image stays.
    void TearDown() override {
        sim_setGameRoutineFault(SIM_ROUTINE_ADD_PART, 0);
        sim_setGameImage(kKnownBuild, kKnownSize);
        sim_setModCatalog(nullptr, 0);
        vmods::resetState();
        PresetsGame::TearDown();
    }
    // The work as a worker job, as the game's frames run it, the vehicle deleted after `deleteAfter`
    // frames (never when -1); the frames it took, -1 when it didn't end.
    int inWorker(std::function<void()> work, int deleteAfter = -1) const {
        if (!jobs::queue("test", std::move(work))) return -1;
        // The cap turns a job that never ends into a failed test instead of a hang.
        for (int frames = 1; frames <= 200; ++frames) {
            sim_runFrames(1);
            // The vehicle goes between two frames, so the job first meets its absence when it next
            // runs.
            if (frames == deleteAfter) sim_removeEntity(vehicle);
            if (!jobs::busy()) return frames;
        }
        return -1;
    }
    // The job writes through `answer`, so the caller's variable has to outlive it and means
    // something only when the frame count isn't -1.
    int keepBody(uint32_t preset, bool* answer, int deleteAfter = -1) const {
        const Entity target = vehicle;
        return inWorker([target, preset, answer] { *answer = presets::applyKeepBody(target, preset); }, deleteAfter);
    }
};

// The lines the presets module logged since the transcript was cleared.
std::vector<std::string> presetLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < sim_logCount(); ++i)
        if (std::string(sim_logLine(i)).find("presets:") != std::string::npos) lines.push_back(sim_logLine(i));
    return lines;
}

TEST_F(PresetsKeepBody, ItsItemsAreListedAtOnceSoFindPresetNeedsNoWaitForItsParts) {
    uint32_t found = 0;
    const Entity target = vehicle;
    // The first candidate isn't defined in this fixture, so the search has to go on to the second.
    // The wanted items are in the reverse of the preset's order, which must not matter.
    const auto find = [target, &found] {
        found = presets::findPreset(target, {0x526BC3A0, kTowPreset}, {kTowBed, kBumper});
    };
    EXPECT_EQ(inWorker(find), 1);
    EXPECT_EQ(found, kTowPreset);
    EXPECT_EQ(fitted(), kBeforeTow) << "the parts come off later";
    sim_runFrames(kLandsAfter);
    EXPECT_EQ(fitted(), (Items{kBumper, kTowBed}));
    EXPECT_EQ(presets::kitHash(vehicle), kTowKit);
}

// The roof light comes off too but isn't a body part to restore, so it stays off. In "4 -> 2" the
// second number is counted before anything is put back, which is why it is 2 even where four items
// end up fitted. A fault while adding a part leaves the preset on, and the answer is still true.
TEST_F(PresetsKeepBody, ItPutsBackOnlyTheBodyPartsThePresetTookOff) {
    const struct Case {
        int addPartFaults;
        Items after;
        const char* line;
    } cases[] = {
        {0, {kBumper, kTowBed, kTowHook, kTowFrame},
         "[Quorvane] presets: 0x691E2C3B keeps the body: mod items before 5CB36189 F4594156 00003000 00004000 | "
         "put back 5CB36189 F4594156 | now 00004000 00005000 5CB36189 F4594156 (4 -> 2 items in all)"},
        {1, {kBumper, kTowBed},
         "[Quorvane] presets: 0x691E2C3B keeps the body: mod items before 5CB36189 F4594156 00003000 00004000 | "
         "put back none | now 00004000 00005000 (4 -> 2 items in all)"},
    };
    for (const Case& c : cases) {
        fit(kBeforeTow);
        vmods::resetState();
        sim_setGameRoutineFault(SIM_ROUTINE_ADD_PART, c.addPartFaults);
        sim_clearTranscript();
        bool answer = false;
        const int frames = keepBody(kTowPreset, &answer);
        EXPECT_TRUE(answer) << c.addPartFaults;
        // Bounds and not exact counts: three frames to land plus five to settle make at least
        // eight.
        EXPECT_GT(frames, kLandsAfter) << "it waited for the parts to come off";
        EXPECT_GE(frames, kLandsAfter + 5) << "and gave what it put back five frames to settle";
        EXPECT_EQ(fitted(), c.after) << c.addPartFaults;
        // An ASSERT, because the next line indexes the first entry.
        ASSERT_EQ(presetLines().size(), 1u) << c.addPartFaults;
        EXPECT_EQ(presetLines()[0], c.line);
    }
}

// An empty item list can't be told from an unreadable one, so both end at once with the same line.
// In the last case the fitted parts equal the preset's in another order, so the wait sees no
// change and runs to its limit, 31 frames with the job's own.
TEST_F(PresetsKeepBody, WhatCantBeKeptIsStillAppliedAndSaysWhy) {
    constexpr const char* kCantKeep =
        "[Quorvane] presets: 0x691E2C3B applied; this build can't read the car's parts, so its body can't be put back";
    const struct Case {
        const char* what;
        uint32_t sizeOfImage;
        Items fitted;
        int frames;  // the job's: the tries of the wait are frames of their own
        const char* line;
    } cases[] = {
        {"another build", 0x0B06E000, kBeforeTow, 1, kCantKeep},
        {"nothing fitted", kKnownSize, {}, 1, kCantKeep},
        {"the same parts", kKnownSize, {kTowBed, kBumper}, 31,
         "[Quorvane] presets: 0x691E2C3B: the parts didn't change (2), nothing to put back"},
    };
    for (const Case& c : cases) {
        sim_setGameImage(kKnownBuild, c.sizeOfImage);
        vmods::resetState();
        fit(c.fitted);
        sim_clearTranscript();
        bool answer = false;
        EXPECT_EQ(keepBody(kTowPreset, &answer), c.frames) << c.what;
        EXPECT_TRUE(answer) << c.what;
        EXPECT_EQ(sim_vehicleAppliedPreset(vehicle), kTowPreset) << c.what;
        EXPECT_EQ(presetLines(), std::vector<std::string>{c.line}) << c.what;
    }
}

// The answer tells whether the preset was sent to the game, not whether the game knew it, so
// 0x7202 still gives true. These calls run outside a worker, as nothing here has to wait.
TEST_F(PresetsKeepBody, APresetOutsideTheTableIsJustApplied) {
    define(0x7201, {kTowBed}, kLandsAfter);
    const struct Case {
        uint32_t preset;
        bool answer;
    } cases[] = {{0x7201, true}, {0x7202, true}, {0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(presets::applyKeepBody(vehicle, c.preset), c.answer) << std::hex << c.preset;
        EXPECT_EQ(presets::applyKeepBody(vehicle, c.preset), presets::apply(vehicle, c.preset)) << std::hex << c.preset;
    }
    EXPECT_EQ(sim_vehicleAppliedPreset(vehicle), 0x7201u) << "the game knows no 0x7202";
    sim_setNativeAvailable(kApplyPreset, 0);
    natives::resetNativesState();
    EXPECT_FALSE(presets::applyKeepBody(vehicle, 0x7201));
    EXPECT_FALSE(presets::applyKeepBody(vehicle, kTowPreset));
    EXPECT_TRUE(presetLines().empty());
}

// The vehicle goes after frame 2, one before the parts would come off. The answer stays true
// because the preset had already been applied.
TEST_F(PresetsKeepBody, AVehicleDeletedDuringTheWaitEndsItQuietly) {
    // Taken first because the check is on the difference; the routine's count may already hold
    // calls from earlier.
    const int addPartsBefore = sim_gameRoutineCalls(SIM_ROUTINE_ADD_PART);
    bool answer = false;
    const int frames = keepBody(kTowPreset, &answer, 2);
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 4) << "the wait ends with the vehicle";
    EXPECT_TRUE(answer);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_ADD_PART), addPartsBefore);
    EXPECT_TRUE(presetLines().empty());
}

}  // namespace
