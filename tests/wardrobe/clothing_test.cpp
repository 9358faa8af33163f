/*
 * Checks the clothing tables, the lookups and labels that read them, and the dress rules that
 * follow from a piece's dressing category. Two fixtures decide which rows are in force: one resets
 * the clothing state and pins counts and texts, the other installs the test catalog of
 * wardrobe_support and resets afterwards. The tables are shared state, so a test that calls
 * setTables itself depends on useTestCatalog or on the fixture's teardown to put them back. The
 * slot and word tests build their own rows, one per category, and compare what dress_rules answers
 * for a row with the entry it was built from.
 */
#include "wardrobe/clothing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "wardrobe/clothing_table.h"
#include "wardrobe/dress_rules.h"
#include "wardrobe_support.h"

namespace {

using namespace wardrobe_support;

// Resets first, so that tables installed by a TestCatalog test can't reach the tests that pin
// exact counts and names.
struct Shipped : ::testing::Test {
    void SetUp() override { clothing::resetState(); }
};

TEST_F(Shipped, CategoriesSlotRulesAndWordsHoldTheirRows) {
    ASSERT_EQ(clothing::categories().size(), 43u);
    EXPECT_EQ(clothing_table::slotRules().size(), 20u);
    EXPECT_EQ(clothing_table::categoryWords().size(), 30u);
    // Rows 0 to 30 are group 0 and rows 31 to 42 group 1, so a category inserted into the first
    // group moves the border and fails here. The ASSERT on the size keeps the index in range.
    for (size_t i = 0; i < 43; ++i) EXPECT_EQ(clothing::categories()[i].group, i >= 31 ? 1u : 0u) << i;
    EXPECT_STREQ(clothing::categories()[30].name, "Other");
    EXPECT_STREQ(clothing::categories()[42].name, "Other");
    EXPECT_EQ(clothing::categoryLabel(0, true), "T-Shirts, Tanks & Long Sleeve Tops");
    EXPECT_EQ(clothing::categoryLabel(0, false), "T-Shirts, Tanks & Crop Tops");
}

TEST_F(Shipped, TellingRowsLabelsAndTheirFallbacks) {
    const clothing::CatalogItem* male = clothing::findCatalogItem(clothing::kJasonBody);
    ASSERT_NE(male, nullptr);
    EXPECT_EQ(clothing::catalogLabel(*male), "Male");
    struct Case {
        uint32_t item;
        const char* label;
    };
    // The last two items show the final fallback: "Item" and the hash as eight upper-case hex
    // digits.
    for (const Case& c : {Case{0x5A25A67E, "2Hype Boyz T-Shirt (White, Tonight We Funk)"}, Case{0xE3C07CEB, "Bathrobe"},
                          Case{0xF808CA61, "Shoe 1 (pack C90F7944)"}, Case{0x04FE4273, "Jason Story Piece 1 (from a story outfit set)"},
                          Case{0x8BCE06CA, "Stash Bag"}, Case{0x88C2A130, "Item 88C2A130"}, Case{0x12345678, "Item 12345678"}})
        EXPECT_EQ(clothing::itemLabel(c.item), c.label) << std::hex << c.item;
}

TEST_F(Shipped, NotesFollowTheFlagsInTheirOrder) {
    struct Case {
        uint8_t flags;
        const char* notes;
    };
    // Each sentence brings its own leading space, so the notes can be appended to other text as
    // they are, and no flags give an empty text. Bit 16 overrides the award lock: 16 | 1 says only
    // that the game never unlocks the piece, though 3, which also has bit 1, speaks of an award.
    const Case cases[] = {
        {16 | 4, " The game never unlocks it (probably cut). Not sold in any shop."},
        {16 | 1, " The game never unlocks it (probably cut)."},
        {3, " Locked in the game until an award unlocks it. Given by an award."},
        {8, " Part of a story outfit."},
        {0, ""},
    };
    for (const Case& c : cases) {
        const clothing::CatalogItem row{1, 0, 1, 0, 1, c.flags, 0, 0};
        EXPECT_EQ(clothing::itemNotes(row), c.notes) << int{c.flags};
    }
}

TEST_F(Shipped, GenderTagOnlyForOneBodyAndWhenShown) {
    // The fifth field is the body: 1 men's, 2 women's, 0 not tied to one. The other fields are the
    // same in the three rows, so the tag can only come from it.
    const clothing::CatalogItem mens{1, 0, 1, 0, 1, 0, 0, 0}, womens{1, 0, 1, 0, 2, 0, 0, 0}, both{1, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(clothing::genderTag(mens, true), " (Men's)");
    EXPECT_EQ(clothing::genderTag(womens, true), " (Women's)");
    EXPECT_EQ(clothing::genderTag(both, true), "");
    EXPECT_EQ(clothing::genderTag(mens, false), "");
}

struct TestCatalog : ::testing::Test {
    void SetUp() override { useTestCatalog(); }
    void TearDown() override { clothing::resetState(); }
};

TEST_F(TestCatalog, TheIndexFindsEveryRowAndTellsTheTwoOthersApart) {
    for (const clothing::CatalogItem& row : kItems) {
        const clothing::CatalogItem* found = clothing::findCatalogItem(row.item);
        ASSERT_NE(found, nullptr) << std::hex << row.item;
        // Compares addresses, not contents: the lookup has to return the row inside kItems itself,
        // because the row number below is the distance from the start of that array.
        EXPECT_EQ(found, &row);
        EXPECT_EQ(clothing::rowOf(*found), static_cast<size_t>(found - kItems));
    }
    EXPECT_EQ(clothing::findCatalogItem(0x7E57FFFF), nullptr);
    EXPECT_EQ(clothing::findCatalogItem(0), nullptr);
    // The clothing group's "Other" and the hair and body group's are each not clothing, for another reason.
    struct Case {
        uint32_t item;
        bool clothing;
    };
    for (const Case& c : {Case{kTee, true}, Case{kSuit, true}, Case{kOtherA, false}, Case{kOtherB, false},
                          Case{kCut, false}, Case{0x7E57FFFF, false}})
        EXPECT_EQ(clothing::isClothingItem(c.item), c.clothing) << std::hex << c.item;
    EXPECT_EQ(clothing::dressCategoryName(kOtherA), "Other");
    // Row 14 is picked by position, so a row inserted before it in the test catalog changes what
    // this line checks.
    EXPECT_EQ(clothing::categoryAt(kItems[14].dressCategory)->group, clothing::kClothingGroup);
    EXPECT_EQ(clothing::categoryAt(cOtherBody)->group, clothing::kHairAndBodyGroup);
}

TEST_F(TestCatalog, AnOutfitWithoutANameIsNamedByItsHash) {
    EXPECT_EQ(clothing::itemLabel(kSuit), "Outfit 7E570090");
    EXPECT_EQ(clothing::itemLabel(kTee), "Test Tee (Red)");
    EXPECT_EQ(clothing::itemLabel(kKitCap), "Kit Cap (Red)");
    // The test table's phone case: asked for by its item alone, it gets the plain fallback.
    EXPECT_EQ(clothing::itemLabel(0x7E57E001), "Item 7E57E001");
}

// Appends a piece listed and dressing in the first category of that name, its item `first` plus its
// place in the rows; false when no category has the name.
bool addPieceDressingIn(const char* name, uint32_t first, std::vector<clothing::CatalogItem>& rows) {
    for (size_t i = 0; i < clothing::categories().size(); ++i) {
        // A name can occur twice. "Other" ends both groups, and the search stops at the first, so
        // the second one can't be reached by name.
        if (std::strcmp(clothing::categories()[i].name, name) != 0) continue;
        const uint16_t at = static_cast<uint16_t>(i);
        // The size is read before the row goes in, so calls with the same `first` on one vector
        // give distinct items: the third row from 0x7E560000 is 0x7E560002.
        rows.push_back({first + static_cast<uint32_t>(rows.size()), at, 1, 0, 1, 0, at, 0});
        return true;
    }
    return false;
}

TEST_F(TestCatalog, SlotMasksAreTheSlotRulesOfTheDressingCategory) {
    // One piece per slot rule, dressing in the rule's category.
    std::vector<clothing::CatalogItem> rows;
    std::vector<uint64_t> expected;
    for (const clothing_table::SlotRule& rule : clothing_table::slotRules()) {
        // Stops at a rule whose category name isn't among the categories, before any table is
        // replaced.
        ASSERT_TRUE(addPieceDressingIn(rule.category, 0x7E560000u, rows)) << rule.category;
        // A mask packs two halves: the slots to clear in the high 32 bits, the slots taken in the
        // low 32. The bra below clears 0x11 and takes 0x10. The cast comes before the shift, so
        // that the shift is done in 64 bits.
        expected.push_back(static_cast<uint64_t>(rule.clears) << 32 | rule.occupies);
    }
    clothing::setTables(clothing::Tables{rows, {}, kTexts});
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(dress_rules::slotMasks(rows[i].item), expected[i]) << i;
    // The cases below ask for the named test pieces, which the rows just installed don't hold.
    useTestCatalog();
    struct Case {
        uint32_t item;
        uint64_t masks;
    };
    // A bodysuit that dresses as a coverall takes a coverall's slots, not a swimsuit's (which would clear bras).
    for (const Case& c : {Case{kBra, 0x11ULL << 32 | 0x10}, Case{kShades, 0}, Case{kBodysuit, 0x03ULL << 32 | 0x03},
                          Case{kCut, 0}, Case{0x7E57FFFF, 0}})
        EXPECT_EQ(dress_rules::slotMasks(c.item), c.masks) << std::hex << c.item;
}

// One piece per category, dressing in it: the words of its row, each bare, "alt" and "proxy"; a
// category without a row has none.
TEST_F(TestCatalog, EachCategorysWordsAreItsMetapedCategories) {
    // The order counts twice: a case shares its index with the row built from it, and its words
    // must stand in the order the hashes are returned in. The thirty entries with words equal the
    // number of word rows pinned by the Shipped test.
    const struct {
        const char* category;
        std::vector<const char*> words;
    } cases[] = {
        {"T-Shirts & Tops", {"tshirts", "tanktops"}},
        {"Shirts", {"shirts"}},
        {"Sweatshirts", {"sweatshirts"}},
        {"Hoodies", {"hoodies", "sweatshirts"}},
        {"Jackets & Coats", {"jackets", "coats"}},
        {"Vests & Gilets", {"vests", "gilets"}},
        {"Bras & Bikini Tops", {"bras"}},
        {"Bodysuits & Swimsuits", {"swimsuit", "lingerie"}},
        {"Dresses & Jumpsuits", {"dress"}},
        {"Coveralls & Unitards", {"costume", "cycling"}},
        {"Pants", {"pants"}},
        {"Shorts", {"shorts", "cycling"}},
        {"Skirts", {"skirts"}},
        {"Bikini Bottoms & Leggings", {"undies"}},
        {"Leggings", {"pants", "cycling"}},
        {"Shoes", {"shoes", "boots"}},
        {"Socks", {"socks"}},
        {"Hats & Caps", {"hats"}},
        {"Helmets", {"helmets"}},
        {"Masks", {"masks", "bandanas"}},
        {"Glasses", {"shades", "goggles"}},
        {"Headphones & Earbuds", {"headphones"}},
        {"Necklaces & Chains", {"necklaces", "neckwear"}},
        {"Watches", {"watches"}},
        {"Bracelets", {"bracelets"}},
        {"Rings", {"rings"}},
        {"Gloves", {"gloves"}},
        {"Bags", {"backpacks", "handbags", "dufflebags", "bagstraps", "slings"}},
        {"Body Armor", {"armortorso", "armorarm", "armorleg"}},
        {"Piercings & Earrings", {"piercings"}},
        {"Outfits & Uniforms", {}},
        {"Other", {}},
        {"Hairstyles", {}},
        {"Hair Color", {}},
        {"Makeup", {}},
        {"Tattoos", {}},
    };
    std::vector<clothing::CatalogItem> rows;
    for (const auto& c : cases) ASSERT_TRUE(addPieceDressingIn(c.category, 0x7E550000u, rows)) << c.category;
    clothing::setTables(clothing::Tables{rows, {}, kTexts});
    for (size_t i = 0; i < rows.size(); ++i) {
        // The prefixes turn inside the words, so "Hoodies" expects hoodies, althoodies,
        // proxyhoodies, then the same three for sweatshirts. A case without words expects an empty
        // list.
        std::vector<uint32_t> hashes;
        for (const std::string word : cases[i].words)
            for (const std::string prefix : {"", "alt", "proxy"}) hashes.push_back(h((prefix + word).c_str()));
        EXPECT_EQ(dress_rules::metapedCategoriesOf(rows[i].item), hashes) << cases[i].category;
    }
}

TEST_F(TestCatalog, MetapedCategoriesAreTheWordsBareAltAndProxy) {
    std::vector<uint32_t> shoes;
    for (const char* name : {"shoes", "altshoes", "proxyshoes", "boots", "altboots", "proxyboots"}) shoes.push_back(h(name));
    EXPECT_EQ(dress_rules::metapedCategoriesOf(kShoes), shoes);
    // The words follow the category the piece dresses in: the coverall's costume and cycling, not
    // the swimsuit and lingerie of a bodysuit.
    EXPECT_EQ(dress_rules::metapedCategoriesOf(kBodysuit),
              (std::vector<uint32_t>{h("costume"), h("altcostume"), h("proxycostume"), h("cycling"), h("altcycling"),
                                     h("proxycycling")}));
    EXPECT_TRUE(dress_rules::metapedCategoriesOf(kSuit).empty());
    EXPECT_TRUE(dress_rules::metapedCategoriesOf(kCut).empty());
    EXPECT_TRUE(dress_rules::metapedCategoriesOf(0x7E57FFFF).empty());
}

}  // namespace
