#pragma once
// The global settings: one record that the menu, drawing and input read directly every frame.
// Fields keep their documented defaults until settings.ini is loaded into them.

namespace settings {

struct Globals {
    bool experimental = true;  // rows marked experimental may be used; off, they are refused
};

// The one record; the Settings pages change it and every reader sees the change at once.
Globals& globals();

}  // namespace settings
