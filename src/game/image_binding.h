#pragma once
// Binding to build 1.0.2.1's image: one record per bound module (or per group of routines a module
// tests apart) with its state, untried, bound or off, and the reason; the one operation that decides
// it once and the one that switches it off after a fault; the list of every binding; and the tests
// a decision is made of: the identity (PE time stamp and size of image, as that build's table has
// them) and the code checks of the routines a module calls.
//
// Owns the list of the bindings (their records are their modules'); every other answer reads the
// image at the time of the call.
// Uses builds/build_table.h for the build's numbers, the PE reader (core/pe_image.h) for the
// headers, guard::isReadableRange and guard::read for every other byte read, RiriVode's getGameBase,
// util::format for the reasons.
// Runs on any thread; the modules call it from the two RiriVode scripts, which never run at once, and
// enrol their bindings while the plug-in's statics are made.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "builds/build_table.h"

namespace image_binding {

// What a module that a fault in game code switched off answers for the rest of the run.
constexpr const char* kSwitchedOff = "switched off after a fault this session (RiriVode.log)";

using engine::Signature;

// ---- the record ----

enum class State { Untried, Bound, Off };

// One binding: a module keeps it in its state record and enrols it once.
struct Binding {
    const char* name = "";  // as the list of bindings names it (English)
    State state = State::Untried;
    std::string reason{};   // why it is off (English, for translation); empty while bound
    uint64_t base = 0;      // the game image it was decided for
    bool faulted = false;   // off after a fault in game code, rather than refused when decided
};

// What a module tests, once, to bind at base: true when the image is the build's and its routines
// and data are where the build has them; else false with the reason (it may log its own line).
using Decide = std::function<bool(uint64_t base, std::string* reason)>;

// Bound: decides the binding on its first call (at RiriVode's game base, by decide) and afterwards
// answers what was decided; false once off.
bool bind(Binding& binding, const Decide& decide);
// The binding untried again when the game image is no longer the one it was decided for (a new game
// process): true when it was forgotten, so that the module forgets what it learned of that image.
bool follow(Binding& binding, uint64_t base);
// Off after a fault in game code, with the reason the module gives from then on: true the first time,
// when the module tells it (once); false when the binding was already off.
bool switchOff(Binding& binding, const char* reason);

// Adds the binding to the list; its record must live as long as the plug-in (a module's state record:
// a reset assigns it in place). Always true, so a module can enrol in a static's initializer.
bool enrol(const Binding& binding);
// Calls visit for every enrolled binding, in the order they were enrolled.
void forEachBinding(const std::function<void(const Binding&)>& visit);

// ---- the tests ----

// The routine at base + offset, as a function of the type the caller gives it.
template <typename Fn>
Fn routineAt(uint64_t base, uint32_t offset) {
    return reinterpret_cast<Fn>(base + offset);
}

// The time stamp and size of image of the image's PE header; false when it can't be read.
bool readIdentity(uint64_t base, engine::ImageNumbers* out);
// True when the numbers are the known build's (1.0.2.1's unless a caller names another).
bool isKnownBuild(const engine::ImageNumbers& seen, const engine::ImageNumbers& known = engine::build1021().image);
// True when the image at base is the known build's by the time stamp and size of image its PE header
// holds, each read after the readable-range test; else false with "the game image can't be read" or
// "needs game build 1.0.2.1 (this one is %08X)" (English, for translation) in *reason.
bool headerMatches(uint64_t base, std::string* reason,
                   const engine::ImageNumbers& known = engine::build1021().image);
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
// allMatch of the list; else false with the offset of the first that failed in *failedAt.
bool checksMatch(uint64_t base, const engine::Signatures& checks, uint32_t* failedAt);

}  // namespace image_binding
