#pragma once
// The World page tree: "world" with its switches and links, "world_clear" (Clear Area) and
// "world_population" (Traffic & Peds), both remembered under "world".
//
// Owns the ids of the pages the World page links; the rows edit world::switches() in place.
// Uses the menu model (ui/menu.h), world/world.h, world/clear_area.h, world/reveal_map.h and the
// gravity native.
// Runs on the UI script only.

namespace world_pages {

// Registers the three World pages, linking the Time & Weather page when its id is 0 or more, and
// returns the World page's id.
int buildPages(int timeWeatherPage);

}  // namespace world_pages
