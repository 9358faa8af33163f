// Lucia's saved outfits in the real plug-in, driven with keys and rows found by their labels: saved
// into slot 1, her clothes changed, slot 1 worn again with every piece back, and again after a
// restart; three quick picks of which only the last is worn; a pick the full job queue refuses while
// an earlier pick still waits, which then runs; an outfits.ini that can't be written, which the save
// and the delete say; a save while she wears nothing to save. And her story outfit override: the
// first mission outfit kept as it is cleared, a second cleared unkept, one that can't be kept left on,
// and Restore Story Outfit putting the kept one back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kLucia = 0xD058819F;
constexpr uint32_t kContainerType = 0x4F31C2D3, kWardrobeItem = 0x350BCC77;
// Shipped catalog rows: Lucia's body, a women's crop top and a women's tee.
constexpr uint32_t kLuciaBody = 0xF31883A7, kCropTop = 0xC7FFB6A3, kTee = 0xEE8FED89;
// The name hashes of the MetaPed categories basetops, basebottoms and tshirts.
constexpr uint32_t kBaseTops = 0x34596CE1, kBaseBottoms = 0x4E347DC1, kTShirts = 0xB7174333;
// Two outfits of the tests' own that missions put on her.
constexpr uint32_t kJumpsuit = 0x0000ABCD, kOtherMission = 0x0000BEEF;
const wchar_t* const kFile = L"mods\\Quorvane\\outfits.ini";
const std::string kTeeLabel = "2Hype Boyz T-Shirt (White, Warning! Big Booty)";
const std::string kCropTopLabel = "777 Crop Top (Black)";

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;
Entity lucia;
std::vector<int> nodes;  // her body, the crop top, the tee
HMODULE plugin = nullptr;

// Lucia is the player in her own ped, her wardrobe her body, the crop top (worn and on her) and the tee.
void startAsLucia(const char* name, const std::string& outfits = "") {
    folder = session::prepare(name);
    if (!outfits.empty()) session::writeFile(folder, kFile, outfits);
    lucia = sim_playerPed();
    sim_setPlayerCharacter(kLucia);
    sim_setStoryPed(kLucia, lucia);
    sim_setPedMale(lucia, 0);
    nodes.clear();
    const int container = sim_addInventoryNode(lucia, 0, kContainerType, 0);
    const int wardrobe = sim_addInventoryNode(lucia, container, kWardrobeItem, 0);
    for (const auto& [item, worn] : {std::pair{kLuciaBody, 1}, {kCropTop, 1}, {kTee, 0}})
        nodes.push_back(sim_addInventoryNode(lucia, wardrobe, item, worn));
    sim_addMetapedItem(kCropTop, kTShirts, 3, 0);
    sim_addMetapedItem(kTee, kTShirts, 3, 0);
    sim_addMetapedItem(kJumpsuit, kTShirts, 3, 0);
    // Her body layers are pieces the loader knows too: worn 1:1, they go back on as they were.
    sim_addMetapedItem(0x7E57B101, kBaseTops, 3, 0);
    sim_addMetapedItem(0x7E57B102, kBaseBottoms, 3, 0);
    const uint32_t pieces[] = {kBaseTops, 0x7E57B101, kBaseBottoms, 0x7E57B102, kTShirts, kCropTop};
    sim_setPedComponents(lucia, pieces, 3);
    plugin = session::start(folder);
    ASSERT_NE(plugin, nullptr);
}

void endSession() {
    sim_unloadAllPlugins();
    sim_clearInventoryTree(lucia);
    sim_setPedMale(lucia, 1);
    sim_setOutfitOverride(kLucia, 0);
}

bool waitForNotification(const std::string& text, int seconds = 20) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

// The first notification from index `from` on that begins with the text, "" when none comes in time.
std::string waitForNotificationStarting(const std::string& text, size_t from, int seconds = 20) {
    for (int frame = 0; frame <= seconds * kFramesPerSecond; ++frame) {
        const std::vector<std::string> shown = session::notifications();
        for (size_t i = from; i < shown.size(); ++i)
            if (shown[i].rfind(text, 0) == 0) return shown[i];
        sim_runFrames(1);
    }
    return "";
}

// Her {category, item} pairs, in order: the game's order of pieces isn't what an outfit keeps.
std::set<std::pair<uint32_t, uint32_t>> components() {
    std::vector<uint32_t> pairs(64);
    const int count = std::min(sim_pedComponents(lucia, pairs.data(), 32), 32);
    std::set<std::pair<uint32_t, uint32_t>> sorted;
    for (int i = 0; i < count; ++i) sorted.emplace(pairs[2 * i], pairs[2 * i + 1]);
    return sorted;
}

bool wears(uint32_t item) {
    for (const auto& [category, worn] : components())
        if (worn == item) return true;
    return false;
}

std::string outfitsFile() { return session::readFile(folder, kFile); }

// From the Wardrobe page: the tee on from her Clothing list (its label drawn cut short, the row below
// the search), then back on the Wardrobe page.
void changeIntoTheTee() {
    session::follow({"Clothing", "T-Shirts, Tanks & Crop Tops"});
    const size_t from = session::notifications().size();
    keypress::tap(kKeys, VK_DOWN, 1);
    keypress::tap(kKeys, VK_RETURN, 1);
    EXPECT_EQ(waitForNotificationStarting("Lucia: " + kTeeLabel, from), "Lucia: " + kTeeLabel);
    keypress::tap(kKeys, VK_BACK, 2);
}

// On the Outfits page: wears the outfit and answers the message that ends its job.
std::string wearOutfit(const std::string& row) {
    const size_t from = session::notifications().size();
    session::choose(row);
    return waitForNotificationStarting("Lucia", from);
}

TEST(StoryOutfits, LuciasOutfitSavedIsWornAgainEveryPieceBackAlsoAfterARestart) {
    startAsLucia("story-outfits-wear");
    session::openPage({"Player", "Wardrobe", "Outfits"});
    EXPECT_EQ(session::drawnValue("No Saved Outfits"), "0 / 15");
    session::choose("Save Current As...");
    EXPECT_EQ(session::drawnValue("Save Current As Outfit 1"), "empty");
    session::choose("Save Current As Outfit 1");
    ASSERT_TRUE(waitForNotification("Saved outfit 1"));
    EXPECT_EQ(session::drawnValue("Save Current As Outfit 1"), "saved 1:1");
    EXPECT_NE(outfitsFile().find("lucia_1=F31883A7,C7FFB6A3,="), std::string::npos) << outfitsFile();
    EXPECT_EQ(session::logCount("wardrobe: Lucia saved as outfit 1: F31883A7,C7FFB6A3,="), 1);
    const auto saved = components();

    keypress::tap(kKeys, VK_BACK, 2);
    changeIntoTheTee();
    ASSERT_TRUE(wears(kTee));
    ASSERT_FALSE(wears(kCropTop));
    session::choose("Outfits");
    EXPECT_EQ(session::drawnValue("Wear Outfit 1"), "saved 1:1");
    const std::string worn = wearOutfit("Wear Outfit 1");
    EXPECT_EQ(worn.rfind("Lucia: outfit 1", 0), 0u) << worn;
    EXPECT_EQ(components(), saved) << "every piece back, 1:1";
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[1]), 1) << "the crop top worn in the wardrobe";
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[2]), 0) << "the tee not";

    sim_unloadAllPlugins();
    plugin = session::start(folder);
    ASSERT_NE(plugin, nullptr);
    session::openPage({"Player", "Wardrobe"});
    changeIntoTheTee();
    ASSERT_TRUE(wears(kTee));
    session::choose("Outfits");
    const std::string again = wearOutfit("Wear Outfit 1");
    EXPECT_EQ(again.rfind("Lucia: outfit 1", 0), 0u) << again;
    EXPECT_EQ(components(), saved) << "the file kept it across the restart";
    endSession();
}

// Three outfits picked while the worker is still busy: the first two are skipped, the last is worn.
TEST(StoryOutfits, ThreeQuickPicksWearOnlyTheLast) {
    const std::string outfits = "lucia_1=F31883A7,C7FFB6A3\nlucia_2=F31883A7,C7FFB6A3\nlucia_3=F31883A7,EE8FED89\n";
    startAsLucia("story-outfits-picks", outfits);
    session::openPage({"Player", "Wardrobe", "Outfits"});
    ASSERT_EQ(sim_holdScript(plugin, 1, 1), 1);
    session::choose("Wear Outfit 1");
    session::choose("Wear Outfit 2");
    session::choose("Wear Outfit 3");
    EXPECT_EQ(session::notified("Changing into outfit 3..."), 1);
    sim_holdScript(plugin, 1, 0);
    const std::string worn = waitForNotificationStarting("Lucia", 0);
    EXPECT_EQ(worn.rfind("Lucia: outfit 3", 0), 0u) << worn;
    EXPECT_EQ(session::logCount("wardrobe: outfit 1 skipped: another outfit was picked after it"), 1);
    EXPECT_EQ(session::logCount("wardrobe: outfit 2 skipped: another outfit was picked after it"), 1);
    EXPECT_EQ(session::logCount("wardrobe: outfit 3 skipped"), 0);
    EXPECT_TRUE(wears(kTee));
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[2]), 1);
    endSession();
}

// The worker stuck behind other work until the queue is full: the pick it refuses cancels nothing,
// and the pick already waiting is worn.
TEST(StoryOutfits, APickTheFullQueueRefusesLeavesTheWaitingPickToRun) {
    startAsLucia("story-outfits-full", "lucia_1=F31883A7,EE8FED89\nlucia_2=F31883A7,C7FFB6A3\n");
    session::openPage({"Player", "Wardrobe"});
    ASSERT_EQ(sim_holdScript(plugin, 1, 1), 1);
    ASSERT_TRUE(session::goToRow(kKeys, "Put Clothes Back"));
    for (int i = 0; i < 31; ++i) keypress::tap(kKeys, VK_RETURN);
    session::choose("Outfits");
    session::choose("Wear Outfit 1");
    session::choose("Wear Outfit 2");
    EXPECT_EQ(session::notified("Busy: a job is still running"), 1);
    sim_holdScript(plugin, 1, 0);
    const std::string worn = waitForNotificationStarting("Lucia: outfit 1", 0, 200);
    EXPECT_EQ(worn.rfind("Lucia: outfit 1", 0), 0u) << worn;
    EXPECT_EQ(session::logCount("skipped: another outfit was picked after it"), 0);
    EXPECT_TRUE(wears(kTee));
    endSession();
}

// Held open by another program that lets it be read, not replaced: neither the save nor the delete
// says it happened, and the pages show the file as it is.
TEST(StoryOutfits, AnOutfitsFileThatCantBeWrittenIsToldOnSaveAndDelete) {
    const std::string kept = "lucia_2=F31883A7,C7FFB6A3\n";
    startAsLucia("story-outfits-unwritable", kept);
    const std::wstring path = folder + kFile;
    const HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session::openPage({"Player", "Wardrobe", "Outfits", "Save Current As..."});
    session::choose("Save Current As Outfit 1");
    ASSERT_TRUE(waitForNotification("Outfit 1 wasn't saved: outfits.ini couldn't be written (RiriVode.log)"));
    EXPECT_EQ(session::notified("Saved outfit 1"), 0);
    EXPECT_EQ(session::drawnValue("Save Current As Outfit 1"), "empty");
    keypress::tap(kKeys, VK_BACK);
    session::choose("Delete an Outfit...");
    session::choose("Delete Outfit 2");
    ASSERT_TRUE(waitForNotification("Outfit 2 wasn't deleted: outfits.ini couldn't be written (RiriVode.log)"));
    EXPECT_EQ(session::notified("Outfit 2 deleted"), 0);
    EXPECT_EQ(session::drawnRows("Delete Outfit 2"), 1) << "the slot stays the file's";
    CloseHandle(held);
    EXPECT_EQ(outfitsFile(), kept);
    session::choose("Delete Outfit 2");
    ASSERT_TRUE(waitForNotification("Outfit 2 deleted"));
    EXPECT_EQ(session::drawnValue("Outfits"), "0");
    endSession();
}

// With nothing on but her body, a save would empty the slot: it is refused and the slot kept.
TEST(StoryOutfits, ASaveWhileNothingIsWornIsRefusedAndTheSlotKept) {
    startAsLucia("story-outfits-nothing", "lucia_1=F31883A7,C7FFB6A3\n");
    sim_clearInventoryTree(lucia);
    const int container = sim_addInventoryNode(lucia, 0, kContainerType, 0);
    const int wardrobe = sim_addInventoryNode(lucia, container, kWardrobeItem, 0);
    sim_addInventoryNode(lucia, wardrobe, kLuciaBody, 1);
    const uint32_t bare[] = {kBaseTops, 0x7E57B101, kBaseBottoms, 0x7E57B102};
    sim_setPedComponents(lucia, bare, 2);
    session::openPage({"Player", "Wardrobe", "Outfits", "Save Current As..."});
    session::choose("Save Current As Outfit 1");
    ASSERT_TRUE(waitForNotification("Lucia wears nothing to save: outfit 1 stays as it was"));
    EXPECT_NE(outfitsFile().find("\nlucia_1=F31883A7,C7FFB6A3\n"), std::string::npos) << outfitsFile();
    EXPECT_EQ(session::drawnValue("Save Current As Outfit 1"), "saved");
    endSession();
}

// A mission dresses her in its outfit: the first one cleared is kept in outfits.ini, a later one is
// cleared unkept, and Restore Story Outfit sets the kept one again and dresses her in it.
TEST(StoryOverride, TheFirstMissionOutfitIsKeptAsItIsClearedAndRestoreStoryOutfitPutsItBack) {
    startAsLucia("story-override");
    sim_setOutfitOverride(kLucia, kJumpsuit);
    session::openPage({"Player", "Wardrobe"});
    changeIntoTheTee();
    EXPECT_EQ(sim_outfitOverride(kLucia), 0u) << "cleared, so that the wardrobe shows";
    EXPECT_EQ(session::logCount("wardrobe: Lucia's outfit override 0000ABCD cleared (Restore Story Outfit puts it back)"),
              1);
    EXPECT_NE(outfitsFile().find("lucia_story=0000ABCD\n"), std::string::npos) << outfitsFile();

    sim_setOutfitOverride(kLucia, kOtherMission);
    session::follow({"Clothing", "T-Shirts, Tanks & Crop Tops"});
    const size_t from = session::notifications().size();
    session::choose(kCropTopLabel);
    EXPECT_EQ(waitForNotificationStarting("Lucia: " + kCropTopLabel, from), "Lucia: " + kCropTopLabel);
    keypress::tap(kKeys, VK_BACK, 2);
    EXPECT_EQ(sim_outfitOverride(kLucia), 0u);
    EXPECT_EQ(session::logCount("wardrobe: Lucia's outfit override 0000BEEF cleared"), 1);
    EXPECT_NE(outfitsFile().find("lucia_story=0000ABCD\n"), std::string::npos) << "only the first is kept";

    session::choose("Restore Story Outfit");
    ASSERT_TRUE(waitForNotification("Lucia is back in the story outfit"));
    EXPECT_EQ(sim_outfitOverride(kLucia), kJumpsuit);
    EXPECT_TRUE(wears(kJumpsuit)) << "dressed in it where she stands";
    EXPECT_EQ(session::logCount("wardrobe: story outfit 0000ABCD in place: ok"), 1);
    const std::vector<uint64_t> set = session::lastNativeArgs(0x12E2F421D207632DULL);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0], kLucia);
    EXPECT_EQ(set[1], kJumpsuit);
    endSession();
}

// The mission outfit can't be kept (outfits.ini held open): it stays on, and she is told.
TEST(StoryOverride, AMissionOutfitThatCantBeKeptStaysOn) {
    startAsLucia("story-override-unwritable", "lucia_1=F31883A7,C7FFB6A3\n");
    sim_setOutfitOverride(kLucia, kJumpsuit);
    const std::wstring path = folder + kFile;
    const HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session::openPage({"Player", "Wardrobe"});
    session::follow({"Clothing", "T-Shirts, Tanks & Crop Tops"});
    keypress::tap(kKeys, VK_DOWN, 1);
    keypress::tap(kKeys, VK_RETURN, 1);
    ASSERT_TRUE(waitForNotification("Lucia stays in the mission outfit: outfits.ini couldn't be written to keep it for "
                                    "Restore Story Outfit (RiriVode.log)"));
    EXPECT_EQ(sim_outfitOverride(kLucia), kJumpsuit);
    EXPECT_EQ(session::logCount("outfit override 0000ABCD cleared"), 0);
    CloseHandle(held);
    EXPECT_EQ(outfitsFile(), "lucia_1=F31883A7,C7FFB6A3\n");
    endSession();
}

}  // namespace
