#include "game/slots.h"

namespace {

game::Slots slotSet;

}  // namespace

namespace game {

Slots& slots() { return slotSet; }

}  // namespace game
