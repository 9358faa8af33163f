#pragma once
// Dressing a ped in an outfit, and the strategies the story jobs combine: any ped dressed in an
// outfit (its look first, then its pieces keyed for this body and loaded in one batch, what doesn't
// belong taken off, the pieces worn 1:1 last); every piece 1:1 in up to three passes; Jason or Lucia
// dressed in one run of the game's dress sequence with what it leaves out put on by hand; the live
// pieces a rebuild dropped put back in up to three rounds; and the wait for a ped whose look has
// settled.
//
// Owns the time of the last one-build dress that the game ran.
// Uses MetaPed (keys, components, pieces, removal, the dress sequence), the looks of game access, the
// catalog, worn pieces, dress records, one piece, looks on a ped and undressing of this folder, the
// story wardrobe's names and live pieces, the wardrobe's slots (Wear Their Look, the story outfit
// override), the peds folder's Wear Their Look slot, the menu's page refresh, the clock, the log and
// notifications.
// Runs on the worker script inside a job: everything here waits.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/metaped.h"
#include "wardrobe/outfit.h"

namespace outfit_dressing {

// What one build did.
struct OneBuildResult {
    uint8_t built = 0;               // the game ran the build
    double seconds = 0;              // from the start to the end of the routine
    std::vector<uint32_t> taken;     // wanted items worn after the build
    std::vector<uint32_t> byHand;    // put on by hand after the build and still worn
    std::vector<uint32_t> notOn;     // to be put on by hand and still missing
    std::vector<uint32_t> leftOut;   // wanted items the build left out, not to be put on by hand
};

// What putting the live pieces back did.
struct LiveLookResult {
    uint32_t putBack = 0;            // distinct kept pieces put back
    uint32_t takenOff = 0;           // live pieces taken off because they are not kept
    uint32_t rounds = 0;             // put-back rounds run (at most 3)
    std::vector<uint32_t> missing;   // kept pieces still missing at the end
};

// Dresses the ped in the outfit and tells the player how it went (every text names the ped and the
// outfit's label): true when it got through to the end, false when it stopped early (the ped gone, an
// empty outfit, its look refused). Waits.
bool dressPed(Entity ped, std::string pedName, outfit::Outfit outfit, std::string label);
// Puts the saved pieces on 1:1, taking off what isn't saved, in up to three passes and trying no piece
// twice; true when nothing differs at the end, the differences into *differences when given. Only
// logs. Waits.
bool wearExactPieces(const Entity& ped, const std::vector<metaped::Piece>& saved, const std::string& pedName,
                     std::vector<metaped::Piece>* differences);
// Jason or Lucia dressed in the catalog items by one run of the game's dress sequence; what it left out
// that is in byHandItems or was worn before goes on by hand after a grace, in up to two rounds. Only
// logs. Waits.
OneBuildResult dressInOneBuild(const Entity& ped, const std::vector<uint32_t>& items,
                               const std::vector<uint32_t>& byHandItems);
// After a rebuild at buildTime (0 none): the live pieces not in keep come off, the kept ones the game
// dropped go back on, in up to three rounds each watched for 1.5 s. Only logs. Waits.
LiveLookResult reputLiveLookPieces(const Entity& ped, const std::vector<uint32_t>& keep, const std::string& pedName,
                                   double buildTime);
// Samples the ped's components every 150 ms until four samples in a row equal the one before: true
// then, false when maxSamples ran out or the ped became unreadable. Waits.
bool waitForSettledLook(const Entity& ped, int maxSamples);
// Normalises the keys, loads them in one batch (10 s for two or more, 6 s for one) and puts each that
// loaded on, until the ped is gone; the items the game didn't load or take into *failed (when given);
// how many went on. Waits.
int putOnInOneBatch(const Entity& ped, std::vector<metaped::ItemKey> keys, std::vector<uint32_t>* failed);
// When the game last ran a one-build dress (util::nowSeconds), 0 before the first.
double lastBuildTime();

// Forgets everything this module learned or was handed since load (each test starts from it).
void resetState();

}  // namespace outfit_dressing
