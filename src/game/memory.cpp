#include "game/memory.h"

#include "core/guard.h"

namespace carry {

bool readGuarded(uint64_t address, void* out, uint64_t length) {
    return isReadableRange(address, length) && guard::read(reinterpret_cast<const void*>(address), out, length);
}

bool writeU32Guarded(uint32_t* address, uint32_t value) {
    volatile uint32_t* const target = address;
    return guard::run([target, value] { *target = value; });
}

}  // namespace carry
