// The Mod Shop's names as product code: colour words, the lines of vehicle_parts.txt, the model
// parts of vehicle_model_parts.txt and the labels of part rows, each read from files the tests write.
#include "vehicles/modshop_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/hash.h"
#include "core/log.h"
#include "core/text.h"
#include "game/models.h"
#include "game/natives.h"
#include "modshop_support.h"
#include "sim.h"
#include "support/file_scratch.h"
#include "support/mod_items.h"

namespace {

using modshop_support::notified;
using mod_items::filedPart;

constexpr const wchar_t* kPartsFile = L"vehicle_parts.txt";
constexpr const wchar_t* kModelPartsFile = L"vehicle_model_parts.txt";
// notified() compares whole texts, so this has to match the product's message to the letter,
// closing bracket included.
constexpr char kMissing[] =
    "Quorvane\\vehicle_parts.txt is missing: copy Quorvane's whole data folder, not only Quorvane.asi (the Mod "
    "Shop can't name or group anything without it)";
constexpr char kNoSlots[] =
    "Quorvane\\vehicle_parts.txt names no slots: the Mod Shop shows them by their hash under Advanced (its header "
    "says how to name them)";
// The test files write this slot as C0FFEE, without the leading zeros; a slot that has no name is
// shown with all eight digits, as Slot 00C0FFEE.
constexpr uint32_t kSpoilerSlot = 0x00C0FFEE;
constexpr uint32_t kBumperSlot = 0x00B0B0B0;


// rgb is 0xRRGGBB, and each shift binds before its mask: 0x123456 gives red 0x12, green 0x34 and
// blue 0x56.
SimModItem coloured(uint32_t item, uint32_t slot, int rgb) {
    SimModItem entry = filedPart(item, slot);
    entry.hasColour = 1;
    entry.red = rgb >> 16 & 0xFF;
    entry.green = rgb >> 8 & 0xFF;
    entry.blue = rgb & 0xFF;
    return entry;
}


struct PartNames : ::testing::Test {
    // The files go before the names are forgotten, so the next lookup can't pick up lines an
    // earlier test left on disk. The transcript is cleared last because tests count log lines from
    // zero.
    void SetUp() override {
        sim_resetGame();
        sim_redirectModule(GetModuleHandleW(nullptr));
        natives::resetNativesState();
        removeFiles();
        modshop_parts::resetPartNamesState();
        models::load();
        sim_clearTranscript();
    }
    void TearDown() override {
        removeFiles();
        modshop_parts::resetPartNamesState();
    }
    static void removeFiles() {
        for (const wchar_t* file : {kPartsFile, kModelPartsFile}) DeleteFileW((util::dataDir() + file).c_str());
    }
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper:
    // the test is marked as failed but goes on.
    static void write(const wchar_t* file, const std::string& text) {
        ASSERT_TRUE(util::writeFile(util::dataDir() + file, text));
    }
    static void catalog(const std::vector<SimModItem>& items) {
        sim_setModCatalog(items.data(), static_cast<int>(items.size()));
    }
};

// The pairs sit on either side of each change of word. In greys the lightness decides: 0x14 is 20
// of 255, about 7.8%, and Black, while 0x15 is about 8.2% and Dark Grey. A tint comes before
// lightness once it is strong enough: 0x0A0A1E is as dark as 0x141414, but its saturation is
// 20/40, so it is Dark Blue. 0x808090 has only 16/238, about 7%, and stays Grey.
TEST(ColourNames, TheHueSaturationAndLightnessRule) {
    const struct {
        int rgb;
        const char* name;
    } cases[] = {
        {0x808080, "Grey"},          {0x101010, "Black"},        {0xFF0000, "Red"},
        {0x8B4513, "Brown"},         {0xFFC0CB, "Pink"},         {0x000080, "Dark Blue"},
        {0x6B8E23, "Dark Lime"},     {0xB0C4DE, "Pale Sky Blue"},
        // The grey edges: lightness at each bound, and tints too faint to count.
        {0x141414, "Black"},         {0x151515, "Dark Grey"},    {0x4C4C4C, "Dark Grey"},
        {0x4D4D4D, "Grey"},          {0x9E9E9E, "Grey"},         {0x9F9F9F, "Silver"},
        {0xEAEAEA, "Silver"},        {0xEBEBEB, "White"},        {0x80808F, "Grey"},
        {0x808090, "Grey"},          {0x0A0A1E, "Dark Blue"},
        // The shades.
        {0x967878, "Muted Red"},     {0x66FF66, "Light Green"},  {0xFF8000, "Orange"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modshop_parts::colourName(c.rgb >> 16, c.rgb >> 8 & 0xFF, c.rgb & 0xFF), c.name) << std::hex << c.rgb;
}

TEST_F(PartNames, TheLinesOfVehiclePartsTxt) {
    // Each odd line tries one rule of the reader: a blank before the P, a line with no name, a
    // hash with 0x and stray letters after it, a hash given twice, and a model written with a
    // capital.
    write(kPartsFile,
          "# a comment\n"
          "P|1A2B|Carbon Spoiler\n"
          " P|1A2C|Leading Blank\n"
          "P|1A2D\n"
          "P| 0x1A2E zz|Read To The First Other Character\n"
          "P|1A2F|First\n"
          "P|1A2F|Second\n"
          "S|C0FFEE|Body|Spoiler\n"
          "S|C0FFEE|Lights|Other\n"
          "S|B0B0B0|body|Bumper\n"
          "S|5107|Body\n"
          "K|tailgater|0x51|Police|1,0,2\n"
          "K|tailgater|0x52|Taxi\n"
          "K|Tailgater|0x53|Never Found|3\n"
          "K|tailgater|0x54\n"
          "x|y\n");
    EXPECT_EQ(modshop_parts::partName(0x1A2B), "Carbon Spoiler");
    EXPECT_FALSE(modshop_parts::hasPartName(0x1A2C));
    // A part without a usable line is named by its hash in eight digits, so a row is not left
    // blank.
    EXPECT_EQ(modshop_parts::partName(0x1A2C), "Part 00001A2C");
    EXPECT_FALSE(modshop_parts::hasPartName(0x1A2D));
    EXPECT_EQ(modshop_parts::partName(0x1A2E), "Read To The First Other Character");
    // For parts the later line replaces the earlier one, the opposite of slots below.
    EXPECT_EQ(modshop_parts::partName(0x1A2F), "Second");

    // The first line of a slot stands: the later Lights|Other for C0FFEE changes neither the name
    // nor the group.
    EXPECT_EQ(modshop_parts::slotName(kSpoilerSlot), "Spoiler");
    EXPECT_EQ(modshop_parts::slotGroup(kSpoilerSlot), 1);
    EXPECT_EQ(modshop_parts::slotName(kBumperSlot), "Bumper");
    EXPECT_EQ(modshop_parts::slotGroup(kBumperSlot), modshop_parts::kAdvancedGroup);  // the group's case counts
    // S|5107|Body has a group but no name, so the whole line is dropped and the group isn't kept
    // either.
    EXPECT_FALSE(modshop_parts::slotKnown(0x5107));
    EXPECT_EQ(modshop_parts::slotName(0x5107), "Slot 00005107");
    EXPECT_EQ(modshop_parts::slotGroup(0x5107), modshop_parts::kAdvancedGroup);
    // Slots come in the order of the file, not by hash, and the repeated C0FFEE is listed once.
    EXPECT_EQ(modshop_parts::slotTable(), (std::vector<uint32_t>{kSpoilerSlot, kBumperSlot}));

    // The model asked for is put in lower case but the file's is not: Tailgater finds the lines of
    // tailgater, and the line written Tailgater can't be reached.
    const std::vector<modshop_parts::Kit>& kits = modshop_parts::modelKits("Tailgater");
    ASSERT_EQ(kits.size(), 2u);
    EXPECT_EQ(kits[0].hash, 0x51u);
    EXPECT_EQ(kits[0].name, "Police");
    // The 0 in 1,0,2 is dropped rather than kept as a preset.
    EXPECT_EQ(kits[0].presets, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(kits[1].hash, 0x52u);
    EXPECT_EQ(kits[1].name, "Taxi");
    EXPECT_TRUE(kits[1].presets.empty());
    EXPECT_TRUE(modshop_parts::modelKits("banshee").empty());

    EXPECT_FALSE(modshop_parts::partNamesMissing());
    EXPECT_EQ(notified(kMissing), 0);
    // Repeats count once here: C0FFEE is one slot, and the two lines of 1A2F are one of the three
    // part names.
    const std::string logged = "[Quorvane] mod shop: " + util::toUtf8(util::dataDir()) + "vehicle_parts.txt: 2 slots, "
                               "3 part names, 2 models' kits";
    EXPECT_GE(sim_findLog(logged.c_str(), 0), 0) << logged;
}

TEST_F(PartNames, WithoutSlotLinesTheFileNamesNoSlotsOnceAndHashesNameEverything) {
    write(kPartsFile, "# only a header\nP|1A2B|Carbon Spoiler\n");
    EXPECT_EQ(modshop_parts::slotName(kSpoilerSlot), "Slot 00C0FFEE");
    EXPECT_EQ(modshop_parts::slotGroup(kSpoilerSlot), modshop_parts::kAdvancedGroup);
    EXPECT_EQ(modshop_parts::partName(0x1A2B), "Carbon Spoiler");
    // The file is there and its P line works, so only the slot names count as missing.
    EXPECT_TRUE(modshop_parts::slotNamesMissing());
    EXPECT_FALSE(modshop_parts::partNamesMissing());
    EXPECT_EQ(modshop_parts::partName(0x1A2C), "Part 00001A2C");
    // Several lookups came before this, by slot and by part, yet the player is told once.
    EXPECT_EQ(notified(kNoSlots), 1);
    EXPECT_EQ(notified(kMissing), 0);
}

TEST_F(PartNames, WithoutTheFileItIsMissingOnce) {
    EXPECT_EQ(modshop_parts::slotName(kSpoilerSlot), "Slot 00C0FFEE");
    EXPECT_EQ(modshop_parts::partName(0x1A2C), "Part 00001A2C");
    EXPECT_TRUE(modshop_parts::partNamesMissing());
    // A missing file is told as that alone; the notice about slot names is for a file that was
    // read.
    EXPECT_FALSE(modshop_parts::slotNamesMissing());
    EXPECT_EQ(notified(kMissing), 1);
    EXPECT_EQ(notified(kNoSlots), 0);
}

TEST_F(PartNames, TheModelsLineIsItsFirstInLowerCaseWithEachPartInItsSlot) {
    // The last two items have no real slot: one gives its own hash as its slot, the other gives 0.
    // Both are left out of the map, so five listed parts become three.
    catalog({filedPart(0x1A000001, kSpoilerSlot), filedPart(0x1A000002, kSpoilerSlot),
             filedPart(0x1A000003, kBumperSlot), filedPart(0x1A000004, 0x1A000004), filedPart(0x1A000005, 0)});
    // The capitals of the first line keep it from matching, and the third comes too late. Either
    // of them would leave the spoiler slot empty. The middle line also has a blank, a 0x and a 0
    // to be read past.
    write(kModelPartsFile,
          "TAILGATER|1A000003\n"
          "tailgater|1A000001, 0x1A000002,0,1A000003,1A000004,1A000005\n"
          "tailgater|1A000003\n");
    modshop_parts::readModelParts(util::murmurLower("tailgater"));
    EXPECT_EQ(modshop_parts::modelSlotParts(kSpoilerSlot), (std::vector<uint32_t>{0x1A000001, 0x1A000002}));
    EXPECT_EQ(modshop_parts::modelSlotParts(kBumperSlot), (std::vector<uint32_t>{0x1A000003}));
    EXPECT_TRUE(modshop_parts::modelSlotParts(0x1A000004).empty());
    EXPECT_GE(sim_findLog("[Quorvane] mod shop: tailgater: 3 parts of its kits in 2 slots", 0), 0);

    // Another model without a line empties the map, and says nothing.
    const int lines = sim_logCount();
    modshop_parts::readModelParts(util::murmurLower("banshee"));
    // The tailgater's parts must not stay behind, or they would be offered on a model they weren't
    // listed for.
    EXPECT_TRUE(modshop_parts::modelSlotParts(kSpoilerSlot).empty());
    EXPECT_EQ(sim_logCount(), lines);
}

TEST_F(PartNames, PartRowsAreLabelledByNameColourOrCount) {
    write(kPartsFile, "S|C0FFEE|Body|Spoiler\nP|1A000001|Carbon Spoiler\nP|1A000005|Chrome Wing\n");
    catalog({filedPart(0x1A000001, kSpoilerSlot), coloured(0x1A000002, kSpoilerSlot, 0x00FF00),
             filedPart(0x1A000003, kSpoilerSlot), filedPart(0x1A000004, kSpoilerSlot),
             coloured(0x1A000005, kSpoilerSlot, 0x123456)});
    // The rows of a slot share this counter: a part with neither name nor colour takes the next
    // number, and other rows leave it alone.
    int counter = 0;
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0, &counter), "None");
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0x1A000001, &counter), "Carbon Spoiler");
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0x1A000002, &counter), "Green #00FF00");
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0x1A000003, &counter), "Spoiler 1 (factory)");
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0x1A000004, &counter), "Spoiler 2 (factory)");
    // A name in the file replaces the colour word, but the colour's digits still follow it.
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0x1A000005, &counter), "Chrome Wing #123456");
    // With no counter there is no number to give, so the label is the general one.
    EXPECT_EQ(modshop_parts::partLabel(kSpoilerSlot, 0x1A000004, nullptr), "Factory part");
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(modshop_parts::paintRgb(0x1A000002), 0x00FF00);
    // -1 means no colour; 0 couldn't, since it is black.
    EXPECT_EQ(modshop_parts::paintRgb(0x1A000003), -1);
}

// Both files read ahead of the first lookup, vehicle_parts.txt's lines taken a slice a step: the first
// lookups find what was read, though neither file can be read by then.
TEST_F(PartNames, ReadAheadInStepsTheLookupsReadNoFileWhileItIsUnchanged) {
    std::string names = "S|C0FFEE|Body|Spoiler\n";
    // A thousand lines are too many for one slice, so the reading has to be carried over from step
    // to step.
    for (int part = 0; part < 1000; ++part) names += util::formatPlain("P|%X|Wing %d\n", 0x1A100000 + part, part);
    write(kPartsFile, names);
    write(kModelPartsFile, "tailgater|1A000001\n");
    catalog({filedPart(0x1A000001, kSpoilerSlot)});
    int steps = 0;
    while (modshop_parts::readAhead()) ++steps;
    EXPECT_GE(steps, 6);  // the read, four slices, the model parts
    EXPECT_EQ(sim_logCount(), 0);  // the file is told of at its first lookup, as ever
    // From here a lookup that opened either file would fail, so the right names below can only
    // come from what was read ahead.
    const HANDLE parts = scratch::holdUnreadable(util::dataDir() + kPartsFile);
    const HANDLE modelParts = scratch::holdUnreadable(util::dataDir() + kModelPartsFile);
    ASSERT_NE(parts, INVALID_HANDLE_VALUE);
    ASSERT_NE(modelParts, INVALID_HANDLE_VALUE);
    // The last of the thousand lines shows that the final slice was taken too.
    EXPECT_EQ(modshop_parts::partName(0x1A100000 + 999), "Wing 999");
    EXPECT_EQ(modshop_parts::slotName(kSpoilerSlot), "Spoiler");
    modshop_parts::readModelParts(util::murmurLower("tailgater"));
    EXPECT_EQ(modshop_parts::modelSlotParts(kSpoilerSlot), (std::vector<uint32_t>{0x1A000001}));
    // The files are let go before TearDown deletes them.
    CloseHandle(parts);
    CloseHandle(modelParts);
    const std::string logged = "[Quorvane] mod shop: " + util::toUtf8(util::dataDir()) + "vehicle_parts.txt: 1 slots, "
                               "1000 part names, 0 models' kits";
    EXPECT_GE(sim_findLog(logged.c_str(), 0), 0) << logged;
    EXPECT_FALSE(modshop_parts::readAhead());
}

// A file changed after it was read ahead is read again where it always was: vehicle_parts.txt at the
// first lookup, vehicle_model_parts.txt at every change of model.
TEST_F(PartNames, AFileChangedAfterTheReadAheadIsReadAgainWhereItAlwaysWas) {
    write(kPartsFile, "S|C0FFEE|Body|Spoiler\nP|1A000001|Old\n");
    write(kModelPartsFile, "tailgater|1A000001\n");
    catalog({filedPart(0x1A000001, kSpoilerSlot), filedPart(0x1A000002, kSpoilerSlot)});
    // readAhead() returns true while it has work left, so the empty loop runs until both files are
    // read.
    while (modshop_parts::readAhead()) {
    }
    write(kPartsFile, "S|C0FFEE|Body|Spoiler\nP|1A000001|Carbon Wing\n");
    write(kModelPartsFile, "tailgater|1A000002\n");
    // Old here would mean the text read ahead was used without a look at the file.
    EXPECT_EQ(modshop_parts::partName(0x1A000001), "Carbon Wing");
    modshop_parts::readModelParts(util::murmurLower("tailgater"));
    EXPECT_EQ(modshop_parts::modelSlotParts(kSpoilerSlot), (std::vector<uint32_t>{0x1A000002}));
    // The model is the same as in the last call, so this shows the file is looked at on each call
    // and not just when the model differs.
    write(kModelPartsFile, "tailgater|1A000001,1A000002\n");
    modshop_parts::readModelParts(util::murmurLower("tailgater"));
    EXPECT_EQ(modshop_parts::modelSlotParts(kSpoilerSlot), (std::vector<uint32_t>{0x1A000001, 0x1A000002}));
}

}  // namespace
