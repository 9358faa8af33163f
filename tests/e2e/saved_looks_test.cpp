// Saved Character Looks in the real plug-in, driven with keys and rows found by their labels: Right on
// a look of the officer's Character Looks stars it into saved_character_looks.ini, the Model Changer's
// Saved Character Looks lists it and Right there spawns an officer in that look, and Remove Star takes
// it out again, back on the empty list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
// Made-up look keys and pieces: none of the game's data.
constexpr uint32_t kLooks[] = {0x1C0C0001, 0x1C0C0002};
constexpr uint32_t kTops = 0x70A50001;
constexpr char kHeader[] =
    "# Quorvane saved character looks (Model Changer > Saved Character Looks): <model key>.<look> = 1\n";
const wchar_t* const kFile = L"mods\\Quorvane\\saved_character_looks.ini";

const keypress::Keyboard kKeys = session::keyboard();

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

TEST(SavedLooks, ALookStarredInCharacterLooksIsSpawnedAndTakenOutAgain) {
    const std::wstring folder = session::prepare("saved-looks");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n");
    session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    sim_setModelLooks(kCop, 0xF11ED0D4, kLooks, 2);
    for (uint32_t look : kLooks) sim_addMetapedItem(look, 0, 3, 0);
    const SimPedPiece look0[] = {{kTops, 0x0BAD1001, 0, 0, 0}};
    const SimPedPiece look1[] = {{kTops, 0x0BAD1002, 0, 0, 0}};
    sim_setLookPieces(kLooks[0], look0, 1);
    sim_setLookPieces(kLooks[1], look1, 1);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);

    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Officer");
    ASSERT_TRUE(waitForNotification("Spawned Officer"));
    keypress::tap(kKeys, VK_BACK, 1);
    session::follow({"Clothing", "Character Looks"});
    ASSERT_TRUE(session::goToRow(kKeys, "Look 1"));
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(session::notified("Look 1 starred in Model Changer > Saved Character Looks"), 1);
    EXPECT_EQ(session::readFile(folder, kFile), std::string(kHeader) + "000000000C0FFEE1.1=1\n");
    EXPECT_EQ(session::drawnValue("Look 1"), "Starred");

    keypress::tap(kKeys, VK_BACK, 5);
    session::openPage({"Player", "Model Changer"});
    EXPECT_EQ(session::drawnValue("Saved Character Looks"), "1");
    session::choose("Saved Character Looks");
    EXPECT_EQ(session::drawnValue("Saved"), "1 / 150");
    const size_t officers = session::pedsOf({kCop}).size();
    ASSERT_TRUE(session::goToRow(kKeys, "Officer, Look 1"));
    keypress::tap(kKeys, VK_RIGHT);
    ASSERT_TRUE(waitForNotification("Officer is in look 1"));
    const std::vector<Entity> now = session::pedsOf({kCop});
    ASSERT_EQ(now.size(), officers + 1);
    EXPECT_EQ(sim_pedWornLook(now.back()), kLooks[1]);

    session::choose("Officer, Look 1");
    EXPECT_EQ(session::drawnValue("Look"), "Officer, Look 1");
    session::choose("Remove Star");
    EXPECT_EQ(session::notified("Look 1 taken out of Saved Character Looks"), 1);
    EXPECT_EQ(session::drawnValue("No Saved Looks"), "0 / 150") << "back on the list";
    EXPECT_EQ(session::readFile(folder, kFile), kHeader);
    sim_unloadAllPlugins();
}

}  // namespace
