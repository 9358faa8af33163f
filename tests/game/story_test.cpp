/*
 * Drives the story module against a simulated game: how the player leaves their story character by
 * a model change or an NPC take-over, and how they get back. A test arranges the world through
 * sim_ calls, runs a story function (inside a worker job where it has to wait over frames), then
 * reads back the simulated entities, the log, notifications and state.ini. StoryTest supplies a
 * known player and a clean state; RebuildTest adds script cameras and drift, AsPlayerTest two NPCs
 * with values of their own. Module state, slots and the sim outlive a single test, so SetUp()
 * resets them and TearDown() puts the world back.
 */
#include "game/story.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/events.h"
#include "core/files.h"
#include "core/ririvode.h"
#include "game/asplayer.h"
#include "game/entities.h"
#include "game/natives/entity.h"
#include "game/natives/ped.h"
#include "game/slots.h"
#include "game/spawning.h"
#include "game_support.h"
#include "sim.h"
#include "support/file_scratch.h"

namespace {

using story::kJason;
using story::kLucia;
using game_support::addPed;
using game_support::addVehicle;
using game_support::pushed;
using game_support::runInWorker;

// Jason's key has bits set in its upper half, so it is matched whole. Lucia's fits in 32 bits, so
// by the rule ModelMatching checks, her default is compared by its lower half alone.
constexpr ModelKey kJasonModel = 0x00E5E5E5E5E5E5E5ULL;
constexpr ModelKey kLuciaModel = 0x00000000D0D0D0D0ULL;
constexpr ModelKey kNewModel = 0x00C3C3C3C3C3C3C3ULL;
constexpr ModelKey kOtherModel = 0x00D4D4D4D4D4D4D4ULL;
// Compared with the very start of the saved file, so a change to the header the module writes has
// to be made here too, character for character.
constexpr const char* kHeader =
    "# Quorvane runtime state (used to get you back to your story character after a hot reload or a restart)";

std::wstring statePath() { return util::dataDir() + L"state.ini"; }

void writeState(const std::string& text) { scratch::put(statePath(), text); }

std::string readState() { return scratch::onDisk(statePath()); }

// Gives the form state.ini uses: two words padded to 16 hex digits with a colon between, 33
// characters and the terminator, which fits the 40. The padding matters, because a short form such
// as 12:34 is treated as malformed when the file is read.
std::string handleText(const Entity& e) {
    char text[40];
    snprintf(text, sizeof text, "%016llX:%016llX", static_cast<unsigned long long>(e.w0),
             static_cast<unsigned long long>(e.w1));
    return text;
}

// The starting index keeps a line from an earlier step from satisfying the check. Pass the
// fixture's from for the whole test, or a fresh sim_logCount() taken just before the step in
// question.
bool logged(const std::string& text, int from) { return sim_findLog(text.c_str(), from) >= 0; }

// Takes no starting index, unlike logged(): a match in a notification the sim still holds from an
// earlier step counts as well.
bool notified(const std::string& text) {
    for (int i = 0; i < sim_notificationCount(); ++i)
        if (std::string(sim_notification(i)).find(text) != std::string::npos) return true;
    return false;
}

// The player in control of a visible, living ped that is free to move.
void expectPlayable() {
    const Entity p = sim_playerPed();
    // ASSERT leaves this helper only, not the test that called it. It skips the three checks
    // below, which mean nothing for a ped that doesn't exist, and the calling test goes on with a
    // recorded failure.
    ASSERT_TRUE(sim_entityExists(p));
    EXPECT_TRUE(sim_entityVisible(p));
    EXPECT_FALSE(sim_entityFrozen(p));
    EXPECT_TRUE(sim_entityCollision(p));
}

// The player is Jason in his own ped (the reset's player ped), with both records listed and valid,
// Lucia not in the world, control moving two frames after it is given and no state.ini.
struct StoryTest : game_support::TaskPathTest {
    // Static, because gtest builds a new fixture object for each test while the sim's world lives
    // on. The first SetUp() stores the player ped here and each TearDown() hands control back to
    // it.
    static inline Entity original;
    Entity home;
    ModelKey homeModel = kJasonModel;
    // What was alive before this test added its own ped. TearDown() removes whatever is alive and
    // not in this list, so peds and cars a test leaves behind need no cleanup of their own.
    std::vector<Entity> before;
    // The log position at the end of SetUp(), so log checks that start here don't see lines from
    // the setup or from earlier tests.
    int from = 0;

    // sim_liveEntities() writes into memory the caller owns, so the vector gets its full size
    // first and is then cut to the number of entities returned.
    static std::vector<Entity> live() {
        std::vector<Entity> all(4096);
        all.resize(static_cast<size_t>(sim_liveEntities(all.data(), static_cast<int>(all.size()))));
        return all;
    }

    void SetUp() override {
        TaskPathTest::SetUp();
        if (!entities::entityIsSet(original)) original = sim_playerPed();
        // Has to come before home is added: a list that held home would make TearDown() keep it,
        // and each test would leave one more Jason in the world.
        before = live();
        const Vec3 start{100, 100, 30, 0};
        home = sim_addEntity(SIM_PED, kJasonModel, &start, 0);
        sim_givePlayerPed(home);
        for (uint32_t c : {kJason, kLucia}) {
            sim_setStoryRecord(c, 1, 1, 1, 0);
            // The plain case, in which the game brings a character in when asked. Tests vary the
            // arguments: a second one of -1 makes the character never come, the third names
            // another spot to appear at, and a last one of 0 makes a despawn fail to drop the
            // character.
            sim_setStoryBringIn(c, 2, nullptr, 1);
        }
        sim_setStoryPed(kJason, home);
        // An unset handle is how the sim says that a character isn't in the world, so a test that
        // needs Lucia has to have her brought in or add a ped for her.
        sim_setStoryPed(kLucia, Entity{});
        sim_setStoryModels(kJason, kJasonModel, 0);
        sim_setStoryModels(kLucia, kLuciaModel, 0);
        sim_setControlFrames(0, 2);
        sim_setControlFrames(1, 2);
        sim_setPlayerCharacter(kJason);
        sim_setReadyChecks(1, 1);
        sim_setLoadingScreen(0);
        sim_setCharacterSwitch(0);
        sim_addModel(kJasonModel, SIM_PED, 0, 2);
        sim_addModel(kNewModel, SIM_PED, 0, 2);
        sim_addModel(kOtherModel, SIM_PED, 0, 2);
        DeleteFileW(statePath().c_str());
        // The file goes first and the memory after it. With both gone, the next load finds no file
        // and starts as not away, with empty model lists.
        story::forgetRuntimeState();
        asplayer::resetState();
        sim_clearTranscript();
        from = sim_logCount();
    }

    // The world as the other tests know it: the reset's player in control and nothing of this test left.
    void TearDown() override {
        // Some restore tests run with frames of 0.1 s. The step belongs to the sim, so without
        // this line later tests that count 60 frames as a second would go wrong.
        sim_setFrameStep(1.0 / 60);
        // Control moves to the original ped before the removals below, because the ped being
        // played at this point may be one of those about to be removed.
        sim_givePlayerPed(original);
        for (const Entity& e : live())
            if (std::find(before.begin(), before.end(), e) == before.end()) sim_removeEntity(e);
        sim_setStoryPed(kJason, Entity{});
        sim_setStoryPed(kLucia, Entity{});
        for (ModelKey m : {kJasonModel, kNewModel, kOtherModel}) sim_removeModel(m);
        DeleteFileW(statePath().c_str());
        story::forgetRuntimeState();
        TaskPathTest::TearDown();
    }

    // Runs the work as a worker job and passes its answer on. ok starts as false, so work that
    // never ran reads as a failure. The separate check on runInWorker() tells a job that didn't
    // run from a story function that refused.
    bool inWorker(const std::function<bool()>& work) {
        bool ok = false;
        EXPECT_GT(runInWorker([&] { ok = work(); }), 0);
        return ok;
    }
    // Frames with the per-frame watch as the UI script runs it.
    void tickFrames(int frames) {
        // The frame runs first, so the watch sees the clock and the player as they are after it.
        // At the usual step of 1/60 s, 60 rounds are one second, which is how the tests below turn
        // delays into frame counts.
        for (int i = 0; i < frames; ++i) {
            sim_runFrames(1);
            story::transformTick(util::nowSeconds(), natives::player::playerPed());
        }
    }
};

// ---- models ----
TEST_F(StoryTest, ModelMatching) {
    struct Case {
        const char* what;
        ModelKey defaultModel;
        ModelKey model;
        // The three answers of modelIsTheirs(): 1 for the character's own model, 0 for one known
        // not to be theirs, -1 when nothing known settles it.
        int theirs;
    };
    // A default with an empty upper half is compared by its lower 32 bits: 0x77777777CAFE0001 ends
    // in CAFE0001 and so matches 0x00000000CAFE0001. The default 0x11111111CAFE0001 uses its upper
    // half, so the same 0x77777777CAFE0001 no longer matches it.
    const std::vector<Case> cases = {
        {"32-bit default, same lower half", 0x00000000CAFE0001ULL, 0x77777777CAFE0001ULL, 1},
        {"32-bit default, other lower half", 0x00000000CAFE0001ULL, 0x77777777CAFE0002ULL, -1},
        {"64-bit default must match whole", 0x11111111CAFE0001ULL, 0x77777777CAFE0001ULL, -1},
        {"64-bit default, the same key", 0x11111111CAFE0001ULL, 0x11111111CAFE0001ULL, 1},
        {"no model", 0x00000000CAFE0001ULL, 0, -1},
    };
    for (const Case& c : cases) {
        sim_setStoryModels(kJason, c.defaultModel, 0);
        EXPECT_EQ(story::modelIsTheirs(kJason, c.model), c.theirs) << c.what;
    }
    // Without a default, only the remembered lists can answer. The order of the steps counts: once
    // a model has been learned for Jason, an unlisted one gets a firm 0, where the table above got
    // -1 with nothing learned.
    sim_setStoryModels(kJason, 0, 0);
    story::rememberBecameModel(kNewModel);
    EXPECT_EQ(story::modelIsTheirs(kJason, kNewModel), 0) << "a model the player became";
    story::learnStoryModel(kJason, kOtherModel);
    EXPECT_EQ(story::modelIsTheirs(kJason, kOtherModel), 1);
    EXPECT_EQ(story::modelIsTheirs(kJason, 0x0ABCULL), 0) << "Jason has learned models, this isn't one";
}

TEST_F(StoryTest, AtMostSixStoryModelsAndNeverABecameOne) {
    // Learns 0x101 to 0x107. The list stops at six with 0x106 last, so a full list turns the
    // newcomer away, while the list of became models drops its oldest entry instead.
    for (ModelKey m = 1; m <= 7; ++m) story::learnStoryModel(kJason, 0x100 + m);
    ASSERT_EQ(story::learnedStoryModels().size(), 6u);
    EXPECT_EQ(story::learnedStoryModels().back().model, 0x106u);
    story::learnStoryModel(kJason, 0x101);
    EXPECT_EQ(story::learnedStoryModels().size(), 6u) << "no pair twice";
    story::learnStoryModel(0x12345678, 0x200);
    EXPECT_EQ(story::learnedStoryModels().size(), 6u) << "only Jason's and Lucia's";
    // The became list is consulted before a model is learned. Otherwise a body the player merely
    // wore while counted as Lucia could pass for hers later, and a restore would take it for the
    // real character.
    story::rememberBecameModel(kNewModel);
    story::learnStoryModel(kLucia, kNewModel);
    EXPECT_EQ(story::learnedStoryModels().size(), 6u);
    EXPECT_TRUE(logged("story model: 0x00C3C3C3C3C3C3C3 on 0xD058819F is a model you became, not theirs: not learned", from));
    story::learnStoryModel(kLucia, kLuciaModel);
    EXPECT_TRUE(logged("story model: 0xD058819F is 0x00000000D0D0D0D0", from));
}

TEST_F(StoryTest, TwentyFiveBecameModelsKeepTheLast24) {
    // Adds 1 to 25. The limit of 24 pushes out the oldest, so the front becomes 2.
    for (ModelKey m = 1; m <= 25; ++m) story::rememberBecameModel(m);
    ASSERT_EQ(story::becameModels().size(), 24u);
    EXPECT_EQ(story::becameModels().front(), 2u);
    // A model already in the list moves to the back instead of being added twice. The size stays
    // 24, and a model used again is the last to be pushed out.
    story::rememberBecameModel(5);
    EXPECT_EQ(story::becameModels().back(), 5u);
    EXPECT_EQ(story::becameModels().size(), 24u);
}

// ---- status ----
TEST_F(StoryTest, StoryStatusAnswers) {
    EXPECT_EQ(story::storyStatus(), story::kStoryIsCharacter) << "not away";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int status;
    };
    const Entity other = addPed({100, 102, 30, 0});
    // The rows run in this order on one world and build on each other: the player goes into a
    // stranger's body, returns to home, then Jason loses his default model so that his body can't
    // be judged. The loading screen comes last and outranks that undecided state.
    const std::vector<Case> cases = {
        {"a body of no character", [&] { sim_givePlayerPed(other); }, story::kStoryAway},
        {"Jason in his default model", [&] { sim_givePlayerPed(home); }, story::kStoryIsCharacter},
        {"Jason in a model not known", [&] { sim_setStoryModels(kJason, 0, 0); }, story::kStoryUndecided},
        {"a loading screen", [] { sim_setLoadingScreen(100); }, story::kStoryCannotTell},
    };
    // The away state is brought in through the file, because a player who isn't away is reported
    // as the character without a look at the body, as the first check shows. Forgetting first
    // makes the load read the new text.
    writeState("away=1\noriginal_char=072B3FF4\n");
    story::forgetRuntimeState();
    story::loadRuntimeState();
    for (const Case& c : cases) {
        c.arrange();
        sim_advanceClock(1.0);
        EXPECT_EQ(story::storyStatus(), c.status) << c.what;
    }
    sim_setLoadingScreen(0);
    sim_removeEntity(other);
}

// ---- state.ini ----
TEST_F(StoryTest, StateFileIsReadAsWritten) {
    // Both peds exist, but only this one carries Jason's character. The rows use the pair to show
    // that a stored handle is accepted only while its ped still is the character named by
    // original_char.
    const Entity kept = addPed({100, 110, 30, 0});
    sim_setPedCharacter(kept, kJason);
    const Entity stranger = addPed({100, 111, 30, 0});
    sim_setPedCharacter(stranger, kLucia);
    struct Case {
        const char* what;
        std::string text;
        bool away;
        // The handle expected to survive the load; an unset one means that the stored ped was
        // dropped.
        Entity hidden;
        uint32_t character;
        const char* line;
    };
    // Marks a row as written in this run of the game. A stored handle is used only with this line:
    // the first two rows name a ped that does exist, yet drop it because their session is
    // different or absent.
    const std::string same = "original_session=" + util::sessionId() + "\n";
    // Away comes from the away key when there is one, so away=0 wins over a stored ped. Without
    // the key a stored ped alone means away. A handle that can't be used still leaves the player
    // away with the character known, so a restore can ask the game's record.
    const std::vector<Case> cases = {
        {"an earlier run", "away=1\noriginal_char=D058819F\noriginal_ped=" + handleText(kept) + "\noriginal_session=1-2\n",
         true, Entity{}, kLucia, "restore state: away from story character 0xD058819F (an earlier run of the game)"},
        {"no away key, a ped", "original_ped=" + handleText(kept) + "\noriginal_char=072B3FF4\n", true, Entity{},
         kJason, "(an earlier run of the game)"},
        {"away=0 with a ped", "away=0\noriginal_ped=" + handleText(kept) + "\n", false, Entity{}, 0, nullptr},
        {"this run: the hidden ped taken over",
         "away=1\noriginal_char=072B3FF4\noriginal_borrowed=1\noriginal_ped=" + handleText(kept) + "\n" + same, true,
         kept, kJason, "(this run of the game), an NPC you took over"},
        {"this run: the ped is the player again", "away=1\noriginal_char=072B3FF4\noriginal_ped=" + handleText(home) + "\n" + same,
         false, Entity{}, kJason, nullptr},
        {"this run: somebody else's character now",
         "away=1\noriginal_char=072B3FF4\noriginal_ped=" + handleText(stranger) + "\n" + same, true, Entity{}, kJason,
         nullptr},
        {"this run: a malformed handle", "away=1\noriginal_char=072B3FF4\noriginal_ped=12:34\n" + same, true, Entity{},
         kJason, nullptr},
    };
    for (const Case& c : cases) {
        writeState("# a header\n" + c.text);
        story::forgetRuntimeState();
        // A log position local to the row, which hides the fixture's entity list of the same name.
        const int before = sim_logCount();
        story::loadRuntimeState();
        const story::RuntimeState s = story::runtimeState();
        EXPECT_TRUE(s.loaded) << c.what;
        EXPECT_EQ(s.away, c.away) << c.what;
        EXPECT_TRUE(s.hiddenStoryPed == c.hidden) << c.what;
        // The character matters only to a player who is away, so rows that end as not away don't
        // have theirs compared.
        if (c.away) {
            EXPECT_EQ(s.originalCharacter, c.character) << c.what;
        }
        if (c.line) {
            EXPECT_TRUE(logged(c.line, before)) << c.what;
        }
    }
    sim_removeEntity(kept);
    sim_removeEntity(stranger);
}

// A copy unloaded while away never saw the game hand the story ped back: the next copy finds the
// player in it, still hidden, and gives it back its looks and its freedom.
TEST_F(StoryTest, AReloadFindingThePlayerInTheHiddenPedShowsIt) {
    // Hidden first, so that expectPlayable() at the end can pass only if the load itself shows the
    // ped and frees it.
    story::hidePed(home, true);
    writeState("away=1\noriginal_char=072B3FF4\noriginal_ped=" + handleText(home) + "\noriginal_session=" +
               util::sessionId() + "\n");
    story::loadRuntimeState();
    EXPECT_FALSE(story::runtimeState().away);
    expectPlayable();
}

TEST_F(StoryTest, ModelListsAreTrimmedAndZerosSkipped) {
    // Numbers are hexadecimal without a prefix, in either case and of any width: 1A2B, ff and
    // sixteen digits all read. Spaces around them are cut, a 0 is no model, and the empty piece
    // after a trailing comma adds nothing.
    writeState("story_model.072B3FF4= 1A2B, 0 , ff \nbecame_models=0000000000000007,\n");
    story::loadRuntimeState();
    ASSERT_EQ(story::learnedStoryModels().size(), 2u);
    EXPECT_EQ(story::learnedStoryModels()[0].model, 0x1A2Bu);
    EXPECT_EQ(story::learnedStoryModels()[1].model, 0xFFu);
    EXPECT_EQ(story::learnedStoryModels()[1].character, kJason);
    ASSERT_EQ(story::becameModels().size(), 1u);
    EXPECT_EQ(story::becameModels()[0], 7u);
}

TEST_F(StoryTest, NothingIsReadBeforeThereIsAPlayer) {
    writeState("away=1\noriginal_char=072B3FF4\n");
    // The player won't exist for another 1000 frames. The load must then leave loaded false,
    // because a load that counted as done would never be tried again and the away state in the
    // file would be lost.
    sim_setPlayerFromFrame(sim_frameIndex() + 1000);
    story::loadRuntimeState();
    EXPECT_FALSE(story::runtimeState().loaded);
    sim_setPlayerFromFrame(0);
    story::loadRuntimeState();
    EXPECT_TRUE(story::runtimeState().away);
}

TEST_F(StoryTest, SavingKeepsOtherKeysAndPutsItsHeaderBack) {
    // An older header text and two keys the story module doesn't own. Saving must replace the
    // header and carry the foreign keys over, as state.ini is shared with another feature.
    writeState("# Quorvane runtime state (used to recover after a hot reload)\nfreecam_active=1\nfreecam_mode=2\n");
    story::loadRuntimeState();
    story::saveRuntimeState();
    const std::string text = readState();
    // rfind() with position 0 can match only at the very start, so this tests that the text begins
    // with the header.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u) << text;
    EXPECT_NE(text.find("freecam_active=1"), std::string::npos);
    EXPECT_NE(text.find("freecam_mode=2"), std::string::npos);
    const std::vector<std::string> order = {"original_ped=\n", "original_char=\n", "original_borrowed=0\n",
                                            "original_session=\n", "away=0\n", "story_model.072B3FF4=\n",
                                            "story_model.D058819F=\n", "became_models=\n"};
    // Each search starts where the last one matched, which checks the order as well as the
    // presence of the keys. After a miss the position stays put, so one absent key doesn't make
    // the later ones fail too.
    size_t at = 0;
    for (const std::string& line : order) {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << text;
        at = found == std::string::npos ? at : found;
    }
}

// ---- refusals ----
TEST_F(StoryTest, TakeOverRefusalsInOrder) {
    const Vec3 beside{101, 100, 30, 0};
    struct Case {
        const char* what;
        std::function<Entity()> make;
        const char* answer;
    };
    // addPed() leaves the population type at 0, which is refused by itself. The dead, animal,
    // story character and vehicle rows still get their own answers, so those checks must come
    // before the one on population.
    const std::vector<Case> cases = {
        {"gone", [] { return Entity{1, 2}; }, "That ped is gone"},
        {"a vehicle", [&] { return addVehicle(beside); }, "That ped is gone"},
        {"the player", [] { return sim_playerPed(); }, "That's you"},
        {"dead", [&] { Entity e = addPed(beside); sim_setPedDead(e, 1); return e; }, "That ped is dead"},
        {"an animal", [&] { Entity e = addPed(beside); SimBodyState s{}; s.flags = SIM_ANIMAL; sim_setBodyState(e, &s);
                            return e; },
         "Animals can't be taken over: become one in Spawner > Ped Spawner > Animals"},
        {"a story character", [&] { Entity e = addPed(beside); sim_setPedCharacter(e, kLucia); return e; },
         "Story characters can't be taken over"},
        {"in a vehicle", [&] { Entity e = addPed(beside); sim_setPedInVehicle(e, addVehicle(beside), 0); return e; },
         "That ped is in a vehicle"},
        {"ambient", [&] { Entity e = addPed(beside); sim_setPopulationType(e, 4); return e; }, nullptr},
        {"population 6", [&] { Entity e = addPed(beside); sim_setPopulationType(e, 6); return e; },
         "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them"},
        {"population 0", [&] { return addPed(beside); },
         "That ped is part of a story scene: Model Changer > Copy Nearest NPC copies them"},
    };
    for (const Case& c : cases) {
        const char* answer = story::takeOverRefusal(c.make());
        if (c.answer) {
            ASSERT_NE(answer, nullptr) << c.what;
            EXPECT_STREQ(answer, c.answer) << c.what;
        } else {
            EXPECT_EQ(answer, nullptr) << c.what;
        }
    }
    EXPECT_TRUE(logged("refused, population type 6", from));
    // Its own spawn is allowed whatever the population type.
    Entity own;
    ASSERT_TRUE(inWorker([&] { return spawning::createPed(kNewModel, beside, 0, &own); }));
    EXPECT_EQ(story::takeOverRefusal(own), nullptr);
    spawning::deleteEntity(own);
}

TEST_F(StoryTest, ABodyguardIsRefusedWhileTheBodyguardsSaySo) {
    const Entity guard = addPed({101, 100, 30, 0});
    // Type 4 would be allowed, so the slot alone decides here. Clearing it shows that an empty
    // slot means no bodyguards rather than an error.
    sim_setPopulationType(guard, 4);
    game::slots().isGuard = [guard](const Entity& ped) { return ped == guard; };
    EXPECT_STREQ(story::takeOverRefusal(guard), "That's one of your bodyguards");
    game::slots().isGuard = {};
    EXPECT_EQ(story::takeOverRefusal(guard), nullptr);
}

TEST_F(StoryTest, TheHiddenStoryPedIsRefusedAsYourOwn) {
    // The change leaves home behind as the hidden ped, which turns the answer for it from \"That's
    // you\" into the hint to use the restore.
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    EXPECT_STREQ(story::takeOverRefusal(home), "That's your own character: use Restore Original Character");
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
}

TEST_F(StoryTest, SwitchBlockers) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* answer;
    };
    const Entity car = addVehicle({100, 100, 30, 0});
    // These answers are for switching between the leads. A model change isn't held back by the
    // vehicle rule: AChangeInACarTakesTheSameSeat makes one from inside a car.
    const std::vector<Case> cases = {
        {"free", [] {}, nullptr},
        {"dead", [] { sim_setPedDead(sim_playerPed(), 1); }, "No player character to switch from"},
        {"a switch", [] { sim_setCharacterSwitch(10); }, "Wait for the character switch to finish"},
        {"a loading screen", [] { sim_setLoadingScreen(10); }, "Wait for the loading screen to finish"},
        {"in a car", [&] { sim_setPedInVehicle(sim_playerPed(), car, -1); }, "Get out of the vehicle first"},
    };
    for (const Case& c : cases) {
        // All four conditions are cleared before each row, so a row shows one blocker alone and
        // the order in which they are checked doesn't matter.
        sim_setPedDead(home, 0);
        sim_setCharacterSwitch(0);
        sim_setLoadingScreen(0);
        sim_setPedInVehicle(home, Entity{}, 0);
        c.arrange();
        const char* answer = story::switchBlocker();
        if (c.answer) {
            ASSERT_NE(answer, nullptr) << c.what;
            EXPECT_STREQ(answer, c.answer) << c.what;
        } else {
            EXPECT_EQ(answer, nullptr) << c.what;
        }
    }
    sim_setPedDead(home, 0);
    sim_setCharacterSwitch(0);
    sim_setLoadingScreen(0);
    // The ped gets out before its car is removed below.
    sim_setPedInVehicle(home, Entity{}, 0);
    sim_removeEntity(car);
}

// ---- flows ----
TEST_F(StoryTest, ChangeModelThenRestoreThroughTheHiddenPed) {
    // The new body's own health rule, without your character's, which never goes past its max.
    asplayer::fightLikeYourCharacter() = false;
    sim_setEntityHealth(home, 350);
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    EXPECT_FALSE(body == home);
    EXPECT_EQ(sim_entityModel(body), kNewModel);
    EXPECT_EQ(sim_entityHealth(body), 350) << "the larger of the old health and the new maximum";
    expectPlayable();
    // The old body isn't deleted: it stays in the world, invisible and frozen, so that a restore
    // can hand back the very same ped with all it carries and wears.
    EXPECT_FALSE(sim_entityVisible(home));
    EXPECT_TRUE(sim_entityFrozen(home));
    const story::RuntimeState s = story::runtimeState();
    EXPECT_TRUE(s.away);
    EXPECT_TRUE(s.hiddenStoryPed == home);
    EXPECT_EQ(s.originalCharacter, kJason);
    EXPECT_TRUE(story::isAwayFromStoryCharacter());
    EXPECT_TRUE(story::restoreNeeded());
    EXPECT_TRUE(logged("model change: now 0x00C3C3C3C3C3C3C3", from));
    // The handle is on disk as soon as the change is over, so a copy loaded later in this run of
    // the game can still find the hidden ped.
    EXPECT_NE(readState().find("original_ped=" + handleText(home)), std::string::npos);
    // The same model again: nothing made.
    const int peds = sim_entityCount(SIM_PED);
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    EXPECT_EQ(sim_entityCount(SIM_PED), peds);

    std::string err;
    ASSERT_TRUE(inWorker([&] { return story::restoreOriginalCharacter(&err); })) << err;
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
    EXPECT_FALSE(sim_entityExists(body)) << "the made body is deleted";
    EXPECT_FALSE(story::runtimeState().away);
    EXPECT_TRUE(logged("restore: you're story character 0x072B3FF4 again (the ped kept hidden)", from));
    EXPECT_NE(readState().find("away=0"), std::string::npos);
}

TEST_F(StoryTest, EachChangeOfThePlayersModelIsToldWithBothModels) {
    // Collects events for as long as it lives, so it has to exist before the first change.
    const game_support::Heard heard;
    const Entity npc = addPed({105, 100, 30, 0});
    sim_setPopulationType(npc, 4);
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); })) << "the same model: nothing changes";
    // Read before the take-over, while the NPC is still a ped of its own.
    const ModelKey npcModel = sim_entityModel(npc);
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
    // The old model of each event is the new model of the one before, back to Jason at the end.
    // Three entries for four calls: asking for the model already worn tells nothing.
    const std::pair<ModelKey, ModelKey> told[] = {{kJasonModel, kNewModel}, {kNewModel, npcModel}, {npcModel, kJasonModel}};
    // The new body was made quietly: no EntityCreated among them.
    ASSERT_EQ(heard.events.size(), std::size(told));
    for (size_t i = 0; i < std::size(told); ++i) {
        EXPECT_EQ(heard.events[i].kind, events::Kind::ModelChanged) << i;
        EXPECT_EQ(heard.events[i].oldModel, told[i].first) << i;
        EXPECT_EQ(heard.events[i].model, told[i].second) << i;
    }
    sim_removeEntity(npc);
}

// The events read the player's model for their listener alone: without one, a change, a take-over and
// a restore read it only as often as they need it themselves, five times fewer than with one.
TEST_F(StoryTest, WithNobodyListeningTheChangesReadNoModelForTheEvents) {
    // Plays the same round trip each time it is called, with an NPC of its own, and returns how
    // many model reads it took. Both runs start and end in home, so their counts can be compared.
    const auto modelReads = [&] {
        const Entity npc = addPed({105, 100, 30, 0});
        sim_setPopulationType(npc, 4);
        const uint64_t before = sim_nativeCallsOf(natives::entity::kModel);
        EXPECT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
        EXPECT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
        EXPECT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
        const uint64_t reads = sim_nativeCallsOf(natives::entity::kModel) - before;
        sim_removeEntity(npc);
        return reads;
    };
    // Has to be measured before heard exists, since its construction starts the listening. The
    // second run then shows five more reads for its three events.
    const uint64_t quiet = modelReads();
    const game_support::Heard heard;
    EXPECT_EQ(modelReads(), quiet + 5);
    EXPECT_EQ(heard.events.size(), 3u);
}

// Invisible or Ghost Observer hid the player on purpose: the visibility window after a change leaves
// them hidden; without either it shows the new body.
TEST_F(StoryTest, TheVisibilityWindowLeavesAPlayerHiddenOnPurpose) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    struct Case {
        const char* what;
        // Points at the slot a row fills, or is null when nothing hides the player.
        std::function<bool()> game::Slots::*hider;
        bool shown;
    };
    const Case cases[] = {
        {"Invisible", &game::Slots::playerInvisible, false},
        {"Ghost Observer", &game::Slots::ghostObserverOn, false},
        {"neither", nullptr, true},
    };
    for (const Case& c : cases) {
        // Replaces the whole set of slots, so the hider of the row before is gone.
        game::slots() = game::Slots{};
        if (c.hider) game::slots().*c.hider = [] { return true; };
        // Hidden again for each row and followed by a single tick. The row in which nothing hides
        // the player comes last on purpose: that the body is shown there proves the window was
        // still open during the two rows before it.
        sim_setEntityVisible(body, 0);
        tickFrames(1);
        EXPECT_EQ(sim_entityVisible(body) != 0, c.shown) << c.what;
    }
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
}

// An animal body needs no way back to the story character while playing as an animal says so.
TEST_F(StoryTest, AnAnimalPlayerNeedsNoRestore) {
    const Vec3 at{100, 100, 30, 0};
    sim_givePlayerPed(sim_addEntity(SIM_PED, kOtherModel, &at, 0));
    // away=0 makes the model list the only reason for a restore: the player wears a model they
    // once became, though the file doesn't call them away. restoreNeeded() picks the file up
    // itself here, as no load is called.
    writeState("away=0\nbecame_models=00D4D4D4D4D4D4D4\n");
    story::forgetRuntimeState();
    EXPECT_TRUE(story::restoreNeeded()) << "a model the player became";
    game::slots().playerIsAnimal = [] { return true; };
    EXPECT_FALSE(story::restoreNeeded());
}

TEST_F(StoryTest, ChoosingTheStoryModelWhileAwayBringsTheHiddenPedBack) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    // Asking for Jason's own model while he waits hidden counts as a restore. Making a ped of that
    // model instead would leave two Jasons, with the player in the copy.
    ASSERT_TRUE(inWorker([&] { return story::changeModel(homeModel); }));
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
}

TEST_F(StoryTest, AChangeInACarTakesTheSameSeat) {
    const Entity car = addVehicle({100, 100, 30, 0});
    // Seat 0 and not the driver's seat, -1, so a change that always seated the new body behind the
    // wheel would be caught.
    sim_setPedInVehicle(home, car, 0);
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    EXPECT_TRUE(sim_pedVehicle(sim_playerPed()) == car);
    EXPECT_EQ(sim_pedSeat(sim_playerPed()), 0);
    // The body leaves the car first, because a restore seats the returning ped where the old body
    // sat and the car is removed below.
    sim_setPedInVehicle(sim_playerPed(), Entity{}, 0);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
    sim_removeEntity(car);
}

TEST_F(StoryTest, AFailedModelChangeLeavesThePlayerAsTheyWere) {
    // Control never reaches the new ped. By then the ped has been made, so the change has to undo
    // its own work: delete it, keep home visible and free, and write away=0.
    sim_setControlFrames(1, -1);
    const int peds = sim_entityCount(SIM_PED);
    EXPECT_FALSE(inWorker([] { return story::changeModel(kNewModel); }));
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
    EXPECT_EQ(sim_entityCount(SIM_PED), peds) << "the new ped is deleted";
    EXPECT_FALSE(story::runtimeState().away);
    EXPECT_TRUE(logged("model change: control didn't move to the new ped", from));
    EXPECT_NE(readState().find("away=0"), std::string::npos);
    // New bodies are made with creation events muted. A failure has to end the muting too, or
    // later spawns would go unannounced.
    EXPECT_FALSE(spawning::creationIsQuiet());
}

TEST_F(StoryTest, TheHiddenPedGoneRestoreTakesTheRecordAndTheSeat) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    const Entity car = addVehicle({100, 100, 30, 0});
    sim_setPedInVehicle(body, car, -1);
    sim_removeEntity(home);  // a reloaded save
    // The record has to forget the ped as well. With the entity gone and the record empty, the
    // restore must have the game spawn Jason, so now is a new ped and not home.
    sim_setStoryPed(kJason, Entity{});
    std::string err;
    ASSERT_TRUE(inWorker([&] { return story::restoreOriginalCharacter(&err); })) << err;
    const Entity now = sim_playerPed();
    EXPECT_TRUE(now == sim_storyPed(kJason));
    EXPECT_TRUE(sim_pedVehicle(now) == car) << "seated where the deleted body sat";
    EXPECT_EQ(sim_pedSeat(now), -1);
    expectPlayable();
    EXPECT_TRUE(logged("is gone or isn't yours any more: asking the game's record", from));
    EXPECT_TRUE(logged("restore: 0x072B3FF4 isn't in the world: spawning it", from));
    EXPECT_TRUE(logged("(from the game's record)", from));
    EXPECT_FALSE(story::runtimeState().away);
    sim_setPedInVehicle(now, Entity{}, 0);
    sim_removeEntity(car);
}

TEST_F(StoryTest, RestoreFallsBackToTheOtherLeadAndSaysSo) {
    // The record route waits seconds for each character: coarser frames get there sooner.
    sim_setFrameStep(0.1);
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    sim_removeEntity(home);
    sim_setStoryPed(kJason, Entity{});
    // Jason can't come while Lucia still can, so the restore goes on to its second candidate and
    // the player ends as a lead all the same.
    sim_setStoryBringIn(kJason, -1, nullptr, 1);
    std::string err;
    ASSERT_TRUE(inWorker([&] { return story::restoreOriginalCharacter(&err); })) << err;
    EXPECT_TRUE(sim_playerPed() == sim_storyPed(kLucia));
    expectPlayable();
    EXPECT_TRUE(logged("restore: the game won't bring 0x072B3FF4 into the world", from));
    EXPECT_TRUE(notified("Your own story character wouldn't come back, so you're Lucia"));
}

TEST_F(StoryTest, ADownedRecordIsRevivedFirst) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    sim_removeEntity(home);
    sim_setStoryPed(kJason, Entity{});
    // The last argument marks Jason's record as down. The restore has to revive it before it can
    // ask for him, and the flag must be clear afterwards.
    sim_setStoryRecord(kJason, 1, 1, 1, 1);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
    EXPECT_TRUE(logged("restore: 0x072B3FF4 is down: reviving", from));
    EXPECT_FALSE(sim_storyRecordDown(kJason));
    EXPECT_TRUE(sim_playerPed() == sim_storyPed(kJason));
}

TEST_F(StoryTest, NoCandidateLeavesThePlayerInTheirBodyToldWhy) {
    // The record route waits seconds for each character: coarser frames get there sooner.
    sim_setFrameStep(0.1);
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    sim_removeEntity(home);
    // With both leads out of reach the restore runs out of candidates. It must then leave the
    // player in a playable body and keep the away state, in memory and on disk, so that a later
    // try still knows where to go back to.
    for (uint32_t c : {kJason, kLucia}) {
        sim_setStoryPed(c, Entity{});
        sim_setStoryBringIn(c, -1, nullptr, 1);
    }
    std::string err;
    EXPECT_FALSE(inWorker([&] { return story::restoreOriginalCharacter(&err); }));
    EXPECT_EQ(err, "the game wouldn't hand out Jason or Lucia right now: try again outside a mission or loading screen");
    EXPECT_TRUE(sim_playerPed() == body);
    expectPlayable();
    EXPECT_TRUE(story::runtimeState().away);
    EXPECT_NE(readState().find("away=1"), std::string::npos);
    sim_setStoryBringIn(kJason, 2, nullptr, 1);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); })) << "the next try works";
}

TEST_F(StoryTest, TheHiddenPedRefusingControlIsHiddenAgain) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    // Set after the change, which needs the same way of moving control, so only the restore fails.
    // The hidden ped is there and fine, but never takes control.
    sim_setControlFrames(1, -1);
    std::string err;
    EXPECT_FALSE(inWorker([&] { return story::restoreOriginalCharacter(&err); }));
    EXPECT_EQ(err, "the game didn't hand control back");
    EXPECT_TRUE(sim_playerPed() == body);
    expectPlayable();
    // The restore had to make home ready for the player. After the failure it must be hidden again
    // and kept as the way back, or a second visible Jason would stand about.
    EXPECT_FALSE(sim_entityVisible(home));
    EXPECT_TRUE(story::runtimeState().hiddenStoryPed == home);
    sim_setControlFrames(1, 2);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
}

TEST_F(StoryTest, PlayAsNpcAndGiveItBack) {
    const Entity npc = addPed({105, 100, 30, 0});
    sim_setPopulationType(npc, 4);
    // Tells the two ways of leaving a body apart: an NPC that was taken over is handed back to the
    // game and goes on living, while a body made for a model change is deleted.
    const uint64_t handBacks = sim_handBackCount();
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
    EXPECT_TRUE(sim_playerPed() == npc);
    expectPlayable();
    EXPECT_TRUE(story::runtimeState().borrowed);
    EXPECT_NE(readState().find("original_borrowed=1"), std::string::npos);
    // A second NPC: the first is handed back and stays, the new one comes 1.5 m beside it.
    const Entity second = addPed({110, 100, 30, 0});
    sim_setPopulationType(second, 3);
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(second); }));
    EXPECT_TRUE(sim_playerPed() == second);
    EXPECT_TRUE(sim_entityExists(npc));
    EXPECT_EQ(sim_handBackCount(), handBacks + 1);
    // The second take-over must not store the first NPC as the ped to return to. The hidden ped
    // stays the story character however many bodies come between.
    EXPECT_TRUE(story::runtimeState().hiddenStoryPed == home);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
    EXPECT_EQ(sim_handBackCount(), handBacks + 2);
    EXPECT_TRUE(sim_entityExists(second)) << "handed back to the game, not deleted";
    sim_removeEntity(npc);
    sim_removeEntity(second);
}

TEST_F(StoryTest, AModelChangeFromABorrowedNpcGivesItBackAndComesBesideIt) {
    const Entity npc = addPed({105, 100, 30, 0});
    sim_setPopulationType(npc, 4);
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
    // Counted after the take-over, so the one hand-back expected below belongs to the model
    // change.
    const uint64_t handBacks = sim_handBackCount();
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    EXPECT_EQ(sim_entityModel(body), kNewModel);
    expectPlayable();
    EXPECT_TRUE(sim_entityExists(npc));
    EXPECT_EQ(sim_handBackCount(), handBacks + 1);
    // The new body was made, not taken over. If this flag stayed set, the restore at the end would
    // hand the body to the game instead of deleting it.
    EXPECT_FALSE(story::runtimeState().borrowed);
    Vec3 at, old;
    sim_entityPosition(body, &at);
    sim_entityPosition(npc, &old);
    // The NPC keeps its place when it is given back, so the new body appears 1.5 m to the side
    // rather than inside it.
    EXPECT_NEAR(entities::distance(at, old), 1.5f, 0.1f);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
    EXPECT_TRUE(sim_playerPed() == home);
    EXPECT_FALSE(sim_entityExists(body));
}

TEST_F(StoryTest, PlayAsNpcRefusedOrFailedChangesNothing) {
    const Entity npc = addPed({105, 100, 30, 0});
    // An NPC with the default population type 0 is refused before anything moves. Type 2 below
    // gets past that check and fails later, when control doesn't arrive, and neither failure may
    // leave the player away.
    EXPECT_FALSE(inWorker([&] { return story::playAsNpc(npc); })) << "population type 0";
    sim_setPopulationType(npc, 2);
    sim_setControlFrames(0, -1);
    EXPECT_FALSE(inWorker([&] { return story::playAsNpc(npc); }));
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
    EXPECT_FALSE(story::runtimeState().away);
    EXPECT_TRUE(logged("play as npc: control didn't move to", from));
    sim_removeEntity(npc);
}

TEST_F(StoryTest, LeadSwitchRefusals) {
    struct Case {
        const char* what;
        bool toJason;
        std::function<void()> arrange;
        bool ok;
        const char* reason;
    };
    const Entity car = addVehicle({100, 100, 30, 0});
    const Entity stranger = addPed({100, 104, 30, 0});
    // Being the wanted lead already counts as success, with no reason given. In the other rows the
    // reason handed back must also appear in the log, after a prefix that names the lead.
    const std::vector<Case> cases = {
        {"already the lead", true, [] {}, true, ""},
        {"not a lead", false, [&] { sim_givePlayerPed(stranger); }, false, "you aren't Jason or Lucia right now"},
        {"in a car", false, [&] { sim_setPedInVehicle(home, car, -1); }, false, "Get out of the vehicle first"},
        {"Lucia never comes", false, [] { sim_setStoryBringIn(kLucia, -1, nullptr, 1); }, false,
         "the game wouldn't bring Lucia into the world right now"},
    };
    for (const Case& c : cases) {
        // Undoes the row before: the player is home again, on foot, and Lucia can be brought in.
        sim_givePlayerPed(home);
        sim_setPedInVehicle(home, Entity{}, 0);
        sim_setStoryBringIn(kLucia, 2, nullptr, 1);
        c.arrange();
        std::string err;
        const int before = sim_logCount();
        EXPECT_EQ(inWorker([&] { return story::switchLead(c.toJason, &err); }), c.ok) << c.what;
        EXPECT_EQ(err, c.reason) << c.what;
        if (!c.ok) {
            EXPECT_TRUE(logged(std::string("lead switch to ") + (c.toJason ? "Jason" : "Lucia") + ": " + c.reason, before))
                << c.what;
        }
    }
    sim_givePlayerPed(home);
    sim_setPedInVehicle(home, Entity{}, 0);
    sim_removeEntity(car);
    sim_removeEntity(stranger);
}

TEST_F(StoryTest, LeadSwitchBringsTheOtherLeadInAndTradesPlaces) {
    const Vec3 spot = {100, 100, 30, 0};
    // A heading that isn't 0, so the check below shows that Lucia took it over from the old lead.
    sim_setEntityHeading(home, 45);
    std::string err;
    ASSERT_TRUE(inWorker([&] { return story::switchLead(false, &err); })) << err;
    // The words passed in the latest call of this native. A handle takes up two of them, so words
    // 0 and 1 are home and word 2 is the argument after it.
    const std::vector<uint64_t> kept = game_support::pushed(0x6C660BB25792A0F9ULL);
    ASSERT_EQ(kept.size(), 3u);
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas, and
    // braces don't protect the one inside Entity{...}.
    EXPECT_TRUE((Entity{kept[0], kept[1]} == home));
    EXPECT_EQ(kept[2], 1u) << "the old lead's spot is read as a living ped's";
    const Entity lucia = sim_playerPed();
    EXPECT_TRUE(lucia == sim_storyPed(kLucia));
    expectPlayable();
    Vec3 at;
    sim_entityPosition(lucia, &at);
    EXPECT_NEAR(entities::distance(at, spot), 0.0f, 0.01f) << "on the old lead's spot";
    EXPECT_NEAR(sim_entityHeading(lucia), 45.0f, 0.01f);
    sim_entityPosition(home, &at);
    EXPECT_NEAR(entities::distance(at, spot), 3.0f, 0.2f) << "the old lead 3 m aside";
    EXPECT_TRUE(logged("lead switch: now Lucia (character 0xD058819F), brought into the world for it", from));
    EXPECT_TRUE(notified("Lucia wasn't out in the world, so Quorvane brought them in for the swap."));
    EXPECT_FALSE(story::runtimeState().away) << "away is untouched";
    // On the way back Jason is already in the world, standing where the first swap left him, so
    // the switch must pick the same ped and not a new one.
    ASSERT_TRUE(inWorker([&] { return story::switchLead(true, &err); })) << err;
    EXPECT_TRUE(sim_playerPed() == home);
}

TEST_F(StoryTest, ALeadSwitchThatNeverMovesLeavesTheOtherLeadFreeAndVisible) {
    const Entity lucia = addPed({100, 120, 30, 0});
    sim_setStoryPed(kLucia, lucia);
    // Lucia starts out in the world but invisible. The switch fails, and yet it must leave her
    // visible and unfrozen, since she remains in the world as an ordinary ped.
    sim_setEntityVisible(lucia, 0);
    sim_setControlFrames(0, -1);
    std::string err;
    EXPECT_FALSE(inWorker([&] { return story::switchLead(false, &err); }));
    EXPECT_EQ(err, "the game didn't switch to Lucia");
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
    EXPECT_TRUE(sim_entityVisible(lucia));
    EXPECT_FALSE(sim_entityFrozen(lucia));
    EXPECT_TRUE(logged("Lucia stays beside you, visible and free to move", from));
}

TEST_F(StoryTest, TheWatchStandsAsideWhileTheLeadsSwap) {
    std::string err;
    bool ok = false;
    // Queued directly rather than through inWorker(), because the watch has to tick between the
    // job's frames.
    ASSERT_TRUE(jobs::queue("swap", [&] { ok = story::switchLead(false, &err); }));
    bool learnedDuringSwap = false;
    // The limit of 600 frames ends the loop if the job hangs; ok is then still false and the check
    // after it fails.
    for (int frame = 0; frame < 600 && jobs::busy(); ++frame) {
        tickFrames(1);
        // Asks again whether the job is busy, since it may have ended in this very frame, after
        // which the watch is free to learn. Learning in mid-swap could tie one lead's model to the
        // other.
        if (jobs::busy() && logged("story model: 0x", from)) learnedDuringSwap = true;
    }
    ASSERT_TRUE(ok) << err;
    EXPECT_FALSE(learnedDuringSwap);
    tickFrames(1);
    EXPECT_TRUE(logged("story model: 0xD058819F is 0x00000000D0D0D0D0", from)) << "and looks once it is over";
}

// ---- the per-frame watch ----
TEST_F(StoryTest, TheGameHandingTheStoryPedBackClearsAway) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    // Control goes back to home without any story call, as when the game does it by itself. One
    // tick of the watch has to notice, clear the away state and make the ped visible and free
    // again.
    sim_givePlayerPed(home);
    tickFrames(1);
    EXPECT_FALSE(story::runtimeState().away);
    EXPECT_TRUE(sim_entityVisible(home));
    EXPECT_FALSE(sim_entityFrozen(home));
    sim_removeEntity(body);
}

TEST_F(StoryTest, AVanishedHiddenPedIsDroppedWithinASecond) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    sim_removeEntity(home);
    sim_setStoryPed(kJason, Entity{});
    // 61 frames of 1/60 s are just over one second, enough for a check that runs once a second to
    // come round.
    tickFrames(61);
    EXPECT_TRUE(logged("is gone (a reloaded save, a respawn); the game's record of 0x072B3FF4 is used from now on", from));
    EXPECT_FALSE(entities::entityIsSet(story::runtimeState().hiddenStoryPed));
    // Losing the ped doesn't end being away. Only the handle is dropped, and the restore below
    // then works from the game's record.
    EXPECT_TRUE(story::runtimeState().away);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
}

TEST_F(StoryTest, TheHiddenPedIsParkedBelowAndTheLearningRuns) {
    tickFrames(2);
    EXPECT_TRUE(logged("story model: 0x072B3FF4 is", from));
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    // Shows the hidden ped behind the module's back. The 70 frames that follow are more than a
    // second, in which the watch must hide it again and move it to 25 m below the player.
    sim_setEntityVisible(home, 1);
    tickFrames(70);
    Vec3 player, kept;
    sim_entityPosition(sim_playerPed(), &player);
    sim_entityPosition(home, &kept);
    EXPECT_NEAR(kept.z, player.z - 25.0f, 0.01f);
    EXPECT_FALSE(sim_entityVisible(home));
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
}

TEST_F(StoryTest, DeathOfThePlayedBodyQueuesTheRestore) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    sim_setPedDead(sim_playerPed(), 1);
    // 120 frames are 2.0 s, short of the 2.5 s delay. The loop below allows 60 more, up to 3.0 s,
    // for the restore to be queued.
    tickFrames(60 * 2);
    EXPECT_FALSE(jobs::busy()) << "not before 2.5 s";
    for (int frame = 0; frame < 60 && !jobs::busy(); ++frame) tickFrames(1);
    ASSERT_TRUE(jobs::busy());
    // The job may have started already or still be waiting its turn. An empty running name means
    // that none has started, so the next one in line is asked for instead.
    EXPECT_STREQ(jobs::runningName()[0] ? jobs::runningName() : jobs::nextName(), "Restoring your character");
    for (int frame = 0; frame < 600 && jobs::busy(); ++frame) tickFrames(1);
    EXPECT_TRUE(sim_playerPed() == home);
    expectPlayable();
    EXPECT_TRUE(notified("Your ped died: back to your story character"));
}

TEST_F(StoryTest, TheDeathRestoreWaitsForAnIdleWorker) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    sim_setPedDead(sim_playerPed(), 1);
    bool release = false;
    // Keeps the worker occupied until release is set; scriptWait(0) gives the frame back on each
    // round. release is captured by reference, so the job must have ended before the test returns.
    ASSERT_TRUE(jobs::queue("long", [&] {
        while (!release) scriptWait(0);
    }));
    // Four seconds, well past the 2.5 s delay. The restore must be put off without being queued,
    // and still happen once the worker is idle.
    tickFrames(60 * 4);
    EXPECT_STREQ(jobs::runningName(), "long");
    EXPECT_EQ(jobs::queuedCount(), 0u) << "nothing queued while the worker is busy";
    release = true;
    for (int frame = 0; frame < 600 && !(sim_playerPed() == home); ++frame) tickFrames(1);
    EXPECT_TRUE(sim_playerPed() == home);
    // The player may be home before the restore job has finished, so the worker is given time to
    // become idle before the test ends.
    for (int frame = 0; frame < 100 && jobs::busy(); ++frame) tickFrames(1);
}

// ---- wardrobe rebuild ----
struct RebuildTest : StoryTest {
    void SetUp() override {
        StoryTest::SetUp();
        // Cameras are made when asked for and stay. Tests pass 1 first to make creation fail, or 3
        // as the second argument to have the game take the view back during a hold.
        sim_setScriptCameras(0, -1);
        sim_setStoryDrift(kJason, 0);
    }
    void TearDown() override {
        // Put back before the base class cleans up, since these settings belong to the sim and
        // would reach later tests.
        sim_setScriptCameras(0, -1);
        sim_setStoryDrift(kJason, 0);
        StoryTest::TearDown();
    }
};

TEST_F(RebuildTest, TheHiddenCharacterNeedsNoStandIn) {
    ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
    const Entity body = sim_playerPed();
    ASSERT_TRUE(inWorker([] { return story::wardrobeRebuild(kJason); }));
    const Entity fresh = sim_storyPed(kJason);
    EXPECT_FALSE(fresh == home);
    // The rebuild replaces the ped, so the stored handle has to follow, here and in the file. The
    // old one names a ped that no longer exists, and a restore would not find it.
    EXPECT_TRUE(story::runtimeState().hiddenStoryPed == fresh);
    EXPECT_FALSE(sim_entityVisible(fresh));
    EXPECT_TRUE(sim_playerPed() == body);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_EQ(sim_findLog("view hold:", from), -1);
    EXPECT_NE(readState().find("original_ped=" + handleText(fresh)), std::string::npos);
    ASSERT_TRUE(inWorker([] { return story::restoreOriginalCharacter(nullptr); }));
}

// A rebuild from Story: while the player is in the hidden stand-in, state.ini already says the way
// back (away from Jason, the stand-in and its held view, in this run); once the new body has
// control it says Story again.
TEST_F(RebuildTest, WhileThePlayerIsInTheStandInTheStateFileSaysTheWayBack) {
    ASSERT_TRUE(jobs::queue("rebuild", [] { story::wardrobeRebuild(kJason); }));
    Entity stand;
    std::string during;
    for (int frame = 0; frame < 600 && jobs::busy(); ++frame) {
        sim_runFrames(1);
        if (during.empty() && entities::entityIsSet(story::standIn()) && sim_playerPed() == story::standIn()) {
            stand = story::standIn();
            during = readState();
        }
    }
    ASSERT_FALSE(during.empty()) << "control never went to the stand-in";
    for (const std::string& line : {std::string("away=1\n"), std::string("original_char=072B3FF4\n"),
                                    "stand_in=" + handleText(stand) + "\n", "original_session=" + util::sessionId()})
        EXPECT_NE(during.find(line), std::string::npos) << line << during;
    // A real camera id has to be stored, because after a reload the file is the only place to
    // learn which view to let go.
    EXPECT_EQ(during.find("stand_in_view=-1"), std::string::npos) << during;
    const std::string after = readState();
    for (const char* line : {"away=0\n", "stand_in=\n", "stand_in_view=-1\n", "original_session=\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line << after;
    EXPECT_FALSE(sim_entityExists(stand));
    expectPlayable();
}

// A copy unloaded after the new body took control, before the rebuild deleted its stand-in: the next
// copy deletes the hidden stand-in and lets the held view go.
TEST_F(RebuildTest, AReloadDeletesAStandInLeftBehindAndLetsTheViewGo) {
    story::ViewHold hold = story::holdView();
    ASSERT_GE(hold.camera, 0);
    const Entity stand = addPed({100, 100, 30, 0});
    story::hidePed(stand, true);
    writeState("away=1\noriginal_char=072B3FF4\nstand_in=" + handleText(stand) + "\nstand_in_view=" +
               std::to_string(hold.camera) + "\noriginal_session=" + util::sessionId() + "\n");
    story::loadRuntimeState();
    EXPECT_FALSE(sim_entityExists(stand));
    EXPECT_TRUE(logged("of a rebuild that didn't finish is deleted", from));
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_FALSE(sim_renderingScriptCams());
    const std::string text = readState();
    EXPECT_NE(text.find("stand_in=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("stand_in_view=-1\n"), std::string::npos) << text;
    EXPECT_TRUE(sim_playerPed() == home);
}

TEST_F(RebuildTest, AFarRespawnIsHiddenMovedBackAndShown) {
    const Vec3 away{140, 100, 30, 0};
    // The spot is 40 m along x from the player at 100, which is the distance the log line names.
    // The game puts the new ped there and the rebuild must bring it back.
    sim_setStoryBringIn(kJason, 2, &away, 1);
    sim_setEntityHealth(home, 320);
    ASSERT_TRUE(inWorker([] { return story::wardrobeRebuild(kJason); }));
    const Entity fresh = sim_playerPed();
    EXPECT_TRUE(fresh == sim_storyPed(kJason));
    EXPECT_FALSE(fresh == home);
    expectPlayable();
    Vec3 at;
    sim_entityPosition(fresh, &at);
    EXPECT_NEAR(entities::distance(at, Vec3{100, 100, 30, 0}), 0.0f, 0.01f);
    // A fresh ped would come with health of its own; the 320 set above has to be carried over from
    // the old body.
    EXPECT_EQ(sim_entityHealth(fresh), 320);
    EXPECT_TRUE(logged("wardrobe rebuild: the game spawned 0x072B3FF4 40 m from you; back on your spot", from));
    EXPECT_TRUE(logged("view hold: camera 0x", from));
    EXPECT_EQ(sim_scriptCameraCount(), 0) << "the held view is released";
    EXPECT_FALSE(sim_renderingScriptCams());
    EXPECT_FALSE(entities::entityIsSet(story::standIn()));
    EXPECT_FALSE(spawning::creationIsQuiet());
}

TEST_F(RebuildTest, TheFreecamKeepsItsCameraThroughAViewHold) {
    game::slots().freecamActive = [] { return true; };
    story::ViewHold hold = story::holdView();
    // -1 means that nothing is held. The freecam draws through its own camera, and a second one
    // would take the picture away from it.
    EXPECT_EQ(hold.camera, -1);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
    EXPECT_TRUE(logged("view hold: Freecam is on: its camera stays", from));
    // Without the freecam the view is held by a camera of its own.
    game::slots().freecamActive = {};
    hold = story::holdView();
    EXPECT_GE(hold.camera, 0);
    EXPECT_EQ(sim_scriptCameraCount(), 1);
    story::releaseView(hold);
    EXPECT_EQ(sim_scriptCameraCount(), 0);
}

TEST_F(RebuildTest, TheViewIsTakenAgainWhenTheGameDropsIt) {
    // The game takes the picture back in the middle of the rebuild, so the hold has to claim it
    // again.
    sim_setScriptCameras(0, 3);
    ASSERT_TRUE(inWorker([] { return story::wardrobeRebuild(kJason); }));
    EXPECT_TRUE(logged("view hold: the game's camera came back", from));
    // No camera can be made at all. Holding the view only hides the swap from sight, so the
    // rebuild must succeed without it.
    sim_setScriptCameras(1, -1);
    ASSERT_TRUE(inWorker([] { return story::wardrobeRebuild(kJason); }));
    EXPECT_TRUE(logged("wasn't made", from));
}

TEST_F(RebuildTest, ADriftingRespawnIsHeldOnTheSpot) {
    const Vec3 away{140, 100, 30, 0};
    sim_setStoryBringIn(kJason, 2, &away, 1);
    // Keeps pulling the new ped off its spot after the rebuild has placed it. The rebuild still
    // counts as a success and leaves a spot hold, which the per-frame watch acts on later.
    sim_setStoryDrift(kJason, 150);
    ASSERT_TRUE(inWorker([] { return story::wardrobeRebuild(kJason); }));
    EXPECT_TRUE(logged("NOT back on your spot (moved again later by the check)", from));
    const Entity fresh = sim_playerPed();
    EXPECT_TRUE(story::spotHold().ped == fresh);
    expectPlayable();
    tickFrames(60);
    EXPECT_TRUE(logged("wardrobe rebuild: the game moved you off your spot again: put back", from));
    Vec3 at;
    sim_entityPosition(fresh, &at);
    EXPECT_LT(entities::distance(at, Vec3{100, 100, 30, 0}), 3.0f);
    // With the 60 frames above this makes 260, about 4.3 s, so the 3 s hold must have run out.
    // Holding any longer would fight a player who walks away.
    tickFrames(200);
    EXPECT_FALSE(entities::entityIsSet(story::spotHold().ped)) << "held for 3 s";
}

TEST_F(RebuildTest, ADeadPlayerIsNotRebuilt) {
    sim_setPedDead(home, 1);
    EXPECT_FALSE(inWorker([] { return story::wardrobeRebuild(kJason); }));
    EXPECT_TRUE(logged("wardrobe rebuild: 0x072B3FF4 is dead: not built afresh now", from));
    EXPECT_TRUE(sim_playerPed() == home);
    // Character 0 is nobody. The call returns before it waits for anything, so it can be made
    // outside a worker.
    EXPECT_FALSE(story::wardrobeRebuild(0));
}

TEST_F(RebuildTest, FailuresLeaveThePlayerInAVisiblePed) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* line;
        bool inStandIn;
    };
    const std::vector<Case> cases = {
        {"the stand-in takes no control", [] { sim_setControlFrames(1, -1); },
         "wardrobe rebuild: control didn't go to the stand-in: nothing changed", false},
        {"the despawn keeps Jason", [] { sim_setStoryBringIn(kJason, 2, nullptr, 0); },
         "wardrobe rebuild: despawn didn't drop 0x072B3FF4", false},
        {"Jason never comes back", [] { sim_setStoryBringIn(kJason, -1, nullptr, 1); },
         "wardrobe rebuild: the character didn't come back: you're in a stand-in of 0x072B3FF4", true},
    };
    for (const Case& c : cases) {
        sim_givePlayerPed(home);
        sim_setControlFrames(1, 2);
        sim_setStoryBringIn(kJason, 2, nullptr, 1);
        // Clears what an earlier row may have stored, and the settings above it make control and
        // Jason's return work again, so each row fails for its own reason.
        story::forgetRuntimeState();
        const int before = sim_logCount();
        c.arrange();
        EXPECT_FALSE(inWorker([] { return story::wardrobeRebuild(kJason); })) << c.what;
        EXPECT_TRUE(logged(c.line, before)) << c.what;
        expectPlayable();
        EXPECT_FALSE(spawning::creationIsQuiet()) << c.what;
        EXPECT_EQ(sim_scriptCameraCount(), 0) << c.what;
        if (!c.inStandIn) {
            EXPECT_TRUE(sim_playerPed() == home) << c.what;
            EXPECT_FALSE(entities::entityIsSet(story::standIn())) << c.what;
            continue;
        }
        EXPECT_TRUE(sim_playerPed() == story::standIn()) << c.what;
        // Being away with Jason as the original lets the ordinary restore finish what the rebuild
        // couldn't, as the steps below do once he can come back.
        EXPECT_TRUE(story::runtimeState().away) << c.what;
        EXPECT_EQ(story::runtimeState().originalCharacter, kJason) << c.what;
        EXPECT_TRUE(story::restoreNeeded()) << c.what;
        EXPECT_TRUE(notified("The game didn't hand the character back: press Model Changer > Restore Original Character"));
        sim_setStoryBringIn(kJason, 2, nullptr, 1);
        std::string err;
        ASSERT_TRUE(inWorker([&] { return story::restoreOriginalCharacter(&err); })) << err;
        expectPlayable();
        // The stand-in wore Jason's own model: leaving it is no model the player became.
        const std::vector<ModelKey>& became = story::becameModels();
        EXPECT_EQ(std::find(became.begin(), became.end(), homeModel), became.end()) << c.what;
    }
    sim_setControlFrames(1, 2);
}

TEST_F(RebuildTest, RestoreRebuildsACharacterInABodyNotTheirs) {
    // Jason himself, in a model the player once became: built afresh from his record.
    story::rememberBecameModel(kOtherModel);
    const Entity odd = addPed({100, 100, 30, 0});
    sim_removeEntity(home);
    sim_setStoryPed(kJason, Entity{});
    // Makes odd the player, Jason by character and the ped in his record, so that only its model
    // speaks against it.
    sim_givePlayerPed(odd);
    sim_setPedCharacter(odd, kJason);
    sim_setStoryPed(kJason, odd);
    writeState("away=1\noriginal_char=072B3FF4\nbecame_models=" + std::string("00D4D4D4D4D4D4D4") + "\n");
    story::forgetRuntimeState();
    // addPed() uses this model. It is neither Jason's default nor on the became list, so it can't
    // be judged, which is why the log calls the body not checked yet. After the rebuild it is
    // remembered as a model the player became.
    ASSERT_EQ(sim_entityModel(odd), 0x1001u);
    std::string err;
    ASSERT_TRUE(inWorker([&] { return story::restoreOriginalCharacter(&err); })) << err;
    EXPECT_TRUE(logged("restore: 0x072B3FF4 is in a body not checked yet body (0x0000000000001001): rebuilding them", from));
    EXPECT_EQ(sim_entityModel(sim_playerPed()), homeModel);
    expectPlayable();
    const std::vector<ModelKey>& became = story::becameModels();
    EXPECT_NE(std::find(became.begin(), became.end(), 0x1001u), became.end());
    EXPECT_TRUE(logged("(rebuilt in place)", from));
}

// The rebuild on the way back leaves the player in its stand-in: the restore did not end on the
// story character, so it says so and the state still points the way back.
TEST_F(RebuildTest, ARestoreLeftInTheStandInIsNoSuccess) {
    const Entity odd = addPed({100, 100, 30, 0});
    sim_removeEntity(home);
    sim_givePlayerPed(odd);
    sim_setPedCharacter(odd, kJason);
    sim_setStoryPed(kJason, odd);
    writeState("away=1\noriginal_char=072B3FF4\n");
    story::forgetRuntimeState();
    sim_setStoryBringIn(kJason, -1, nullptr, 1);
    std::string err;
    EXPECT_FALSE(inWorker([&] { return story::restoreOriginalCharacter(&err); }));
    EXPECT_EQ(err, "the game didn't hand control back");
    EXPECT_TRUE(sim_playerPed() == story::standIn());
    expectPlayable();
    EXPECT_TRUE(story::runtimeState().away);
    EXPECT_EQ(story::runtimeState().originalCharacter, kJason);
    EXPECT_NE(readState().find("away=1"), std::string::npos);
    EXPECT_EQ(sim_findLog("(rebuilt in place)", from), -1);
    EXPECT_TRUE(story::restoreNeeded());
    sim_setStoryBringIn(kJason, 2, nullptr, 1);
    ASSERT_TRUE(inWorker([&] { return story::restoreOriginalCharacter(&err); })) << err;
    expectPlayable();
}

// ---- the body the player becomes, on the player's side ----
constexpr uint32_t kPistol = 0x1B06D571;
constexpr uint32_t kKnife = 0x99B507EA;
constexpr uint32_t kBareHands = 0x5595784F;
// This key and the next name natives whose calls the tests count or whose pushed words they read.
constexpr uint64_t kFixedSetting = 0xFC4BC5C80947D031ULL;
constexpr uint64_t kSetCurrentWeapon = 0xAB6883F352096D4DULL;
// Ids 0 to 39 are read, more than the module writes, so a write to a wrong id shows up in the
// comparison. The ids in asplayer::kValueIds have to stay below this, because the tests use them
// as indexes.
constexpr int kValueIdsRead = 40;

// A ped's own ways as the sim keeps them.
struct Ways {
    uint32_t side = 0, home = 0, personality = 0, style = 0;
    std::vector<int> values, flags, attributes;
    int maxHealth = 0, health = 0;
    // Compares all members, so a field added here joins the before and after checks by itself.
    bool operator==(const Ways&) const = default;
};

Ways waysOf(const Entity& ped) {
    Ways w;
    SimBodyState state{};
    sim_bodyState(ped, &state);
    w.side = state.relationshipGroup;
    w.home = state.homeGroup;
    w.personality = sim_pedPersonality(ped);
    w.style = sim_pedBrawlingStyle(ped);
    // In these three lists the position is the id. Flags keep their raw number, such as 7, and not
    // just on or off, because giving a ped back its own must restore that number.
    for (int id = 0; id < kValueIdsRead; ++id) w.values.push_back(sim_pedValue(ped, id));
    for (int id = 0; id < asplayer::kConfigFlagCount; ++id) w.flags.push_back(sim_pedConfigFlag(ped, id));
    for (int id = 0; id < asplayer::kCombatAttributeCount; ++id) w.attributes.push_back(sim_pedCombatAttributeOn(ped, id));
    w.maxHealth = sim_entityMaxHealth(ped);
    w.health = sim_entityHealth(ped);
    return w;
}

void setGroups(const Entity& ped, uint32_t side, uint32_t home) {
    // Reads the whole state, changes the two groups and writes it back, so the other settings of
    // the body survive.
    SimBodyState state{};
    sim_bodyState(ped, &state);
    state.relationshipGroup = side;
    state.homeGroup = home;
    sim_setBodyState(ped, &state);
}

// The ids whose set state differs from theirs take their raw value, as Copy Flags writes them.
std::vector<int> copiedOver(std::vector<int> mine, const std::vector<int>& theirs) {
    // Only on against off counts. With 7 against 0 mine becomes 0, and with 0 against 3 it becomes
    // 3, but 1 against 3 stays 1 as both are on. theirs must be at least as long as mine.
    for (size_t id = 0; id < mine.size(); ++id)
        if ((mine[id] != 0) != (theirs[id] != 0)) mine[id] = theirs[id];
    return mine;
}

// The list (a log line's "[a b c]") holds the piece.
bool hasPiece(const std::string& list, const std::string& piece) {
    // The characters on both sides are part of the search, so 500=1 is not found inside 1500=1 or
    // 500=12.
    for (const char* before : {"[", " "})
        for (const char* after : {" ", "]"})
            if (list.find(before + piece + after) != std::string::npos) return true;
    return false;
}

// The form the log uses, without the zero padding that handleText() adds for state.ini. The two
// can't stand in for each other.
std::string handleWords(const Entity& e) {
    char text[40];
    snprintf(text, sizeof text, "%llX:%llX", static_cast<unsigned long long>(e.w0), static_cast<unsigned long long>(e.w1));
    return text;
}

// Jason, the player, with his own side, ways, values (100 + id; id 3 is 0 and id 19 below 0, which
// are never written), health, a pistol and a knife; an NPC that stands about with its own, blocked
// by two of the four blocking flags, a knife in its hands. The weapons come through the slots the
// weapons module fills, answered here by the sim.
struct AsPlayerTest : StoryTest {
    Entity npc;
    Entity second;
    void SetUp() override {
        StoryTest::SetUp();
        // Knows only the two weapons these tests hand out. The ids come back in the order of the
        // list, pistol first.
        game::slots().pedWeapons = [](const Entity& ped) {
            std::vector<uint32_t> carried;
            for (uint32_t weapon : {kPistol, kKnife})
                if (sim_pedCarriesWeapon(ped, weapon)) carried.push_back(weapon);
            return carried;
        };
        game::slots().giveWeaponToPed = [](const Entity& ped, uint32_t weapon) {
            sim_giveWeaponNow(ped, weapon);
            return sim_pedCarriesWeapon(ped, weapon) != 0;
        };
        npc = addPed({105, 100, 30, 0});
        second = addPed({110, 100, 30, 0});
        for (const Entity& e : {npc, second}) sim_setPopulationType(e, 4);
        // Jason and the NPC get different numbers for each setting, so a value taken from the
        // wrong ped is noticed.
        setGroups(home, 0xA1A1A1AF, 0xA2A2A2AF);
        sim_setPedPersonality(home, 0xA3A3A3AF);
        sim_setPedBrawlingStyle(home, 0xA4A4A4AF);
        setGroups(npc, 0x5151515F, 0x5252525F);
        sim_setPedPersonality(npc, 0x5353535F);
        sim_setPedBrawlingStyle(npc, 0x5454545F);
        // Id 2 becomes 102 for Jason and 12 for the NPC, which the log later reports as melee
        // stamina 12 -> 102.
        for (int32_t id : asplayer::kValueIds) {
            sim_setPedValue(home, id, 100 + id);
            sim_setPedValue(npc, id, 10 + id);
        }
        // Has to follow the loop, which would overwrite both. They are Jason's values that must
        // not be passed on.
        sim_setPedValue(home, 3, 0);
        sim_setPedValue(home, 19, -5);
        for (int32_t id : asplayer::kBlockingFlagIds) {
            sim_setPedConfigFlag(home, id, 0);
            // Jason has none of the blocking flags and the NPC has two, so the log must name
            // exactly 25 and 131 as cleared.
            sim_setPedConfigFlag(npc, id, id == 25 || id == 131 ? 1 : 0);
        }
        // Three differences: on against off, off against a raw 7, and a raw 3 against off. They
        // show that both directions are copied and that raw numbers survive.
        sim_setPedConfigFlag(home, 500, 1);
        sim_setPedConfigFlag(npc, 500, 0);
        sim_setPedConfigFlag(home, 600, 0);
        sim_setPedConfigFlag(npc, 600, 7);
        sim_setPedConfigFlag(home, 700, 3);
        sim_setPedConfigFlag(npc, 700, 0);
        sim_setPedCombatAttribute(home, 40, 1);
        sim_setPedCombatAttribute(npc, 40, 0);
        sim_setEntityMaxHealth(home, 300);
        sim_setEntityHealth(home, 250);
        sim_setEntityMaxHealth(npc, 150);
        sim_setEntityHealth(npc, 120);
        sim_giveWeaponNow(home, kPistol);
        sim_giveWeaponNow(home, kKnife);
        sim_giveWeaponNow(npc, kKnife);
        sim_setPedCurrentWeapon(npc, kKnife);
    }
    void TearDown() override {
        sim_removeEntity(npc);
        sim_removeEntity(second);
        StoryTest::TearDown();
    }
    // Returns the first whole line that contains the text, or an empty string when there is none,
    // so callers can look at the rest of the line or its end.
    std::string logLineWith(const std::string& text) const {
        const int at = sim_findLog(text.c_str(), from);
        return at < 0 ? std::string() : sim_logLine(at);
    }
};

// A taken-over NPC fights and lives as Jason: his side, home, ways and values, his health and at
// least its own, his weapons with empty hands, and none of the blocking flags; with Copy Flags on,
// every flag and attribute that still differs from Jason is his too. Taking over another NPC gives
// the first its own back, the copied flags and attributes included.
TEST_F(AsPlayerTest, ATakenOverNpcIsYoursUntilYouLeaveItAndThenItsOwnAgain) {
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "Copy Flags on" : "Copy Flags off");
        if (!copy) {
            // Gives the second pass a world of its own. SetUp() also takes a new log position, so
            // lines from the first pass can't satisfy the checks of this one.
            TearDown();
            SetUp();
        }
        asplayer::copyFlags() = copy;
        // Both are read before the take-over, since afterwards the NPC carries Jason's values and
        // its own can't be read from it any more.
        const Ways jason = waysOf(home);
        const Ways before = waysOf(npc);
        ASSERT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
        ASSERT_TRUE(sim_playerPed() == npc);
        const Ways now = waysOf(npc);
        EXPECT_EQ(now.side, jason.side);
        EXPECT_EQ(now.home, jason.home);
        EXPECT_EQ(now.personality, jason.personality);
        EXPECT_EQ(now.style, jason.style);
        for (int32_t id : asplayer::kValueIds)
            EXPECT_EQ(now.values[id], id == 3 || id == 19 ? before.values[id] : jason.values[id]) << "value " << id;
        // The expected flags are built in the order the module has to work: blocking flags off
        // first, then the copying on top. With copying on, flag 600 goes from 7 to 0 and flag 700
        // from 0 to 3.
        std::vector<int> unblocked = before.flags;
        unblocked[25] = unblocked[131] = 0;
        EXPECT_EQ(now.flags, copy ? copiedOver(unblocked, jason.flags) : unblocked);
        EXPECT_EQ(now.attributes, copy ? copiedOver(before.attributes, jason.attributes) : before.attributes);
        EXPECT_EQ(now.maxHealth, 300);
        // The higher of Jason's 250 and the NPC's 120; its maximum rises from 150 to 300 to make
        // room for it.
        EXPECT_EQ(now.health, 250);
        EXPECT_TRUE(sim_pedCarriesWeapon(npc, kPistol));
        EXPECT_TRUE(sim_pedCarriesWeapon(npc, kKnife));
        EXPECT_EQ(sim_pedCurrentWeapon(npc), 0u) << "empty hands, ready to punch";
        EXPECT_EQ(pushed(kSetCurrentWeapon), (std::vector<uint64_t>{npc.w0, npc.w1, kBareHands, 1, 0, 0, 0, 0}));
        EXPECT_EQ(pushed(kFixedSetting), (std::vector<uint64_t>{npc.w0, npc.w1, 0xBACA8EF9}));
        const std::string applied =
            "as player: borrowed ped " + handleWords(npc) +
            ": side 5151515F -> A1A1A1AF (yours A1A1A1AF), personality 5353535F -> A3A3A3AF (yours A3A3A3AF), brawling "
            "style 5454545F -> A4A4A4AF (yours A4A4A4AF), melee stamina 12 -> 102 (yours 102), max health 150 -> 300, "
            "blocking flags cleared [25 131], 2 of 2 weapons given";
        EXPECT_TRUE(logged(applied, from)) << applied;
        const std::string differ = logLineWith("as player: flags differ from the ped you were [");
        // Flags and attributes share one log line. It is split here so that a piece expected among
        // the flags can't be found among the attributes.
        const size_t attributesAt = differ.find("combat attributes differ [");
        ASSERT_NE(attributesAt, std::string::npos) << differ;
        const std::string flagList = differ.substr(0, attributesAt), attributeList = differ.substr(attributesAt);
        // The log gives Jason's side as on or off, so flag 700 reads 700=1 although his raw number
        // is 3.
        for (const char* piece : {"500=1", "600=0", "700=1"}) EXPECT_TRUE(hasPiece(flagList, piece)) << piece << ": " << differ;
        EXPECT_TRUE(hasPiece(attributeList, "40=1")) << differ;
        EXPECT_FALSE(hasPiece(flagList, "25=1") || hasPiece(flagList, "25=0")) << "cleared, so the same as Jason's";
        // Counts afresh what the module should have copied: flags that differ as on against off
        // once the blocking ones are cleared, plus differing attributes. The number has to match
        // the one at the end of the log line.
        int differing = 0;
        for (size_t id = 0; id < unblocked.size(); ++id) differing += (unblocked[id] != 0) != (jason.flags[id] != 0);
        for (size_t id = 0; id < before.attributes.size(); ++id) differing += before.attributes[id] != jason.attributes[id];
        const std::string copiedText = ": " + std::to_string(differing) + " copied (Copy Flags)";
        // The length is compared first, because substr() throws when its start lies beyond the
        // end. The ending must be there with copying on and absent with it off.
        EXPECT_EQ(differ.size() > copiedText.size() && differ.substr(differ.size() - copiedText.size()) == copiedText, copy)
            << differ;
        ASSERT_TRUE(inWorker([&] { return story::playAsNpc(second); }));
        ASSERT_TRUE(sim_playerPed() == second);
        Ways expected = before;
        expected.health = 150;  // its own max again, and no more than that
        EXPECT_EQ(waysOf(npc), expected);
        EXPECT_TRUE(sim_pedCarriesWeapon(npc, kPistol)) << "weapons aren't taken back";
        EXPECT_TRUE(logged("as player: " + handleWords(npc) + " given back its side 5151515F and personality 5353535F", from));
        EXPECT_EQ(logged("as player: " + handleWords(npc) + " given back its own ", from), copy);
        // The first NPC's stored values are dropped once they have been given back, and the
        // second's are stored. An entry left behind would be taken for its first own values at a
        // later take-over.
        EXPECT_FALSE(asplayer::borrowedPeds().count(npc));
        EXPECT_TRUE(asplayer::borrowedPeds().count(second));
    }
}

// Taken over twice before it is left, the NPC keeps the values it had the first time, a flag Copy
// Flags wrote both times included.
TEST_F(AsPlayerTest, TheFirstOwnValuesKeptWin) {
    asplayer::copyFlags() = true;
    const Ways before = waysOf(npc);
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
    ASSERT_EQ(sim_pedConfigFlag(npc, 600), 0) << "Jason's";
    // Changes the NPC while it is being played, then remembers and applies a second time. If the
    // second round replaced the stored values, leaving the NPC would give it 9 and 0x77777777
    // instead of its real ones.
    sim_setPedConfigFlag(npc, 600, 9);
    sim_setPedPersonality(npc, 0x77777777);
    asplayer::rememberOwn(npc);
    ASSERT_TRUE(inWorker([&] {
        asplayer::apply(npc, asplayer::captureProfile(home), true, false);
        return true;
    }));
    EXPECT_EQ(asplayer::borrowedPeds().at(npc).personality, before.personality);
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(second); }));
    EXPECT_EQ(sim_pedPersonality(npc), before.personality);
    // The 7 from before the first take-over, neither Jason's 0 nor the 9 written in between.
    EXPECT_EQ(sim_pedConfigFlag(npc, 600), 7);
}

// A model change gives the new body your ways too; an animal's gets no brawling style, no fixed
// setting and no weapons. Yours of 0 is never written, nor is anything with the option off.
TEST_F(AsPlayerTest, ANewBodyGetsYourWaysAsItCan) {
    struct Case {
        const char* what;
        bool fight;
        bool animal;
        bool noSide;
    };
    const Case cases[] = {
        {"a person", true, false, false},
        {"an animal", true, true, false},
        {"yours has no side", true, false, true},
        {"Fight Like Your Character off", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        // Each row starts from a fresh world, because the row before leaves the player in its
        // changed body. The options are set after this call, as SetUp() resets the asplayer state.
        SetUp();
        asplayer::fightLikeYourCharacter() = c.fight;
        if (c.animal) game::slots().playerIsAnimal = [] { return true; };
        if (c.noSide) setGroups(home, 0, 0xA2A2A2AF);
        // A fresh ped of the model, as the change makes one.
        const Vec3 aside{50, 50, 30, 0};
        // Shows what the model gives a ped before anyone plays it. Peds of one model start out
        // alike, so made tells what must remain wherever nothing of Jason's is written.
        const Entity fresh = sim_addEntity(SIM_PED, kNewModel, &aside, 0);
        const Ways made = waysOf(fresh);
        sim_removeEntity(fresh);
        // The counter runs on across the rows, so only the difference made by this change is
        // compared.
        const uint64_t fixedSettings = sim_nativeCallsOf(kFixedSetting);
        ASSERT_TRUE(inWorker([] { return story::changeModel(kNewModel); }));
        const Entity body = sim_playerPed();
        ASSERT_EQ(sim_entityModel(body), kNewModel);
        const Ways now = waysOf(body);
        if (!c.fight) {
            EXPECT_EQ(now.personality, made.personality);
            EXPECT_EQ(now.side, made.side);
            EXPECT_EQ(now.values, made.values);
            EXPECT_FALSE(logged("as player: ", from));
            continue;
        }
        EXPECT_EQ(now.personality, 0xA3A3A3AFu);
        EXPECT_EQ(now.home, 0xA2A2A2AFu);
        // Jason's side of 0 means that he has none. Writing it would strip the body of its side,
        // so the one from its model stays.
        EXPECT_EQ(now.side, c.noSide ? made.side : 0xA1A1A1AFu);
        EXPECT_EQ(now.style, c.animal ? made.style : 0xA4A4A4AFu);
        EXPECT_EQ(sim_nativeCallsOf(kFixedSetting) - fixedSettings, c.animal ? 0u : 1u);
        EXPECT_EQ(sim_pedCarriesWeapon(body, kPistol) != 0, !c.animal);
        EXPECT_EQ(now.values[2], 102);
        EXPECT_EQ(now.values[3], made.values[3]) << "yours is 0";
        EXPECT_EQ(now.values[19], made.values[19]) << "yours is below 0";
        const std::string line = logLineWith(c.animal ? "as player: animal ped " : "as player: new ped ");
        ASSERT_FALSE(line.empty());
        const std::string end = c.animal ? "0 of 2 weapons given (animal: none)" : "2 of 2 weapons given";
        // Makes sure that the substr() below doesn't start before the beginning of the line, where
        // the subtraction would wrap round.
        ASSERT_GE(line.size(), end.size());
        EXPECT_EQ(line.substr(line.size() - end.size()), end) << line;
    }
}

// The check compares the ped played now with the story character, and says so when there is none.
TEST_F(AsPlayerTest, TheCheckComparesYouWithYourStoryCharacter) {
    EXPECT_EQ(asplayer::check(), "you're your own character: nothing to compare");
    ASSERT_TRUE(inWorker([&] { return story::playAsNpc(npc); }));
    sim_setPedInMelee(npc, 1);
    // Both peds can be read at once, as Jason's stays in the world while hidden.
    const Ways mine = waysOf(npc), jason = waysOf(home);
    int flags = 0, attributes = 0;
    for (size_t id = 0; id < mine.flags.size(); ++id) flags += (mine.flags[id] != 0) != (jason.flags[id] != 0);
    for (size_t id = 0; id < mine.attributes.size(); ++id) attributes += mine.attributes[id] != jason.attributes[id];
    // Without a difference the counts would be 0 and the text would prove nothing about the
    // comparison.
    ASSERT_GT(flags, 0);
    ASSERT_GT(attributes, 0);
    char text[256];
    snprintf(text, sizeof text,
             "side yours, moves yours, personality yours, max health 300/300, %d flags and %d combat attributes differ "
             "(RiriVode.log)",
             flags, attributes);
    EXPECT_EQ(asplayer::check(), text);
    const std::string line = logLineWith("as player check: ");
    // Of the values, only ids 3 and 19 still differ: the NPC kept its own 13 and 29, because
    // Jason's 0 and -5 are not written. All others were copied and must not be listed.
    EXPECT_NE(line.find("as player check: side A1A1A1AF / yours A1A1A1AF, home A2A2A2AF / A2A2A2AF, personality A3A3A3AF / "
                        "A3A3A3AF, brawling style A4A4A4AF / A4A4A4AF, attribute ranks differ [3=13/0 19=29/-5], max "
                        "health 300 / 300, flags differ ["),
              std::string::npos)
        << line;
    snprintf(text, sizeof text, "], %d combat attributes differ, weapons carried 2 / 2, in melee 1", attributes);
    EXPECT_NE(line.find(text), std::string::npos) << line;
    sim_setPedPersonality(npc, 0x12345678);
    // Only the personality was changed, so the first two answers stay as they were. rfind() with
    // position 0 compares the start of the text and leaves the counts after it out.
    EXPECT_EQ(asplayer::check().rfind("side yours, moves yours, personality NOT yours, ", 0), 0u);
}

// A ped is what its model makes it: two of one model agree, one of another differs, as the game's
// own values read them.
TEST_F(AsPlayerTest, PedsOfTwoModelsDifferAndOfOneModelAgree) {
    const Vec3 at{60, 60, 30, 0};
    const Entity a = sim_addEntity(SIM_PED, kNewModel, &at, 0), b = sim_addEntity(SIM_PED, kNewModel, &at, 0);
    const Entity other = sim_addEntity(SIM_PED, kOtherModel, &at, 0);
    // other has to be read last, because the next check looks at the latest call. It shows the two
    // words of that ped's handle and 35, the last value id readOwn() asks for.
    const asplayer::OwnValues first = asplayer::readOwn(a), same = asplayer::readOwn(b), differs = asplayer::readOwn(other);
    EXPECT_EQ(pushed(natives::ped::kPedValue), (std::vector<uint64_t>{other.w0, other.w1, 35}));
    EXPECT_EQ(first.side, same.side);
    EXPECT_EQ(first.personality, same.personality);
    EXPECT_EQ(first.brawlingStyle, same.brawlingStyle);
    EXPECT_TRUE(std::equal(std::begin(first.values), std::end(first.values), std::begin(same.values)));
    EXPECT_EQ(waysOf(a).flags, waysOf(b).flags);
    EXPECT_EQ(waysOf(a).attributes, waysOf(b).attributes);
    EXPECT_NE(first.side, differs.side);
    EXPECT_NE(first.home, differs.home);
    EXPECT_NE(first.personality, differs.personality);
    EXPECT_NE(first.brawlingStyle, differs.brawlingStyle);
    EXPECT_FALSE(std::equal(std::begin(first.values), std::end(first.values), std::begin(differs.values)));
    EXPECT_NE(waysOf(a).flags, waysOf(other).flags);
    EXPECT_NE(waysOf(a).attributes, waysOf(other).attributes);
    for (const Entity& e : {a, b, other}) sim_removeEntity(e);
}

}  // namespace

