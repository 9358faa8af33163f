// A feature folder sits below the composition root.
#include "app/main.h"
// and spells no native: it calls the area header's wrapper.
constexpr unsigned long long kFreeze = 0x294e68ab82610485ULL;
