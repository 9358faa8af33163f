#pragma once
// What the wardrobe tests share: a fixture on build 1.0.2.1's image with no MetaPed routine that
// faults, every wardrobe module and the game modules under it from their resets, and the wardrobe's
// slots emptied after; a catalog of the tests' own (never shipped: the game's rows aren't here);
// story characters with their wardrobes in the sim's inventory tree; running work as a job; log
// lines and notifications.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/jobs.h"
#include "game/looks.h"
#include "game/metaped.h"
#include "game/natives.h"
#include "sim.h"
#include "wardrobe/bodies.h"
#include "wardrobe/clothing.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/look_items.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/service.h"
#include "wardrobe/undressing.h"

namespace wardrobe_support {

constexpr uint32_t kKnownBuild = 0x6AF783D4;
constexpr uint32_t kKnownSize = 0x0B06D000;
constexpr uint32_t kJason = story_wardrobe::kJason;
constexpr uint32_t kLucia = story_wardrobe::kLucia;
constexpr uint32_t kRoutines[] = {
    SIM_ROUTINE_PED_RECORD,    SIM_ROUTINE_LOOK_RECORD,      SIM_ROUTINE_REMOVE_CATEGORIES, SIM_ROUTINE_ITEM_KEY,
    SIM_ROUTINE_FILES_LOADED,  SIM_ROUTINE_REQUEST_FILES,    SIM_ROUTINE_REMOVE_PIECE,
};

inline uint32_t h(const char* name) { return util::joaat(name); }

// ---- the tests' own catalog ----
// Category indices of the category table.
enum : uint16_t {
    cTees = 0, cJackets = 4, cBras = 6, cBodysuits = 7, cDresses = 8, cCoveralls = 9, cPants = 10, cShoes = 15,
    cHats = 17, cGlasses = 20, cOutfits = 29, cOtherClothing = 30, cHairstyles = 31, cHairColour = 32,
    cOtherBody = 42,
};
// Texts: 0 empty, then the names.
inline constexpr const char* kTexts[] = {"",          "Test Tee",    "Red",        "Test Jacket", "Test Bra",
                                         "Test Dress", "Test Pants", "Test Shoes", "Test Hat",    "Test Shades",
                                         "Test Suit",  "Test Body",  "Test Cut",   "Test Dye",    "Kit Cap",
                                         "Test Coverall", "Test Other"};
enum : uint16_t {
    tTee = 1, tRed, tJacket, tBra, tDress, tPants, tShoes, tHat, tShades, tSuit, tBody, tCut, tDye, tKitCap,
    tCoverall, tOther,
};
// Items, in no order of their hashes.
enum : uint32_t {
    kTee = 0x7E570010, kWomensTee = 0x7E570011, kJacket = 0x7E570020, kBra = 0x7E570030, kDress = 0x7E570040,
    kPants = 0x7E570050, kShoes = 0x7E570060, kHat = 0x7E570070, kOtherHat = 0x7E570071, kShades = 0x7E570080,
    kSuit = 0x7E570090, kBodysuit = 0x7E5700A0, kCut = 0x7E5700B0, kDye = 0x7E5700C0, kBothBodies = 0x7E5700D0,
    kOtherA = 0x7E5700E0, kOtherB = 0x7E5700F0, kKitCap = 0x7E570100, kNoVersion = 0x7E570110,
};
inline constexpr clothing::CatalogItem kItems[] = {
    {kTee, cTees, tTee, tRed, 1, 0, cTees, 0},
    {kWomensTee, cTees, tTee, 0, 2, 0, cTees, 0},
    {kBothBodies, cTees, tTee, 0, 0, 0, cTees, 0},
    {kJacket, cJackets, tJacket, 0, 1, 0, cJackets, 0},
    {kBra, cBras, tBra, 0, 2, 0, cBras, 0},
    {kBodysuit, cBodysuits, tSuit, 0, 2, 0, cCoveralls, 0},
    {kDress, cDresses, tDress, 0, 2, 0, cDresses, 0},
    {kPants, cPants, tPants, 0, 1, 0, cPants, 0},
    {kShoes, cShoes, tShoes, 0, 1, 0, cShoes, 0},
    {kHat, cHats, tHat, 0, 1, 0, cHats, 0},
    {kOtherHat, cHats, tHat, tRed, 1, 0, cHats, 0},
    {kShades, cGlasses, tShades, 0, 1, 0, cGlasses, 0},
    {kSuit, cOutfits, 0, 0, 0, 0, cOutfits, 0},
    {kNoVersion, cTees, tTee, 0, 2, 0, cTees, 0},
    {kOtherA, cOtherClothing, tOther, 0, 0, 0, cOtherClothing, 0},
    {clothing::kJasonBody, cOtherClothing, tBody, 0, 1, 6, cOtherClothing, 0},
    {clothing::kLuciaBody, cOtherClothing, tBody, 0, 2, 6, cOtherClothing, 0},
    {kCut, cHairstyles, tCut, 0, 1, 0, cHairstyles, 0},
    {kDye, cHairColour, tDye, 0, 0, 0, cHairColour, 0},
    {kOtherB, cOtherBody, tOther, 0, 0, 0, cOtherBody, 0},
};
inline constexpr clothing::ExtraPiece kExtras[] = {
    {0x7E57E001, 0, -1, tKitCap, 0, 1, 3},
    {kKitCap, 0x7E57AAAA, 17, tKitCap, tRed, 2, 2},
    {kKitCap, 0x7E57BBBB, 17, tKitCap, 0, 1, 2},
    {0x7E57E002, 0, 17, tKitCap, 0, 1, 2},
};
inline void useTestCatalog() { clothing::setTables(clothing::Tables{kItems, kExtras, kTexts}); }

// ---- the game ----
inline void setGameAsKnown() {
    for (uint32_t routine : kRoutines) sim_setGameRoutineFault(routine, 0);
    sim_setGameVersion(kKnownBuild);
    sim_setGameImage(kKnownBuild, kKnownSize);
    sim_setCategoriesComeBack(0);
}

inline Entity addPed(ModelKey model = 0x1001) {
    const Vec3 at{};
    return sim_addEntity(SIM_PED, model, &at, 0);
}

// A piece the loader knows, on both bodies at once, and the way the game takes it.
inline void knowPiece(uint32_t item, const char* category, int bodies = 3) {
    sim_addMetapedItem(item, h(category), bodies, 0);
}

// Pieces as {category name, item}, each known to the loader.
inline void dress(const Entity& ped, std::initializer_list<std::pair<const char*, uint32_t>> pieces) {
    std::vector<uint32_t> pairs;
    for (const auto& [category, item] : pieces) {
        knowPiece(item, category);
        pairs.push_back(h(category));
        pairs.push_back(item);
    }
    sim_setPedComponents(ped, pairs.data(), static_cast<int>(pieces.size()));
}

inline std::vector<uint32_t> itemsOn(const Entity& ped) {
    std::vector<SimPedPiece> pieces(64);
    pieces.resize(static_cast<size_t>(std::min(sim_pedPieces(ped, pieces.data(), 64), 64)));
    std::vector<uint32_t> items;
    for (const SimPedPiece& piece : pieces) items.push_back(piece.item);
    return items;
}

// A wardrobe in the ped's inventory: root, one container of the wardrobe kind, one wardrobe item with
// the entries {item, worn}; the entries' node indices in order.
inline std::vector<int> giveWardrobe(const Entity& ped, std::initializer_list<std::pair<uint32_t, bool>> entries,
                                     int container = -1) {
    if (container < 0) container = sim_addInventoryNode(ped, 0, story_wardrobe::kContainerType, 0);
    const int wardrobe = sim_addInventoryNode(ped, container, story_wardrobe::kWardrobeItem, 0);
    std::vector<int> nodes;
    for (const auto& [item, worn] : entries) nodes.push_back(sim_addInventoryNode(ped, wardrobe, item, worn ? 1 : 0));
    return nodes;
}

// Log lines holding the text since the transcript was cleared.
inline int linesWith(const char* text) {
    int count = 0;
    for (int i = 0; i < sim_logCount(); ++i)
        if (std::strstr(sim_logLine(i), text)) ++count;
    return count;
}
inline std::string lineWith(const char* text) {
    for (int i = 0; i < sim_logCount(); ++i)
        if (std::strstr(sim_logLine(i), text)) return sim_logLine(i);
    return "";
}

// What a dressing feature did, in order: the ends of the player's Stay Undressed ("undressed off"
// and the reason, read from the log) and the calls its test's stubs add. The switch is on from the
// start and after each clear, so that an end is logged.
struct Seen {
    std::vector<std::string> calls;
    int logRead = 0;
    Seen() { *undressing::stayUndressedSwitch() = true; }
    void drain() {
        static constexpr char kEnd[] = "wardrobe: stay undressed off: ";
        if (logRead > sim_logCount()) logRead = 0;
        for (; logRead < sim_logCount(); ++logRead)
            if (const char* at = std::strstr(sim_logLine(logRead), kEnd))
                calls.push_back(std::string("undressed off ") + (at + sizeof kEnd - 1));
    }
    void push(std::string call) {
        drain();
        calls.push_back(std::move(call));
    }
    const std::vector<std::string>& all() {
        drain();
        return calls;
    }
    void clear() {
        drain();
        calls.clear();
        *undressing::stayUndressedSwitch() = true;
    }
};

// Runs the work as a worker job until it ends, calling `each` after every frame; the frames it took.
inline int runInWorker(std::function<void()> work, std::function<void(int frame)> each = {}) {
    if (!jobs::queue("test", std::move(work))) return -1;
    for (int frames = 1; frames <= 3000; ++frames) {
        sim_runFrames(1);
        if (each) each(frames);
        if (!jobs::busy()) return frames;
    }
    return -1;
}

struct WardrobeTest : ::testing::Test {
    void SetUp() override {
        setGameAsKnown();
        natives::resetNativesState();
        metaped::resetState();
        looks::resetState();
        clothing::resetState();
        bodies::resetState();
        story_wardrobe::resetState();
        dress_records::resetState();
        look_items::resetState();
        undressing::resetState();
        ped_clothing::resetState();
        useTestCatalog();
        sim_clearTranscript();
    }
    void TearDown() override {
        wardrobe::slots() = wardrobe::Slots{};
        undressing::resetState();
        ped_clothing::resetState();
        clothing::resetState();
        look_items::resetState();
        setGameAsKnown();
    }
};

// The model's looks as if learned, each replacing what the table held for it.
inline void learnLooks(ModelKey model, const wardrobe::ModelLooks& looks) {
    for (const auto& [look, items] : looks) look_items::learnLook(model, look, items);
}

}  // namespace wardrobe_support
