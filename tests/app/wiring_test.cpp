#include "app/wiring.h"

#include <gtest/gtest.h>

#include "core/events.h"
#include "game/slots.h"
#include "player/effects.h"
#include "ui/slots.h"

namespace {

// Start-up (this executable's UI script ran it) filled the slots whose modules are built and left
// the others empty, for their callers to take the answer they have for "none".
TEST(Wiring, StartUpFillsTheSlotsOfTheBuiltModulesOnly) {
    const slots::Slots& menu = slots::slots();
    EXPECT_TRUE(menu.saveSettings);
    EXPECT_TRUE(menu.keyIsHotkey);
    EXPECT_TRUE(menu.padComboTaken);
    EXPECT_TRUE(menu.pageBuilt);
    EXPECT_TRUE(menu.rememberedRowChanged);
    EXPECT_TRUE(slots::canEditHotkeys());
    EXPECT_FALSE(menu.themeAddons);
    const game::Slots& game = game::slots();
    ASSERT_TRUE(game.playerInvisible);
    EXPECT_TRUE(game.noclipActive);
    // The bodyguards' answer: at start nobody is one.
    ASSERT_TRUE(game.isGuard);
    EXPECT_FALSE(game.isGuard(Entity{}));
    // The freecam's two answer for it: at start it is off, and so is Ghost Observer.
    ASSERT_TRUE(game.freecamActive);
    EXPECT_FALSE(game.freecamActive());
    ASSERT_TRUE(game.ghostObserverOn);
    EXPECT_FALSE(game.ghostObserverOn());
    ASSERT_TRUE(game.freecamView);
    Vec3 view;
    EXPECT_FALSE(game.freecamView(view));
    EXPECT_TRUE(game.playerIsAnimal);
    EXPECT_FALSE(game.addonCatalogLines);
    EXPECT_FALSE(events::slots().subscriber);
}

TEST(Wiring, InvisibleIsThePlayerPagesSwitch) {
    effects::Effects& effects = *effects::effects();
    const uint8_t before = effects.invisible;
    for (bool on : {true, false}) {
        effects.invisible = on ? 1 : 0;
        EXPECT_EQ(game::slots().playerInvisible(), on);
    }
    effects.invisible = before;
}

}  // namespace
