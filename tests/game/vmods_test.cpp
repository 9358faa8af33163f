/*
 * Runs the vehicle mod module against a simulated game and checks its answers, its log lines and
 * how often it calls into the game. A typical test gives the simulated game a catalog and a
 * vehicle, fills a record from that vehicle and asks the record about slots, kit lists and fitted
 * parts. Catalog entries found by item are what the add-part call takes. The module and the
 * simulated game both keep state between calls, so the fixture resets both before a test, and
 * tests that loop over cases reset the module again at the top of each turn where a case can leave
 * something switched off.
 */
#include "game/vmods.h"

// Index: the catalogs and vehicles the tests use; the build's numbers; the record, the catalog and
// adding a part; faults and binding; the record's and the lists' edges; paint; memory that can't be read.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "builds/build_table.h"
#include "core/ririvode.h"
#include "game/natives.h"
#include "game_support.h"
#include "looks_support.h"
#include "sim.h"

namespace {

using game_support::addVehicle;
using looks_support::kKnownBuild;
using looks_support::kKnownSize;
using looks_support::linesWith;
using Items = std::vector<uint32_t>;

// The order matters: the numbers test compares this list element by element with the build's
// table. The fixture also walks it to clear faults, so a routine left out here could stay faulting
// into the next test.
constexpr uint32_t kModRoutines[] = {
    SIM_ROUTINE_VEHICLE_ENTITY, SIM_ROUTINE_CVEHICLE,   SIM_ROUTINE_MOD_COMPONENT,
    SIM_ROUTINE_SECOND_MOD_COMPONENT, SIM_ROUTINE_ITEM_IN_SLOT, SIM_ROUTINE_KIT_SLOTS,
    SIM_ROUTINE_KIT_PARTS, SIM_ROUTINE_FREE_LIST, SIM_ROUTINE_ADD_PART,
};
// Both natives are made available before and after each fixture test. Taking away the second alone
// is enough to leave the module without a paint catalog.
constexpr uint64_t kItemColour = 0xCC9674C536710C5CULL;
constexpr uint64_t kItemSlot = 0xAC7E989CA0303B7AULL;

constexpr uint32_t kKit = 0x4B170001;
constexpr uint32_t kSpoilerSlot = 0x51070001;
constexpr uint32_t kBumperSlot = 0x51070002;
// Not part of the kit that kittedVehicle sets up, so asking about it shows the answer for a slot
// with nothing in it.
constexpr uint32_t kSkirtSlot = 0x51070003;
constexpr uint32_t kSpoilerA = 0x1A000001;
constexpr uint32_t kSpoilerB = 0x1A000002;
constexpr uint32_t kBumperA = 0x1A000003;
// Shares the bumper's slot but has its mod item flag at 0, so a catalog walk counts the entry and
// doesn't list it.
constexpr uint32_t kNotAModItem = 0x1A000004;
// A mod item whose slot is 0. It must still be listed, with slot 0, rather than dropped.
constexpr uint32_t kNoSlotObject = 0x1A000005;

// The entry starts zeroed, so whatever a test doesn't set, such as the paint fields and tags, is 0
// and not left over.
SimModItem modItem(uint32_t item, uint32_t slot, int isModItem = 1) {
    SimModItem entry{};
    entry.item = item;
    entry.slot = slot;
    entry.modItem = isModItem;
    return entry;
}

// A paint found by its slot, or (slot 0) by its tags.
SimModItem paint(uint32_t item, uint32_t slot, uint32_t kind, int hasColour, int red, int green, int blue) {
    SimModItem entry = modItem(item, slot);
    entry.paintKind = kind;
    entry.hasColour = hasColour;
    // The colours are plain ints so that a test can pass values outside a byte, such as -5 and
    // 300, and see them clamped.
    entry.red = red;
    entry.green = green;
    entry.blue = blue;
    return entry;
}
// Takes the entry by value and returns the changed copy, so it can wrap a paint inside a table's
// initialiser. The count is given apart from the tags and isn't checked against them; the tags
// must fit in the entry's array.
SimModItem tagged(SimModItem entry, uint32_t count, uint8_t first, uint8_t base, std::vector<uint32_t> tags) {
    entry.tagCount = count;
    entry.firstTag = first;
    entry.tagBase = base;
    std::copy(tags.begin(), tags.end(), entry.tags);
    return entry;
}

// Six entries, of which four are to be listed. The one with item 0 carries the mod item flag and
// is still skipped; the other one skipped has a real item but no flag.
const SimModItem kCatalog[] = {
    modItem(kSpoilerA, kSpoilerSlot), modItem(kSpoilerB, kSpoilerSlot),     modItem(0, 0),
    modItem(kBumperA, kBumperSlot),   modItem(kNotAModItem, kBumperSlot, 0), modItem(kNoSlotObject, 0),
};

struct VmodsTest : game_support::TaskPathTest {
    // Undoes the switches that tests flip: routine faults, catalog words and addresses, and the
    // two natives. It runs in both SetUp and TearDown, so a test that stops early at a failed
    // ASSERT leaves nothing flipped for the next.
    static void setGameAsKnown() {
        for (uint32_t routine : kModRoutines) sim_setGameRoutineFault(routine, 0);
        sim_setModCatalogWordsPresent(1);
        sim_setModCatalogBlobAt(nullptr);
        sim_setPageTakenAfterQuery(nullptr);
        sim_setModListItemsAt(nullptr);
        sim_setNativeAvailable(kItemColour, 1);
        sim_setNativeAvailable(kItemSlot, 1);
    }
    void SetUp() override {
        setGameAsKnown();
        TaskPathTest::SetUp();
        // The module remembers what it has switched off, its paint catalog and its failed tries at
        // reading one. Without this reset one test's faults would decide the next one's answers.
        vmods::resetState();
        setCatalog(kCatalog);
    }
    void TearDown() override {
        setGameAsKnown();
        sim_setModCatalog(nullptr, 0);
        TaskPathTest::TearDown();
    }
    // The length is deduced from the array, so the count handed over can't drift from the table.
    // Catalogs built at run time in a vector call sim_setModCatalog themselves.
    template <size_t N>
    static void setCatalog(const SimModItem (&items)[N]) {
        sim_setModCatalog(items, static_cast<int>(N));
    }
};

// A vehicle with a kit of two slots, two spoilers on offer, and a spoiler and a bumper fitted.
Entity kittedVehicle() {
    const Entity vehicle = addVehicle();
    const uint32_t slots[] = {kSpoilerSlot, kBumperSlot};
    const uint32_t spoilers[] = {kSpoilerA, kSpoilerB};
    // The spoiler comes before the bumper on purpose: the add-part test tells a replaced part from
    // an untouched one by the order that results.
    const uint32_t fitted[] = {kSpoilerB, kBumperA};
    sim_setVehicleKit(vehicle, kKit, slots, 2);
    sim_setVehicleKitParts(vehicle, kSpoilerSlot, spoilers, 2);
    sim_setVehicleFitted(vehicle, fitted, 2);
    return vehicle;
}

vmods::VehicleModRecord recordOf(const Entity& vehicle) {
    vmods::VehicleModRecord record;
    // A failed fill is recorded as a test failure, but the record is still returned and the test
    // goes on.
    EXPECT_TRUE(vmods::fillModRecord(vehicle, record));
    return record;
}

// The record as it is filled, without asking that it could be (the module may be off).
vmods::VehicleModRecord filled(const Entity& vehicle) {
    vmods::VehicleModRecord record;
    // The result is dropped because the fault test also comes here with the module switched off.
    // The record is then empty, and the question put to it next has to fail by itself.
    vmods::fillModRecord(vehicle, record);
    return record;
}

// Goes through the module's own lookup, so the module must be bound when it is called. An item
// that isn't in the catalog gives null without failing, since the lookup itself succeeded.
const void* entryOf(uint32_t item) {
    const void* entry = nullptr;
    EXPECT_TRUE(vmods::findCatalogEntries(&item, 1, &entry));
    return entry;
}

Items fittedItems(const vmods::VehicleModRecord& record) {
    std::vector<vmods::FittedPart> parts;
    EXPECT_TRUE(record.fittedParts(parts));
    Items items;
    for (const vmods::FittedPart& part : parts) items.push_back(part.item);
    return items;
}

// Asks the simulated game and not the module, so a test can check what really is on the vehicle
// independently of the code under test. The buffer has room for 16 parts and is then cut to the
// number reported.
Items simFitted(const Entity& vehicle) {
    Items items(16);
    items.resize(static_cast<size_t>(sim_vehicleFitted(vehicle, items.data(), 16)));
    return items;
}

TEST(VmodsNumbers, TheStandInServesTheModRoutinesAtTheTablesOffsets) {
    const engine::VehicleModNumbers& n = engine::build1021().vehicleMods;
    const uint32_t table[] = {n.entityRoutine,  n.vehicleRoutine,  n.modComponentRoutine, n.secondModComponentRoutine,
                              n.itemInSlotRoutine, n.kitSlotsRoutine, n.kitPartsRoutine, n.freeListRoutine,
                              n.addPartRoutine};
    // Compared as whole lists, so a routine in the wrong position fails just as a wrong offset
    // does.
    EXPECT_EQ(Items(std::begin(table), std::end(table)), Items(std::begin(kModRoutines), std::end(kModRoutines)));
    EXPECT_TRUE(n.addPartCheck.bytesUnknown) << "the build's own bytes are not invented";
    EXPECT_EQ(n.addPartCheck.bytes, nullptr);
    EXPECT_EQ(n.addPartCheck.offset, n.addPartRoutine);
    EXPECT_EQ(n.addPartCheck.length, 22u);
    // A blank table has 0 for the routine, so an unfilled build can be told from one with real
    // offsets.
    EXPECT_EQ(engine::blankBuildTable(1, "one").vehicleMods.entityRoutine, 0u);
}

TEST_F(VmodsTest, ARecordAnswersFromTheVehiclesObjects) {
    const Entity vehicle = kittedVehicle();
    ASSERT_TRUE(vmods::gameBound());
    const vmods::VehicleModRecord record = recordOf(vehicle);
    for (const uint64_t object : {record.entity, record.CVehicle, record.modComp, record.modCompC1E})
        EXPECT_NE(object, 0u);
    EXPECT_NE(record.ecs, 0u);
    EXPECT_EQ(record.kitHash(), kKit);
    struct Case {
        uint32_t slot;
        uint32_t item;
    };
    // The skirt slot's case expects true with item 0: an empty slot is an answer, not a failure.
    for (const Case& c : {Case{kSpoilerSlot, kSpoilerB}, Case{kBumperSlot, kBumperA}, Case{kSkirtSlot, 0}}) {
        // Starts at 1 so that the expected 0 can only come from the call writing it.
        uint32_t item = 1;
        EXPECT_TRUE(record.itemInSlot(c.slot, item)) << std::hex << c.slot;
        EXPECT_EQ(item, c.item) << std::hex << c.slot;
    }
    const int held = sim_modListArraysHeld();
    // The 9 has to disappear: a list call replaces what the caller's vector held and doesn't
    // append to it. The same vector is passed on to the next two calls for that reason.
    Items list = {9};
    ASSERT_TRUE(record.kitSlots(list));
    EXPECT_EQ(list, (Items{kSpoilerSlot, kBumperSlot}));
    ASSERT_TRUE(record.kitPartsInSlot(kSpoilerSlot, list));
    EXPECT_EQ(list, (Items{kSpoilerA, kSpoilerB}));
    ASSERT_TRUE(record.kitPartsInSlot(kSkirtSlot, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(sim_modListArraysHeld(), held) << "every array the game handed out went back to it";
    std::vector<vmods::FittedPart> parts;
    ASSERT_TRUE(record.fittedParts(parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].item, kSpoilerB);
    EXPECT_EQ(parts[1].item, kBumperA);
    EXPECT_EQ(parts[0].entry, entryOf(kSpoilerB)) << "the game's own catalog entry";
    vmods::VehicleModRecord none;
    // An empty entity fills successfully with zeros. True means that nothing went wrong in the
    // game, not that a vehicle was found, so callers have to look at the fields.
    EXPECT_TRUE(vmods::fillModRecord(Entity{}, none));
    EXPECT_EQ(none.entity + none.CVehicle + none.ecs + none.modComp + none.modCompC1E, 0u);
}

TEST_F(VmodsTest, TheCatalogListsItsModItemsInOrder) {
    std::vector<vmods::CatalogItem> items;
    ASSERT_TRUE(vmods::readModCatalog(items));
    Items hashes, slots;
    for (const vmods::CatalogItem& item : items) {
        hashes.push_back(item.item);
        slots.push_back(item.slot);
        EXPECT_EQ(item.entry, entryOf(item.item));
    }
    EXPECT_EQ(hashes, (Items{kSpoilerA, kSpoilerB, kBumperA, kNoSlotObject}));
    EXPECT_EQ(slots, (Items{kSpoilerSlot, kSpoilerSlot, kBumperSlot, 0}));
    // The first number counts the skipped entries too: 6 in the catalog, less the one with item 0
    // and the one without the flag, gives 4.
    EXPECT_EQ(linesWith("[Quorvane] vmods: mod item catalog: 6 entries, 4 mod items"), 1);
    EXPECT_EQ(linesWith("the list was full"), 0);
}

TEST_F(VmodsTest, AnAddedPartIsOnTheVehicleAfterwards) {
    const Entity vehicle = kittedVehicle();
    const vmods::VehicleModRecord record = recordOf(vehicle);
    ASSERT_TRUE(record.addPart(entryOf(kSpoilerA)));
    // The list was spoiler B, bumper A. Spoiler B shares spoiler A's slot and goes, bumper A moves
    // up, and spoiler A is put at the end.
    EXPECT_EQ(simFitted(vehicle), (Items{kBumperA, kSpoilerA})) << "it takes the spoiler's place";
    EXPECT_EQ(fittedItems(recordOf(vehicle)), (Items{kBumperA, kSpoilerA}));
    uint32_t item = 0;
    EXPECT_TRUE(recordOf(vehicle).itemInSlot(kSpoilerSlot, item));
    EXPECT_EQ(item, kSpoilerA);
    // A null entry, which is what a failed lookup yields, is refused quietly; the check below
    // shows that it logs nothing.
    EXPECT_FALSE(record.addPart(nullptr));
    EXPECT_EQ(linesWith("vmods:"), 0);
}

// A fault in any routine the module calls is said once; one of the record's switches the module off,
// the part list's and the add-part routine's only their own feature.
TEST_F(VmodsTest, AFaultInAGameRoutineIsLoggedOnceAndSwitchesOff) {
    using Action = std::function<bool(const Entity&, const void*)>;
    const Action fill = [](const Entity& v, const void*) {
        vmods::VehicleModRecord record;
        return vmods::fillModRecord(v, record);
    };
    // Gives true if the call succeeds or if it leaves a nonzero item behind. The expected false
    // therefore proves both that it failed and that it cleared the 1 put there.
    const Action inSlot = [](const Entity& v, const void*) {
        uint32_t item = 1;
        return filled(v).itemInSlot(kSpoilerSlot, item) || item != 0;
    };
    const Action slots = [](const Entity& v, const void*) {
        Items list;
        return filled(v).kitSlots(list);
    };
    const Action parts = [](const Entity& v, const void*) {
        Items list;
        return filled(v).kitPartsInSlot(kSpoilerSlot, list);
    };
    const Action add = [](const Entity& v, const void* entry) { return filled(v).addPart(entry); };
    struct Case {
        uint32_t routine;
        Action action;
        const char* line;
        bool moduleOff;
    };
    const std::string off = ": switched off for this session";
    // The free routine is reached through the kit slots call, because a list is freed only once
    // the game has handed one out. The three list routines share one log line since they make up
    // one feature, while a fault in any of the first five takes the whole module down.
    const Case cases[] = {
        {SIM_ROUTINE_VEHICLE_ENTITY, fill, "entity routine faulted", true},
        {SIM_ROUTINE_CVEHICLE, fill, "CVehicle routine faulted", true},
        {SIM_ROUTINE_MOD_COMPONENT, fill, "mod component routine faulted", true},
        {SIM_ROUTINE_SECOND_MOD_COMPONENT, fill, "second mod component routine faulted", true},
        {SIM_ROUTINE_ITEM_IN_SLOT, inSlot, "item-in-slot routine faulted", true},
        {SIM_ROUTINE_KIT_SLOTS, slots, "part list faulted", false},
        {SIM_ROUTINE_KIT_PARTS, parts, "part list faulted", false},
        {SIM_ROUTINE_FREE_LIST, slots, "part list faulted", false},
        {SIM_ROUTINE_ADD_PART, add, "add-part routine faulted", false},
    };
    const Entity vehicle = kittedVehicle();
    for (const Case& c : cases) {
        // The case before has switched something off. The reset must come before the entry lookup
        // below, which needs a bound module, and the lookup before the fault is armed.
        vmods::resetState();
        const void* entry = entryOf(kSpoilerA);
        sim_clearTranscript();
        sim_setGameRoutineFault(c.routine, 1);
        EXPECT_FALSE(c.action(vehicle, entry)) << c.line;
        // The fault is lifted before the second try, so the second false can only come from the
        // module's own memory of the first. The unchanged call count then shows that the routine
        // wasn't even entered.
        sim_setGameRoutineFault(c.routine, 0);
        const int calls = sim_gameRoutineCalls(c.routine);
        EXPECT_FALSE(c.action(vehicle, entry)) << c.line << ": off until the game restarts";
        EXPECT_EQ(sim_gameRoutineCalls(c.routine), calls) << c.line << ": not called again";
        const std::string line = std::string("[Quorvane] vmods: the game's ") + c.line + off;
        EXPECT_EQ(linesWith(line.c_str()), 1) << line;
        // Counts every line of the module, not just the expected one, so the second try and any
        // knock-on failure must have stayed silent.
        EXPECT_EQ(linesWith("vmods:"), 1) << c.line;
        EXPECT_EQ(vmods::gameBound(), !c.moduleOff) << c.line;
        vmods::VehicleModRecord record;
        // Filling a record again tells the two kinds of fault apart: after a part list or add-part
        // fault it still works, after one of the record's routines it doesn't.
        EXPECT_EQ(vmods::fillModRecord(vehicle, record), !c.moduleOff) << c.line;
    }
}

// The add-part routine's bytes aren't known here: it is trusted where 1.0.2.1 has it only while its
// bytes there are readable and executable; the part list likewise needs its three routines' pages.
TEST_F(VmodsTest, AMissingAddPartOrPartListRoutineTurnsOnlyThatOff) {
    struct Case {
        const char* name;
        uint32_t routine;
        DWORD protect;
        bool addPart;
    };
    const Case cases[] = {
        {"add-part read-only", SIM_ROUTINE_ADD_PART, PAGE_READONLY, true},
        {"add-part unreadable", SIM_ROUTINE_ADD_PART, PAGE_NOACCESS, true},
        {"part list read-only", SIM_ROUTINE_KIT_PARTS, PAGE_READONLY, false},
        {"list freeing unreadable", SIM_ROUTINE_FREE_LIST, PAGE_NOACCESS, false},
    };
    const Entity vehicle = kittedVehicle();
    for (const Case& c : cases) {
        vmods::resetState();
        const void* entry = entryOf(kSpoilerA);
        sim_clearTranscript();
        // Protection is set for a whole page, so the routine's offset is rounded down to its 4 KB
        // page: 0x12345 would become 0x12000.
        ASSERT_EQ(sim_setGamePageProtection(c.routine & ~0xFFFu, c.protect), 1) << c.name;
        const int calls = sim_gameRoutineCallTotal();
        for (int attempt = 0; attempt < 2; ++attempt) {
            Items list;
            const vmods::VehicleModRecord record = recordOf(vehicle);
            // Both part list cases ask for the kit's slots, although the page made unusable is
            // that of the kit parts or the free routine. The call must refuse up front, or it
            // could get an array that it can't give back.
            EXPECT_FALSE(c.addPart ? record.addPart(entry) : record.kitSlots(list)) << c.name;
        }
        const int recordCalls = 2 * 4;  // the entity, CVehicle and both mod component routines, twice
        EXPECT_EQ(sim_gameRoutineCallTotal() - calls, recordCalls) << c.name << ": nothing else called";
        EXPECT_EQ(linesWith("[Quorvane] vmods: the game's add-part routine isn't where 1.0.2.1 has it: parts can't be "
                            "put back"),
                  c.addPart ? 1 : 0)
            << c.name;
        // Two attempts give one line for the add-part routine and none for the part list, which
        // goes missing silently.
        EXPECT_EQ(linesWith("vmods:"), c.addPart ? 1 : 0) << c.name;
        EXPECT_TRUE(vmods::gameBound()) << c.name;
        sim_setGameImage(kKnownBuild, kKnownSize);
    }
}

TEST_F(VmodsTest, AnImageOtherThan1021sIsNotBound) {
    const Entity vehicle = kittedVehicle();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another size of image", [] { sim_setGameImage(kKnownBuild, kKnownSize + 0x1000); }},
        {"another time stamp", [] { sim_setGameImage(kKnownBuild + 1, kKnownSize); }},
        {"a routine outside executable memory",
         [] { ASSERT_EQ(sim_setGamePageProtection(SIM_ROUTINE_ITEM_IN_SLOT & ~0xFFFu, PAGE_READONLY), 1); }},
        {"no image", [] { sim_dropGameImage(); }},
    };
    for (const Case& c : cases) {
        // Nothing is asked of the module between this reset and the change of image, so its first
        // answer on binding is about the changed image.
        vmods::resetState();
        sim_clearTranscript();
        // A failed ASSERT inside one of these lambdas leaves only the lambda, so the checks below
        // still run for that case.
        c.change();
        EXPECT_FALSE(vmods::gameBound()) << c.name;
        vmods::VehicleModRecord record;
        // A leftover value that the failed fill has to clear, so a caller who ignores the result
        // doesn't go on with an old id.
        record.ecs = 7;
        EXPECT_FALSE(vmods::fillModRecord(vehicle, record)) << c.name;
        EXPECT_EQ(record.ecs, 0u) << c.name;
        std::vector<vmods::CatalogItem> items;
        EXPECT_FALSE(vmods::readModCatalog(items)) << c.name;
        EXPECT_TRUE(vmods::paintCatalog().empty()) << c.name;
        EXPECT_EQ(linesWith("vmods:"), 0) << c.name << ": the callers say it in their own words";
        sim_setGameImage(kKnownBuild, kKnownSize);
    }
}

TEST_F(VmodsTest, TheEcsIdComesFromTheEntityWhenTheGameHasNoCVehicle) {
    const Entity vehicle = kittedVehicle();
    sim_setVehicleModObjectsMissing(vehicle, SIM_MOD_NO_CVEHICLE);
    const vmods::VehicleModRecord record = recordOf(vehicle);
    EXPECT_EQ(record.CVehicle, 0u);
    EXPECT_NE(record.ecs, 0u);
    EXPECT_EQ(record.kitHash(), kKit);
    EXPECT_EQ(fittedItems(record), (Items{kSpoilerB, kBumperA}));

    // This replaces the earlier setting, so both flags are passed. With neither object there is no
    // source left for the ecs id.
    sim_setVehicleModObjectsMissing(vehicle, SIM_MOD_NO_CVEHICLE | SIM_MOD_NO_ENTITY);
    const int components = sim_gameRoutineCalls(SIM_ROUTINE_MOD_COMPONENT);
    // The fill still counts as a success here, as recordOf demands; missing objects leave zeros in
    // the record and it is the questions that fail.
    const vmods::VehicleModRecord bare = recordOf(vehicle);
    EXPECT_EQ(bare.entity + bare.ecs + bare.modComp + bare.modCompC1E, 0u);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_MOD_COMPONENT), components) << "no ecs id, no component asked";
    uint32_t item = 1;
    Items list;
    EXPECT_FALSE(bare.itemInSlot(kSpoilerSlot, item));
    EXPECT_EQ(item, 0u);
    EXPECT_FALSE(bare.kitSlots(list));
    EXPECT_EQ(bare.kitHash(), 0u);
}

TEST_F(VmodsTest, TheKitHashComesFromTheModComponentWhenTheSecondIsMissing) {
    const Entity vehicle = kittedVehicle();
    // The kit hash has a second source, but the fitted list and adding a part don't: both are
    // refused without this component, and the vehicle keeps what it had.
    sim_setVehicleModObjectsMissing(vehicle, SIM_MOD_NO_SECOND_MOD_COMPONENT);
    const vmods::VehicleModRecord record = recordOf(vehicle);
    EXPECT_EQ(record.modCompC1E, 0u);
    EXPECT_EQ(record.kitHash(), kKit);
    std::vector<vmods::FittedPart> parts;
    EXPECT_FALSE(record.fittedParts(parts));
    EXPECT_FALSE(record.addPart(entryOf(kSpoilerA)));
    EXPECT_EQ(simFitted(vehicle), (Items{kSpoilerB, kBumperA}));
}

TEST_F(VmodsTest, AFittedListIsReadWholeOrNotAtAll) {
    const Entity vehicle = kittedVehicle();
    // Shows the vehicle's true count or array instead of a made-up one. The last case uses it for
    // both and reads the two fitted parts.
    constexpr int64_t kReal = -1;
    // Not null, yet too low to be an address that holds an array, so a plain null test wouldn't
    // catch it.
    constexpr int64_t kBelowUsable = 0x20;
    struct Case {
        int64_t shown;
        int64_t array;
        bool read;
        size_t parts;
    };
    // A count of 3 over an array of two parts fails as a whole instead of giving the two good
    // ones. With a count of 0 the array's address doesn't matter: real, null or 0x20, the answer
    // is an empty list. The same 0x20 with the true count of 2 is refused.
    const Case cases[] = {
        {1025, kReal, false, 0}, {3, kReal, false, 0},         {0, kReal, true, 0}, {0, 0, true, 0},
        {0, kBelowUsable, true, 0}, {kReal, kBelowUsable, false, 0}, {kReal, kReal, true, 2},
    };
    for (const Case& c : cases) {
        sim_setVehicleFittedCountShown(vehicle, c.shown);
        sim_setVehicleFittedArrayShown(vehicle, c.array);
        // Starts with one part in it, so the expected size of 0 shows that a refused read empties
        // the caller's list.
        std::vector<vmods::FittedPart> parts = {vmods::FittedPart{}};
        EXPECT_EQ(recordOf(vehicle).fittedParts(parts), c.read) << c.shown << " at " << c.array;
        EXPECT_EQ(parts.size(), c.parts) << c.shown << " at " << c.array;
    }
    EXPECT_TRUE(vmods::gameBound()) << "a list that can't be read switches nothing off";
}

// More than 1,024 fitted entries are refused by the bound alone, though each of them could be read.
TEST_F(VmodsTest, AFittedListOver1024IsRefusedEvenWhenEveryEntryIsUsable) {
    std::vector<SimModItem> catalog;
    Items items;
    for (uint32_t i = 0; i < 1025; ++i) {
        items.push_back(0x2C000000u + i);
        catalog.push_back(modItem(items.back(), kSpoilerSlot));
    }
    // Set so that each fitted item has a catalog entry of its own; otherwise the longer list could
    // be refused for a missing entry and the bound would go untested. The parts that kittedVehicle
    // fits aren't in this catalog, but they are replaced before the first read.
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
    const Entity vehicle = kittedVehicle();
    // 1024 is the last length accepted and 1025 the first refused, which pins the bound from both
    // sides.
    for (const size_t count : {size_t{1024}, size_t{1025}}) {
        sim_setVehicleFitted(vehicle, items.data(), static_cast<int>(count));
        std::vector<vmods::FittedPart> parts;
        EXPECT_EQ(recordOf(vehicle).fittedParts(parts), count <= 1024) << count;
        EXPECT_EQ(parts.size(), count <= 1024 ? count : 0u) << count;
    }
}

TEST_F(VmodsTest, AKitListIsCutAt512AndItsArrayStillFreed) {
    const Entity vehicle = kittedVehicle();
    Items offered(600);
    for (size_t i = 0; i < offered.size(); ++i) offered[i] = 0x2B000000u + static_cast<uint32_t>(i);
    sim_setVehicleKitParts(vehicle, kSkirtSlot, offered.data(), 600);
    const int frees = sim_gameRoutineCalls(SIM_ROUTINE_FREE_LIST);
    const int held = sim_modListArraysHeld();
    Items list;
    ASSERT_TRUE(recordOf(vehicle).kitPartsInSlot(kSkirtSlot, list));
    // The first 512 are kept in the game's order and the other 88 dropped, and the call still
    // succeeds. A caller can't tell from the result that the list was cut.
    EXPECT_EQ(list, Items(offered.begin(), offered.begin() + 512));
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_FREE_LIST), frees + 1);
    EXPECT_EQ(sim_modListArraysHeld(), held);
}

// An item array the game hands out that can't be read is taken as the part list faulting: switched off
// for the session, the array still handed back to the game.
TEST_F(VmodsTest, AKitListArrayThatCantBeReadSwitchesThePartListOff) {
    const Entity vehicle = kittedVehicle();
    // Filled before the array is made unreadable, so the failure below belongs to the list call
    // alone.
    const vmods::VehicleModRecord record = recordOf(vehicle);
    sim_setModListItemsAt(sim_faultingAddress());
    const int frees = sim_gameRoutineCalls(SIM_ROUTINE_FREE_LIST);
    Items list = {9};
    EXPECT_FALSE(record.kitSlots(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_FREE_LIST), frees + 1);
    // The array can be read again from here on, so the second refusal comes from the part list
    // being off and not from the memory.
    sim_setModListItemsAt(nullptr);
    const int slotCalls = sim_gameRoutineCalls(SIM_ROUTINE_KIT_SLOTS);
    EXPECT_FALSE(record.kitSlots(list)) << "off until the game restarts";
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_KIT_SLOTS), slotCalls);
    EXPECT_EQ(linesWith("[Quorvane] vmods: the game's part list faulted: switched off for this session"), 1);
    EXPECT_TRUE(vmods::gameBound());
}

TEST_F(VmodsTest, TheFirstCatalogEntryOfAnItemWins) {
    const SimModItem twice[] = {modItem(kSpoilerA, kSpoilerSlot), modItem(kBumperA, kBumperSlot),
                                modItem(kSpoilerA, kSkirtSlot)};
    // Spoiler A stands first and last, with different slots. Reading the catalog lists both, so
    // there are three items; a lookup has to settle on the first.
    setCatalog(twice);
    std::vector<vmods::CatalogItem> items;
    ASSERT_TRUE(vmods::readModCatalog(items));
    ASSERT_EQ(items.size(), 3u);
    // Asks for one item twice and for one that isn't there. Both askings get the same entry, and
    // the absent item gives null in its own place without failing the lookup or shifting the
    // others.
    const uint32_t wanted[] = {kSpoilerA, kSpoilerB, kBumperA, kSpoilerA};
    const void* entries[4] = {};
    ASSERT_TRUE(vmods::findCatalogEntries(wanted, 4, entries));
    EXPECT_EQ(entries[0], items[0].entry);
    EXPECT_NE(entries[0], items[2].entry);
    EXPECT_EQ(entries[1], nullptr);
    EXPECT_EQ(entries[2], items[1].entry);
    EXPECT_EQ(entries[3], items[0].entry);
}

// Paints by their slot or by the paint tag among their tags from the base on.
const SimModItem kPaints[] = {
    paint(0xC0000001, vmods::kPrimaryPaint, vmods::kPrimaryPaint, 1, 10, 20, 30),
    paint(0xC0000002, vmods::kPrimaryPaint, vmods::kPrimaryPaint, 1, 30, 20, 10),
    paint(0xC0000003, vmods::kSecondaryPaint, vmods::kSecondaryPaint, 1, 0, 0, 0),
    tagged(paint(0xC0000004, kSkirtSlot, vmods::kThirdPaint, 1, -5, 300, 128), 3, 1, 0, {7, 3, 9}),
    tagged(paint(0xC0000005, kSkirtSlot, vmods::kThirdPaint, 1, 1, 1, 1), 3, 1, 0, {7, 9, 3}),
    paint(0xC0000006, vmods::kPrimaryPaint, vmods::kPrimaryPaint, 0, 1, 1, 1),
    paint(0xC0000007, vmods::kPrimaryPaint, 0x12345678, 1, 1, 1, 1),
};

TEST_F(VmodsTest, ThePaintCatalogHoldsThePaintsWithAColour) {
    setCatalog(kPaints);
    const std::vector<vmods::PaintItem>& paints = vmods::paintCatalog();
    // Of the seven entries the fifth isn't taken as a paint, as its 3 stands one place later among
    // the tags than the fourth's. That leaves 6 paint items. The sixth has no colour and the
    // seventh's kind isn't among those counted, which leaves 4.
    ASSERT_EQ(paints.size(), 4u);
    Items hashes;
    for (const vmods::PaintItem& p : paints) hashes.push_back(p.item);
    EXPECT_EQ(hashes, (Items{0xC0000001, 0xC0000002, 0xC0000003, 0xC0000004}));
    EXPECT_EQ(paints[3].kind, vmods::kThirdPaint);
    // The entry holds -5, 300 and 128: the first is raised to 0, the second lowered to 255 and the
    // third kept.
    EXPECT_EQ((Items{paints[3].red, paints[3].green, paints[3].blue}), (Items{0, 255, 128})) << "held to 0-255";
    EXPECT_EQ(linesWith("[Quorvane] vmods: paint catalog: 7 mod catalog entries, 6 paint items, 4 with a colour "
                        "(primary 2, secondary 1, third 1, 0x32A87BF6 0)"),
              1);
    // The same vector comes back on a second call, which is why callers may hold on to the
    // reference and to pointers into it while the module isn't reset.
    EXPECT_EQ(&vmods::paintCatalog(), &paints);
    EXPECT_EQ(linesWith("vmods: paint catalog"), 1) << "read once";
    uint8_t red = 1, green = 1, blue = 1;
    ASSERT_TRUE(vmods::paintColour(0xC0000004, red, green, blue));
    EXPECT_EQ((Items{red, green, blue}), (Items{0, 255, 128}));
    // An item in the game's catalog but without a colour fails just like item 0, which no entry
    // has.
    EXPECT_FALSE(vmods::paintColour(0xC0000006, red, green, blue));
    EXPECT_FALSE(vmods::paintColour(0, red, green, blue));
}

TEST_F(VmodsTest, TheNearestPaintKeepsTheEarlierOfTwoAsNear) {
    setCatalog(kPaints);
    struct Case {
        uint32_t kind;
        int red, green, blue;
        uint32_t item;  // 0: none
    };
    // 20,20,20 is 10 away in red and in blue from both primary paints, so the earlier one wins. At
    // 29,20,10 the second is only 1 away. White still gets the sole secondary paint, which is
    // black: there is no limit on distance. A kind without paints gives null.
    const Case cases[] = {
        {vmods::kPrimaryPaint, 20, 20, 20, 0xC0000001},     {vmods::kPrimaryPaint, 30, 20, 10, 0xC0000002},
        {vmods::kPrimaryPaint, 29, 20, 10, 0xC0000002},     {vmods::kSecondaryPaint, 255, 255, 255, 0xC0000003},
        {vmods::kFourthPaint, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const vmods::PaintItem* nearest = vmods::nearestPaint(c.kind, c.red, c.green, c.blue);
        EXPECT_EQ(nearest ? nearest->item : 0u, c.item) << c.red << "," << c.green << "," << c.blue;
    }
}

TEST_F(VmodsTest, ThePaintCatalogIsTriedThreeTimes) {
    setCatalog(kPaints);
    // Without these words the walk has no catalog to go to, hence the 0 entries in the log line.
    // Each failed call uses up one of the three tries.
    sim_setModCatalogWordsPresent(0);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        EXPECT_TRUE(vmods::paintCatalog().empty());
        const std::string line = "vmods: the paint catalog couldn't be read (try " + std::to_string(attempt) +
                                 " of 3: 0 entries, 0 paints)";
        EXPECT_EQ(linesWith(line.c_str()), 1) << line;
    }
    // The catalog could be read from here on, but the tries are spent: the fourth call gives an
    // empty list without looking at memory or logging.
    sim_setModCatalogWordsPresent(1);
    const int queries = sim_virtualQueryCount();
    EXPECT_TRUE(vmods::paintCatalog().empty());
    EXPECT_EQ(sim_virtualQueryCount(), queries) << "the fourth call walks nothing";
    EXPECT_EQ(linesWith("vmods:"), 3);
}

TEST_F(VmodsTest, WithoutThePaintNativesThereIsNoPaintCatalog) {
    setCatalog(kPaints);
    sim_setNativeAvailable(kItemSlot, 0);
    EXPECT_TRUE(vmods::paintCatalog().empty());
    // Asked twice to show that the missing natives are reported once and not on each call.
    EXPECT_TRUE(vmods::paintCatalog().empty());
    EXPECT_EQ(linesWith("[Quorvane] vmods: the paint natives aren't in this game: no paint catalog"), 1);
}

// The walk reads entries where the game's words say they are. Memory it can't read fails the walk and
// nothing else: a page the page test refuses (a guard page stays armed, untouched), and one that goes
// between the test and the read.
TEST_F(VmodsTest, ACatalogInMemoryThatCantBeReadFailsTheWalkOnly) {
    constexpr uint32_t kGuardedPage = 0x3000;
    struct Case {
        const char* name;
        bool guardPage;
        bool takenAfterQuery;
    };
    for (const Case& c : {Case{"no access", false, false}, Case{"a guard page", true, false},
                          Case{"taken after the query", false, true}}) {
        vmods::resetState();
        sim_clearTranscript();
        // The guarded case needs a page whose protection the test can set, so it uses one inside
        // the game's image; the other two use an address that faults when read.
        const void* blob = c.guardPage ? reinterpret_cast<const void*>(getGameBase() + kGuardedPage)
                                       : sim_faultingAddress();
        if (c.guardPage) {
            ASSERT_EQ(sim_setGamePageProtection(kGuardedPage, PAGE_READWRITE | PAGE_GUARD), 1);
        }
        sim_setModCatalogBlobAt(blob);
        sim_setPageTakenAfterQuery(c.takenAfterQuery ? blob : nullptr);
        std::vector<vmods::CatalogItem> items;
        EXPECT_FALSE(vmods::readModCatalog(items)) << c.name;
        // The entry count is known even though no entry could be read, so the line still says 6.
        EXPECT_EQ(linesWith("[Quorvane] vmods: the mod item catalog couldn't be read (6 entries)"), 1) << c.name;
        const uint32_t item = kSpoilerA;
        // Points at something valid beforehand, so the null expected below has to be written by
        // the failing lookup.
        const void* entry = &item;
        EXPECT_FALSE(vmods::findCatalogEntries(&item, 1, &entry)) << c.name;
        EXPECT_EQ(entry, nullptr) << c.name;
        EXPECT_TRUE(vmods::paintCatalog().empty()) << c.name;
        EXPECT_TRUE(vmods::gameBound()) << c.name << ": no game code faulted";
        // Lifted before the test's own query below, so that this query can't set it off.
        sim_setPageTakenAfterQuery(nullptr);
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_NE(VirtualQuery(blob, &info, sizeof info), 0u);
        // Windows drops the guard flag on the first touch of such a page. Finding it still set
        // proves that the walk left the page alone instead of reading it and catching the fault.
        EXPECT_EQ(info.Protect & PAGE_GUARD, c.guardPage ? DWORD{PAGE_GUARD} : 0u) << c.name;
        if (c.guardPage) sim_setGamePageProtection(kGuardedPage, PAGE_READWRITE);
        sim_setModCatalogBlobAt(nullptr);
        // Succeeds without a module reset: a failed walk isn't remembered against the next one,
        // unlike a fault in a game routine.
        EXPECT_TRUE(vmods::readModCatalog(items)) << c.name;
    }
}

// The walk trusts the regions it has already found readable, so a large catalog costs a few page
// queries rather than a few for each entry.
TEST_F(VmodsTest, ALargeCatalogIsWalkedWithFewPageQueries) {
    std::vector<SimModItem> large;
    for (uint32_t i = 1; i <= 4000; ++i) large.push_back(modItem(0x3C000000u + i, kSpoilerSlot));
    sim_setModCatalog(large.data(), static_cast<int>(large.size()));
    // Binding is settled before the count is taken, so the pages it looks at aren't charged to the
    // walk.
    ASSERT_TRUE(vmods::gameBound());
    const int queries = sim_virtualQueryCount();
    std::vector<vmods::CatalogItem> items;
    ASSERT_TRUE(vmods::readModCatalog(items));
    EXPECT_EQ(items.size(), 4000u);
    // Even one query for each entry would come to 4000, so the bound of 100 fails at once if the
    // walk stops remembering regions, yet leaves room for a catalog spread over several.
    EXPECT_LT(sim_virtualQueryCount() - queries, 100);
}

}  // namespace
