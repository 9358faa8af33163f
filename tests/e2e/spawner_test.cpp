// The Vehicle Spawner pages in the real plug-in, driven with keys: the Spawner hub's link, a car
// spawned from its category and from Search Vehicles, Spawn by Model Name with typed keys and names,
// the Versions page with the presets of the kits vehicle_parts.txt names, Show Rejected Models and the category counts, Delete All Spawned, Add Current
// Vehicle to List read back under Captured after a restart (and its file lines kept whole), and the
// options kept by Remember Options under the Spawner page's id; where a spawn lands (clear of the cars
// around and of the player, or on a road node), how it seats the player and carries the speed, what it
// deletes under Despawn Previous and the Spawn Limit, the retry of a refused creation, the unlock and
// the tracker watch on the new car, and Delete Last Spawned with a passenger aboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

using session::kMenuKey;
constexpr int kFramesPerSecond = 60;
constexpr uint64_t kClearTasksOnFoot = 0x834CDF67555CB075ULL;
// Model keys: the names' own keys (MurmurHash3 of the lower-cased name), or the key the line gives.
constexpr ModelKey kBanshee = 0x4892BE1F9E76DE37ULL;
constexpr ModelKey kDominator = 0x01A1AE9AB2380F78ULL;
constexpr ModelKey kBuffalo = 0x4A107770FE63D53AULL;
constexpr ModelKey kTempesta = 0xC5DFEB180225A12AULL;
constexpr ModelKey kGauntlet = 0x00000000000D0001ULL;
constexpr ModelKey kVigero = 0x00000000000D0002ULL;
constexpr ModelKey kOdd = 0x00000000000E0001ULL;
constexpr ModelKey kPassenger = 0x0000000000F00001ULL;  // a ped of the street
// The first tracker item and the slot trackers are fitted in, as the game's mod catalog has them.
constexpr uint32_t kTracker = 0x8BC8BE8D;
constexpr uint32_t kTrackerSlot = 0x8C570222;
constexpr float kQuarterTurn = 1.5707964f;
// ghostcar isn't in the sim's game: the check rejects it.
constexpr char kCatalog[] =
    "Sports|banshee\n"
    "Sports|ghostcar|0x00000000000C0FFE\n"
    "Muscle|dominator\n"
    "Sports|dominator\n"
    "Muscle|dominator|0x01A1AE9AB2380F78|name=Dominator Police;preset=0x00001111\n"
    "Muscle|gauntlet|0x00000000000D0001|title=Dom's Gauntlet\n"
    "Muscle|vigero|0x00000000000D0002\n"
    "Police & Service|buffalo\n"
    "Super|tempesta|0xC5DFEB180225A12A|name=Tempesta (Wrapped);presets=0x015C91B5,0x62E1CF09\n"
    "Odd|odd;one=x\rz|0x00000000000E0001\n";

const keypress::Keyboard kKeys = session::keyboard();
using session::typeAndConfirm;

std::wstring folder;

void loadAndSettle() {
    ASSERT_NE(session::loadPlugin(folder), nullptr);
    sim_runFrames(30);  // the catalog checked against the game
}

void start(const char* name, const char* settings = nullptr, const char* captured = nullptr,
           const char* partNames = nullptr) {
    folder = session::prepare(name);
    session::writeFile(folder, L"mods\\Quorvane\\vehicles.txt", kCatalog);
    if (settings) session::writeFile(folder, L"mods\\Quorvane\\settings.ini", settings);
    if (captured) session::writeFile(folder, L"mods\\Quorvane\\vehicles_captured.txt", captured);
    if (partNames) session::writeFile(folder, L"mods\\Quorvane\\vehicle_parts.txt", partNames);
    for (const ModelKey key : {kBanshee, kDominator, kBuffalo, kTempesta, kGauntlet, kVigero, kOdd})
        sim_addModel(key, SIM_VEHICLE, 0, 3);
    loadAndSettle();
}

using session::choose;

void openSpawner() { session::openPage({"Spawner", "Vehicle Spawner"}); }

// The value of the row with that label, once it is selected (so that it is on screen).
std::string valueOf(const std::string& label) {
    return session::goToRow(kKeys, label) ? session::drawnValue(label) : "";
}

// Runs frames until the notification has been shown `times` times, at most 10 s.
bool waitForNotification(const std::string& text, int times = 1) {
    for (int frame = 0; frame < 10 * kFramesPerSecond && session::notified(text) < times; ++frame) sim_runFrames(1);
    return session::notified(text) >= times;
}

ModelKey playerVehicleModel() { return sim_entityModel(sim_pedVehicle(sim_playerPed())); }

// A vehicle of the model with the player in its driver's seat.
Entity seatPlayerIn(ModelKey model) {
    const Entity vehicle = session::addVehicleBesidePlayer(model);
    sim_setPedInVehicle(sim_playerPed(), vehicle, -1);
    return vehicle;
}

// The vehicles in the world now.
std::vector<Entity> liveVehicles() {
    std::vector<Entity> all(256);
    all.resize(static_cast<size_t>(std::min(sim_liveEntities(all.data(), 256), 256)));
    std::erase_if(all, [](const Entity& entity) { return sim_entityType(entity) != SIM_VEHICLE; });
    return all;
}

// The one vehicle of the world that isn't among those.
Entity newVehicle(const std::vector<Entity>& before) {
    for (const Entity& vehicle : liveVehicles())
        if (std::find(before.begin(), before.end(), vehicle) == before.end()) return vehicle;
    return Entity{};
}

// Spawns the Banshee from the Sports page, the nth "Spawned Banshee" of the test, and goes back.
void spawnBanshee(int nth) {
    choose("Sports");
    choose("Banshee");
    ASSERT_TRUE(waitForNotification("Spawned Banshee", nth));
    keypress::tap(kKeys, VK_BACK);
}

// The spawn's log line for the vehicle where it stands now, ending with the rest given.
std::string madeLine(const char* label, const Entity& vehicle, const char* rest) {
    Vec3 at;
    sim_entityPosition(vehicle, &at);
    char line[256];
    std::snprintf(line, sizeof line, "[Quorvane] spawn \"%s\": made at (%.1f, %.1f, %.1f) heading %.2f, %s", label,
                  at.x, at.y, at.z, sim_entityHeading(vehicle), rest);
    return line;
}

// The box the game gives for a model, around its origin.
struct ModelBox {
    ModelKey model;
    Vec3 minimum;
    Vec3 maximum;
};
constexpr ModelBox kBoxes[] = {
    {kBanshee, {-1.0f, -2.3f, -0.5f}, {1.0f, 2.3f, 0.9f}},
    {kDominator, {-1.1f, -2.7f, -0.6f}, {1.1f, 2.7f, 1.0f}},
};

// What an entity covers of the ground: its centre, heading and half sizes (a ped's 0.6 m).
struct Box {
    float x, y, heading, halfLength, halfWidth;
};

Box boxOf(const Entity& entity) {
    Vec3 at;
    sim_entityPosition(entity, &at);
    Box box{at.x, at.y, sim_entityHeading(entity), 0.6f, 0.6f};
    for (const ModelBox& model : kBoxes) {
        if (model.model != sim_entityModel(entity)) continue;
        box.halfLength = std::max(-model.minimum.y, model.maximum.y);
        box.halfWidth = std::max(-model.minimum.x, model.maximum.x);
    }
    return box;
}

// How far a box reaches along the unit axis (nx, ny) from its centre.
float reach(const Box& box, float nx, float ny) {
    const auto along = [&](float heading) { return std::fabs(-nx * std::sin(heading) + ny * std::cos(heading)); };
    return along(box.heading) * box.halfLength + along(box.heading - kQuarterTurn) * box.halfWidth;
}

// The two boxes share ground: no axis of either separates them.
bool overlap(const Box& a, const Box& b) {
    for (const Box* owner : {&a, &b})
        for (const float turn : {0.0f, -kQuarterTurn}) {
            const float nx = -std::sin(owner->heading + turn);
            const float ny = std::cos(owner->heading + turn);
            if (std::fabs(nx * (b.x - a.x) + ny * (b.y - a.y)) > reach(a, nx, ny) + reach(b, nx, ny)) return false;
        }
    return true;
}

TEST(Spawner, TheHubLinksTheSpawnerAndACategorySpawnsItsCar) {
    start("spawner-category");
    openSpawner();
    EXPECT_EQ(valueOf("Sports"), "2");  // the rejected ghostcar isn't counted
    EXPECT_EQ(valueOf("Muscle"), "4");
    EXPECT_TRUE(session::goToRow(kKeys, "Odd"));
    choose("Sports");
    EXPECT_EQ(session::drawnRows("Ghostcar"), 0);
    choose("Banshee");
    ASSERT_TRUE(waitForNotification("Spawned Banshee"));
    EXPECT_EQ(playerVehicleModel(), kBanshee);
    EXPECT_EQ(session::logCount("[Quorvane] spawn \"Banshee\": key 0x4892BE1F9E76DE37, IS_MODEL_VALID 1"), 1);
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(valueOf("Delete Last Spawned"), "Banshee");
    EXPECT_EQ(valueOf("Delete All Spawned"), "1");
    sim_unloadAllPlugins();
}

TEST(Spawner, SearchVehiclesListsEveryDomOnceAndSpawnsIt) {
    start("spawner-search");
    openSpawner();
    choose("Search All Vehicles");
    EXPECT_EQ(valueOf("Search..."), "(type)");
    choose("Search...");
    typeAndConfirm("dom");
    EXPECT_EQ(valueOf("Search..."), "\"dom\"");
    EXPECT_EQ(session::drawnRows("Dominator"), 1);  // in two categories, and no version: one row
    EXPECT_EQ(session::drawnRows("Dominator Police"), 1);
    EXPECT_EQ(session::drawnRows("Dom's Gauntlet"), 1);  // by its title
    EXPECT_EQ(session::drawnRows("Vigero"), 0);
    EXPECT_EQ(session::drawnRows("Banshee"), 0);
    choose("Dominator");
    ASSERT_TRUE(waitForNotification("Spawned Dominator"));
    EXPECT_EQ(playerVehicleModel(), kDominator);
    sim_unloadAllPlugins();
}

TEST(Spawner, SpawnByModelNameReadsKeysAndHashesNames) {
    const struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"0X1A", "\"0X1A\" isn't a model in this game build (key 0x000000000000001A)"},
        {"0x", "\"0x\" isn't a model in this game build (key 0x2C9823E34C9FF34B)"},  // too short for a key
        {" banshee ", "Spawned banshee"},
    };
    start("spawner-model-name");
    openSpawner();
    for (const Case& c : cases) {
        choose("Spawn by Model Name...");
        typeAndConfirm(c.typed);
        EXPECT_TRUE(waitForNotification(c.shown)) << c.typed;
    }
    EXPECT_EQ(playerVehicleModel(), kBanshee);
    // An empty name spawns nothing.
    const int spawnLines = session::logCount("[Quorvane] spawn \"");
    choose("Spawn by Model Name...");
    typeAndConfirm("");
    sim_runFrames(30);
    EXPECT_EQ(session::logCount("[Quorvane] spawn \""), spawnLines);
    sim_unloadAllPlugins();
}

TEST(Spawner, TheVersionsPageOffersThePlainVehicle) {
    start("spawner-versions");
    openSpawner();
    choose("Sports");
    ASSERT_TRUE(session::goToRow(kKeys, "Banshee"));
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(session::drawnRows("No presets"), 1);
    choose("Banshee (as the game makes it)");
    ASSERT_TRUE(waitForNotification("Spawned Banshee"));
    EXPECT_EQ(playerVehicleModel(), kBanshee);
    sim_unloadAllPlugins();
}

// The kits vehicle_parts.txt names for a model are its versions: a row for each of their presets,
// named after the kit (or numbered), and none for a kit without presets.
TEST(Spawner, TheVersionsPageSpawnsEachPresetOfTheModelsKits) {
    const uint32_t presets[] = {0x7E000201, 0x7E000202, 0x7E000203, 0x7E000204};
    start("spawner-kits", nullptr, nullptr,
          "S|C0FFEE|Body|Spoiler\n"
          "K|banshee|0x51|Police|0x7E000201\n"
          "K|banshee|0x52||0x7E000202, 0x7E000203\n"
          "K|banshee|0x53|Taxi\n"
          "K|banshee|0x54|Banshee|0x7E000204\n");
    for (const uint32_t preset : presets) sim_definePreset(preset, 0, nullptr, 0, 0);
    openSpawner();
    choose("Sports");
    ASSERT_TRUE(session::goToRow(kKeys, "Banshee"));
    keypress::tap(kKeys, VK_RIGHT);
    for (const char* row : {"Banshee (as the game makes it)", "Police", "Banshee (Version 2) 1", "Banshee (Version 2) 2",
                            "Banshee (Version 4)"})
        EXPECT_EQ(session::drawnRows(row), 1) << row;
    EXPECT_EQ(session::drawnRows("Taxi"), 0);
    EXPECT_EQ(session::drawnRows("No presets"), 0);
    ASSERT_TRUE(session::goToRow(kKeys, "Banshee (Version 2) 2"));
    EXPECT_NE(session::drawnText().find("Preset 2 of 2 on this version's kit (00000052): the game's own paint, trim, livery "
                               "and parts for it."),
              std::string::npos)
        << session::drawnText();
    choose("Banshee (Version 2) 2");
    ASSERT_TRUE(waitForNotification("Spawned Banshee (Version 2) 2"));
    EXPECT_EQ(playerVehicleModel(), kBanshee);
    EXPECT_EQ(sim_vehicleAppliedPreset(sim_pedVehicle(sim_playerPed())), 0x7E000203u);
    EXPECT_EQ(session::notified("Quorvane\\vehicle_parts.txt is missing: copy Quorvane's whole data folder, not only "
                                "Quorvane.asi (the Mod Shop can't name or group anything without it)"),
              0);
    sim_unloadAllPlugins();
}

TEST(Spawner, ShowRejectedModelsListsThemUnavailableAndCountsThem) {
    start("spawner-rejected");
    openSpawner();
    EXPECT_EQ(valueOf("Models Checked"), "8 / 10");  // each key counted once
    choose("Show Rejected Models");
    EXPECT_EQ(valueOf("Sports"), "3");
    choose("Sports");
    choose("Ghostcar");
    EXPECT_EQ(session::notified("Ghostcar: not available in this game build"), 1);
    sim_runFrames(30);
    EXPECT_EQ(session::logCount("[Quorvane] spawn \"Ghostcar\""), 0);
    sim_unloadAllPlugins();
}

TEST(Spawner, DeleteAllSpawnedCountsWhatItRemoved) {
    start("spawner-delete-all");
    openSpawner();
    choose("Despawn Previous");  // off: the spawns stay
    for (int spawned = 1; spawned <= 3; ++spawned) {
        choose("Sports");
        choose("Banshee");
        ASSERT_TRUE(waitForNotification("Spawned Banshee", spawned));
        keypress::tap(kKeys, VK_BACK);
    }
    EXPECT_EQ(valueOf("Delete All Spawned"), "3");
    EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 3);
    choose("Delete All Spawned");
    EXPECT_EQ(session::notified("Deleted 3 spawned vehicles"), 1);
    EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 0);
    EXPECT_EQ(sim_pedVehicle(sim_playerPed()).w0 | sim_pedVehicle(sim_playerPed()).w1, 0u);
    EXPECT_GE(sim_nativeCallsOf(kClearTasksOnFoot), 1u);  // taken out of the one sat in first
    choose("Delete All Spawned");
    EXPECT_EQ(session::notified("Nothing to delete"), 1);
    choose("Sports");
    choose("Banshee");
    ASSERT_TRUE(waitForNotification("Spawned Banshee", 4));
    keypress::tap(kKeys, VK_BACK);
    choose("Delete All Spawned");
    EXPECT_EQ(session::notified("Deleted 1 spawned vehicle"), 1);
    sim_unloadAllPlugins();
}

TEST(Spawner, ACapturedVehicleComesBackUnderCapturedAfterARestart) {
    start("spawner-capture");
    openSpawner();
    choose("Add Current Vehicle to List");
    EXPECT_EQ(session::notified("Get in the vehicle you want to add first"), 1);

    const Entity vehicle = seatPlayerIn(kTempesta);
    const uint32_t presets[] = {0x0000000A, 0x0000000B};
    sim_setVehiclePresets(vehicle, presets, 2);
    const uint32_t items[] = {0x00000001};
    sim_setVehicleFitted(vehicle, items, 1);
    choose("Add Current Vehicle to List");
    typeAndConfirm("my Ride", 20);
    EXPECT_EQ(session::notified("Added my Ride under Captured"), 1);
    EXPECT_EQ(session::readFile(folder, L"mods\\Quorvane\\vehicles_captured.txt"),
              "Captured|tempesta|0xC5DFEB180225A12A|name=my Ride;presets=0x0000000A,0x0000000B;items=0x00000001\n");
    EXPECT_EQ(session::logCount("[Quorvane] capture tempesta: kit 0x"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] captured vehicle model tempesta (0xC5DFEB180225A12A): name=my Ride;"), 1);
    EXPECT_EQ(valueOf("Captured"), "1");  // the page was refreshed with the catalog read again

    sim_unloadAllPlugins();
    loadAndSettle();
    sim_setPedInVehicle(sim_playerPed(), Entity{}, -1);
    openSpawner();
    choose("Captured");
    choose("my Ride");
    ASSERT_TRUE(waitForNotification("Spawned my Ride"));
    EXPECT_EQ(playerVehicleModel(), kTempesta);
    sim_unloadAllPlugins();
}

// A hand-edited file without its last line feed keeps its line, and a model name that holds the
// file's separators or a line break is written as one clean field; a blank name takes the title.
TEST(Spawner, ACaptureStartsItsOwnLineAndKeepsItsFieldsWhole) {
    start("spawner-capture-lines", nullptr, "Captured|banshee|0x4892BE1F9E76DE37|name=Old");
    seatPlayerIn(kOdd);
    openSpawner();
    choose("Add Current Vehicle to List");
    typeAndConfirm("", 30);
    EXPECT_EQ(session::readFile(folder, L"mods\\Quorvane\\vehicles_captured.txt"),
              "Captured|banshee|0x4892BE1F9E76DE37|name=Old\n"
              "Captured|odd one x z|0x00000000000E0001|name=Odd one x z\n");
    EXPECT_EQ(session::notified("Added Odd;one=x\rz under Captured (its version couldn't be read: it spawns as the plain car)"),
              1);
    EXPECT_EQ(valueOf("Captured"), "2");
    sim_unloadAllPlugins();
}

// A car of many parts makes a line longer than any formatting buffer: it is written whole.
TEST(Spawner, ACaptureOfACarWithManyPartsIsWrittenWhole) {
    start("spawner-capture-long");
    const Entity vehicle = seatPlayerIn(kTempesta);
    std::vector<uint32_t> items;
    std::string listed;
    for (uint32_t item = 0x101; item <= 0x178; ++item) {
        items.push_back(item);
        char text[16];
        std::snprintf(text, sizeof text, "%s0x%08X", listed.empty() ? "" : ",", item);
        listed += text;
    }
    sim_setVehicleFitted(vehicle, items.data(), static_cast<int>(items.size()));
    openSpawner();
    choose("Add Current Vehicle to List");
    typeAndConfirm("Long", 20);
    const std::string line = "Captured|tempesta|0xC5DFEB180225A12A|name=Long;items=" + listed + "\n";
    ASSERT_GT(line.size(), 1100u);
    EXPECT_EQ(session::readFile(folder, L"mods\\Quorvane\\vehicles_captured.txt"), line);
    sim_unloadAllPlugins();
}

TEST(Spawner, RememberOptionsKeepsTheOptionsUnderTheSpawnerPage) {
    start("spawner-remember",
          "remember.vehicle_spawner.Spawn Inside=0\nremember.vehicle_spawner.Show Rejected Models=1\n");
    sim_runFrames(6 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("[Quorvane] remember: 2 option(s) restored"), 1);
    openSpawner();
    EXPECT_EQ(valueOf("Spawn Inside"), "OFF");
    EXPECT_EQ(valueOf("Show Rejected Models"), "ON");
    EXPECT_EQ(valueOf("Sports"), "3");
    ASSERT_TRUE(session::goToRow(kKeys, "Spawn Limit"));
    keypress::tap(kKeys, VK_RIGHT);
    sim_runFrames(4 * kFramesPerSecond);
    keypress::tap(kKeys, kMenuKey);  // closing the menu writes the settings
    sim_runFrames(kFramesPerSecond);
    // In the background, flushed to the disk first: the writer keeps the copy mapped until it's done.
    const HMODULE plugin = GetModuleHandleW(L"Quorvane.asi");
    sim_unloadAllPlugins();
    ASSERT_TRUE(sim_waitUntilUnmapped(plugin, 5000));
    const std::string settings = session::readFile(folder, L"mods\\Quorvane\\settings.ini");
    EXPECT_NE(settings.find("remember.vehicle_spawner.Spawn Limit=21"), std::string::npos) << settings;
    EXPECT_NE(settings.find("remember.vehicle_spawner.Spawn Inside=0"), std::string::npos) << settings;
}

// Parked cars fill the first row ahead, its far ends and both sides: the next row ahead is clear.
TEST(Spawner, ASpawnInACrowdedStreetLandsClearOfEveryCarAndOfYou) {
    start("spawner-crowded");
    for (const ModelBox& box : kBoxes) sim_setModelBox(box.model, &box.minimum, &box.maximum);
    const Entity player = sim_playerPed();
    EXPECT_NEAR(sim_entityHeading(player), 1.5707964f, 1e-6);  // the game starts it facing -x, in radians
    const float heading = 1.0f;
    sim_setEntityHeading(player, heading);
    Vec3 here;
    sim_entityPosition(player, &here);
    // (lateral, forward) in the player's frame: its right axis (cos h, sin h), ahead (-sin h, cos h).
    const auto around = [&](float lateral, float forward) {
        return Vec3{here.x + lateral * std::cos(heading) - forward * std::sin(heading),
                    here.y + lateral * std::sin(heading) + forward * std::cos(heading), 30.6f, 0};
    };
    const float parked[][2] = {{0, 5},     {3.8f, 5.5f},  {-3.8f, 4.5f}, {7.6f, 9},     {-7.6f, 0},
                               {11.4f, 5}, {-11.4f, 5},   {3.3f, 0.5f},  {-3.3f, -0.5f}};
    for (const auto& offset : parked) {
        const Vec3 at = around(offset[0], offset[1]);
        sim_addEntity(SIM_VEHICLE, kDominator, &at, heading);
    }
    const std::vector<Entity> before = liveVehicles();
    ASSERT_EQ(before.size(), 9u);
    openSpawner();
    choose("Spawn Inside");  // off: you stay on foot beside it
    spawnBanshee(1);
    const Entity banshee = newVehicle(before);
    ASSERT_EQ(sim_entityModel(banshee), kBanshee);
    EXPECT_TRUE(sim_pedVehicle(player) == Entity{});
    for (const Entity& other : before) EXPECT_FALSE(overlap(boxOf(banshee), boxOf(other)));
    EXPECT_FALSE(overlap(boxOf(banshee), boxOf(player)));
    Vec3 at;
    sim_entityPosition(banshee, &at);
    const Vec3 secondRow = around(0, 11.4f);  // the second row: 4.8 m ahead and one row of 6.6 m
    EXPECT_NEAR(at.x, secondRow.x, 0.01);
    EXPECT_NEAR(at.y, secondRow.y, 0.01);
    EXPECT_NEAR(at.z, 30.85f, 0.01);          // its origin 0.5 m over the ground, dropped from 0.35 m
    EXPECT_EQ(session::logCount(
                  madeLine("Banshee", banshee, "ground found at 30.0, 0 earlier removed, you stay where you are").c_str()),
              1);
    sim_unloadAllPlugins();
}

TEST(Spawner, SpawnInsideSeatsYouAndDespawnPreviousReplacesTheSpawnYouSitIn) {
    start("spawner-seat");
    openSpawner();
    spawnBanshee(1);
    const Entity banshee = sim_pedVehicle(sim_playerPed());
    ASSERT_EQ(sim_entityModel(banshee), kBanshee);
    EXPECT_EQ(sim_pedSeat(sim_playerPed()), -1);
    EXPECT_EQ(session::logCount(madeLine("Banshee", banshee, "ground found at 30.0, 0 earlier removed, you're in it").c_str()),
              1);
    choose("Police & Service");
    choose("Buffalo");
    ASSERT_TRUE(waitForNotification("Spawned Buffalo"));
    const Entity buffalo = sim_pedVehicle(sim_playerPed());
    EXPECT_EQ(sim_entityModel(buffalo), kBuffalo);
    EXPECT_FALSE(sim_entityExists(banshee));
    EXPECT_EQ(liveVehicles().size(), 1u);
    EXPECT_EQ(session::logCount(madeLine("Buffalo", buffalo, "ground found at 30.0, 1 earlier removed, you're in it").c_str()),
              1);
    keypress::tap(kKeys, VK_BACK);
    EXPECT_EQ(valueOf("Delete All Spawned"), "1");
    sim_unloadAllPlugins();
}

// Driving a car of the world, the new car goes on at its speed above 2 m/s; the old one is let go.
TEST(Spawner, TheNewCarKeepsTheSpeedOfTheCarYouDroveAboveTwoMetresASecond) {
    const struct Case {
        const char* name;
        float driving;
        float given;
    } cases[] = {{"spawner-speed-fast", 5.0f, 5.0f}, {"spawner-speed-slow", 1.5f, 0.0f}};
    for (const Case& c : cases) {
        start(c.name);
        const Entity dominator = seatPlayerIn(kDominator);
        SimBodyState body{};
        sim_bodyState(dominator, &body);
        body.speed = c.driving;
        sim_setBodyState(dominator, &body);
        openSpawner();
        spawnBanshee(1);
        const Entity banshee = sim_pedVehicle(sim_playerPed());
        ASSERT_EQ(sim_entityModel(banshee), kBanshee) << c.name;
        sim_bodyState(banshee, &body);
        EXPECT_FLOAT_EQ(body.speed, c.given) << c.name;
        EXPECT_TRUE(sim_entityExists(dominator)) << c.name;
        EXPECT_EQ(sim_entityFrozen(dominator), 0) << c.name;
        EXPECT_EQ(
            session::logCount(madeLine("Banshee", banshee, "ground found at 30.0, 0 earlier removed, you're in it").c_str()),
            1)
            << c.name;
        sim_unloadAllPlugins();
    }
}

// With the limit at 2 a third spawn makes room, passing over the car you sit in.
TEST(Spawner, SpawnLimitTwoKeepsTwoAndNeverTheOneYouSitIn) {
    start("spawner-limit");
    openSpawner();
    choose("Despawn Previous");  // off
    ASSERT_TRUE(session::goToRow(kKeys, "Spawn Limit"));
    keypress::tap(kKeys, VK_LEFT, 18);
    EXPECT_EQ(session::centredValue("Spawn Limit"), "2");
    spawnBanshee(1);
    const Entity first = sim_pedVehicle(sim_playerPed());
    choose("Spawn Inside");  // off: you stay in the first
    spawnBanshee(2);
    const Entity second = newVehicle({first});
    spawnBanshee(3);
    const Entity third = newVehicle({first, second});
    EXPECT_TRUE(sim_entityExists(first));
    EXPECT_FALSE(sim_entityExists(second));
    EXPECT_EQ(sim_entityModel(third), kBanshee);
    EXPECT_TRUE(sim_pedVehicle(sim_playerPed()) == first);
    EXPECT_EQ(session::logCount(
                  madeLine("Banshee", third, "ground found at 30.0, 1 earlier removed, you stay where you are").c_str()),
              1);
    EXPECT_EQ(valueOf("Delete All Spawned"), "2");
    sim_unloadAllPlugins();
}

TEST(Spawner, ARefusedCreationIsTriedOnceMore) {
    const struct Case {
        const char* name;
        int refusals;
        const char* shown;
        int vehicles;
    } cases[] = {
        {"spawner-retry", 1, "Spawned Banshee", 1},
        {"spawner-refused", 2, "Couldn't spawn Banshee (RiriVode.log has the reason)", 0},
    };
    for (const Case& c : cases) {
        start(c.name);
        sim_refuseVehicleCreations(c.refusals);
        openSpawner();
        choose("Sports");
        choose("Banshee");
        EXPECT_TRUE(waitForNotification(c.shown)) << c.name;
        EXPECT_EQ(session::logCount("[Quorvane] spawn \"Banshee\": first attempt failed, retrying once"), 1) << c.name;
        EXPECT_EQ(sim_entityCount(SIM_VEHICLE), c.vehicles) << c.name;
        EXPECT_EQ(playerVehicleModel() == kBanshee, c.vehicles == 1) << c.name;
        sim_unloadAllPlugins();
    }
}

TEST(Spawner, TheSpawnedCarIsUnlockedAndItsTrackerTakenOff) {
    start("spawner-tracker");
    SimModItem tracker{};
    tracker.item = kTracker;
    tracker.slot = kTrackerSlot;
    tracker.modItem = 1;
    sim_setModCatalog(&tracker, 1);
    openSpawner();
    choose("Sports");
    choose("Banshee");
    // The game's Banshee comes with a tracker fitted.
    Entity banshee;
    for (int frame = 0; frame < kFramesPerSecond && banshee == Entity{}; ++frame) {
        banshee = newVehicle({});
        if (banshee == Entity{}) sim_runFrames(1);
    }
    ASSERT_EQ(sim_entityModel(banshee), kBanshee);
    sim_setVehicleFitted(banshee, &kTracker, 1);
    ASSERT_TRUE(waitForNotification("Spawned Banshee"));
    sim_runFrames(6 * kFramesPerSecond);
    uint32_t fitted[4];
    EXPECT_EQ(sim_vehicleFitted(banshee, fitted, 4), 0);
    EXPECT_EQ(session::logCount("[Quorvane] trackers: Banshee: tracker 0x8BC8BE8D fitted"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] trackers: Banshee: tracker off"), 1);
    EXPECT_EQ(session::logCount("[Quorvane] trackers: Banshee (banshee): tracker off, still off 5 s later"), 1);
    SimVehicleLocks locks{};
    ASSERT_EQ(sim_vehicleLocks(banshee, &locks), 1);
    EXPECT_EQ(locks.lockState, 1);
    EXPECT_EQ(locks.immobilizer[0], 0);
    EXPECT_EQ(locks.immobilizer[1], 0);
    sim_unloadAllPlugins();
}

TEST(Spawner, OnTheRoadLinesTheCarUpOnTheNearestRoadNode) {
    start("spawner-road", "experimental = 1\n");
    const Entity player = sim_playerPed();
    const float heading = 1.0f;
    sim_setEntityHeading(player, heading);
    Vec3 here;
    sim_entityPosition(player, &here);
    // The node 14 m ahead is the one nearest the first probe, 8 m ahead; the one 14 m along +y would
    // be, were the heading read as degrees.
    const Vec3 node{here.x - 14 * std::sin(heading), here.y + 14 * std::cos(heading), 30, 0};
    sim_addRoadNode(&node, 1.2f);
    const Vec3 alongY{here.x, here.y + 14, 30, 0};
    sim_addRoadNode(&alongY, 0.3f);
    openSpawner();
    ASSERT_TRUE(session::goToRow(kKeys, "Placement"));
    keypress::tap(kKeys, VK_RIGHT);
    EXPECT_EQ(session::centredValue("Placement"), "On the Road");
    spawnBanshee(1);
    const Entity banshee = sim_pedVehicle(player);
    ASSERT_EQ(sim_entityModel(banshee), kBanshee);
    Vec3 at;
    sim_entityPosition(banshee, &at);
    EXPECT_NEAR(at.x, node.x, 0.01);
    EXPECT_NEAR(at.y, node.y, 0.01);
    EXPECT_NEAR(at.z, 31.35f, 0.01);  // the typical car's origin 1 m over the road, dropped from 0.35 m
    EXPECT_FLOAT_EQ(sim_entityHeading(banshee), 1.2f);
    EXPECT_EQ(session::logCount("[Quorvane] spawn: on the road, 14.0 m from you"), 1);
    EXPECT_EQ(session::logCount(madeLine("Banshee", banshee, "ground found at 30.0, 0 earlier removed, you're in it").c_str()),
              1);
    sim_unloadAllPlugins();
}

TEST(Spawner, DeleteLastSpawnedPutsItsPassengerOutFirst) {
    start("spawner-delete-last");
    openSpawner();
    spawnBanshee(1);
    const Entity banshee = sim_pedVehicle(sim_playerPed());
    ASSERT_EQ(sim_entityModel(banshee), kBanshee);
    Vec3 at;
    sim_entityPosition(banshee, &at);
    const Entity passenger = sim_addEntity(SIM_PED, kPassenger, &at, 0);
    ASSERT_EQ(sim_setPedInVehicle(passenger, banshee, 0), 1);
    const uint64_t clears = sim_nativeCallsOf(kClearTasksOnFoot);
    choose("Delete Last Spawned");
    ASSERT_TRUE(waitForNotification("Deleted Banshee"));
    // You in the driver's seat first, then the passenger.
    EXPECT_EQ(sim_nativeCallsOf(kClearTasksOnFoot), clears + 2);
    uint64_t words[4] = {};
    sim_lastNativeArgs(kClearTasksOnFoot, words, 4);
    EXPECT_EQ(words[0], passenger.w0);
    EXPECT_EQ(words[1], passenger.w1);
    EXPECT_FALSE(sim_entityExists(banshee));
    EXPECT_TRUE(sim_entityExists(passenger));
    EXPECT_TRUE(sim_pedVehicle(passenger) == Entity{});
    EXPECT_TRUE(sim_pedVehicle(sim_playerPed()) == Entity{});
    EXPECT_EQ(session::logCount("[Quorvane] vehicles: Banshee"), 0);  // at the first try
    sim_runFrames(1);  // the menu drew its frame before the worker deleted it
    EXPECT_EQ(valueOf("Delete Last Spawned"), "");
    sim_unloadAllPlugins();
}

}  // namespace

namespace {

// The player at the wheel of a Vigero asks for a Banshee from the Sports page; half a second on, the
// Vigero.
Entity spawnFromAVigero() {
    const Vec3 at{0, 0, sim_groundHeight(), 0};
    const Entity car = sim_addEntity(SIM_VEHICLE, kVigero, &at, 0);
    EXPECT_TRUE(sim_setPedInVehicle(sim_playerPed(), car, -1));
    openSpawner();
    choose("Sports");
    choose("Banshee");
    sim_runFrames(30);
    return car;
}

}  // namespace

// Unloaded while the model loads or while the game's task makes the car: the car the player sits in
// moves again at once, and no model, task or car is left behind where no copy would account for it.
TEST(Spawner, UnloadingDuringASpawnLeavesNothingOfItBehind) {
    const struct Case {
        const char* name;
        int loadFrames;
        int taskFrames;
    } cases[] = {{"spawner-unload-loading", 600, 2}, {"spawner-unload-creating", 3, 600}};
    for (const Case& c : cases) {
        start(c.name);
        sim_addModel(kBanshee, SIM_VEHICLE, 0, c.loadFrames);
        sim_setScriptTaskOutcome(c.taskFrames, 5, 0);
        const Entity car = spawnFromAVigero();
        EXPECT_EQ(sim_entityFrozen(car), c.taskFrames > 30 ? 1 : 0) << c.name;
        keypress::tap(kKeys, VK_BACK, 3);
        choose("Settings");
        choose("Advanced");
        choose("Unload Quorvane");
        EXPECT_EQ(sim_entityFrozen(car), 0) << c.name;
        sim_runFrames(15 * kFramesPerSecond);
        EXPECT_EQ(sim_entityFrozen(car), 0) << c.name;
        EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 1) << c.name;
        EXPECT_EQ(sim_modelLoaded(kBanshee), 0) << c.name;
        EXPECT_EQ(sim_scriptTaskCount(1), 0) << c.name;
        EXPECT_EQ(session::notified("Spawned Banshee"), 0) << c.name;
        sim_unloadAllPlugins();
    }
}

// A copy gone while the model loads or while the game's task makes the car leaves the car the player
// sits in held still, the model asked for and the task held; the next copy gives each back with one
// line, deletes the car the task makes after all, and the world ends as it started.
TEST(Spawner, AHotReloadDuringASpawnLeavesTheNextCopyNothingToFind) {
    const struct Case {
        const char* name;
        int loadFrames;
        int taskFrames;
        const char* recovered;
    } cases[] = {
        {"spawner-hot-reload-loading", 600, 2, "the model 0x4892BE1F9E76DE37 released"},
        {"spawner-hot-reload-creating", 3, 600,
         "the car you sit in let go, the model 0x4892BE1F9E76DE37 released, 1 creation task(s) taken over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.name);
        sim_addModel(kBanshee, SIM_VEHICLE, 0, c.loadFrames);
        sim_setScriptTaskOutcome(c.taskFrames, 5, 0);
        const Entity car = spawnFromAVigero();
        const bool creating = c.taskFrames > 30;
        ASSERT_EQ(sim_entityFrozen(car), creating ? 1 : 0);
        const auto stateFile = [] { return session::readFile(folder, L"mods\\Quorvane\\state.ini"); };
        EXPECT_NE(stateFile().find("spawn_model=0x4892BE1F9E76DE37"), std::string::npos) << stateFile();
        EXPECT_EQ(stateFile().find("creation_tasks_held=" + session::thisGameRun() + " v") != std::string::npos,
                  creating)
            << stateFile();
        sim_unloadAllPlugins();
        sim_runFrames(5);
        EXPECT_EQ(sim_entityFrozen(car), creating ? 1 : 0) << "left as it was by the copy unloaded";
        EXPECT_EQ(sim_scriptTaskCount(1), creating ? 1 : 0);
        loadAndSettle();
        EXPECT_EQ(sim_entityFrozen(car), 0);
        EXPECT_EQ(session::logCount("spawn: recovered after an unload during a spawn"), 1);
        EXPECT_EQ(session::logCount((std::string("spawn: recovered after an unload during a spawn: ") + c.recovered)
                                        .c_str()),
                  1);
        sim_runFrames(15 * kFramesPerSecond);
        EXPECT_EQ(sim_entityFrozen(car), 0);
        EXPECT_EQ(sim_entityCount(SIM_VEHICLE), 1) << "only the Vigero";
        EXPECT_EQ(sim_modelLoaded(kBanshee), 0);
        EXPECT_EQ(sim_scriptTaskCount(1), 0);
        EXPECT_EQ(session::logCount("spawn: a vehicle task given up on made an entity after all; deleted it"),
                  creating ? 1 : 0);
        EXPECT_EQ(stateFile().find("spawn_holding=1"), std::string::npos) << stateFile();
        EXPECT_EQ(stateFile().find("spawn_model=0x"), std::string::npos) << stateFile();
        EXPECT_EQ(stateFile().find("creation_tasks_held=" + session::thisGameRun()), std::string::npos) << stateFile();
        sim_unloadAllPlugins();
    }
}
