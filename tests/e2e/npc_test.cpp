// The NPC Inspector in the real plug-in, driven with keys and rows found by their labels: the
// nearest ped picked on opening its page, Next and Previous Ped wrapping along the scan, the marker
// with its arrow, label and the dots drawn where the game projects the peds, the ped the Ped Spawner
// made selected, Select Aimed Ped within its 20 s, a vanished selection dropped, and Turn Everything
// Off forgetting the selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr ModelKey kSergeant = 0x000000000C0FFEE4ULL;
constexpr ModelKey kClerk = 0x000000000C0FFEE5ULL;
constexpr char kCatalog[] =
    "# the NPC Inspector test's catalog\n"
    "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n"
    "Police|a_f_y_cop_test|0x000000000C0FFEE4|name=Sergeant\n"
    "Shops|a_m_y_clerk_test|0x000000000C0FFEE5|name=Clerk\n";
constexpr float kPx = 1.0f / 1920.0f;
constexpr float kPy = 1.0f / 1080.0f;

const keypress::Keyboard kKeys = session::keyboard();
constexpr DWORD kCleanRecordingKey = VK_F8;

struct Npcs {
    Vec3 player{};
    Entity sergeant, clerk, officer;
};

// The player at its spot with the camera behind it looking level north; a sergeant 6 m, a clerk
// 12 m and an officer 24 m north of the player, the game projecting through the camera.
Npcs start(const char* name) {
    const std::wstring folder = session::prepare(name, "");
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    for (const ModelKey key : {kCop, kSergeant, kClerk}) sim_addModel(key, SIM_PED, 0, 3);
    Npcs n;
    sim_entityPosition(sim_playerPed(), &n.player);
    const Vec3 level{0, 0, 0, 0};
    sim_setCamera(nullptr, &level);
    sim_setScreenProjection(SIM_PROJECT_THROUGH_CAMERA, 0, 0);
    const auto add = [&](ModelKey model, float east, float north) {
        const Vec3 at{n.player.x + east, n.player.y + north, n.player.z, 0};
        return sim_addEntity(SIM_PED, model, &at, 0);
    };
    n.sergeant = add(kSergeant, 1, 6);
    n.clerk = add(kClerk, -1, 12);
    n.officer = add(kCop, 2, 24);
    EXPECT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
    return n;
}

Vec3 raised(const Entity& ped, float by) {
    Vec3 at{};
    sim_entityPosition(ped, &at);
    at.z += by;
    return at;
}

float distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

std::vector<SimDraw> drawn() {
    std::vector<SimDraw> all;
    for (int i = 0; i < sim_drawCount(); ++i) all.push_back(*sim_draw(i));
    return all;
}

// The texts of the last frame that begin so.
std::vector<SimDraw> textsStartingWith(const std::string& start) {
    std::vector<SimDraw> found;
    for (const SimDraw& d : drawn())
        if (d.kind == SIM_DRAW_TEXT && std::string(d.text).rfind(start, 0) == 0) found.push_back(d);
    return found;
}

// How many marker labels the last frame drew.
int labels() {
    int count = 0;
    for (const SimDraw& d : drawn()) count += d.kind == SIM_DRAW_TEXT && std::string(d.text).find(" m  HP ") != std::string::npos;
    return count;
}

// The rectangles of the last frame of that size in pixels.
std::vector<SimDraw> rectsOfSize(float widthPx, float heightPx) {
    std::vector<SimDraw> found;
    for (const SimDraw& d : drawn())
        if (d.kind == SIM_DRAW_RECT && std::fabs(d.width - widthPx * kPx) < 0.5f * kPx &&
            std::fabs(d.height - heightPx * kPy) < 0.5f * kPy)
            found.push_back(d);
    return found;
}

// The marker over the ped in the last frame: the arrow's top row centred over the ped's projected
// spot 14 px above it (the bob keeps the spot between 1.19 and 1.31 m above the ped), the label
// naming it with its distance and health, and a dot over each other ped of the scan.
void expectMarkerOver(const Entity& ped, const std::string& name, const std::vector<Entity>& others) {
    float x = 0, low = 0, high = 0;
    ASSERT_TRUE(sim_projectPoint(raised(ped, 1.19f), &x, &low));
    ASSERT_TRUE(sim_projectPoint(raised(ped, 1.31f), &x, &high));
    const std::vector<SimDraw> top = rectsOfSize(24, 1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_NEAR(top[0].x, x - 12 * kPx, 1.01f * kPx);
    EXPECT_GE(top[0].y, high - 15 * kPy);
    EXPECT_LE(top[0].y, low - 13 * kPy);
    EXPECT_EQ(rectsOfSize(2, 1).size(), 1u) << "the arrow's last row";
    // The arrow's first three rows in the second accent, the rest in the accent the dots take too.
    for (const float widthPx : {22.0f, 20.0f, 18.0f}) ASSERT_EQ(rectsOfSize(widthPx, 1).size(), 1u) << widthPx;
    const uint32_t accent2 = top[0].rgba;
    const uint32_t accent = rectsOfSize(18, 1)[0].rgba;
    EXPECT_NE(accent, accent2);
    EXPECT_EQ(rectsOfSize(22, 1)[0].rgba, accent2);
    EXPECT_EQ(rectsOfSize(20, 1)[0].rgba, accent2);
    EXPECT_EQ(rectsOfSize(2, 1)[0].rgba, accent);
    const float sx = top[0].x + 12 * kPx;
    const float sy = top[0].y + 14 * kPy;
    Vec3 player{};
    sim_entityPosition(sim_playerPed(), &player);
    char label[128];
    snprintf(label, sizeof label, "%s  %.0f m  HP %d", name.c_str(), distance(player, raised(ped, 0)),
             sim_entityHealth(ped));
    const std::vector<SimDraw> texts = textsStartingWith(name + "  ");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts[0].text, label);
    EXPECT_EQ(texts[0].align, 1);
    EXPECT_NEAR(texts[0].x, sx, 1.01f * kPx);
    EXPECT_FLOAT_EQ(texts[0].size, 0.0125f);
    EXPECT_EQ(texts[0].rgba, 0xFFFFFFFFu);
    // The label's backing: as wide as the label's estimated width and 6 px each side, 20 px high,
    // centred 26 px above the marker's point.
    std::vector<SimDraw> backing;
    for (const SimDraw& d : drawn())
        if (d.kind == SIM_DRAW_RECT && d.rgba == 0x0A0713C8u) backing.push_back(d);
    ASSERT_EQ(backing.size(), 1u);
    const float labelWidth = static_cast<float>(strlen(label)) * 0.0125f * 0.56f / (1920.0f / 1080.0f);
    EXPECT_NEAR(backing[0].width, labelWidth + 12 * kPx, 1.01f * kPx);
    EXPECT_NEAR(backing[0].height, 20 * kPy, 1.01f * kPy);
    EXPECT_NEAR(backing[0].x + backing[0].width / 2, sx, 1.01f * kPx);
    EXPECT_NEAR(backing[0].y, sy - 36 * kPy, 1.01f * kPy);
    std::vector<SimDraw> dots = rectsOfSize(6, 6);
    ASSERT_EQ(dots.size(), others.size());
    for (const Entity& other : others) {
        float dx = 0, dy = 0;
        ASSERT_TRUE(sim_projectPoint(raised(other, 1.1f), &dx, &dy));
        int at = 0;
        for (const SimDraw& dot : dots)
            at += std::fabs(dot.x + 3 * kPx - dx) < 1.01f * kPx && std::fabs(dot.y + 3 * kPy - dy) < 1.01f * kPy;
        EXPECT_EQ(at, 1);
        EXPECT_EQ(dots[0].rgba, (accent & 0xFFFFFF00u) | 0x90u);
    }
}

// Back to the main page that many pages up, so that the menu opens there next, and closed.
void closeMenu(int pagesUp) {
    keypress::tap(kKeys, VK_BACK, pagesUp);
    keypress::tap(kKeys, session::kMenuKey);
    sim_runFrames(30);
}

TEST(NpcInspector, OpeningItPicksTheNearestAndNextAndPreviousWrapAlongTheScan) {
    const Npcs n = start("npc-scan");
    session::openPage({"NPC Inspector"});
    sim_runFrames(kFramesPerSecond + 5);
    EXPECT_EQ(session::drawnValue("Selected"), "Sergeant");
    EXPECT_EQ(session::drawnValue("Next Ped"), "1 / 3");
    session::choose("Next Ped");
    EXPECT_EQ(session::drawnValue("Selected"), "Clerk");
    session::choose("Next Ped");
    session::choose("Next Ped");
    EXPECT_EQ(session::drawnValue("Selected"), "Sergeant") << "the last wraps to the first";
    session::choose("Previous Ped");
    EXPECT_EQ(session::drawnValue("Selected"), "Officer") << "and the first back to the last";
    EXPECT_EQ(session::drawnValue("Next Ped"), "3 / 3");

    closeMenu(1);
    expectMarkerOver(n.officer, "Officer", {n.sergeant, n.clerk});
}

TEST(NpcInspector, TheSpawnedPedIsSelectedAndTheAimedOneWithin20Seconds) {
    const Npcs n = start("npc-spawned");
    const std::vector<Entity> before = {n.sergeant, n.clerk, n.officer};
    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Officer");
    for (int frame = 0; frame < 10 * kFramesPerSecond && session::notified("Spawned Officer") == 0; ++frame)
        sim_runFrames(1);
    ASSERT_EQ(session::notified("Spawned Officer"), 1);
    EXPECT_EQ(session::logCount("ped spawn \"Officer\": key 0x000000000C0FFEE1 loaded 1 ped 1"), 1);
    std::vector<Entity> all(256);
    all.resize(static_cast<size_t>(sim_liveEntities(all.data(), 256)));
    Entity spawned;
    for (const Entity& e : all)
        if (sim_entityType(e) == SIM_PED && sim_entityModel(e) == kCop && !(e == n.officer)) spawned = e;
    ASSERT_TRUE(sim_entityExists(spawned));
    closeMenu(3);
    sim_runFrames(2 * kFramesPerSecond);
    // Scanning is on: every ped of the scan but the selection gets its dot.
    expectMarkerOver(spawned, "Officer", before);

    // The clerk aimed at and let go; chosen 15 s later it is still the one.
    sim_setPlayerAimTarget(n.clerk);
    sim_runFrames(5);
    sim_setPlayerAimTarget(Entity{});
    sim_runFrames(15 * kFramesPerSecond);
    session::openPage({"NPC Inspector"});
    session::choose("Select Aimed Ped");
    EXPECT_EQ(session::notified("Selected Clerk"), 1);
    EXPECT_EQ(session::drawnValue("Selected"), "Clerk");
    // The player's own ped isn't one.
    sim_setPlayerAimTarget(sim_playerPed());
    session::choose("Select Aimed Ped");
    EXPECT_EQ(session::notified("Aim at a ped first"), 1);
    sim_setPlayerAimTarget(Entity{});
    EXPECT_EQ(session::drawnValue("Selected"), "Clerk");

    // Turn Everything Off forgets it: no marker with the menu closed.
    keypress::tap(kKeys, VK_BACK);
    session::choose("Settings");
    session::choose("Turn Everything Off");
    closeMenu(1);
    EXPECT_TRUE(rectsOfSize(24, 1).empty());
    EXPECT_TRUE(textsStartingWith("Clerk  ").empty());
}

// A selected ped that vanishes is dropped, and the nearest one left is picked while the page is on top.
TEST(NpcInspector, AVanishedSelectionIsDroppedAndTheNearestLeftPicked) {
    const Npcs n = start("npc-vanished");
    session::openPage({"NPC Inspector"});
    sim_runFrames(kFramesPerSecond + 5);
    ASSERT_EQ(session::drawnValue("Selected"), "Sergeant");
    sim_removeEntity(n.sergeant);
    sim_runFrames(kFramesPerSecond + 5);
    EXPECT_EQ(session::drawnValue("Selected"), "Clerk");
    EXPECT_EQ(session::drawnValue("Next Ped"), "1 / 2");
}

// With scanning off nothing is picked and no dots are drawn, while Next and Previous Ped still scan.
TEST(NpcInspector, WithScanningOffCyclingStillWorksWithoutDotsOrAPick) {
    const Npcs n = start("npc-no-scan");
    session::openPage({"NPC Inspector"});
    sim_runFrames(kFramesPerSecond + 5);
    ASSERT_EQ(session::drawnValue("Selected"), "Sergeant");
    session::choose("Scan Nearby Peds");
    ASSERT_EQ(session::drawnValue("Scan Nearby Peds"), "OFF");
    sim_removeEntity(n.sergeant);
    sim_runFrames(2 * kFramesPerSecond);
    EXPECT_EQ(session::drawnValue("Selected"), "none") << "dropped, and nobody picked in its place";
    session::choose("Next Ped");
    EXPECT_EQ(session::drawnValue("Selected"), "Clerk");
    EXPECT_EQ(session::drawnValue("Next Ped"), "1 / 2");
    session::choose("Previous Ped");
    EXPECT_EQ(session::drawnValue("Selected"), "Officer");
    closeMenu(1);
    expectMarkerOver(n.officer, "Officer", {});
}

// Only the NPC Inspector's page on top picks a ped; an aim older than 20 s is forgotten.
TEST(NpcInspector, NoPickUnderAnotherPageAndAnAimOlderThan20SecondsIsForgotten) {
    const Npcs n = start("npc-other-page");
    sim_setPlayerAimTarget(n.clerk);
    sim_runFrames(5);
    sim_setPlayerAimTarget(Entity{});
    session::openPage({"Player"});
    sim_runFrames(21 * kFramesPerSecond);
    closeMenu(1);
    EXPECT_TRUE(rectsOfSize(24, 1).empty()) << "nobody selected";
    session::openPage({"NPC Inspector"});
    session::choose("Select Aimed Ped");
    EXPECT_EQ(session::notified("Aim at a ped first"), 1);
    EXPECT_EQ(session::notified("Selected Clerk"), 0);
    sim_runFrames(kFramesPerSecond + 5);
    EXPECT_EQ(session::drawnValue("Selected"), "Sergeant");
}

// Nothing is drawn when the game can't place the marker's point, in Clean Recording Mode, nor with
// the marker switched off.
TEST(NpcInspector, NothingIsDrawnWhenHiddenSwitchedOffOrOffTheScreen) {
    const Npcs n = start("npc-hidden");
    session::openPage({"NPC Inspector"});
    session::choose("Next Ped");
    closeMenu(1);
    ASSERT_EQ(rectsOfSize(24, 1).size(), 1u);
    // The camera turned round: the ped is behind it.
    const Vec3 back{0, 0, 180, 0};
    sim_setCamera(nullptr, &back);
    sim_runFrames(2);
    EXPECT_TRUE(rectsOfSize(24, 1).empty());
    EXPECT_EQ(labels(), 0);
    const Vec3 level{0, 0, 0, 0};
    sim_setCamera(nullptr, &level);
    sim_runFrames(2);
    ASSERT_EQ(rectsOfSize(24, 1).size(), 1u);
    // Clean Recording Mode with the menu closed: nothing of the marker, until it goes off again.
    keypress::tap(kKeys, kCleanRecordingKey);
    EXPECT_TRUE(rectsOfSize(24, 1).empty());
    EXPECT_EQ(labels(), 0);
    keypress::tap(kKeys, kCleanRecordingKey);
    EXPECT_EQ(session::notified("Clean recording mode off"), 1);
    EXPECT_EQ(rectsOfSize(24, 1).size(), 1u);
    session::openPage({"NPC Inspector"});
    session::choose("3D Selection Marker");
    closeMenu(1);
    EXPECT_TRUE(rectsOfSize(24, 1).empty());
    EXPECT_EQ(labels(), 0);
    EXPECT_TRUE(sim_entityExists(n.sergeant));
}

}  // namespace
