#pragma once
// The game speed the player chose: the Time & Weather page's rows set it, and the world step holds
// it in the game every frame and hands 1.0 back once when it returns to normal.
//
// Owns that one value. Uses nothing.
// Runs on the UI script.

namespace game_speed {

// The chosen game speed, 1.0 at load; the rows edit it in place.
float& gameSpeed();
// Forgets the chosen speed (each test starts from it).
void resetGameSpeed();

}  // namespace game_speed
