// The story characters' wardrobes as the game keeps them in their inventory: a tree of nodes (the
// root, containers of a type, items, and a wardrobe item's entries with their worn marks), each with
// the handle the natives hand out and take back, laid out in the 128-byte records the natives fill;
// the worn-mark native, whose answer is no promise and whose change may show some frames later; the
// clothing the give-item task adds to a wardrobe, or doesn't; the ped sex test; and a character's
// story outfit override. The inventory natives the wallet answers for cash answer here for everything else.
//
// Index: layout; the trees; natives; controls.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "internal.h"

namespace {

// ---- layout ------------------------------------------------------------------------------------

constexpr uint64_t kChildRecordNative = 0xD4C7C4BB3265B7A0ULL;
constexpr uint64_t kSetWornNative = 0x7AD89F2F8CBCEE1DULL;
constexpr uint64_t kSexTestNative = 0x8B7745B99260A055ULL;
constexpr uint64_t kOutfitOverrideNative = 0x8213FCAC2369AA2BULL;
constexpr uint64_t kSetOutfitOverrideNative = 0x12E2F421D207632DULL;
constexpr uint32_t kWardrobeItem = 0x350BCC77;
constexpr uint32_t kWardrobeSearchKind = 0x3DABBFA7;
constexpr uint32_t kPhoneCaseKind = 0x851847C4;
constexpr uint32_t kNoInventory = 0xFFFFFFFF;
// Where the natives write in the 128-byte record they fill.
constexpr size_t kRecordType = 16;
constexpr size_t kRecordParent = 20;
constexpr size_t kRecordWorn = 40;
constexpr size_t kRecordChildren = 56;
// A node's handle: the tag and the inventory id with the node's index in the first word, a mark of
// its own in the second, so that no wallet item or entity handle names one.
constexpr uint64_t kHandleTag = 0x5700000000000000ULL;
constexpr uint64_t kHandleMark = 0x70EE;

using game_image::get;
using game_image::put;

// ---- the trees ---------------------------------------------------------------------------------

struct Node {
    int parent = -1;  // -1 at the root
    uint32_t type = 0;
    bool worn = false;
    bool wornRefused = false;  // the worn-mark native answers yes and leaves the mark
    bool wornAsked = false;    // the mark the native was last asked for, read from wornAt on
    uint64_t wornAt = 0;
    int64_t childCountShown = -1;
    uint64_t shownFrom = 0;  // a given phone case is found from this frame on
    std::vector<int> children;
};

struct Tree {
    std::vector<Node> nodes;  // node 0 the root
};

std::map<uint32_t, Tree> trees;
std::map<Entity, bool, bool (*)(const Entity&, const Entity&)> males{
    [](const Entity& a, const Entity& b) { return a.w0 != b.w0 ? a.w0 < b.w0 : a.w1 < b.w1; }};
std::map<uint32_t, uint32_t> overrides;
int wornMarkDelay = 0;
std::vector<uint32_t> refusedGives;
// The items the game takes for phone cases, with the frames a given one takes to show (-1: never).
std::map<uint32_t, int> phoneCases;

bool isPhoneCase(uint32_t item) { return phoneCases.count(item) != 0; }

// A mark the native changed shows once its frames went by.
void settle(Node& node) {
    if (node.wornAt && scripts::frameIndex() >= node.wornAt) {
        node.worn = node.wornAsked;
        node.wornAt = 0;
    }
}

uint64_t handleWord(uint32_t id, int node) { return kHandleTag | static_cast<uint64_t>(id) << 24 | static_cast<uint32_t>(node); }

void putHandle(unsigned char* at, uint32_t id, int node) {
    put(at, handleWord(id, node));
    put(at + 8, kHandleMark);
}

// The node a handle area names in that inventory's tree, -1 for none.
int nodeAt(const unsigned char* area, uint32_t id) {
    if (!area) return -1;
    const uint64_t first = get<uint64_t>(area);
    if ((first & 0xFF00000000000000ULL) != kHandleTag || get<uint64_t>(area + 8) != kHandleMark) return -1;
    if (((first >> 24) & 0xFFFFFFFFULL) != id) return -1;
    const auto tree = trees.find(id);
    const int node = static_cast<int>(first & 0xFFFFFF);
    return tree != trees.end() && node < static_cast<int>(tree->second.nodes.size()) ? node : -1;
}

void writeRecord(unsigned char* record, uint32_t id, int index) {
    Node& node = trees[id].nodes[static_cast<size_t>(index)];
    settle(node);
    putHandle(record, id, index);
    put(record + kRecordType, node.type);
    if (node.parent >= 0) putHandle(record + kRecordParent, id, node.parent);
    put(record + kRecordWorn, static_cast<uint8_t>(node.worn ? 1 : 0));
    put(record + kRecordChildren, static_cast<uint32_t>(node.childCountShown >= 0 ? node.childCountShown
                                                                                 : static_cast<int64_t>(node.children.size())));
}

// The first node of the type in the tree's order (each node before its children), -1 when none.
int firstOfType(const Tree& tree, int at, uint32_t type) {
    const Node& node = tree.nodes[static_cast<size_t>(at)];
    if (at != 0 && node.type == type) return at;
    for (int child : node.children) {
        const int found = firstOfType(tree, child, type);
        if (found >= 0) return found;
    }
    return -1;
}

unsigned char* areaAt(const uint64_t* args, int count, int at) {
    return reinterpret_cast<unsigned char*>(natives::wordAt(args, count, at));
}

// ---- natives -----------------------------------------------------------------------------------

void childRecordNative(const uint64_t* args, int count, uint64_t* result) {
    const uint32_t id = natives::u32At(args, count, 0);
    const int parent = nodeAt(areaAt(args, count, 1), id);
    const uint32_t index = natives::u32At(args, count, 2);
    unsigned char* record = areaAt(args, count, 3);
    const bool has = parent >= 0 && record && index < trees[id].nodes[static_cast<size_t>(parent)].children.size();
    if (has) writeRecord(record, id, trees[id].nodes[static_cast<size_t>(parent)].children[index]);
    natives::answer32(result, has ? 1 : 0);
}

// The area is the item's handle and 16 zero bytes; anything else the game doesn't take.
void setWornNative(const uint64_t* args, int count, uint64_t* result) {
    const uint32_t id = natives::u32At(args, count, 0);
    const unsigned char* area = areaAt(args, count, 1);
    const int node = nodeAt(area, id);
    const bool taken = node >= 0 && get<uint64_t>(area + 16) == 0 && get<uint64_t>(area + 24) == 0;
    if (taken) {
        Node& item = trees[id].nodes[static_cast<size_t>(node)];
        const bool worn = natives::u32At(args, count, 2) != 0;
        if (!item.wornRefused && wornMarkDelay > 0) {
            item.wornAsked = worn;
            item.wornAt = scripts::frameIndex() + static_cast<uint64_t>(wornMarkDelay);
        } else if (!item.wornRefused) {
            item.worn = worn;
        }
        if (worn && !item.wornRefused && isPhoneCase(item.type))
            for (Node& other : trees[id].nodes)
                if (&other != &item && isPhoneCase(other.type)) other.worn = false;
    }
    natives::answer32(result, taken ? 1 : 0);
}

void sexTestNative(const uint64_t* args, int count, uint64_t* result) {
    const Entity ped = natives::entityAt(args, count, 0);
    const auto found = males.find(ped);
    const bool exists = world::find(ped) != nullptr;
    natives::answer32(result, exists && (found == males.end() || found->second) ? 1 : 0);
}

void outfitOverrideNative(const uint64_t* args, int count, uint64_t* result) {
    const auto found = overrides.find(natives::u32At(args, count, 0));
    natives::answer32(result, found == overrides.end() ? 0 : found->second);
}

// What a mission does, and what the wardrobe does before it dresses a character: 0 clears it.
void setOutfitOverrideNative(const uint64_t* args, int count, uint64_t* result) {
    const uint32_t character = natives::u32At(args, count, 0);
    const uint32_t outfit = natives::u32At(args, count, 1);
    if (outfit)
        overrides[character] = outfit;
    else
        overrides.erase(character);
    natives::answer32(result, 0);
}

Tree* treeOf(Entity ped) {
    const uint32_t id = metaped_sim::inventoryIdOf(ped);
    if (!id) return nullptr;
    Tree& tree = trees[id];
    if (tree.nodes.empty()) tree.nodes.push_back(Node{});
    return &tree;
}

Node* nodeOf(Entity ped, int index) {
    Tree* tree = treeOf(ped);
    return tree && index >= 0 && index < static_cast<int>(tree->nodes.size()) ? &tree->nodes[static_cast<size_t>(index)]
                                                                             : nullptr;
}

}  // namespace

namespace wardrobe_sim {

void registerNatives() {
    natives::add(kChildRecordNative, 4, childRecordNative);
    natives::add(kSetWornNative, 4, setWornNative);
    natives::add(kSexTestNative, 2, sexTestNative);
    natives::add(kOutfitOverrideNative, 1, outfitOverrideNative);
    natives::add(kSetOutfitOverrideNative, 2, setOutfitOverrideNative);
}

uint32_t inventoryIdOf(Entity ped) {
    if (!world::find(ped)) return kNoInventory;
    for (const auto& [id, tree] : trees)
        if (!tree.nodes.empty() && metaped_sim::inventoryIdOf(ped) == id) return id;
    return kNoInventory;
}

bool firstItem(const uint64_t* args, int count, uint64_t* result) {
    const uint32_t id = natives::u32At(args, count, 0);
    const auto tree = trees.find(id);
    if (tree == trees.end()) return false;
    unsigned char* found = areaAt(args, count, 4);
    const uint32_t type = natives::u32At(args, count, 2);
    const uint32_t kind = natives::u32At(args, count, 3);
    const bool asked = (type == kWardrobeItem && kind == kWardrobeSearchKind) || (isPhoneCase(type) && kind == kPhoneCaseKind);
    int node = asked && found ? firstOfType(tree->second, 0, type) : -1;
    if (node >= 0 && scripts::frameIndex() < tree->second.nodes[static_cast<size_t>(node)].shownFrom) node = -1;
    if (node >= 0) putHandle(found, id, node);
    natives::answer32(result, node >= 0 ? 1 : 0);
    return true;
}

bool itemRecord(const uint64_t* args, int count, uint64_t* result) {
    const uint32_t id = natives::u32At(args, count, 0);
    const int node = nodeAt(areaAt(args, count, 1), id);
    if (node < 0) return false;
    unsigned char* record = areaAt(args, count, 2);
    if (record) writeRecord(record, id, node);
    natives::answer32(result, record ? 1 : 0);
    return true;
}

void giveFromTask(Entity ped, uint32_t item) {
    if (std::find(refusedGives.begin(), refusedGives.end(), item) != refusedGives.end()) return;
    const uint32_t id = inventoryIdOf(ped);
    const auto tree = trees.find(id);
    if (tree == trees.end()) return;
    const auto phoneCase = phoneCases.find(item);
    if (phoneCase != phoneCases.end()) {
        if (phoneCase->second < 0) return;
        Node node;
        node.parent = 0;
        node.type = item;
        node.shownFrom = scripts::frameIndex() + static_cast<uint64_t>(phoneCase->second);
        tree->second.nodes.push_back(node);
        tree->second.nodes[0].children.push_back(static_cast<int>(tree->second.nodes.size()) - 1);
        return;
    }
    const int wardrobe = firstOfType(tree->second, 0, kWardrobeItem);
    if (wardrobe < 0) return;
    Node node;
    node.parent = wardrobe;
    node.type = item;
    tree->second.nodes.push_back(node);
    tree->second.nodes[static_cast<size_t>(wardrobe)].children.push_back(static_cast<int>(tree->second.nodes.size()) - 1);
}

void reset() {
    wornMarkDelay = 0;
    refusedGives.clear();
    phoneCases.clear();
    trees.clear();
    males.clear();
    overrides.clear();
}

}  // namespace wardrobe_sim

// ---- controls ----------------------------------------------------------------------------------

SIM_API int sim_addInventoryNode(Entity ped, int parent, uint32_t type, int worn) {
    Tree* tree = treeOf(ped);
    if (!tree || parent < 0 || parent >= static_cast<int>(tree->nodes.size())) return -1;
    const int index = static_cast<int>(tree->nodes.size());
    Node node;
    node.parent = parent;
    node.type = type;
    node.worn = worn != 0;
    tree->nodes.push_back(node);
    tree->nodes[static_cast<size_t>(parent)].children.push_back(index);
    return index;
}
SIM_API int sim_inventoryNodeWorn(Entity ped, int node) {
    Node* found = nodeOf(ped, node);
    if (found) settle(*found);
    return found ? (found->worn ? 1 : 0) : -1;
}
SIM_API void sim_setInventoryNodeWornRefused(Entity ped, int node, int refused) {
    if (Node* found = nodeOf(ped, node)) found->wornRefused = refused != 0;
}
SIM_API void sim_setInventoryChildCountShown(Entity ped, int node, int64_t count) {
    if (Node* found = nodeOf(ped, node)) found->childCountShown = count;
}
SIM_API void sim_clearInventoryTree(Entity ped) {
    const uint32_t id = metaped_sim::inventoryIdOf(ped);
    if (id) trees.erase(id);
}
SIM_API void sim_setPedMale(Entity ped, int male) { males[ped] = male != 0; }
SIM_API void sim_setOutfitOverride(uint32_t character, uint32_t outfit) { overrides[character] = outfit; }
SIM_API uint32_t sim_outfitOverride(uint32_t character) {
    const auto found = overrides.find(character);
    return found == overrides.end() ? 0 : found->second;
}
SIM_API void sim_setWornMarkDelay(int frames) { wornMarkDelay = frames; }
SIM_API void sim_setWardrobeGiveRefused(uint32_t item, int refused) {
    std::erase(refusedGives, item);
    if (refused) refusedGives.push_back(item);
}
SIM_API void sim_addPhoneCaseItem(uint32_t item, int showFrames) { phoneCases[item] = showFrames; }
SIM_API uint32_t sim_pedPhoneCase(Entity ped) {
    const uint32_t id = metaped_sim::inventoryIdOf(ped);
    const auto tree = trees.find(id);
    if (!id || tree == trees.end()) return 0;
    for (Node& node : tree->second.nodes) {
        settle(node);
        if (node.worn && isPhoneCase(node.type)) return node.type;
    }
    return 0;
}
