// Phone Guard and the Restore Character Key in the real plug-in, driven with keys and rows found by
// their labels: the phone coming up while the player is a model brings the story character back
// once however long it stays up, and while a job runs, right after that job ends; switched off it
// does nothing; the two notices come the first time the player is a model only; the key restores.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim.h"
#include "support/keypress.h"
#include "support/session.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr ModelKey kCop = 0x000000000C0FFEE1ULL;
constexpr ModelKey kSergeant = 0x000000000C0FFEE4ULL;
constexpr char kCatalog[] =
    "# the Phone Guard test's catalog\n"
    "Police|a_m_y_cop_01|0x000000000C0FFEE1|name=Officer\n"
    "Police|a_f_y_cop_test|0x000000000C0FFEE4|name=Sergeant\n";
constexpr char kBack[] = "Phone Guard: back to your story character (Contacts crash the game while you're a model)";
constexpr char kFirstNotice[] =
    "As a model the story can't find Jason or Lucia: no character swap, partner, talking, missions, phone Contacts "
    "or shops until Restore Original Character";
constexpr char kSecondNotice[] =
    "To restyle Jason or Lucia, use the Wardrobe as them (Character Looks has their mission looks): it changes them "
    "in place";
const keypress::Keyboard kKeys = session::keyboard();

Entity jason;

// The player is Jason in his own ped, the catalog the test's; the Sergeant's model takes 5 s to load.
void start(const char* name, const std::string& settings = "") {
    const std::wstring folder = session::prepare(name, settings);
    session::writeFile(folder, L"mods\\Quorvane\\peds.txt", kCatalog);
    jason = session::playAsJason();
    sim_addModel(kCop, SIM_PED, 0, 3);
    sim_addModel(kSergeant, SIM_PED, 0, 5 * kFramesPerSecond);
    ASSERT_NE(session::start(folder), nullptr);
    sim_runFrames(30);
}

bool waitForNotification(const std::string& text, int seconds = 10) {
    for (int frame = 0; frame < seconds * kFramesPerSecond && session::notified(text) == 0; ++frame) sim_runFrames(1);
    return session::notified(text) > 0;
}

// From the closed menu: the player becomes the Officer, the menu closed again; the Officer's ped.
Entity becomeOfficer() {
    session::openPage({"Player", "Model Changer", "Choose a Model", "Police"});
    const int before = session::notified("You are now Officer");
    session::choose("Officer");
    for (int frame = 0; frame < 10 * kFramesPerSecond && session::notified("You are now Officer") == before; ++frame)
        sim_runFrames(1);
    EXPECT_EQ(session::notified("You are now Officer"), before + 1);
    keypress::tap(kKeys, VK_BACK, 4);
    keypress::tap(kKeys, session::kMenuKey);
    EXPECT_EQ(sim_entityModel(sim_playerPed()), kCop);
    return sim_playerPed();
}

std::string phoneLine(const Entity& body) {
    char line[160];
    snprintf(line, sizeof line, "phone guard: the phone came up on %llX:%llX (model 0x%016llX): restoring the story character",
             static_cast<unsigned long long>(body.w0), static_cast<unsigned long long>(body.w1),
             static_cast<unsigned long long>(kCop));
    return line;
}

TEST(PhoneGuard, ThePhoneComingUpAsAModelBringsTheStoryCharacterBackOnce) {
    start("phone-guard-once");
    const Entity body = becomeOfficer();
    EXPECT_EQ(session::notified(kFirstNotice), 1);
    EXPECT_EQ(session::notified(kSecondNotice), 1);
    sim_setPhoneUp(body, 1);
    ASSERT_TRUE(waitForNotification(kBack));
    EXPECT_TRUE(sim_playerPed() == jason);
    EXPECT_EQ(session::logCount(phoneLine(body).c_str()), 1);
    // The phone stays up on Jason for seconds: he is himself, nothing more happens.
    sim_setPhoneUp(jason, 1);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("phone guard: "), 1);
    EXPECT_EQ(session::notified(kBack), 1);
    sim_setPhoneUp(jason, 0);

    // A second model in the same run: no notices again; the phone held up for seconds restores once.
    const Entity second = becomeOfficer();
    EXPECT_EQ(session::notified(kFirstNotice), 1);
    EXPECT_EQ(session::notified(kSecondNotice), 1);
    sim_setPhoneUp(second, 1);
    ASSERT_TRUE(waitForNotification(kBack + std::string()));
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("phone guard: "), 2);
    EXPECT_EQ(session::notified(kBack), 2);
    EXPECT_TRUE(sim_playerPed() == jason);
    EXPECT_EQ(sim_unknownNativeCount(), 0);
}

// A spawn whose model takes 5 s to load runs as a job: Phone Guard waits for its end, then restores.
TEST(PhoneGuard, WhileAJobRunsThePhoneWaitsForItsEnd) {
    start("phone-guard-job");
    const Entity body = becomeOfficer();
    session::openPage({"Spawner", "Ped Spawner", "Police"});
    session::choose("Sergeant");
    sim_setPhoneUp(body, 1);
    int frames = 0;
    for (; frames < 10 * kFramesPerSecond && session::notified("Spawned Sergeant") == 0; ++frames) {
        sim_runFrames(1);
        ASSERT_EQ(session::logCount("phone guard: "), 0) << "during the job, frame " << frames;
    }
    ASSERT_EQ(session::notified("Spawned Sergeant"), 1);
    EXPECT_GE(frames, 4 * kFramesPerSecond);
    const int from = static_cast<int>(session::logLines().size());
    EXPECT_GE(session::runUntilLogged(phoneLine(body).c_str(), from - 1, kFramesPerSecond / 2), 0)
        << "within the first check after the job";
    ASSERT_TRUE(waitForNotification(kBack));
    EXPECT_TRUE(sim_playerPed() == jason);
}

TEST(PhoneGuard, SwitchedOffItLeavesThePhoneAlone) {
    start("phone-guard-off");
    const Entity body = becomeOfficer();
    session::openPage({"Player", "Model Changer", "While You're a Model"});
    EXPECT_EQ(session::drawnValue("Phone Guard"), "ON");
    session::choose("Phone Guard");
    EXPECT_EQ(session::drawnValue("Phone Guard"), "OFF");
    sim_setPhoneUp(body, 1);
    sim_runFrames(3 * kFramesPerSecond);
    EXPECT_EQ(session::logCount("phone guard: "), 0);
    EXPECT_TRUE(sim_playerPed() == body);
}

// The Restore Character Key with the menu closed: the restore, and pressed again while it is queued,
// only its notice again.
TEST(PhoneGuard, TheRestoreCharacterKeyBringsTheStoryCharacterBack) {
    start("phone-guard-key", "restore_character_key=0x79\n");
    becomeOfficer();
    keypress::tap(kKeys, VK_F10);
    keypress::tap(kKeys, VK_F10);
    EXPECT_EQ(session::notified("Restoring your character..."), 2);
    ASSERT_TRUE(waitForNotification("You're yourself again"));
    sim_runFrames(kFramesPerSecond);
    EXPECT_EQ(session::notified("You're yourself again"), 1);
    EXPECT_TRUE(sim_playerPed() == jason);
}

}  // namespace
