#include "vehicles/modshop_pages.h"

#include "ui/menu.h"

namespace {

// The Mod Shop pages' ids: the UI script's alone.
struct Pages {
    int main = -1;
    int wheels = -1;
};
Pages pages;

}  // namespace

namespace modshop {

int buildPages() {
    if (pages.main < 0) pages.main = ui::newPage("Mod Shop", "vehicle_shop");
    return pages.main;
}

int wheelsPage() {
    if (pages.wheels < 0) pages.wheels = ui::newPage("Wheels & Tires", "vehicle_wheels");
    return pages.wheels;
}

}  // namespace modshop
