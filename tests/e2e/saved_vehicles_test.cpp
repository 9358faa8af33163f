// Saved Vehicles in the real plug-in, driven with keys: a modded car spawned as a version is saved
// under a typed name, comes back after a restart as a fresh car with the same preset, slot items,
// loose parts and (edited) dirt, and a slot is renamed, refused a rename whose write fails, and deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/mod_items.h"
#include "support/session.h"

namespace {

constexpr DWORD kMenuKey = VK_F7;  // the menu's automatic key under this executable's layer
constexpr int kFramesPerSecond = 60;
constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint32_t kKnownSize = 0x0B06D000;
constexpr ModelKey kDominator = 0x01A1AE9AB2380F78ULL;
constexpr uint32_t kPolicePreset = 0x00001111;
// The tests' own kit, slots and parts.
constexpr uint32_t kKit = 0x4B170001;
constexpr uint32_t kSpoilerSlot = 0x00C0FFEE, kBumperSlot = 0x00B0B0B0, kLightbarSlot = 0x00D0D0D0;
constexpr uint32_t kSpoilerB = 0x1A000002, kBumperA = 0x1A000003, kLightbar = 0x1A000005, kDecal = 0x1A000009;
constexpr char kCatalog[] =
    "Muscle|dominator\n"
    "Muscle|dominator|0x01A1AE9AB2380F78|name=Dominator Police;preset=0x00001111\n";
constexpr char kSavedFile[] = "mods\\Quorvane\\vehicles_saved.ini";
constexpr char kHeader[] =
    "# Quorvane saved vehicles (Vehicle > Saved Vehicles): slot.N = name|model|key|kit|preset|dirt|slot:part,...|"
    "part,...\n"
    "# Hashes in hex. An empty slot is slot:0. count = how many slots the page shows (10 to 200).\n";

const keypress::Keyboard kKeys{nullptr, sim_runFrames, 0, 2};

std::wstring folder;

std::wstring savedFile() { return std::wstring(kSavedFile, kSavedFile + sizeof kSavedFile - 1); }

void loadGame() {
    sim_setGameVersion(kKnownBuild);
    sim_setGameImage(kKnownBuild, kKnownSize);
    const SimModItem catalog[] = {mod_items::part(kSpoilerB, kSpoilerSlot), mod_items::part(kBumperA, kBumperSlot),
                                  mod_items::part(kLightbar, kLightbarSlot), mod_items::part(kDecal, 0x00E0E0E0)};
    sim_setModCatalog(catalog, 4);
    sim_definePreset(kPolicePreset, kKit, &kLightbar, 1, 0);
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(30);
}

void start(const char* name) {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", kCatalog);
    sim_addModel(kDominator, SIM_VEHICLE, 0, 3);
    loadGame();
}

void choose(const char* label) { session::choose(kKeys, label); }

// The one way to the Saved Vehicles page: the menu opened, the Vehicle page, its link chosen.
void openSavedVehicles() {
    keypress::tap(kKeys, kMenuKey);
    choose("Vehicle");
    choose("Saved Vehicles");
}

void closeMenu() { keypress::tap(kKeys, kMenuKey); }

// Types into the text entry over `erase` characters of the offered text: letters, upper case with Shift.
void typeAndConfirm(const std::string& text, int erase) {
    keypress::tap(kKeys, VK_BACK, erase);
    for (const char c : text) {
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        if (upper) sim_keyDown(VK_SHIFT);
        keypress::tap(kKeys, static_cast<DWORD>(std::toupper(static_cast<unsigned char>(c))));
        if (upper) sim_keyUp(VK_SHIFT);
    }
    keypress::tap(kKeys, VK_RETURN);
}

bool framesUntil(const std::function<bool()>& done, int frames) {
    for (int frame = 0; frame < frames && !done(); ++frame) sim_runFrames(1);
    return done();
}

std::vector<uint32_t> fitted(const Entity& car) {
    std::vector<uint32_t> items(32);
    items.resize(static_cast<size_t>(std::min(sim_vehicleFitted(car, items.data(), 32), 32)));
    std::sort(items.begin(), items.end());
    return items;
}

Entity playerVehicle() { return sim_pedVehicle(sim_playerPed()); }

void expectOnlyKnownNatives() {
    EXPECT_EQ(sim_unknownNativeCount(), 0) << std::hex << sim_unknownNative(0);
    EXPECT_EQ(sim_miscalledNativeCount(), 0) << std::hex << sim_miscalledNative(0);
}

TEST(SavedVehicles, AModdedCarIsSavedAndAfterARestartSpawnedBackOneToOne) {
    start("saved-vehicles-back");
    // The police version from the Spawner, then modded beyond it.
    keypress::tap(kKeys, kMenuKey);
    choose("Spawner");
    choose("Vehicle Spawner");
    choose("Muscle");
    choose("Dominator Police");
    ASSERT_TRUE(framesUntil([] { return session::notified("Spawned Dominator Police") > 0; }, 10 * kFramesPerSecond));
    keypress::tap(kKeys, VK_BACK, 3);  // back to the Main Menu
    closeMenu();
    const Entity original = playerVehicle();
    const uint32_t slots[] = {kSpoilerSlot, kBumperSlot, kLightbarSlot};
    sim_setVehicleKit(original, kKit, slots, 3);
    const uint32_t parts[] = {kLightbar, kSpoilerB, kBumperA, kDecal};
    sim_setVehicleFitted(original, parts, 4);

    openSavedVehicles();
    EXPECT_TRUE(session::goToRow(kKeys, "No Saved Vehicles"));
    choose("Save Current Vehicle");
    typeAndConfirm("Mine", 9);  // over the offered "Dominator"
    EXPECT_EQ(session::notified("Saved Mine in slot 1: 4 parts, 1:1"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] saved vehicles: Dominator (dominator): kit 4B170001, preset 00001111, 3 "
                                "slots (the game's list), 4 parts, dirt -1.00"),
              1);
    std::string file = session::readFile(folder, savedFile());
    const std::string line =
        "slot.1=Mine|dominator|01A1AE9AB2380F78|4B170001|00001111|-1.00|C0FFEE:1A000002,B0B0B0:1A000003,D0D0D0:"
        "1A000005|1A000005,1A000002,1A000003,1A000009\n";
    EXPECT_EQ(file, kHeader + line + "count=10\n");
    closeMenu();

    // Restarted with the line's dirt edited by hand.
    ASSERT_EQ(sim_unloadAllPlugins(), 1);
    file.replace(file.find("|-1.00|"), 7, "|0.50|");
    session::writeFile(folder, savedFile(), file);
    sim_clearTranscript();
    loadGame();
    openSavedVehicles();
    choose("1. Mine");
    ASSERT_TRUE(framesUntil([] { return session::logCount("[Quorvane] saved vehicles: Mine back: preset 00000000 (kit "
                                                          "was 4B170001, saved 4B170001), 3 slots, 1 loose parts "
                                                          "added") > 0; },
                            10 * kFramesPerSecond));
    ASSERT_TRUE(framesUntil([] { return session::notified("Mine: 2 of 2 parts on") > 0; }, 2 * kFramesPerSecond));
    const Entity copy = playerVehicle();
    ASSERT_NE(session::handleText(copy), session::handleText(original));
    EXPECT_EQ(sim_entityModel(copy), kDominator);
    EXPECT_EQ(sim_vehicleAppliedPreset(copy), kPolicePreset);
    EXPECT_EQ(fitted(copy), fitted(original));
    float dirt = -1;
    ASSERT_EQ(sim_vehicleDirt(copy, &dirt), 1);
    EXPECT_FLOAT_EQ(dirt, 0.5f);

    // Right on the slot puts it on the car the player is in, stripped meanwhile.
    const uint32_t stripped[] = {kLightbar};
    sim_setVehicleFitted(copy, stripped, 1);
    ASSERT_TRUE(session::goToRow(kKeys, "1. Mine"));
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_TRUE(framesUntil([&] { return fitted(copy) == fitted(original); }, 10 * kFramesPerSecond));
    EXPECT_EQ(playerVehicle(), copy) << "put on this vehicle, not a new one";

    // Save Current As... into a slot picked on its page, under a typed name.
    choose("Save Current As...");
    choose("2. (empty)");
    typeAndConfirm("Twin", 9);  // over the offered "Dominator"
    EXPECT_EQ(session::notified("Saved Twin in slot 2: 4 parts, 1:1"), 1);
    EXPECT_NE(session::readFile(folder, savedFile()).find("\nslot.2=Twin|dominator|01A1AE9AB2380F78|"), std::string::npos)
        << session::readFile(folder, savedFile());

    // Add More Slots shows its ten more at once.
    choose("Add More Slots");
    EXPECT_EQ(session::notified("20 Saved Vehicle slots"), 1);
    EXPECT_EQ(session::drawnValue("Slots Used"), "2 / 20");
    expectOnlyKnownNatives();
    sim_unloadAllPlugins();
}

TEST(SavedVehicles, ASlotIsRenamedRefusedARenameItCantWriteAndDeleted) {
    folder = session::prepare("saved-vehicles-rename");
    const std::string line = "slot.1=Mine|dominator|01A1AE9AB2380F78|4B170001|00001111|-1.00|C0FFEE:1A000002|1A000002\n";
    session::writeFile(folder, savedFile(), std::string(kHeader) + line + "count=10\n");
    sim_addModel(kDominator, SIM_VEHICLE, 0, 3);
    loadGame();
    openSavedVehicles();
    choose("Rename a Slot...");
    choose("1. Mine");
    typeAndConfirm("Best", 4);
    std::string renamed = line;
    renamed.replace(7, 4, "Best");
    EXPECT_EQ(session::readFile(folder, savedFile()), kHeader + renamed + "count=10\n");

    // Held open elsewhere without leave to replace it.
    const std::wstring path = folder + L"\\" + savedFile();
    const HANDLE held =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    choose("1. Best");
    typeAndConfirm("Other", 4);
    CloseHandle(held);
    EXPECT_EQ(session::notified("Couldn't write vehicles_saved.ini"), 1);
    EXPECT_EQ(session::readFile(folder, savedFile()), kHeader + renamed + "count=10\n");
    EXPECT_TRUE(session::goToRow(kKeys, "1. Best"));

    keypress::tap(kKeys, VK_BACK);
    choose("Delete a Slot...");
    choose("1. Best");
    EXPECT_EQ(session::notified("Deleted Best from slot 1"), 1);
    EXPECT_EQ(session::readFile(folder, savedFile()), std::string(kHeader) + "slot.1=\ncount=10\n");
    EXPECT_TRUE(session::goToRow(kKeys, "No Saved Vehicles"));
    keypress::tap(kKeys, VK_BACK);
    EXPECT_TRUE(session::goToRow(kKeys, "No Saved Vehicles"));
    ASSERT_TRUE(session::goToRow(kKeys, "Slots Used"));
    EXPECT_EQ(session::drawnValue("Slots Used"), "0 / 10");
    expectOnlyKnownNatives();
    sim_unloadAllPlugins();
}

}  // namespace
