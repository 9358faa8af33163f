#pragma once
// Binding to build 1.0.2.1's image: the identity test (PE time stamp and size of image, as that
// build's table has them) and the code checks of the routines a module calls, shared by the modules
// that call game code at that build's offsets.
//
// Owns nothing: every answer reads the image at the time of the call.
// Uses builds/build_table.h for the build's numbers, the PE reader (core/pe_image.h) for the
// headers, carry::isReadableRange and guard::read for every other byte read, util::format for the
// reasons.
// Runs on any thread; the modules call it from the two RiriVode scripts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "builds/build_table.h"

namespace image_binding {

// What a module that a fault in game code switched off answers for the rest of the run.
constexpr const char* kSwitchedOff = "switched off after a fault this session (RiriVode.log)";

using engine::Signature;

// The routine at base + offset, as a function of the type the caller gives it.
template <typename Fn>
Fn routineAt(uint64_t base, uint32_t offset) {
    return reinterpret_cast<Fn>(base + offset);
}

// True when the image at base is 1.0.2.1's by the time stamp and size of image its PE header holds,
// each read after the readable-range test; else false with "the game image can't be read" or "needs
// game build 1.0.2.1 (this one is %08X)" (English, for translation) in *reason.
bool headerMatches(uint64_t base, std::string* reason);
// True when the image at base is 1.0.2.1's; false with "game image not found", "game image
// unreadable" or "needs game build 1.0.2.1" in *reason.
bool identityMatches(uint64_t base, std::string* reason);
// True when every page of the range is committed with an execute protection.
bool isExecutable(uint64_t address, uint64_t length);
// True when the signature's bytes are readable at base + offset and equal the build's (for one
// without bytes: 8 bytes readable there; for one whose bytes are unknown: its length readable there,
// in executable memory, since what we can't compare should at least be code, unless it is data).
bool signatureMatches(uint64_t base, const Signature& signature);
// True when every signature of the table matches, tested in table order up to the first that fails.
bool allMatch(uint64_t base, const Signature* table, size_t count);

}  // namespace image_binding
