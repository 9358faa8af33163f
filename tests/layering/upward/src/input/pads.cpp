// The input layer sits below the menu: a pad module may not reach up into ui.
#include "input/pads.h"
#include "ui/hotkeys.h"
