// Dressing a ped in an outfit in the simulated game, each dressing inside a worker job as its callers
// queue it: what is kept, set aside and taken off; a look first and a look refused; keys made for the
// other body; pieces 1:1 over passes that try no piece twice; and the wait for a settled look.
#include "wardrobe/outfit_dressing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "wardrobe/worn.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// Made-up pieces no catalog row names.
constexpr uint32_t kOwnHair = 0x7E57D001;
constexpr uint32_t kOddHat = 0x7E57D002;
constexpr uint32_t kBaseTop = 0x7E57D003;
constexpr uint32_t kBaseBottom = 0x7E57D004;
constexpr uint32_t kLookTop = 0x7E57D005;
constexpr uint32_t kLookHat = 0x7E57D006;
constexpr uint32_t kFiledUnder = 0xF11ED0A2;

// The key field holds the bare item with no word and body -1, meaning that no key was saved and
// dressing has to find one for the ped's body.
outfit::OutfitPiece byItem(uint32_t item) { return outfit::OutfitPiece{item, 0, -1}; }

// An outfit of the pieces on top of the look (-1 none), with the look's pieces taken off, the pieces
// that couldn't be saved and those 1:1.
outfit::Outfit outfitOf(std::vector<outfit::OutfitPiece> pieces, int look = -1, std::vector<uint32_t> lookOff = {},
                        std::vector<uint32_t> unsaveable = {}, std::vector<metaped::Piece> exact = {}) {
    outfit::Outfit outfit;
    outfit.look = look;
    outfit.pieces = std::move(pieces);
    outfit.lookPiecesOff = std::move(lookOff);
    outfit.unsaveable = std::move(unsaveable);
    outfit.exact = std::move(exact);
    return outfit;
}

// Key and word are 0, so the piece is worn without a key of its own.
SimPedPiece worn(const char* category, uint32_t item) { return SimPedPiece{h(category), item, 0, 0, 1}; }

// Takes a copy, so the caller's list keeps its order. Sorting makes the comparison independent of
// the order pieces went on, while a duplicate still shows.
std::vector<uint32_t> sorted(std::vector<uint32_t> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// Each test gets its own peds and a reset dressing module. Tests call dressIn, which fixes the
// names "Pat" and "Slot" that the expected log lines and messages contain.
struct OutfitDressingTest : WardrobeTest {
    std::vector<Entity> made;
    void SetUp() override {
        WardrobeTest::SetUp();
        // The module keeps state between calls, so a dressing in an earlier test could otherwise
        // influence this one.
        outfit_dressing::resetState();
    }
    void TearDown() override {
        for (const Entity& e : made) sim_removeEntity(e);
        WardrobeTest::TearDown();
    }
    Entity ped(ModelKey model = 0x1001) {
        made.push_back(addPed(model));
        return made.back();
    }
    Entity wearing(const std::vector<SimPedPiece>& pieces, ModelKey model = 0x1001) {
        const Entity p = ped(model);
        // The simulator has to know an item before a ped can wear it. This doesn't go through
        // knowPiece, so tests call that separately for the pieces an outfit is to put on.
        for (const SimPedPiece& piece : pieces) sim_addMetapedItem(piece.item, piece.category, 3, 0);
        sim_setPedPieces(p, pieces.data(), static_cast<int>(pieces.size()));
        return p;
    }
    // Runs dressPed for the ped as "Pat" in the outfit "Slot" in a job; its answer.
    bool dressIn(const Entity& target, const outfit::Outfit& outfit) {
        bool done = false;
        // done stays false if the job never runs; the frame count above 0 tells that apart from a
        // dressing that was refused.
        EXPECT_GT(runInWorker([&] { done = outfit_dressing::dressPed(target, "Pat", outfit, "Slot"); }), 0);
        return done;
    }
    std::string lastNotification() {
        return sim_notificationCount() ? sim_notification(sim_notificationCount() - 1) : "";
    }
};

TEST_F(OutfitDressingTest, WhatIsKeptSetAsideAndTakenOff) {
    knowPiece(kPants, "pants");
    knowPiece(kCut, "hair");
    // The game leaves old hair beside the new, and the same is set for the tee below. If the old
    // piece is gone afterwards, the dressing took it off itself.
    sim_setMetapedItemGame(kCut, 0, 0, 0, 1);
    knowPiece(kBothBodies, "tshirts");
    sim_setMetapedItemGame(kBothBodies, 0, 0, 0, 1);
    struct Case {
        const char* what;
        std::vector<SimPedPiece> worn;
        outfit::Outfit outfit;
        std::vector<uint32_t> after;
        const char* counts;  // off, put on of to put, already on
    };
    // In the first case the hat is the one piece off, and the tee and hair stay because nothing of
    // the outfit landed in their categories. In the third the tee is already on, so just the hair
    // counts as a piece to put on, and the old hair goes after the new one has landed: 1 off, 1 of
    // 1, 1 already on.
    const Case cases[] = {
        {"no body layers: an accessory comes off, clothing and hair are set aside and stay",
         {worn("tshirts", kTee), worn("hats", kOtherHat), worn("hair", kOwnHair)},
         outfitOf({byItem(kPants)}),
         {kTee, kOwnHair, kPants},
         "1 off, 1 of 1 pieces on (0 already on)"},
        {"set-aside clothing comes off once a piece of the outfit landed in its category",
         {worn("tshirts", kTee)},
         outfitOf({byItem(kBothBodies)}),
         {kBothBodies},
         "1 off, 1 of 1 pieces on (0 already on)"},
        {"set-aside hair comes off once the outfit's hair landed in its category",
         {worn("hair", kOwnHair), worn("tshirts", kTee)},
         outfitOf({byItem(kCut), byItem(kTee)}),
         {kTee, kCut},
         "1 off, 1 of 1 pieces on (1 already on)"},
        {"with body layers clothing the outfit lacks comes off at once",
         {worn("basetops", kBaseTop), worn("basebottoms", kBaseBottom), worn("tshirts", kTee)},
         outfitOf({byItem(kPants)}),
         {kBaseTop, kBaseBottom, kPants},
         "1 off, 1 of 1 pieces on (0 already on)"},
        {"pieces that couldn't be saved stay on",
         {worn("hats", kOddHat)},
         outfitOf({byItem(kPants)}, -1, {}, {kOddHat}),
         {kOddHat, kPants},
         "0 off, 1 of 1 pieces on (0 already on)"},
        {"a piece already worn is neither taken off nor loaded",
         {worn("pants", kPants), worn("hats", kOtherHat)},
         outfitOf({byItem(kPants)}),
         {kPants},
         "1 off, 0 of 0 pieces on (1 already on)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim_clearTranscript();
        const Entity p = wearing(c.worn);
        // Pants are requested in several cases, so the count is taken before each dressing and
        // compared with the one after it.
        const int requestsBefore = sim_metapedItemRequests(kPants);
        ASSERT_TRUE(dressIn(p, c.outfit));
        EXPECT_EQ(sorted(itemsOn(p)), sorted(c.after));
        const std::string line = lineWith("wardrobe: dressed Pat in Slot: look -1, ");
        EXPECT_NE(line.find(c.counts), std::string::npos) << line;
        EXPECT_EQ(lastNotification(), "Pat is wearing Slot");
        // Picks out the last case, the one that asks for pants and ends with a single piece. It
        // works because byItem puts the bare item in key.
        if (c.outfit.pieces.front().key == kPants && c.after.size() == 1) {
            EXPECT_EQ(sim_metapedItemRequests(kPants), requestsBefore) << "already on: not loaded";
        }
        const dress_records::PedDressRecord* record = dress_records::findRecord(p);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->lookPutOn, -1);
        // The snapshot is expected in the last case too, where no piece of the outfit had to go
        // on.
        EXPECT_TRUE(record->snapshotTaken);
    }
}

TEST_F(OutfitDressingTest, TheLookGoesOnFirstAndItsPiecesTakenOffComeOff) {
    const ModelKey model = 0x00C0FFEE20000001ULL;
    const uint32_t lookKeys[] = {0x10CB0010, 0x10CB0011};
    // An outfit names a look by its index in this list, so look 1 is the key 0x10CB0011.
    sim_setModelLooks(model, kFiledUnder, lookKeys, 2);
    for (uint32_t key : lookKeys) sim_addMetapedItem(key, 0, 3, 0);
    const SimPedPiece look1[] = {worn("tshirts", kLookTop), worn("hats", kLookHat)};
    sim_setLookPieces(lookKeys[1], look1, 2);
    knowPiece(kPants, "pants");
    const Entity p = wearing({worn("tshirts", kTee)}, model);
    ASSERT_TRUE(dressIn(p, outfitOf({byItem(kPants)}, 1, {kLookHat})));
    EXPECT_EQ(sim_pedWornLook(p), lookKeys[1]);
    // The tee she came in is gone because the look replaced what was worn, and the look's hat is
    // gone because the outfit lists it as taken off. The pants then go on top of the look's shirt.
    EXPECT_EQ(sorted(itemsOn(p)), sorted({kLookTop, kPants}));
    EXPECT_EQ(dress_records::findRecord(p)->lookPutOn, 1);
    // Pieces that came with the look aren't listed as put on; the look itself is kept in
    // lookPutOn.
    EXPECT_EQ(dress_records::findRecord(p)->piecesPutOn, (std::vector<uint32_t>{kPants}));
    EXPECT_EQ(linesWith("wardrobe: dressed Pat in Slot: look 1, 1 off, 1 of 1 pieces on (0 already on)"), 1);

    // A look the model lacks is refused before any piece is touched.
    sim_clearTranscript();
    // A second ped is needed because the first now wears the look. The model has two looks, so 7
    // names none of them.
    const Entity q = wearing({worn("tshirts", kTee)}, model);
    EXPECT_FALSE(dressIn(q, outfitOf({byItem(kPants)}, 7)));
    EXPECT_EQ(itemsOn(q), (std::vector<uint32_t>{kTee}));
    EXPECT_EQ(linesWith("wardrobe: dressing Pat in Slot: its look 7: no such look ("), 1);
    // rfind with position 0 looks at the very start of the text, so the reason after the colon may
    // vary.
    EXPECT_EQ(lastNotification().rfind("Pat: look 7 didn't go on: ", 0), 0u) << lastNotification();
}

TEST_F(OutfitDressingTest, KeysOfTheOtherBodyAreAskedForThisOneAndWhatHasNoneIsCounted) {
    knowPiece(kPants, "pants");
    knowPiece(kWomensTee, "tshirts", 2);  // made for body 1 only
    const Entity p = wearing({});
    // Both keys were made for body 1; the ped's body is 0.
    const outfit::Outfit outfit =
        outfitOf({{0x00020000ULL << 32 | kPants, 0xFF000011, 1}, {0x00020000ULL << 32 | kWomensTee, 0xFF000011, 1}});
    // Dressing still answers true when a piece has no version for this body; the message carries
    // the counts instead.
    ASSERT_TRUE(dressIn(p, outfit));
    EXPECT_EQ(itemsOn(p), (std::vector<uint32_t>{kPants}));
    // The buffer has room for more than the one piece expected, so a surplus piece would show in
    // the count.
    std::vector<SimPedPiece> on(4);
    ASSERT_EQ(sim_pedPieces(p, on.data(), 4), 1);
    EXPECT_EQ(on[0].key, 0x00020000ULL << 32 | kPants) << "the game's key for this body, of the same pack";
    // The saved word 0xFF000011 was for body 1. For body 0 it ends in 01, and the normalised form
    // has F in bits 16 to 19.
    EXPECT_EQ(on[0].word, 0xFF0F0001u);
    EXPECT_EQ(lastNotification(), "Pat is wearing Slot: 1 piece on, 1 don't fit this body, 0 didn't load");
}

TEST_F(OutfitDressingTest, APieceThatDoesntLoadIsCountedAndNotClaimed) {
    knowPiece(kPants, "pants");
    knowPiece(kShoes, "shoes");
    // The game refuses requests for the shoes, so they fail at loading although a key for this
    // body exists.
    sim_setMetapedItemGame(kShoes, 0, 1, 0, 0);
    const Entity p = wearing({});
    ASSERT_TRUE(dressIn(p, outfitOf({byItem(kPants), byItem(kShoes)})));
    EXPECT_EQ(itemsOn(p), (std::vector<uint32_t>{kPants}));
    // The record lists what went on, not what was asked for, so the refused shoes are missing from
    // it.
    EXPECT_EQ(dress_records::findRecord(p)->piecesPutOn, (std::vector<uint32_t>{kPants}));
    EXPECT_EQ(lastNotification(), "Pat is wearing Slot: 1 piece on, 0 don't fit this body, 1 didn't load");
}

TEST_F(OutfitDressingTest, NothingInItAndAGonePedAreRefused) {
    const Entity p = wearing({worn("tshirts", kTee)});
    // The hat that couldn't be saved doesn't count as content: with no look, no pieces and no
    // exact list the outfit is refused, and the tee stays on.
    EXPECT_FALSE(dressIn(p, outfitOf({}, -1, {}, {kOddHat})));
    EXPECT_EQ(lastNotification(), "Pat: Slot has nothing in it");
    sim_removeEntity(p);
    // The outfit has content this time, so the refusal comes from the missing ped alone.
    EXPECT_FALSE(dressIn(p, outfitOf({byItem(kPants)})));
    EXPECT_EQ(lastNotification(), "Pat is gone");
}

TEST_F(OutfitDressingTest, ExactPiecesGoOnOverPassesAndAPieceWithoutAKeyIsADifference) {
    knowPiece(kTee, "tshirts");
    knowPiece(kShoes, "shoes");
    sim_setMetapedItemGame(kShoes, 0, 1, 0, 0);
    const Entity p = wearing({worn("pants", kPants), worn("hats", kOtherHat), worn("basetops", kBaseTop),
                              worn("hair", kOwnHair)});
    // Builds a saved piece. With keyed it gets a full key in the pack 00010000 for body 0; without
    // it the key fields keep their defaults, which marks a piece the game can't be asked for.
    const auto piece = [](const char* category, uint32_t item, bool keyed) {
        metaped::Piece saved;
        saved.item = item;
        saved.category = h(category);
        if (keyed) {
            saved.key = 0x00010000ULL << 32 | item;
            saved.keyWord = 0xFF000001;
            saved.keyBody = 0;
            saved.keyOffset = 0;
        }
        return saved;
    };
    // The tee goes on; the refused shoes are tried once; the hat without a key never goes to the game,
    // nor does the saved hair, so the hair that is there stays.
    const outfit::Outfit outfit =
        outfitOf({}, -1, {}, {},
                 {piece("tshirts", kTee, true), piece("shoes", kShoes, true), piece("hats", kHat, false),
                  piece("hair", kCut, false), piece("basetops", kBaseTop, false)});
    // The answer is true although the result differs from the saved outfit; the differences are
    // told in the log and the message.
    ASSERT_TRUE(dressIn(p, outfit));
    // The hat and the pants came off and the tee went on, while the base top was right from the
    // start. Her own hair stays because its saved replacement can't go on.
    EXPECT_EQ(sorted(itemsOn(p)), sorted({kBaseTop, kOwnHair, kTee}));
    // The hat the outfit lacks came off before the passes, as an accessory; the pants were set aside.
    EXPECT_EQ(linesWith("wardrobe: Pat, 1:1 (pass 1): off pants:7E570050; on tshirts:7E570010 shoes:7E570060"), 1);
    // The shoes are still missing after pass 1, but they were tried already, so no piece is left
    // for a second pass.
    EXPECT_EQ(linesWith("1:1 (pass"), 1) << "the refused piece isn't tried again";
    // Three saved pieces are missing, the shoes, the hat and the hair 7E5700B0, and one worn piece
    // is extra, the hair 7E57D001. That makes four, with hair named twice because both sides
    // differ.
    EXPECT_EQ(linesWith("wardrobe: Pat differs from the saved outfit in 4 pieces: shoes:7E570060 hats:7E570070 "
                        "hair:7E5700B0 hair:7E57D001"),
              1);
    EXPECT_EQ(lastNotification(), "Pat is wearing Slot, except 4 pieces the game wouldn't change (RiriVode.log)");
    // In 1:1 dressing the record lists the saved pieces whether or not they went on, so the
    // refused shoes and the keyless hat are in it. The base top, a body layer, is left out.
    EXPECT_EQ(dress_records::findRecord(p)->piecesPutOn, (std::vector<uint32_t>{kTee, kShoes, kHat, kCut}));
}

TEST_F(OutfitDressingTest, ALookSettlesAfterFourEqualSamples) {
    knowPiece(kPants, "pants");
    const Entity p = wearing({worn("tshirts", kTee)});
    // Nothing changes: four samples of 150 ms.
    int frames = runInWorker([&] { EXPECT_TRUE(outfit_dressing::waitForSettledLook(p, 20)); });
    // Four samples of 150 ms are 600 ms, or 36 frames at 60 a second; the upper limit allows a few
    // frames for starting and ending the job.
    EXPECT_GE(frames, 36);
    EXPECT_LE(frames, 42);
    // A piece that shows about half a second after it went on starts the run again.
    sim_setMetapedItemGame(kPants, 0, 0, 30, 0);
    frames = runInWorker([&] {
        metaped::ItemKey key;
        // The key comes first, since both the request and the put-on need it. The piece is applied
        // straight after the request because it loads without delay here.
        ASSERT_TRUE(metaped::itemKey(p, kPants, &key, nullptr, 0));
        ASSERT_TRUE(metaped::requestItem(key, nullptr));
        ASSERT_TRUE(metaped::applyItem(p, key));
        // The second argument limits the number of samples. Twenty leave room for the change and a
        // whole new run of four after it.
        EXPECT_TRUE(outfit_dressing::waitForSettledLook(p, 20));
    });
    // Samples are 9 frames apart, so a change at 30 frames is noticed near frame 36. The 36 frames
    // of a new run follow, which gives about 72. Had the run not started again, the wait would
    // have ended near 36.
    EXPECT_GE(frames, 70);
    // Too few samples to see it settle.
    sim_setMetapedItemGame(kPants, 0, 0, 0, 0);
    // Three samples can't make a run of four equal ones, so the answer is false even though
    // nothing changes on the ped.
    EXPECT_GT(runInWorker([&] { EXPECT_FALSE(outfit_dressing::waitForSettledLook(p, 3)); }), 0);
}

}  // namespace

namespace {

using clothing::kLuciaBody;

// Lucia is the player, her wardrobe in her inventory, in her body layers and a bra.
struct StoryCharacterDressingTest : OutfitDressingTest {
    // This is the player ped, which outlives the test and isn't in made, so TearDown has to undo
    // each change made to it.
    Entity lucia;
    void SetUp() override {
        OutfitDressingTest::SetUp();
        lucia = sim_playerPed();
        // Together with the settings below this makes the player count as Lucia. It comes before
        // her wardrobe and clothes are set up.
        sim_setStoryPed(kLucia, lucia);
        sim_setPedMale(lucia, 0);
        story_wardrobe::fixedCharacter() = 2;
        giveWardrobe(lucia, {{kLuciaBody, true}, {kBra, true}, {kDress, false}});
        // The dress is also in her wardrobe above. The hat and shades are known pieces without a
        // wardrobe entry, which suits tests of pieces put on by hand.
        knowPiece(kDress, "dress");
        knowPiece(kHat, "hats");
        knowPiece(kShades, "glasses");
        dress(lucia, {{"basetops", kBaseTop}, {"basebottoms", kBaseBottom}, {"bras", kBra}});
    }
    void TearDown() override {
        // The game's ways with pieces last beyond a test: these go back to putting them on as asked.
        sim_setLivePieceDropped(kHat, 0, 0);
        sim_setBuildLeavesOut(kHat, 0);
        sim_setBuildLeavesOut(kShades, 0);
        // The player's inventory, story role, body and components are undone before the base
        // TearDown, because other tests use the same ped in its plain state.
        sim_clearInventoryTree(lucia);
        sim_setStoryPed(kLucia, Entity{});
        sim_setPedMale(lucia, 1);
        sim_setPedComponents(lucia, nullptr, -1);
        OutfitDressingTest::TearDown();
    }
    // Setting a ped's pieces replaces the whole list, so the current ones are read first and
    // written back with the new one at the end. The buffer holds 16 pieces, and shrinking it to
    // the number read drops the empty rows.
    void alsoWears(const char* category, uint32_t item) {
        std::vector<SimPedPiece> pieces(16);
        pieces.resize(static_cast<size_t>(sim_pedPieces(lucia, pieces.data(), 16)));
        pieces.push_back(worn(category, item));
        sim_setPedPieces(lucia, pieces.data(), static_cast<int>(pieces.size()));
    }
    // items is the outfit for the build. byHand names pieces to put on after it if the build
    // leaves them out, in addition to those she already wore.
    outfit_dressing::OneBuildResult oneBuild(const std::vector<uint32_t>& items, const std::vector<uint32_t>& byHand) {
        outfit_dressing::OneBuildResult r;
        EXPECT_GT(runInWorker([&] { r = outfit_dressing::dressInOneBuild(lucia, items, byHand); }), 0);
        return r;
    }
    outfit_dressing::LiveLookResult reput(const std::vector<uint32_t>& keep, bool afterBuild, int* frames = nullptr) {
        outfit_dressing::LiveLookResult r;
        const int took = runInWorker([&] {
            // The time is read inside the job, so the grace after a build counts from the moment
            // the work starts. A time of 0 means that there was no build.
            r = outfit_dressing::reputLiveLookPieces(lucia, keep, "Lucia", afterBuild ? util::nowSeconds() : 0);
        });
        EXPECT_GT(took, 0);
        if (frames) *frames = took;
        return r;
    }
};

TEST_F(StoryCharacterDressingTest, OneBuildThatTakesEverythingPutsNothingOnByHand) {
    // The bra is given twice, and the body and an unknown item are mixed in. Only bra and dress
    // are reported as taken, each once.
    const outfit_dressing::OneBuildResult r = oneBuild({kLuciaBody, kBra, kDress, kBra, 0x7E57DEAD}, {});
    EXPECT_EQ(r.built, 1);
    EXPECT_EQ(r.taken, (std::vector<uint32_t>{kBra, kDress}));
    EXPECT_TRUE(r.byHand.empty() && r.notOn.empty() && r.leftOut.empty());
    // The 2.5 s grace is waited when something has to go on by hand, so a build that takes
    // everything finishes sooner.
    EXPECT_LT(r.seconds, 2.5) << "no grace without pieces to put on by hand";
    EXPECT_GT(outfit_dressing::lastBuildTime(), 0);
    EXPECT_EQ(linesWith("wardrobe: Lucia in one build: 2 pieces, 2 taken by the build, 0 put on by hand after it, 0 "
                        "didn't go on, 0 wardrobe pieces left out by the game, "),
              1);
    // The base top and bottom from SetUp are gone: the build makes the look anew from the pieces
    // it is given.
    EXPECT_EQ(sorted(itemsOn(lucia)), sorted({kBra, kDress}));
}

TEST_F(StoryCharacterDressingTest, WhatTheBuildLeftOutGoesOnByHandInUpToTwoRounds) {
    // With one drop the hat goes on in round one, is lost and stays on in round two. With two
    // drops both rounds are used up, so it ends in notOn instead of byHand.
    struct Case {
        const char* what;
        int drops;  // times the game takes the hat off again after it went on by hand
        std::vector<uint32_t> byHand, notOn, after;
    };
    const Case cases[] = {
        {"the hat she wore goes on by hand after the grace", 0, {kHat}, {}, {kBra, kDress, kHat}},
        {"dropped once, it goes on again in the second round", 1, {kHat}, {}, {kBra, kDress, kHat}},
        {"dropped twice, it stays off", 2, {}, {kHat}, {kBra, kDress}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before leaves her in its result, so she is dressed again. Wearing the hat
        // before the build is what makes it go on by hand, as the byHand list passed below is
        // empty.
        dress(lucia, {{"basetops", kBaseTop}, {"basebottoms", kBaseBottom}, {"bras", kBra}});
        alsoWears("hats", kHat);
        sim_clearTranscript();
        sim_setBuildLeavesOut(kHat, 1);
        sim_setBuildLeavesOut(kShades, 1);
        sim_setLivePieceDropped(kHat, c.drops, 6);
        // The shades she didn't wear and nobody asked for by hand stay left out.
        const outfit_dressing::OneBuildResult r = oneBuild({kBra, kDress, kHat, kShades}, {});
        EXPECT_EQ(r.built, 1);
        EXPECT_EQ(r.taken, (std::vector<uint32_t>{kBra, kDress}));
        EXPECT_EQ(r.byHand, c.byHand);
        EXPECT_EQ(r.notOn, c.notOn);
        EXPECT_EQ(r.leftOut, (std::vector<uint32_t>{kShades}));
        // The grace of 2.5 s comes first, then at least one settled look of four 150 ms samples,
        // which is 0.6 s.
        EXPECT_GE(r.seconds, 2.5 + 0.6);
        // The shades are absent in all three cases: she didn't wear them before the build, so
        // leaving them out is reported and not corrected.
        EXPECT_EQ(sorted(itemsOn(lucia)), sorted(c.after));
        EXPECT_EQ(linesWith("1 wardrobe piece left out by the game"), 1);
    }
}

TEST_F(StoryCharacterDressingTest, LiveLookRoundsWithNothingToKeepOnlyWait) {
    int frames = 0;
    const outfit_dressing::LiveLookResult r = reput({}, true, &frames);
    // A round is counted when there is a piece to put back, so an empty list gives 0 and leaves
    // just the waiting.
    EXPECT_EQ(r.rounds, 0u);
    EXPECT_EQ(r.putBack + r.takenOff, 0u);
    EXPECT_TRUE(r.missing.empty());
    // The 1 s grace after a build, then four settled samples.
    EXPECT_GE(frames, 60 + 36);
    // The grace is 60 frames and the four samples are 36; the remaining 8 are slack.
    EXPECT_LE(frames, 60 + 44);
    reput({}, false, &frames);
    EXPECT_LE(frames, 44) << "no grace without a build";
}

TEST_F(StoryCharacterDressingTest, AKeptLivePieceIsPutBackAndOneNotKeptComesOff) {
    const int told = sim_notificationCount();
    alsoWears("glasses", kShades);
    // The record names both pieces as put on live. The shades are worn but not kept, so they come
    // off; the hat is kept but not worn, so it goes back on.
    dress_records::pedDressRecord(lucia).piecesPutOn = {kShades, kHat};
    const outfit_dressing::LiveLookResult r = reput({kHat}, true);
    // One line in total and one naming the shades together show that no other piece was taken off.
    EXPECT_EQ(linesWith("wardrobe: took "), 1);
    EXPECT_EQ(linesWith(util::formatPlain("(%08X) off Lucia", kShades).c_str()), 1) << "only the piece not kept";
    EXPECT_EQ(sim_notificationCount(), told) << "quietly";
    EXPECT_EQ(r.takenOff, 1u);
    EXPECT_EQ(r.rounds, 1u);
    EXPECT_EQ(r.putBack, 1u);
    EXPECT_TRUE(r.missing.empty());
    // Body layers and bra stay as they were, since they aren't in the record of pieces put on
    // live.
    EXPECT_EQ(sorted(itemsOn(lucia)), sorted({kBaseTop, kBaseBottom, kBra, kHat}));
    // That line belongs to a piece lost after a round. The hat was missing before the first one
    // and then stayed on, so nothing is logged.
    EXPECT_EQ(linesWith("gone again"), 0);
}

TEST_F(StoryCharacterDressingTest, AKeptLivePieceTheGameDropsEveryTimeIsTriedThreeTimes) {
    // A count of -1 makes the game drop the hat each time it goes on, where a positive number
    // would run out.
    sim_setLivePieceDropped(kHat, -1, 6);
    const outfit_dressing::LiveLookResult r = reput({kHat}, true);
    EXPECT_EQ(r.rounds, 3u);
    // putBack counts different pieces and not attempts: three rounds with the same hat still give
    // 1, and missing tells that it didn't stay.
    EXPECT_EQ(r.putBack, 1u) << "the same piece, counted once";
    EXPECT_EQ(r.missing, (std::vector<uint32_t>{kHat}));
    EXPECT_EQ(linesWith("wardrobe: 1 live-look piece gone again after round 1: putting it back"), 1);
    EXPECT_EQ(linesWith("wardrobe: 1 live-look piece gone again after round 2: putting it back"), 1);
    // The line announces another try, so it follows rounds 1 and 2 but not the third, after which
    // the hat is given up.
    EXPECT_EQ(linesWith("gone again"), 2);
}

}  // namespace
