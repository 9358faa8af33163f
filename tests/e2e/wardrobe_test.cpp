// The wardrobe underneath in the real plug-in: the Armour Vest row's second stage puts the Body
// Armor vest on the player as a model, as a worker job, logged and told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kMensVest = 0x63EEBFA8;
// The name hashes of the MetaPed categories basetops, basebottoms and armortorso.
constexpr uint32_t kBaseTops = 0x34596CE1, kBaseBottoms = 0x4E347DC1, kArmourTorso = 0xF8BB65BE;

TEST(Wardrobe, TheArmourVestGoesOnThePlayerAsAModelWhenTheProfileGivesNoArmour) {
    const std::wstring folder = session::prepare("wardrobe-vest");
    const Entity player = sim_playerPed();
    const uint32_t base[] = {kBaseTops, 0x7E57B101, kBaseBottoms, 0x7E57B102};
    sim_setPedComponents(player, base, 2);
    sim_addMetapedItem(kMensVest, kArmourTorso, 3, 0);
    sim_setMetapedItemGame(kMensVest, 20, 0, 10, 0);
    sim_setArmourFromProfile(0);
    SimVitals vitals{};
    sim_pedVitals(player, &vitals);
    vitals.capacity[1] = 0;
    sim_setPedVitals(player, &vitals);
    ASSERT_NE(session::start(folder), nullptr);
    session::openPage({"Player", "Health & Abilities"});
    session::choose("Armour Vest");
    ASSERT_GE(session::runUntilLogged("wardrobe: 63EEBFA8 on ", 0, 12 * kFramesPerSecond), 0);
    const std::vector<std::string> lines = session::logLines();
    std::string line;
    for (const std::string& l : lines)
        if (l.find("wardrobe: 63EEBFA8 on ") != std::string::npos) line = l;
    EXPECT_NE(line.find(": key 0001000063EEBFA8 FF0F0001 gender 0, loaded in 0."), std::string::npos) << line;
    EXPECT_NE(line.find("took off [], went into [armortorso], replaced [], look 2 -> 3 components, changed"),
              std::string::npos)
        << line;
    std::vector<uint32_t> pairs(16);
    ASSERT_EQ(sim_pedComponents(player, pairs.data(), 8), 3);
    EXPECT_EQ(pairs[5], kMensVest);
    int told = 0;
    for (const std::string& text : session::notifications()) told += text.find(": 63EEBFA8") != std::string::npos;
    EXPECT_EQ(told, 1);
    sim_unloadAllPlugins();
    sim_setArmourFromProfile(1);
}

}  // namespace
