// A feature folder sits below the composition root.
#include "app/main.h"
