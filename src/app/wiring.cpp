/*
 * Connects the layers by writing functions and small lambdas into the slot records that the ui,
 * game, peds and wardrobe layers hold, plus one setter of the weapon catalog. At run time a lower
 * layer calls through its slot and lands in the app, camera, player, wardrobe or weapon code. The
 * code keeps no state of its own, since the records belong to the layers. Until fillSlots has run,
 * a slot doesn't hold its module's function, so it has to come before the first use.
 */
#include "app/wiring.h"

#include "app/hotkey_settings.h"
#include "app/remember.h"
#include "app/settings.h"
#include "camera/freecam.h"
#include "camera/noclip.h"
#include "game/carry.h"
#include "game/slots.h"
#include "peds/animals.h"
#include "peds/bodyguards.h"
#include "peds/npc.h"
#include "peds/saved_looks.h"
#include "peds/service.h"
#include "player/effects.h"
#include "travel/service.h"
#include "ui/slots.h"
#include "wardrobe/becoming.h"
#include "wardrobe/clothes_back.h"
#include "wardrobe/outfit.h"
#include "wardrobe/outfit_dressing.h"
#include "wardrobe/ped_clothing.h"
#include "wardrobe/ped_looks.h"
#include "wardrobe/saved_npcs.h"
#include "wardrobe/service.h"
#include "wardrobe/undressing.h"
#include "wardrobe/wardrobe_pages.h"
#include "weapons/catalog.h"
#include "weapons/give.h"

// Empty until their modules come: addonCatalogLines, ui's themeAddons and the events' subscriber (the
// addons), and Wear Their Look's slots of peds/service.h and wardrobe/service.h (the appearance folder).
namespace wiring {

// No assignment reads another slot, so their order carries no meaning.
void fillSlots() {
    slots::Slots& menu = slots::slots();
    menu.saveSettings = settings::save;
    menu.keyIsHotkey = hotkey_settings::keyIsHotkey;
    menu.padComboTaken = hotkey_settings::padComboTaken;
    menu.captureHotkey = hotkey_settings::captureHotkey;
    menu.clearHotkey = hotkey_settings::clearHotkey;
    menu.hotkeyValueText = hotkey_settings::hotkeyValueText;
    menu.pageBuilt = remember::snapshotPage;
    menu.rememberedRowChanged = remember::markChanged;

    // A lambda and not a stored value: the flag is read at each call, so the slot follows the
    // effect as it is switched on and off.
    game::slots().playerInvisible = [] { return effects::effects()->invisible != 0; };
    game::slots().noclipActive = noclip::flying;
    // Every mode but kOff counts as active, so a further freecam mode would count too without a
    // change here.
    game::slots().freecamActive = [] { return freecam::currentMode() != freecam::kOff; };
    game::slots().freecamView = freecam::viewPosition;
    game::slots().ghostObserverOn = freecam::isGhostObserver;
    game::slots().pedWeapons = give::pedWeapons;
    game::slots().giveWeaponToPed = give::giveToPed;
    peds::slots().selectPed = npc::select;
    game::slots().isGuard = bodyguards::isGuard;
    // Another name for the peds slots, so these lines and the direct peds::slots() ones fill the
    // same record.
    peds::Slots& savedNpcs = peds::slots();
    savedNpcs.savedNpcCount = saved_npcs::savedNpcCount;
    savedNpcs.savedNpcModel = saved_npcs::savedNpcModel;
    savedNpcs.savedNpcLabel = saved_npcs::savedNpcLabel;
    savedNpcs.savedNpcSummary = saved_npcs::savedNpcSummary;
    savedNpcs.saveNpc = saved_npcs::saveNpc;
    savedNpcs.clearSavedNpc = saved_npcs::clearSavedNpc;
    savedNpcs.addSavedNpcSlots = [] { saved_npcs::addSavedNpcSlots(); };
    savedNpcs.dressAsSavedNpc = saved_npcs::dressAsSavedNpc;
    wardrobe::slots().exactPiecesText = outfit::exactPiecesText;
    savedNpcs.becomeSavedNpc = becoming::becomeSavedNpc;
    savedNpcs.becomeSavedLook = becoming::becomeSavedLook;
    game::slots().playerIsAnimal = animals::playerIsAnimal;
    peds::slots().onBecameAnimal = animals::onBecameAnimal;
    wardrobe::slots().bothGenders = [] { return wardrobe_pages::bothGenders(); };

    wardrobe::Slots& dressing = wardrobe::slots();
    dressing.dressPed = outfit_dressing::dressPed;
    dressing.putClothesBack = clothes_back::putClothesBack;
    // Turns the dressing module's result into wardrobe's own type: a built of 0 becomes false and
    // any other value true, while notOn and leftOut pass through.
    dressing.dressInOneBuild = [](const Entity& ped, const std::vector<uint32_t>& items,
                                  const std::vector<uint32_t>& byHand) {
        const outfit_dressing::OneBuildResult r = outfit_dressing::dressInOneBuild(ped, items, byHand);
        return wardrobe::OneBuild{r.built != 0, r.notOn, r.leftOut};
    };
    // The cast of putBack is spelled out because braces refuse an implicit narrowing conversion.
    dressing.reputLiveLookPieces = [](const Entity& ped, const std::vector<uint32_t>& keep, const std::string& name,
                                      double since) {
        const outfit_dressing::LiveLookResult r = outfit_dressing::reputLiveLookPieces(ped, keep, name, since);
        return wardrobe::Reput{r.missing, static_cast<int>(r.putBack)};
    };

    peds::slots().putLookOn = ped_looks::putLookOn;
    peds::slots().isLookSaved = saved_looks::isLookSaved;
    peds::slots().toggleSavedLook = saved_looks::toggleSavedLook;
    peds::slots().stayUndressedOff = undressing::endStayUndressed;
    peds::slots().dressThisPed = ped_clothing::dressThisPed;
    peds::slots().becomeCopyOf = becoming::becomeCopyOf;
    peds::slots().pushUndo = [] { bookmarks::pushUndo(); };

    // Hands over the function itself and not a result, so no weapon is looked up here.
    catalog::setCarryClassSource(carry::weaponClass);
}

}  // namespace wiring
