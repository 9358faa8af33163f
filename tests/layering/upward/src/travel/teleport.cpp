// A feature reaches another only through the service header of one it declares.
#include "vehicles/service.h"
#include "vehicles/spawner.h"
#include "player/service.h"
