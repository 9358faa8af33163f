/*
 * Holds the one set of callbacks the menu modules share, and builds hotkey rows whose actions go
 * through it.
 */
#include "ui/slots.h"

#include "ui/menu.h"

namespace {

slots::Slots slotSet;

}  // namespace

namespace slots {

Slots& slots() { return slotSet; }

bool canEditHotkeys() { return slotSet.captureHotkey && slotSet.clearHotkey && slotSet.hotkeyValueText; }

void addHotkeyRow(menu::Menu& page, std::string label, std::string description, int hotkey, const char* newIn) {
    if (!canEditHotkeys()) return;
    // The row keeps only the slot number; each callback is looked up in slotSet when used.
    page.addAction(std::move(label), std::move(description), [hotkey] { slotSet.captureHotkey(hotkey); })
        .setValueGetter([hotkey] { return slotSet.hotkeyValueText(hotkey); })
        .setOnRight([hotkey] { slotSet.clearHotkey(hotkey); }, "Clear Hotkey")
        .setNewIn(newIn);
}

}  // namespace slots
