// Saved Vehicles in the real plug-in, driven with keys: a modded car spawned as a version is saved
// under a typed name, comes back after a restart as a fresh car with the same preset, slot items,
// loose parts and (edited) dirt, and a slot is renamed, refused a rename whose write fails, and deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/mod_items.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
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

const keypress::Keyboard kKeys = session::keyboard();
using session::typeAndConfirm;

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

using session::choose;

// The one way to the Saved Vehicles page: the menu opened, the Vehicle page, its link chosen.
void openSavedVehicles() { session::openPage({"Vehicle", "Saved Vehicles"}); }

void closeMenu() { keypress::tap(kKeys, kMenuKey); }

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
    sim_unloadAllPlugins();
}

// What the save says is what the game gave: a stock car on the known build has no parts, and only
// where the parts can't be read is the model all that is kept.
TEST(SavedVehicles, AStockCarIsSavedWithNoPartsAndOnlyAnUnreadableOneWithTheModelAlone) {
    const struct Case {
        const char* name;
        uint32_t build;
        const char* told;
    } cases[] = {
        {"saved-vehicles-stock", kKnownBuild, "Saved Dominator in slot 1: 0 parts, 1:1"},
        {"saved-vehicles-other-build", 0x12345678,
         "Saved Dominator in slot 1 (its parts can't be read on this game build: only the model is saved)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder = session::prepare(c.name);
        session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", kCatalog);
        sim_addModel(kDominator, SIM_VEHICLE, 0, 3);
        sim_setGameVersion(c.build);
        sim_setGameImage(c.build, kKnownSize);
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_runFrames(30);
        sim_setPedInVehicle(sim_playerPed(), session::addVehicleBesidePlayer(kDominator), -1);
        openSavedVehicles();
        choose("Save Current Vehicle");
        keypress::tap(kKeys, VK_RETURN);  // the offered name
        EXPECT_EQ(session::notified(c.told), 1);
        sim_unloadAllPlugins();
    }
}

// A slot whose line names no vehicle is shown and refused as one that can't be read, never as a car
// without parts or an empty slot.
TEST(SavedVehicles, ASlotThatCantBeReadIsListedAndRefusedAsSuch) {
    folder = session::prepare("saved-vehicles-unreadable");
    session::writeFile(folder, savedFile(), std::string(kHeader) + "slot.1=abc\ncount=10\n");
    sim_addModel(kDominator, SIM_VEHICLE, 0, 3);
    loadGame();
    openSavedVehicles();
    ASSERT_TRUE(session::goToRow(kKeys, "1. (can't be read)"));
    EXPECT_NE(session::drawnText().find("This slot's line in Quorvane\\vehicles_saved.ini names no vehicle: mend it "
                                        "there, or save over it with Save Current As..."),
              std::string::npos)
        << session::drawnText();
    EXPECT_EQ(session::drawnRows("No Saved Vehicles"), 0);
    const char* refused = "Slot 1 can't be read: mend its line in Quorvane\\vehicles_saved.ini or save over it";
    keypress::tap(kKeys, VK_RETURN);
    EXPECT_EQ(session::notified(refused), 1);
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(session::notified(refused), 2);
    EXPECT_EQ(session::notified("Slot 1 is empty"), 0);
    choose("Save Current As...");
    EXPECT_TRUE(session::goToRow(kKeys, "1. (can't be read)"));
    EXPECT_EQ(session::readFile(folder, savedFile()), std::string(kHeader) + "slot.1=abc\ncount=10\n");
    sim_unloadAllPlugins();
}

// The game takes the fresh car away while its parts are being put back: the spawn says so, and
// neither "Spawned" nor a count of parts claims it is there.
TEST(SavedVehicles, ASpawnWhoseCarTheGameTakesAwayAtOnceSaysSo) {
    folder = session::prepare("saved-vehicles-taken-away");
    const std::string line = "slot.1=Mine|dominator|01A1AE9AB2380F78|4B170001|00000000|-1.00|C0FFEE:1A000002|1A000002\n";
    session::writeFile(folder, savedFile(), std::string(kHeader) + line + "count=10\n");
    sim_addModel(kDominator, SIM_VEHICLE, 0, 3);
    loadGame();
    const Entity before = playerVehicle();
    openSavedVehicles();
    choose("1. Mine");
    // The fresh car is the one the spawn asks about while it settles.
    constexpr uint64_t kExists = 0xD1F0E9882BD42914ULL;
    Entity fresh{};
    ASSERT_TRUE(framesUntil(
        [&fresh] {
            const std::vector<uint64_t> words = session::lastNativeArgs(kExists);
            if (words.size() != 2) return false;
            const Entity asked{words[0], words[1]};
            if (sim_entityModel(asked) != kDominator) return false;
            fresh = asked;
            return true;
        },
        10 * kFramesPerSecond));
    ASSERT_EQ(sim_removeEntity(fresh), 1);
    ASSERT_TRUE(framesUntil([] { return session::notified("Mine was spawned, but the game took it away at once") > 0; },
                            2 * kFramesPerSecond));
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("Spawned Mine"), 0);
    for (const std::string& text : session::notifications()) EXPECT_EQ(text.find("parts on"), std::string::npos) << text;
    EXPECT_EQ(session::handleText(playerVehicle()), session::handleText(before));
    sim_unloadAllPlugins();
}

}  // namespace
