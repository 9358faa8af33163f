// The story-character manager of the real plug-in across a hot reload: state.ini written by an
// earlier copy in this game process hands the hidden story ped over, but only while the game still
// ties it to the character; one from another run doesn't. A copy unloaded while a rebuild had the
// player in its hidden stand-in, or in the new body it still hid, leaves the next copy the way back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "sim.h"
#include "support/session.h"

namespace {

constexpr uint32_t kJason = 0x072B3FF4;
constexpr ModelKey kJasonModel = 0x00E5E5E5E5E5E5E5ULL;
constexpr ModelKey kOddModel = 0x00D4D4D4D4D4D4D4ULL;
constexpr const wchar_t* kStateFile = L"mods\\Quorvane\\state.ini";

struct Placed {
    Vec3 at;
    bool visible = false;
    bool frozen = false;
    bool collision = false;
};

Placed placed(const Entity& e) {
    Placed p;
    sim_entityPosition(e, &p.at);
    p.visible = sim_entityVisible(e) != 0;
    p.frozen = sim_entityFrozen(e) != 0;
    p.collision = sim_entityCollision(e) != 0;
    return p;
}

// The player in control of a visible ped that is free to move.
void expectPlayable(const char* what) {
    const Placed p = placed(sim_playerPed());
    EXPECT_TRUE(p.visible) << what;
    EXPECT_FALSE(p.frozen) << what;
    EXPECT_TRUE(p.collision) << what;
}

// Nothing on the menu asks for Restore Original Character yet: the watch's own restore, 2.5 s after
// the played body died while away, is how a test asks for it. True when it brought the player back.
bool restoreAfterDeath() {
    sim_setPedDead(sim_playerPed(), 1);
    const int before = sim_notificationCount();
    for (int frame = 0; frame < 900; ++frame) {
        sim_runFrames(1);
        for (int i = before; i < sim_notificationCount(); ++i)
            if (std::string(sim_notification(i)) == "Your ped died: back to your story character") return true;
    }
    return false;
}

TEST(Story, AHotReloadTakesTheHiddenPedOverAndARestartDoesNot) {
    struct Case {
        const char* what;
        bool sameRun;
    };
    for (const Case& c : {Case{"a hot reload", true}, Case{"a restart", false}}) {
        const std::wstring folder = session::prepare("story");
        const Vec3 at{10, 10, 30, 0};
        const Entity hidden = sim_addEntity(SIM_PED, 0x00E5E5E5E5E5E5E5ULL, &at, 0);
        sim_setStoryPed(kJason, hidden);
        sim_setEntityVisible(hidden, 0);
        session::writeFile(folder, L"mods\\Quorvane\\state.ini",
                           "# Quorvane runtime state\naway=1\noriginal_char=072B3FF4\noriginal_ped=" +
                               session::handleText(hidden) + "\noriginal_session=" +
                               (c.sameRun ? session::thisGameRun() : "1D0000000-42") + "\n");
        ASSERT_NE(session::loadPlugin(folder), nullptr);
        sim_runFrames(120);
        EXPECT_EQ(session::logCount(c.sameRun
                                        ? "restore state: away from story character 0x072B3FF4 (this run of the game)"
                                        : "restore state: away from story character 0x072B3FF4 (an earlier run of the game)"),
                  1)
            << c.what;
        Vec3 player{}, kept{};
        sim_entityPosition(sim_playerPed(), &player);
        sim_entityPosition(hidden, &kept);
        // A taken-over hidden ped is parked 25 m under the player; one from another run is left alone.
        EXPECT_EQ(kept.z == player.z - 25.0f, c.sameRun) << c.what;
        EXPECT_TRUE(sim_entityVisible(sim_playerPed())) << c.what;
    }
}

// Only a ped the game still ties to the recorded character is taken over. Whatever else the handle
// names in this run is left where and as it is, the handle is dropped, and the game's record of the
// character gets the player back.
TEST(Story, AHotReloadTakesOverOnlyAPedTheGameStillTiesToTheCharacter) {
    enum Named { kNpc, kVehicle, kOtherLead, kJasonsOwn };
    struct Case {
        const char* what;
        Named named;
        const char* character;
        bool takenOver;
    };
    const Case cases[] = {
        {"an ordinary NPC", kNpc, "072B3FF4", false},
        {"a vehicle", kVehicle, "072B3FF4", false},
        {"the other lead", kOtherLead, "072B3FF4", false},
        {"original_char=0", kOtherLead, "0", false},
        {"Jason's own ped, still his", kJasonsOwn, "072B3FF4", true},
    };
    for (const Case& c : cases) {
        const std::wstring folder = session::prepare("story-takeover");
        sim_addModel(kJasonModel, SIM_PED, 0, 2);
        sim_setStoryModels(kJason, kJasonModel, 0);
        sim_setPlayerCharacter(kJason);
        const Vec3 jasonAt{10, 10, 30, 0};
        const Entity jason = sim_addEntity(SIM_PED, kJasonModel, &jasonAt, 0);
        sim_setStoryPed(kJason, jason);
        const Vec3 at{20, 20, 30, 0};
        Entity named = jason;
        if (c.named == kNpc) named = sim_addEntity(SIM_PED, 0x1001, &at, 0);
        if (c.named == kVehicle) named = sim_addEntity(SIM_VEHICLE, 0x2002, &at, 0);
        if (c.named == kOtherLead) {
            named = sim_addEntity(SIM_PED, 0x1001, &at, 0);
            sim_setOtherProtagonist(named);
        }
        // The copy that left had hidden Jason's own ped; the others are as the game left them.
        if (c.named == kJasonsOwn) sim_setEntityVisible(jason, 0);
        const Placed start = placed(named);
        session::writeFile(folder, kStateFile,
                           std::string("# Quorvane runtime state\naway=1\noriginal_char=") + c.character +
                               "\noriginal_ped=" + session::handleText(named) +
                               "\noriginal_session=" + session::thisGameRun() + "\n");
        ASSERT_NE(session::loadPlugin(folder), nullptr) << c.what;
        sim_runFrames(120);
        const std::string recorded = std::string(c.character) == "0" ? "00000000" : c.character;
        const std::string dropped = "is another ped now; the game's record of 0x" + recorded + " is used from now on";
        EXPECT_EQ(session::logCount(dropped.c_str()), c.takenOver ? 0 : 1) << c.what;
        Vec3 player{};
        sim_entityPosition(sim_playerPed(), &player);
        const Placed now = placed(named);
        if (c.takenOver) {
            // Taken over: kept hidden, 25 m under the player.
            EXPECT_EQ(now.at.z, player.z - 25.0f) << c.what;
            EXPECT_FALSE(now.visible) << c.what;
        } else {
            EXPECT_EQ(now.at.x, start.at.x) << c.what;
            EXPECT_EQ(now.at.y, start.at.y) << c.what;
            EXPECT_EQ(now.at.z, start.at.z) << c.what;
            EXPECT_TRUE(now.visible) << c.what;
            EXPECT_FALSE(now.frozen) << c.what;
            EXPECT_TRUE(now.collision) << c.what;
        }
        ASSERT_TRUE(restoreAfterDeath()) << c.what;
        EXPECT_EQ(session::logCount(c.takenOver ? "(the ped kept hidden)" : "(from the game's record)"), 1) << c.what;
        // The game ends as it started: the player is Jason, in control of his ped, and the entity the
        // handle named, when it wasn't his, is where and as it was.
        EXPECT_TRUE(sim_playerPed() == jason) << c.what;
        expectPlayable(c.what);
        if (c.takenOver) continue;
        const Placed end = placed(named);
        EXPECT_EQ(end.at.x, start.at.x) << c.what;
        EXPECT_EQ(end.at.y, start.at.y) << c.what;
        EXPECT_EQ(end.at.z, start.at.z) << c.what;
        EXPECT_EQ(end.visible, start.visible) << c.what;
        EXPECT_EQ(end.frozen, start.frozen) << c.what;
        EXPECT_EQ(end.collision, start.collision) << c.what;
    }
    sim_unloadAllPlugins();
}

// The player away from Jason, who is in the world in a body that isn't his: the watch's restore after
// the played body dies has the game build him afresh, through a stand-in. Runs the first copy until
// the rebuild has the player where `stop` says, then unloads it. bringIn: where the game brings the new
// body in, null for beside the player.
struct Rebuilding {
    std::wstring folder;
    Entity body, jason, standIn;
    int pedsAtStart = 0;
};

bool unloadWhileRebuilding(const char* name, const Vec3* bringIn, const std::function<bool(const Rebuilding&)>& stop,
                           Rebuilding& out) {
    out.folder = session::prepare(name);
    if (bringIn) sim_setStoryBringIn(kJason, 2, bringIn, 1);
    sim_addModel(kJasonModel, SIM_PED, 0, 2);
    sim_addModel(kOddModel, SIM_PED, 0, 2);
    sim_setStoryModels(kJason, kJasonModel, 0);
    sim_setPlayerCharacter(kJason);
    out.body = sim_playerPed();
    const Vec3 at{10, 10, 30, 0};
    out.jason = sim_addEntity(SIM_PED, kOddModel, &at, 0);
    sim_setStoryPed(kJason, out.jason);
    out.pedsAtStart = sim_entityCount(SIM_PED);
    session::writeFile(out.folder, kStateFile,
                       "# Quorvane runtime state\naway=1\noriginal_char=072B3FF4\nstory_model.072B3FF4=00E5E5E5E5E5E5E5\n");
    HMODULE first = session::loadPlugin(out.folder);
    if (!first) return false;
    sim_runFrames(30);
    sim_setPedDead(out.body, 1);
    for (int frame = 0; frame < 900; ++frame) {
        sim_runFrames(1);
        const Entity p = sim_playerPed();
        if (out.standIn == Entity{} && p != out.body && p != out.jason) out.standIn = p;
        if (stop(out)) {
            sim_unloadPlugin(first);
            return true;
        }
    }
    return false;
}

// A copy unloaded after a rebuild moved the player into its hidden stand-in, before the new body took
// control, leaves state.ini saying the way back: the next copy shows the player, lets the held view
// go, knows the player is away from Jason, and Restore brings him back.
TEST(Story, AReloadWhileARebuildHasThePlayerInItsStandInLeavesTheWayBack) {
    Rebuilding game;
    ASSERT_TRUE(unloadWhileRebuilding("story-stand-in", nullptr, [](const Rebuilding& r) {
        if (r.standIn == Entity{}) return false;
        EXPECT_EQ(session::logCount("rebuilding them from their record"), 1);
        EXPECT_FALSE(sim_entityVisible(r.standIn));
        EXPECT_TRUE(sim_entityFrozen(r.standIn));
        EXPECT_EQ(sim_scriptCameraCount(), 1);
        return true;
    }, game)) << "the rebuild never moved the player into a stand-in";
    const Entity standIn = game.standIn;

    ASSERT_NE(session::loadPlugin(game.folder), nullptr);
    sim_runFrames(30);
    EXPECT_TRUE(sim_playerPed() == standIn);
    expectPlayable("in the stand-in");
    EXPECT_EQ(session::logCount("restore state: you're in the stand-in of a rebuild of 0x072B3FF4 that didn't finish"), 1);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_FALSE(sim_renderingScriptCams());
    // Away from Jason: the watch restores after the played body dies only while the player is away.
    ASSERT_TRUE(restoreAfterDeath());
    EXPECT_EQ(session::logCount("(from the game's record)"), 1);
    // The game ends as it started, with Jason in his own body: his ped in control, visible, free to
    // move, no stand-in, no held view, and no ped more than the two there were less his old body.
    const Entity fresh = sim_playerPed();
    EXPECT_TRUE(fresh == sim_storyPed(kJason));
    EXPECT_EQ(sim_entityModel(fresh), kJasonModel);
    expectPlayable("back as Jason");
    EXPECT_FALSE(sim_entityExists(standIn));
    EXPECT_EQ(sim_entityCount(SIM_PED), game.pedsAtStart - 1);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_FALSE(sim_renderingScriptCams());
    sim_unloadAllPlugins();
}

// Jason's new body appears far off, so the rebuild hides it while it moves it back to the player's
// spot, and control goes to it hidden: a copy unloaded then leaves the next one a player to show, and
// the stand-in to delete.
TEST(Story, AReloadWhileARebuildStillHidesTheNewBodyShowsThePlayer) {
    const Vec3 farOff{60, 10, 30, 0};
    Rebuilding game;
    ASSERT_TRUE(unloadWhileRebuilding("story-hidden-body", &farOff, [](const Rebuilding& r) {
        const Entity p = sim_playerPed();
        return r.standIn != Entity{} && p != r.standIn && p == sim_storyPed(kJason) && !sim_entityVisible(p);
    }, game)) << "the player was never in Jason's new body while it was hidden";
    const Entity fresh = sim_playerPed();
    EXPECT_EQ(sim_entityModel(fresh), kJasonModel);

    ASSERT_NE(session::loadPlugin(game.folder), nullptr);
    sim_runFrames(30);
    EXPECT_TRUE(sim_playerPed() == fresh);
    expectPlayable("in Jason's new body");
    EXPECT_FALSE(sim_entityExists(game.standIn));
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_FALSE(sim_renderingScriptCams());
    EXPECT_EQ(session::logCount("restore state: you're in a hidden body that a rebuild of 0x072B3FF4 didn't"), 1);
    EXPECT_EQ(session::logCount("restore state: you're story character 0x072B3FF4 again"), 1);
    EXPECT_EQ(sim_entityCount(SIM_PED), game.pedsAtStart - 1);
    sim_unloadAllPlugins();
}

}  // namespace
