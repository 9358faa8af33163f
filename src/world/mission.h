#pragma once
// The Mission page: Force Mission Fail (two presses within 3 s get the player wasted, God Mode off
// first, and the game fails the mission) and the two rows no native of this build can do.
//
// Owns the confirmation deadline.
// Uses the menu model, the Player's switches and their undoing (player/service.h), the health native
// and util::notify.
// Runs on the UI script only.

namespace mission {

// Registers the Mission page and returns its id.
int buildMissionPage();
// The Force Mission Fail action: asks for a second press within 3 s, then fails the mission.
void forceMissionFail();
// Forgets everything this module learned or was handed since load (each test starts from it).
void resetMissionState();

}  // namespace mission
