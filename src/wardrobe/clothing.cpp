/*
 * Finds clothing pieces by item hash and turns their table rows into the labels, tags and notes
 * that menus show. The lookups share one state: the tables in use and a sorted index over the
 * catalog rows, built by the first findCatalogItem call that finds it empty. A hash leads to a row
 * inside the table, the row's text indexes give a name and a detail, and the finished catalog
 * label goes through i18n. A hash the catalog lacks is labelled from the extra pieces, or by its
 * number.
 */
#include "wardrobe/clothing.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/i18n.h"
#include "core/log.h"
#include "wardrobe/clothing_table.h"

namespace {

// The tables in use and the index over the catalog's item hashes, {item, row} sorted by item and
// then row: the two scripts', which never run at once.
struct State {
    clothing::Tables tables = clothing_table::shippedTables();
    std::vector<std::pair<uint32_t, int32_t>> index;
};
State state;

// Appends to the index, so it must start from an empty one. The sort puts equal hashes side by
// side with the lowest row first, which findCatalogItem relies on.
void buildIndex() {
    const std::span<const clothing::CatalogItem> items = state.tables.items;
    state.index.reserve(items.size());
    for (size_t row = 0; row < items.size(); ++row)
        state.index.emplace_back(items[row].item, static_cast<int32_t>(row));
    std::sort(state.index.begin(), state.index.end());
}

constexpr const char* kOutfitsCategory = "Outfits & Uniforms";
constexpr const char* kOther = "Other";

}  // namespace

namespace clothing {

std::span<const Category> categories() { return clothing_table::categories(); }

const Tables& tables() { return state.tables; }

// Copies the spans and not the arrays behind them, so those arrays must outlive their use here.
// The index has to go with the old tables: its row numbers could name other pieces of the new
// ones, or lie past their end.
void setTables(const Tables& tables) {
    state.tables = tables;
    state.index.clear();
}

const CatalogItem* findCatalogItem(uint32_t item) {
    if (state.index.empty() && !state.tables.items.empty()) buildIndex();
    // Row -1 sorts before every real row, so an item held by rows 5 and 9 is found at row 5. For
    // an unknown item the search stops at a neighbour or the end, which the next test turns into
    // null.
    const auto found = std::lower_bound(state.index.begin(), state.index.end(), std::pair<uint32_t, int32_t>{item, -1});
    if (found == state.index.end() || found->first != item) return nullptr;
    return &state.tables.items[static_cast<size_t>(found->second)];
}

// Works by address, so the row must be a reference into the tables in use; a copy of a row has no
// place to compute.
size_t rowOf(const CatalogItem& row) { return static_cast<size_t>(&row - state.tables.items.data()); }

const char* text(uint16_t index) { return index < state.tables.texts.size() ? state.tables.texts[index] : ""; }

const Category* categoryAt(int index) {
    const std::span<const Category> all = categories();
    return index >= 0 && static_cast<size_t>(index) < all.size() ? &all[static_cast<size_t>(index)] : nullptr;
}

std::string catalogLabel(const CatalogItem& row) {
    std::string label = text(row.name);
    if (label.empty()) {
        const Category* listed = categoryAt(row.category);
        const bool outfit = listed && std::strcmp(listed->name, kOutfitsCategory) == 0;
        label = util::formatPlain(outfit ? "Outfit %08X" : "Item %08X", row.item);
    }
    const std::string detail = row.detail ? text(row.detail) : "";
    if (!detail.empty()) label += " (" + detail + ")";
    return i18n::translateIdName("wardrobe_item", row.item, label);
}

std::string categoryLabel(int category, bool mens) {
    const Category& row = categories()[static_cast<size_t>(category)];
    const char* label = mens ? row.mensLabel : row.womensLabel;
    return i18n::translateName("category", label, label);
}

std::string extraPieceLabel(const ExtraPiece& piece) {
    std::string label = text(piece.name);
    const std::string detail = piece.detail ? text(piece.detail) : "";
    if (!detail.empty()) label += " (" + detail + ")";
    return label;
}

const ExtraPiece* findExtraPiece(uint32_t item, uint32_t pack) {
    for (const ExtraPiece& piece : state.tables.extras)
        if (piece.kind != kKindPhoneCase && piece.item == item && (pack == 0 || piece.pack == pack)) return &piece;
    return nullptr;
}

std::string itemLabel(uint32_t item) {
    if (const CatalogItem* row = findCatalogItem(item)) return catalogLabel(*row);
    if (const ExtraPiece* piece = findExtraPiece(item, 0)) return extraPieceLabel(*piece);
    return util::format("Item %08X", item);
}

std::string genderTag(const CatalogItem& row, bool show) {
    if (!show || row.body == 0) return "";
    return " " + i18n::translate(row.body == 1 ? "(Men's)" : "(Women's)");
}

std::string itemNotes(const CatalogItem& row) {
    std::string notes;
    // Never unlocked outranks award locked: flags 17 (16 + 1) give only the first sentence. The
    // flags below add up, so 12 (4 + 8) gives both the shop and the story outfit sentence.
    if (row.flags & kFlagNeverUnlocked)
        notes += i18n::translate(" The game never unlocks it (probably cut).");
    else if (row.flags & kFlagAwardLocked)
        notes += i18n::translate(" Locked in the game until an award unlocks it.");
    if (row.flags & kFlagFromAward) notes += i18n::translate(" Given by an award.");
    if (row.flags & kFlagNotSold) notes += i18n::translate(" Not sold in any shop.");
    if (row.flags & kFlagStoryOutfit) notes += i18n::translate(" Part of a story outfit.");
    return notes;
}

bool isClothingItem(uint32_t item) {
    const CatalogItem* row = findCatalogItem(item);
    const Category* dressed = row ? categoryAt(row->dressCategory) : nullptr;
    // Tests the group as well as the name, since "Other" exists in both groups. The dressing
    // category decides here, not the category the piece is listed in.
    return dressed && dressed->group == kClothingGroup && std::strcmp(dressed->name, kOther) != 0;
}

std::string dressCategoryName(uint32_t item) {
    const CatalogItem* row = findCatalogItem(item);
    const Category* dressed = row ? categoryAt(row->dressCategory) : nullptr;
    return dressed ? dressed->name : "";
}

void resetState() { state = State{}; }

}  // namespace clothing
