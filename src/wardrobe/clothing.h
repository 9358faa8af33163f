#pragma once
// The clothing catalog: what a piece is and where it goes. The catalog's pieces (the game's item
// hash, its listing and dressing category, its names, the body it is made for and how the game hands
// it out), the 43 categories in their two groups with both labels, the pieces the game keeps outside
// its catalog (story outfit pieces, kit pieces, phone cases), the one text table that names both, and
// the lookup, labels and notes every wardrobe module uses on them.
//
// Owns the catalog index (built on the first lookup) and the tables in use: the shipped ones
// (clothing_table.h: the full category table and the telling rows of the game's catalog), or a
// table a caller hands in with setTables.
// Uses i18n's name and text translation and util::format.
// Runs on the two RiriVode scripts only, one at a time; the tables never change while in use.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace clothing {

// One catalog piece.
struct CatalogItem {
    uint32_t item;
    uint16_t category;       // listing category (index into the category table)
    uint16_t name;           // text index, never 0
    uint16_t detail;         // text index of the colour or print, 0 none
    uint8_t body;            // 0 both bodies, 1 men's, 2 women's
    uint8_t flags;           // the kFlag bits
    uint16_t dressCategory;  // the category whose dressing rules apply
    uint16_t zero;
};
static_assert(sizeof(CatalogItem) == 16);

constexpr uint8_t kFlagAwardLocked = 1;
constexpr uint8_t kFlagFromAward = 2;
constexpr uint8_t kFlagNotSold = 4;
constexpr uint8_t kFlagStoryOutfit = 8;
constexpr uint8_t kFlagNeverUnlocked = 16;

// One listing category; two share the name "Other", one in each group.
struct Category {
    const char* name;
    uint32_t group;  // 0 clothing, 1 hair and body
    uint32_t zero;
    const char* mensLabel;
    const char* womensLabel;
};
static_assert(sizeof(Category) == 32);

constexpr uint32_t kClothingGroup = 0;
constexpr uint32_t kHairAndBodyGroup = 1;

// A piece the game keeps outside its clothing catalog.
struct ExtraPiece {
    uint32_t item;
    uint32_t pack;      // 0 for phone cases
    int16_t category;   // a listing category, -1 none
    uint16_t name;      // text index
    uint16_t detail;    // text index, 0 none
    uint8_t body;       // 1 men's, 2 women's
    uint8_t kind;       // the kKind values
};
static_assert(sizeof(ExtraPiece) == 16);

constexpr uint8_t kKindStoryPiece = 1;
constexpr uint8_t kKindKitPiece = 2;
constexpr uint8_t kKindPhoneCase = 3;

// The two body items: every story wardrobe holds its character's one. Never taken off, and left out
// of every worn list and count but the story outfit text.
constexpr uint32_t kJasonBody = 0x28B9713F;
constexpr uint32_t kLuciaBody = 0xF31883A7;
inline bool isBodyItem(uint32_t item) { return item == kJasonBody || item == kLuciaBody; }

// The tables the catalog works on, in the layouts above: catalog rows in list order, extra pieces,
// and the text table (entry 0 the empty text).
struct Tables {
    std::span<const CatalogItem> items;
    std::span<const ExtraPiece> extras;
    std::span<const char* const> texts;
};

// The 43 categories, the same whatever tables are in use.
std::span<const Category> categories();
// The tables in use.
const Tables& tables();
// Hands the catalog other tables in the same layouts (the game's full data, where someone has it),
// used from then on; the index is built again at the next lookup.
void setTables(const Tables& tables);

// The catalog row of the item hash, null when the catalog has none. The first call builds the index.
const CatalogItem* findCatalogItem(uint32_t item);
// The row's place in the catalog, the index the body-version tables use.
size_t rowOf(const CatalogItem& row);
// A text of the table, "" for an index past its end.
const char* text(uint16_t index);
// The category of a listing or dressing index, null past the table.
const Category* categoryAt(int index);

// The piece's menu label in the current language: its name and, when it has one, " (detail)".
std::string catalogLabel(const CatalogItem& row);
// The category's men's or women's label, translated; 0 <= category <= 42.
std::string categoryLabel(int category, bool mens);
// The extra piece's name and " (detail)" when it has one; never translated.
std::string extraPieceLabel(const ExtraPiece& piece);
// The label of any item hash: the catalog's, else the first extra piece's that is no phone case,
// else "Item %08X".
std::string itemLabel(uint32_t item);
// " (Men's)" or " (Women's)", translated, when show and the piece is made for one body; else "".
std::string genderTag(const CatalogItem& row, bool show);
// The sentences the piece's flags add to a description, each translated; "" when none applies.
std::string itemNotes(const CatalogItem& row);
// The first extra piece with the item that is no phone case (of that pack when pack isn't 0), null
// when none.
const ExtraPiece* findExtraPiece(uint32_t item, uint32_t pack);

// In the catalog, dressing in the clothing group, and not in its "Other".
bool isClothingItem(uint32_t item);
// The name of the item's dressing category, "" when the item isn't in the catalog.
std::string dressCategoryName(uint32_t item);

// Forgets everything this module learned or was handed since load (each test starts from it): the
// shipped tables in use again, the index empty.
void resetState();

}  // namespace clothing
