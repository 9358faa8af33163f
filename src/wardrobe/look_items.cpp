#include "wardrobe/look_items.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "core/clock.h"
#include "core/files.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/looks.h"
#include "game/natives/entity.h"
#include "game/natives/player.h"
#include "game/spawning.h"
#include "game/story.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/story_wardrobe.h"
#include "wardrobe/worn.h"

namespace {

constexpr char kHeader[] =
    "# Quorvane: the pieces of each look of a model (Model Changer > Saved NPCs learns them once): <model key>.<look> "
    "= items\n";
constexpr int kModelWaitMs = 6000;
constexpr float kBelowPlayer = 25.0f;
// Tested between looks, so a run can exceed it by the time one look takes.
constexpr double kBudgetSeconds = 30.0;
constexpr double kWatchSeconds = 0.5;
constexpr DWORD kSettleMs = 50;
// state.ini's record of the stand-in while it learns: this run of the game, its handle and its model.
// The copy after an unload in the middle deletes it.
constexpr char kStandInKey[] = "look_learning_ped";

struct State {
    std::map<ModelKey, wardrobe::ModelLooks> table;
    std::set<ModelKey> modelsLearned;
    bool loaded = false;
};
State state;

void recordStandIn(const Entity& ped, ModelKey model) {
    // Three parts split by blanks: session id, entity, and model as 16 hex digits.
    // recoverAfterUnload splits the text the same way, so the two have to change together.
    story::writeRuntimeText(kStandInKey, util::sessionId() + " " + story::runtimeEntityText(ped) +
                                             util::formatPlain(" %016llX", static_cast<unsigned long long>(model)));
}

// state.ini forgets the stand-in only once it is gone; the handle is let go either way.
void deleteStandIn(Entity& ped) {
    if (!entities::entityIsSet(ped)) return;
    if (spawning::deleteEntity(ped))
        story::writeRuntimeText(kStandInKey, "");
    else
        util::log("saved npc: the ped made to learn looks couldn't be deleted yet: the next copy tries again");
    ped = Entity{};
}

// The stand-in goes on every way out of a learning run once it was made, an unwinding one included.
struct StandIn {
    Entity ped;
    ~StandIn() { deleteStandIn(ped); }
};

bool inSorted(const std::vector<uint32_t>& sorted, uint32_t item) {
    // Binary search needs ascending order, which holds because table entries have been through
    // sortedUnique.
    return std::binary_search(sorted.begin(), sorted.end(), item);
}

// The watch of one look: the ped's items until they differ from before, at most kWatchSeconds.
std::vector<uint32_t> watchForChange(const Entity& ped, const std::vector<uint32_t>& before) {
    std::vector<uint32_t> now = before;
    const double start = util::nowSeconds();
    // Looks at the ped once per frame. If nothing changes in time, the result equals before, which
    // the caller reads as "this look did nothing".
    while (now == before && util::nowSeconds() - start < kWatchSeconds) {
        scriptWait(0);
        now = look_items::wornItemSet(ped);
    }
    return now;
}

// Hides and holds the stand-in out of the way: no one sees, hits or moves it while it changes.
void prepareStandIn(const Entity& ped, Vec3 at) {
    natives::entity::markMissionEntity(ped);
    natives::entity::setEntityVisible(ped, 0);
    natives::entity::setEntityCollision(ped, false);
    natives::entity::setEntityInvincible(ped, true);
    // Moves the ped 25 units below the player's position; freezing comes after the move and keeps
    // it from falling further.
    at.z -= kBelowPlayer;
    natives::entity::setEntityPosition(ped, at);
    natives::entity::freezeEntity(ped, true);
}

}  // namespace

namespace look_items {

std::wstring lookItemsPath() { return util::dataDir() + L"look_items.ini"; }

void loadLookItems() {
    if (state.loaded) return;
    // Set before reading, so a missing or unreadable file isn't tried again at each call.
    state.loaded = true;
    util::Settings file;
    file.load(lookItemsPath());
    for (const auto& [key, value] : file.pairs) {
        // A key is the model in hex, a dot, and the look in decimal; lines without a dot are
        // skipped.
        const size_t dot = key.find('.');
        if (dot == std::string::npos) continue;
        const ModelKey model = std::strtoull(key.substr(0, dot).c_str(), nullptr, 16);
        const long look = std::strtol(key.c_str() + dot + 1, nullptr, 10);
        std::vector<uint32_t> items;
        for (const std::string& entry : util::split(value, ',')) {
            const uint32_t item = static_cast<uint32_t>(std::strtoul(util::trim(entry).c_str(), nullptr, 16));
            // Text that isn't hex parses to 0, so dropping zeros also drops broken entries.
            if (item) items.push_back(item);
        }
        if (model && look >= 0 && !items.empty())
            state.table[model][static_cast<int>(look)] = dress_records::sortedUnique(std::move(items));
    }
}

bool saveLookItems(ModelKey model) {
    util::Settings file;
    // The file is read again first, so the lines of other models survive when this model's are set
    // and the whole is written back.
    file.load(lookItemsPath());
    if (const auto found = state.table.find(model); found != state.table.end()) {
        for (const auto& [look, items] : found->second) {
            std::string text;
            for (uint32_t item : items) outfit::appendListItem(&text, util::formatPlain("%08X", item));
            file.set(util::formatPlain("%016llX.%d", static_cast<unsigned long long>(model), look), text);
        }
    }
    return file.save(lookItemsPath(), kHeader);
}

const wardrobe::ModelLooks* modelLooks(ModelKey model) {
    const auto found = state.table.find(model);
    // An empty entry counts as none, because learnModelLooks creates one before it knows whether
    // it will learn anything. This function doesn't load the file: until loadLookItems has run,
    // looks saved earlier are not seen.
    return found == state.table.end() || found->second.empty() ? nullptr : &found->second;
}

void learnLook(ModelKey model, int look, const std::vector<uint32_t>& items) {
    // Changes the table in memory alone; writing it is left to saveLookItems.
    if (model && look >= 0 && !items.empty()) state.table[model][look] = dress_records::sortedUnique(items);
}

std::vector<uint32_t> wornItemSet(const Entity& ped) {
    std::vector<uint32_t> items;
    // No reason is asked for, so a failed read and a ped wearing nothing both give an empty set.
    for (const worn::PedPiece& piece : worn::pedPieces(ped, nullptr)) items.push_back(piece.item);
    return dress_records::sortedUnique(std::move(items));
}

int closestLook(ModelKey model, const std::vector<uint32_t>& items, bool* all, int* matched) {
    *all = false;
    *matched = 0;
    const auto found = state.table.find(model);
    if (found == state.table.end() || items.empty()) return -1;
    const std::vector<uint32_t> wanted = dress_records::sortedUnique(items);
    int best = -1;
    long bestHits = 0;
    long bestExtra = 0;
    for (const auto& [look, lookItems] : found->second) {
        const long hits = std::count_if(wanted.begin(), wanted.end(), [&](uint32_t item) { return inSorted(lookItems, item); });
        const long extra = static_cast<long>(lookItems.size()) - hits;
        // More shared pieces win; on a tie, the look with fewer pieces the ped isn't wearing does.
        // If two looks both share 3 pieces and have 5 and 1 others, the second is chosen. A full
        // tie keeps the look met first.
        if (hits > bestHits || (hits == bestHits && hits != 0 && extra < bestExtra)) {
            best = look;
            bestHits = hits;
            bestExtra = extra;
        }
    }
    // At least half of the worn pieces have to match. With 5 worn, 2 hits fail (4 < 5) and 3 pass.
    if (best < 0 || bestHits == 0 || 2 * bestHits < static_cast<long>(wanted.size())) return -1;
    *all = bestHits == static_cast<long>(wanted.size());
    *matched = static_cast<int>(bestHits);
    return best;
}

// Expects loadLookItems to have run, since looks already in the table are skipped. It waits for
// frames, so it belongs in a job that may wait.
void learnModelLooks(const Entity& ped) {
    const ModelKey model = entities::entityModel(ped);
    if (state.modelsLearned.count(model)) return;
    const std::string name = story_wardrobe::pedName(ped);
    std::vector<int> indices;
    std::string reason;
    // Returns before the model is marked as learned, so looks that can't be read yet are tried
    // again at the next capture.
    if (!looks::readyIndices(ped, &indices, &reason)) {
        util::log("saved npc: the looks of %s can't be read: %s", name.c_str(), reason.c_str());
        return;
    }
    wardrobe::ModelLooks& known = state.table[model];
    std::erase_if(indices, [&](int index) { return known.count(index) != 0; });
    state.modelsLearned.insert(model);
    if (indices.empty()) return;

    const Entity player = natives::player::playerPed();
    const Vec3 at = natives::entity::entityPosition(player);
    const float heading = natives::entity::entityHeading(player);
    entities::requestModel(model, kModelWaitMs);
    // Declared before creation so that its destructor covers each return below.
    StandIn standIn;
    const bool made = spawning::createPedQuietly(model, at, heading, &standIn.ped);
    // Released whether or not the ped was made, to balance the request above.
    entities::releaseModel(model);
    if (!made || !entities::entityExists(standIn.ped)) {
        util::log("saved npc: no ped of %s could be made to learn its looks", name.c_str());
        return;
    }
    // Noted before the first look goes on, since the run waits many times from here and could be
    // cut off at one of them.
    recordStandIn(standIn.ped, model);
    prepareStandIn(standIn.ped, at);

    const double start = util::nowSeconds();
    std::vector<uint32_t> base = wornItemSet(standIn.ped);
    int learned = 0;
    for (int index : indices) {
        if (!entities::entityExists(standIn.ped) || util::nowSeconds() - start > kBudgetSeconds) break;
        const int result = looks::wear(standIn.ped, index, &reason);
        // A fault switched the look routine off: no look after it would go on either.
        if (result == looks::kFaulted) break;
        if (result != looks::kDone) continue;
        natives::entity::setEntityVisible(standIn.ped, 0);
        // A look whose items equal those of the look before can't be told from one that hasn't
        // taken effect, so it isn't recorded.
        if (watchForChange(standIn.ped, base) == base) continue;
        // The first difference may be a half-changed ped, so the set is read again after 50 ms and
        // that second reading is kept.
        scriptWait(kSettleMs);
        base = wornItemSet(standIn.ped);
        if (!base.empty()) {
            state.table[model][index] = base;
            ++learned;
        }
    }
    // Removed before the file is written, so it is gone even if saving fails.
    deleteStandIn(standIn.ped);
    const double seconds = util::nowSeconds() - start;
    if (!saveLookItems(model)) {
        util::log("saved npc: learned %d of %zu loaded looks of %s in %.1f s, but look_items.ini couldn't be written",
                  learned, indices.size(), name.c_str(), seconds);
        util::notify("Couldn't write look_items.ini: %s's looks are learned again after a restart", name.c_str());
        return;
    }
    util::log("saved npc: learned %d of %zu loaded looks of %s in %.1f s", learned, indices.size(), name.c_str(),
              seconds);
}

outfit::Outfit captureOutfit(const Entity& ped, const char* label, bool* exact, int* matched) {
    bool foundAll = false;
    int hits = 0;
    outfit::Outfit outfit = outfit::outfitOf(ped, true);
    // Looks are consulted just when the outfit names none itself, has pieces that can't be saved,
    // and the ped's model has looks to compare.
    if (outfit.look < 0 && !outfit.unsaveable.empty() && looks::countForPed(ped, nullptr) > 0) {
        const std::vector<uint32_t> pieces = dress_records::sortedUnique(outfit.unsaveable);
        loadLookItems();
        const ModelKey model = entities::entityModel(ped);
        int look = closestLook(model, pieces, &foundAll, &hits);
        const std::string name = story_wardrobe::pedName(ped);
        // A partial match isn't good enough to skip learning, because a look not yet known may fit
        // completely.
        if (!foundAll && !state.modelsLearned.count(model)) {
            util::notify("%s: learning its model's looks (once, a few seconds)...", name.c_str());
            learnModelLooks(ped);
            // Asked again since learning may have added a better look; a partial result from
            // before is replaced.
            look = closestLook(model, pieces, &foundAll, &hits);
        }
        // Learning can take many seconds, during which the ped may have died.
        if (look >= 0 && one_piece::isPedAlive(ped)) {
            if (foundAll) {
                // With a full match the outfit is read afresh, and the matched look is filled in
                // just when that reading still names none.
                outfit = outfit::outfitOf(ped, true);
                if (outfit.look < 0) outfit.look = look;
            } else {
                // An approximate look stands in for the pieces that couldn't be saved, so their
                // list is emptied.
                outfit.look = look;
                outfit.unsaveable.clear();
            }
            util::log("%s: %s wears %s look %d (%d of %zu pieces)", label, name.c_str(), foundAll ? "" : "about", look,
                      hits, pieces.size());
        }
    }
    if (exact) *exact = foundAll;
    if (matched) *matched = hits;
    return outfit;
}

void recoverAfterUnload() {
    const std::vector<std::string> words = util::split(story::readRuntimeText(kStandInKey, ""), ' ');
    if (words.size() < 3) return;
    // Handles name something only in the run of the game that gave them.
    if (words[0] != util::sessionId()) {
        story::writeRuntimeText(kStandInKey, "");
        return;
    }
    Entity ped = story::parseRuntimeEntity(words[1]);
    const ModelKey model = std::strtoull(words[2].c_str(), nullptr, 16);
    // The handle may have gone to another ped since: only one of the model, hidden and frozen, is ours.
    const bool ours = entities::isPed(ped) && entities::entityModel(ped) == model &&
                      !natives::entity::entityIsVisible(ped);
    // The record stays when deletion fails, so a later call can try again.
    if (ours && !spawning::deleteEntity(ped)) {
        util::log("saved npc: the ped a copy before made to learn looks couldn't be deleted yet");
        return;
    }
    story::writeRuntimeText(kStandInKey, "");
    if (ours) util::log("saved npc: deleted the ped a copy before made to learn looks");
}

void resetState() { state = State{}; }

}  // namespace look_items
