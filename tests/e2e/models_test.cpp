// The real plug-in reads the model catalogs of its data folder at start-up and checks them against
// the game frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "sim.h"
#include "support/session.h"

namespace {

// The two models the check calibrates on, one for each catalog. Neither needs a line in the files
// written below.
constexpr ModelKey kBuffalo = 0x4A107770FE63D53AULL;
constexpr ModelKey kPlayerStory = 0x6B13B6B43F959856ULL;

TEST(Catalogs, StartUpReadsTheDataFolderFilesAndTheFrameChecksThem) {
    const std::wstring folder = session::prepare("catalogs");
    // Three models under Super and Sports: the # line isn't counted, and the two Sports lines
    // share one category. CRLF line ends here, bare LF in peds.txt.
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt",
                       "# my vehicles\r\nSuper|emerus\r\nSports|banshee\r\nSports|tailgater\r\n");
    // The slashed path counts as one category, not three, so with Gangs the total is 2.
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt",
                       "Gangs|g_m_m_guardia_00\nAnimals/Birds/Sky|a_c_parrot_01||name=Parrot\n");
    // Added before the start, since both "calibrated" lines are expected as soon as it returns.
    sim_addModel(kBuffalo, SIM_VEHICLE, 0, 0);
    sim_addModel(kPlayerStory, SIM_PED, 0, 0);
    ASSERT_NE(session::start(folder), nullptr);
    EXPECT_EQ(session::logCount("\\mods\\Quorvane\\vehicles.txt: 3 models in 2 categories"), 1);
    EXPECT_EQ(session::logCount("\\mods\\Quorvane\\peds.txt: 2 models in 2 categories"), 1);
    EXPECT_EQ(session::logCount("missing or empty"), 0);
    EXPECT_EQ(session::logCount("[Quorvane] model check calibrated for vehicles"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] model check calibrated for peds"), 1);
}

TEST(Catalogs, WithoutFilesTheBuiltInListsAreUsed) {
    const std::wstring folder = session::prepare("catalogs-builtin");
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    // Frames in which the check could log a calibration, so the zero below means something.
    sim_runFrames(2);
    // The text stops at the bracket, leaving the built-in list's size free to change.
    EXPECT_EQ(session::logCount("\\mods\\Quorvane\\vehicles.txt missing or empty: using the built-in list ("), 1);
    EXPECT_EQ(session::logCount("\\mods\\Quorvane\\peds.txt missing or empty: using the built-in list ("), 1);
    // The game's model list isn't ready until its calibration models answer.
    EXPECT_EQ(session::logCount("model check calibrated"), 0);
}

}  // namespace
