/*
 * Queues clothing changes for Lucia in a simulated game and checks where they land: the worn marks
 * in her inventory, the pieces on her body and the last notification. Accepted changes run as jobs
 * over several frames, so a test queues one, calls runJobs and only then looks. Each test arranges
 * the conditions that lead to one route: dressing in place, one build, a live piece, a mark alone,
 * or a new body. The base fixture makes the player's ped Lucia; the derived one adds what a
 * respawn needs and removes the bodies it leaves.
 */
#include "wardrobe/story_dressing.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "game/story.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;
using clothing::kLuciaBody;

// A piercing, of the hair-and-body category that has category words.
constexpr uint16_t cPiercings = 39;
constexpr uint32_t kPiercing = 0x7E570120;

TEST(DressResultText, EachCodeTellsWhatBecameOfThePiece) {
    // Codes 0, 3 and 4 tell the wardrobe's state and why the body doesn't show it; only 0 uses the
    // reason passed in. For a piece put on, 1 and 2 read alike. For one taken off, 1 means that
    // the slot stayed filled and 2 that the piece came off.
    const struct {
        int32_t code;
        bool on;
        bool inWardrobe;
        const char* text;
    } cases[] = {
        {0, true, true, "Lucia: Test Dress is on in the wardrobe, but it couldn't be shown: no build"},
        {0, false, false, "Lucia: Test Dress is off in the wardrobe, but it couldn't be shown: no build"},
        {3, true, true, "Lucia: Test Dress is on in the wardrobe (Stay Undressed is on)"},
        {3, false, false, "Lucia: Test Dress is off in the wardrobe (Stay Undressed is on)"},
        {4, true, true, "Lucia: Test Dress is on in the wardrobe; worn the next time Lucia appears"},
        {4, false, false, "Lucia: Test Dress is off in the wardrobe; worn the next time Lucia appears"},
        {1, true, true, "Lucia: Test Dress"},
        {2, true, false, "Lucia: Test Dress"},
        {1, false, true, "Lucia can't go without Test Dress (that slot stays filled)"},
        {2, false, false, "Lucia took off Test Dress"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(story_dressing::resultText(c.code, c.on, c.inWardrobe, "Lucia", "Test Dress", "no build"), c.text)
            << c.code << c.on << c.inWardrobe;
}

// Lucia is the player, her wardrobe in her inventory: the body, a bra worn, a dress not worn.
struct StoryDressingTest : WardrobeTest {
    Entity lucia;
    std::vector<int> nodes;
    void SetUp() override {
        WardrobeTest::SetUp();
        story_dressing::resetState();
        lucia = sim_playerPed();
        // The player's ped and Lucia are one entity here, so tests can move either role away from
        // it.
        sim_setStoryPed(kLucia, lucia);
        sim_setPedMale(lucia, 0);
        story_wardrobe::fixedCharacter() = 2;
        // The tests use these by position: 0 is the body, 1 the bra, 2 the dress.
        nodes = giveWardrobe(lucia, {{kLuciaBody, true}, {kBra, true}, {kDress, false}});
        knowPiece(kDress, "dress");
        knowPiece(kWomensTee, "tshirts");
        // What she wears agrees with the marks: the bra is on and the dress isn't.
        dress(lucia, {{"basetops", 0x7E57B101}, {"basebottoms", 0x7E57B102}, {"bras", kBra}});
    }
    // The player's ped is altered in place, so its inventory, role, sex and components are put
    // back before the base fixture ends.
    void TearDown() override {
        sim_setWornMarkDelay(0);
        sim_clearInventoryTree(lucia);
        sim_setStoryPed(kLucia, Entity{});
        sim_setPedMale(lucia, 1);
        sim_setPedComponents(lucia, nullptr, -1);
        story_dressing::resetState();
        WardrobeTest::TearDown();
    }
    // Runs the job queued until it ends.
    void runJobs() {
        // The limit turns a job that never ends into a failed assertion instead of a hang. With
        // nothing queued the loop is skipped and this passes, so tests that depend on queueing
        // check busy first.
        for (int frame = 0; frame < 3000 && jobs::busy(); ++frame) sim_runFrames(1);
        ASSERT_FALSE(jobs::busy());
    }
    std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
    // Looks at the body, not the marks, as the two can differ.
    bool wears(uint32_t item) {
        const std::vector<uint32_t> on = itemsOn(lucia);
        return std::find(on.begin(), on.end(), item) != on.end();
    }
};

TEST_F(StoryDressingTest, APieceFromHerWardrobeGoesOnAndComesOffThroughItsMark) {
    // The game shows a changed mark some frames later: the job reads the wardrobe again until it does.
    sim_setWornMarkDelay(4);
    // Taken before queueing, so the limit below covers the whole job, including the wait for the
    // mark.
    const double start = util::nowSeconds();
    story_dressing::queueStoryPiece(kDress, "Test Dress", true);
    ASSERT_TRUE(jobs::busy());
    runJobs();
    EXPECT_LT(util::nowSeconds() - start, 1.5) << "the job goes on once the mark reads back";
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[2]), 1);
    EXPECT_TRUE(wears(kDress));
    EXPECT_TRUE(wears(kBra)) << "dressed from every worn mark";
    EXPECT_FALSE(wears(kLuciaBody));
    EXPECT_EQ(lastNotification(), "Lucia: Test Dress");
    // Body, bra and dress are all marked worn now. The body isn't dressed as a piece, which leaves
    // 2, and the dress is the 1 newly on.
    EXPECT_EQ(linesWith("wardrobe: dress Lucia in place: 2 pieces, 1 on, 0 off"), 1) << lineWith("in place");
    // A mark that is merely late must not be reported as refused.
    EXPECT_EQ(linesWith("didn't mark it worn"), 0);

    // The game puts the categories back once: the take-off removes them again.
    sim_setCategoriesComeBack(1);
    story_dressing::queueStoryPiece(kDress, "Test Dress", false);
    runJobs();
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[2]), 0);
    EXPECT_FALSE(wears(kDress));
    EXPECT_TRUE(wears(kBra));
    EXPECT_EQ(lastNotification(), "Lucia took off Test Dress");
    EXPECT_EQ(linesWith("wardrobe: took off in place [dress]"), 1);

    // The mark is already off, so this second request gets a different answer from a removal.
    story_dressing::queueStoryPiece(kDress, "Test Dress", false);
    runJobs();
    EXPECT_EQ(lastNotification(), "Lucia isn't wearing Test Dress");
}

TEST_F(StoryDressingTest, AMarkTheGameKeepsIsToldAsASlotThatStaysFilled) {
    // Only the bra's mark refuses to change. The job still ends, with the wording resultText has
    // for code 1 and a piece taken off.
    sim_setInventoryNodeWornRefused(lucia, nodes[1], 1);
    story_dressing::queueStoryPiece(kBra, "Test Bra", false);
    runJobs();
    EXPECT_EQ(lastNotification(), "Lucia can't go without Test Bra (that slot stays filled)");
}

TEST_F(StoryDressingTest, TheBodyAndAHairstyleStayOnAndQueueNothing) {
    // Refused on the spot: the notification is there without a frame being run.
    story_dressing::queueStoryPiece(kLuciaBody, "Test Body", false);
    EXPECT_FALSE(jobs::busy());
    EXPECT_EQ(lastNotification(), "That's the body: it stays");
    story_wardrobe::readStoryWardrobe();
    story_dressing::queueStoryPiece(kCut, "Test Cut", false);
    EXPECT_FALSE(jobs::busy());
    EXPECT_EQ(lastNotification(), "Test Cut stays on: the game keeps hairstyles. Put another one on instead");
    // A piercing is hair and body too, but has category words: it can come off.
    std::vector<clothing::CatalogItem> rows(std::begin(kItems), std::end(kItems));
    // The tables are replaced as a whole, so the known rows are copied first and the piercing is
    // added to them.
    rows.push_back({kPiercing, cPiercings, tOther, 0, 2, 0, cPiercings, 0});
    clothing::setTables(clothing::Tables{rows, kExtras, kTexts});
    story_dressing::queueStoryPiece(kPiercing, "Test Ring", false);
    // Being accepted is the point here; she has no such piercing, so the job itself answers that
    // she isn't wearing it.
    EXPECT_TRUE(jobs::busy());
    runJobs();
    EXPECT_EQ(lastNotification(), "Lucia isn't wearing Test Ring");
}

TEST_F(StoryDressingTest, AnUnownedPieceIsGivenThenWorn) {
    story_dressing::queueStoryPiece(kWomensTee, "Test Tee", true);
    runJobs();
    // The lookup works on the wardrobe as last read, so it is read again to find what the job
    // added.
    story_wardrobe::readStoryWardrobe();
    const story_wardrobe::WardrobeEntry* entry = story_wardrobe::findWardrobeEntry(kWomensTee);
    ASSERT_NE(entry, nullptr) << lineWith("wardrobe: give");
    EXPECT_TRUE(entry->worn);
    EXPECT_TRUE(wears(kWomensTee));
    EXPECT_EQ(lastNotification(), "Lucia: Test Tee");
    // A give that worked leaves nothing on this list; the next test shows a refused one being
    // remembered.
    EXPECT_TRUE(story_dressing::itemsTriedToGive().empty());
}

TEST_F(StoryDressingTest, APieceTheGameWontAddGoesOnLiveAndIsNeverGivenAgain) {
    sim_setWardrobeGiveRefused(kWomensTee, 1);
    story_dressing::queueStoryPiece(kWomensTee, "Test Tee", true);
    runJobs();
    // The game would accept the tee from here on. If no give is logged in the second round, it is
    // the remembered refusal that prevents it.
    sim_setWardrobeGiveRefused(kWomensTee, 0);
    EXPECT_EQ(story_dressing::itemsTriedToGive().count(kWomensTee), 1u);
    EXPECT_EQ(linesWith("wardrobe: give 7E570011 -> 1"), 1) << lineWith("wardrobe: give");
    EXPECT_EQ(linesWith("wardrobe: the game wouldn't add 7E570011 to Lucia's wardrobe: it goes on as a live piece"), 1);
    EXPECT_TRUE(wears(kWomensTee));
    EXPECT_EQ(story_wardrobe::findWardrobeEntry(kWomensTee), nullptr);

    // The counts below must cover the second request alone.
    sim_clearTranscript();
    story_dressing::queueStoryPiece(kWomensTee, "Test Tee", true);
    runJobs();
    EXPECT_EQ(linesWith("wardrobe: give"), 0);
    EXPECT_EQ(linesWith("putting it on the live look"), 1);
}

// Dressed in one build, a piece the build left out goes on by hand; one it didn't put on is told.
TEST_F(StoryDressingTest, OneBuildsLeftOutPieceGoesOnByHand) {
    std::vector<uint32_t> asked;
    // The third field lists pieces left out of the build, which the job then puts on by hand. The
    // second lists pieces that didn't go on.
    wardrobe::OneBuild answer{true, {}, {kDress}};
    // The hook reads answer by reference, so assigning to it below changes the next build without
    // a new hook.
    wardrobe::slots().dressInOneBuild = [&](const Entity&, const std::vector<uint32_t>& items,
                                            const std::vector<uint32_t>&) {
        asked = items;
        return answer;
    };
    story_dressing::queueStoryPiece(kDress, "Test Dress", true);
    runJobs();
    // The build is asked for the worn bra and the new dress, but not for the body, though that is
    // marked worn.
    EXPECT_EQ(asked, (std::vector<uint32_t>{kBra, kDress}));
    EXPECT_TRUE(wears(kDress));
    EXPECT_EQ(lastNotification(), "Lucia: Test Dress");
    EXPECT_EQ(linesWith("in place"), 0) << "no dress from the wardrobe after a build";

    // The dress is still on her from the round before, yet the message follows what the build
    // reports.
    answer = wardrobe::OneBuild{true, {kDress}, {}};
    story_dressing::queueStoryPiece(kDress, "Test Dress", true);
    runJobs();
    EXPECT_EQ(lastNotification(), "Lucia: Test Dress didn't go on. Try again");
}

TEST_F(StoryDressingTest, PutClothesBackDressesHerFromTheWardrobe) {
    // Takes every piece off her but leaves the marks alone, so the bra can only come back through
    // its mark.
    sim_setPedComponents(lucia, nullptr, 0);
    story_dressing::putStoryClothesBack();
    runJobs();
    EXPECT_TRUE(wears(kBra));
    EXPECT_EQ(lastNotification(), "Lucia is dressed again");

    sim_setInventoryNodeWornRefused(lucia, nodes[1], 0);
    story_wardrobe::readStoryWardrobe();
    // With the bra's mark off, only the body is still marked, and that doesn't count as clothes:
    // there is nothing to dress her in.
    story_wardrobe::setWornInWardrobe(story_wardrobe::cache().wardrobe.inventory,
                                      &story_wardrobe::findWardrobeEntry(kBra)->handle, false, 0);
    story_dressing::putStoryClothesBack();
    runJobs();
    EXPECT_EQ(lastNotification(), "Lucia: couldn't dress the character: nothing is worn in the wardrobe");

    // A wardrobe that can't be read tells its own reason, not the last dressing's.
    sim_clearInventoryTree(lucia);
    story_dressing::putStoryClothesBack();
    runJobs();
    EXPECT_EQ(lastNotification(), "Lucia: couldn't dress the character: this ped has no wardrobe (only the story "
                                  "characters do)");
}

TEST_F(StoryDressingTest, APieceQueuedWhenTheWardrobeCantBeReadSaysWhy) {
    sim_clearInventoryTree(lucia);
    story_dressing::queueStoryPiece(kDress, "Test Dress", true);
    // Unlike the body, this request is queued; the unreadable wardrobe comes to light only when
    // the job runs.
    ASSERT_TRUE(jobs::busy());
    runJobs();
    EXPECT_EQ(lastNotification(), "Wardrobe unavailable: this ped has no wardrobe (only the story characters do)");
}

// Lucia not spawned: her wardrobe is read through the player's body, and the mark alone changes.
TEST_F(StoryDressingTest, ACharacterWhoIsntThereWearsItNextTime) {
    sim_setStoryPed(kLucia, Entity{});
    story_dressing::queueStoryPiece(kDress, "Test Dress", true);
    runJobs();
    EXPECT_EQ(sim_inventoryNodeWorn(lucia, nodes[2]), 1);
    EXPECT_FALSE(wears(kDress));
    // The wording of code 4 in resultText.
    EXPECT_EQ(lastNotification(), "Lucia: Test Dress is on in the wardrobe; worn the next time Lucia appears");
}

// A dress clears tops and legs: the worn tee's mark and the tee itself come off, and of the live
// pieces only those it doesn't displace are kept over the change. With the live path open the mark
// comes off there; a hat the catalog doesn't know closes it, and the wardrobe path takes it off.
TEST_F(StoryDressingTest, APieceTakesOffWhatItDisplacesAndKeepsTheOtherLivePieces) {
    // Both routes must end in the same marks, kept pieces and messages.
    for (const bool livePathOpen : {true, false}) {
        sim_clearTranscript();
        // Each round needs a tee of its own that is marked worn, as the dress takes the last one's
        // mark off.
        const int tee = sim_addInventoryNode(lucia, nodes[0] - 1, kWomensTee, 1);
        dress(lucia, {{"basetops", 0x7E57B101}, {"bras", kBra}, {"tshirts", kWomensTee}, {"jackets", kNoVersion},
                      {"shades", kShades}, {"hats", livePathOpen ? static_cast<uint32_t>(kHat) : 0x7E57FFFEu}});
        // Puts the jacket and the shades on record as live pieces. The tee isn't among them: it
        // comes off through its mark.
        dress_records::pedDressRecord(lucia).piecesPutOn = {kNoVersion, kShades};
        std::vector<uint32_t> kept;
        wardrobe::slots().reputLiveLookPieces = [&](const Entity&, const std::vector<uint32_t>& keep,
                                                    const std::string&, double since) {
            EXPECT_GT(since, 0.0);
            kept = keep;
            // This 1 is the number that the transcript line below tells as put back.
            return wardrobe::Reput{{}, 1};
        };
        story_dressing::queueStoryPiece(kDress, "Test Dress", true);
        runJobs();
        EXPECT_EQ(sim_inventoryNodeWorn(lucia, tee), 0) << livePathOpen;
        EXPECT_EQ(linesWith("wardrobe: took off in place [tshirts]"), 1) << lineWith("took off in place");
        // Bra and dress make the 2 pieces; the dress is the 1 on and the tee the 1 off.
        EXPECT_EQ(linesWith("wardrobe: dress Lucia in place: 2 pieces, 1 on, 1 off"), 1) << lineWith("in place");
        EXPECT_EQ(kept, std::vector<uint32_t>{kShades}) << livePathOpen;
        EXPECT_EQ(linesWith("wardrobe: Lucia kept on the live look over the change: 1 of 1 (1 put back)"), 1);
        EXPECT_EQ(lastNotification(), "Lucia: Test Dress");
        // Off again for the next round.
        story_wardrobe::readStoryWardrobe();
        // Without this the second round would start with the dress already marked worn.
        story_wardrobe::setWornInWardrobe(story_wardrobe::cache().wardrobe.inventory,
                                          &story_wardrobe::findWardrobeEntry(kDress)->handle, false, 0);
    }
}

// A worn piece the ped doesn't show by category: the clothes come off first, then she is dressed from
// the wardrobe, here from nothing but the body.
TEST_F(StoryDressingTest, APieceOffThatIsntFoundStripsTheClothesAndDressesFromTheWardrobe) {
    story_wardrobe::readStoryWardrobe();
    const uint32_t inventory = story_wardrobe::cache().wardrobe.inventory;
    // Marks and body are made to disagree: the dress is marked but not on her, and the bra is on
    // her but no longer marked.
    story_wardrobe::setWornInWardrobe(inventory, &story_wardrobe::findWardrobeEntry(kDress)->handle, true, 0);
    story_wardrobe::setWornInWardrobe(inventory, &story_wardrobe::findWardrobeEntry(kBra)->handle, false, 0);
    story_dressing::queueStoryPiece(kDress, "Test Dress", false);
    runJobs();
    EXPECT_EQ(linesWith("wardrobe: a piece that came off wasn't found on the character by category: dressing from "
                        "the wardrobe, clothes off first"),
              1);
    // Removing the dress alone would have left the bra on, so its absence shows that everything
    // was stripped.
    EXPECT_FALSE(wears(kBra)) << "the clothes came off";
    EXPECT_EQ(linesWith("in place"), 0) << "nothing left to dress in";
    EXPECT_EQ(lastNotification(), "Lucia took off Test Dress");
}

// Without the MetaPed routines the game builds Lucia afresh (code 2); the respawn is the wardrobe's,
// so the story manager's way back stays as it was, whether Lucia is the player or away from them.
struct RespawnTest : StoryDressingTest {
    std::vector<Entity> before;
    bool restoreWas = false;
    story::RuntimeState was;
    void SetUp() override {
        StoryDressingTest::SetUp();
        // The vector is first sized as a buffer for the call, then cut to the number of entities
        // returned.
        before.resize(4096);
        before.resize(static_cast<size_t>(sim_liveEntities(before.data(), 4096)));
        sim_addModel(kLuciaModel, SIM_PED, 0, 2);
        sim_setStoryRecord(kLucia, 1, 1, 1, 0);
        sim_setStoryBringIn(kLucia, 2, nullptr, 1);
        sim_setStoryModels(kLucia, kLuciaModel, 0);
        sim_setPlayerCharacter(kLucia);
        sim_setControlFrames(0, 2);
        sim_setControlFrames(1, 2);
        sim_setReadyChecks(1, 1);
        // File and memory both go, so no earlier state can ask for a restore; dressWithoutMetaped
        // expects that none is needed.
        DeleteFileW(story::runtimeStatePath().c_str());
        story::forgetRuntimeState();
    }
    void TearDown() override {
        // The player goes back to the first body before the sweep, which would otherwise remove
        // the ped being played.
        sim_givePlayerPed(lucia);
        sim_setStoryPed(kLucia, lucia);
        std::vector<Entity> now(4096);
        now.resize(static_cast<size_t>(sim_liveEntities(now.data(), 4096)));
        for (const Entity& e : now) {
            // Entities from before the test stay; what is left is what the test and the respawn
            // added.
            if (std::find(before.begin(), before.end(), e) != before.end()) continue;
            sim_clearInventoryTree(e);
            sim_removeEntity(e);
        }
        sim_setPlayerCharacter(0);
        sim_setStoryModels(kLucia, 0, 0);
        sim_removeModel(kLuciaModel);
        DeleteFileW(story::runtimeStatePath().c_str());
        story::forgetRuntimeState();
        StoryDressingTest::TearDown();
    }
    // Lucia in a body of her own model, with her wardrobe.
    Entity luciaIn(const Vec3& at) {
        // From here Lucia is this new ped, while the member lucia still names the player's first
        // one.
        const Entity ped = sim_addEntity(SIM_PED, kLuciaModel, &at, 0);
        sim_setPedMale(ped, 0);
        giveWardrobe(ped, {{kLuciaBody, true}, {kBra, true}, {kDress, false}});
        sim_setStoryPed(kLucia, ped);
        return ped;
    }
    // Puts the dress on with the MetaPed routines broken; the ped Lucia has after it.
    Entity dressWithoutMetaped() {
        // Taken before the change, to show afterwards that the respawn left the story manager's
        // record alone.
        restoreWas = story::restoreNeeded();
        was = story::runtimeState();
        EXPECT_EQ(sim_setGameByte(SIM_ROUTINE_PED_RECORD, 0xCC), 1);
        std::string why;
        // Confirms that the changed byte really closes the live path, or the test could pass
        // without a respawn.
        EXPECT_FALSE(metaped::available(&why));
        story_dressing::queueStoryPiece(kDress, "Test Dress", true);
        runJobs();
        EXPECT_EQ(linesWith("wardrobe: no live dressing ("), 1);
        EXPECT_EQ(lastNotification(), "Lucia: Test Dress") << lineWith("wardrobe rebuild");
        EXPECT_EQ(story::runtimeState().originalCharacter, was.originalCharacter);
        EXPECT_EQ(story::runtimeState().away, was.away);
        EXPECT_EQ(story::restoreNeeded(), restoreWas);
        // Equal values alone would also hold if a restore had been pending all along.
        EXPECT_FALSE(restoreWas);
        return sim_storyPed(kLucia);
    }
    static constexpr ModelKey kLuciaModel = 0x7E57AB0000001CULL;
};

TEST_F(RespawnTest, LuciaAwayFromThePlayerIsBuiltAfreshAndNobodyElse) {
    const Entity away = luciaIn(Vec3{});
    const Entity fresh = dressWithoutMetaped();
    // Only Lucia's body is replaced; the player keeps the ped they had.
    EXPECT_TRUE(sim_playerPed() == lucia);
    EXPECT_FALSE(fresh == away) << "a new body";
}

TEST_F(RespawnTest, LuciaThePlayerComesBackInANewBodyThroughAStandIn) {
    const Entity self = luciaIn(Vec3{100, 100, 30, 0});
    // Makes the body to be replaced the one being played, which the test above avoids.
    sim_givePlayerPed(self);
    const Entity fresh = dressWithoutMetaped();
    EXPECT_FALSE(fresh == self) << "a new body";
    // The player has to move into the new body as well, not just the Lucia role.
    EXPECT_TRUE(sim_playerPed() == fresh);
    EXPECT_GE(linesWith("wardrobe rebuild: the game spawned 0xD058819F"), 1) << lineWith("wardrobe rebuild");
}

}  // namespace
