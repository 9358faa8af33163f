#pragma once
// What the Mod Shop's tests share: catalog parts whose slot the slot native answers as the catalog
// files them, and counting a notification.
#include <string>

#include "sim.h"

namespace modshop_support {

inline SimModItem part(uint32_t item, uint32_t slot) {
    SimModItem entry{};
    entry.item = item;
    entry.slot = slot;
    entry.modItem = 1;
    entry.paintKind = slot;  // what the slot native answers
    return entry;
}

// How many notifications so far are that text, whole.
inline int notified(const std::string& text) {
    int count = 0;
    for (int i = 0; i < sim_notificationCount(); ++i) count += text == sim_notification(i);
    return count;
}

}  // namespace modshop_support
