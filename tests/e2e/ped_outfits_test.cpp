// Outfits of any ped in the real plug-in, driven with keys and rows found by their labels: the
// officer in front saved into slot 1 from his Outfits page, every piece 1:1, and another officer
// dressed in it where he stands; an officer swapped where he stands for a beachgoer in her saved
// outfit, the new ped chosen in his place; Jason as an officer going back to himself in his saved
// outfit from his Outfits page; an outfits.ini held open where it can be read, not replaced, refusing
// a save and Add More Slots with a message instead of a success.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
// The key of the name a_m_y_cop_01, as the game and outfits.ini give it.
constexpr ModelKey kCop = 0x762EFBF9A9A19573ULL;
// The same for a_f_y_beach_01.
constexpr ModelKey kBeach = 0x9E204385B62A8323ULL;
// Made-up pieces and categories of the test's own: what is saved 1:1 is whatever the ped wears.
constexpr uint32_t kTops = 0x70A50001;
constexpr uint32_t kHats = 0x4A750002;
constexpr uint32_t kTee = 0x7E570010;
constexpr uint32_t kCap = 0x0BAD0001;
constexpr uint32_t kBeanie = 0x0BAD0002;
constexpr uint64_t kApplyItem = 0x33E80177B03DA5B6ULL;
const wchar_t* const kFile = L"mods\\Quorvane\\outfits.ini";

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

void start(const char* name, const std::string& outfits = "") {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt",
                       "Police|a_m_y_cop_01|0x762EFBF9A9A19573|name=Officer\n"
                       "Beach|a_f_y_beach_01|0x9E204385B62A8323|name=Beachgoer\n");
    if (!outfits.empty()) session::writeFile(folder, kFile, outfits);
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    sim_addModel(kBeach, SIM_PED, 0, 3);
    for (const auto& [item, category] : {std::pair{kTee, kTops}, {kCap, kHats}, {kBeanie, kHats}})
        sim_addMetapedItem(item, category, 3, 0);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}

// A ped of the model 4 m in front of the player in the pieces, each {category, item, keyed}.
Entity addAhead(ModelKey model, std::initializer_list<SimPedPiece> pieces) {
    const Vec3 at = session::positionOf(sim_playerPed());
    const float heading = sim_entityHeading(sim_playerPed());
    const Vec3 ahead{at.x - 4.0f * std::sin(heading), at.y + 4.0f * std::cos(heading), at.z, 0};
    const Entity ped = sim_addEntity(SIM_PED, model, &ahead, 0);
    sim_setPedPieces(ped, pieces.begin(), static_cast<int>(pieces.size()));
    return ped;
}

std::vector<uint32_t> itemsOn(const Entity& ped) {
    std::vector<SimPedPiece> pieces(32);
    pieces.resize(static_cast<size_t>(std::min(sim_pedPieces(ped, pieces.data(), 32), 32)));
    std::vector<uint32_t> items;
    for (const SimPedPiece& piece : pieces) items.push_back(piece.item);
    std::sort(items.begin(), items.end());
    return items;
}

// On the Clothing page: the ped in front, of that name, becomes the target, and its Outfits page opens.
void outfitsOfPedInFront(const std::string& name = "Officer") {
    session::choose("Select Nearest Ped");
    ASSERT_TRUE(waitForNotification("Clothing: now " + name));
    sim_runFrames(2);
    session::choose("Outfits");
}

void openOutfitsOfPedInFront(const std::string& name = "Officer") {
    session::openPage({"Spawner", "Ped Spawner"});
    session::choose("Clothing");
    outfitsOfPedInFront(name);
}

constexpr float kOfficerHeading = 2.0f;

// From an Outfits page: the ped in front goes, an officer in a beanie alone takes its place (turned
// another way), and slot 1 is chosen on his Outfits page; the officer.
Entity officerInItsPlaceWearsSlotOne(const Entity& before) {
    sim_removeEntity(before);
    const Entity officer = addAhead(kCop, {{kHats, kBeanie, 0, 0, 1}});
    sim_setEntityHeading(officer, kOfficerHeading);
    keypress::tap(kKeys, VK_BACK, 2);
    outfitsOfPedInFront();
    sim_clearTranscript();
    session::choose("Outfit 1");
    EXPECT_EQ(session::notified("Changing into outfit 1..."), 1);
    return officer;
}

// What the ped wears once it wears the items (sorted), or after 12 s.
std::vector<uint32_t> itemsOnceWorn(const Entity& ped, const std::vector<uint32_t>& items) {
    for (int frame = 0; frame < 12 * kFramesPerSecond && itemsOn(ped) != items; ++frame) sim_runFrames(1);
    return itemsOn(ped);
}

TEST(PedOutfits, AnNpcsOutfitIsSavedAndAnotherPedOfItsModelIsDressedInIt) {
    start("ped-outfits-save-wear");
    const Entity first = addAhead(kCop, {{kTops, kTee, 0, 0, 1}, {kHats, kCap, 0, 0, 1}});
    openOutfitsOfPedInFront();
    EXPECT_EQ(session::drawnValue("Outfit 1"), "empty");
    session::follow({"Save Current As...", "Outfit 1"});
    ASSERT_TRUE(waitForNotification("Saved outfit 1: Officer: 2 pieces, saved 1:1")) << [] {
        std::string all;
        for (const std::string& text : session::notifications()) all += text + "\n";
        return all;
    }();
    EXPECT_EQ(session::logCount("wardrobe: saved outfit 1: Officer (a_m_y_cop_01): look -1, 0 pieces, 0 look pieces "
                                "off, 0 that can't be saved; 1:1: 70A50001:7E570010 4A750002:0BAD0001"),
              1) << [] {
        std::string all;
        for (const std::string& line : session::logLines())
            if (line.find("saved outfit") != std::string::npos) all += line + "\n";
        return all;
    }();
    const std::string file = session::readFile(folder, kFile);
    EXPECT_EQ(file.rfind("# Quorvane saved outfits: ", 0), 0u) << file;
    EXPECT_NE(file.find("\nslot.1=a_m_y_cop_01|"), std::string::npos) << file;
    EXPECT_EQ(session::drawnValue("Outfit 1"), "Officer") << "the page was built again";

    const Entity second = officerInItsPlaceWearsSlotOne(first);
    ASSERT_GE(session::runUntilLogged("wardrobe: ", 0, 12 * kFramesPerSecond), 0);
    EXPECT_EQ(itemsOnceWorn(second, {kCap, kTee}), (std::vector<uint32_t>{kCap, kTee}));
    EXPECT_EQ(session::logCount("wardrobe: Officer, 1:1 (pass 1): off none; on 70A50001:7E570010 4A750002:0BAD0001"),
              1);
    const std::vector<uint64_t> applied = session::lastNativeArgs(kApplyItem);
    ASSERT_EQ(applied.size(), 5u);
    EXPECT_EQ(applied[0], second.w0);
    EXPECT_EQ(applied[1], second.w1);
    const uint32_t item = static_cast<uint32_t>(applied[2]);
    EXPECT_TRUE(item == kTee || item == kCap) << std::hex << item;
    EXPECT_EQ(applied[4], 1u);
    const auto toldOfficer = [] {
        for (const std::string& text : session::notifications())
            if (text.rfind("Officer", 0) == 0) return true;
        return false;
    };
    for (int frame = 0; frame < 12 * kFramesPerSecond && !toldOfficer(); ++frame) sim_runFrames(1);
    EXPECT_TRUE(toldOfficer()) << "the dressing tells how it went, naming the officer first";
    sim_unloadAllPlugins();
}

TEST(PedOutfits, AChosenPedIsSwappedWhereItStandsForAPedOfTheSlotsModelChosenInItsPlaceAndDressed) {
    start("ped-outfits-swap");
    // A ped the game makes of her model comes in a beanie of its own.
    const SimPedPiece ownBeanie{kHats, kBeanie, 0, 0, 1};
    sim_setModelPieces(kBeach, &ownBeanie, 1);
    const Entity beachgoer = addAhead(kBeach, {{kTops, kTee, 0, 0, 1}, {kHats, kCap, 0, 0, 1}});
    openOutfitsOfPedInFront("Beachgoer");
    session::follow({"Save Current As...", "Outfit 1"});
    ASSERT_TRUE(waitForNotification("Saved outfit 1: Beachgoer: 2 pieces, saved 1:1"));

    const Entity officer = officerInItsPlaceWearsSlotOne(beachgoer);
    const Vec3 spot = session::positionOf(officer);
    ASSERT_GE(session::runUntilLogged("wardrobe: swapped Officer for Beachgoer for outfit 1", 0, 12 * kFramesPerSecond), 0);
    EXPECT_FALSE(sim_entityExists(officer)) << "the officer is deleted";
    const std::vector<Entity> swapped = session::pedsOf({kBeach});
    ASSERT_EQ(swapped.size(), 1u);
    const Entity fresh = swapped[0];
    const Vec3 at = session::positionOf(fresh);
    EXPECT_NEAR(at.x, spot.x, 0.01f);
    EXPECT_NEAR(at.y, spot.y, 0.01f);
    EXPECT_NEAR(sim_entityHeading(fresh), kOfficerHeading, 0.01f);
    EXPECT_EQ(itemsOnceWorn(fresh, {kCap, kTee}), (std::vector<uint32_t>{kCap, kTee})) << "dressed in the saved outfit";

    // She is the Clothing target and the NPC Inspector's ped now.
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(session::drawnValue("Ped"), "Beachgoer");
    keypress::tap(kKeys, VK_BACK, 3);
    keypress::tap(kKeys, session::kMenuKey);
    sim_runFrames(30);
    session::openPage({"NPC Inspector"});
    EXPECT_EQ(session::drawnValue("Selected"), "Beachgoer");
    sim_unloadAllPlugins();
}

TEST(PedOutfits, AsAModelThePlayersOutfitsPageTakesHimBackToJasonInHisSavedOutfit) {
    start("ped-outfits-back-to-jason", "jason_2=7E570010\n");
    const Entity jason = sim_playerPed();
    session::openPage({"Player", "Model Changer", "Choose a Model", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("You are now Officer"));
    ASSERT_FALSE(sim_playerPed() == jason);
    keypress::tap(kKeys, VK_BACK, 4);
    keypress::tap(kKeys, session::kMenuKey);
    sim_runFrames(30);
    session::openPage({"Player", "Wardrobe", "Outfits"});
    EXPECT_EQ(session::drawnRows("Jason Outfit 1"), 0) << "no outfit 1 is saved";
    sim_clearTranscript();
    session::choose("Jason Outfit 2");
    ASSERT_TRUE(waitForNotification("Changing into outfit 2...", 20));
    EXPECT_TRUE(sim_playerPed() == jason) << "back to Jason before his outfit is asked for";
    sim_unloadAllPlugins();
}

TEST(PedOutfits, AnOutfitsFileThatCantBeReplacedRefusesASaveAndMoreSlots) {
    start("ped-outfits-held", "count.slots=15\n");
    addAhead(kCop, {{kTops, kTee, 0, 0, 1}});
    openOutfitsOfPedInFront();
    const std::wstring path = folder + L"\\" + kFile;
    const HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session::choose("Add More Slots");
    EXPECT_TRUE(waitForNotification("Couldn't write outfits.ini: still 15 outfit slots"));
    EXPECT_EQ(session::notified("20 outfit slots"), 0);
    session::follow({"Save Current As...", "Outfit 2"});
    EXPECT_TRUE(waitForNotification("Couldn't write outfits.ini: outfit 2 wasn't saved"));
    int saved = 0;
    for (const std::string& text : session::notifications()) saved += text.rfind("Saved outfit", 0) == 0;
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(session::drawnValue("Outfit 2"), "empty");
    CloseHandle(held);
    EXPECT_EQ(session::readFile(folder, kFile), "count.slots=15\n");
    sim_unloadAllPlugins();
}

}  // namespace
