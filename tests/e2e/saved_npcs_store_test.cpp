// saved_npcs.ini and becoming a Saved NPC in the real plug-in, driven with keys and rows found by
// their labels: Become Them changes the model and dresses it in the slot's outfit, whose look a model
// without looks refuses, or becomes the model alone for a slot without a look of its own; Add More Slots on a
// file that can't be replaced says so and keeps the count the file holds; a save into a file that is
// there but can't be read leaves it as it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
// The key of the name a_m_y_cop_01, as the game and saved_npcs.ini give it.
constexpr ModelKey kCop = 0x762EFBF9A9A19573ULL;
// The test's own catalog: a made-up entry, none of the game's data.
constexpr char kCatalog[] = "# the Saved NPCs store test's catalog\nPolice|a_m_y_cop_01|0x762EFBF9A9A19573|name=Officer\n";
constexpr char kHeader[] =
    "# Quorvane saved NPCs (Model Changer > Saved NPCs): npc.N = model|outfit, the outfit written as in outfits.ini\n";
const wchar_t* const kFile = L"mods\\Quorvane\\saved_npcs.ini";

std::wstring folder;

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

// The player is Jason in his own ped, the catalog the test's, its model in the game, saved_npcs.ini
// the text given.
void start(const char* name, const std::string& file) {
    folder = session::prepare(name, "");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    session::writeFile(folder, kFile, file);
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}

std::string savedFile() { return session::readFile(folder, kFile); }

std::wstring filePath() { return folder + L"\\" + kFile; }

TEST(SavedNpcsStore, BecomingASavedNpcChangesTheModel) {
    start("saved-npcs-become", std::string(kHeader) + "npc.1=a_m_y_cop_01|look:2,-0BAD0001\nnpc.2=a_m_y_cop_01|?0BAD0002\n");
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    session::choose("Officer, look 2");
    session::choose("Become Them");
    // The officer's model has no looks of its own in this game: its look 2 is refused, nothing else tried.
    ASSERT_GE(session::runUntilLogged("wardrobe: dressing Officer in saved NPC 1: its look 2: ", 0,
                                      10 * kFramesPerSecond),
              0);
    sim_runFrames(2);
    EXPECT_EQ(session::notifications().back().rfind("Officer: look 2 didn't go on: ", 0), 0u)
        << session::notifications().back();
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    EXPECT_EQ(session::logCount("wardrobe: became Officer for saved NPC 1"), 1);

    // A slot of pieces that can't be saved alone: the player is that model already.
    keypress::tap(session::keyboard(), VK_BACK);
    session::choose("Officer");
    session::choose("Become Them");
    ASSERT_TRUE(waitForNotification(
        "You're already Officer, and this slot has no look of its own: save it again (Right) to keep its look"));
    EXPECT_EQ(session::notified("You are now Officer"), 0);
    sim_unloadAllPlugins();
}

TEST(SavedNpcsStore, MoreSlotsThatTheFileDidntTakeAreNotShown) {
    const std::string kept = std::string(kHeader) + "npc.1=a_m_y_cop_01|\ncount=20\n";
    start("saved-npcs-slots-unwritable", kept);
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    // Held open by another program that lets it be read, not replaced.
    const HANDLE held = CreateFileW(filePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session::choose("Add More Slots");
    CloseHandle(held);
    EXPECT_EQ(session::notified("Couldn't write saved_npcs.ini: still 20 Saved NPC slots"), 1);
    EXPECT_EQ(session::notified("30 Saved NPC slots"), 0);
    EXPECT_EQ(savedFile(), kept);
    EXPECT_EQ(session::drawnValue("Slots Used"), "1 / 20");

    session::choose("Add More Slots");
    EXPECT_EQ(session::notified("30 Saved NPC slots"), 1);
    EXPECT_EQ(session::drawnValue("Slots Used"), "1 / 30");
    EXPECT_EQ(savedFile(), std::string(kHeader) + "npc.1=a_m_y_cop_01|\ncount=30\n");
    sim_unloadAllPlugins();
}

TEST(SavedNpcsStore, ASaveIntoAFileThatCantBeReadLeavesItAsItWas) {
    const std::string kept = std::string(kHeader) + "# my people\nnpc.1=a_m_y_cop_01|look:1\ncount=40\n";
    start("saved-npcs-unreadable", kept);
    Vec3 at{};
    sim_entityPosition(sim_playerPed(), &at);
    const float heading = sim_entityHeading(sim_playerPed());
    at.x -= 3 * std::sin(heading);
    at.y += 3 * std::cos(heading);
    const Entity ped = sim_addEntity(SIM_PED, kCop, &at, 0);
    // Held open by a program that shares it with nobody: it can't be read, yet could be replaced.
    const HANDLE held = CreateFileW(filePath().c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    session::openPage({"Player", "Model Changer", "Saved NPCs"});
    session::choose("Save Person You're Facing");
    ASSERT_TRUE(waitForNotification(
        "Couldn't save saved_npcs.ini: the file is there but can't be read, so it was left as it is"));
    ASSERT_TRUE(waitForNotification("Couldn't write saved_npcs.ini"));
    CloseHandle(held);
    EXPECT_EQ(savedFile(), kept);
    sim_removeEntity(ped);
    sim_unloadAllPlugins();
}

}  // namespace
