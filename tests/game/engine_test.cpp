/*
 * Runs the engine and natives wrappers against a simulated game and checks both directions: the
 * argument words a wrapper hands to the game, and the answers it makes from what the game holds.
 * One table-driven test covers the first by counting calls per native hash and comparing the
 * pushed words with written-out ones. The later fixture tests set up state through the sim_
 * functions, call a wrapper and compare the result. The simulator and the native cache are shared
 * state, so a test that switches a native off or changes the camera's units switches it back, and
 * entities a test adds are removed at its end.
 */
#include "game/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "game/natives.h"
#include "game/natives/blip.h"
#include "game/natives/camera.h"
#include "game/natives/character.h"
#include "game/natives/clock.h"
#include "game/natives/combat.h"
#include "game/natives/entity.h"
#include "game/natives/fire.h"
#include "game/natives/misc.h"
#include "game/natives/nitrous.h"
#include "game/natives/player.h"
#include "game/natives/streaming.h"
#include "game/natives/vehicle_mods.h"
#include "game/natives/weapon.h"
#include "game_support.h"
#include "sim.h"

namespace {

namespace camera = natives::camera;
namespace character = natives::character;
namespace combat = natives::combat;
namespace en = natives::entity;
namespace streaming = natives::streaming;

using game_support::addPed;
using game_support::addVehicle;
using game_support::GameTest;
using game_support::pushed;
using game_support::vote;

// Named because two tests need it: the table expects it from putPedInVehicleSeat, and the seat
// test switches it off in the simulator to see what the wrapper answers when the move does
// nothing.
constexpr uint64_t kSetPedIntoVehicle = natives::ped::kSetPedIntoVehicle;
// The attach test switches this native off, which makes the simulator answer 0 in place of a new
// blip id.
constexpr uint64_t kAttachBlip = natives::blip::kAttachToEntity;
// Serves both as the expected hash in the blipExists row and as the last entry of kBlipNatives, so
// the two can't drift apart.
constexpr uint64_t kBlipExists = natives::blip::kExists;
constexpr uint64_t kRemoveBlip = natives::blip::kRemove;
// The blip natives blipNativesPresent asks for, in its order.
constexpr uint64_t kBlipNatives[] = {natives::blip::kAddForCoord, kAttachBlip, natives::blip::kSetSprite, kRemoveBlip,
                                     kBlipExists};

// A plain 32-bit argument that only has to arrive unchanged. It differs from kHash so that swapped
// arguments show up, as in giveWeaponCollectionToPed, where both are passed side by side.
constexpr uint32_t kStyle = 0x11223344;
// A model key whose high half matters.
constexpr ModelKey kWideKey = 0x0123456700001001ULL;
// Wider than 32 bits, and its low half equals kHash. A wrapper that cut the key to 32 bits would
// push 0xA1B2C3D4 and fail the comparison in the putPieceOnPed row.
constexpr uint64_t kPieceKey = 0x00000055A1B2C3D4ULL;
// Has its top bit set, so the way it is widened matters: the expected word is 0x00000000A1B2C3D4.
// A wrapper that passed it through a signed 32-bit type would fill the high half with ones and not
// match.
constexpr uint32_t kHash = 0xA1B2C3D4;
// Used to work out the radians expected from a yaw in degrees; float precision is enough for the
// 1e-5 tolerance used there.
constexpr float kPi = 3.14159265f;

uint64_t bits(float value) { return natives::word(value); }
// Gives signed arguments the encoding of natives::word for int32_t. Write negative values through
// it: a bare -1 in a Words list would be widened by C++ itself to 64 one bits, whatever
// natives::word does. Small non-negative values are also written bare in the table.
uint64_t word(int value) { return natives::word(static_cast<int32_t>(value)); }

// The argument words of a call: entities as their two words, everything else one word each.
struct Words {
    // Kept flat and in argument order, because it is compared directly with the vector that pushed
    // returns. The borders between arguments are lost, so only the sequence of words counts.
    std::vector<uint64_t> words;
    // Lets a row be written as a braced argument list: each element becomes a Words of its own
    // through one of the constructors below, and the parts are then joined. Empty braces also land
    // here and give no words, which is what a native without arguments expects.
    Words(std::initializer_list<Words> parts) {
        // Appending in list order keeps the argument order. For {ped, other, word(1)} the two
        // entities add two words each and the number one, so the result has five words.
        for (const Words& part : parts) words.insert(words.end(), part.words.begin(), part.words.end());
    }
    // Left implicit so that an Entity can stand directly in a braced list. The handle's two words
    // go in as w0 then w1; the reverse order would make every expectation with an entity fail.
    Words(const Entity& entity) : words{entity.w0, entity.w1} {}
    // Also implicit, so hashes, keys and small integer literals convert on their own, with 32-bit
    // unsigned values zero-extended. The braces around value make a one-element vector;
    // parentheses would instead make a vector of that many zeros.
    Words(uint64_t value) : words{value} {}
};

// One expected native call: which hash has to be counted, and the exact words that have to be
// pushed for it.
struct Call {
    uint64_t hash;
    Words words;
};

// One row of the wrapper table. A wrapper whose behaviour turns on a flag gets a row per branch,
// as clearPedTasks does: true expects one native and false a different one.
struct WrapperCase {
    // Appears only in failure messages, so it may carry extra words that tell the branches of one
    // wrapper apart.
    const char* wrapper;
    // Makes the call and throws away its result, since this table judges only what reaches the
    // game. The lambdas capture the test's locals by reference, so they must run while that test
    // is still on the stack.
    std::function<void()> run;
    // A wrapper that drives two natives lists both. For example, setPedInvincible(ped, true)
    // expects 1 in one native and 0 in the other. The order of the calls within a row is not
    // checked, since each hash is counted and compared on its own.
    std::vector<Call> calls;  // each native once, with these words
};

// Calls the wrappers one after another and checks, per listed native, that its call count rose by
// exactly one and that the pushed words match. To cover a new wrapper, add a row; the loop at the
// end needs no change.
TEST_F(GameTest, EveryWrapperCallsItsNativesWithItsWords) {
    // Two separate peds are needed because several wrappers take two of them. With the same ped in
    // both places, a wrapper that swapped its arguments would still match.
    const Entity ped = addPed();
    const Entity other = addPed();
    const Entity car = addVehicle();
    // The group and the player's ped are taken straight from the simulator, so the expected words
    // don't depend on the wrappers that the table tests.
    const Entity group = sim_playerGroup();
    const Entity player = sim_playerPed();
    // The three coordinates differ so that a swapped or repeated component changes the expected
    // words.
    const engine::Point3 point{1, 2, 3};
    // A point travels as two words: x in the low half and y in the high half of the first, z alone
    // in the second. With 1.0f as 0x3F800000 and 2.0f as 0x40000000, xy is 0x400000003F800000. The
    // shift binds tighter than the OR, so only y is moved up.
    const uint64_t xy = bits(1) | bits(2) << 32, z = bits(3);
    // A real blip for the rows that take a blip id. The assertion below stops the test if there is
    // none, because blip wrappers make no native call for id 0 and those rows would then fail for
    // the wrong reason.
    const int blip = engine::addBlipForCoord(point, kStyle);
    ASSERT_GT(blip, 0);
    // Holds the same coordinates as point, so xy and z serve for wrappers that take either type.
    // The fourth member must not show up among the pushed words.
    const Vec3 vector{1, 2, 3, 0};
    // Shared by the camera rows. The destroyCamera row comes after the others that use this
    // handle, and a new row that needs the camera has to go before it.
    const int32_t scripted = camera::createCamera(kStyle);
    // The address of this variable is itself one of the words expected in the maxAmmo row. It has
    // to be a local of the test, captured by reference, so that the call and the expectation name
    // the same address.
    int32_t mostAmmo = 0;
    // Zero passes here, while the blip id above has to be greater than zero.
    ASSERT_GE(scripted, 0);
    // Read beforehand so that the setWantedCap row can write back the value the game already has;
    // the row then checks the call without changing the cap.
    const int32_t cap = natives::player::wantedCap();
    // This hash comes from the build table and not from a constant in natives::player.
    // playerWantedLevel takes it as a parameter, so the row passes it in and expects that same
    // hash to be called.
    const uint64_t wantedLevelNative = engine::makeBuild1021().wantedLevelNative;
    // A record handle the game never gave: the record natives answer for it all the same.
    const Entity record{0x5151, 0x5252};
    // Rows run from top to bottom on the same entities, so what one leaves behind is there for the
    // next. Where a hash is written out as a number, the row also pins that number: changing it in
    // the wrapper makes the row fail. Rows that use a named constant follow the header and check
    // only that the wrapper uses that constant with the right words. Expected words include the
    // fixed arguments a wrapper adds by itself, such as the 0 and 70 in closestVehicle, so
    // changing such a default means changing its row.
    const std::vector<WrapperCase> cases = {
        {"playerPed", [] { natives::player::playerPed(); }, {{0x6471F11FF69D8A77ULL, {}}}},
        {"playerVehicle", [] { entities::playerVehicle(); }, {{0xE5D157829F6B52FEULL, {player, word(0)}}}},
        {"entityExists", [&] { entities::entityExists(ped); }, {{0xD1F0E9882BD42914ULL, {ped}}}},
        {"isPed", [&] { entities::isPed(ped); }, {{0xD225B15A307E896EULL, {ped}}}},
        {"entityModel", [&] { entities::entityModel(ped); }, {{0x6DEF2C9A2589560CULL, {ped}}}},
        {"entityPosition", [&] { engine::entityPosition(ped); }, {{0x6C660BB25792A0F9ULL, {ped, word(0)}}}},
        {"entityHeading", [&] { en::entityHeading(ped); }, {{0x91D0AAF83DCF226AULL, {ped}}}},
        {"setEntityPosition",
         [&] { engine::setEntityPosition(ped, point); },
         {{0xF9F5FD94F97BC258ULL, {ped, xy, z, word(0), word(0), word(0), word(0), bits(-1.0f)}}}},
        {"offsetFromEntity",
         [&] { engine::offsetFromEntity(ped, 1, 2, 3); },
         {{0x4F1ED7B7E7660CD7ULL, {ped, xy, z}}}},
        {"releaseModel", [] { entities::releaseModel(0x1001); }, {{0xD742B065B5269106ULL, {0x1001}}}},
        {"entityHealth", [&] { en::entityHealth(car); }, {{0x158C3F087DC97878ULL, {car}}}},
        {"entityMaxHealth", [&] { en::entityMaxHealth(car); }, {{0x92E8F3C3EA28A89FULL, {car, word(0)}}}},
        {"entityIsDead", [&] { natives::entity::entityIsDead(ped); }, {{0x18AFB44582A4E077ULL, {ped}}}},
        {"entityIsInAir", [&] { en::entityIsInAir(car); }, {{0xB68DFF497791C813ULL, {car}}}},
        {"entitySpeed", [&] { en::entitySpeed(car); }, {{0x5ACC207E04945AEFULL, {car}}}},
        {"entityWasDamaged", [&] { en::entityWasDamaged(ped); }, {{0xD2AD278166CB163BULL, {ped}}}},
        {"entityDamagedBy",
         [&] { en::entityDamagedBy(ped, other); },
         {{0xEEBC537984918413ULL, {ped, other, word(1), word(0)}}}},
        {"pedIsPlayer", [&] { natives::ped::pedIsPlayer(ped); }, {{0x73934974EDACB3CBULL, {ped}}}},
        {"pedIsHuman", [&] { natives::ped::pedIsHuman(ped); }, {{0x566D8862467FF9E2ULL, {ped}}}},
        {"pedIsRagdoll", [&] { natives::ped::pedIsRagdoll(ped); }, {{0xA7E3A4AAB81B1688ULL, {ped}}}},
        {"pedIsShooting", [&] { natives::ped::pedIsShooting(ped); }, {{0x32F80E5ECB9E97D7ULL, {ped}}}},
        {"pedIsFleeing", [&] { natives::ped::pedIsFleeing(ped); }, {{0xC7E07B7D44331FF4ULL, {ped}}}},
        {"pedIsAirborne", [&] { natives::ped::pedIsAirborne(ped); }, {{0x0E3B205C046D5EFDULL, {ped}}}},
        {"pedIsDeadOrDying", [&] { natives::ped::pedIsDeadOrDying(ped); }, {{0x7736AFC7CCE82124ULL, {ped, word(1)}}}},
        {"pedInAnyVehicle",
         [&] { engine::pedInAnyVehicle(ped); },
         {{0xE2DA35F466854298ULL, {ped, word(0), word(0), word(0)}}}},
        {"pedVehicle", [&] { natives::ped::pedVehicle(ped); }, {{0xE5D157829F6B52FEULL, {ped, word(0)}}}},
        {"pedInVehicleSeat", [&] { natives::vehicle::pedInVehicleSeat(car, -1); }, {{0x8F49AC9944BF22DDULL, {car, word(-1)}}}},
        {"isVehicleSeatFree", [&] { natives::vehicle::isVehicleSeatFree(car, 2); }, {{0x355B131B1FAD3E4EULL, {car, word(2)}}}},
        {"pedMoveMode", [&] { natives::ped::pedMoveMode(ped); }, {{0x03514C0A2156DBEDULL, {ped}}}},
        {"pedSeesEntity", [&] { natives::ped::pedSeesEntity(ped, other); }, {{0x9EF2F8DE152BD21CULL, {ped, other}}}},
        {"pedInCombatWith", [&] { combat::pedInCombatWith(ped, other); }, {{0x9959D871B7A60E03ULL, {ped, other}}}},
        {"pedCombatTarget", [&] { combat::pedCombatTarget(ped); }, {{0x6BFF5F4A3299015DULL, {ped}}}},
        {"callNativePedPedFloat",
         [&] { natives::ped::callNativePedPedFloat(ped, other, 15.0f); },
         {{0xF5ABA55C28E9B624ULL, {ped, other, bits(15.0f)}}}},
        {"playerIsFreeAiming", [] { engine::playerIsFreeAiming(); }, {{0xB41E31626C906982ULL, {word(0)}}}},
        {"playerIsShooting", [] { engine::playerIsShooting(); }, {{0x32F80E5ECB9E97D7ULL, {player}}}},
        {"pedGroup", [&] { natives::group::pedGroup(ped); }, {{0x4B18598A0E9D1ECCULL, {ped}}}},
        {"pedIsGroupMember",
         [&] { natives::group::pedIsGroupMember(ped, group); },
         {{0xCB98EE6E644FE1C7ULL, {ped, group, word(0)}}}},
        {"setPedAsGroupMember",
         [&] { natives::group::setPedAsGroupMember(ped, group); },
         {{0x9A24CE4A60CB7F01ULL, {ped, group}}}},
        {"callNativePedGroupFlag",
         [&] { natives::group::callNativePedGroupFlag(ped, group, false); },
         {{0x4C0DB9B8D1D0BDBFULL, {ped, group, word(0)}}}},
        {"removePedFromGroup", [&] { natives::group::removePedFromGroup(ped); }, {{0x04EB943D128BFF80ULL, {ped}}}},
        {"pedRelationshipGroup", [&] { natives::group::pedRelationshipGroup(ped); }, {{0x9D26A0FB82422FB7ULL, {ped}}}},
        {"setPedRelationshipGroup",
         [&] { natives::group::setPedRelationshipGroup(ped, kHash); },
         {{0x7D62226D37F58B53ULL, {ped, kHash}}}},
        {"pedHomeGroup", [&] { natives::group::pedHomeGroup(ped); }, {{0xE84E1C71BD022F0FULL, {ped}}}},
        {"setPedHomeGroup", [&] { natives::group::setPedHomeGroup(ped, kHash); }, {{0xAE786617524C0DF9ULL, {ped, kHash}}}},
        {"relationshipBetween",
         [&] { natives::group::relationshipBetween(ped, other); },
         {{0xF1508EDE145A52C5ULL, {ped, other}}}},
        {"callNativePedZeroB", [&] { natives::group::callNativePedZeroB(ped); }, {{0x0E8BD0B87E6522A1ULL, {ped, word(0)}}}},
        {"callNativePedZeroHash",
         [&] { natives::group::callNativePedZeroHash(ped, kHash); },
         {{0x79B61FEAF10E504EULL, {ped, word(0), kHash}}}},
        {"callNativePedPed", [&] { natives::group::callNativePedPed(ped, other); }, {{0xC2735C01B8F8163DULL, {ped, other}}}},
        {"callNativePedPedOne",
         [&] { natives::group::callNativePedPedOne(ped, other); },
         {{0x05CB045DD0DA2651ULL, {ped, other, word(1)}}}},
        {"taskCombatPed",
         [&] { natives::task::taskCombatPed(ped, other); },
         {{0xF8453B7B0E991B7BULL, {ped, other, word(0), word(0), word(0), word(0)}}}},
        {"taskGoToEntityOffset",
         [&] { engine::taskGoToEntityOffset(ped, other, point, 2.5f); },
         {{0xCA847381CFB51BD1ULL,
           {ped, other, xy, z, bits(2.5f), word(-1), bits(0.75f), word(1), word(0), word(0), word(0), word(0)}}}},
        {"taskStandStill", [&] { natives::task::taskStandStill(ped); }, {{0x126CE6A66E641EC1ULL, {ped, word(-1)}}}},
        {"clearPedTasks on foot",
         [&] { engine::clearPedTasks(ped, true); },
         {{0x834CDF67555CB075ULL, {ped, word(0), word(0)}}}},
        {"clearPedTasks in a vehicle",
         [&] { engine::clearPedTasks(ped, false); },
         {{0xE9500D321E10C3EDULL, {ped, word(0), word(0)}}}},
        {"clearPedTasksAndScenario",
         [&] { natives::task::clearPedTasksAndScenario(ped); },
         {{0xE9500D321E10C3EDULL, {ped, word(1), word(0)}}}},
        {"taskStartScenarioInPlace",
         [&] { natives::task::taskStartScenarioInPlace(ped, kHash, true); },
         {{0xEDD6EAB0ADB4ABC9ULL, {ped, kHash, word(-1), word(1), word(0), bits(-1.0f), word(0)}}}},
        {"taskStartScenarioAt",
         [&] { natives::task::taskStartScenarioAt(ped, kHash, Vec3{1, 2, 3, 0}, 1.5f); },
         {{0xCB50C32EB2E09E03ULL,
           {ped, kHash, xy, z, bits(1.5f), word(-1), word(0), word(1), word(0), bits(-1.0f), word(0)}}}},
        {"lockPedTasks",
         [&] { engine::lockPedTasks(ped); },
         {{0x9268240B607556B2ULL, {ped, word(1)}}, {0xF043FD1068E2C789ULL, {ped, word(1)}}}},
        {"callNativePedZeroA", [&] { natives::task::callNativePedZeroA(ped); }, {{0xEF8BAF568B2B1FD7ULL, {ped, word(0)}}}},
        {"callNativePedZeroZero",
         [&] { natives::task::callNativePedZeroZero(ped); },
         {{0xC090DDB8AFB2AB20ULL, {ped, word(0), word(0)}}}},
        {"putPedInVehicleSeat",
         [&] { engine::putPedInVehicleSeat(ped, car, 1); },
         {{kSetPedIntoVehicle, {ped, car, word(1)}}, {0x8F49AC9944BF22DDULL, {car, word(1)}}}},
        {"setEntityHeading",
         [&] { en::setEntityHeading(ped, 45.0f); },
         {{0xBA3B9AE430D463F9ULL, {ped, bits(45.0f)}}}},
        {"setPedMoveRate", [&] { natives::ped::setPedMoveRate(ped, 1.5f); }, {{0x5AF5C62EF7A407F0ULL, {ped, bits(1.5f)}}}},
        {"setPedMaxAndHealth",
         [&] { engine::setPedMaxAndHealth(ped, 300); },
         {{0x7A68274AE9918309ULL, {ped, word(300)}},
          {0x742054EA53D89812ULL, {ped, word(300), word(0), word(0), word(0), word(0)}}}},
        {"setPedInvincible",
         [&] { engine::setPedInvincible(ped, true); },
         {{0x3BD903475A3C78C9ULL, {ped, word(1)}}, {0x46F179E0F2F92ADDULL, {ped, word(0)}}}},
        {"setPedCanRagdoll",
         [&] { engine::setPedCanRagdoll(ped, false); },
         {{0xA95AB1D54ED7C88FULL, {ped, word(0)}}, {0x16F545DA2066C11AULL, {ped, word(0)}}}},
        {"setPedRagdollBlockFlags",
         [&] { engine::setPedRagdollBlockFlags(ped); },
         {{0x988D727BD996A138ULL, {ped, word(17)}}, {0xE4B883B7859ACA96ULL, {ped, word(1)}}}},
        {"markMissionEntity",
         [&] { en::markMissionEntity(ped); },
         {{0xF7D1A79123E63D77ULL, {ped, word(1), word(1)}}}},
        {"clearEntityDamage", [&] { en::clearEntityDamage(ped); }, {{0xB23102F044E65382ULL, {ped}}}},
        {"callNativesPedIntInt",
         [&] { engine::callNativesPedIntInt(ped, 100, 400); },
         {{0xE2B62149851047A3ULL, {ped, word(100)}}, {0x66F8AD239EB25FDDULL, {ped, word(400)}}}},
        {"addBlipForCoord",
         [&] { engine::addBlipForCoord(point, kStyle); },
         {{0x09692FFDAAB262ACULL, {kStyle, xy, z}}}},
        {"addBlipModifier",
         [&] { engine::addBlipModifier(blip, kHash); },
         {{0x40E921D099D2C9B5ULL, {word(blip), kHash}}}},
        {"setBlipCoords", [&] { engine::setBlipCoords(blip, point); }, {{0x1DC2B631B0098B0AULL, {word(blip), xy, z}}}},
        {"setBlipSprite",
         [&] { engine::setBlipSprite(blip, kHash); },
         {{0xF812ADA38B08B2CDULL, {word(blip), kHash, word(0)}}}},
        {"setBlipScale",
         [&] { engine::setBlipScale(blip, 0.5f); },
         {{0x84D05DA82C78BBE9ULL, {word(blip), bits(0.5f)}}}},
        {"blipExists", [&] { engine::blipExists(blip); }, {{kBlipExists, {word(blip)}}}},
        {"cameraPosition", [] { engine::cameraPosition(); }, {{0x13D4BE90ACAD1FDAULL, {}}}},
        {"cameraHeading", [] { engine::cameraHeading(); }, {{0x7A22D9359FD97A42ULL, {word(2)}}}},
        {"clockTime",
         [] {
             // Only targets for the wrapper to write to; this row looks at the two native calls,
             // and the values are checked in ClockAndWaypointReadTheGame.
             int hours, minutes;
             engine::clockTime(&hours, &minutes);
         },
         {{0x3D4E6E6637D30DF7ULL, {}}, {0x47DC2440B1E9DDCEULL, {}}}},
        // The area wrappers engine:: doesn't name.
        {"entityPosition of a living ped",
         [&] { en::entityPosition(ped, true); },
         {{en::kPosition, {ped, word(1)}}}},
        {"moveEntity", [&] { en::moveEntity(ped, vector); }, {{en::kMove, {ped, xy, z, 1, 1, 0, bits(-1.0f)}}}},
        {"setEntityHealth",
         [&] { en::setEntityHealth(ped, 150); },
         {{en::kSetHealth, {ped, word(150), 0, 0, 0, 0}}}},
        {"setEntityCollision off",
         [&] { en::setEntityCollision(ped, false); },
         {{en::kSetCollision, {ped, 0, 0, 0}}}},
        {"setEntityCollision on",
         [&] { en::setEntityCollision(ped, true); },
         {{en::kSetCollision, {ped, 1, 1, 0}}}},
        {"freezeEntity", [&] { en::freezeEntity(ped, true); }, {{en::kFreeze, {ped, 1}}}},
        {"entityIsVisible", [&] { en::entityIsVisible(ped); }, {{en::kIsVisible, {ped}}}},
        {"entityIsAVehicle", [&] { en::entityIsAVehicle(car); }, {{en::kIsAVehicle, {car}}}},
        {"entityPopulationType", [&] { en::entityPopulationType(ped); }, {{en::kPopulationType, {ped}}}},
        {"entityVelocity", [&] { en::entityVelocity(ped); }, {{en::kVelocity, {ped, 0}}}},
        {"setEntityVelocity", [&] { en::setEntityVelocity(ped, vector); }, {{en::kSetVelocity, {ped, xy, z}}}},
        {"entityForwardVector", [&] { en::entityForwardVector(ped); }, {{en::kForwardVector, {ped}}}},
        {"applyForceToEntity in its frame",
         [&] { en::applyForceToEntity(ped, vector, true); },
         {{en::kApplyForce, {ped, 1, xy, z, 0, 0, 0, 1, 1, 1, 0, 1}}}},
        {"applyForceToEntity in the world's",
         [&] { en::applyForceToEntity(ped, vector, false); },
         {{en::kApplyForce, {ped, 1, xy, z, 0, 0, 0, 0, 1, 1, 0, 1}}}},
        {"pedPassesTest",
         [&] { natives::ped::pedPassesTest(natives::ped::kStateTest3, ped); },
         {{natives::ped::kStateTest3, {ped}}}},
        {"setPedRagdollBlockingFlags",
         [&] { natives::ped::setPedRagdollBlockingFlags(ped, 0x3EFFF); },
         {{natives::ped::kSetRagdollBlockingFlags, {ped, 0x3EFFF}}}},
        {"clearPedRagdollBlockingFlags",
         [&] { natives::ped::clearPedRagdollBlockingFlags(ped, 0x3EFFF); },
         {{natives::ped::kClearRagdollBlockingFlags, {ped, 0x3EFFF}}}},
        {"pedVitalCapacity",
         [&] { natives::ped::pedVitalCapacity(ped, 1); },
         {{natives::ped::kVitalCapacity, {ped, 1}}}},
        {"pedVitalValue", [&] { natives::ped::pedVitalValue(ped, 2); }, {{natives::ped::kVitalValue, {ped, 2}}}},
        {"setPedVitalValue",
         [&] { natives::ped::setPedVitalValue(ped, 50.0f, 1); },
         {{natives::ped::kSetVitalValue, {ped, bits(50.0f), 1}}}},
        {"setPedArmourProfile",
         [&] { natives::ped::setPedArmourProfile(ped, kHash); },
         {{natives::ped::kSetArmourProfile, {ped, kHash}}}},
        {"putPieceOnPed",
         [&] { natives::ped::putPieceOnPed(ped, kPieceKey, 7); },
         {{natives::ped::kPutPieceOnPed, {ped, kPieceKey, 7, 1}}}},
        {"setPedCombatSetting0", [&] { combat::setPedCombatSetting0(ped, 2); }, {{combat::kSetSetting0, {ped, 2}}}},
        {"setPedCombatSetting1", [&] { combat::setPedCombatSetting1(ped, 3); }, {{combat::kSetSetting1, {ped, 3}}}},
        {"setPedCombatSetting2", [&] { combat::setPedCombatSetting2(ped, 1); }, {{combat::kSetSetting2, {ped, 1}}}},
        {"setPedCombatSetting3",
         [&] { combat::setPedCombatSetting3(ped, -1); },
         {{combat::kSetSetting3, {ped, word(-1)}}}},
        {"setPedCombatAttribute",
         [&] { combat::setPedCombatAttribute(ped, 46, true); },
         {{combat::kSetAttribute, {ped, 46, 1}}}},
        {"pedCombatAttribute", [&] { combat::pedCombatAttribute(ped, 46); }, {{combat::kGetAttribute, {ped, 46}}}},
        {"setPedCombatFloat",
         [&] { combat::setPedCombatFloat(ped, 3, 2.5f); },
         {{combat::kSetFloat, {ped, 3, bits(2.5f)}}}},
        {"pedCombatFloat", [&] { combat::pedCombatFloat(ped, 3); }, {{combat::kGetFloat, {ped, 3}}}},
        {"closestVehicle",
         [&] { natives::vehicle::closestVehicle(vector, 5.0f); },
         {{natives::vehicle::kClosestVehicle, {xy, z, bits(5.0f), 0, 70}}}},
        {"gameplayCameraRotation", [] { camera::gameplayCameraRotation(); }, {{camera::kGameplayRotation, {2}}}},
        {"gameplayCameraFov", [] { camera::gameplayCameraFov(); }, {{camera::kGameplayFov, {}}}},
        {"gameplayCameraSettled", [] { camera::gameplayCameraSettled(); }, {{camera::kGameplaySettled, {}}}},
        {"renderedCameraFov", [] { camera::renderedCameraFov(); }, {{camera::kRenderedFov, {}}}},
        {"setCameraPosition",
         [&] { camera::setCameraPosition(scripted, vector); },
         {{camera::kSetPosition, {word(scripted), xy, z, 0}}}},
        {"setCameraRotation",
         [&] { camera::setCameraRotation(scripted, vector); },
         {{camera::kSetRotation, {word(scripted), xy, z, 2, 0}}}},
        {"setCameraFov",
         [&] { camera::setCameraFov(scripted, 40.0f); },
         {{camera::kSetFov, {word(scripted), bits(40.0f)}}}},
        {"setCameraActive",
         [&] { camera::setCameraActive(scripted, false); },
         {{camera::kSetActive, {word(scripted), 0}}}},
        {"cameraIsActive", [&] { camera::cameraIsActive(scripted); }, {{camera::kIsActive, {word(scripted)}}}},
        {"renderScriptCams",
         [] { camera::renderScriptCams(false); },
         {{camera::kRenderScriptCams, {0, 0, 0, 1, 0, 0}}}},
        {"destroyCamera", [&] { camera::destroyCamera(scripted); }, {{camera::kDestroy, {word(scripted), 0}}}},
        {"waypointActive", [] { natives::clock::waypointActive(); }, {{natives::clock::kWaypointActive, {}}}},
        {"waypointPosition", [] { natives::clock::waypointPosition(); }, {{natives::clock::kWaypointPosition, {}}}},
        {"requestModelLoad", [] { streaming::requestModelLoad(0x1001); }, {{streaming::kRequestModel, {0x1001, 0}}}},
        {"modelIsLoaded", [] { streaming::modelIsLoaded(kWideKey); }, {{streaming::kModelLoaded, {kWideKey}}}},
        {"modelIsAPed", [] { streaming::modelIsAPed(kWideKey); }, {{streaming::kIsModelAPed, {kWideKey}}}},
        {"modelIsAVehicle",
         [] { streaming::modelIsAVehicle(kWideKey); },
         {{streaming::kIsModelAVehicle, {kWideKey}}}},
        {"modelIsABoat", [] { streaming::modelIsABoat(kWideKey); }, {{streaming::kIsBoatModel, {kWideKey}}}},
        {"modelIsValid", [] { streaming::modelIsValid(kWideKey); }, {{streaming::kIsModelValid, {kWideKey}}}},
        {"giveWeaponCollectionToPed",
         [&] { natives::weapon::giveWeaponCollectionToPed(ped, kHash, kStyle); },
         {{natives::weapon::kGiveWeaponCollectionToPed, {ped, kHash, kStyle}}}},
        {"isPedCarryingWeapon",
         [&] { natives::weapon::isPedCarryingWeapon(ped, kHash); },
         {{natives::weapon::kIsPedCarryingWeapon, {ped, kHash}}}},
        {"pedHasWeapon",
         [&] { natives::weapon::pedHasWeapon(ped, kHash); },
         {{natives::weapon::kPedHasWeapon, {ped, kHash, 0, 0}}}},
        {"inventoryItemCount",
         [] { natives::weapon::inventoryItemCount(kStyle, kHash); },
         {{natives::weapon::kInventoryItemCount, {kStyle, kHash, 0}}}},
        {"isWeaponValid", [] { natives::weapon::isWeaponValid(kHash); }, {{natives::weapon::kIsWeaponValid, {kHash}}}},
        {"weaponGroup", [] { natives::weapon::weaponGroup(kHash); }, {{natives::weapon::kWeaponGroup, {kHash}}}},
        {"setCurrentWeapon",
         [&] { natives::weapon::setCurrentWeapon(ped, kHash); },
         {{natives::weapon::kSetCurrentWeapon, {ped, kHash, 1, 0, 0, 0, 0}}}},
        {"ammoTypeOfWeapon",
         [&] { natives::weapon::ammoTypeOfWeapon(ped, kHash); },
         {{natives::weapon::kAmmoTypeOfWeapon, {ped, kHash}}}},
        {"maxAmmo",
         [&] { natives::weapon::maxAmmo(ped, &mostAmmo, kHash); },
         {{natives::weapon::kMaxAmmo, {ped, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&mostAmmo)), kHash}}}},
        {"setAmmoByType",
         [&] { natives::weapon::setAmmoByType(ped, kStyle, 250); },
         {{natives::weapon::kSetAmmoByType, {ped, kStyle, 250, 0}}}},
        {"setInfiniteAmmoClip",
         [&] { natives::weapon::setInfiniteAmmoClip(ped, true); },
         {{natives::weapon::kInfiniteAmmoClip, {ped, 1}}}},
        {"dropCurrentWeapon",
         [&] { natives::weapon::dropCurrentWeapon(ped); },
         {{natives::weapon::kDropCurrentWeapon, {ped, 1, 0, 0, 0}}}},
        {"fillLoadedAmmo", [&] { natives::weapon::fillLoadedAmmo(ped); }, {{natives::weapon::kFillLoadedAmmo, {ped}}}},
        {"removeAllAmmo", [&] { natives::weapon::removeAllAmmo(ped); }, {{natives::weapon::kRemoveAllAmmo, {ped}}}},
        {"addExplosion",
         [&] { natives::fire::addExplosion(vector, 7, 2.5f, true); },
         {{natives::fire::kAddExplosion, {xy, z, 7, bits(2.5f), 1, 0, bits(1.0f)}}}},
        {"startScriptFire",
         [&] { natives::fire::startScriptFire(vector); },
         {{natives::fire::kStartScriptFire, {xy, z, bits(25.0f), 0, bits(1.0f), 0}}}},
        {"startLineTrace",
         [&] { natives::misc::startLineTrace(vector, vector, ped, 7); },
         {{natives::misc::kStartLineTrace, {xy, z, xy, z, word(-1), ped, 7}}}},
        {"setEntityHealthBy",
         [&] { en::setEntityHealthBy(other, 0, ped); },
         {{en::kSetHealth, {other, 0, ped, 0, 0}}}},
        {"givePlayerControlOfPed",
         [&] { natives::player::givePlayerControlOfPed(0, sim_playerPed(), 0); },
         {{natives::player::kGiveControl, {0, player, 0, 0, 0}}}},
        {"playerCharacter", [] { natives::player::playerCharacter(); }, {{natives::player::kPlayerCharacter, {0}}}},
        {"playerWantedLevel",
         [&] { natives::player::playerWantedLevel(wantedLevelNative, 0); },
         {{wantedLevelNative, {0}}}},
        {"setPedWantedLevel",
         [&] { natives::player::setPedWantedLevel(ped, 3); },
         {{natives::player::kSetWantedLevel, {ped, 3}}}},
        {"clearPedWantedLevel",
         [&] { natives::player::clearPedWantedLevel(ped); },
         {{natives::player::kClearWantedLevel, {ped}}}},
        {"wantedCap", [] { natives::player::wantedCap(); }, {{natives::player::kWantedCap, {}}}},
        {"allowSixthStar",
         [] { natives::player::allowSixthStar(20000); },
         {{natives::player::kAllowSixthStar, {20000}}}},
        {"setWantedCap", [&] { natives::player::setWantedCap(cap); }, {{natives::player::kSetWantedCap, {word(cap)}}}},
        {"setPedNeverWanted",
         [&] { natives::player::setPedNeverWanted(ped, true); },
         {{natives::player::kSetNeverWanted, {ped, 1}}}},
        {"setPoliceIgnorePed",
         [&] { natives::player::setPoliceIgnorePed(ped, true); },
         {{natives::player::kSetPoliceIgnore, {ped, 1}}}},
        {"setEveryoneIgnoresPed",
         [&] { natives::player::setEveryoneIgnoresPed(ped, false); },
         {{natives::player::kSetEveryoneIgnores, {ped, 0}}}},
        {"setPedStamina",
         [&] { natives::player::setPedStamina(ped, 100.0f); },
         {{natives::player::kSetStamina, {ped, bits(100.0f)}}}},
        {"pedFocusIsOn", [&] { natives::player::pedFocusIsOn(ped); }, {{natives::player::kFocusOn, {ped, 0}}}},
        {"pedFocusMeter", [&] { natives::player::pedFocusMeter(ped); }, {{natives::player::kFocusMeter, {ped, 0}}}},
        {"addPedFocus",
         [&] { natives::player::addPedFocus(ped, 100.0f); },
         {{natives::player::kAddFocus, {ped, 0, bits(100.0f), 1, 0}}}},
        {"characterRecord", [] { character::characterRecord(kHash); }, {{character::kRecordOf, {kHash}}}},
        {"recordIsValid", [&] { character::recordIsValid(record); }, {{character::kRecordValid, {record}}}},
        {"recordPed", [&] { character::recordPed(record); }, {{character::kRecordPed, {record}}}},
        {"recordIsDown", [&] { character::recordIsDown(record); }, {{character::kRecordDown, {record}}}},
        {"pedCharacterHandle", [&] { character::pedCharacterHandle(ped); }, {{character::kCharacterHandle, {ped}}}},
        {"characterOfHandle",
         [&] { character::characterOfHandle(record); },
         {{character::kCharacterOfHandle, {record}}}},
        {"characterDefaultModel",
         [] { character::characterDefaultModel(kHash); },
         {{character::kDefaultModel, {kHash}}}},
        {"pedReadyForControl", [&] { character::pedReadyForControl(ped); }, {{character::kReadyForControl, {ped}}}},
        {"pedSettled", [&] { character::pedSettled(ped); }, {{character::kSettled, {ped}}}},
        // Fitting by native, a slot read by native, and nitrous.
        {"fitModItem",
         [&] { natives::vehicle_mods::fitModItem(car, 0x587B20F4); },
         {{natives::vehicle_mods::kFitModItem, {car, 0x587B20F4, 0}}}},
        {"itemInSlot",
         [&] { natives::vehicle_mods::itemInSlot(car, 0xCF237743); },
         {{natives::vehicle_mods::kItemInSlot, {car, 0xCF237743}}}},
        {"hasNitrous", [&] { natives::nitrous::hasNitrous(car); }, {{natives::nitrous::kHasNitrous, {car}}}},
        {"fillNitrous",
         [&] { natives::nitrous::fillNitrous(car, 1.0f); },
         {{natives::nitrous::kFillNitrous, {car, bits(1.0f)}}}},
        {"nitrousFiring", [&] { natives::nitrous::nitrousFiring(car); }, {{natives::nitrous::kNitrousFiring, {car}}}},
        {"setNitrousCapacity",
         [&] { natives::nitrous::setNitrousCapacity(car, 100.0f); },
         {{natives::nitrous::kSetNitrousCapacity, {car, bits(100.0f)}}}},
    };
    // Natives that a wrapper calls beyond those in its row go unnoticed, because only the listed
    // hashes are counted. The checks are EXPECTs, so one failing row doesn't hide the rows after
    // it.
    for (const WrapperCase& c : cases) {
        std::vector<uint64_t> before;
        // The counts have to be taken right before the run, because earlier rows and the setup may
        // have called the same native. The vector keeps the order of c.calls, which lets the loop
        // below pair the two by index.
        for (const Call& call : c.calls) before.push_back(sim_nativeCallsOf(call.hash));
        c.run();
        for (size_t i = 0; i < c.calls.size(); ++i) {
            const Call& call = c.calls[i];
            // Exactly one more call is demanded, so both a missing call and a repeated one fail.
            // This is also why a row can't list the same hash twice: the count would rise by two
            // and neither entry would match.
            EXPECT_EQ(sim_nativeCallsOf(call.hash), before[i] + 1) << c.wrapper << std::hex << " 0x" << call.hash;
            // Comparing whole vectors checks the number of words as well as their values. For
            // pedVehicle that means three words: two for the ped and one zero. Leaving out the
            // trailing zero would fail.
            EXPECT_EQ(pushed(call.hash), call.words.words) << c.wrapper << std::hex << " 0x" << call.hash;
        }
    }
    // The entities can go only after the whole table has run, since rows down to the last one
    // still use them.
    sim_removeEntity(ped);
    sim_removeEntity(other);
    sim_removeEntity(car);
}

// Covers the other direction from the table: state is put into the simulator, or changed through
// one wrapper, and then read through another. The steps build on each other, so the order matters,
// as with the combat target that is set, read and then cleared.
TEST_F(GameTest, ReadsGiveWhatTheGameKeeps) {
    const Entity ped = addPed();
    const Entity target = addPed();
    const Entity car = addVehicle();
    sim_setEntityHealth(car, 640);
    // The body state is read, changed and written back, so fields not touched here keep the values
    // the simulator gave them.
    SimBodyState state{};
    ASSERT_TRUE(sim_bodyState(ped, &state));
    // Assigned, not ORed, so these three flags replace whatever was set before. They drive the
    // checks below: in the air for the two airborne reads, animal for pedIsHuman being false, and
    // damaged for the damage reads.
    state.flags = SIM_IN_AIR | SIM_ANIMAL | SIM_DAMAGED;
    state.speed = 12.5f;
    // Names the one entity that counts as the source of the damage. That gives entityDamagedBy
    // both answers below: true for target and false for the car.
    state.damagedBy = target;
    state.sees = target;
    ASSERT_TRUE(sim_setBodyState(ped, &state));
    EXPECT_EQ(en::entityHealth(car), 640);
    EXPECT_FLOAT_EQ(en::entitySpeed(ped), 12.5f);
    EXPECT_TRUE(en::entityIsInAir(ped));
    EXPECT_TRUE(natives::ped::pedIsAirborne(ped));
    EXPECT_FALSE(natives::ped::pedIsHuman(ped));
    EXPECT_TRUE(en::entityDamagedBy(ped, target));
    EXPECT_FALSE(en::entityDamagedBy(ped, car));
    EXPECT_TRUE(natives::ped::pedSeesEntity(ped, target));
    // Must come after the entityDamagedBy checks, since it wipes the damage they read.
    en::clearEntityDamage(ped);
    EXPECT_FALSE(en::entityWasDamaged(ped));
    // Giving the task is what sets the combat target here. The two reads after it must agree: one
    // returns the target, the other answers yes or no for a given pair.
    natives::task::taskCombatPed(ped, target);
    EXPECT_EQ(combat::pedCombatTarget(ped), target);
    EXPECT_TRUE(combat::pedInCombatWith(ped, target));
    // The true picks the on-foot form of the clear. Afterwards the combat target reads as the null
    // entity, which is how having no target is reported.
    engine::clearPedTasks(ped, true);
    EXPECT_EQ(combat::pedCombatTarget(ped), Entity{});
    natives::group::setPedAsGroupMember(ped, sim_playerGroup());
    EXPECT_EQ(natives::group::pedGroup(ped), sim_playerGroup());
    // Chains three wrappers: the player's ped, the group of that ped, then membership in that
    // group. It holds only if pedGroup gives the player's ped the same group that the simulator
    // reports as the player's.
    EXPECT_TRUE(natives::group::pedIsGroupMember(ped, natives::group::pedGroup(natives::player::playerPed())));
    natives::group::removePedFromGroup(ped);
    EXPECT_FALSE(natives::group::pedIsGroupMember(ped, sim_playerGroup()));
    natives::group::setPedRelationshipGroup(ped, kHash);
    EXPECT_EQ(natives::group::pedRelationshipGroup(ped), kHash);
    EXPECT_TRUE(natives::vehicle::isVehicleSeatFree(car, 0));
    // Seat 0 is checked as free just before this, so the change to occupied can only come from
    // placing target there. Both seat reads must then see it: one as not free, the other by naming
    // the occupant.
    sim_setPedInVehicle(target, car, 0);
    EXPECT_FALSE(natives::vehicle::isVehicleSeatFree(car, 0));
    EXPECT_EQ(natives::vehicle::pedInVehicleSeat(car, 0), target);
    sim_removeEntity(ped);
    sim_removeEntity(target);
    sim_removeEntity(car);
}

// Sends a point through the setter and reads it back. The values are small whole numbers that a
// float holds exactly, so exact comparison is right. The negative y shows that the sign survives
// the packing of x and y into one word.
TEST_F(GameTest, PointsGoInAndComeOutAsThreeFloats) {
    const Entity ped = addPed();
    engine::setEntityPosition(ped, engine::Point3{10, -20, 31});
    const engine::Point3 at = engine::entityPosition(ped);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, -20);
    EXPECT_EQ(at.z, 31);
    float ground = 0;
    // Two results come back here: the return value says that ground was found, and the height
    // arrives through the pointer.
    EXPECT_TRUE(engine::groundZ(at, &ground));
    EXPECT_EQ(ground, game_support::kDefaultGround);
    sim_removeEntity(ped);
}

// The answer comes from asking who sits in the seat after the move, not from the move itself. That
// is why the table expects two natives from this wrapper.
TEST_F(GameTest, PutPedInVehicleSeatAnswersWhetherThatPedNowSitsThere) {
    const Entity ped = addPed();
    const Entity other = addPed();
    const Entity car = addVehicle();
    EXPECT_TRUE(engine::putPedInVehicleSeat(ped, car, 0));
    // With the move switched off the seats stay as they are, so the three checks below depend only
    // on comparing the ped with the seat's occupant. Seat 0 still holds the first ped from the
    // call above.
    sim_setNativeAvailable(kSetPedIntoVehicle, 0);
    EXPECT_FALSE(engine::putPedInVehicleSeat(other, car, 0)) << "somebody else sits there";
    EXPECT_FALSE(engine::putPedInVehicleSeat(other, car, 1)) << "nobody sits there";
    // An empty seat reads as the null entity, which would equal a null ped in a plain comparison.
    // The wrapper has to rule the null ped out, or it would report success for seating nobody.
    EXPECT_FALSE(engine::putPedInVehicleSeat(Entity{}, car, 2)) << "the null ped is nobody";
    // Switched on again before the test ends, so the setting doesn't outlast it.
    sim_setNativeAvailable(kSetPedIntoVehicle, 1);
    sim_removeEntity(ped);
    sim_removeEntity(other);
    sim_removeEntity(car);
}

// Id 0 means no blip. The first half checks that the wrappers turn it away without a native call;
// the second follows one blip through adding, attaching and removing.
TEST_F(GameTest, BlipsAreAddedAttachedAndRemovedWithoutCallsForNone) {
    const Entity ped = addPed();
    // Counts calls to every native, so even an existence check on id 0 would break the comparison
    // below. It is taken after the ped is added, which leaves only the four blip wrappers in
    // between.
    const uint64_t before = sim_nativeCallCount();
    // A variable and not a literal, because attachBlipToEntity and removeBlip may rewrite the id
    // they are given.
    int none = 0;
    EXPECT_FALSE(engine::attachBlipToEntity(none, ped));
    engine::removeBlip(none);
    EXPECT_FALSE(engine::blipExists(none));
    EXPECT_FALSE(engine::addBlipModifier(none, kHash));
    EXPECT_EQ(sim_nativeCallCount(), before);

    int blip = engine::addBlipForCoord(engine::Point3{5, 6, 7}, kStyle);
    // Copied because attaching overwrites blip with the id the game answers, and the old one is
    // needed to show that it changed.
    const int added = blip;
    EXPECT_TRUE(engine::attachBlipToEntity(blip, ped));
    EXPECT_NE(blip, added) << "the game's new id replaces the old";
    SimBlip seen{};
    ASSERT_TRUE(sim_blip(blip, &seen));
    EXPECT_EQ(seen.entity, ped);
    // Style and position come from the addBlipForCoord call, so these checks show that the blip
    // behind the new id carries them over from the first one.
    EXPECT_EQ(seen.style, kStyle);
    EXPECT_EQ(seen.position.z, 7);

    // Removing sets the caller's variable to 0, so the id has to be kept aside to ask the
    // simulator whether that blip is really gone.
    const int attached = blip;
    engine::removeBlip(blip);
    EXPECT_EQ(blip, 0);
    EXPECT_FALSE(sim_blip(attached, &seen));
    sim_removeEntity(ped);
}

// Two ways for the attach native to give no new id, told apart by whether the old blip still
// exists: if it does, the wrapper answers true, and if not, false. In both cases the caller's id
// stays as it was.
TEST_F(GameTest, AttachingKeepsTheOldIdWhenTheGameAnswersNone) {
    const Entity ped = addPed();
    int kept = engine::addBlipForCoord(engine::Point3{}, kStyle);
    // Serves twice: to show that kept was not overwritten, and later as the id of a blip that no
    // longer exists, since removeBlip clears kept.
    const int added = kept;
    sim_setNativeAvailable(kAttachBlip, 0);  // answers 0
    EXPECT_TRUE(engine::attachBlipToEntity(kept, ped)) << "the old blip still exists";
    EXPECT_EQ(kept, added);
    // Has to be back on before the second half, which needs the native's own answer of -1 and not
    // the 0 given while it is off.
    sim_setNativeAvailable(kAttachBlip, 1);
    engine::removeBlip(kept);
    int gone = added;  // the game answers -1 for a blip it doesn't have
    EXPECT_FALSE(engine::attachBlipToEntity(gone, ped));
    EXPECT_EQ(gone, added);
    sim_removeEntity(ped);
}

// The native cache keeps its answers for the life of the load: each case starts from its reset, as
// a fresh load does.
TEST_F(GameTest, BlipNativesPresentNeedsAllFiveAskedInOrder) {
    // The plain case first: with the five natives present the answer is true. It also fills the
    // cache, which is why the loop below starts each round with a reset.
    EXPECT_TRUE(engine::blipNativesPresent());
    // Takes away one native per round. With missing at 2, the answer must be false and entries 3
    // and 4 must not be asked about. In the last round no entries follow, so only the false answer
    // is checked.
    for (size_t missing = 0; missing < std::size(kBlipNatives); ++missing) {
        // Without this the answers cached in the previous round would be used, and the native
        // switched off below would still count as present.
        natives::resetNativesState();
        uint64_t asked[std::size(kBlipNatives)];
        // Recorded before the check runs, so that the comparison afterwards sees only the
        // existence questions asked in this round.
        for (size_t i = 0; i < std::size(kBlipNatives); ++i) asked[i] = sim_nativeExistsAsks(kBlipNatives[i]);
        sim_setNativeAvailable(kBlipNatives[missing], 0);
        EXPECT_FALSE(engine::blipNativesPresent()) << missing;
        // The count of questions for the entries after the missing one must not move, which proves
        // that the check stops at the first native it can't find.
        for (size_t later = missing + 1; later < std::size(kBlipNatives); ++later)
            EXPECT_EQ(sim_nativeExistsAsks(kBlipNatives[later]), asked[later]) << missing;
        // If an earlier native stayed off, the next round would stop there and answer false
        // without reaching its own native, so it would pass without testing anything.
        sim_setNativeAvailable(kBlipNatives[missing], 1);
    }
}

// The game may answer rotations in degrees or in radians, and cameraHeading has to give radians
// either way. The same yaw is used in both halves, so both expect 120 * pi / 180, about 2.0944.
TEST_F(GameTest, CameraHeadingIsRadiansInEitherUnits) {
    Vec3 player;
    // The camera votes are made relative to where the player stands, so that position is read from
    // the simulator first.
    sim_entityPosition(sim_playerPed(), &player);
    // Yaw 120 degrees, the camera's rotation answered in degrees while the units are still undecided.
    vote(player, false, 0);
    // Compared with a tolerance because the conversion rounds: near 2.09 neighbouring floats lie
    // about 2.4e-7 apart, so 1e-5 leaves room for a few dozen steps.
    EXPECT_NEAR(engine::cameraHeading(), 120 * kPi / 180, 1e-5f);
    // Learned radians (the units are learned once per load, and this test started from the reset).
    vote(player, true, 12);
    // From here the simulator answers in radians, to match the units just learned. Converting such
    // an answer again would turn 2.0944 into about 0.0366 and fail the check below.
    sim_setCameraRadians(1);
    // Makes sure the radians were really learned; otherwise the next check would not be exercising
    // the branch it is meant for.
    EXPECT_FALSE(nearby::rotationsInDegrees());
    EXPECT_NEAR(engine::cameraHeading(), 120 * kPi / 180, 1e-5f);
    // Back to degrees, so the units don't carry over into whatever uses the simulator next.
    sim_setCameraRadians(0);
}

// Checks the clock and the waypoint, including the out pointers that may be null and the case
// where nothing is written.
TEST_F(GameTest, ClockAndWaypointReadTheGame) {
    // Hour and minute differ so that a swap would show. The seconds are set too, but clockTime has
    // no output for them.
    sim_setGameTime(13, 45, 10);
    int hours = 0, minutes = 0;
    engine::clockTime(&hours, &minutes);
    EXPECT_EQ(hours, 13);
    EXPECT_EQ(minutes, 45);
    // Passing null for the hours must be accepted. Nothing is compared afterwards; the check is
    // that the call returns.
    engine::clockTime(nullptr, &minutes);

    // The nines are a marker that no waypoint used here has, so a write to out without a waypoint
    // would be noticed.
    engine::Point3 out{9, 9, 9};
    EXPECT_FALSE(engine::waypointPosition(&out));
    EXPECT_EQ(out.x, 9) << "left alone without a waypoint";
    // Passed to the simulator by pointer, where null takes the waypoint away again, as the end of
    // the test does.
    const Vec3 placed{-100, 250, 12, 0};
    sim_setWaypoint(&placed);
    EXPECT_TRUE(engine::waypointPosition(&out));
    EXPECT_EQ(out.x, -100);
    EXPECT_EQ(out.y, 250);
    EXPECT_EQ(out.z, 12);
    // With a null pointer the wrapper still tells whether a waypoint is set, so callers can ask
    // without wanting the position.
    EXPECT_TRUE(engine::waypointPosition(nullptr));
    sim_setWaypoint(nullptr);
    sim_setGameTime(12, 0, 0);
}

// Uses plain TEST without the game fixture, since the names and their count are read without
// setting up any simulator state. The count is checked apart from the list because they come from
// two functions that must agree. Comparing whole vectors also fixes the order, so moving a name to
// another index fails as surely as renaming it.
TEST(EngineLoadouts, FourLabelsInTheGamesOrder) {
    EXPECT_EQ(engine::loadoutCount(), 4);
    EXPECT_EQ(engine::loadoutNames(), (std::vector<std::string>{"Basic", "Gunslinger", "Heavy", "Stealth"}));
}

}  // namespace
