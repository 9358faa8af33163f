#include "world/game_speed.h"

namespace {

// The chosen game speed: the UI script's alone.
struct State {
    float speed = 1.0f;
};
State state;

}  // namespace

namespace game_speed {

float& gameSpeed() { return state.speed; }

void resetGameSpeed() { state = State{}; }

}  // namespace game_speed
