#include "app/wiring.h"

#include "app/hotkey_settings.h"
#include "app/remember.h"
#include "app/settings.h"
#include "camera/freecam.h"
#include "camera/noclip.h"
#include "game/carry.h"
#include "game/slots.h"
#include "peds/npc.h"
#include "peds/service.h"
#include "player/effects.h"
#include "ui/slots.h"
#include "wardrobe/service.h"
#include "wardrobe/wardrobe_pages.h"
#include "weapons/catalog.h"
#include "weapons/give.h"

// Empty until their modules come: game's isGuard (the bodyguards), playerIsAnimal (playing as an animal), addonCatalogLines, ui's themeAddons and the
// events' subscriber (the addons); every slot of peds/service.h but the NPC Inspector's (Wear Their Look, the
// wardrobe, playing as an animal) and of wardrobe/service.h (the wardrobe's later modules, Wear Their
// Look).
namespace wiring {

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

    game::slots().playerInvisible = [] { return effects::effects()->invisible != 0; };
    game::slots().noclipActive = noclip::flying;
    game::slots().freecamActive = [] { return freecam::currentMode() != freecam::kOff; };
    game::slots().freecamView = freecam::viewPosition;
    game::slots().ghostObserverOn = freecam::isGhostObserver;
    game::slots().pedWeapons = give::pedWeapons;
    game::slots().giveWeaponToPed = give::giveToPed;
    peds::slots().selectPed = npc::select;
    wardrobe::slots().bothGenders = [] { return wardrobe_pages::bothGenders(); };

    catalog::setCarryClassSource(carry::weaponClass);
}

}  // namespace wiring
