#include "ui/slots.h"

namespace {

ui::Slots slotSet;

}  // namespace

namespace ui {

Slots& slots() { return slotSet; }

}  // namespace ui
