#include "vehicles/savedvehicles.h"

#include "ui/menu.h"

namespace {

// The Saved Vehicles pages' ids: the UI script's alone.
struct Pages {
    int main = -1;
    int save = -1;
    int rename = -1;
    int remove = -1;
};
Pages pages;

}  // namespace

namespace savedvehicles {

int buildPages() {
    pages.main = ui::newPage("Saved Vehicles", "vehicle_saved");
    pages.save = ui::newPage("Save Current As...", "vehicle_saved");
    pages.rename = ui::newPage("Rename a Slot...", "vehicle_saved");
    pages.remove = ui::newPage("Delete a Slot...", "vehicle_saved");
    return pages.main;
}

}  // namespace savedvehicles
