// An include against the direction, planted so the check is seen to catch it.
#include "core/log.h"
#include "ui/menu.h"
#include <app/main.h>
