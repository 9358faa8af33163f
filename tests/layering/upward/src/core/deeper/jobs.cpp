// A folder below core is still core.
#include "ui/menu.h"
