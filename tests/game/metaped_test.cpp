/*
 * Tests reading what a ped wears, stripping it and dressing it, along with the category tables
 * behind that, with the sim in place of the game's routines. The MetapedCategories tests need no
 * ped. The others act through metaped and check results, call counts and log lines, often reading
 * the ped back from the sim with categoriesOf instead of asking the module. Strips and builds go
 * on over several frames, so those tests use a worker job or run frames before checking. A fault
 * or a changed byte refuses routines until the image is set again, so tests that loop over such
 * cases set it each time.
 */
#include "game/metaped.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "game_support.h"
#include "looks_support.h"
#include "sim.h"

namespace {

using game_support::addPed;
using game_support::runInWorker;
using looks_support::h;
using looks_support::kSwitchedOff;
using looks_support::linesWith;
using MetapedTest = looks_support::LooksTest;

constexpr uint32_t kShirt = 0x5A1B0001;
constexpr uint32_t kHat = 0x5A1B0002;
constexpr uint32_t kTop = 0x5A1B0003;
constexpr uint32_t kBottom = 0x5A1B0004;
constexpr uint32_t kOtherBodyOnly = 0x5A1B0005;

// Keeps the order and any repeats, which matters because the results are compared as ordered
// lists.
std::vector<uint32_t> hashes(std::initializer_list<const char*> names) {
    std::vector<uint32_t> out;
    for (const char* name : names) out.push_back(h(name));
    return out;
}

// A dressed ped: shirt, hat and both base layers, each piece known to the loader.
Entity dressedPed() {
    const Entity ped = addPed();
    // The 3 is the body mask for both bodies and the 0 means that no requests are needed, so these
    // pieces count as loaded from the start.
    sim_addMetapedItem(kShirt, h("shirts"), 3, 0);
    sim_addMetapedItem(kHat, h("hats"), 3, 0);
    sim_addMetapedItem(kTop, h("basetops"), 3, 0);
    sim_addMetapedItem(kBottom, h("basebottoms"), 3, 0);
    // Each pair is a category followed by its item, and the 4 below counts pairs, not the eight
    // words. Other tests rely on this order: shirts, hats, basetops, basebottoms.
    const uint32_t pairs[] = {h("shirts"), kShirt, h("hats"), kHat, h("basetops"), kTop, h("basebottoms"), kBottom};
    sim_setPedComponents(ped, pairs, 4);
    return ped;
}

// Whatever a job leaves on its stack after a call must not matter to the game.
__attribute__((noinline)) void scribbleStack() {
    // The writes are volatile so that they aren't optimised away, and the function isn't inlined
    // so that its buffer takes up the stack space that the call before it has just given back.
    volatile unsigned char bytes[2048];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = 0xCC;
}

std::vector<uint32_t> categoriesOf(const Entity& ped) {
    // Room for 512 pairs, the longest list the module reads.
    std::vector<uint32_t> pairs(1024);
    // The sim returns a number of pairs, so the length in words is twice that: 4 pieces leave 8
    // words, with the categories at 0, 2, 4 and 6.
    pairs.resize(2 * static_cast<size_t>(sim_pedComponents(ped, pairs.data(), 512)));
    std::vector<uint32_t> out;
    for (size_t i = 0; i < pairs.size(); i += 2) out.push_back(pairs[i]);
    return out;
}

TEST(MetapedCategories, TablesHoldTheirCountsAndNameHashes) {
    struct Table {
        const metaped::Category* rows;
        size_t count;
        size_t expected;
    };
    // The expected counts are written out, so a row added or lost fails here until the number is
    // changed on purpose. The hash check catches a row whose name and hash don't belong together.
    for (const Table& t : {Table{metaped::kClothingCategories, metaped::kClothingCount, 74},
                           Table{metaped::kAccessoryCategories, metaped::kAccessoryCount, 97},
                           Table{metaped::kBodyCategories, metaped::kBodyCount, 45},
                           Table{metaped::kHairCategories, metaped::kHairCount, 6}}) {
        EXPECT_EQ(t.count, t.expected);
        for (size_t i = 0; i < t.count; ++i) {
            EXPECT_EQ(t.rows[i].hash, util::joaat(t.rows[i].name)) << t.rows[i].name;
            EXPECT_EQ(t.rows[i].zero, 0u);
        }
    }
    // The shell list has to equal the first kBodyShellCount rows of the body table in the same
    // order, so reordering that table breaks it.
    for (size_t i = 0; i < metaped::kBodyShellCount; ++i)
        EXPECT_EQ(metaped::kBodyShellCategories[i], metaped::kBodyCategories[i].hash);
    EXPECT_STREQ(metaped::kBodyCategories[17].name, "proxyheads");
    EXPECT_TRUE(metaped::isBodyShellCategory(h("proxyheads")));
    EXPECT_FALSE(metaped::isBodyShellCategory(h("eyes")));
}

TEST(MetapedCategories, NamesAndMembership) {
    EXPECT_EQ(metaped::categoryName(h("beard")), "beard");
    // A hash without a name is written as eight hex digits in capitals with leading zeros, so
    // 0xABCD becomes 0000ABCD.
    EXPECT_EQ(metaped::categoryName(0x0000ABCD), "0000ABCD");
    EXPECT_EQ(metaped::formatCategories({h("hats"), 0xDEADBEEF}), "hats DEADBEEF");
    // No body category counts as wearable, although hair can: beard, in the next check, does.
    for (size_t i = 0; i < metaped::kBodyCount; ++i)
        EXPECT_FALSE(metaped::isWearableCategory(metaped::kBodyCategories[i].hash)) << metaped::kBodyCategories[i].name;
    for (const char* name : {"bracelets", "beard", "shirts"}) EXPECT_TRUE(metaped::isWearableCategory(h(name))) << name;
    EXPECT_TRUE(metaped::isClothingCategory(h("proxyarmorleg")));
    EXPECT_TRUE(metaped::isHairCategory(h("althair")));
    EXPECT_TRUE(metaped::isBodyCategory(h("makeupeyeliner")));
    struct Case {
        std::vector<uint32_t> categories;
        bool expected;
    };
    // The layers have to form a matching pair, basetops with basebottoms or bodyuppers with
    // bodylowers. One from each pair isn't enough, nor is one alone.
    for (const Case& c :
         {Case{hashes({"basetops", "basebottoms"}), true}, Case{hashes({"bodyuppers", "bodylowers"}), true},
          Case{hashes({"basetops", "bodylowers"}), false}, Case{hashes({"basetops"}), false}})
        EXPECT_EQ(metaped::hasBodyLayers(c.categories), c.expected) << metaped::formatCategories(c.categories);
}

TEST(MetapedCategories, ComponentListsDifferOnlyInTheirPairs) {
    // The two lists hold the same pairs in different orders, with category 1 twice, so order
    // mustn't count but repeats must. The checks that follow change one item from 0x100 to 0x101
    // and then drop a pair.
    const std::vector<metaped::Component> a = {{1, 0x300}, {2, 0x100}, {1, 0x200}};
    const std::vector<metaped::Component> b = {{1, 0x200}, {1, 0x300}, {2, 0x100}};
    EXPECT_FALSE(metaped::componentsDiffer(a, b));
    EXPECT_TRUE(metaped::componentsDiffer(a, {{1, 0x200}, {1, 0x300}, {2, 0x101}}));
    EXPECT_TRUE(metaped::componentsDiffer(a, {{1, 0x200}, {1, 0x300}}));
    // Unlike the comparison, this keeps the list's order and its repeats.
    EXPECT_EQ(metaped::categoryHashes(a), (std::vector<uint32_t>{1, 2, 1}));
}

TEST(MetapedCategories, StripPlans) {
    struct Case {
        std::vector<uint32_t> categories;
        // Passed to planStrip: when true, clothing comes off even if the ped has no body layers
        // under it.
        bool even;
        std::vector<uint32_t> toRemove;
        std::vector<uint32_t> clothingKept;
        bool stripWithoutBody;
    };
    // With both base layers, hats and shirts go. Without them the shirts are kept and only the
    // hats go, unless `even` is set. Repeated categories are planned once. The last row has
    // nothing to remove, yet stripWithoutBody is true, because it follows from `even` and the
    // missing layers and not from what is taken off.
    const Case cases[] = {
        {hashes({"hats", "shirts", "basetops", "basebottoms", "hair"}), false, hashes({"hats", "shirts"}), {}, false},
        {hashes({"hats", "shirts"}), false, hashes({"hats"}), hashes({"shirts"}), false},
        {hashes({"hats", "shirts"}), true, hashes({"hats", "shirts"}), {}, true},
        {hashes({"hats", "hats", "shirts", "shirts"}), false, hashes({"hats"}), hashes({"shirts"}), false},
        {hashes({"heads", "hair", "skintone"}), true, {}, {}, true},
    };
    for (const Case& c : cases) {
        const metaped::StripPlan plan = metaped::planStrip(c.categories, c.even);
        EXPECT_EQ(plan.toRemove, c.toRemove) << metaped::formatCategories(c.categories);
        EXPECT_EQ(plan.clothingKept, c.clothingKept) << metaped::formatCategories(c.categories);
        EXPECT_EQ(plan.stripWithoutBody, c.stripWithoutBody);
        // The plan keeps the full input, repeats included, while toRemove names each category
        // once.
        EXPECT_EQ(plan.components, c.categories);
        EXPECT_TRUE(plan.bodyIntact);
        // Planning touches no ped, so done stays false; it is metaped::strip that sets it.
        EXPECT_FALSE(plan.done);
    }
    // Beard is wearable but doesn't count as removable, and neither do hair and the base layers,
    // so this comes to 0.
    EXPECT_EQ(metaped::removableCount(hashes({"basetops", "basebottoms", "hair", "beard"})), 0);
    EXPECT_EQ(metaped::removableCount(hashes({"hats", "shirts", "hair"})), 2);
}

TEST_F(MetapedTest, ComponentsAndPiecesComeInTheGamesOrderWithTheirKeys) {
    const Entity ped = dressedPed();
    std::vector<uint32_t> categories;
    std::string error;
    ASSERT_TRUE(metaped::componentCategories(ped, &categories, &error)) << error;
    EXPECT_EQ(categories, hashes({"shirts", "hats", "basetops", "basebottoms"}));
    std::vector<metaped::Component> list;
    ASSERT_TRUE(metaped::components(ped, &list, &error)) << error;
    // Stops the test on a wrong size, because the loop below indexes `list` and `categories` by
    // the pieces' positions.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[0].record, 0u);
    std::vector<metaped::Piece> pieces;
    ASSERT_TRUE(metaped::pieces(ped, &pieces, &error)) << error;
    ASSERT_EQ(pieces.size(), 4u);
    const uint32_t items[] = {kShirt, kHat, kTop, kBottom};
    for (size_t n = 0; n < pieces.size(); ++n) {
        EXPECT_EQ(pieces[n].item, items[n]);
        EXPECT_EQ(pieces[n].category, categories[n]);
        EXPECT_EQ(pieces[n].record, list[n].record);
        // The low 32 bits of a piece's key are its item hash.
        EXPECT_EQ(static_cast<uint32_t>(pieces[n].key), items[n]);
        // The sim moves the key by four bytes for each piece, so these four sit at 0, 4, 8 and 12.
        // A reader that assumed one fixed place would get the first piece right and the next
        // wrong.
        EXPECT_EQ(pieces[n].keyOffset, static_cast<int32_t>(4 * (n % 9))) << "the key moves in the key area";
        EXPECT_EQ(pieces[n].keyBody, 1);
        EXPECT_EQ(pieces[n].keyWord >> 24, 0xFFu);
    }
    EXPECT_NE(metaped::pedRecord(ped), 0u);
}

TEST_F(MetapedTest, ListsLongerThanTheGameKeepsOrMissingLooksAreRefused) {
    const Entity ped = dressedPed();
    // The stale entry shows that a failed read empties the output.
    std::vector<uint32_t> categories = {1};
    std::string error;
    // One more than the 512 entries the module accepts. The count is forced apart from the real
    // list, which still has four.
    sim_setPedComponentCount(ped, 513);
    EXPECT_FALSE(metaped::componentCategories(ped, &categories, &error));
    EXPECT_EQ(error, "its component list is unreadable");
    EXPECT_TRUE(categories.empty());
    std::vector<uint32_t> full;
    // Fills the list to the limit with rings, items 0x7000 to 0x71FF, to show that 512 itself is
    // still accepted.
    for (uint32_t n = 0; n < 512; ++n) full.insert(full.end(), {h("rings"), 0x7000 + n});
    sim_setPedComponents(ped, full.data(), 512);
    // -1 takes the forced count away, so the sim reports the real length again.
    sim_setPedComponentCount(ped, -1);
    EXPECT_TRUE(metaped::componentCategories(ped, &categories, &error)) << "512 entries can all be read";
    EXPECT_EQ(categories.size(), 512u);
    EXPECT_TRUE(metaped::available(&error)) << "a list read that fails doesn't switch the module off";

    // A ped that exists but was given no components gets a different answer from an entity that
    // doesn't exist.
    const Entity bare = addPed();
    EXPECT_FALSE(metaped::componentCategories(bare, &categories, &error));
    EXPECT_EQ(error, "this ped has no MetaPed look");
    EXPECT_FALSE(metaped::componentCategories(Entity{7, 7}, &categories, &error));
    EXPECT_EQ(error, "no ped");
}

TEST_F(MetapedTest, BodyKindFollowsTheModelsBodyWord) {
    const Entity ped = dressedPed();
    struct Case {
        uint32_t word;
        int kind;
    };
    // Both 0xF6A70676 and an empty word give body 0, and the other word gives body 1. The word
    // belongs to the model, so it is set through the ped's model key.
    for (const Case& c : {Case{0xF6A70676, 0}, Case{0, 0}, Case{0x12345678, 1}}) {
        sim_setModelBodyWord(sim_entityModel(ped), c.word);
        EXPECT_EQ(metaped::bodyKind(ped), c.kind) << std::hex << c.word;
    }
    EXPECT_EQ(metaped::bodyKind(addPed()), -1) << "no MetaPed look";
}

TEST_F(MetapedTest, AnImageThatIsntTheBuildsIsRefusedWithoutACallIntoIt) {
    struct Case {
        uint32_t timeStamp;
        uint32_t size;
        uint32_t changedByte;  // 0: none
        const char* reason;
    };
    const char* moved = "the game's MetaPed routines aren't where 1.0.2.1 has them";
    // The first two rows change the stamp and the size one at a time, so each has to match by
    // itself. The others keep both and change one byte inside a routine, which only the signature
    // check can notice.
    const Case cases[] = {
        {0x6AF783D5, looks_support::kKnownSize, 0, "needs game build 1.0.2.1"},
        {looks_support::kKnownBuild, 0x0B06E000, 0, "needs game build 1.0.2.1"},
        {looks_support::kKnownBuild, looks_support::kKnownSize, SIM_ROUTINE_PED_RECORD + 5, moved},
        {looks_support::kKnownBuild, looks_support::kKnownSize, SIM_ROUTINE_LOOK_RECORD + 11, moved},
        {looks_support::kKnownBuild, looks_support::kKnownSize, SIM_ROUTINE_REMOVE_CATEGORIES + 29, moved},
    };
    const Entity ped = dressedPed();
    for (const Case& c : cases) {
        sim_setGameImage(c.timeStamp, c.size);
        if (c.changedByte) {
            ASSERT_EQ(sim_setGameByte(c.changedByte, 0x90), 1);
        }
        sim_clearTranscript();
        // Compared after the last operation, so a single call into a refused image by any of them
        // would show.
        const int callsBefore = sim_gameRoutineCallTotal();
        std::string error;
        std::vector<uint32_t> categories;
        EXPECT_FALSE(metaped::available(&error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(metaped::componentCategories(ped, &categories, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(metaped::dress(ped, {kShirt}, &error));
        EXPECT_EQ(error, c.reason);
        // Strip reports its refusal in the plan's reason, having no error parameter. pedRecord and
        // bodyKind have no text to give and answer 0 and -1.
        EXPECT_EQ(metaped::strip(ped, true).reason, c.reason);
        EXPECT_EQ(metaped::pedRecord(ped), 0u);
        EXPECT_EQ(metaped::bodyKind(ped), -1);
        EXPECT_EQ(sim_gameRoutineCallTotal(), callsBefore) << c.reason;
        // The failed check is logged once however many operations are refused afterwards; a wrong
        // build doesn't log this line at all.
        EXPECT_EQ(linesWith("metaped: signature check failed, switched off"), c.changedByte ? 1 : 0);
    }
}

TEST_F(MetapedTest, LoaderAndDressingGroupsAreBoundSeparately) {
    const Entity ped = dressedPed();
    std::string error;
    // Spoils one loader routine only, so itemKey and the loader are refused while dressing and the
    // basic reads stay available.
    ASSERT_EQ(sim_setGameByte(SIM_ROUTINE_REQUEST_FILES + 27, 0x01), 1);
    EXPECT_FALSE(metaped::loaderAvailable(&error));
    EXPECT_EQ(error, "the game's clothing loader isn't where 1.0.2.1 has it");
    metaped::ItemKey key;
    EXPECT_FALSE(metaped::itemKey(ped, kShirt, &key, &error));
    EXPECT_EQ(error, "the game's clothing loader isn't where 1.0.2.1 has it");
    // -1 means that it couldn't be told, which is different from 0, no version for that body.
    EXPECT_EQ(metaped::pieceHasBodyVersion(kShirt, 0), -1);
    EXPECT_TRUE(metaped::dressingAvailable(&error)) << error;
    EXPECT_TRUE(metaped::available(&error));

    // Undoes the changed byte, so that the next change affects the dressing group alone.
    sim_setGameImage(looks_support::kKnownBuild, looks_support::kKnownSize);
    // The last byte of one of the build's callbacks.
    ASSERT_EQ(sim_setGameByte(0x2799220 + 6, 0x00), 1);
    EXPECT_FALSE(metaped::dressingAvailable(&error));
    EXPECT_EQ(error, "the game's dressing routines aren't where 1.0.2.1 has them");
    EXPECT_TRUE(metaped::loaderAvailable(&error)) << error;
    EXPECT_EQ(linesWith("metaped:"), 0) << "a refused group says so without a log line";
}

TEST_F(MetapedTest, ItemKeysAreMadeForThePedsBody) {
    const Entity ped = dressedPed();
    // Body mask 2 means body 1 only. The body word set on the next line makes this ped body 0, so
    // the piece can't fit it.
    sim_addMetapedItem(kOtherBodyOnly, h("shirts"), 2, 0);
    sim_setModelBodyWord(sim_entityModel(ped), 0xF6A70676);
    metaped::ItemKey key;
    std::string error;
    ASSERT_TRUE(metaped::itemKey(ped, kShirt, &key, &error)) << error;
    EXPECT_EQ(static_cast<uint32_t>(key.key), kShirt);
    EXPECT_EQ(key.body, 0);
    EXPECT_EQ((key.word >> 16) & 0xFF, 0x0Fu) << "the key's third byte is set for the game";
    EXPECT_FALSE(metaped::itemKey(ped, kOtherBodyOnly, &key, &error));
    EXPECT_EQ(error, "the game has no such piece for this body");
    // `key` still held the shirt's key from the call above, so these checks show that a failure
    // resets it and a caller can't go on to use an old one.
    EXPECT_EQ(key.key, 0u);
    EXPECT_EQ(key.body, -1);
    EXPECT_EQ(metaped::pieceHasBodyVersion(kOtherBodyOnly, 0), 0);
    EXPECT_EQ(metaped::pieceHasBodyVersion(kOtherBodyOnly, 1), 1);
    // Counted after the two valid questions, so only the one for body 2 can change it.
    const int calls = sim_gameRoutineCalls(SIM_ROUTINE_ITEM_KEY);
    EXPECT_EQ(metaped::pieceHasBodyVersion(kOtherBodyOnly, 2), -1);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_ITEM_KEY), calls) << "body 2 is refused without a call";
}

TEST_F(MetapedTest, APieceLoadsAfterItsRequestsAndGoesOnAndOff) {
    const Entity ped = dressedPed();
    constexpr uint32_t kGlove = 0x5A1B0009;
    // This piece needs two requests before it counts as loaded, which is what the loop below
    // makes.
    sim_addMetapedItem(kGlove, h("gloves"), 3, 2);
    metaped::ItemKey key;
    std::string error;
    ASSERT_TRUE(metaped::itemKey(ped, kGlove, &key, &error)) << error;
    EXPECT_EQ(metaped::isItemLoaded(key), 0);
    EXPECT_FALSE(metaped::applyItem(ped, key)) << "not loaded yet";
    for (int ask = 0; ask < 2; ++ask) EXPECT_TRUE(metaped::requestItem(key, &error)) << error;
    EXPECT_EQ(metaped::isItemLoaded(key), 1);
    // An empty key gives -1, not 0, so "can't tell" stays apart from "not loaded yet".
    EXPECT_EQ(metaped::isItemLoaded(metaped::ItemKey{}), -1);
    EXPECT_FALSE(metaped::applyItem(ped, metaped::ItemKey{}));
    EXPECT_TRUE(metaped::applyItem(ped, key));
    // A piece put on goes to the end of the component list.
    EXPECT_EQ(categoriesOf(ped).back(), h("gloves"));
    // Takes the item hash and not a key, and leaves the other pieces in their order.
    ASSERT_TRUE(metaped::removeItem(ped, kGlove, &error)) << error;
    EXPECT_EQ(categoriesOf(ped), hashes({"shirts", "hats", "basetops", "basebottoms"}));
    // The copy keeps the valid body and word and changes only the hash, so the refusal is about
    // the item.
    metaped::ItemKey unknown = key;
    unknown.key = 0x77777777;
    EXPECT_FALSE(metaped::requestItem(unknown, &error));
    EXPECT_EQ(error, "the game wouldn't load it");
}

TEST_F(MetapedTest, RemovingNoCategoriesAsksNothing) {
    // Preset so that any write would show. There is no entity 9, so success also means that an
    // empty list is answered before the ped is looked at.
    std::string error = "untouched";
    const int calls = sim_gameRoutineCallTotal();
    EXPECT_TRUE(metaped::removeCategories(Entity{9, 9}, {}, &error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(sim_gameRoutineCallTotal(), calls);
}

TEST_F(MetapedTest, AStripRemovesWhatCameBackOnceAndNoMore) {
    struct Case {
        // How many times the sim lets removed categories come back: 0 leaves them off, 1 brings
        // them back after the first removal, 2 after the second as well.
        int comesBack;
        std::vector<uint32_t> removed;
        std::vector<uint32_t> stayed;
    };
    // Strip removes once and repeats it at most once. Coming back once is therefore mended and
    // ends like the first case, while coming back twice leaves both categories in `stayed`. Such a
    // strip still counts as done.
    for (const Case& c : {Case{0, hashes({"shirts", "hats"}), {}}, Case{1, hashes({"shirts", "hats"}), {}},
                          Case{2, {}, hashes({"shirts", "hats"})}}) {
        const Entity ped = dressedPed();
        sim_clearTranscript();
        sim_setCategoriesComeBack(c.comesBack);
        const int before = sim_gameRoutineCalls(SIM_ROUTINE_REMOVE_CATEGORIES);
        metaped::StripPlan plan;
        ASSERT_GT(runInWorker([&] { plan = metaped::strip(ped, false); }), 0);
        EXPECT_TRUE(plan.done) << plan.reason;
        EXPECT_EQ(plan.removed, c.removed);
        EXPECT_EQ(plan.stayed, c.stayed);
        EXPECT_TRUE(plan.bodyIntact);
        // One call takes both categories off, so the count is the number of rounds and not of
        // categories.
        EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_REMOVE_CATEGORIES) - before, c.comesBack ? 2 : 1);
        EXPECT_EQ(linesWith("metaped: 2 categories back after 1 samples, removing them again"), c.comesBack ? 1 : 0);
        // Put back so that the next case starts with a game that leaves categories off.
        sim_setCategoriesComeBack(0);
        sim_runFrames(2);
    }
}

TEST_F(MetapedTest, AStripStopsWhenThePedGoes) {
    const Entity ped = dressedPed();
    metaped::StripPlan plan;
    // Queued, so that the test can remove the ped while the strip is still running.
    ASSERT_TRUE(jobs::queue("strip", [&] { plan = metaped::strip(ped, false); }));
    // Three frames are enough for the strip to have made its plan, which is why toRemove is filled
    // in below, but not for it to finish.
    sim_runFrames(3);
    sim_removeEntity(ped);
    // Gives the job time to notice and return. `plan` is assigned only when strip returns.
    sim_runFrames(400);
    EXPECT_FALSE(plan.done);
    EXPECT_EQ(plan.reason, "the ped is gone");
    EXPECT_EQ(plan.toRemove, hashes({"shirts", "hats"}));
}

TEST_F(MetapedTest, DressBuildsTheLookOverTheNextFramesFromRecordsThatOutliveTheJob) {
    const Entity ped = dressedPed();
    sim_addMetapedItem(0x5A1B0010, h("jackets"), 3, 0);
    bool started = false;
    std::string error;
    ASSERT_GT(runInWorker([&] {
                  // Dress only starts the build and returns, and the game reads the records in
                  // later frames. Overwriting the stack straight after the call would spoil any
                  // record kept there, and the sim would then count the build as broken.
                  started = metaped::dress(ped, {kTop, kBottom, 0x5A1B0010}, &error);
                  scribbleStack();
              }),
              0);
    ASSERT_TRUE(started) << error;
    sim_runFrames(4);
    int done = 0, broken = 0;
    sim_metapedBuilds(&done, &broken);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(broken, 0);
    // The new look replaces the old one: the shirt and hat that weren't in the list are gone.
    EXPECT_EQ(categoriesOf(ped), hashes({"basetops", "basebottoms", "jackets"}));
}

TEST_F(MetapedTest, DressWithoutAPoolSlotNeverStartsTheBuild) {
    const Entity ped = dressedPed();
    // Without the pool dress can't find the ped's slot, so it has to stop before it creates an
    // inventory.
    sim_setPedPoolPresent(0);
    std::string error;
    const int creates = sim_gameRoutineCalls(SIM_ROUTINE_CREATE_INVENTORY);
    const int starts = sim_gameRoutineCalls(SIM_ROUTINE_START_BUILD);
    EXPECT_FALSE(metaped::dress(ped, {kTop}, &error));
    EXPECT_EQ(error, "no ped slot");
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_CREATE_INVENTORY), creates);
    EXPECT_EQ(sim_gameRoutineCalls(SIM_ROUTINE_START_BUILD), starts);
    // A refusal like this isn't a fault, so the module stays on.
    EXPECT_TRUE(metaped::available(&error));
}

TEST_F(MetapedTest, APedInTheFirstSlotOfAFreshPoolIsDressedUnderHandleZero) {
    constexpr uint32_t kSlotBits = 0x1FFFF;
    // The shift binds tighter than the |, so this is 0x2A << 17 = 0x540000 with the low 17 bits
    // set, 0x55FFFF.
    constexpr uint32_t kReusedSlot = 0x2A << 17 | kSlotBits;
    sim_emptyPedPool();
    const Entity ped = dressedPed();
    // The case needs slot 0: the test empties the pool first so that this ped takes it.
    ASSERT_EQ(sim_pedPoolSlot(ped), 0);
    // With slot 0 and nothing above the low 17 bits the handle comes to 0. Dress has to treat that
    // as a real handle and not as a missing one.
    sim_setPedPoolSlotWord(0, kSlotBits);
    // The build counts are compared with their values before the call, so builds from earlier
    // don't matter.
    int doneBefore = 0, brokenBefore = 0;
    sim_metapedBuilds(&doneBefore, &brokenBefore);
    std::string error;
    ASSERT_TRUE(metaped::dress(ped, {kTop, kBottom}, &error)) << error;
    sim_runFrames(4);
    int done = 0, broken = 0;
    sim_metapedBuilds(&done, &broken);
    EXPECT_EQ(done - doneBefore, 1);
    EXPECT_EQ(broken - brokenBefore, 0);
    EXPECT_EQ(categoriesOf(ped), hashes({"basetops", "basebottoms"}));
    sim_setPedPoolSlotWord(0, kReusedSlot);
}

TEST_F(MetapedTest, AFaultInAnyRoutineSwitchesTheModuleOffWithOneLine) {
    struct Case {
        uint32_t routine;
        const char* line;
        const char* reason;  // what the faulting operation answers
    };
    // The last four rows follow dress through its steps: create the inventory, tie it to the ped,
    // fill it, start the build. Both the step in the log line and the wording of the reason tell
    // where it stopped. The files test has an empty reason because isItemLoaded takes no error
    // parameter.
    const Case cases[] = {
        {SIM_ROUTINE_PED_RECORD, "metaped: reading the ped record faulted; switched off",
         "fault reading the ped (switched off)"},
        {SIM_ROUTINE_LOOK_RECORD, "metaped: reading the look record faulted; switched off",
         "fault reading the ped (switched off)"},
        {SIM_ROUTINE_REMOVE_CATEGORIES, "metaped: removal faulted on 1 categories; switched off",
         "the game's removal faulted (switched off for this session)"},
        {SIM_ROUTINE_ITEM_KEY, "metaped: item key faulted; switched off",
         "the game's item key faulted (switched off for this session)"},
        {SIM_ROUTINE_FILES_LOADED, "metaped: files test faulted; switched off", ""},
        {SIM_ROUTINE_REQUEST_FILES, "metaped: request faulted; switched off",
         "the game's loader faulted (switched off for this session)"},
        {SIM_ROUTINE_REMOVE_PIECE, "metaped: remove item 5A1B0001 faulted; switched off",
         "the game's piece removal faulted (switched off for this session)"},
        {SIM_ROUTINE_CREATE_INVENTORY, "metaped: dress faulted at step 1; switched off",
         "the game's dressing faulted at no look inventory (switched off for this session)"},
        {SIM_ROUTINE_TIE_INVENTORY, "metaped: dress faulted at step 2; switched off",
         "the game's dressing faulted at the look inventory wasn't tied to the ped (switched off for this session)"},
        {SIM_ROUTINE_ADD_INVENTORY_ITEM, "metaped: dress faulted at step 3; switched off",
         "the game's dressing faulted at fill (switched off for this session)"},
        {SIM_ROUTINE_START_BUILD, "metaped: dress faulted at step 4; switched off",
         "the game's dressing faulted at the game didn't start the build (switched off for this session)"},
    };
    for (const Case& c : cases) {
        // Clears the switched-off state left by the case before.
        sim_setGameImage(looks_support::kKnownBuild, looks_support::kKnownSize);
        const Entity ped = dressedPed();
        metaped::ItemKey key;
        std::string error;
        // The key has to be made before the fault is set, because the files test and the request
        // need a valid one to get as far as the routine.
        ASSERT_TRUE(metaped::itemKey(ped, kShirt, &key, &error)) << error;
        ASSERT_TRUE(metaped::dressingAvailable(&error)) << error;
        sim_clearTranscript();
        sim_setGameRoutineFault(c.routine, 1);
        // Emptied so that the check below sees only what the faulting call wrote.
        error.clear();
        switch (c.routine) {
            case SIM_ROUTINE_REMOVE_CATEGORIES:
                EXPECT_FALSE(metaped::removeCategories(ped, {h("hats")}, &error));
                break;
            case SIM_ROUTINE_ITEM_KEY:
                EXPECT_FALSE(metaped::itemKey(ped, kShirt, &key, &error));
                break;
            case SIM_ROUTINE_FILES_LOADED:
                EXPECT_EQ(metaped::isItemLoaded(key), -1);
                break;
            case SIM_ROUTINE_REQUEST_FILES:
                EXPECT_FALSE(metaped::requestItem(key, &error));
                break;
            case SIM_ROUTINE_REMOVE_PIECE:
                EXPECT_FALSE(metaped::removeItem(ped, kShirt, &error));
                break;
            // Both records are read on the way to the component list, so one call reaches either
            // routine.
            case SIM_ROUTINE_PED_RECORD:
            case SIM_ROUTINE_LOOK_RECORD: {
                std::vector<uint32_t> categories;
                EXPECT_FALSE(metaped::componentCategories(ped, &categories, &error));
                break;
            }
            // Takes the four dressing routines, each of which is reached from dress.
            default:
                EXPECT_FALSE(metaped::dress(ped, {kShirt}, &error));
                break;
        }
        // Lifted first, so that the refusals below can come only from the module being off.
        sim_setGameRoutineFault(c.routine, 0);
        EXPECT_EQ(error, c.reason) << std::hex << c.routine;
        EXPECT_EQ(linesWith(c.line), 1) << c.line;
        EXPECT_EQ(linesWith("metaped:"), 1) << "one line for the fault";
        EXPECT_FALSE(metaped::available(&error));
        EXPECT_EQ(error, kSwitchedOff);
        // Unlike a changed byte in one group, a fault anywhere switches off the loader too.
        EXPECT_FALSE(metaped::loaderAvailable(&error));
        EXPECT_EQ(error, kSwitchedOff);
        EXPECT_EQ(metaped::bodyKind(ped), -1);
        EXPECT_EQ(metaped::strip(ped, false).reason, kSwitchedOff);
        EXPECT_EQ(linesWith("metaped:"), 1) << "and no more after it";
    }
}

}  // namespace
