/*
 * Reads and rewrites outfits.ini, in which each outfit is one line of text under a key. No copy is
 * held between calls: a change loads the file, edits the settings and has saveOutfits write the
 * whole file again, keeping only known kinds of keys. moveModelOutfitsToSlots edits the settings
 * it is given and leaves the saving to its caller. The slot count kept under a name limits that
 * move and feeds the menu row that raises it.
 */
#include "wardrobe/outfits_file.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/text.h"
#include "game/models.h"
#include "peds/service.h"
#include "ui/menu.h"
#include "ui/navigation.h"
#include "wardrobe/story_wardrobe.h"

namespace {

constexpr const char kFileName[] = "outfits.ini";
constexpr const char kHeader[] =
    "# Quorvane saved outfits: jason_N / lucia_N: the item ids each story character wears (Wardrobe > Outfits);\n"
    "# slot.N = model|outfit: an outfit of any ped, with its model (0.10.0; see docs/DEVELOPING.md);\n"
    "# =item:category[:key] every piece worn when it was saved (0.11.0, put back 1:1); count.* how many slots\n";
// saveOutfits drops keys that begin with none of these, so a new kind of key has to be added here
// or it is lost at the next save.
constexpr std::string_view kKeptPrefixes[] = {"jason_", "lucia_", "model.", "slot.", "count."};
constexpr std::string_view kModelPrefix = "model.";

bool startsWith(const std::string& text, std::string_view prefix) { return text.starts_with(prefix); }

bool keptKeyForm(const std::string& key) {
    if (key.find(' ') != std::string::npos) return false;
    return std::any_of(std::begin(kKeptPrefixes), std::end(kKeptPrefixes),
                       [&key](std::string_view prefix) { return startsWith(key, prefix); });
}

std::string slotKey(int slot) { return util::formatPlain("slot.%d", slot); }

}  // namespace

namespace outfits_file {

std::wstring outfitsPath() { return util::dataDir() + util::toWide(kFileName); }

util::Settings loadOutfits() {
    util::Settings ini;
    ini.load(outfitsPath());
    return ini;
}

bool saveOutfits(const util::Settings& ini) {
    util::Settings kept;
    // Carries over the mark of a file that couldn't be read; without it the fresh settings would
    // look fit to replace that file.
    kept.unreadable = ini.unreadable;
    for (const auto& [key, value] : ini.pairs) {
        // An empty value is how a key gets deleted: it is not written back.
        if (value.empty()) continue;
        if (!keptKeyForm(key)) {
            // Hand-added lines of another form can't survive the rewrite; say which, so they can be
            // found again in an older copy of the file.
            util::log("wardrobe: outfits.ini: %s isn't an outfit key, left out", key.c_str());
            continue;
        }
        kept.set(key, value);
    }
    if (kept.save(outfitsPath(), kHeader)) return true;
    util::log("wardrobe: outfits.ini couldn't be written");
    return false;
}

OutfitSlot readOutfitSlot(const util::Settings& ini, int slot) {
    OutfitSlot read;
    const std::string value = ini.get(slotKey(slot), "");
    // Splits at the first bar; any later one belongs to the outfit text. A missing key or a value
    // without a bar gives an empty slot with model 0.
    const size_t bar = value.find('|');
    if (bar == std::string::npos) return read;
    read.modelText = util::trim(value.substr(0, bar));
    read.model = read.modelText.empty() ? 0 : models::typedKey(read.modelText);
    read.outfit = outfit::parseOutfit(value.substr(bar + 1));
    return read;
}

bool holdsOutfit(const OutfitSlot& slot) {
    const outfit::Outfit& outfit = slot.outfit;
    // Without a model the slot counts as empty even if its outfit text could be read.
    return slot.model != 0 && (outfit.look >= 0 || !outfit.pieces.empty() || !outfit.exact.empty());
}

int slotCount(const util::Settings& ini, const std::string& name) {
    // A missing count gives kLeastSlots, and a number edited by hand is forced into the range.
    return std::clamp(ini.getInt("count." + name, kLeastSlots), kLeastSlots, kMostSlots);
}

int slotCountFromFile(const std::string& name) { return slotCount(loadOutfits(), name); }

bool addOutfitSlots(const std::string& name) {
    util::Settings ini = loadOutfits();
    // Near the limit fewer than kSlotsAdded are added, as the sum is cut off at kMostSlots.
    const int count = std::min(slotCount(ini, name) + kSlotsAdded, kMostSlots);
    ini.setInt("count." + name, count);
    if (!saveOutfits(ini)) {
        // An unreadable file was refused with its own notification; the rows shown stay as the file has them.
        if (!ini.unreadable) util::notify("Couldn't write outfits.ini: still %d outfit slots", slotCountFromFile(name));
        return false;
    }
    util::notify("%d outfit slots", count);
    return true;
}

void addMoreSlotsRow(menu::Menu& page, const std::string& name) {
    const int count = slotCountFromFile(name);
    // No row once the limit is reached.
    if (count >= kMostSlots) return;
    // The action holds its own copy of the name, since it runs after this function has returned.
    page.addAction("Add More Slots",
                   util::format("%d more outfit slots here (%d now, up to %d).", kSlotsAdded, count, kMostSlots),
                   [name] {
                       addOutfitSlots(name);
                       navigation::refreshPage();
                   })
        .setValueText(util::formatPlain("%d", count));
}

bool moveModelOutfitsToSlots(util::Settings& ini) {
    // The keys are collected first because the loop below changes the settings, which mustn't
    // happen while their pairs are being walked.
    std::vector<std::pair<std::string, std::string>> old;
    for (const auto& [key, value] : ini.pairs)
        if (startsWith(key, kModelPrefix) && !value.empty() && key.find(' ') == std::string::npos)
            old.emplace_back(key, value);
    bool moved = false;
    const int count = slotCount(ini, "slots");
    for (const auto& [key, value] : old) {
        // Cuts at the last underscore, as model names can hold underscores themselves: model.a_b_2
        // gives the model a_b. A key such as model._1 has no model name and is skipped.
        const size_t last = key.rfind('_');
        if (last == std::string::npos || last <= kModelPrefix.size()) continue;
        int free = 0;
        // Takes the lowest empty slot. One filled earlier in this run is no longer empty, so two
        // outfits can't land in the same slot.
        for (int i = 1; i <= count && !free; ++i)
            if (ini.get(slotKey(i), "").empty()) free = i;
        if (!free) {
            util::log("wardrobe: no free outfit slot for %s (kept as it is)", key.c_str());
            continue;
        }
        ini.set(slotKey(free), key.substr(kModelPrefix.size(), last - kModelPrefix.size()) + "|" + value);
        // Emptied only after the slot is set; with no free slot the old key keeps its outfit.
        ini.set(key, "");
        util::log("wardrobe: outfit %s moved to slot %d", key.c_str(), free);
        moved = true;
    }
    return moved;
}

void recordOriginalOutfit() {
    util::Settings ini = loadOutfits();
    const std::string key = characterKey() + "_original";
    // The first record stands and is never overwritten, and nothing is stored while the worn
    // pieces couldn't be read.
    if (!ini.get(key, "").empty() || !story_wardrobe::cache().readOk) return;
    ini.set(key, story_wardrobe::storyWornText());
    saveOutfits(ini);
}

std::string outfitSlotSummary(const OutfitSlot& slot) {
    if (!holdsOutfit(slot)) return i18n::translate("Empty: save one first.");
    const std::string held = ped_catalog::modelKeyText(slot.model);
    const char* name = held.c_str();
    const outfit::Outfit& outfit = slot.outfit;
    // Exact pieces come first, so an outfit that has them is described by their number even when
    // it also has a look.
    if (!outfit.exact.empty()) return util::format("%s: %d pieces, saved 1:1", name, static_cast<int>(outfit.exact.size()));
    if (outfit.look < 0) return util::format("%s: %d pieces", name, static_cast<int>(outfit.pieces.size()));
    return util::format("%s: look %d and %d more", name, outfit.look, static_cast<int>(outfit.pieces.size()));
}

// The start of the character's keys; jason_original, for example, passes saveOutfits through the
// jason_ prefix.
std::string characterKey() { return story_wardrobe::isJason() ? "jason" : "lucia"; }

}  // namespace outfits_file
