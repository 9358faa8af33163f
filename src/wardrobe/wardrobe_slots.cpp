/*
 * Hands out one shared Slots record, built on first use.
 */
#include "wardrobe/wardrobe_slots.h"

namespace wardrobe_slots {

Slots& slots() {
    static Slots one;
    return one;
}

}  // namespace wardrobe_slots
