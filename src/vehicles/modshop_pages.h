#pragma once
// The Mod Shop pages: the Mod Shop, its group, slot and part pages, and Wheels & Tires.
//
// Owns the pages' ids. Uses ui/ for the pages.
// Runs on the UI script: the pages are registered once at start.

namespace modshop {

// Registers the Mod Shop's pages; the Mod Shop page's id.
int buildPages();
// The Wheels & Tires page's id, registered on the first call.
int wheelsPage();

}  // namespace modshop
