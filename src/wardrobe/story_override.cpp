/*
 * Takes a story character's outfit override off and puts it back on. Clearing may first write the
 * override to outfits.ini, and restoring reads the same key, so the two halves meet only through
 * the file. Both go by the character story_wardrobe currently names, which
 * clearPlayerOutfitOverride pins for the length of its call. A restore first tries to dress the
 * ped that is there and falls back to rebuilding the character.
 */
#include "wardrobe/story_override.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/metaped.h"
#include "game/natives/character.h"
#include "game/natives/player.h"
#include "game/story.h"
#include "ui/navigation.h"
#include "wardrobe/dress_records.h"
#include "wardrobe/one_piece.h"
#include "wardrobe/outfits_file.h"
#include "wardrobe/service.h"
#include "wardrobe/story_wardrobe.h"

namespace story_override {

namespace {

struct State {
    int holds = 0;
};
State state;

constexpr unsigned kAfterStripMs = 100;

uint32_t currentCharacter() { return story_wardrobe::isJason() ? story_wardrobe::kJason : story_wardrobe::kLucia; }
const char* whose() { return story_wardrobe::isJason() ? "Jason" : "Lucia"; }
std::string storyKey() { return outfits_file::characterKey() + "_story"; }

bool says(const std::function<bool()>& slot) { return slot && slot(); }

// Strips the ped and runs the dress sequence with the outfit alone: true when its clothing shows.
bool dressInOutfit(const Entity& ped, uint32_t outfit) {
    std::vector<metaped::Component> before, after;
    if (!metaped::components(ped, &before, nullptr)) return false;
    const metaped::StripPlan plan = metaped::planStrip(metaped::categoryHashes(before), true);
    if (!plan.toRemove.empty() && !metaped::removeCategories(ped, plan.toRemove, nullptr)) return false;
    scriptWait(kAfterStripMs);
    // Read again after the strip, so the wait below compares with the stripped ped; against the
    // first reading the strip itself could pass for the change.
    metaped::components(ped, &before, nullptr);
    // A change alone isn't enough: at least one removable piece must be on the ped afterwards, or
    // the outfit counts as not shown.
    if (metaped::dress(ped, {outfit}, nullptr) && one_piece::waitForChange(ped, before, &after) &&
        metaped::removableCount(metaped::categoryHashes(after)) > 0)
        return true;
    // A second run given no items; only whether the game took it counts.
    if (metaped::dress(ped, {}, nullptr)) one_piece::waitForChange(ped, before, &after);
    return false;
}

}  // namespace

void clearOutfitOverride() {
    const uint32_t character = currentCharacter();
    const uint32_t outfit = natives::character::characterOutfitOverride(character);
    if (!outfit) return;
    util::Settings ini = outfits_file::loadOutfits();
    const std::string key = storyKey();
    // The value is written only when none is kept yet, no hold is out and no look is on. Failing
    // one of these skips the writing alone; the override is still cleared further down.
    if (ini.get(key, "").empty() && state.holds == 0 && !says(wardrobe::slots().wearLookAnyOn)) {
        // Eight hex digits, so 0xABCDEF is stored as 00ABCDEF; restoreStoryOutfit parses it back
        // in base 16.
        ini.set(key, util::formatPlain("%08X", outfit));
        // Cleared unkept, the mission outfit would be lost to Restore Story Outfit for good.
        if (!outfits_file::saveOutfits(ini)) {
            util::log("wardrobe: %s's outfit override %08X stays: outfits.ini couldn't keep it", whose(), outfit);
            util::notify("%s stays in the mission outfit: outfits.ini couldn't be written to keep it for Restore Story "
                         "Outfit (RiriVode.log)",
                         story_wardrobe::characterName().c_str());
            return;
        }
    }
    natives::character::setCharacterOutfitOverride(character, 0);
    util::log("wardrobe: %s's outfit override %08X cleared (Restore Story Outfit puts it back)", whose(), outfit);
}

void clearPlayerOutfitOverride() {
    const std::string name = story_wardrobe::storyNameOf(natives::player::playerPed());
    if (name != "Jason" && name != "Lucia") return;
    // A reference: writing it redirects isJason, and with it the character and name the clear
    // works on. It has to be put back afterwards, or later calls would stay on this character.
    int& fixed = story_wardrobe::fixedCharacter();
    const int saved = fixed;
    fixed = name == "Jason" ? 1 : 2;
    clearOutfitOverride();
    fixed = saved;
}

void holdStoryOutfitRecord(bool release) {
    state.holds += release ? -1 : 1;
    // A release with no hold out goes from 0 to -1 and back to 0, so it can't cancel a later hold.
    if (state.holds < 0) state.holds = 0;
}

void restoreStoryOutfit() {
    const std::string value = outfits_file::loadOutfits().get(storyKey(), "");
    const wardrobe::Slots& slots = wardrobe::slots();
    const std::string name = story_wardrobe::characterName();
    bool wearOff = false;
    if (says(slots.wearLookOnPlayer) && slots.wearLookRestore) wearOff = slots.wearLookRestore(true) == 1;
    if (value.empty() && wearOff) {
        util::notify("Wear Their Look is off: %s is back in their own look", name.c_str());
        navigation::refreshPage();
        return;
    }
    if (value.empty()) {
        if (says(slots.wearLookAnyOn) || story::isAwayFromStoryCharacter())
            util::notify("That's a character's look, not a story outfit: Model Changer > Restore Original Character "
                         "takes it off");
        else
            util::notify("No story outfit was replaced yet");
        return;
    }
    const uint32_t outfit = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 16));
    const uint32_t character = currentCharacter();
    // Set before the dressing, so that it is already in place when dressInOutfit fails and the
    // rebuild takes over.
    natives::character::setCharacterOutfitOverride(character, outfit);
    const Entity ped = story_wardrobe::characterPed(character);
    const bool exists = entities::entityExists(ped);
    const bool shown = story_wardrobe::readStoryWardrobe() && exists && metaped::dressingAvailable(nullptr) &&
                       dressInOutfit(ped, outfit);
    if (exists) dress_records::forgetRecordedLook(ped);
    util::log("wardrobe: story outfit %08X in place: %s", outfit, shown ? "ok" : "didn't show, respawning");
    const bool dressed = shown || story::wardrobeRebuild(character);
    // Read once more because the dressing or the rebuild came after the read above; the cache
    // would otherwise describe the earlier state.
    story_wardrobe::readStoryWardrobe();
    if (dressed)
        util::notify("%s is back in the story outfit", name.c_str());
    else
        util::notify("%s: the story outfit was set, but the character couldn't be dressed", name.c_str());
    navigation::refreshPage();
}

void resetState() { state = State{}; }

}  // namespace story_override
