#pragma once
// An area header: the one place this native is named.
constexpr unsigned long long kFreeze = 0x294E68AB82610485ULL;
