// The Mod Shop pages as product code in the simulated game on build 1.0.2.1: a slot without parts of
// its own lists the first 300 catalog parts and "More", Every Part in the Game the first 800 of its
// search's matches, searched in any case, the group links follow the kit and Show Every Slot, and a
// group page lists the slots with parts first and a slot page the named parts first.
#include "vehicles/modshop_pages.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/file_writer.h"
#include "core/files.h"
#include "core/hash.h"
#include "game/models.h"
#include "game/natives.h"
#include "game/vmods.h"
#include "modshop_support.h"
#include "sim.h"
#include "support/mod_items.h"
#include "ui/menu.h"
#include "vehicles/modshop.h"
#include "vehicles/modshop_parts.h"

namespace {

constexpr uint32_t kKit = 0x4B170002;
constexpr uint32_t kHoodSlot = 0x00D00D00;
constexpr uint32_t kSpoilerSlot = 0x00C0FFEE;
constexpr uint32_t kSpoiler = 0x1A000001;
constexpr uint32_t kFirstHood = 0x2B000000;
constexpr size_t kHoods = 1000;
// Three hoods are named: two of carbon in two cases, one of steel.
constexpr char kPartLines[] =
    "S|D00D00|Body|Hood\n"
    "S|C0FFEE|Body|Spoiler\n"
    "S|BEEF00|Body|Bumper\n"
    "P|2B000005|Carbon Hood\n"
    "P|2B000006|carbon vented hood\n"
    "P|2B000007|Steel Hood\n"
    "P|1A000001|Carbon Spoiler\n";

struct ModShopPages : ::testing::Test {
    Entity car;

    void SetUp() override {
        modshop_support::resetGameAndModShop();
        models::load();
        ASSERT_TRUE(util::writeFile(util::dataDir() + L"vehicle_parts.txt", kPartLines));
        std::vector<SimModItem> catalog;
        for (size_t i = 0; i < kHoods; ++i)
            catalog.push_back(mod_items::filedPart(kFirstHood + static_cast<uint32_t>(i), kHoodSlot));
        sim_setModCatalog(catalog.data(), static_cast<int>(catalog.size()));
        // The kit lists the hood slot with no part of its own.
        const Vec3 at{10, 10, 30, 0};
        car = sim_addEntity(SIM_VEHICLE, util::murmurLower("tailgater"), &at, 0);
        sim_setVehicleKit(car, kKit, &kHoodSlot, 1);
        sim_setPedInVehicle(sim_playerPed(), car, -1);
        modshop::selectedSlot() = kHoodSlot;
    }
    void TearDown() override {
        modshop_support::forgetModShop();
    }
    static const menu::Row* row(const menu::Menu& page, const std::string& label) {
        for (const menu::Row& each : page.rows)
            if (each.label == label) return &each;
        return nullptr;
    }
    static size_t actionRows(const menu::Menu& page) {
        size_t count = 0;
        for (const menu::Row& each : page.rows) count += each.kind == menu::RowKind::Action;
        return count;
    }
    // The page a link of the Mod Shop page leads to, through the link the way a user opens it.
    static int linked(int page, const std::string& label) {
        menu::buildPage(page);
        const menu::Row* link = row(*menu::pageAt(page), label);
        if (!link) return -1;
        if (link->action) link->action();
        return link->targetPage;
    }
    // A slot page of the Body group, opened from the Mod Shop page and built; -1 without its links.
    static int bodySlotPage(const std::string& label) {
        const int group = linked(modshop_pages::buildPages(), "Body");
        const int slot = group < 0 ? -1 : linked(group, label);
        if (slot >= 0) menu::buildPage(slot);
        return slot;
    }
};

TEST_F(ModShopPages, ASlotWithoutPartsListsTheFirst300CatalogPartsAndMore) {
    const int slot = bodySlotPage("Hood");
    ASSERT_GE(slot, 0);
    const menu::Menu& page = *menu::pageAt(slot);
    EXPECT_EQ(page.title, "Hood");
    EXPECT_EQ(actionRows(page), 1u + 300u) << "Remove and 300 parts";
    // By label ("Factory part" for those without a name, numbered on the page), then by item.
    EXPECT_EQ(page.rows[1].label, "Carbon Hood");
    EXPECT_EQ(page.rows[2].label, "Hood 1 (factory)");
    EXPECT_EQ(page.rows[300].label, "Hood 299 (factory)");
    EXPECT_EQ(row(page, "Steel Hood"), nullptr);
    const menu::Row* more = row(page, "More");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->valueText(), "+700");
    EXPECT_EQ(more->description, "Every Part in the Game below has them all, with a search.");
    EXPECT_EQ(row(page, "Parts for This Vehicle"), nullptr);
    EXPECT_EQ(page.rows.back().label, "Every Part in the Game");
}

TEST_F(ModShopPages, EveryPartInTheGameShows800OfTheSearchsMatchesInAnyCase) {
    const struct Case {
        const char* search;
        const char* count;
        size_t parts;
        const char* more;  // null: no More row
    } cases[] = {
        {"", "1000", 800, "+200"},
        {"CARBON", "2", 2, nullptr},
        {"steel", "1", 1, nullptr},
    };
    modshop_pages::buildPages();
    const int catalog = modshop_pages::catalogPage();
    ASSERT_GE(catalog, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        menu::pageAt(catalog)->search = c.search;
        menu::buildPage(catalog);
        const menu::Menu& page = *menu::pageAt(catalog);
        ASSERT_NE(row(page, "Parts"), nullptr);
        EXPECT_EQ(row(page, "Parts")->valueText(), c.count);
        EXPECT_EQ(actionRows(page), 1u + c.parts) << "Search... and the parts";
        const menu::Row* more = row(page, "More");
        ASSERT_EQ(more != nullptr, c.more != nullptr);
        if (more) {
            EXPECT_EQ(more->valueText(), c.more);
        }
    }
}

TEST_F(ModShopPages, AGroupTheKitDoesntListIsLinkedOnlyWithShowEverySlotAndWithoutANumber) {
    const int main = modshop_pages::buildPages();
    menu::buildPage(main);
    ASSERT_NE(row(*menu::pageAt(main), "Body"), nullptr);
    EXPECT_EQ(row(*menu::pageAt(main), "Body")->valueText(), "1");
    EXPECT_EQ(row(*menu::pageAt(main), "Lights"), nullptr);
    modshop::showEverySlot() = true;
    menu::buildPage(main);
    const menu::Row* lights = row(*menu::pageAt(main), "Lights");
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->valueText(), "");
    const int group = linked(main, "Lights");
    menu::buildPage(group);
    EXPECT_EQ(menu::pageAt(group)->title, "Lights");
    EXPECT_NE(row(*menu::pageAt(group), "Nothing here"), nullptr);
}

TEST_F(ModShopPages, AGroupListsItsSlotsWithPartsFirstAndTheUnlistedOnesAsExperimental) {
    const uint32_t slots[] = {kHoodSlot, kSpoilerSlot};
    sim_setVehicleKit(car, kKit, slots, 2);
    sim_setVehicleKitParts(car, kSpoilerSlot, &kSpoiler, 1);
    const int main = modshop_pages::buildPages();
    EXPECT_FALSE(menu::pageAt(main)->remembered);
    modshop::showEverySlot() = true;
    const int group = linked(main, "Body");
    ASSERT_GE(group, 0);
    menu::buildPage(group);
    const menu::Menu& page = *menu::pageAt(group);
    EXPECT_FALSE(page.remembered);
    ASSERT_EQ(page.rows.size(), 3u);
    // The file lists the hood first; the spoiler has a part, so it comes first.
    const struct Expected {
        const char* label;
        const char* description;
        menu::Availability availability;
    } expected[] = {
        {"Spoiler", "1 parts listed for this vehicle.", menu::Availability::Available},
        {"Hood", "0 parts listed for this vehicle.", menu::Availability::Available},
        {"Bumper", "This vehicle doesn't list this slot: parts go on with the game's add routine and may not show.",
         menu::Availability::Experimental},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(page.rows[i].label, expected[i].label);
        EXPECT_EQ(page.rows[i].description, expected[i].description);
        EXPECT_EQ(page.rows[i].availability, expected[i].availability);
    }
    const int wheels = modshop_pages::wheelsPage();
    EXPECT_TRUE(menu::pageAt(wheels)->remembered);
    EXPECT_EQ(menu::pageAt(wheels)->rememberId, "vehicle_shop");
}

TEST_F(ModShopPages, ASlotPageListsNamedPartsThenColouredOnesThenTheRest) {
    constexpr uint32_t kPlain = 0x1A000003, kColoured = 0x1A000004;
    SimModItem catalog[] = {mod_items::filedPart(kPlain, kSpoilerSlot),
                            mod_items::filedPart(kColoured, kSpoilerSlot),
                            mod_items::filedPart(kSpoiler, kSpoilerSlot)};
    catalog[1].hasColour = 1;
    catalog[1].red = 200;
    catalog[1].green = 20;
    catalog[1].blue = 20;
    sim_setModCatalog(catalog, 3);
    sim_setVehicleKit(car, kKit, &kSpoilerSlot, 1);
    const uint32_t kitParts[] = {kPlain, kColoured, kSpoiler};
    sim_setVehicleKitParts(car, kSpoilerSlot, kitParts, 3);
    modshop::selectedSlot() = kSpoilerSlot;
    modshop::currentVehicle(true);
    const int slot = bodySlotPage("Spoiler");
    ASSERT_GE(slot, 0);
    const menu::Menu& page = *menu::pageAt(slot);
    int counter = 0;
    std::vector<std::string> expected = {"Remove"};
    for (const uint32_t item : {kSpoiler, kColoured, kPlain})
        expected.push_back(modshop_parts::partLabel(kSpoilerSlot, item, &counter));
    expected.push_back("Every Part in the Game");
    std::vector<std::string> labels;
    for (const menu::Row& each : page.rows) labels.push_back(each.label);
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(page.rows[1].label, "Carbon Spoiler");
    EXPECT_EQ(page.rows[1].description, "A part the game lists for this vehicle. On at once, as in a mod shop.");
}

}  // namespace
