#pragma once
// Bodies: which catalog pieces the game has a version of for each of the two bodies, built a few
// rows a frame in the wardrobe's frame step so that no frame holds the game's 6,311 questions; the
// fit of a piece for the story character last read; the body of the Clothing-for-peds target.
//
// Owns the two body-version tables with their built flags and the build under way; the target-body
// cache (ped, model, answer).
// Uses MetaPed's loader, body versions and look id, the ped sex test, the catalog, the story
// wardrobe cache, the wardrobe's slots (Both Genders, the target) and the log.
// Runs on the two RiriVode scripts only; the build runs in the UI script's frame step.
#include <cstdint>
#include <vector>

#include "core/types.h"
#include "wardrobe/clothing.h"

namespace bodies {

struct BodyInfo {
    uint8_t mens = 1;      // the ped counts as male
    int32_t lookId = -1;   // its MetaPed look id: 0 or 1 pick a body-version table, -1 unknown
};

// The game questions of one frame's share of a build: a full catalog's two tables take about two
// seconds of frames, each far below a millisecond (bench/run wardrobe measures it).
constexpr size_t kRowsPerFrame = 100;

// The body-version table of look id 0 or 1 once it is complete; null for another id, while the
// clothing loader is unavailable (nothing remembered), and while it is being built (the first call
// starts that).
const std::vector<uint8_t>* bodyVersionTable(int lookId);
// The frame's share of a build under way: kRowsPerFrame rows asked; a table is complete (and
// logged) after its last row.
void buildSome();
// The story Clothing pages list the piece for the character whose wardrobe was read last.
bool fitsStoryBody(const clothing::CatalogItem& row);
// The body of the Clothing-for-peds target.
BodyInfo targetBody();
// The target's body is asked of the game again at the next question.
void forgetTargetBody();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace bodies
