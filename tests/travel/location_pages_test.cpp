// What the Locations list page shows in each mode and in which order, and what a place row's
// description says, over a catalog of the tests' own.
#include "travel/location_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "travel/calibration.h"

namespace {

// Gives each test the same six places and unpicked pages. The tests refer to places by their index
// here, from 0 for banana stand to 5 for Quay Side, so inserting or moving a line shifts the
// numbers they use.
struct ListPage : ::testing::Test {
    void SetUp() override {
        locations::resetState();
        location_pages::resetPages();
        locations::loadLines({"b|0|0|0|Bay|Pier|Food||banana stand", "a|500|0|0|Bay|Pier|Food|enterable|Apple",
                              "ap|20|0|0|Bay|Pier|Shops||apple pie", "c|30|0|0|Bay|Hill|Food|enterable closed|Cherry",
                              "z|-20|0|0|Town|Pier|Food||Zest", "q|0|10|0|Bay|Pier|Food||Quay Side|Pie Street"},
                             {});
    }
    // The catalog and the picked page outlive a test, so both are reset again here; otherwise a
    // later test could start with this catalog and mode.
    void TearDown() override {
        locations::resetState();
        location_pages::resetPages();
    }
    // The untranslated names the list page shows, in order.
    static std::vector<std::string> names(const Vec3& from = Vec3{}) {
        std::vector<std::string> out;
        // listPlaces gives indexes into the catalog, not places, so each is looked up there and
        // the page's order is kept.
        for (size_t index : location_pages::listPlaces(from)) out.push_back(locations::places()[index].name);
        return out;
    }
};

TEST_F(ListPage, EachModeShowsItsPlacesInItsOrder) {
    using Names = std::vector<std::string>;
    // A district is looked up within the picked region: Zest is in a Pier too, but that one is in
    // Town, so it is missing from the list below.
    location_pages::pickRegion("Bay");
    location_pages::pickList(location_pages::ListMode::District, "Pier");
    EXPECT_EQ(names(), (Names{"Apple", "apple pie", "banana stand", "Quay Side"}));
    // A category reaches across regions: Zest in Town is listed although Bay is still the picked
    // region.
    location_pages::pickList(location_pages::ListMode::Category, "Food");
    EXPECT_EQ(names(), (Names{"Apple", "banana stand", "Cherry", "Quay Side", "Zest"}));
    // The enterable tag is enough to be listed; Cherry is also tagged closed and still shows.
    location_pages::pickList(location_pages::ListMode::Interiors, "");
    EXPECT_EQ(names(), (Names{"Apple", "Cherry"}));
    // An empty search lists nothing, not the whole catalog.
    location_pages::pickList(location_pages::ListMode::Search, "");
    EXPECT_EQ(names(), Names{});
    location_pages::pickList(location_pages::ListMode::Search, "APPLE");
    EXPECT_EQ(names(), (Names{"Apple", "apple pie"}));
    // Streets are searched as well, and the text has to appear as one run: apple pie contains
    // "pie" but not "pie street".
    location_pages::pickList(location_pages::ListMode::Search, "pie street");
    EXPECT_EQ(names(), (Names{"Quay Side"}));
    location_pages::pickList(location_pages::ListMode::Nearest, "");
    // From x = 1 the distances are about 1, 10, 19, 21, 29 and 499 m, so no two places tie.
    EXPECT_EQ(names(Vec3{1, 0, 0, 0}), (Names{"banana stand", "Quay Side", "apple pie", "Zest", "Cherry", "Apple"}));
    location_pages::pickList(location_pages::ListMode::Recent, "");
    EXPECT_EQ(names(), Names{});
    calibration::rememberTeleport(4);
    calibration::rememberTeleport(0);
    EXPECT_EQ(names(), (Names{"banana stand", "Zest"}));
}

TEST_F(ListPage, NearestShowsForty) {
    std::vector<std::string> lines;
    for (int i = 0; i < 45; ++i) lines.push_back("n|" + std::to_string(i) + "|0|0|R|D|C||Spot " + std::to_string(i));
    locations::loadLines(lines, {});
    location_pages::pickList(location_pages::ListMode::Nearest, "");
    // Standing on spot 44, spot i is 44 - i metres away: the forty nearest run from 44 down to 5,
    // and spots 4 to 0 are cut.
    const std::vector<size_t> shown = location_pages::listPlaces(Vec3{44, 0, 0, 0});
    ASSERT_EQ(shown.size(), 40u);
    EXPECT_EQ(shown.front(), 44u);
    EXPECT_EQ(shown.back(), 5u);
}

TEST_F(ListPage, AToZIsByteOrderCaseAsideWithABeginningFirst) {
    locations::Loc a, b;
    // In the last pair the space (0x20) sorts before the hyphen (0x2D), so punctuation counts and
    // isn't skipped.
    const char* const ordered[][2] = {{"apple", "Apple pie"}, {"Apple", "banana"}, {"Zed", "zee"}, {"a b", "a-b"}};
    for (const auto& pair : ordered) {
        a.name = pair[0];
        b.name = pair[1];
        EXPECT_TRUE(location_pages::byName(a, b)) << pair[0] << " before " << pair[1];
        // The reverse must be false too, since a comparison that holds both ways round is no valid
        // sort order.
        EXPECT_FALSE(location_pages::byName(b, a)) << pair[1] << " after " << pair[0];
    }
}

TEST_F(ListPage, ADescriptionSaysWhereHowSureAndWhatItsTagsMean) {
    const std::vector<locations::Loc>& all = locations::places();
    // A place with a street shows it in the spot where the others show their region.
    EXPECT_EQ(location_pages::placeDescription(all[5]),
              "Pie Street  |  Food  |  Approximate map position: if you land off, go to the right spot and use Fix "
              "Last Location.");
    EXPECT_EQ(location_pages::placeDescription(all[3]),
              "Bay  |  Food  |  Approximate map position: if you land off, go to the right spot and use Fix Last "
              "Location. Has an interior (you land outside or on the roof until fixed). Closed in game.");
    // A copy is tagged, so place 0 in the catalog stays untagged for the checks on it further
    // down.
    locations::Loc tagged = all[0];
    tagged.tags = "unconfirmed may-not-exist demolished";
    EXPECT_EQ(location_pages::placeDescription(tagged),
              "Bay  |  Food  |  Approximate map position: if you land off, go to the right spot and use Fix Last "
              "Location. Not confirmed by the mappers. Demolished in game.");
    // Either doubt tag gives the same sentence, and the two together above gave it just once.
    tagged.tags = "may-not-exist";
    EXPECT_EQ(location_pages::placeDescription(tagged),
              "Bay  |  Food  |  Approximate map position: if you land off, go to the right spot and use Fix Last "
              "Location. Not confirmed by the mappers.");
    // The reference taken above sees this change. Calibrating afterwards brings the count of
    // checked places up to date, which the unfixed places quote.
    locations::setFix(0, true, Vec3{1, 2, 3, 0});
    calibration::calibrate();
    EXPECT_EQ(location_pages::placeDescription(all[0]), "Bay  |  Food  |  Exact spot (checked in game).");
    EXPECT_EQ(location_pages::placeDescription(all[4]), "Town  |  Food  |  Map position, calibrated from 1 checked place.");
    // A second fix turns the wording to the plural "places".
    locations::setFix(1, true, Vec3{1, 2, 3, 0});
    calibration::calibrate();
    EXPECT_EQ(location_pages::placeDescription(all[2]), "Bay  |  Shops  |  Map position, calibrated from 2 checked places.");
}

}  // namespace
