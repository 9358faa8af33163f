#pragma once
// The navigation stack: which pages the user went through to reach the one on screen.

namespace ui {

struct NavEntry {
    int page;       // page id
    int selection;  // index of the selected row
    int top;        // index of the first row shown
};

// Builds the page and puts it on top of the stack, with its first row selected (also when it is on
// top already); an unregistered id is ignored.
void openPage(int page);
// The page on top of the stack, -1 when the stack is empty.
int currentPage();

}  // namespace ui
