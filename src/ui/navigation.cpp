#include "ui/navigation.h"

#include <vector>

#include "ui/menu.h"

namespace {

// The last entry is the page on screen; closing the menu keeps the stack, so it reopens there.
std::vector<ui::NavEntry> stack;

}  // namespace

namespace ui {

void openPage(int page) {
    if (!pageAt(page)) return;
    buildPage(page);
    stack.push_back(NavEntry{page, 0, 0});
}

int currentPage() { return stack.empty() ? -1 : stack.back().page; }

}  // namespace ui
