/*
 * Holds the fixed rows behind the clothing pages and dressing rules as compile-time arrays, and
 * hands them out through four accessors. The arrays refer to one another by plain values: rows of
 * the catalog and extra pieces carry category numbers that are positions in the category array and
 * text numbers that are positions in the string array, while the slot rules and word rows are
 * matched by category name. Row order and exact spelling therefore carry meaning. Nothing is
 * computed or changed at run time, so no call has to come before another.
 */
#include "wardrobe/clothing_table.h"

namespace {

using clothing::CatalogItem;
using clothing::Category;
using clothing::ExtraPiece;

// A row's position is its category index, so inserting or moving a row shifts the meaning of the
// numbers stored in the item and extra rows: 15 is Shoes, 18 Helmets, 27 Bags, 31 Hairstyles. The
// second column is 0 for rows 0 to 30 and 1 for rows 31 to 42. "Other" appears in both runs, at 30
// and 42, so that name alone does not identify one row. The last two strings are the wording for
// men's and women's bodies; row 13 reads "Swim Briefs" or "Bikini Bottoms".
constexpr Category kCategories[] = {
    {"T-Shirts & Tops", 0, 0, "T-Shirts, Tanks & Long Sleeve Tops", "T-Shirts, Tanks & Crop Tops"},
    {"Shirts", 0, 0, "Shirts", "Shirts & Blouses"},
    {"Sweatshirts", 0, 0, "Sweatshirts & Sweaters", "Sweatshirts"},
    {"Hoodies", 0, 0, "Hoodies", "Hoodies"},
    {"Jackets & Coats", 0, 0, "Jackets & Blazers", "Jackets, Blazers & Shrugs"},
    {"Vests & Gilets", 0, 0, "Gilets", "Gilets"},
    {"Bras & Bikini Tops", 0, 0, "Base Layer Tops", "Bras, Bikini Tops & Sports Bras"},
    {"Bodysuits & Swimsuits", 0, 0, "Bodysuits & Swimsuits", "Swimsuits & Bodysuits"},
    {"Dresses & Jumpsuits", 0, 0, "Dresses & Jumpsuits", "Dresses, Rompers & Jumpsuits"},
    {"Coveralls & Unitards", 0, 0, "Coveralls & Hazmat Suits", "Unitards & Coveralls"},
    {"Pants", 0, 0, "Pants", "Pants"},
    {"Shorts", 0, 0, "Shorts & Swim Shorts", "Shorts"},
    {"Skirts", 0, 0, "Skirts", "Skirts & Sarongs"},
    {"Bikini Bottoms & Leggings", 0, 0, "Swim Briefs", "Bikini Bottoms"},
    {"Leggings", 0, 0, "Base Layer Leggings", "Leggings & Tights"},
    {"Shoes", 0, 0, "Footwear", "Footwear"},
    {"Socks", 0, 0, "Socks", "Socks"},
    {"Hats & Caps", 0, 0, "Headwear", "Headwear"},
    {"Helmets", 0, 0, "Helmets", "Helmets"},
    {"Masks", 0, 0, "Masks & Bandanas", "Masks & Bandanas"},
    {"Glasses", 0, 0, "Eyewear", "Eyewear"},
    {"Headphones & Earbuds", 0, 0, "Headphones & Earbuds", "Headphones & Earbuds"},
    {"Necklaces & Chains", 0, 0, "Chains & Pendants", "Necklaces & Chokers"},
    {"Watches", 0, 0, "Watches & Wristwear", "Watches & Wristwear"},
    {"Bracelets", 0, 0, "Bracelets", "Bracelets"},
    {"Rings", 0, 0, "Rings", "Rings"},
    {"Gloves", 0, 0, "Gloves", "Gloves"},
    {"Bags", 0, 0, "Bags", "Bags"},
    {"Body Armor", 0, 0, "Body Armor", "Body Armor"},
    {"Outfits & Uniforms", 0, 0, "Outfits", "Outfits"},
    {"Other", 0, 0, "Other", "Other"},
    {"Hairstyles", 1, 0, "Hairstyles", "Hairstyles"},
    {"Hair Color", 1, 0, "Hair Color", "Hair Color"},
    {"Facial Hair", 1, 0, "Facial Hair", "Facial Hair"},
    {"Facial Hair & Brow Color", 1, 0, "Facial Hair Color", "Facial Hair Color"},
    {"Eyebrows", 1, 0, "Brow Gel", "Brow Gel"},
    {"Makeup", 1, 0, "Makeup", "Makeup"},
    {"Nails", 1, 0, "Nails", "Nails"},
    {"Tattoos", 1, 0, "Tattoos", "Tattoos"},
    {"Piercings & Earrings", 1, 0, "Piercings & Earrings", "Earrings & Piercings"},
    {"Grills", 1, 0, "Grillz", "Grillz"},
    {"Chest Hair", 1, 0, "Chest Hair", "Chest Hair"},
    {"Other", 1, 0, "Other", "Other"},
};
// Guards the number of rows, not their order: two swapped rows still compile, yet would relabel
// the items that refer to them by index.
static_assert(std::size(kCategories) == 43);

// Slots: 1 tops, 2 legs, 4 jackets, 8 vests, 16 bras, 32 shoes, 64 socks, 128 head.
constexpr clothing_table::SlotRule kSlotRules[] = {
    {"T-Shirts & Tops", 0x01, 0x01},
    {"Shirts", 0x01, 0x01},
    {"Sweatshirts", 0x01, 0x01},
    {"Hoodies", 0x01, 0x01},
    {"Jackets & Coats", 0x04, 0x04},
    {"Vests & Gilets", 0x08, 0x08},
    {"Bras & Bikini Tops", 0x10, 0x11},
    {"Bodysuits & Swimsuits", 0x13, 0x13},
    {"Dresses & Jumpsuits", 0x03, 0x03},
    {"Coveralls & Unitards", 0x03, 0x03},
    {"Outfits & Uniforms", 0x0F, 0x0F},
    {"Pants", 0x02, 0x02},
    {"Shorts", 0x02, 0x02},
    {"Skirts", 0x02, 0x02},
    {"Bikini Bottoms & Leggings", 0x02, 0x02},
    {"Leggings", 0x02, 0x02},
    {"Shoes", 0x20, 0x20},
    {"Socks", 0x40, 0x40},
    {"Hats & Caps", 0x80, 0x80},
    {"Helmets", 0x80, 0x80},
};
// The first mask says which slots a piece fills, the second which slots it empties, and they may
// differ. Bras & Bikini Tops fills 0x10 but clears 0x11, so putting one on displaces a shirt
// (0x01), while a shirt clears 0x01 and leaves the bra on. Bodysuits use 0x13, which is tops, legs
// and bras together. Categories without a row, such as Masks, get no mask at all and can displace
// just pieces of their own dressing category.
static_assert(std::size(kSlotRules) == 20);

// Words are split at blanks and hashed one by one, so a misspelt word yields a hash that matches
// nothing instead of an error. The first string has to equal a category name exactly. Outfits &
// Uniforms has no row, and of the categories from Hairstyles on just Piercings & Earrings has one;
// the words for hairstyles and facial hair are added in dress_rules::categoriesToClear.
constexpr clothing_table::CategoryWords kCategoryWords[] = {
    {"T-Shirts & Tops", "tshirts tanktops"},
    {"Shirts", "shirts"},
    {"Sweatshirts", "sweatshirts"},
    {"Hoodies", "hoodies sweatshirts"},
    {"Jackets & Coats", "jackets coats"},
    {"Vests & Gilets", "vests gilets"},
    {"Bras & Bikini Tops", "bras"},
    {"Bodysuits & Swimsuits", "swimsuit lingerie"},
    {"Dresses & Jumpsuits", "dress"},
    {"Coveralls & Unitards", "costume cycling"},
    {"Pants", "pants"},
    {"Shorts", "shorts cycling"},
    {"Skirts", "skirts"},
    {"Bikini Bottoms & Leggings", "undies"},
    {"Leggings", "pants cycling"},
    {"Shoes", "shoes boots"},
    {"Socks", "socks"},
    {"Hats & Caps", "hats"},
    {"Helmets", "helmets"},
    {"Masks", "masks bandanas"},
    {"Glasses", "shades goggles"},
    {"Headphones & Earbuds", "headphones"},
    {"Necklaces & Chains", "necklaces neckwear"},
    {"Watches", "watches"},
    {"Bracelets", "bracelets"},
    {"Rings", "rings"},
    {"Gloves", "gloves"},
    {"Bags", "backpacks handbags dufflebags bagstraps slings"},
    {"Body Armor", "armortorso armorarm armorleg"},
    {"Piercings & Earrings", "piercings"},
};
// Thirty rows: the categories at indices 0 to 28, plus Piercings & Earrings.
static_assert(std::size(kCategoryWords) == 30);

// The texts of the rows below: the extra pieces' first, then the catalog's, as the game's table
// orders them.
enum Text : uint16_t {
    // Rows that have no second text point here, at index 0, so this entry has to stay first.
    kNone = 0,
    kJasonStoryPiece1,
    kLuciaStoryPiece1,
    kFromStorySet,
    kKitPiece1,
    kPack80D6DE59,
    kShoe1,
    kPackC90F7944,
    kShoe2,
    kPack3D26F8C9,
    kShoe4,
    kLeft,
    kHelmet5,
    kClosed,
    kStashBag,
    kBrandedPhoneCase,
    kBrewski,
    kPlainPhoneCase,
    kWhite,
    k2HypeTShirt,
    kTonightWeFunk,
    kBigBooty,
    k777CropTop,
    // Shared by two catalog rows, the crop top and the respirator; a text is stored once however
    // many rows use it.
    kBlack,
    kBaller68Jersey,
    kWhiteAndOrange,
    kFullRespirator,
    kHazmatSuit,
    kLightTeal,
    kBathrobe,
    kOutfitSlot1,
    kNoNameInTheGame,
    kMale,
    kFemale,
    kCaesarCut,
    kDarkBrown,
    kShavedChest,
    // Has to stay last: its value, 37, is the number of texts before it and is what the size check
    // compares against.
    kTextCount,
};

// Position n is the string for the Text value n, for example 12 is kHelmet5 and gives "Helmet 5".
// A new text has to be added at the same place here and in the enum.
constexpr const char* kTexts[] = {
    "",
    "Jason Story Piece 1",
    "Lucia Story Piece 1",
    "from a story outfit set",
    "Kit Piece 1",
    "pack 80D6DE59",
    "Shoe 1",
    "pack C90F7944",
    "Shoe 2",
    "pack 3D26F8C9",
    "Shoe 4",
    "Left",
    "Helmet 5",
    "Closed",
    "Stash Bag",
    "Branded Phone Case",
    "Brewski",
    "Plain Color Phone Case",
    "White",
    "2Hype Boyz T-Shirt",
    "White, Tonight We Funk",
    "White, Warning! Big Booty",
    "777 Crop Top",
    "Black",
    "Baller 68 Jersey",
    "White & Orange",
    "Full Respirator",
    "BDC Hazmat Suit",
    "Light Teal",
    "Bathrobe",
    "Outfit Slot 1",
    "no name in the game",
    "Male",
    "Female",
    "Caesar Cut",
    "Dark Brown",
    "Shaved Chest",
};
// Catches a string or enumerator added on one side alone. It can't catch two entries in a
// different order, which would attach wrong names to rows.
static_assert(std::size(kTexts) == kTextCount);

// Grouped by listing category in index order, as the game's table is.
constexpr CatalogItem kItems[] = {
    {0x5A25A67E, 0, k2HypeTShirt, kTonightWeFunk, 1, 0, 0, 0},
    {0xEE8FED89, 0, k2HypeTShirt, kBigBooty, 2, 0, 0, 0},
    {0xC7FFB6A3, 0, k777CropTop, kBlack, 2, 1, 0, 0},
    {0x4CE70E1D, 0, kBaller68Jersey, kWhiteAndOrange, 1, 3, 0, 0},
    {0xFE635241, 9, kHazmatSuit, kLightTeal, 1, 20, 9, 0},
    {0x0703D646, 19, kFullRespirator, kBlack, 1, 16, 19, 0},
    {0xE3C07CEB, 29, kBathrobe, kNone, 0, 11, 29, 0},
    {0x3EAFDE3A, 29, kOutfitSlot1, kNoNameInTheGame, 0, 10, 29, 0},
    {0x28B9713F, 30, kMale, kNone, 1, 6, 30, 0},
    {0xF31883A7, 30, kFemale, kNone, 2, 6, 30, 0},
    {0x6324C736, 31, kCaesarCut, kNone, 1, 8, 31, 0},
    {0xCA00E972, 32, kDarkBrown, kNone, 0, 8, 32, 0},
    {0x9092F625, 41, kShavedChest, kNone, 1, 0, 41, 0},
};

// In the game's order: story outfit pieces, kit pieces, phone cases.
constexpr ExtraPiece kExtras[] = {
    {0x04FE4273, 0x44E21C90, -1, kJasonStoryPiece1, kFromStorySet, 1, 1},
    {0x05839B0C, 0x44E21C90, -1, kLuciaStoryPiece1, kFromStorySet, 2, 1},
    {0x37AFC76E, 0x80D6DE59, -1, kKitPiece1, kPack80D6DE59, 1, 2},
    {0xF808CA61, 0xC90F7944, 15, kShoe1, kPackC90F7944, 1, 2},
    {0xF808CA61, 0x3D26F8C9, 15, kShoe2, kPack3D26F8C9, 1, 2},
    {0xC0EEA86E, 0x6FA34840, 15, kShoe4, kLeft, 1, 2},
    {0xDA27DF92, 0x69D3EE70, 18, kHelmet5, kClosed, 1, 2},
    {0x8BCE06CA, 0x44E21C90, 27, kStashBag, kNone, 1, 2},
    {0x88C2A130, 0, -1, kBrandedPhoneCase, kBrewski, 1, 3},
    {0x27CB9281, 0, -1, kPlainPhoneCase, kWhite, 2, 3},
};

}  // namespace

namespace clothing_table {

// The views returned here and by the next two functions point at arrays of static storage, so
// callers may keep them for the whole run.
std::span<const clothing::Category> categories() { return kCategories; }
std::span<const SlotRule> slotRules() { return kSlotRules; }
std::span<const CategoryWords> categoryWords() { return kCategoryWords; }
// Bundles the rows with the texts they index; the three belong together, since a text number means
// nothing against another string array. The item hash is not a unique key among the extras:
// 0xF808CA61 occurs twice, as Shoe 1 and Shoe 2, told apart by the pack hash.
clothing::Tables shippedTables() { return clothing::Tables{kItems, kExtras, kTexts}; }

}  // namespace clothing_table
