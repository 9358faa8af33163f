// The locations catalog over lines of the tests' own (none of them the game's places): how a line of
// locations.txt and of locations_fixes.txt is read, the indexes' orders, what saving the fixes keeps,
// and the places nearest a point.
#include "travel/locations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "travel/calibration.h"
#include "sim.h"

namespace {

// One line of locations.txt and the fields it should give. The search text is the name, street,
// district and category in lower case, joined by single spaces; an empty street leaves no gap, and
// the region and tags are not part of it.
struct ReadCase {
    const char* line;
    const char* id;
    float x, y, z;
    const char* region;
    const char* district;
    const char* category;
    const char* tags;
    const char* name;
    const char* street;
    const char* searchText;
};

TEST(LocationsFile, LinesReadAsTheirFieldsSay) {
    // The rows cover what a loose line may contain. Blanks and a trailing carriage return are
    // trimmed from fields; nine fields are enough, the street being the tenth, and further ones
    // are ignored. An empty region becomes Other, an empty district takes the region's name (Test
    // Bay in t4), and an empty category becomes Businesses & Other. A word in place of a number
    // reads as 0, and so does a height that isn't finite.
    const ReadCase cases[] = {
        {"t1|10|20.5|35|Test Bay|Pier Row|Food|enterable closed|Fish Hut|1 Dock Lane", "t1", 10, 20.5f, 35,
         "Test Bay", "Pier Row", "Food", "enterable closed", "Fish Hut", "1 Dock Lane",
         "fish hut 1 dock lane pier row food"},
        {"  t2 | -5 | 7 | 0 | Test Bay | Pier Row | Shops |  | Corner Shop \r", "t2", -5, 7, 0, "Test Bay",
         "Pier Row", "Shops", "", "Corner Shop", "", "corner shop pier row shops"},
        {"t3|1|2|3||||x|Lone Hut", "t3", 1, 2, 3, "Other", "Other", "Businesses & Other", "x", "Lone Hut", "",
         "lone hut other businesses & other"},
        {"t4|1|2|3|Test Bay||Food||Snack Bar|Main St|extra|more", "t4", 1, 2, 3, "Test Bay", "Test Bay", "Food",
         "", "Snack Bar", "Main St", "snack bar main st test bay food"},
        {"t5|north|2|high|R|D|C||Word Numbers", "t5", 0, 2, 0, "R", "D", "C", "", "Word Numbers", "",
         "word numbers d c"},
        {"t9|1|2|inf|R|D|C||Sky High", "t9", 1, 2, 0, "R", "D", "C", "", "Sky High", "", "sky high d c"},
        {"t10|1|2|nan|R|D|C||No Height", "t10", 1, 2, 0, "R", "D", "C", "", "No Height", "", "no height d c"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.line);
        locations::Loc place;
        ASSERT_TRUE(locations::readLine(c.line, &place));
        EXPECT_EQ(place.id, c.id);
        EXPECT_FLOAT_EQ(place.mapX, c.x);
        EXPECT_FLOAT_EQ(place.mapY, c.y);
        EXPECT_FLOAT_EQ(place.mapZ, c.z);
        EXPECT_EQ(place.region, c.region);
        EXPECT_EQ(place.district, c.district);
        EXPECT_EQ(place.category, c.category);
        EXPECT_EQ(place.tags, c.tags);
        EXPECT_EQ(place.name, c.name);
        EXPECT_EQ(place.street, c.street);
        EXPECT_EQ(place.searchText, c.searchText);
        EXPECT_FALSE(place.fixed);
    }
}

TEST(LocationsFile, LinesWithoutANameOrAFiniteXAndYOrNineFieldsAreSkipped) {
    // Each line fails for one reason: an empty ninth field, an infinite x, a y that is not a
    // number, only eight fields, a comment mark, and nothing but blanks. Unlike a height, an x or
    // y that isn't finite is not turned into 0, which would put the place at the map's origin.
    for (const char* line : {"t6|1|2|3|R|D|C|tags|", "t7|inf|2|3|R|D|C||Far Away", "t8|1|nan|3|R|D|C||Nowhere",
                             "t9|1|2|3|R|D|C|tags", "# t10|1|2|3|R|D|C||Comment", "   "}) {
        locations::Loc place;
        EXPECT_FALSE(locations::readLine(line, &place)) << line;
    }
}

// The catalog is shared state, so it is emptied before and after each test.
struct Catalog : ::testing::Test {
    void SetUp() override { locations::resetState(); }
    void TearDown() override { locations::resetState(); }
};

TEST_F(Catalog, RegionsInFirstAppearanceDistrictsAndCategoriesInByteOrder) {
    // "bad line" is skipped, which leaves six places. The last line has empty fields and so adds
    // the region Other, with a district of the same name.
    locations::loadLines({"a|0|0|0|Zeta Isle|beach|food||A", "b|0|0|0|Alpha Town|North|Shops||B",
                          "c|0|0|0|Zeta Isle|Avenue|Food||C", "d|0|0|0|Zeta Isle|beach|food||D",
                          "e|0|0|0|Alpha Town|Middle|hotels||E", "bad line", "f|0|0|0|||||F"},
                         {});
    EXPECT_EQ(locations::places().size(), 6u);
    EXPECT_EQ(locations::regions(), (std::vector<std::string>{"Zeta Isle", "Alpha Town", "Other"}));
    EXPECT_EQ(locations::districts().at("Zeta Isle"), (std::vector<std::string>{"Avenue", "beach"}));
    EXPECT_EQ(locations::districts().at("Alpha Town"), (std::vector<std::string>{"Middle", "North"}));
    EXPECT_EQ(locations::districts().at("Other"), (std::vector<std::string>{"Other"}));
    // Byte order puts capitals before small letters, and case is kept: Food and food are two
    // categories, with Shops between them.
    EXPECT_EQ(locations::categories(), (std::vector<std::string>{"Businesses & Other", "Food", "Shops", "food", "hotels"}));
    EXPECT_GE(sim_findLog("locations: 6 loaded, 3 regions, 5 categories, 0 checked in game", 0), 0);
}

TEST_F(Catalog, OneFixLineFixesEveryPlaceOfItsIdAndOnlyThatIdCaseForCase) {
    // Only the second fix line takes effect. The others are a comment, an id no place has, an
    // empty id and a line one number short, which must not undo the good fix before it.
    locations::loadLines({"twin|0|0|0|R|D|C||Twin A", "twin|100|0|0|R|D|C||Twin B", "Twin|200|0|0|R|D|C||Other Case"},
                         {"# a comment|1|2|3", "twin|10.5|20|30", "nobody|1|2|3", "|1|2|3", "twin|1|2"});
    const std::vector<locations::Loc>& all = locations::places();
    for (int i : {0, 1}) {
        EXPECT_TRUE(all[static_cast<size_t>(i)].fixed);
        EXPECT_FLOAT_EQ(all[static_cast<size_t>(i)].exactX, 10.5f);
        EXPECT_FLOAT_EQ(all[static_cast<size_t>(i)].exactZ, 30);
    }
    EXPECT_FALSE(all[2].fixed);
    // The count is of fixed places, not of fix lines: one line fixed both twins.
    EXPECT_EQ(calibration::calibration().fixedCount, 2);
}

// One line with a number that isn't finite would make the centroid, and so every calibrated place,
// not a number: it is skipped, said in the log, and the other fixes still hold.
TEST_F(Catalog, AFixLineWithANumberThatIsNotFiniteIsSkippedWithALogLine) {
    const int from = sim_logCount();
    locations::loadLines({"a|0|0|0|R|D|C||A", "b|1000|0|0|R|D|C||B", "c|500|500|0|R|D|C||C"},
                         {"a|5|5|5", "b|nan|0|0", "b|1|inf|0", "b|1|1|-inf"});
    EXPECT_TRUE(locations::places()[0].fixed);
    EXPECT_FALSE(locations::places()[1].fixed);
    EXPECT_GE(sim_findLog("locations: locations_fixes.txt line 2 skipped: a number that isn't finite", from), 0);
    EXPECT_GE(sim_findLog("locations: locations_fixes.txt line 4 skipped: a number that isn't finite", from), 0);
    // The one good fix moves a from (0, 0) to (5, 5), a pure shift, so c goes from (500, 500) to
    // (505, 505).
    const Vec3 moved = locations::teleportPosition(locations::places()[2]);
    EXPECT_FLOAT_EQ(moved.x, 505);
    EXPECT_FLOAT_EQ(moved.y, 505);
}

// An addon's places are in the catalog only while the addon runs: a save made without it keeps their
// fixes for the next time it does.
TEST_F(Catalog, SavingTheFixesKeepsTheLinesOfIdsTheCatalogDoesNotHoldNow) {
    locations::loadLines({"a|0|0|0|R|D|C||A", "b|10|0|0|R|D|C||B", "c|20|0|0|R|D|C||C"}, {"a|1|2|3"});
    locations::setFix(1, true, Vec3{11.004f, -2.5f, 7, 0});
    // Place a was loaded with a fix and loses it here, so its old line must not be written back,
    // or the cleared fix would return at the next load.
    locations::setFix(0, false, Vec3{});
    const std::vector<std::string> old = {
        "# Quorvane: exact spots you saved with Locations > Fix Last Location (id | x | y | z)", "a|1|2|3",
        " addon:pier | 4 | 5 | 6 ", "addon:bad|nan|1|1", "", "c|not|a|fix"};
    // Fixes of the current catalog come first, written with two decimals (11.004 becomes 11.00).
    // Then come old lines whose id the catalog lacks, trimmed at the ends but otherwise as they
    // were. The old heading isn't repeated, and the blank line, the nan line and the lines of a
    // and c, which have no fix now, are dropped.
    EXPECT_EQ(locations::fixesText(old),
              "# Quorvane: exact spots you saved with Locations > Fix Last Location (id | x | y | z)\n"
              "b|11.00|-2.50|7.00\n"
              "addon:pier | 4 | 5 | 6\n");
}

TEST_F(Catalog, TheNearestComeNearestFirstEqualDistancesInCatalogOrder) {
    locations::loadLines({"far|0|300|0|R|D|Food||Far Diner", "east|100|0|0|R|D|Food||East Diner",
                          "west|-100|0|0|R|D|Food||West Diner", "mid|0|50|9|R|D|Shops||Mid Shop"},
                         {});
    // Empty text matches every place here, and a limit above the catalog's size simply returns all
    // four.
    const std::vector<locations::Nearby> all = locations::nearest("", Vec3{0, 0, 500, 0}, 10);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].index, 3u);
    // East and west are both 100 m away, so the earlier line wins.
    EXPECT_EQ(all[1].index, 1u);
    EXPECT_EQ(all[2].index, 2u);
    EXPECT_EQ(all[3].index, 0u);
    // Height is left out of the distance: the point is 500 m up, yet the place is still 100 m
    // away.
    EXPECT_FLOAT_EQ(all[1].distance, 100);
    // The text is trimmed and matched whatever its case. It has to filter before the limit cuts:
    // from x = -90 Mid Shop is about 103 m away and East Diner 190 m, so taking the two nearest
    // places first would lose East Diner.
    const std::vector<bookmarks::Place> diners = locations::findNearest("  DINER ", Vec3{-90, 0, 0, 0}, 2);
    ASSERT_EQ(diners.size(), 2u);
    EXPECT_EQ(diners[0].name, "West Diner");
    EXPECT_EQ(diners[1].name, "East Diner");
    EXPECT_FLOAT_EQ(diners[1].position.x, 100);
    EXPECT_FLOAT_EQ(diners[1].position.z, 0);
}

}  // namespace
