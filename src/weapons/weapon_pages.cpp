/*
 * Builds the Weapons menu tree and ties its rows to the natives, the settings and the job queue.
 * Some pages get fixed rows once at start; Give Weapons and Category have builders instead,
 * because their rows depend on the catalog. A category link stores its name in the shared state,
 * and the one Category page reads it to choose its title and weapons. Toggles and number rows
 * write straight into the weapon settings that the frame's step reads, while giving a weapon is
 * queued as a job. Page ids have to exist before the rows that link to them are added.
 */
#include "weapons/weapon_pages.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/i18n.h"
#include "core/jobs.h"
#include "core/log.h"
#include "game/entities.h"
#include "game/natives/weapon.h"
#include "ui/menu.h"
#include "weapons/catalog.h"
#include "weapons/give.h"
#include "weapons/loadout_pages.h"
#include "weapons/loadouts.h"
#include "weapons/weapon_settings.h"

namespace weapon_pages {

namespace {

// The pages' ids and the category the Category page shows: the UI script's alone.
struct State {
    // Every id is -1 until buildPages has registered its page.
    int weapons = -1;
    int loadouts = -1;
    int give = -1;
    int category = -1;
    int ammo = -1;
    int gunModes = -1;
    // The untranslated group name, as it is compared with catalog::groupName; only the title is
    // translated.
    std::string chosenCategory;
};
State state;

std::string currentWeaponText() {
    // The catalog may not be built yet when the menu opens before the models are checked.
    catalog::buildCatalog();
    const uint32_t weapon = natives::weapon::currentWeapon(natives::player::playerPed());
    // Answered before the catalog search, so bare hands show a word and not a hash.
    if (weapon == weapon_table::kUnarmed) return i18n::translate("Unarmed");
    for (const catalog::CatalogEntry& entry : catalog::catalog())
        if (entry.hash == weapon) return catalog::displayName(weapon);
    // A weapon the catalog doesn't list still shows something: its hash as eight hex digits.
    return util::formatPlain("0x%08X", weapon);
}

void addWeaponsRows(menu::Menu& page) {
    page.addLink("Loadouts", state.loadouts,
                 "What you carry: 2 long guns, 2 handguns, a melee weapon and a throwable. Presets, your own "
                 "loadouts, and a builder. Swaps without dropping anything.",
                 {});
    page.addLink("Give Weapons", state.give, "Every weapon in the game by category, with its real name.", {});
    page.addLink("Ammo", state.ammo, "Refill, infinite ammo, no reload.", {});
    page.addLink("Bullets & Gun Modes", state.gunModes,
                 "Explosive and incendiary rounds, teleport / delete / force guns, one-hit kills.", {});
    page.addAction("Drop Current Weapon", "Drops the weapon in your hands.",
                   [] { natives::weapon::dropCurrentWeapon(natives::player::playerPed()); });
    page.addInfo("Current Weapon", "What you're holding.", currentWeaponText);
}

int countIn(const std::string& category) {
    return static_cast<int>(std::count_if(catalog::catalog().begin(), catalog::catalog().end(), [&](const catalog::CatalogEntry& entry) {
        // The same comparison as in buildCategoryPage, so the number beside a link equals the rows
        // behind it.
        return catalog::groupName(entry.group) == category;
    }));
}

void buildGivePage(menu::Menu& page) {
    catalog::buildCatalog();
    for (const std::string& category : catalog::categoriesPresent()) {
        const int count = countIn(category);
        // The callback owns a copy of the name, since it runs after this loop is over. It has to
        // run before the Category page is built, which takes its contents from chosenCategory.
        page.addLink(category, state.category, util::format("%d weapons.", count),
                     [category] { state.chosenCategory = category; })
            .setValueText(util::formatPlain("%d", count));
    }
    // The lambda reads the catalog's size when the row asks for its value, not once while the page
    // is built.
    page.addInfo("Weapons Found",
                 "Names from the game's own text table; only hashes the game accepts as weapons are listed.",
                 [] { return util::formatPlain("%zu", catalog::catalog().size()); });
}

void queueGive(uint32_t hash, const std::string& label) {
    // Hash and label are copied into the job, which may run after the page that queued it has been
    // rebuilt.
    jobs::queue(util::formatPlain("Giving %s", label.c_str()).c_str(), [hash, label] {
        // The ped is looked up inside the job, so the weapon goes to whoever the player is when
        // the job runs, not when the row was chosen.
        if (give::give(natives::player::playerPed(), hash, true)) {
            // Without this the Loadouts page could go on showing the old weapons for up to half a
            // second.
            loadouts::dropCarriedCache();
            // The label goes in as an argument and not as the format, so a percent sign in a
            // translated name does no harm.
            util::notify("%s", label.c_str());
        } else
            util::notify("The game didn't take the %s (the log says why)", label.c_str());
    });
}

void buildCategoryPage(menu::Menu& page) {
    catalog::buildCatalog();
    const std::string& category = state.chosenCategory;
    // One page serves all the categories, so the title has to be set again at each build.
    page.title = i18n::translateName("category", category, category);
    for (const catalog::CatalogEntry& entry : catalog::catalog()) {
        if (catalog::groupName(entry.group) != category) continue;
        const std::string label = catalog::displayName(entry.hash);
        const uint32_t hash = entry.hash;
        // The action captures its own hash and label, not the catalog entry, so it doesn't depend
        // on the entry staying in place.
        page.addAction(label,
                       util::format("Put the %s (0x%08X) in your hands, with full ammo. If that kind is full (2 long "
                                    "guns, 2 handguns, 1 melee), it replaces one of them; nothing is dropped.",
                                    label.c_str(), hash),
                       [hash, label] { queueGive(hash, label); });
    }
}

void refillAll() {
    catalog::buildCatalog();
    const Entity player = natives::player::playerPed();
    // Goes through the whole catalog without asking which weapons are carried; give::refillAmmo
    // gets each hash in turn.
    for (const catalog::CatalogEntry& entry : catalog::catalog()) give::refillAmmo(player, entry.hash);
    natives::weapon::fillLoadedAmmo(player);
    util::notify("Ammo refilled");
}

void addAmmoRows(menu::Menu& page) {
    // The rows keep pointers into this settings object, so it must live as long as the pages do.
    // It also means that a change made elsewhere, as by effectsOff, reaches the same values the
    // rows point to.
    weapon_settings::Settings& s = weapon_settings::settings();
    page.addAction("Refill All Ammo", "Max ammo for every weapon.", refillAll);
    // Needs no callback: the frame's step reads the flag and starts or stops refilling by itself.
    page.addToggle("Infinite Ammo", &s.infiniteAmmo, "Keeps the weapon in your hands full.", {});
    page.addToggle("No Reload", &s.noReload, "Bottomless magazine.", [] {
        // The frame's step only ever switches it on; the game keeps it until told otherwise.
        if (!weapon_settings::settings().noReload) natives::weapon::setInfiniteAmmoClip(natives::player::playerPed(), false);
    });
    // With Infinite Ammo on, the weapon in hand is filled again at the next refill, within a
    // quarter second.
    page.addAction("Remove All Ammo", "Empties every weapon.",
                   [] { natives::weapon::removeAllAmmo(natives::player::playerPed()); });
}

void addGunModeRows(menu::Menu& page) {
    weapon_settings::Settings& s = weapon_settings::settings();
    // The row stores the position of the chosen name in impactEffect, which weapon_effects
    // compares with its mode numbers, so names can't be reordered on their own.
    std::vector<std::string> modes(std::begin(weapon_settings::kGunModeNames), std::end(weapon_settings::kGunModeNames));
    page.addList("Impact Effect", &s.impactEffect, std::move(modes), "What happens where your shots land.", {});
    page.addInt("Explosion Type", &s.explosionType, 0, 80, 1, "%d", "The game's explosion type for Explosive rounds.",
                {});
    // The size also widens the zone where blasts are held back: at 10 the squared limit is 90,
    // about 9.5 m, and below 1 it stays at 3 m.
    page.addFloat("Explosion Size", &s.explosionSize, 0.1f, 10.0f, 0.1f, "%.1fx", "Explosion scale.", {});
    page.addToggle("Explosion Sound", &s.explosionSound, "Audible explosions.", {});
    // Independent of the Impact Effect: it works with the list at its first entry, and together
    // with any of the modes.
    page.addToggle("One-Hit Kills", &s.oneHitKills, "Any ped you shoot dies at once.", {});
}

}  // namespace

int buildPages() {
    state.weapons = menu::newPage("Weapons", "weapons");
    // The loadout pages register themselves here and return the id of their first page, which the
    // Loadouts link uses.
    state.loadouts = loadout_pages::buildLoadoutPages();
    state.give = menu::newPage("Give Weapons", "give_weapons");
    state.category = menu::newPage("Category", "weapon_category");
    state.ammo = menu::newPage("Ammo", "ammo");
    state.gunModes = menu::newPage("Bullets & Gun Modes", "gun_modes");
    // Only now, with all the pages registered: addLink is given the ids as they stand, and an
    // earlier call would pass -1.
    addWeaponsRows(*menu::pageAt(state.weapons));
    // A builder is stored instead of adding rows now, because at start the catalog may not be
    // built yet.
    menu::pageAt(state.give)->builder = buildGivePage;
    menu::pageAt(state.category)->builder = buildCategoryPage;
    addAmmoRows(*menu::pageAt(state.ammo));
    addGunModeRows(*menu::pageAt(state.gunModes));
    return state.weapons;
}

}  // namespace weapon_pages
