/*
 * Checks the undo list, typed coordinates, name cleaning, the bookmarks file and the busy flag by
 * calling their functions directly, with the simulator supplying the player and the log. The undo
 * list and the busy flag outlive a test, so the fixture clears the list around each of its tests
 * and the flag tests begin with a reset. The file tests work on text in memory: readLines turns
 * lines into bookmarks and, if asked, keeps the other lines, and fileText joins both again. Tests
 * that look for log lines note the log's length first, so earlier lines can't match.
 */
#include "travel/bookmarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/travel_flags.h"
#include "sim.h"

namespace {

// Clears the list on both sides of a test, and puts the player back at a fixed spot afterwards,
// since pushAt moves the one ped that later tests use too.
struct UndoList : ::testing::Test {
    void SetUp() override { bookmarks::resetState(); }
    void TearDown() override {
        const Vec3 home{0, 0, 30, 0};
        sim_setEntityPosition(sim_playerPed(), &home);
        bookmarks::resetState();
    }
    // Puts the player at x along the x axis and records it.
    uint32_t pushAt(float x) {
        const Vec3 at{x, 0, 30, 0};
        sim_setEntityPosition(sim_playerPed(), &at);
        return bookmarks::pushUndo();
    }
    // Lists the entries' x, oldest first, and leaves the list as it was. Entries come off newest
    // first, so for 1, 2, 3 taken holds 3, 2, 1; walking it backwards gives the right order and
    // puts each entry back in its old place. A new push couldn't do that, as it records where the
    // player stands now.
    std::vector<float> xs() {
        std::vector<float> out;
        bookmarks::UndoEntry entry;
        std::vector<bookmarks::UndoEntry> taken;
        while (bookmarks::takeLastUndo(&entry)) taken.push_back(entry);
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            out.push_back(it->position.x);
            bookmarks::putUndoBack(*it);
        }
        return out;
    }
};

TEST_F(UndoList, TheEleventhPushDropsTheOldestAndTheListNeverHoldsMoreThanTen) {
    for (int i = 1; i <= 11; ++i) pushAt(static_cast<float>(i));
    EXPECT_EQ(bookmarks::undoCount(), 10u);
    // Exact comparison is fine here: small whole numbers are exact in a float and nothing is
    // calculated with them.
    EXPECT_EQ(xs(), (std::vector<float>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_FLOAT_EQ(bookmarks::lastUndo()->position.x, 11);
}

TEST_F(UndoList, APushWithoutAPlayerLeavesTheListAsItWas) {
    pushAt(1);
    // With the player's first frame set 1000 ahead there is no ped to record now. Setting it to 0
    // below brings the ped back before the teardown moves it.
    sim_setPlayerFromFrame(sim_frameIndex() + 1000);
    // 0 means nothing was recorded, and dropUndo ignores 0, so a caller can pass the result on
    // unchecked.
    EXPECT_EQ(bookmarks::pushUndo(), 0u);
    sim_setPlayerFromFrame(0);
    EXPECT_EQ(bookmarks::undoCount(), 1u);
}

TEST_F(UndoList, TakingFromAnEmptyListOrDroppingNothingChangesNothing) {
    bookmarks::UndoEntry entry;
    EXPECT_FALSE(bookmarks::takeLastUndo(&entry));
    bookmarks::dropUndo(0);
    // An id that isn't in the list must not fall back to the newest entry or fail.
    bookmarks::dropUndo(12345);
    EXPECT_EQ(bookmarks::undoCount(), 0u);
    EXPECT_EQ(bookmarks::lastUndo(), nullptr);
}

// A failed search takes back its own entry: on a full list its push already lost the oldest, and a
// push made meanwhile (a teleport gun shot) stays.
TEST_F(UndoList, AFailedSearchDropsExactlyTheEntryItPushed) {
    // Ten pushes fill the list with 1 to 10. The search's push loses 1 and the one after it loses
    // 2, leaving 3 to 12; dropping by id then takes 11 from before the newest. The lost entries
    // don't return, so nine are left.
    for (int i = 1; i <= 10; ++i) pushAt(static_cast<float>(i));
    const uint32_t search = pushAt(11);
    pushAt(12);
    bookmarks::dropUndo(search);
    EXPECT_EQ(xs(), (std::vector<float>{3, 4, 5, 6, 7, 8, 9, 10, 12}));
    // The id is used up, so dropping it again must not take a neighbour.
    bookmarks::dropUndo(search);
    EXPECT_EQ(bookmarks::undoCount(), 9u);
}

TEST_F(UndoList, AnEntryKeepsThePlayersHeading) {
    // Set before the push, which takes the heading the player has at that moment.
    sim_setEntityHeading(sim_playerPed(), 1.25f);
    pushAt(5);
    EXPECT_FLOAT_EQ(bookmarks::lastUndo()->heading, 1.25f);
}

TEST(GoToCoordinates, ReadsTwoOrThreeNumbersAndRefusesTheRest) {
    struct Case {
        const char* typed;
        int count;  // 0: refused
        float x, y, z;
    };
    // Blanks, commas and semicolons separate numbers. Reading stops after the third number or at
    // the first word, and two numbers are enough, with z left 0. An infinity or nan refuses the
    // whole text even after two good numbers, and so does 1e39, which is beyond a float's range.
    // The limits themselves are accepted: 16000 passes, 16000.5 doesn't.
    const Case cases[] = {
        {"120.5, -340; 21", 3, 120.5f, -340, 21},
        {"120 -340", 2, 120, -340, 0},
        {"  1,2,3,4", 3, 1, 2, 3},
        {"5;6 trailing words", 2, 5, 6, 0},
        {"7 8 9 10 11", 3, 7, 8, 9},
        {"120", 0, 0, 0, 0},
        {"north", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"inf 3 4", 0, 0, 0, 0},
        {"1 nan", 0, 0, 0, 0},
        {"1 2 -infinity", 0, 0, 0, 0},
        {"1e39 2", 0, 0, 0, 0},
        {"16000 -16000 2600", 3, 16000, -16000, 2600},
        {"16000.5 0", 0, 0, 0, 0},
        {"0 -99999 10", 0, 0, 0, 0},
        {"0 0 -201", 0, 0, 0, 0},
        {"0 0 2601", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        bookmarks::Coordinates at;
        std::string why;
        const bool read = bookmarks::readCoordinates(c.typed, &at, &why);
        EXPECT_EQ(read, c.count != 0) << c.typed;
        if (!read) {
            // A refusal must give its reason; the coordinates aren't looked at then.
            EXPECT_FALSE(why.empty()) << c.typed;
            continue;
        }
        EXPECT_EQ(at.count, c.count) << c.typed;
        EXPECT_FLOAT_EQ(at.x, c.x) << c.typed;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.typed;
        EXPECT_FLOAT_EQ(at.z, c.z) << c.typed;
    }
}

TEST(GoToCoordinates, NonNumbersGetTheTypingHintAndFarOffSpotsTheMapsLimits) {
    bookmarks::Coordinates at;
    std::string why;
    // The nan counts as something that isn't a number, so it gets the typing hint, while 40000
    // below is a good number past the limit of 16000.
    bookmarks::readCoordinates("1 nan", &at, &why);
    EXPECT_EQ(why, "Type two or three numbers, e.g. 120.5 -340 21");
    bookmarks::readCoordinates("40000 0", &at, &why);
    EXPECT_EQ(why, "That's off the map: x and y go from -16000 to 16000, z from -200 to 2600");
}

TEST(BookmarkNames, TypedNamesAreCleaned) {
    struct Case {
        const char* typed;
        size_t count;
        const char* name;
    };
    // A '|' would split the name into two fields and a line break would split the line, so each
    // such character becomes a blank before the ends are trimmed. The count of existing bookmarks
    // matters only when nothing is left: "|\n|" is all blanks, so with 0 it becomes "Spot 1", and
    // "   " with 4 becomes "Spot 5".
    const Case cases[] = {
        {"Pier|North", 0, "Pier North"},   {"  Roof  ", 3, "Roof"},     {"a\r\nb", 0, "a  b"},
        {"   ", 4, "Spot 5"},              {"|\n|", 0, "Spot 1"},       {"", 9, "Spot 10"},
    };
    for (const Case& c : cases) EXPECT_EQ(bookmarks::cleanName(c.typed, c.count), c.name) << c.typed;
}

TEST(BookmarksFile, LinesReadAsTheirPiecesSay) {
    const int logsBefore = sim_logCount();
    const std::vector<bookmarks::Bookmark> list = bookmarks::readLines({
        "# a comment|1|2|3|4",
        "",
        "  Pier | 10.5 | -20.25 | 3 | 1.5  ",
        "No heading|1|2|3",
        "Too short|1|2",
        "Bad numbers|north|2|x|y",
        "Extra|1|2|3|0.5|ignored|too",
        "Inf|inf|2|3|0",
        "Nan heading|1|2|3|nan",
        "Last|4|5|6",
    });
    // Comment, blank line, too few fields and the two non-finite numbers drop out, which leaves
    // five of ten. ASSERT, because the indexes below would run past a shorter list.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "Pier");
    EXPECT_FLOAT_EQ(list[0].position.x, 10.5f);
    EXPECT_FLOAT_EQ(list[0].position.y, -20.25f);
    EXPECT_FLOAT_EQ(list[0].position.z, 3);
    EXPECT_FLOAT_EQ(list[0].heading, 1.5f);
    EXPECT_EQ(list[1].name, "No heading");
    EXPECT_FLOAT_EQ(list[1].heading, 0);
    // A field that isn't a number at all reads as 0 and the line is kept, unlike one that reads as
    // infinity or nan, which drops the line.
    EXPECT_EQ(list[2].name, "Bad numbers");
    EXPECT_FLOAT_EQ(list[2].position.x, 0);
    EXPECT_FLOAT_EQ(list[2].position.y, 2);
    EXPECT_FLOAT_EQ(list[2].heading, 0);
    EXPECT_EQ(list[3].name, "Extra");
    EXPECT_FLOAT_EQ(list[3].heading, 0.5f);
    EXPECT_EQ(list[4].position.z, 6);
    // Lines are numbered from 1, with comments and blank lines counted, so a number matches what
    // an editor shows.
    EXPECT_GE(sim_findLog("[Quorvane] bookmarks: line 8 skipped: a number that isn't finite", logsBefore), 0);
    EXPECT_GE(sim_findLog("[Quorvane] bookmarks: line 9 skipped: a number that isn't finite", logsBefore), 0);
}

// A name left empty (or holding a stray CR) in a hand-edited file would give a row with no label:
// it is cleaned as a typed name is, numbered after the bookmarks read before it.
TEST(BookmarksFile, ANameLeftEmptyInTheFileIsCleanedAsATypedOne) {
    const std::vector<bookmarks::Bookmark> list = bookmarks::readLines({"Pier|1|2|3", " |4|5|6", "Dock\rNorth|7|8|9"});
    ASSERT_EQ(list.size(), 3u);
    // One bookmark was read before this line, so the count is 1 and the number 2.
    EXPECT_EQ(list[1].name, "Spot 2");
    EXPECT_FLOAT_EQ(list[1].position.x, 4);
    EXPECT_EQ(list[2].name, "Dock North");
}

// A line that begins with '#' is a comment to the reader, so a name typed with one in front would be
// saved and then lost at the next start: the '#' goes, and the place reads back under its name.
TEST(BookmarksFile, ATypedNameBeginningWithAHashStillReadsBack) {
    // Leading '#' and blanks are stripped together, so " # # " has nothing left and is numbered
    // from its count of 2. A '#' further in stays, since only the start of a line makes it a
    // comment.
    EXPECT_EQ(bookmarks::cleanName("#1 pier", 0), "1 pier");
    EXPECT_EQ(bookmarks::cleanName(" # # ", 2), "Spot 3");
    EXPECT_EQ(bookmarks::cleanName("pier #1", 0), "pier #1");
    const std::vector<bookmarks::Bookmark> saved = {{bookmarks::cleanName("#1 pier", 0), {1, 2, 3, 0}, 0}};
    const std::string text = bookmarks::fileText(saved);
    std::vector<std::string> lines;
    // Each piece ends at a newline, and fileText closes its last line with one too, so none is
    // lost. The header is among the pieces, but the reader passes over it as a comment.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    const std::vector<bookmarks::Bookmark> read = bookmarks::readLines(lines);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "1 pier");
}

TEST(BookmarksFile, WrittenWithItsHeaderAndReadBackAtTheSamePrecision) {
    const std::vector<bookmarks::Bookmark> list = {{"Pier", {10.12345f, -20.5f, 3.0f, 0}, 1.23456f},
                                                   {"Roof", {0, 0, 0, 0}, 0}};
    const std::string text = bookmarks::fileText(list);
    // Positions are rounded to three decimals and headings to four: 10.12345 becomes 10.123 and
    // 1.23456 becomes 1.2346.
    EXPECT_EQ(text,
              "# Quorvane bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n"
              "Pier|10.123|-20.500|3.000|1.2346\n"
              "Roof|0.000|0.000|0.000|0.0000\n");
    std::vector<std::string> lines = {"# Quorvane bookmarks: name|x|y|z|heading (radians).",
                                      "Pier|10.123|-20.500|3.000|1.2346", "Roof|0.000|0.000|0.000|0.0000"};
    // Reading the rounded text and writing it again changes nothing, so repeated saves don't
    // drift. The shorter header in the lines is replaced by the full one.
    EXPECT_EQ(bookmarks::fileText(bookmarks::readLines(lines)), text);
}

// "Edit freely", the header says: a line the reader can't take and a comment stay where they stood at
// the next save, and each skipped line is logged once, with its number and why.
TEST(BookmarksFile, SkippedLinesAndCommentsAreLoggedAndWrittenBackAsTheyWere) {
    const int from = sim_logCount();
    std::vector<util::KeptLine> kept;
    const std::vector<bookmarks::Bookmark> list = bookmarks::readLines(
        {"# Quorvane bookmarks: an older header", "# my spots", "Pier|1|2|3", "Typo|1|2", "  Inf|inf|2|3  ",
         "Roof|4|5|6|0.5", "# the end"},
        &kept);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GE(sim_findLog("[Quorvane] bookmarks: line 4 skipped: not name|x|y|z", from), 0);
    EXPECT_GE(sim_findLog("[Quorvane] bookmarks: line 5 skipped: a number that isn't finite", from), 0);
    // A comment is kept without being reported as skipped.
    EXPECT_EQ(sim_findLog("[Quorvane] bookmarks: line 2", from), -1);
    const std::string header =
        "# Quorvane bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n";
    // The older header gives way to the current one instead of standing beside it. Bookmarks are
    // written anew with fixed decimals, while kept lines return unchanged, down to the blanks
    // around "Inf", each between the same neighbours as before.
    EXPECT_EQ(bookmarks::fileText(list, kept), header +
                                                   "# my spots\n"
                                                   "Pier|1.000|2.000|3.000|0.0000\n"
                                                   "Typo|1|2\n"
                                                   "  Inf|inf|2|3  \n"
                                                   "Roof|4.000|5.000|6.000|0.5000\n"
                                                   "# the end\n");
}

// A name of any length is joined into its line, never cut by a formatter's buffer.
TEST(BookmarksFile, ALongNameIsWrittenWhole) {
    const std::string name(3000, 'n');
    EXPECT_EQ(bookmarks::fileText({{name, {1, 2, 3, 0}, 0.5f}}),
              "# Quorvane bookmarks: name|x|y|z|heading (radians). Edit freely while the game is closed.\n" + name +
                  "|1.000|2.000|3.000|0.5000\n");
}

TEST(TravelFlags, NothingIsBusyOrFlyingBeforeAnyTeleport) {
    teleport::resetBusyState();
    EXPECT_FALSE(teleport::isBusy());
    EXPECT_FALSE(noclip::isActive());
    EXPECT_FALSE(freecam::isActive());
}

// Each claim clears only itself: a late release of an older claim leaves the newer one busy.
TEST(TravelFlags, OnlyTheClaimThatHoldsTheBusyFlagClearsIt) {
    teleport::resetBusyState();
    const uint32_t first = teleport::claimBusy();
    EXPECT_TRUE(teleport::isBusy());
    // The second claim takes the flag over though the first was never released. If the late
    // release of the first cleared it, the flag would read idle while the second is still at work.
    const uint32_t second = teleport::claimBusy();
    EXPECT_NE(first, second);
    teleport::releaseBusy(first);
    EXPECT_TRUE(teleport::isBusy());
    // 0 is no claim's id, so releasing it leaves the current claim alone.
    teleport::releaseBusy(0);
    EXPECT_TRUE(teleport::isBusy());
    teleport::releaseBusy(second);
    EXPECT_FALSE(teleport::isBusy());
    // Releasing a claim that is already released changes nothing.
    teleport::releaseBusy(second);
    EXPECT_FALSE(teleport::isBusy());
}

}  // namespace
