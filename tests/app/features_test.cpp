#include "app/features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/settings_pages.h"
#include "camera/service.h"
#include "player/effects.h"
#include "ui/feature.h"

namespace {

std::vector<std::string> frameNames() {
    std::vector<std::string> names;
    for (const char* name : main::frameStepNames()) names.push_back(name);
    return names;
}

// The frame's whole order, step by step: the menu, the key bindings, then every folder's steps at
// their places (the vehicle steps with travel's Auto Drive update between fuel and paint), then the
// drawing.
TEST(FrameSteps, RunInTheirFixedOrder) {
    const std::vector<std::string> expected = {
        "pads::tick",          "navigation::tick",
        "main::frameHotkeys",  "keybinds::tick",
        "bookmarks::tickHotkeys", "main::playerPed",
        "models::validateSome", "nearby::learnRotationUnits",
        "nearby::trackAim",      "player::tick",
        "criminal::tick",      "relation::tick",
        "heat::tick",          "spawning::collectLateSpawns",
        "remember::tick",      "updates::tick",
        "weapon_effects::tick",       "trackers::tick",
        "nokey::tick",         "fuel::tick",
        "autodrive::update",   "vehiclemods::tick",
        "modshop::tick",       "spawn::tickSpawns",
        "vehicles::tick",      "wardrobe::tick",
        "teleport::tick",
        "speedometer::tick",   "phone_guard::tick",
        "story::transformTick",
        "npc::tick",           "bodyguards::tick",
        "world::tick",         "noclip::tick",
        "animals::tick",
        "freecam::tick",       "firstperson::tick",
        "give_back::retry",
        "npc::drawHud",
        "freecam::drawHud",    "noclip::drawHud",
        "speedometer::draw",
    };
    EXPECT_EQ(frameNames(), expected);
}

// The rows' steps are the frame's: each a row names runs once, in the order the row lists them, so a
// folder's own tests that run its row's steps in turn run them as the frame does.
// The frame's steps are matched by their name's pointer, which is each step constant's own.
TEST(FeatureRows, EveryStepOfARowRunsOnceInTheFrameInTheRowsOrder) {
    const std::vector<const char*> frame = main::frameStepNames();
    for (const feature::Row* row : features::rows()) {
        for (const auto& steps : {row->steps, row->draws}) {
            long previous = -1;
            for (const feature::Step* step : steps) {
                EXPECT_EQ(std::count(frame.begin(), frame.end(), step->name), 1) << row->name << " " << step->name;
                const long at = std::find(frame.begin(), frame.end(), step->name) - frame.begin();
                EXPECT_GT(at, previous) << row->name << " " << step->name;
                previous = at;
            }
        }
    }
}

TEST(FeatureRows, AreKeptInTheOverviewsOrder) {
    std::vector<std::string> names;
    for (const feature::Row* row : features::rows()) names.push_back(row->name);
    EXPECT_EQ(names, (std::vector<std::string>{"player", "weapons", "world", "travel", "camera", "vehicles", "peds", "wardrobe"}));
}

// Turn Everything Off runs the rows last first: Ghost Observer gives back the player's switches it
// holds before the player's switch-off, so a switch that was on before it is off at the end too.
TEST(FeatureRows, TurnEverythingOffEndsGhostObserverBeforeThePlayersSwitches) {
    effects::Effects& fx = *effects::effects();
    fx.invisible = 1;
    freecam::setGhostObserver(true);
    ASSERT_TRUE(freecam::isGhostObserver());
    settings_pages::turnEverythingOff();
    EXPECT_FALSE(freecam::isGhostObserver());
    EXPECT_EQ(fx.invisible, 0);
    EXPECT_EQ(fx.freezePlayer, 0);
}

}  // namespace
