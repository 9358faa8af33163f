// First Person against the stand-in image, product code linked in: the binding's cases that lock it
// (no image, another build, the camera call changed or of another shape, code that isn't the build's,
// the camera class moved), each with its reason and log line, and bytes compared exactly where a table
// has them; a call hooked after the binding never armed over, and with the component known tried
// again 30 s later; the freecam and Ghost Observer pausing it; the lab's line and its catch, which
// arms nothing unbound or after a fault; the call and the request that the game refused to take back
// given back on a later frame, after a fault too. Tables with known bytes or moved offsets are the
// tests' own and never ship.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "builds/build_table.h"
#include "camera/firstperson.h"
#include "core/ririvode.h"
#include "game/give_back.h"
#include "game/slots.h"
#include "sim.h"
#include "support/session.h"

namespace {

constexpr uint32_t kStamp = 0x6AF783D4;
constexpr uint32_t kSize = 0x0B06D000;
constexpr uint32_t kCallInstruction = 0x4224457;
constexpr uint32_t kCallDisplacement = 0x4224458;
constexpr uint32_t kCallee = 0xAA00F0;
constexpr uint32_t kCallPage = kCallDisplacement & ~0xFFFu;
constexpr uint32_t kRequest = 0xA8;

struct FirstPerson : ::testing::Test {
    void SetUp() override {
        sim_reset();
        sim_redirectModule(GetModuleHandleW(nullptr));
        firstperson::resetState();
        give_back::resetState();
    }
    void TearDown() override {
        game::slots().freecamActive = {};
        game::slots().ghostObserverOn = {};
        sim_setCameraComponentReadOnly(0);
        sim_setCameraUpdates(1);
        firstperson::resetState();
        give_back::resetState();
    }
};

bool logged(const std::string& line) {
    for (const std::string& text : session::logLines())
        if (text.find(line) != std::string::npos) return true;
    return false;
}

void writeCode(uint32_t offset, const void* bytes, int length) {
    ASSERT_EQ(sim_writeCameraCode(offset, static_cast<const uint8_t*>(bytes), length), 1);
}

// The call at the site pointed at another program's hook.
void hookCallElsewhere() {
    const uint64_t site = getGameBase() + kCallInstruction + 5;
    const auto displacement = static_cast<int32_t>(static_cast<int64_t>(sim_otherCameraHook()) -
                                                   static_cast<int64_t>(site));
    ASSERT_NE(sim_otherCameraHook(), 0u);
    writeCode(kCallDisplacement, &displacement, sizeof displacement);
}

// A table of the tests' own: 1.0.2.1's with the callee's check holding the bytes given.
engine::BuildTable withCalleeBytes(const std::vector<unsigned char>& bytes, std::vector<engine::Signature>* checks) {
    engine::BuildTable table = engine::makeBuild1021();
    const engine::Signatures& shipped = table.firstPerson.checks;
    checks->assign(shipped.list, shipped.list + shipped.count);
    for (engine::Signature& check : *checks)
        if (check.offset == kCallee) check = engine::Signature{kCallee, bytes.data(), bytes.size()};
    table.firstPerson.checks = engine::Signatures{checks->data(), checks->size()};
    return table;
}

// Bound to the table, First Person is locked with the reason and the log line.
void expectLocked(const engine::BuildTable& table, const char* reason, const char* logLine) {
    firstperson::bindTo(table);
    std::string why;
    EXPECT_FALSE(firstperson::supported(&why));
    EXPECT_EQ(why, reason);
    EXPECT_TRUE(logged(logLine));
}

std::vector<unsigned char> calleeBytes(size_t length) {
    std::vector<unsigned char> bytes(length);
    std::memcpy(bytes.data(), reinterpret_cast<const void*>(getGameBase() + kCallee), length);
    return bytes;
}

TEST_F(FirstPerson, TheShippedTableMarksTheBuildsCodeBytesUnknown) {
    const engine::FirstPersonNumbers& n = engine::build1021().firstPerson;
    ASSERT_EQ(n.checks.count, 3u);
    const uint32_t offsets[] = {0x4224454, 0xAA00F0, 0xAA0131};
    const size_t lengths[] = {11, 22, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(n.checks.list[i].offset, offsets[i]);
        EXPECT_EQ(n.checks.list[i].length, lengths[i]);
        EXPECT_TRUE(n.checks.list[i].bytesUnknown) << "the build's own bytes are not invented";
    }
}

TEST_F(FirstPerson, EachCaseLocksWithItsReason) {
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* reason;  // empty: bound
        const char* logLine;
    };
    const Case cases[] = {
        {"the stand-in 1.0.2.1", [] {}, "", "firstperson: bound (image "},
        {"no image", [] { sim_dropGameImage(); }, "the game image can't be read", nullptr},
        {"another time stamp", [] { sim_setGameImage(0x6AF783D5, kSize); },
         "needs game build 1.0.2.1 (this one is 6AF783D5)", nullptr},
        {"another size of image", [] { sim_setGameImage(kStamp, kSize + 0x1000); },
         "needs game build 1.0.2.1 (this one is 6AF783D4)", nullptr},
        {"a jump where the call was",
         [] {
             const unsigned char jump = 0xE9;
             writeCode(kCallInstruction, &jump, 1);
         },
         "another mod already changed the game's camera call (a first-person plugin?)",
         "firstperson: locked: the bytes at RVA 04224454 don't match"},
        {"the call to another program's hook", hookCallElsewhere,
         "another mod already changed the game's camera call (a first-person plugin?)",
         "firstperson: locked: the bytes at RVA 04224454 don't match"},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change();
        std::string reason = "unset";
        EXPECT_EQ(firstperson::supported(&reason), !*c.reason) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(logged(c.logLine)) << c.name;
        }
        // The verdict stays: the image put right again doesn't change it.
        sim_setGameImage(kStamp, kSize);
        EXPECT_EQ(firstperson::supported(nullptr), !*c.reason) << c.name;
    }
}

TEST_F(FirstPerson, KnownBytesAreComparedExactly) {
    std::vector<engine::Signature> checks;
    const std::vector<unsigned char> own = calleeBytes(22);
    const engine::BuildTable matching = withCalleeBytes(own, &checks);
    firstperson::bindTo(matching);
    EXPECT_TRUE(firstperson::supported(nullptr));

    firstperson::resetState();
    std::vector<unsigned char> changed = own;
    changed[21] ^= 1;
    std::vector<engine::Signature> otherChecks;
    const engine::BuildTable differing = withCalleeBytes(changed, &otherChecks);
    expectLocked(differing, "the game's code at 00AA00F0 isn't the expected one",
                 "firstperson: locked: the bytes at RVA 00AA00F0 don't match");
}

TEST_F(FirstPerson, TheCameraClassMustHoldTheUpdateInSlotFive) {
    engine::BuildTable moved = engine::makeBuild1021();
    moved.firstPerson.updateSlot += 8;  // slot 6: empty in the stand-in
    expectLocked(moved, "the camera class isn't where it was expected", "firstperson: locked: vtable slot 5 is 0");
}

// Turning it on and off leaves the call site's bytes exactly as they were.
TEST_F(FirstPerson, OnAndOffLeaveTheCallSiteAsItWas) {
    const auto* site = reinterpret_cast<const unsigned char*>(getGameBase() + 0x4224454);
    const std::vector<unsigned char> before(site, site + 11);
    firstperson::set(true);
    firstperson::tick(1.0);
    EXPECT_NE(sim_cameraCallDisplacement(), sim_cameraGameDisplacement()) << "armed";
    firstperson::set(false);
    EXPECT_EQ(std::vector<unsigned char>(site, site + 11), before);
}

// A call that another program hooked after the binding is never written over: First Person can't catch
// the camera then, and says why.
TEST_F(FirstPerson, ACallHookedAfterTheBindingIsNotArmedOver) {
    ASSERT_TRUE(firstperson::supported(nullptr));
    hookCallElsewhere();
    const int32_t theirs = sim_cameraCallDisplacement();
    firstperson::set(true);
    firstperson::tick(1.0);
    EXPECT_FALSE(firstperson::isOn());
    EXPECT_EQ(sim_cameraCallDisplacement(), theirs);
    EXPECT_TRUE(logged("firstperson: can't catch the camera: another mod already changed the game's camera call "
                       "(a first-person plugin?)"));
}

int armings() {
    int count = 0;
    for (const std::string& text : session::logLines()) count += text.find("firstperson: armed (stub ") != std::string::npos;
    return count;
}

// With the component known, an arming that fails (the call hooked meanwhile) leaves First Person on and
// holding, and is tried again 30 s later, not at the next 3 s check.
TEST_F(FirstPerson, WithTheComponentKnownAFailedArmingIsTriedAgainThirtySecondsLater) {
    constexpr uint32_t kRequest = 0xA8;
    firstperson::set(true);
    firstperson::tick(1.0);  // armed
    sim_runFrames(1);
    firstperson::tick(1.1);  // caught, the call put back, held
    ASSERT_EQ(sim_cameraField(kRequest), 2);
    ASSERT_EQ(armings(), 1);
    hookCallElsewhere();
    const int32_t theirs = sim_cameraCallDisplacement();
    firstperson::tick(4.2);  // the 3 s check can't arm
    EXPECT_TRUE(firstperson::isOn());
    EXPECT_EQ(sim_cameraCallDisplacement(), theirs);
    sim_setCameraField(kRequest, 1);
    firstperson::tick(4.3);
    EXPECT_EQ(sim_cameraField(kRequest), 2) << "still held";

    const int32_t games = sim_cameraGameDisplacement();
    writeCode(kCallDisplacement, &games, sizeof games);
    firstperson::tick(10.0);
    firstperson::tick(34.1);
    EXPECT_EQ(armings(), 1) << "not before 30 s";
    firstperson::tick(34.3);
    EXPECT_EQ(armings(), 2);
}

TEST_F(FirstPerson, TheLabLineSaysTheStateAndTheReason) {
    firstperson::labDump("");
    EXPECT_TRUE(logged("lab: fp: supported 1, on 0, patched 0, component 0, applied 0, saved -1, restoring 0, in "
                       "vehicles 0"));
    firstperson::resetState();
    sim_setGameImage(0x6AF783D5, kSize);
    firstperson::labDump("on");
    EXPECT_TRUE(logged("lab: fp: supported 0 (needs game build 1.0.2.1 (this one is 6AF783D5)), on 0, patched 0"));
    EXPECT_FALSE(firstperson::isOn());
}

// The freecam and Ghost Observer pause it: the request given back while either runs, held again after.
TEST_F(FirstPerson, TheFreecamAndGhostObserverPauseIt) {
    constexpr uint32_t kRequest = 0xA8;
    firstperson::set(true);
    firstperson::tick(1.0);  // armed
    sim_runFrames(1);        // the game's update runs into the stub
    firstperson::tick(1.1);  // caught and held
    ASSERT_EQ(sim_cameraField(kRequest), 2);
    std::function<bool()>* const pausers[] = {&game::slots().freecamActive, &game::slots().ghostObserverOn};
    for (std::function<bool()>* pauser : pausers) {
        *pauser = [] { return true; };
        firstperson::tick(1.2);
        EXPECT_EQ(sim_cameraField(kRequest), 0);
        EXPECT_EQ(firstperson::statusText(), "Paused (freecam)");
        *pauser = {};
        firstperson::tick(1.3);
        EXPECT_EQ(sim_cameraField(kRequest), 2);
    }
    firstperson::set(false);
    EXPECT_EQ(sim_cameraField(kRequest), 0);
}

bool callIsTheGames() { return sim_cameraCallDisplacement() == sim_cameraGameDisplacement(); }

// On, with the component caught and its request held at first person; the call is the game's again.
void holdFirstPerson() {
    firstperson::set(true);
    firstperson::tick(1.0);  // armed
    sim_runFrames(1);        // the game's update runs into the stub
    firstperson::tick(1.1);  // caught and held
    ASSERT_EQ(sim_cameraField(kRequest), 2);
    ASSERT_TRUE(callIsTheGames());
}

// A write of 2 that faults while held: the game changed the request and the component takes no store.
void faultWhileHeld() {
    sim_setCameraField(kRequest, 1);
    sim_setCameraComponentReadOnly(1);
    firstperson::tick(4.3);
    ASSERT_TRUE(logged("firstperson: fault (write request): switched off for the session"));
}

// The call put back while its page can't be read is given back on the first frame it can again, when
// First Person was switched off and when a fault switched it off for the session alike.
TEST_F(FirstPerson, ACallTheGameRefusedToTakeBackIsGivenBackOnALaterFrame) {
    const struct Case {
        const char* name;
        std::function<void()> putBack;
    } cases[] = {
        {"switched off", [] { firstperson::set(false); }},
        {"a fault", faultWhileHeld},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        holdFirstPerson();
        sim_setCameraUpdates(0);
        firstperson::tick(4.2);  // the 3 s check arms again; no update runs into the stub
        ASSERT_FALSE(callIsTheGames());
        MEMORY_BASIC_INFORMATION info;
        ASSERT_NE(VirtualQuery(reinterpret_cast<const void*>(getGameBase() + kCallPage), &info, sizeof info), 0u);
        ASSERT_EQ(sim_setGamePageProtection(kCallPage, PAGE_NOACCESS), 1);
        c.putBack();
        give_back::retry();
        ASSERT_EQ(sim_setGamePageProtection(kCallPage, info.Protect), 1);
        EXPECT_FALSE(callIsTheGames()) << "refused while the page couldn't be read";
        give_back::retry();
        EXPECT_TRUE(callIsTheGames());
        EXPECT_EQ(session::logCount("firstperson: giving back the call site was refused (its page can't be read)"), 1);
        EXPECT_EQ(session::logCount("firstperson: the call site given back after 3 tries"), 1);
        TearDown();
    }
}

// Switched on again while the call's give-back still waits, First Person takes the call as it finds it,
// still on the stub, and catches the camera through it.
TEST_F(FirstPerson, OnAgainWhileTheCallsGiveBackWaitsItTakesTheCallBack) {
    holdFirstPerson();
    sim_setCameraUpdates(0);
    firstperson::tick(4.2);  // armed again
    MEMORY_BASIC_INFORMATION info;
    ASSERT_NE(VirtualQuery(reinterpret_cast<const void*>(getGameBase() + kCallPage), &info, sizeof info), 0u);
    ASSERT_EQ(sim_setGamePageProtection(kCallPage, PAGE_NOACCESS), 1);
    firstperson::set(false);
    ASSERT_EQ(sim_setGamePageProtection(kCallPage, info.Protect), 1);
    ASSERT_FALSE(callIsTheGames());
    firstperson::set(true);
    firstperson::tick(5.0);
    EXPECT_TRUE(firstperson::isOn());
    EXPECT_EQ(armings(), 3);
    sim_setCameraUpdates(1);
    sim_runFrames(1);
    firstperson::tick(5.1);  // caught: the call is the game's again
    EXPECT_TRUE(callIsTheGames());
    give_back::retry();
    EXPECT_TRUE(callIsTheGames());
    EXPECT_EQ(sim_cameraField(kRequest), 2);
}

// A request the component takes no store for when it is given back is a fault, and is given back once
// the component takes stores again.
TEST_F(FirstPerson, ARequestTheComponentRefusedIsGivenBackOnALaterFrame) {
    holdFirstPerson();
    sim_setCameraComponentReadOnly(1);
    firstperson::set(false);
    EXPECT_TRUE(logged("firstperson: fault (restore request): switched off for the session"));
    give_back::retry();
    EXPECT_EQ(sim_cameraField(kRequest), 2);
    sim_setCameraComponentReadOnly(0);
    give_back::retry();
    EXPECT_EQ(sim_cameraField(kRequest), 0);
    EXPECT_EQ(session::logCount("firstperson: the camera request given back after 3 tries"), 1);
}

// The lab's catch arms the call only where the binding holds: never on another build's image, and
// never after a fault.
TEST_F(FirstPerson, TheLabsCatchArmsNothingUnboundOrAfterAFault) {
    const struct Case {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"another build", [] { sim_setGameImage(0x6AF783D5, kSize); }},
        {"after a fault",
         [] {
             holdFirstPerson();
             faultWhileHeld();
         }},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        c.before();
        sim_setCameraUpdates(0);
        firstperson::labDump("catch");
        EXPECT_TRUE(callIsTheGames());
        EXPECT_TRUE(logged("lab: fp catch: armed 0, slot "));
        TearDown();
    }
}

}  // namespace
