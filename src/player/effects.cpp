#include "player/effects.h"

namespace {

effects::Effects record;

// The flags in their index order: the Player page's toggle handler names a flag by its index.
using effects::Effects;
constexpr uint8_t Effects::* kFlags[effects::kEffectFlagCount] = {
    &Effects::godMode,         &Effects::invisible,          &Effects::freezePlayer,
    &Effects::policeIgnoreYou, &Effects::everyoneIgnoresYou, &Effects::neverWanted,
    &Effects::noRagdoll,       &Effects::unlimitedStamina,   &Effects::unlimitedFocus,
    &Effects::fastHealthRegeneration, &Effects::superJump,   &Effects::jumpForward45,
};

}  // namespace

namespace effects {

Effects* effects() { return &record; }

uint8_t* effectFlag(Effects& target, int index) {
    if (index < 0 || index >= kEffectFlagCount) return nullptr;
    return &(target.*kFlags[index]);
}

}  // namespace effects
