/*
 * Carries the guard list over a reload as text in two runtime keys: the handles, and the session
 * that gave them. On the way back each piece is parsed, then tested against the world, and the
 * ones that pass get the combat setup and the player's side before they join the list. The session
 * is compared before any handle is looked up. The keys are written again at the end, so refused
 * pieces drop out of them.
 */
#include "peds/bodyguard_recovery.h"

#include <algorithm>

#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "game/entities.h"
#include "game/models.h"
#include "game/natives/player.h"
#include "game/story.h"
#include "peds/ped_catalog.h"

namespace {

// A junk piece is logged no longer than this.
constexpr size_t kShownLength = 40;

// Why the ped a piece names can't be a guard again, null when it can.
const char* refusalFor(const Entity& ped, const Entity& player, bool sameRun) {
    // Handles mean something only in the run of the game that gave them: after a restart the game
    // hands the same words to other peds.
    if (!sameRun) return "from an earlier run of the game";
    // Existence comes first because the tests below ask the game about this ped.
    if (!entities::entityExists(ped)) return "gone";
    if (!entities::isPed(ped)) return "not a ped";
    if (natives::entity::entityIsDead(ped)) return "dead";
    if (entities::sameEntity(ped, player) || natives::ped::pedIsPlayer(ped)) return "the player";
    if (story::pedStoryCharacter(ped) != 0) return "a story character";
    if (bodyguards::isGuard(ped)) return "already a guard";
    return nullptr;
}

}  // namespace

namespace bodyguard_recovery {

std::vector<Piece> parseGuardList(const std::string& value) {
    std::vector<Piece> pieces;
    if (value.empty()) return pieces;
    for (const std::string& text : util::split(value, ',')) {
        Piece piece;
        piece.text = text;
        piece.ped = story::parseRuntimeEntity(text);
        if (!entities::entityIsSet(piece.ped)) {
            // A refused piece stays in the result, so the take-back can log its text.
            piece.refusal = "not two 16-digit words";
        } else if (std::ranges::any_of(pieces, [&](const Piece& p) { return !p.refusal && p.ped == piece.ped; })) {
            // Only accepted pieces count as earlier names: of A,A,A the first stays and the other
            // two are refused.
            piece.ped = Entity{};
            piece.refusal = "named twice";
        }
        pieces.push_back(piece);
    }
    return pieces;
}

std::string guardListText(const std::vector<bodyguards::Guard>& guards) {
    std::string text;
    for (const bodyguards::Guard& guard : guards) {
        if (!text.empty()) text += ",";
        text += story::runtimeEntityText(guard.ped);
    }
    return text;
}

void saveState() {
    bodyguards::requestRefresh();
    const std::string list = guardListText(bodyguards::guards());
    // An empty list clears the session too, and an empty session never counts as the same run.
    story::writeRuntimeTexts({{kKey, list}, {kSessionKey, list.empty() ? std::string() : util::sessionId()}});
}

void takeBackAfterReload() {
    const std::string session = story::readRuntimeText(kSessionKey, "");
    const bool sameRun = !session.empty() && session == util::sessionId();
    const Entity player = natives::player::playerPed();
    const uint32_t side = natives::group::pedRelationshipGroup(player);
    for (const Piece& piece : parseGuardList(story::readRuntimeText(kKey, ""))) {
        const char* refusal = piece.refusal ? piece.refusal : refusalFor(piece.ped, player, sameRun);
        if (refusal) {
            util::log("bodyguards: %s not taken back: %s", piece.text.substr(0, kShownLength).c_str(), refusal);
            continue;
        }
        bodyguards::Guard guard;
        guard.ped = piece.ped;
        guard.name = models::displayName(ped_catalog::modelKeyText(entities::entityModel(piece.ped)));
        // Health, weapons and current tasks are left as they are, unlike in setUpGuard.
        bodyguards::applyCombatSetup(guard.ped);
        bodyguards::putOnSide(guard.ped, side);
        bodyguards::guardList().push_back(guard);
    }
    if (!bodyguards::guards().empty()) {
        util::log("bodyguards: %zu taken back after a reload", bodyguards::guards().size());
        bodyguards::regroup();
    }
    // Runs even when nobody was taken back, which clears stale handles from the file.
    saveState();
}

}  // namespace bodyguard_recovery
