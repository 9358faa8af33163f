// A game module that reads the image's PE header itself, planted so the check is seen to catch it.
#include <windows.h>

#include <cstddef>

constexpr size_t kHeaderAt = offsetof(IMAGE_DOS_HEADER, e_lfanew);
