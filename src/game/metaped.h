#pragma once
// MetaPed: what a ped wears, read from game memory (its components by category, with their item
// keys), and changed through the game's own routines: item keys for a body, the clothing loader,
// putting pieces on and taking them or whole categories off, strips that check the game doesn't put
// them back, and the game's dress sequence. Build 1.0.2.1 only.
//
// Owns the category tables; per game image (the base getGameBase answers) three bindings
// (game/image_binding.h's record: MetaPed records, which a fault in game code switches off for the
// rest of the run, clothing loader, dressing routines); the readable-region cache of the list readers; the
// build and callback records the dress sequence hands the game, which stay valid while the plug-in
// is loaded.
// Uses 1.0.2.1's table (builds/build_table.h) for its offsets and checks, image_binding,
// guard::isReadableRange and the fault guard for every read and call, entities::entityExists,
// natives::hasNative and the piece native's wrapper, RiriVode's getGameBase and scriptWait.
// Runs on the two RiriVode scripts only; strip waits with scriptWait and so runs in a worker job.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace metaped {

// One row of a category table: the name hash (util::joaat) and the name.
struct Category {
    uint32_t hash;
    uint32_t zero;
    const char* name;
};

constexpr size_t kClothingCount = 74;
constexpr size_t kAccessoryCount = 97;
constexpr size_t kBodyCount = 45;
constexpr size_t kHairCount = 6;
constexpr size_t kBodyShellCount = 18;
// At most this many components and pieces are read per ped.
constexpr size_t kMostComponents = 512;

extern const Category kClothingCategories[kClothingCount];
extern const Category kAccessoryCategories[kAccessoryCount];
extern const Category kBodyCategories[kBodyCount];
extern const Category kHairCategories[kHairCount];
// The first 18 body layers, basetops through proxyheads.
extern const uint32_t kBodyShellCategories[kBodyShellCount];

// One component of a ped's look.
struct Component {
    uint32_t category = 0;
    uint64_t record = 0;  // the game's component record
};

// One component with its item key as the game stores it beside the component.
struct Piece {
    uint32_t item = 0;
    uint32_t category = 0;
    uint64_t record = 0;
    uint64_t key = 0;        // 0 when not found
    uint32_t keyWord = 0;    // the key's second word; 0 when not found
    int32_t keyBody = -1;    // the body the key was made for; -1 when not found
    int32_t keyOffset = -1;  // where in the key area it was found (0 to 32); -1 when not found
};

// The game's key of one piece for one body.
struct ItemKey {
    uint64_t key = 0;  // its low 32 bits are the item hash
    uint32_t word = 0;
    int32_t body = -1;
};

// What a strip does and did.
struct StripPlan {
    bool hasBodyLayers = false;
    bool stripWithoutBody = false;
    bool bodyIntact = true;
    bool done = false;
    std::vector<uint32_t> components;
    std::vector<uint32_t> toRemove;
    std::vector<uint32_t> removed;
    std::vector<uint32_t> stayed;
    std::vector<uint32_t> clothingKept;
    std::string reason;
};

// ---- records and categories ----
// True when the image is 1.0.2.1's, its three MetaPed routines are there and no fault switched the
// module off; else false with the reason.
bool available(std::string* error);
// The ped's MetaPed record address; 0 when unavailable or the ped doesn't exist.
uint64_t pedRecord(const Entity& ped);
// The body item keys are made for: 1 or 0; -1 when it can't be told.
int bodyKind(const Entity& ped);
// The ped's components in the game's order.
bool components(const Entity& ped, std::vector<Component>* out, std::string* error);
// The category hashes of the ped's components, in the same order.
bool componentCategories(const Entity& ped, std::vector<uint32_t>* out, std::string* error);
// The ped's components with their item keys.
bool pieces(const Entity& ped, std::vector<Piece>* out, std::string* error);
// The category hashes of a component list, in order.
std::vector<uint32_t> categoryHashes(const std::vector<Component>& list);
// False when both lists hold the same {category, record} pairs, whatever their order.
bool componentsDiffer(const std::vector<Component>& a, const std::vector<Component>& b);
// The category's name from the tables, else its hash as "%08X".
std::string categoryName(uint32_t hash);
// The names of the hashes, one space between.
std::string formatCategories(const std::vector<uint32_t>& hashes);
bool isClothingCategory(uint32_t hash);
bool isBodyCategory(uint32_t hash);
bool isHairCategory(uint32_t hash);
bool isBodyShellCategory(uint32_t hash);
// Clothing, accessory or hair: what a strip or a wardrobe may take off (never a body layer).
bool isWearableCategory(uint32_t hash);
// Both basetops and basebottoms, or both bodyuppers and bodylowers.
bool hasBodyLayers(const std::vector<uint32_t>& categories);

// ---- dressing, loading and stripping ----
// The MetaPed binding, the clothing loader's routines and its two natives are there.
bool loaderAvailable(std::string* error);
// The MetaPed binding and the dressing routines are there.
bool dressingAvailable(std::string* error);
// The game's key of the piece for the ped's body; highWord is the high half of a key kept earlier.
bool itemKey(const Entity& ped, uint32_t item, ItemKey* out, std::string* error, uint32_t highWord = 0);
// 1 when the game has the piece for that body (0 or 1), 0 when not, -1 when unavailable or body >= 2.
int pieceHasBodyVersion(uint32_t item, uint32_t body);
// 1 when the piece's files are loaded, 0 not yet, -1 unavailable, key 0 or a fault.
int isItemLoaded(const ItemKey& key);
// Asks the loader for the piece's files: true when the game took the request.
bool requestItem(const ItemKey& key, std::string* error);
// Puts a loaded piece on the ped; false without a call for key 0 or a ped that doesn't exist.
bool applyItem(const Entity& ped, const ItemKey& key);
// Takes one piece off the ped.
bool removeItem(const Entity& ped, uint32_t item, std::string* error);
// Takes whole categories off the ped; true at once for an empty list.
bool removeCategories(const Entity& ped, const std::vector<uint32_t>& categories, std::string* error);
// What a strip of a ped with these categories takes off.
StripPlan planStrip(const std::vector<uint32_t>& categories, bool evenWithoutBodyLayers);
// How many categories planStrip (categories, true) takes off.
int removableCount(const std::vector<uint32_t>& categories);
// Strips the ped of clothing and accessories and checks four times over about 4 s that they stay
// off, removing those that came back once more. Waits: a worker job.
StripPlan strip(const Entity& ped, bool evenWithoutBodyLayers);
// Starts the game's dress sequence with those items; the game builds the look over the next frames.
bool dress(const Entity& ped, const std::vector<uint32_t>& items, std::string* error);

// Forgets everything this module learned or was handed since load (each test starts from it); the
// records a look being built still reads stay as they are.
void resetState();

}  // namespace metaped
