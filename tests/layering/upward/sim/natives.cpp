// The sim holds no feature of the product.
#include "core/ririvode.h"
#include "ui/menu.h"
