// The loadout pages in the real plug-in, driven with keys: the carried weapons by kind, a loadout
// built place by place and saved under a typed name, read back after a restart, equipped over a gun
// the game removes by its carry class, renamed and deleted with a second press (a late one asks
// again), and a preset equipped from the Loadouts page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint32_t kKnownSize = 0x0B06D000;
constexpr uint64_t kRemoveOfType = 0xEA2BB98924C11E6CULL;
constexpr char kHeader[] =
    "# Quorvane loadouts: name|weapon hashes (hex), any order. Edit freely while the game is closed.\n";

// A few weapons of the built-in table, with carry classes of this test's own and no group the
// categories know: their kinds come from the classes alone.
constexpr uint32_t kKozlov = 0x5DD5E66D, kDuke = 0x298D4E30, kHillinger = 0xACBF3E81, kKlose = 0x5875B5DC,
                   kKnife = 0x4969611C;
struct TestWeapon {
    uint32_t hash;
    int carryClass;
};
const TestWeapon kWeapons[] = {{kKozlov, 3}, {kDuke, 3}, {kHillinger, 3}, {kKlose, 2}, {kKnife, 1}};

const keypress::Keyboard kKeys = session::keyboard();

std::wstring folder;

void loadGame() {
    sim_setGameVersion(kKnownBuild);
    sim_setGameImage(kKnownBuild, kKnownSize);
    sim_setScriptTaskOutcome(2, 5, 0);
    for (const TestWeapon& weapon : kWeapons)
        sim_addWeapon(weapon.hash, 1, 0, weapon.carryClass, weapon.hash ^ 0xA0000000u, 90);
    ASSERT_NE(session::start(folder), nullptr);
}

using session::choose;

// The one way to the Loadouts page.
void openLoadouts() { session::openPage({"Weapons", "Loadouts"}); }

using session::typeAndConfirm;

// The option a list row shows, drawn centred on the row's line; "" when the row isn't drawn.
std::string drawnOption(const std::string& label) {
    const SimDraw* row = nullptr;
    for (int i = 0; i < sim_drawCount() && !row; ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 0 && label == at->text) row = at;
    }
    for (int i = 0; row && i < sim_drawCount(); ++i) {
        const SimDraw* at = sim_draw(i);
        if (at->kind == SIM_DRAW_TEXT && at->align == 1 && std::fabs(at->y - row->y) < 0.01f) return at->text;
    }
    return "";
}

// Moves the place's choice right until it shows the weapon.
void pick(const char* place, const std::string& weapon) {
    ASSERT_TRUE(session::goToRow(kKeys, place));
    for (int tap = 0; tap < 8 && drawnOption(place) != weapon; ++tap) keypress::tap(kKeys, VK_RIGHT);
    ASSERT_EQ(drawnOption(place), weapon);
}

std::string loadoutsFile() { return session::readFile(folder, L"mods\\Quorvane\\loadouts.txt"); }

void runUntilNotified(const std::string& text) {
    for (int frame = 0; frame < 20 * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
}

TEST(Loadouts, ALoadoutIsBuiltSavedReadBackEquippedRenamedAndDeleted) {
    folder = session::prepare("loadouts-builder");
    loadGame();
    const Entity player = sim_playerPed();
    sim_giveWeaponNow(player, kKozlov);
    sim_giveWeaponNow(player, kKlose);

    openLoadouts();
    EXPECT_EQ(session::drawnValue("Long Guns"), "Kozlov KZ-59");
    EXPECT_EQ(session::drawnValue("Handguns"), "Klose K17");
    EXPECT_EQ(session::drawnValue("Melee"), "none");
    EXPECT_EQ(session::drawnValue("Assault"), "Preset");
    choose("Build a Loadout");
    // Started from what is carried.
    EXPECT_EQ(drawnOption("Long Gun 1"), "Kozlov KZ-59");
    EXPECT_EQ(drawnOption("Long Gun 2"), "Keep");
    EXPECT_EQ(drawnOption("Handgun 1"), "Klose K17");
    pick("Long Gun 2", "Duke 556");
    pick("Melee", "Combat Knife");
    choose("Save As Loadout...");
    typeAndConfirm("mine", 9);  // over the offered "Loadout 1"
    EXPECT_EQ(session::notified("Saved \"mine\""), 1);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "mine|5DD5E66D,298D4E30,5875B5DC,4969611C\n");

    // Clear Choices puts every place back to Keep, and saving nothing opens no text entry.
    choose("Clear Choices");
    EXPECT_EQ(drawnOption("Long Gun 1"), "Keep");
    choose("Save As Loadout...");
    EXPECT_EQ(session::notified("Pick at least one weapon first"), 1);

    sim_unloadAllPlugins();
    sim_resetGame();
    loadGame();
    const Entity again = sim_playerPed();
    sim_giveWeaponNow(again, kHillinger);
    sim_giveWeaponNow(again, kKozlov);
    openLoadouts();
    EXPECT_EQ(session::drawnValue("mine"), "Yours");
    choose("mine");
    // The row fits the names into its column.
    EXPECT_EQ(session::drawnValue("Weapons").rfind("Kozlov KZ-59, Duke 556, Klose", 0), 0u);
    choose("Equip");
    runUntilNotified("Loadout ready: mine");
    EXPECT_EQ(session::notified("Loadout ready: mine"), 1);
    for (const uint32_t hash : {kKozlov, kDuke, kKlose, kKnife}) EXPECT_TRUE(sim_pedCarriesWeapon(again, hash)) << hash;
    EXPECT_FALSE(sim_pedCarriesWeapon(again, kHillinger));
    EXPECT_TRUE(sim_pedHasStowedWeapon(again, kHillinger));
    EXPECT_EQ(sim_pedCurrentWeapon(again), kKozlov);
    EXPECT_EQ(sim_pedAmmo(again, kDuke ^ 0xA0000000u), 90);
    const std::vector<uint64_t> removal = session::lastNativeArgs(kRemoveOfType);
    ASSERT_EQ(removal.size(), 3u);
    EXPECT_EQ(removal[2], 3u) << "the long guns' carry class";
    EXPECT_GE(sim_findLog("[Quorvane] weapons: loadout \"mine\": ", 0), 0);

    choose("Rename...");
    typeAndConfirm("best", 4);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "best|5DD5E66D,298D4E30,5875B5DC,4969611C\n");
    // A second press after the 3 s asks again; one within them deletes.
    choose("Delete");
    EXPECT_EQ(session::notified("Press Delete again to confirm"), 1);
    sim_runFrames(4 * kFramesPerSecond);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Press Delete again to confirm"), 2);
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified("Deleted \"best\""), 1);
    EXPECT_EQ(loadoutsFile(), kHeader);
    EXPECT_TRUE(session::goToRow(kKeys, "Save What I Carry..."));
    sim_unloadAllPlugins();
}

TEST(Loadouts, WhatIsCarriedIsSavedAndAPresetEquipped) {
    folder = session::prepare("loadouts-presets");
    loadGame();
    const Entity player = sim_playerPed();
    sim_giveWeaponNow(player, kHillinger);
    sim_giveWeaponNow(player, kKnife);
    openLoadouts();
    choose("Save What I Carry...");
    typeAndConfirm("kit", 9);
    EXPECT_EQ(session::notified("Saved \"kit\""), 1);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "kit|ACBF3E81,4969611C\n");
    EXPECT_EQ(session::drawnValue("kit"), "Yours");

    choose("Assault");
    runUntilNotified("Loadout ready: Assault");
    EXPECT_EQ(session::notified("Loadout ready: Assault"), 1);
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kKozlov));
    EXPECT_TRUE(sim_pedCarriesWeapon(player, kDuke));
    EXPECT_FALSE(sim_pedCarriesWeapon(player, kHillinger));
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::drawnValue("Long Guns"), "Duke 556, Kozlov KZ-59");
    sim_unloadAllPlugins();
}

// Overwriting takes what is carried now (nothing carried saves nothing); Edit in Builder places the
// loadout's weapons, and Start From What I Carry places what is carried.
TEST(Loadouts, ASavedLoadoutIsOverwrittenAndEditedInTheBuilder) {
    folder = session::prepare("loadouts-overwrite");
    session::writeFile(folder, L"mods\\Quorvane\\loadouts.txt", std::string(kHeader) + "old|5DD5E66D\n");
    loadGame();
    const Entity player = sim_playerPed();
    openLoadouts();
    choose("old");
    choose("Overwrite With What I Carry");
    EXPECT_EQ(session::notified("You aren't carrying any weapons to save"), 1);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "old|5DD5E66D\n");
    sim_giveWeaponNow(player, kDuke);
    sim_giveWeaponNow(player, kKlose);
    choose("Overwrite With What I Carry");
    EXPECT_EQ(session::notified("Updated \"old\""), 1);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "old|298D4E30,5875B5DC\n");
    EXPECT_EQ(session::drawnValue("Weapons"), "Duke 556, Klose K17");

    sim_giveWeaponNow(player, kKozlov);
    choose("Edit in Builder");
    EXPECT_EQ(drawnOption("Long Gun 1"), "Duke 556");
    EXPECT_EQ(drawnOption("Long Gun 2"), "Keep");
    EXPECT_EQ(drawnOption("Handgun 1"), "Klose K17");
    choose("Start From What I Carry");
    EXPECT_EQ(drawnOption("Long Gun 1"), "Duke 556");
    EXPECT_EQ(drawnOption("Long Gun 2"), "Kozlov KZ-59");
    EXPECT_EQ(drawnOption("Handgun 1"), "Klose K17");
    sim_unloadAllPlugins();
}

// Read while another program held it, loadouts.txt looks empty: the page says it can't be read and no
// save replaces it. Opened again once it can be read, the page reads it, and a save keeps the
// comment and the line the reader skips where they stood.
TEST(Loadouts, AFileThatCantBeReadIsNeverReplacedAndItsHandEditedLinesSurvive) {
    folder = session::prepare("loadouts-unreadable");
    const std::string old = std::string(kHeader) + "# mine\nold|5DD5E66D\nno bar\n";
    session::writeFile(folder, L"mods\\Quorvane\\loadouts.txt", old);
    loadGame();
    sim_giveWeaponNow(sim_playerPed(), kKlose);
    const HANDLE held = CreateFileW((folder + L"mods\\Quorvane\\loadouts.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    openLoadouts();
    EXPECT_TRUE(session::goToRow(kKeys, "loadouts.txt can't be read"));
    choose("Save What I Carry...");
    typeAndConfirm("new", 9);
    EXPECT_EQ(session::notified("Couldn't save loadouts.txt: the file is there but can't be read, so it was left as it "
                                "is"),
              1);
    EXPECT_EQ(session::notified("Saved \"new\""), 0);
    EXPECT_EQ(session::notified("Couldn't save loadouts.txt"), 0);
    CloseHandle(held);
    EXPECT_EQ(loadoutsFile(), old);
    keypress::tap(kKeys, VK_BACK);
    choose("Loadouts");
    EXPECT_TRUE(session::goToRow(kKeys, "old"));
    EXPECT_EQ(session::drawnRows("loadouts.txt can't be read"), 0);
    EXPECT_EQ(session::logCount("loadouts: line 4 skipped: no bar between a name and its hashes"), 1);
    choose("Save What I Carry...");
    typeAndConfirm("new", 9);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "# mine\nold|5DD5E66D\nno bar\nnew|5875B5DC\n");
    sim_unloadAllPlugins();
}

// The writer replaces the file whole or not at all: while another program holds it, the old file
// stays, the new loadout is kept in the list and no "Saved" is told.
TEST(Loadouts, AFileThatCantBeWrittenKeepsTheOldFileAndTheListInMemory) {
    folder = session::prepare("loadouts-held");
    const std::string old = std::string(kHeader) + "old|5DD5E66D\n";
    session::writeFile(folder, L"mods\\Quorvane\\loadouts.txt", old);
    loadGame();
    sim_giveWeaponNow(sim_playerPed(), kKlose);
    const HANDLE held = CreateFileW((folder + L"mods\\Quorvane\\loadouts.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    openLoadouts();
    EXPECT_EQ(session::drawnValue("old"), "Yours");
    choose("Save What I Carry...");
    typeAndConfirm("new", 9);
    EXPECT_EQ(session::notified("Couldn't save loadouts.txt"), 1);
    EXPECT_EQ(session::notified("Saved \"new\""), 0);
    EXPECT_TRUE(session::goToRow(kKeys, "new"));
    EXPECT_EQ(session::drawnValue("new"), "Yours");
    CloseHandle(held);
    EXPECT_EQ(loadoutsFile(), old);
    keypress::tap(kKeys, VK_RETURN);
    choose("Rename...");
    typeAndConfirm("kept", 3);
    EXPECT_EQ(loadoutsFile(), std::string(kHeader) + "old|5DD5E66D\nkept|5875B5DC\n");
    sim_unloadAllPlugins();
}

}  // namespace
