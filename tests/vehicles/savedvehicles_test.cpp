// Saved Vehicles as product code in the simulated game: a slot's text form and its lenient reading,
// the file's header and counts, a hand-edited value that Save never takes over, a rename whose write
// fails, and putting a slot back (its dirt, a vehicle that vanishes on the way).
#include "vehicles/savedvehicles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/file_writer.h"
#include "core/files.h"
#include "core/hash.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/natives/vehicle.h"
#include "game/natives/vehicle_mods.h"
#include "game/vmods.h"
#include "modshop_support.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/mod_items.h"
#include "ui/menu.h"
#include "ui/text_entry.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"

namespace {

using modshop_support::notified;
using savedvehicles::SavedVehicle;
using savedvehicles::SlotPart;

// Compared byte for byte with what a first save writes, so a change to the product's header has to
// be made here too.
constexpr char kHeader[] =
    "# Quorvane saved vehicles (Vehicle > Saved Vehicles): slot.N = name|model|key|kit|preset|dirt|slot:part,...|"
    "part,...\n"
    "# Hashes in hex. An empty slot is slot:0. count = how many slots the page shows (10 to 200).\n";

// The arguments follow the order of the fields in a slot's line, so a case can be read side by
// side with its text.
SavedVehicle record(std::string name, std::string model, ModelKey key, uint32_t kit, uint32_t preset, float dirt,
                    std::vector<SlotPart> slots, std::vector<uint32_t> parts) {
    SavedVehicle vehicle;
    vehicle.name = std::move(name);
    vehicle.model = std::move(model);
    vehicle.key = key;
    vehicle.kit = kit;
    vehicle.preset = preset;
    vehicle.dirt = dirt;
    vehicle.slots = std::move(slots);
    vehicle.parts = std::move(parts);
    return vehicle;
}

void expectSame(const SavedVehicle& got, const SavedVehicle& want, const char* name) {
    EXPECT_EQ(got.name, want.name) << name;
    EXPECT_EQ(got.model, want.model) << name;
    EXPECT_EQ(got.key, want.key) << name;
    EXPECT_EQ(got.kit, want.kit) << name;
    EXPECT_EQ(got.preset, want.preset) << name;
    EXPECT_FLOAT_EQ(got.dirt, want.dirt) << name;
    // The sizes are asserted because the loop indexes both lists by one count. A failed ASSERT
    // leaves only this helper, and the calling test goes on to its next case.
    ASSERT_EQ(got.slots.size(), want.slots.size()) << name;
    for (size_t i = 0; i < got.slots.size(); ++i) {
        EXPECT_EQ(got.slots[i].slot, want.slots[i].slot) << name << " " << i;
        EXPECT_EQ(got.slots[i].part, want.slots[i].part) << name << " " << i;
    }
    EXPECT_EQ(got.parts, want.parts) << name;
}

// Bars and line breaks would split the line, so each becomes a blank before the ends are trimmed:
// " a|b\r\nc " turns into "a b  c". The key is padded to sixteen digits, kit and preset to eight,
// while slot and part hashes aren't padded. Empty lists keep their bars, so later fields don't
// move up.
TEST(SavedSlotText, TheLineCarriesEveryFieldAndACleanName) {
    const struct Case {
        const char* name;
        SavedVehicle vehicle;
        const char* line;
    } cases[] = {
        {"a modded car",
         record("My Banshee", "banshee", 0x4892BE1F9E76DE37ULL, 0x4B170001, 0x1111, -1.0f,
                {{0xC0FFEE, 0x1A000002}, {0xB0B0B0, 0}}, {0x1A000002, 0xABC}),
         "My Banshee|banshee|4892BE1F9E76DE37|4B170001|00001111|-1.00|C0FFEE:1A000002,B0B0B0:0|1A000002,ABC"},
        {"bars and line breaks in the name", record(" a|b\r\nc ", "0x00000000000B0001", 0xB0001, 0, 0, 0.5f, {}, {}),
         "a b  c|0x00000000000B0001|00000000000B0001|00000000|00000000|0.50||"},
        {"a name of separators only", record("| \n|", "odd", 1, 0, 0, -1.0f, {}, {7}),
         "|odd|0000000000000001|00000000|00000000|-1.00||7"},
    };
    for (const Case& c : cases) EXPECT_EQ(savedvehicles::slotLine(c.vehicle), c.line) << c.name;
}

// Three pieces are the least that makes a vehicle; fewer give an empty record. Fields left off the
// end take their defaults, 0 for kit and preset and -1 for dirt, so a shortened line stays usable.
TEST(SavedSlotText, ALineIsReadLeniently) {
    const SavedVehicle empty;
    // Hex reading stops at the first other character, so " 12g" is 0x12, and nine digits are held
    // at 0xFFFFFFFF, not wrapped. In the pairs, 0:5 has no slot and D no colon, so both go, while
    // E:F:1 keeps E and F. With a bar in the name, the word "car" lands in the key field and reads
    // as 0xCA.
    const struct Case {
        const char* name;
        const char* line;
        SavedVehicle want;
    } cases[] = {
        {"a word", "abc", empty},
        {"two pieces", "name|model", empty},
        {"three pieces", " Car | car |1F", record("Car", "car", 0x1F, 0, 0, -1.0f, {}, {})},
        {"a key without digits", "Car|car|zz|1|2", record("Car", "car", 0, 1, 2, -1.0f, {}, {})},
        {"blanks, a stop at a non-digit, a kit out of range",
         "Car|car|AB| 12g|123456789|0.5", record("Car", "car", 0xAB, 0x12, 0xFFFFFFFF, 0.5f, {}, {})},
        {"pairs: slot 0 dropped, part 0 kept, no colon dropped",
         "Car|car|AB|0|0|-1|0:5,C:0,,D,E:F:1|0,3,,4",
         record("Car", "car", 0xAB, 0, 0, -1.0f, {{0xC, 0}, {0xE, 0xF}}, {3, 4})},
        {"a bar in a name shifts the fields", "My|Car|car|AB", record("My", "Car", 0xCA, 0xAB, 0, -1.0f, {}, {})},
        {"unknown fields after the loose parts", "Car|car|AB|1|2|0.25|5:6|7|whatever|more",
         record("Car", "car", 0xAB, 1, 2, 0.25f, {{5, 6}}, {7})},
    };
    for (const Case& c : cases) expectSame(savedvehicles::parseSlot(c.line), c.want, c.name);
}

TEST(SavedSlotText, AWrittenLineReadsBackAsItWas) {
    // A dirt of 0.75 is exact in the two decimals the line carries; a finer value would come back
    // rounded. The spoiler appears both as a slot's part and among the parts, and both mentions
    // must survive.
    const SavedVehicle vehicle = record("Mine", "tailgater", 0x1234, 0x4B170001, 0x7E000203, 0.75f,
                                        {{0xC0FFEE, 0x1A000001}, {0xB0B0B0, 0}}, {0x1A000001, 0x99});
    expectSame(savedvehicles::parseSlot(savedvehicles::slotLine(vehicle)), vehicle, "round trip");
}

constexpr uint32_t kKit = 0x4B170001;
constexpr uint32_t kSpoilerSlot = 0x00C0FFEE;
// A and B are filed under the same slot, so one can take the other's place. The third is filed
// under a slot the car's kit doesn't list, which makes it a loose part.
constexpr uint32_t kSpoilerA = 0x1A000001, kSpoilerB = 0x1A000002, kLoose = 0x1A000009;

// A name over a formatter's buffer once cut the line and took the model, key, kit and preset with it:
// the line carries everything whatever its length, and the name is cut where it is read to what text
// entry takes, so the one offered for renaming can be edited.
TEST(SavedSlotText, ALongNameIsWrittenWholeAndCutWhereItIsRead) {
    std::string name;
    for (int i = 0; i < 1500; ++i) name += "\xC3\xA9";  // é, two bytes each
    const SavedVehicle vehicle = record(name, "tailgater", 0x1234, 0x4B170001, 0x1111, 0.5f, {{0xC0FFEE, 0x1A}}, {0x1B});
    const std::string line = savedvehicles::slotLine(vehicle);
    EXPECT_EQ(line, name + "|tailgater|0000000000001234|4B170001|00001111|0.50|C0FFEE:1A|1B");
    SavedVehicle want = vehicle;
    // Forty bytes are twenty whole characters here, so the cut falls between two of them.
    want.name = name.substr(0, 40);
    expectSame(savedvehicles::parseSlot(line), want, "long name");
    // The leading "a" shifts every character by one byte, so a cut at 40 would halve the twentieth
    // é. The name ends before it instead: 1 + 38 = 39 bytes.
    const SavedVehicle odd = savedvehicles::parseSlot("a" + name + "|m|1");
    EXPECT_EQ(odd.name, "a" + name.substr(0, 38));
}

struct SavedVehicles : ::testing::Test {
    Entity car;

    // The state resets come first, then the file is deleted, so neither memory nor disk brings
    // slots from another test.
    void SetUp() override {
        modshop_support::resetGameAndModShop();
        savedvehicles::resetState();
        jobs::resetState();
        models::load();
        DeleteFileW(savedvehicles::filePath().c_str());
        const SimModItem catalog[] = {mod_items::filedPart(kSpoilerA, kSpoilerSlot),
                                      mod_items::filedPart(kSpoilerB, kSpoilerSlot),
                                      mod_items::filedPart(kLoose, 0x00D0D0D0)};
        sim_setModCatalog(catalog, 3);
        const Vec3 at{10, 10, 30, 0};
        car = sim_addEntity(SIM_VEHICLE, util::murmurLower("tailgater"), &at, 0);
        // The kit lists just the spoiler slot, so that is the only slot a save reads from the
        // game's list.
        sim_setVehicleKit(car, kKit, &kSpoilerSlot, 1);
        // Seat -1 is the driver's. Saving and putting on the current vehicle act on the one the
        // player sits in.
        sim_setPedInVehicle(sim_playerPed(), car, -1);
        sim_clearTranscript();
    }
    // The file goes before the state is reset, so nothing can be read back from it afterwards.
    void TearDown() override {
        DeleteFileW(savedvehicles::filePath().c_str());
        savedvehicles::resetState();
        modshop_support::forgetModShop();
    }
    static void putFile(const std::string& text) { ASSERT_TRUE(util::writeFile(savedvehicles::filePath(), text)); }
    static std::string fileText() { return util::readText(savedvehicles::filePath()); }
    // The work as a worker job while the frames run, with the shop's step after each, the car removed
    // after `removeAfter` frames (never when -1); whether it ended within 5 s.
    bool inWorker(std::function<void()> work, int removeAfter = -1) const {
        if (!jobs::queue("test", std::move(work))) return false;
        for (int frame = 1; frame <= 300; ++frame) {
            sim_runFrames(1);
            // Fits are followed up in the shop's own step, which the simulated frames don't run by
            // themselves. Work that waits for those checks would otherwise not end.
            modshop::tick(util::nowSeconds());
            // Removed after the frame and the shop's step, so the job finds the car missing when
            // it next runs.
            if (frame == removeAfter) sim_removeEntity(car);
            if (!jobs::busy()) return true;
        }
        return false;
    }
    // Only the start of a line has to match, so a test can leave off an ending it doesn't care
    // about.
    static bool logged(const std::string& start) {
        for (int i = 0; i < sim_logCount(); ++i)
            if (std::string(sim_logLine(i)).rfind("[Quorvane] " + start, 0) == 0) return true;
        return false;
    }
};

TEST_F(SavedVehicles, TheFirstSaveWritesTheHeaderTheSlotAndThenTheCount) {
    const uint32_t fitted[] = {kSpoilerB, kLoose};
    sim_setVehicleFitted(car, fitted, 2);
    // Slot 0 asks for the first free slot, and false saves under the vehicle's own name without
    // asking for one.
    savedvehicles::saveCurrent(0, false);
    // The spoiler is written twice, as its slot's part and among the parts, which hold everything
    // fitted; the loose part has no slot pair. The new count is written too, after the slot.
    EXPECT_EQ(fileText(), std::string(kHeader) +
                              "slot.1=Tailgater|tailgater|" + util::formatPlain("%016llX", static_cast<unsigned long long>(
                                                                                               util::murmurLower("tailgater"))) +
                              "|4B170001|00000000|-1.00|C0FFEE:1A000002|1A000002,1A000009\ncount=10\n");
    EXPECT_EQ(notified("Saved Tailgater in slot 1: 2 parts, 1:1"), 1);
    EXPECT_EQ(savedvehicles::countText(), "1 / 10");
}

// Where the game lists no slots for the car's kit, every slot vehicle_parts.txt knows is read instead.
TEST_F(SavedVehicles, WithoutTheGamesSlotListEverySlotKnownIsRead) {
    // Two slots are known from this file, but only the spoiler's holds a part, so one slot is
    // saved and logged. The bumper slot adds nothing.
    ASSERT_TRUE(util::writeFile(util::dataDir() + L"vehicle_parts.txt", "S|C0FFEE|Body|Spoiler\nS|B0B0B0|Body|Bumper\n"));
    sim_setVehicleKit(car, kKit, nullptr, 0);
    const uint32_t fitted[] = {kSpoilerB};
    sim_setVehicleFitted(car, fitted, 1);
    savedvehicles::saveCurrent(0, false);
    EXPECT_NE(fileText().find("|00000000|00000000|-1.00|C0FFEE:1A000002|1A000002\n"), std::string::npos) << fileText();
    EXPECT_TRUE(logged("saved vehicles: Tailgater (tailgater): kit 00000000, preset 00000000, 1 slots (every known "
                       "slot), 1 parts"));
}

// A stored count outside the range is pulled to the nearer end, and an empty file gives the
// lowest, 10.
TEST_F(SavedVehicles, TheCountIsKeptBetweenTenAndTwoHundred) {
    const struct Case {
        const char* file;
        int count;
    } cases[] = {{"count=500\n", 200}, {"count=3\n", 10}, {"", 10}, {"count=40\n", 40}};
    for (const Case& c : cases) {
        savedvehicles::resetState();
        putFile(c.file);
        EXPECT_EQ(savedvehicles::slotCount(), c.count) << c.file;
    }
    // Starting at 195 puts the upper bound within reach of one press, so growing must stop at 200
    // and report the number really reached.
    putFile("count=195\n");
    savedvehicles::resetState();
    savedvehicles::addMoreSlots();
    EXPECT_EQ(savedvehicles::slotCount(), 200);
    EXPECT_EQ(notified("200 Saved Vehicle slots"), 1);
}

// A value that can't be read is someone's hand edit: it counts as used and Save goes past it.
TEST_F(SavedVehicles, AValueThatCantBeReadIsKeptAndSaveTakesTheNextFreeSlot) {
    // An empty value, unlike an unreadable one, leaves its slot free, which is why the save below
    // lands in slot 2.
    putFile("slot.1=abc\nslot.2=\n");
    EXPECT_EQ(savedvehicles::usedCount(), 1);
    savedvehicles::saveCurrent(0, false);
    EXPECT_EQ(notified("Saved Tailgater in slot 2: 0 parts, 1:1"), 1);
    EXPECT_EQ(savedvehicles::slotValue(1), "abc");
    EXPECT_EQ(savedvehicles::readSlot(2).model, "tailgater");
    EXPECT_EQ(savedvehicles::usedCount(), 2);
    // Spawning has to tell an unreadable slot from an empty one, since only the first holds
    // something the player can still mend.
    savedvehicles::spawnSlot(1);
    EXPECT_EQ(notified("Slot 1 can't be read: mend its line in Quorvane\\vehicles_saved.ini or save over it"), 1);
    EXPECT_EQ(notified("Slot 1 is empty"), 0);
}

// The pick pages, opened through their links on the Saved Vehicles page.
TEST_F(SavedVehicles, AValueThatCantBeReadIsOfferedForReplacingNeverAsEmpty) {
    putFile("slot.1=abc\nslot.2=\n");
    // buildPages only makes the pages; their rows exist once buildPage has run for each.
    const int main = savedvehicles::buildPages();
    menu::buildPage(main);
    // The pointer leads into the page's own rows and goes stale when that page is built again. The
    // loop below builds the linked pages only, so `link` stays good while it is used.
    const auto rowOf = [](int page, const std::string& label) -> const menu::Row* {
        for (const menu::Row& row : menu::pageAt(page)->rows)
            if (row.label == label) return &row;
        return nullptr;
    };
    ASSERT_NE(rowOf(main, "1. (can't be read)"), nullptr);
    EXPECT_EQ(rowOf(main, "No Saved Vehicles"), nullptr);
    // Saving over an unreadable slot is offered because it replaces the whole line. Renaming and
    // deleting list readable slots, so here both pages show that there are none.
    const struct Case {
        const char* link;
        const char* label;
        const char* description;
    } cases[] = {
        {"Save Current As...", "1. (can't be read)", "Replaces this one with the vehicle you're in."},
        {"Save Current As...", "2. (empty)", "Saves the vehicle you're in here."},
        {"Rename a Slot...", "No Saved Vehicles", ""},
        {"Delete a Slot...", "No Saved Vehicles", ""},
    };
    for (const Case& c : cases) {
        const menu::Row* link = rowOf(main, c.link);
        ASSERT_NE(link, nullptr) << c.link;
        menu::buildPage(link->targetPage);
        const menu::Row* row = rowOf(link->targetPage, c.label);
        ASSERT_NE(row, nullptr) << c.link << " " << c.label;
        EXPECT_EQ(row->description, c.description) << c.link << " " << c.label;
    }
    EXPECT_EQ(rowOf(rowOf(main, "Save Current As...")->targetPage, "1. (empty)"), nullptr);
}

// Read while another program held it, the file looks empty: no save, delete or new slot count may
// replace it, each refusal says why, the page says the file can't be read, and its count of 40 is
// neither lost nor written over once it can be read again.
TEST_F(SavedVehicles, AFileThatCantBeReadIsNeverReplacedAndThePageSaysSo) {
    const std::string kept = std::string(kHeader) + "slot.1=Kept|tailgater|1|0|0|-1.00||\ncount=40\n";
    putFile(kept);
    // This handle shares deletion but not reading: anyone else's attempt to read fails, while the
    // share mode still permits deleting the file. What keeps it in place must therefore be the
    // module's own refusal.
    const HANDLE held = CreateFileW(savedvehicles::filePath().c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const int main = savedvehicles::buildPages();
    const auto hasRow = [](int page, const std::string& label) {
        const std::vector<menu::Row>& rows = menu::pageAt(page)->rows;
        return std::any_of(rows.begin(), rows.end(), [&](const menu::Row& row) { return row.label == label; });
    };
    menu::buildPage(main);
    EXPECT_TRUE(hasRow(main, "vehicles_saved.ini can't be read"));
    EXPECT_FALSE(hasRow(main, "No Saved Vehicles"));
    // The rows are copied first, so building the linked pages can't change the list being walked.
    for (const menu::Row& link : std::vector<menu::Row>(menu::pageAt(main)->rows)) {
        if (link.label != "Save Current As..." && link.label != "Delete a Slot...") continue;
        menu::buildPage(link.targetPage);
        EXPECT_TRUE(hasRow(link.targetPage, "vehicles_saved.ini can't be read")) << link.label;
        EXPECT_FALSE(hasRow(link.targetPage, "1. (empty)")) << link.label;
        EXPECT_FALSE(hasRow(link.targetPage, "No Saved Vehicles")) << link.label;
    }
    // While the file can't be read the count falls back to 10. Writing that out would lose the 40
    // on disk.
    EXPECT_EQ(savedvehicles::slotCount(), 10);
    savedvehicles::saveCurrent(0, false);
    savedvehicles::saveCurrent(3, true);
    EXPECT_FALSE(text_entry::textEntryActive());  // refused before a name is asked for
    savedvehicles::deleteSlot(1, savedvehicles::parseSlot("Kept|tailgater|1"));
    // With the two saves and the delete above, this is the fourth attempt to write, and the notice
    // expected below is counted four times.
    savedvehicles::addMoreSlots();
    CloseHandle(held);
    const char* refusal = "Couldn't save vehicles_saved.ini: the file is there but can't be read, so it was left as it is";
    EXPECT_EQ(notified(refusal), 4);
    EXPECT_EQ(notified("Couldn't write vehicles_saved.ini"), 0);
    EXPECT_EQ(fileText(), kept);
    // No reset comes before this call, so the failed read can't have been kept as the file's
    // content.
    EXPECT_EQ(savedvehicles::slotCount(), 40);
    menu::buildPage(main);
    EXPECT_FALSE(hasRow(main, "vehicles_saved.ini can't be read"));
    EXPECT_TRUE(hasRow(main, "1. Kept"));
}

// Read ahead, the file is read again only once it changed: the pages find it while nothing can read
// it, and show a change made on disk at their next build.
TEST_F(SavedVehicles, ReadAheadThePagesReadTheFileAgainOnlyOnceItChanged) {
    putFile(std::string(kHeader) + "slot.1=Kept|tailgater|1|0|0|-1.00|C0FFEE:1A000002|\nslot.3=Third|tailgater|1\n");
    // Each call does one piece of the reading and returns false when nothing is left, so the work
    // can be spread out.
    int steps = 0;
    while (savedvehicles::readAhead()) ++steps;
    EXPECT_EQ(steps, 3);  // the file, then its two used slots
    const int main = savedvehicles::buildPages();
    const auto hasRow = [main](const std::string& label) {
        const std::vector<menu::Row>& rows = menu::pageAt(main)->rows;
        return std::any_of(rows.begin(), rows.end(), [&](const menu::Row& row) { return row.label == label; });
    };
    const HANDLE held = scratch::holdUnreadable(savedvehicles::filePath());
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Built while the file is held, so these rows can only come from what was read ahead. Checking
    // them after the handle is closed doesn't weaken that, as the page isn't built again in
    // between.
    menu::buildPage(main);
    EXPECT_EQ(savedvehicles::countText(), "2 / 10");
    CloseHandle(held);
    EXPECT_TRUE(hasRow("1. Kept"));
    EXPECT_TRUE(hasRow("3. Third"));
    EXPECT_FALSE(hasRow("vehicles_saved.ini can't be read"));
    // There is no reset after this write: building the page must notice the change by itself, and
    // slot 3 must go with the old content.
    putFile(std::string(kHeader) + "slot.1=Changed|tailgater|1\n");
    menu::buildPage(main);
    EXPECT_TRUE(hasRow("1. Changed"));
    EXPECT_FALSE(hasRow("3. Third"));
    EXPECT_EQ(savedvehicles::readSlot(1).name, "Changed");
}

// A slot of 1,000 parts and 30 loose ones goes on a share a frame, in its order, with the one report
// at the end: the first twenty and the last twenty need fitting, the stretch between is on already,
// so the first fits' checks are all done long before the last fits are made. A part fitted from a page while the
// slot waits for its next frame is none of the slot's.
TEST_F(SavedVehicles, ALongSlotGoesOnOverFramesInItsOrderWithOneReportAtTheEnd) {
    constexpr int kParts = 1000;
    const auto slotOf = [](int i) { return 0x00A00000u + static_cast<uint32_t>(i); };
    const auto partOf = [](int i) { return 0x1B000000u + static_cast<uint32_t>(i); };
    std::vector<SimModItem> catalog;
    std::vector<uint32_t> slots, onAlready;
    std::vector<SlotPart> pairs;
    for (int i = 0; i < kParts; ++i) {
        catalog.push_back(mod_items::filedPart(partOf(i), slotOf(i)));
        slots.push_back(slotOf(i));
        pairs.push_back({slotOf(i), partOf(i)});
        // Parts 20 to 979 are on already, 960 of them, which leaves 0 to 19 and 980 to 999 to be
        // fitted.
        if (i >= 20 && i < kParts - 20) onAlready.push_back(partOf(i));
    }
    std::vector<uint32_t> loose;
    for (int i = 0; i < 30; ++i) {
        loose.push_back(0x1D000000u + static_cast<uint32_t>(i));
        catalog.push_back(mod_items::filedPart(loose.back(), 0x00E10000u + static_cast<uint32_t>(i)));
    }
    // The extra part and slot belong to the fit made by hand during the run; the saved vehicle
    // doesn't name them.
    catalog.push_back(mod_items::filedPart(kSpoilerB, kSpoilerSlot));
    sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
    slots.push_back(kSpoilerSlot);
    sim_setVehicleKit(car, kKit, slots.data(), static_cast<int>(slots.size()));
    sim_setVehicleFitted(car, onAlready.data(), static_cast<int>(onAlready.size()));
    const SavedVehicle saved = record("Long", "tailgater", util::murmurLower("tailgater"), kKit, 0, -1.0f, pairs, loose);
    // Queued directly and not through the fixture's helper, because the loop below has to measure
    // every frame and step in at the tenth.
    ASSERT_TRUE(jobs::queue("test", [this, saved] { savedvehicles::putBack(car, saved); }));

    std::vector<std::string> fits;
    int framesWithFits = 0, framesAdding = 0, mostAddedInAFrame = 0;
    size_t mostInAFrame = 0;
    // The 40 counts parts that needed fitting. The 960 already on, the 30 loose ones and the one
    // fitted by hand must not enter it.
    const std::string report = "Long: 40 of 40 parts on";
    for (int frame = 1; frame <= 600 && notified(report) == 0; ++frame) {
        const int before = sim_logCount();
        const int addsBefore = sim_gameRoutineCalls(SIM_ROUTINE_ADD_PART);
        sim_runFrames(1);
        // Measured before the shop's step, so the count holds only what the frame's own work
        // added.
        const int adds = sim_gameRoutineCalls(SIM_ROUTINE_ADD_PART) - addsBefore;
        framesAdding += adds > 0;
        mostAddedInAFrame = std::max(mostAddedInAFrame, adds);
        modshop::tick(util::nowSeconds());
        if (frame == 10) modshop::fit(car, kSpoilerSlot, kSpoilerB, false);  // amid the stretch
        size_t these = 0;
        for (int i = before; i < sim_logCount(); ++i) {
            const std::string line = sim_logLine(i);
            // The saved slots all print as 00A and more digits, which leaves out the hand-made fit
            // in slot 00C0FFEE.
            if (line.find("(fit native)") == std::string::npos || line.find("Slot 00A") == std::string::npos) continue;
            fits.push_back(line);
            ++these;
        }
        framesWithFits += these > 0;
        mostInAFrame = std::max(mostInAFrame, these);
    }
    EXPECT_EQ(notified(report), 1);
    // Twenty is the most a single frame may fit, so the 40 parts need two frames at least.
    EXPECT_LE(mostInAFrame, 20u);
    EXPECT_GE(framesWithFits, 2);
    ASSERT_EQ(fits.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        // The second half jumps over the stretch already on: entry 19 is part 19, entry 20 is part
        // 980 and entry 39 is part 999.
        const int at = i < 20 ? i : kParts - 40 + i;
        const std::string want = util::formatPlain("Slot %08X Part %08X: 00000000 -> %08X (fit native)", slotOf(at),
                                                   partOf(at), partOf(at));
        EXPECT_NE(fits[static_cast<size_t>(i)].find(want), std::string::npos) << fits[static_cast<size_t>(i)];
    }
    EXPECT_TRUE(logged("saved vehicles: Long back: preset 00000000 (kit was 4B170001, saved 4B170001), 1000 slots, 30 "
                       "loose parts added"));
    // Loose parts are held to the same share, so 30 of them also take two frames or more.
    EXPECT_LE(mostAddedInAFrame, 20);
    EXPECT_GE(framesAdding, 2);
    EXPECT_EQ(notified("Long: the vehicle was gone before its parts could be checked"), 0);
}

TEST_F(SavedVehicles, ARenameWhoseWriteFailsSaysSoAndLeavesTheFileAsItWas) {
    savedvehicles::saveCurrent(0, false);
    const std::string before = fileText();
    // Open elsewhere without leave to replace it: the new file can't be moved over it.
    const HANDLE held = CreateFileW(savedvehicles::filePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The holder shares reading, so the slot can still be read and the rename gets as far as
    // replacing the file, where it fails.
    savedvehicles::renameSlot(1, "Renamed");
    CloseHandle(held);
    EXPECT_EQ(notified("Couldn't write vehicles_saved.ini"), 1);
    EXPECT_EQ(fileText(), before);
    // New content goes to a neighbouring .tmp file first, and a failed replacement must not leave
    // that behind.
    EXPECT_EQ(GetFileAttributesW((savedvehicles::filePath() + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    // With the handle closed the same rename goes through, its blanks trimmed. The failure count
    // staying at 1 shows this attempt raised no new notice.
    savedvehicles::renameSlot(1, "  Renamed ");
    EXPECT_EQ(savedvehicles::readSlot(1).name, "Renamed");
    EXPECT_EQ(notified("Couldn't write vehicles_saved.ini"), 1);
}

TEST_F(SavedVehicles, PuttingBackFitsTheSlotsAddsTheLoosePartsAndSetsAnEditedDirt) {
    // The spoiler is named both by its slot and among the parts, so only the other part may count
    // as loose; hence "1 loose parts added" in the log.
    const SavedVehicle saved = record("Mine", "tailgater", util::murmurLower("tailgater"), kKit, 0, 0.5f,
                                      {{kSpoilerSlot, kSpoilerB}}, {kSpoilerB, kLoose});
    // A part its slot pair names is that slot's, even when the slot refuses it: never added loose.
    const struct Case {
        // In both cases the old spoiler has to go. When the slot refuses the new one, the slot
        // stays empty and the loose part is all that is left.
        bool slotRefused;
        std::vector<uint32_t> now;
    } cases[] = {{false, {kSpoilerB, kLoose}}, {true, {kLoose}}};
    for (const Case& c : cases) {
        sim_clearTranscript();
        const uint32_t fitted[] = {kSpoilerA};
        sim_setVehicleFitted(car, fitted, 1);
        sim_setFitRefused(car, kSpoilerSlot, c.slotRefused ? 1 : 0);
        const Entity target = car;
        ASSERT_TRUE(inWorker([target, saved] { savedvehicles::putBack(target, saved); }));
        // The refusal belongs to the car and not to the case, so it is lifted once the job is
        // over.
        sim_setFitRefused(car, kSpoilerSlot, 0);
        uint32_t items[8] = {};
        const int count = sim_vehicleFitted(car, items, 8);
        std::vector<uint32_t> now(items, items + count);
        // Sorted because the order in which parts went on isn't what is tested.
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now, c.now) << c.slotRefused;
        float dirt = -1;
        ASSERT_EQ(sim_vehicleDirt(car, &dirt), 1);
        EXPECT_FLOAT_EQ(dirt, 0.5f);
        EXPECT_TRUE(logged("saved vehicles: Mine back: preset 00000000 (kit was 4B170001, saved 4B170001), 1 slots, 1 "
                           "loose parts added"))
            << c.slotRefused;
    }
}

// Another model is refused; on the same model of another kit a slot without a preset gets the first
// preset vehicle_parts.txt lists for the saved kit before its parts.
TEST_F(SavedVehicles, ASlotGoesOnTheSameModelOnlyAndWithoutAPresetGetsItsKitsFirst) {
    constexpr uint32_t kPoliceKit = 0x4B170002, kPolicePreset = 0x7E000201;
    // The K line ties a model and kit to its presets in order. The saved slot names this kit and
    // no preset, so 0x7E000201 is expected and the second is there to show it isn't picked.
    ASSERT_TRUE(util::writeFile(util::dataDir() + L"vehicle_parts.txt",
                                "S|C0FFEE|Body|Spoiler\nK|tailgater|0x4B170002|Police|0x7E000201, 0x7E000202\n"));
    // Neither preset brings parts or a delay; the test looks only at which one was applied.
    sim_definePreset(kPolicePreset, 0, nullptr, 0, 0);
    sim_definePreset(0x7E000202, 0, nullptr, 0, 0);
    ASSERT_TRUE(savedvehicles::writeSlot(1, record("Other", "banshee", util::murmurLower("banshee"), 0, 0, -1.0f, {}, {})));
    ASSERT_TRUE(savedvehicles::writeSlot(
        2, record("Police", "tailgater", util::murmurLower("tailgater"), kPoliceKit, 0, -1.0f, {}, {})));
    savedvehicles::putOnCurrent(1);
    EXPECT_EQ(notified("Other is another model: spawn it instead"), 1);
    // The model is compared before any work is queued, so a refusal leaves no job behind.
    EXPECT_FALSE(jobs::busy());
    savedvehicles::putOnCurrent(2);
    // The empty job waits behind the one putOnCurrent queued, and running frames until nothing is
    // busy finishes both.
    ASSERT_TRUE(inWorker([] {}));
    EXPECT_EQ(sim_vehicleAppliedPreset(car), kPolicePreset);
    EXPECT_TRUE(logged("saved vehicles: Police back: preset 7E000201 (kit was 4B170001, saved 4B170002)"));
}

// Gone while the fresh vehicle settles: nothing more is asked of it, and no line claims it came back.
TEST_F(SavedVehicles, AVehicleThatVanishesOnTheWayEndsPuttingBackQuietly) {
    const SavedVehicle saved = record("Mine", "tailgater", util::murmurLower("tailgater"), kKit, 0, 0.5f,
                                      {{kSpoilerSlot, kSpoilerB}}, {kSpoilerB, kLoose});
    // The job works on its own copy of the handle, which still names the car after it has been
    // removed.
    const Entity target = car;
    ASSERT_TRUE(inWorker([target, saved] { savedvehicles::putBack(target, saved); }, 2));
    EXPECT_EQ(sim_nativeCallsOf(natives::vehicle_mods::kFitModItem), 0u);
    EXPECT_EQ(sim_nativeCallsOf(natives::vehicle::kSetDirtLevel), 0u);
    EXPECT_FALSE(logged("saved vehicles: Mine back:"));
    // No notice at all may appear, not even the one saying the vehicle was gone before its parts
    // could be checked: no part had been asked for yet.
    EXPECT_EQ(sim_notificationCount(), 0);
}

}  // namespace
