/*
 * Puts single pieces of clothing on simulated peds and checks the result on the ped, in the log,
 * in the notifications and in the dress record. A test dresses a ped, makes a piece known, sets
 * how the game treats it and then runs putPieceOn inside a worker job, because loading and
 * settling take simulated frames. Log lines and notifications pile up until sim_clearTranscript,
 * so loops that count them clear it first. The later tests cover the queue, the labels, the
 * readers of what a ped wears and the choice of categories to clear.
 */
#include "wardrobe/one_piece.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/i18n.h"
#include "support/locale_files.h"
#include "wardrobe/dress_rules.h"
#include "wardrobe/worn.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// The simulator keeps a native's last arguments under this hash, which lets a test see what
// putPieceOn passed to the game.
constexpr uint64_t kPutPieceOn = 0x33E80177B03DA5B6ULL;

// Peds made through ped() are noted in made and removed by TearDown. The player ped isn't in that
// list, so a test that dresses it has to put it back itself.
struct OnePieceTest : WardrobeTest {
    std::vector<Entity> made;
    Entity ped(ModelKey model = 0x1001) {
        made.push_back(addPed(model));
        return made.back();
    }
    void TearDown() override {
        // The peds go before the base fixture is torn down, the reverse of the order they were
        // made in.
        for (const Entity& e : made) sim_removeEntity(e);
        WardrobeTest::TearDown();
    }
    // Runs putPieceOn for the ped in a job; its answer.
    bool putOn(const Entity& target, uint32_t item, uint32_t pack = 0, std::function<void(int)> each = {},
               bool quiet = false) {
        bool on = false;
        // runInWorker answers the frames the job took, so a value above 0 shows that it ran. The
        // job writes to on by reference, which holds the answer once the call returns. The each
        // callback gets the frame number and lets a test step in while the job is waiting.
        EXPECT_GT(runInWorker([&] { on = one_piece::putPieceOn(target, "Pat", item, "The Piece", quiet, pack); },
                              std::move(each)),
                  0);
        return on;
    }
    std::string lastNotification() {
        // Without this test the index would be -1 when nothing was shown; the empty text stands
        // for no notification.
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST(KeyNormalisation, SetsBits16To19AndClears20To23) {
    struct Case {
        uint32_t second, normalised;
    };
    // In 0x12A5B6C7 the 5 in bits 16 to 19 becomes F and the A in bits 20 to 23 becomes 0, giving
    // 0x120FB6C7. The last word is normalised already and must come out unchanged, so a key may
    // pass through twice.
    for (const Case& c : {Case{0xFF000011, 0xFF0F0011}, Case{0xFFFFFFFF, 0xFF0FFFFF}, Case{0x00000000, 0x000F0000},
                          Case{0x12A5B6C7, 0x120FB6C7}, Case{0xFF0F0001, 0xFF0F0001}})
        EXPECT_EQ(one_piece::normaliseKey(c.second), c.normalised) << std::hex << c.second;
}

TEST_F(OnePieceTest, ExtraPieceKeysComeFromTheTablesRows) {
    const Entity dressed = ped();
    dress(dressed, {{"basetops", 0x7E57B001}});
    const Entity lookless = ped();
    struct Case {
        Entity ped;
        uint32_t item, pack;
        bool found;
        uint64_t key;
        uint32_t second;
        int32_t state;
    };
    // The dressed ped's body is 0 (its model has no body word); the lookless one's is unknown, so the
    // row's body byte decides; phone cases are never rows of a key; a pack no row of the item carries
    // gives none.
    const Case cases[] = {
        {dressed, kKitCap, 0, true, 0x7E57AAAAULL << 32 | kKitCap, 0xFF0F0001, 0},
        {dressed, kKitCap, 0x7E57BBBB, true, 0x7E57BBBBULL << 32 | kKitCap, 0xFF0F0001, 0},
        {lookless, kKitCap, 0x7E57BBBB, true, 0x7E57BBBBULL << 32 | kKitCap, 0xFF0F0011, 1},
        {lookless, kKitCap, 0x7E57AAAA, true, 0x7E57AAAAULL << 32 | kKitCap, 0xFF0F0001, 0},
        {lookless, 0x7E57E002, 0, true, 0x44E21C90ULL << 32 | 0x7E57E002, 0xFF0F0011, 1},
        {dressed, kKitCap, 0x7E57CCCC, false, 0, 0, -1},
        {dressed, 0x7E57E001, 0, false, 0, 0, -1},
        {dressed, kTee, 0, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // The key is new for each case: where nothing is found, 0, 0 and -1 are expected, and
        // values left from the case before would hide that.
        metaped::ItemKey key;
        EXPECT_EQ(one_piece::extraPieceKey(c.ped, c.item, c.pack, &key), c.found) << std::hex << c.item << " " << c.pack;
        EXPECT_EQ(key.key, c.key);
        EXPECT_EQ(key.word, c.second);
        EXPECT_EQ(key.body, c.state);
    }
}

TEST_F(OnePieceTest, APieceGoesOnAnNpcSettlesAndIsRecorded) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", 0x7E57B010}, {"hats", kOtherHat}});
    knowPiece(kHat, "hats");
    // The numbers are the frames until it is loaded, whether requests are refused, the frames
    // until it shows, and whether the game leaves the category's old piece beside it. This hat
    // loads after 30 frames, half a second at 60 a second, and shows 20 frames after it went on.
    sim_setMetapedItemGame(kHat, 30, 0, 20, 0);
    ASSERT_TRUE(putOn(npc, kHat));
    EXPECT_EQ(itemsOn(npc), (std::vector<uint32_t>{0x7E57B010, kHat}));
    const std::string line = lineWith("wardrobe: The Piece on Pat: key ");
    // The upper half of the key is the pack 00010000, the lower half the item 7E570070. The text
    // ends at "0." so that the exact loading time doesn't matter.
    EXPECT_NE(line.find("key 000100007E570070 FF0F0001 gender 0, loaded in 0."), std::string::npos) << line;
    // The old hat's category goes first: accessories come off on any ped.
    EXPECT_NE(line.find("took off [hats], went into [hats], replaced [], look 1 -> 2 components, changed"),
              std::string::npos)
        << line;
    EXPECT_EQ(lastNotification(), "Pat: The Piece");
    // The snapshot is taken before anything comes off, so it counts the shirt and the old hat. The
    // look in the log starts at 1 because the old hat was gone by then.
    EXPECT_EQ(linesWith("wardrobe: saved the look of 0x0000000000001001: 2 pieces, 2 with their own key"), 1);
    const dress_records::PedDressRecord* record = dress_records::findRecord(npc);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->piecesPutOn, (std::vector<uint32_t>{kHat}));
    EXPECT_EQ(dress_records::snapshotItems(*record), (std::vector<uint32_t>{0x7E57B010, kOtherHat}));
    // The put-on native had the ped, the normalised key, its second word and 1.
    uint64_t words[8] = {};
    // Five words are expected, with the whole 64-bit key in one of them, so the second word
    // follows at index 3.
    ASSERT_EQ(sim_lastNativeArgs(kPutPieceOn, words, 8), 5);
    EXPECT_EQ(words[2], 0x000100007E570070ULL);
    EXPECT_EQ(words[3], 0xFF0F0001u);
    EXPECT_EQ(words[4], 1u);
    // A second piece leaves the snapshot as it was.
    knowPiece(kShades, "shades");
    ASSERT_TRUE(putOn(npc, kShades));
    // The first piece's line is still in the transcript, so a count of 1 means the second piece
    // saved no new snapshot.
    EXPECT_EQ(linesWith("wardrobe: saved the look of"), 1);
    EXPECT_EQ(dress_records::findRecord(npc)->piecesPutOn, (std::vector<uint32_t>{kHat, kShades}));
}

TEST_F(OnePieceTest, ReplacedPiecesFollowTheBodyLayerRule) {
    struct Case {
        const char* name;
        bool bodyLayers;
        bool story;
        std::vector<uint32_t> after;
        const char* teeReplaced;
    };
    // The game puts the hat in "haircaps" and the tee in "shirts", beside what each holds, slots the
    // clearing step leaves alone (neither is a category of their catalog rows): the hat's neighbour,
    // an accessory, always comes off; the tee's, clothing, only on a ped with body layers or a story
    // character's.
    const Case cases[] = {
        {"no body layers", false, false, {0x7E57B010, kHat, kTee}, "replaced [], look"},
        {"body layers", true, false, {0x7E57B101, 0x7E57B102, kHat, kTee}, "replaced [7E57B010], look"},
        {"Lucia", false, true, {kHat, kTee}, "replaced [7E57B010], look"},
    };
    for (const Case& c : cases) {
        // Each case starts with a new ped, and so a new record, and with an empty transcript,
        // since the checks below expect exactly one matching line.
        sim_clearTranscript();
        const Entity target = ped();
        if (c.story) sim_setStoryPed(kLucia, target);
        if (c.bodyLayers)
            dress(target, {{"basetops", 0x7E57B101}, {"basebottoms", 0x7E57B102}, {"shirts", 0x7E57B010},
                           {"haircaps", kOtherHat}});
        else
            dress(target, {{"shirts", 0x7E57B010}, {"haircaps", kOtherHat}});
        for (uint32_t item : {kHat, kTee}) {
            knowPiece(item, item == kHat ? "haircaps" : "shirts");
            // The final 1 makes the game leave the old piece beside the new one. What is missing
            // afterwards was therefore removed by putPieceOn and not by the game.
            sim_setMetapedItemGame(item, 0, 0, 0, 1);
        }
        ASSERT_TRUE(putOn(target, kHat)) << c.name;
        // The clearing step finds nothing to take off, so the list is empty; the old hat 7E570071
        // comes off after the new one has landed beside it and is logged as replaced.
        EXPECT_EQ(linesWith("took off [], went into [haircaps], replaced [7E570071], look"), 1) << c.name;
        ASSERT_TRUE(putOn(target, kTee)) << c.name;
        EXPECT_EQ(linesWith((std::string("went into [shirts], ") + c.teeReplaced).c_str()), 1) << c.name;
        EXPECT_EQ(itemsOn(target), c.after) << c.name;
        const dress_records::PedDressRecord* record = dress_records::findRecord(target);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->piecesPutOn, (std::vector<uint32_t>{kHat, kTee})) << c.name;
        // The story character is registered in the simulator and not in the ped, so it would carry
        // over into whatever runs next.
        if (c.story) sim_setStoryPed(kLucia, Entity{});
    }
}

TEST_F(OnePieceTest, ThePlayerAsAModelGetsThePieceWhereItsSlotWas) {
    const Entity player = sim_playerPed();
    dress(player, {{"basetops", 0x7E57B101}, {"basebottoms", 0x7E57B102}, {"pants", 0x7E57B030}});
    knowPiece(kPants, "pants");
    ASSERT_TRUE(putOn(player, kPants));
    // The old pants 7E57B030 are gone before the new ones arrive: the log counts the two body
    // layers first and three components at the end.
    EXPECT_EQ(itemsOn(player), (std::vector<uint32_t>{0x7E57B101, 0x7E57B102, kPants}));
    EXPECT_EQ(linesWith("took off [pants], went into [pants], replaced [], look 2 -> 3 components, changed"), 1);
    // TearDown doesn't remove the player, so the components set above are given up here; the null
    // list with -1 does that.
    sim_setPedComponents(player, nullptr, -1);
}

TEST_F(OnePieceTest, FailuresAreLoggedAndToldUnlessQuiet) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", 0x7E57B010}});
    knowPiece(kNoVersion, "tshirts", 2);  // made for body 1 only; the ped's body is 0
    knowPiece(kShoes, "shoes");
    // A refused request ends the wait early, after 0.1 s and one request, while a piece that is
    // merely slow gets about six seconds.
    sim_setMetapedItemGame(kShoes, 0, 1, 0, 0);
    knowPiece(kJacket, "jackets");
    // With -1 the piece never shows. putPieceOn still answers true, as the piece was handed to the
    // ped, and reports the unchanged look instead.
    sim_setMetapedItemGame(kJacket, 0, 0, -1, 0);
    struct Case {
        uint32_t item;
        uint32_t pack;
        bool on;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {kNoVersion, 0, false, "wardrobe: The Piece on Pat: no key: the game has no such piece for this body",
         "Pat: The Piece can't go on: the game has no such piece for this body"},
        {kKitCap, 0x7E57CCCC, false, "wardrobe: The Piece on Pat: no key: ", "Pat: The Piece can't go on: "},
        {kShoes, 0, false, "wardrobe: The Piece on Pat: not loaded after 0.1 s (1 requests)",
         "Pat: The Piece didn't load. Try again"},
        {kJacket, 0, true, "replaced [], look 1 -> 1 components, UNCHANGED",
         "Pat: The Piece was put on, but nothing changed on screen (it may not fit this body)"},
    };
    for (const Case& c : cases) {
        // quiet silences the notification but not the log, so the log line is expected in both
        // runs and the message in the first alone.
        for (bool quiet : {false, true}) {
            sim_clearTranscript();
            EXPECT_EQ(putOn(npc, c.item, c.pack, {}, quiet), c.on) << std::hex << c.item;
            EXPECT_EQ(linesWith(c.line), 1) << c.line;
            EXPECT_EQ(sim_notificationCount(), quiet ? 0 : 1) << c.line;
            if (!quiet) {
                EXPECT_EQ(lastNotification(), c.message);
            }
        }
    }
}

TEST_F(OnePieceTest, APieceThatNeverLoadsGivesUpAtSixSeconds) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", 0x7E57B010}});
    knowPiece(kHat, "hats");
    sim_setMetapedItemGame(kHat, 100000, 0, 0, 0);
    int frames = 0;
    // putOn gives back just the answer, so the callback leaves the last frame number it saw in
    // frames.
    EXPECT_FALSE(putOn(npc, kHat, 0, [&](int f) { frames = f; }));
    // Six seconds are 360 frames at 60 a second; the 20 frames above that leave room for the steps
    // around the wait.
    EXPECT_GE(frames, 360);
    EXPECT_LE(frames, 380);
    const std::string line = lineWith("wardrobe: The Piece on Pat: not loaded after ");
    // One request a second makes six, at 0 to 5 s. A seventh fits in when the sixth second is
    // reached just before the job gives up, so both texts are accepted.
    EXPECT_TRUE(line.find("not loaded after 6.0 s (6 requests)") != std::string::npos ||
                line.find("not loaded after 6.1 s (7 requests)") != std::string::npos)
        << line;
    EXPECT_GE(sim_metapedItemRequests(kHat), 6);
    EXPECT_LE(sim_metapedItemRequests(kHat), 7);
    EXPECT_EQ(lastNotification(), "Pat: The Piece didn't load. Try again");
}

TEST_F(OnePieceTest, ABatchWaitsForEveryKeyButARefusedOneAndCountsRequestPasses) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", 0x7E57B010}});
    knowPiece(kHat, "hats");
    sim_setMetapedItemGame(kHat, 90, 0, 0, 0);  // in 1.5 s after its first request
    knowPiece(kShoes, "shoes");
    sim_setMetapedItemGame(kShoes, 0, 1, 0, 0);  // every request refused
    knowPiece(kJacket, "jackets");
    sim_setMetapedItemGame(kJacket, 100000, 0, 0, 0);  // never in
    struct Case {
        std::vector<uint32_t> items;
        // Holds one entry for each key, in the order of items: 1 for loaded, 0 for refused or
        // timed out.
        std::vector<uint8_t> loaded;
        double timeout;
        int fewestFrames, mostFrames, fewestPasses, mostPasses;
        uint32_t openToTheEnd;  // asked at every pass
    };
    // The refused key holds nothing up and the hat's second request is one pass, not one per key; a
    // key that never loads holds the batch to its timeout, requested once a second.
    const Case cases[] = {
        {{kHat, kShoes}, {1, 0}, one_piece::kBatchTimeout, 90, 100, 2, 2, kHat},
        {{kHat, kShoes, kJacket}, {1, 0, 0}, 3.0, 180, 190, 3, 4, kJacket},
    };
    for (const Case& c : cases) {
        std::vector<metaped::ItemKey> keys;
        // Building the keys by hand, pack over item, tests loadPieces apart from the lookup of
        // keys.
        for (uint32_t item : c.items) keys.push_back(metaped::ItemKey{0x00010000ULL << 32 | item, 0xFF0F0001, 0});
        std::vector<uint8_t> loaded;
        int passes = 0;
        // Nothing resets the simulator's request counter between the cases, so the check below
        // uses the difference.
        const int askedBefore = sim_metapedItemRequests(c.openToTheEnd);
        const int frames = runInWorker([&] { loaded = one_piece::loadPieces(keys, c.timeout, npc, &passes); });
        EXPECT_EQ(loaded, c.loaded) << c.items.size();
        // The hat needs 90 frames and is asked for at 0 and 1 s, two passes. With the jacket the 3
        // s timeout means 180 frames and passes at 0, 1 and 2 s, plus a fourth if one falls on the
        // end.
        EXPECT_GE(frames, c.fewestFrames) << c.items.size();
        EXPECT_LE(frames, c.mostFrames) << c.items.size();
        EXPECT_GE(passes, c.fewestPasses) << c.items.size();
        EXPECT_LE(passes, c.mostPasses) << c.items.size();
        EXPECT_EQ(sim_metapedItemRequests(c.openToTheEnd) - askedBefore, passes) << c.items.size();
    }
}

TEST_F(OnePieceTest, APedDeletedInTheMiddleEndsTheJobCleanly) {
    struct Case {
        int loadFrames, settleFrames, deleteAt;
    };
    // Deleted while its piece loads, and while the change is watched.
    for (const Case& c : {Case{120, 0, 30}, Case{0, 200, 60}}) {
        sim_clearTranscript();
        const Entity npc = ped();
        dress(npc, {{"tshirts", 0x7E57B010}});
        knowPiece(kHat, "hats");
        sim_setMetapedItemGame(kHat, c.loadFrames, 0, c.settleFrames, 0);
        // The ped goes at frame 30 of a 120-frame load in the first case, and at frame 60 of a
        // 200-frame wait for the change in the second.
        const bool on = putOn(npc, kHat, 0, [&](int frame) {
            if (frame == c.deleteAt) sim_removeEntity(npc);
        });
        EXPECT_FALSE(on);
        EXPECT_EQ(lastNotification(), "Pat is gone");
        EXPECT_EQ(sim_notificationCount(), 1);
        EXPECT_EQ(linesWith("wardrobe: The Piece on Pat: key"), 0);
        EXPECT_EQ(linesWith("not loaded"), 0);
        // The record can still be found after the ped is gone. It must not claim the piece, even
        // in the second case, where loading took no time.
        EXPECT_EQ(dress_records::findRecord(npc)->piecesPutOn, std::vector<uint32_t>{});
    }
}

TEST_F(OnePieceTest, QueueingAPieceNamesTheJobAfterThePed) {
    const Entity npc = ped();
    dress(npc, {{"tshirts", 0x7E57B010}});
    knowPiece(kHat, "hats");
    // The ped's Stay Undressed is its caller's to end, not the queue's.
    dress_records::pedDressRecord(npc).stayUndressed = 1;
    one_piece::queuePutPieceOnPed(npc, kHat);
    // No frame has run since the piece was queued, so the job is still waiting and its name can be
    // read as the next one.
    EXPECT_STREQ(jobs::nextName(), "Dressing 0x0000000000001001");
    // The loop ends once the queue is idle; the limit of 600 frames, ten seconds, keeps a stuck
    // job from hanging the test.
    for (int i = 0; i < 600 && jobs::busy(); ++i) sim_runFrames(1);
    EXPECT_EQ(lastNotification(), "0x0000000000001001: Test Hat");
    EXPECT_EQ(dress_records::pedDressRecord(npc).stayUndressed, 1);
    const Entity gone = ped();
    sim_removeEntity(gone);
    // A ped that no longer exists must not leave a job behind, so the queue stays idle.
    one_piece::queuePutPieceOnPed(gone, kHat);
    EXPECT_FALSE(jobs::busy());
}

struct OnePieceTranslated : OnePieceTest {
    // The translation files, kept by this fixture rather than run as a test of their own.
    struct Files : locale_files::Fixture {
        // A gtest fixture is abstract until TestBody is defined; the empty one lets it be a plain
        // member.
        void TestBody() override {}
    } files;
    void TearDown() override {
        // gtest tears down the running test but not a fixture held as a member, so this is called
        // by hand, before the peds and the base go.
        files.TearDown();
        OnePieceTest::TearDown();
    }
};

// A hash is a value, not a text: no language changes the label of a piece the catalog lacks.
TEST_F(OnePieceTranslated, APieceTheCatalogLacksIsLabelledByItsHashInAnyLanguage) {
    // The format itself is a translatable text in both files, so a hash sent through translation
    // would come out as "No 7E57B400".
    files.write(L"en-US.ini", locale_files::line("%08X", "%08X"));
    files.write(L"fr-FR.ini", locale_files::line("%08X", "No %08X"));
    ASSERT_TRUE(i18n::load("fr-FR"));
    // Shows that the French text is in use. Without this, the last check would also pass if no
    // translation had been loaded.
    ASSERT_EQ(i18n::translate("%08X"), "No %08X");
    const Entity npc = ped();
    dress(npc, {{"tshirts", 0x7E57B010}});
    knowPiece(0x7E57B400, "hats");
    one_piece::queuePutPieceOnPed(npc, 0x7E57B400);
    for (int i = 0; i < 600 && jobs::busy(); ++i) sim_runFrames(1);
    EXPECT_EQ(lastNotification(), "0x0000000000001001: 7E57B400");
}

TEST_F(OnePieceTest, ReadersNameWhatThePedWears) {
    const Entity npc = ped();
    const SimPedPiece pieces[] = {
        {h("basetops"), 0x7E57B101, 0, 0, 1},          // body layers are no piece of the wardrobe's
        {h("hats"), kOtherHat, 0, 0, 0},               // no key of its own here...
        {h("althats"), kOtherHat, 0x00020000ULL << 32 | kOtherHat, 0xFF000021, 1},  // ...but here
        {h("eyes"), 0x7E57B200, 0, 0, 1},              // a body category the catalog doesn't know
        {0xDEAD0001, 0x7E57B300, 0, 0, 1},             // a category the tables lack
        {h("eyes"), kKitCap, 0, 0, 1},                 // not wearable, but the record knows it
    };
    sim_setPedPieces(npc, pieces, 6);
    for (uint32_t item : {kOtherHat, kKitCap}) knowPiece(item, "hats");
    dress_records::pedDressRecord(npc).piecesPutOn = {kKitCap};
    const std::vector<worn::PedPiece> worn = worn::pedPieces(npc, nullptr);
    // Six rows shrink to one: the hat's two rows merge, taking the category of the first and the
    // key of the second, and the rest are left out. The cap's entry in the record doesn't bring it
    // in here.
    ASSERT_EQ(worn.size(), 1u);
    EXPECT_EQ(worn[0].item, kOtherHat);
    EXPECT_EQ(worn[0].category, h("hats"));
    EXPECT_EQ(worn[0].hasOwnKey, 1);
    EXPECT_EQ(worn[0].key.key, 0x00020000ULL << 32 | kOtherHat);
    const std::vector<metaped::Piece> exact = worn::exactPiecesOf(npc);
    ASSERT_EQ(exact.size(), 5u);
    // The hat's rows merge here too, but body layers and unknown categories stay, which makes
    // five. A category without a name is written as its hash, DEAD0001.
    EXPECT_EQ(worn::piecesText(exact), "basetops:7E57B101 hats:7E570071 eyes:7E57B200 DEAD0001:7E57B300 eyes:7E570100");
    EXPECT_EQ(worn::piecesText({}), "none");
    struct Case {
        uint32_t item;
        const char* category;
        const char* label;
    };
    // A catalog piece goes by its own name. For the others the category supplies the word, and
    // proxyhats and althats both read as hats.
    for (const Case& c : {Case{kHat, "hats", "Test Hat"}, Case{kKitCap, "hats", "Kit Cap (Red)"},
                          Case{0x7E57B400, "proxyhats", "hats piece 7E57B400"}, Case{0x7E57B400, "althats", "hats piece 7E57B400"},
                          Case{0x7E57B400, "shoes", "shoes piece 7E57B400"}})
        EXPECT_EQ(worn::pieceLabel(c.item, h(c.category)), c.label) << c.category;
}

TEST_F(OnePieceTest, CategoriesToClearAreTheItemsWordsThePedHasAndTheStripTakes) {
    const Entity bodied = ped(), bare = ped();
    dress(bodied, {{"basetops", 0x7E57B101}, {"basebottoms", 0x7E57B102}, {"tshirts", 0x7E57B010},
                   {"alttshirts", 0x7E57B011}, {"hair", 0x7E57B020}, {"hats", kOtherHat}});
    dress(bare, {{"tshirts", 0x7E57B010}, {"hats", kOtherHat}, {"hair", 0x7E57B020}});
    struct Case {
        Entity ped;
        uint32_t item;
        bool even;
        std::vector<uint32_t> cleared;
    };
    // With body layers the tee clears both shirt slots. The bare ped keeps its shirt unless even
    // is set, while its hat and hair are cleared without it. Shades find no slot in use, and an
    // unknown item or a null ped gives an empty list.
    const Case cases[] = {
        {bodied, kTee, false, {h("tshirts"), h("alttshirts")}},
        {bare, kTee, false, {}},
        {bare, kTee, true, {h("tshirts")}},
        {bare, kHat, false, {h("hats")}},
        {bare, kCut, false, {h("hair")}},
        {bodied, kShades, false, {}},
        {bodied, 0x7E57FFFF, true, {}},
        {Entity{}, kTee, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dress_rules::categoriesToClear(c.ped, c.item, c.even), c.cleared) << std::hex << c.item << " " << c.even;
}

}  // namespace
