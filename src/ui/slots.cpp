#include "ui/slots.h"

namespace {

ui::Slots slotSet;

}  // namespace

namespace ui {

Slots& slots() { return slotSet; }

bool canEditHotkeys() { return slotSet.captureHotkey && slotSet.clearHotkey && slotSet.hotkeyValueText; }

}  // namespace ui
