// The Saved NPCs pages in the real plug-in, driven with keys and rows found by their labels: the
// person the player faces saved into the first slot with their model and pieces, found again after
// a restart, spawned and become, and the story character brought back with Restore Original
// Character; Add More Slots gone at 200; a saved_npcs.ini held open where it can be read, not
// replaced, refusing a save and a delete with the slots shown still those of the file, and a delete
// that goes through taking the page back to the list.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
// The key of the name a_m_y_cop_01, as the game and saved_npcs.ini give it.
constexpr ModelKey kCop = 0x762EFBF9A9A19573ULL;
constexpr uint64_t kIsHuman = 0x566D8862467FF9E2ULL;
constexpr uint64_t kIsDead = 0x7736AFC7CCE82124ULL;
constexpr uint32_t kTee = 0x7E570010;
constexpr uint32_t kCap = 0x0BAD0001;
// Made-up category keys: what is saved 1:1 is whatever the ped wears.
constexpr uint32_t kTops = 0x70A50001;
constexpr uint32_t kHats = 0x4A750002;
// The test's own catalog: a made-up entry, none of the game's data.
constexpr char kCatalog[] = "# the Saved NPCs test's catalog\nPolice|a_m_y_cop_01|0x762EFBF9A9A19573|name=Officer\n";
constexpr char kHeader[] =
    "# Quorvane saved NPCs (Model Changer > Saved NPCs): npc.N = model|outfit, the outfit written as in outfits.ini\n";
const wchar_t* const kFile = L"mods\\Quorvane\\saved_npcs.ini";

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;
Entity jason;

bool waitFor(bool (*done)(), int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && !done(); ++frame) sim_runFrames(1);
    return done();
}

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

// A ped of the catalog's model that many metres in front of the player, wearing a tee and a cap.
Entity addOfficerAhead(float metres) {
    const Entity ped = session::addPedAhead(kCop, metres);
    const SimPedPiece pieces[] = {{kTops, kTee, 0, 0, 1}, {kHats, kCap, 0, 0, 0}};
    sim_setPedPieces(ped, pieces, 2);
    return ped;
}

// The player is Jason in his own ped, the catalog the test's, its model in the game; saved_npcs.ini
// holds the text when there is one.
void start(const char* name, const std::string& file = "") {
    folder = session::prepare(name, "");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    if (!file.empty()) session::writeFile(folder, kFile, file);
    jason = session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}


std::string savedFile() { return session::readFile(folder, kFile); }

TEST(SavedNpcs, TheFacedNpcIsSavedFoundAfterARestartSpawnedAndBecome) {
    start("saved-npcs-save");
    const Entity officer = addOfficerAhead(4);
    session::openPage({"Player", "Model Changer"});
    EXPECT_EQ(session::drawnValue("Saved NPCs"), "0 / 20");
    session::choose("Saved NPCs");
    EXPECT_EQ(session::drawnValue("No Saved NPCs"), "0 / 20");
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitFor([] { return !session::notifications().empty() &&
                                    session::notifications().back().rfind("Saved NPC 1: ", 0) == 0; }));
    EXPECT_EQ(session::notifications().back(), "Saved NPC 1: Officer with 2 pieces");
    EXPECT_EQ(session::lastNativeArgs(kIsHuman), (std::vector<uint64_t>{officer.w0, officer.w1}));
    EXPECT_EQ(session::lastNativeArgs(kIsDead), (std::vector<uint64_t>{officer.w0, officer.w1, 1}));
    const std::string file = savedFile();
    const size_t line = file.find("\nnpc.1=a_m_y_cop_01|");
    ASSERT_NE(line, std::string::npos) << file;
    const std::string saved = file.substr(line + 1, file.find('\n', line + 1) - line - 1);
    EXPECT_NE(saved.find("7E570010"), std::string::npos) << saved;
    EXPECT_NE(saved.find("0BAD0001"), std::string::npos) << saved;
    EXPECT_EQ(file.rfind(kHeader, 0), 0u) << file;
    EXPECT_EQ(session::logCount("saved npc 1: 1:1: 70A50001:7E570010 4A750002:0BAD0001"), 1);
    EXPECT_EQ(session::logCount("saved npc 1: Officer (a_m_y_cop_01): look -1, 0 pieces, 0 look pieces off, 0 that "
                                "can't be saved"),
              1);
    // The page was built again with the new slot.
    EXPECT_EQ(session::drawnValue("Officer"), "Slot 1");
    EXPECT_EQ(session::drawnValue("Slots Used"), "1 / 20");

    keypress::tap(kKeys, VK_BACK, 3);
    keypress::tap(kKeys, session::kMenuKey);
    ASSERT_EQ(sim_unloadAllPlugins(), 1);
    sim_clearTranscript();
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    session::openPage({"Player", "Model Changer"});
    EXPECT_EQ(session::drawnValue("Saved NPCs"), "1 / 20");
    session::follow({"Saved NPCs", "Officer"});
    EXPECT_EQ(session::drawnValue("Who"), "Officer");
    const std::vector<Entity> before = session::pedsOf({kCop});
    session::choose("Spawn Them");
    ASSERT_TRUE(waitForNotification("Spawned Officer"));
    EXPECT_EQ(session::logCount("ped spawn \"Officer\": key 0x762EFBF9A9A19573 loaded 1 ped 1"), 1);
    EXPECT_EQ(session::pedsOf({kCop}).size(), before.size() + 1);

    session::choose("Become Them");
    ASSERT_TRUE(waitFor([] { return sim_entityModel(sim_playerPed()) == kCop; }));
    EXPECT_FALSE(sim_playerPed() == jason);
    EXPECT_GE(session::runUntilLogged("wardrobe: became Officer for saved NPC 1", 0, 5 * kFramesPerSecond), 0);
    EXPECT_GE(session::logCount("model change: now 0x762EFBF9A9A19573"), 1);
    keypress::tap(kKeys, VK_BACK, 2);
    session::choose("Restore Original Character");
    ASSERT_TRUE(waitForNotification("You're yourself again"));
    EXPECT_TRUE(sim_playerPed() == jason);

    sim_unloadAllPlugins();
}

TEST(SavedNpcs, AddMoreSlotsStopsAt200) {
    start("saved-npcs-more", std::string(kHeader) + "count=190\nnpc.1=a_m_y_cop_01|\n");
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    EXPECT_EQ(session::drawnValue("Slots Used"), "1 / 190");
    session::choose("Add More Slots");
    EXPECT_EQ(session::notified("200 Saved NPC slots"), 1);
    EXPECT_NE(savedFile().find("count=200\n"), std::string::npos) << savedFile();
    EXPECT_EQ(session::drawnValue("Slots Used"), "1 / 200");
    EXPECT_EQ(session::drawnRows("Add More Slots"), 0) << "no more past 200";
    sim_unloadAllPlugins();
}

TEST(SavedNpcs, AFileThatCantBeWrittenRefusesTheSaveAndTheDeleteAndTheSlotsStayTheFiles) {
    const std::string kept = std::string(kHeader) + "npc.1=a_m_y_cop_01|\n";
    start("saved-npcs-unwritable", kept);
    addOfficerAhead(3);
    // Held open by another program that lets it be read, not replaced.
    const std::wstring path = folder + L"\\" + kFile;
    const HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitForNotification("Couldn't write saved_npcs.ini"));
    EXPECT_EQ(savedFile(), kept);
    EXPECT_EQ(session::drawnValue("Officer"), "Slot 1");
    EXPECT_EQ(session::drawnRows("Officer"), 1);
    EXPECT_EQ(session::drawnValue("Slots Used"), "1 / 20");

    session::choose("Officer");
    session::choose("Delete");
    EXPECT_EQ(session::notified("Couldn't write saved_npcs.ini"), 2);
    EXPECT_EQ(savedFile(), kept);
    EXPECT_EQ(session::drawnValue("Who"), "Officer") << "the page stays";

    CloseHandle(held);
    session::choose("Delete");
    EXPECT_EQ(session::notified("Deleted saved NPC 1 (Officer)"), 1);
    EXPECT_EQ(savedFile(), std::string(kHeader) + "npc.1=\n");
    EXPECT_EQ(session::drawnValue("No Saved NPCs"), "0 / 20") << "back on the list";
    sim_unloadAllPlugins();
}

}  // namespace
