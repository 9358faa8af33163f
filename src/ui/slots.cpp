#include "ui/slots.h"

namespace {

slots::Slots slotSet;

}  // namespace

namespace slots {

Slots& slots() { return slotSet; }

bool canEditHotkeys() { return slotSet.captureHotkey && slotSet.clearHotkey && slotSet.hotkeyValueText; }

}  // namespace slots
