#include "weapons/loadout_pages.h"

#include "ui/menu.h"

namespace {

// The loadout pages' ids: the UI script's alone.
struct Pages {
    int loadouts = -1;
    int builder = -1;
    int saved = -1;
};
Pages pages;

}  // namespace

namespace weapons {

int buildLoadoutPages() {
    pages.loadouts = ui::newPage("Loadouts", "loadouts");
    pages.builder = ui::newPage("Build a Loadout", "loadout_builder");
    pages.saved = ui::newPage("Loadout", "loadout_saved");
    return pages.loadouts;
}

}  // namespace weapons
