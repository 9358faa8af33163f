#pragma once
// One piece on any ped, live: an NPC, a spawned ped, the player as another model, Jason or Lucia
// when their wardrobe can't take a piece. The key of the piece for the ped's body, loading its
// files, clearing what it displaces, putting it on, watching the ped's components settle, taking off
// what it replaced, the ped's dress record, one log line and the message; and the loader, the wait
// for a change and the key normalisation the rest of the dressing engine shares.
//
// Owns nothing: its lasting effects are on the ped and in its dress record.
// Uses MetaPed (keys, loader, components, pieces, removal), the catalog, the dress rules, the dress
// records and worn pieces of this folder, the story wardrobe's names, the job queue, the menu's page
// refresh, the clock, the log and notifications.
// Runs on the worker script inside a job (putPieceOn, loadPieces and waitForChange wait);
// isPedAlive, extraPieceKey, normaliseKey and queuePutPieceOnPed on either script.
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "game/metaped.h"

namespace one_piece {

// How long loading waits: one piece, and a batch of two or more.
constexpr double kOnePieceTimeout = 6.0;
constexpr double kBatchTimeout = 10.0;

// The entity exists and isn't dead.
bool isPedAlive(const Entity& ped);
// One flag per key, 1 when its files loaded: polled every 100 ms, requested again at most once a
// second, a refused key given up; ends when none is open, at the timeout or when the ped is gone.
// *requestCount (when given) counts the request passes. Waits.
std::vector<uint8_t> loadPieces(const std::vector<metaped::ItemKey>& keys, double timeoutSeconds, const Entity& ped,
                                int* requestCount);
// Samples the ped's components every 200 ms (at most 15) until a change from before has held for two
// samples: true when a change was seen; *after the last sample. Waits.
bool waitForChange(const Entity& ped, const std::vector<metaped::Component>& before,
                   std::vector<metaped::Component>* after);
// A key from the extra-piece table (of that pack when not 0) for the ped's body; false without a row.
bool extraPieceKey(const Entity& ped, uint32_t item, uint32_t pack, metaped::ItemKey* out);
// The key's second word with bits 16 to 19 set and 20 to 23 cleared, as every key is loaded and put on.
uint32_t normaliseKey(uint32_t second);
// Puts the piece on the ped: true when it is on (also when nothing changed on screen); false with the
// reason logged and, unless quiet, shown. pack 0 lets the game choose the key. Waits.
bool putPieceOn(Entity ped, std::string pedName, uint32_t item, std::string label, bool quiet, uint32_t pack);
// Queues the job "Dressing <name>" that puts the catalog piece on the ped; nothing when it isn't alive.
// The ped's Stay Undressed is left as it is: whether a piece ends it is its caller's choice.
void queuePutPieceOnPed(const Entity& ped, uint32_t item);

}  // namespace one_piece
