// The gamepad filter stub called through a reading table of the test's own (in front of a stand-in
// for the layer's GetGamepadState), placing and adopting it, and finding GameInputCreate in the sim's
// game image: through its import directory, and by the DLL's name in a data section, where only the
// fixture gameinput.dll's real GameInputCreate is taken and every false match is refused uncalled.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/ririvode.h"
#include "sim.h"
#include "support/fixtures.h"
#include "input/game_input.h"

namespace {

using gameinput::GamepadState;

// The low 14 bits are all set, so a button the filter clears shows as a missing bit, and a filter
// that does nothing leaves 0x3FFF.
constexpr uint32_t kAllButtons = 0x3FFF;
// Each field has its own value, so a stub that swapped two triggers or stick axes would fail the
// comparisons.
const GamepadState kLayerPad{kAllButtons, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};

// Shared by the tests: whoever sets it to false must set it back, or later readings through the
// table fail too.
bool layerAnswers = true;

// On false it leaves *state untouched, so what the caller put there beforehand is still there to
// be checked.
bool layerGamepadState(void*, GamepadState* state) {
    if (!layerAnswers) return false;
    *state = kLayerPad;
    return true;
}

// A reading object whose table the stub is put into, as the layer's readings share one table.
struct Reading {
    // The table pointer is the object's only member and so lies at its start, where a virtual call
    // looks for it.
    void** table;
};

// Starts with null entries and lives for the whole run: once a test has put the stub in, later
// tests call through that same stub.
void* readingTable[gameinput::kReadingEntries] = {};
Reading reading{readingTable};

// Fills the state with values the layer's pad never gives (all bits set, -1 everywhere) before
// calling, so a field nobody wrote can be told from one passed through. It reads the function from
// the table at each call, which takes it through the stub once that is placed.
GamepadState gameSees(bool& answered) {
    GamepadState state{0xFFFF'FFFF, -1, -1, -1, -1, -1, -1};
    const auto call = reinterpret_cast<gameinput::GetGamepadStateFn>(readingTable[gameinput::kGetGamepadState]);
    answered = call(&reading, &state);
    return state;
}

game_input::GamepadFilterRecord* placedRecord() {
    if (!game_input::gamepadFilterAt(readingTable[gameinput::kGetGamepadState])) {
        readingTable[gameinput::kGetGamepadState] = reinterpret_cast<void*>(layerGamepadState);
        EXPECT_TRUE(game_input::placeGamepadFilter(&readingTable[gameinput::kGetGamepadState]));
    }
    return game_input::gamepadFilterAt(readingTable[gameinput::kGetGamepadState]);
}

enum class Deadline { Ahead, Passed, Zero };

// Passed gives the current tick itself, not an earlier one: a deadline equal to now must already
// count as over. Ahead leaves 1000 ms, ample for the one call that follows.
uint64_t deadline(Deadline when) {
    const uint64_t now = GetTickCount64();
    return when == Deadline::Ahead ? now + 1000 : when == Deadline::Passed ? now : 0;
}

struct StubCase {
    const char* name;
    Deadline buttons;
    Deadline triggers;
    float leftFloor;
    float rightFloor;
    bool layerAnswers;
    uint32_t wantButtons;
    float wantLeft;
    float wantRight;
};

// A floor acts as a minimum: with the trigger deadline ahead, a left floor of 1 lifts 0.2 to 1.0,
// while a floor of 0.1 leaves 0.2. Several cases set floors of 1 with a deadline of 0 or one that
// has passed, to show that the deadline decides and not the floor.
TEST(GamepadFilter, HidesADPadAndBAndRaisesTriggersOnlyWhileItsDeadlinesLieAhead) {
    constexpr uint32_t kKept = kAllButtons & game_input::kGamepadButtonMask;
    const StubCase cases[] = {
        {"deadlines 0 pass everything", Deadline::Zero, Deadline::Zero, 1, 1, true, kAllButtons, 0.2f, 0.3f},
        {"buttons hidden", Deadline::Ahead, Deadline::Zero, 1, 1, true, kKept, 0.2f, 0.3f},
        {"buttons after their deadline", Deadline::Passed, Deadline::Zero, 0, 0, true, kAllButtons, 0.2f, 0.3f},
        {"brake raised", Deadline::Zero, Deadline::Ahead, 1, 0, true, kAllButtons, 1.0f, 0.3f},
        {"throttle raised", Deadline::Zero, Deadline::Ahead, 0, 1, true, kAllButtons, 0.2f, 1.0f},
        {"a floor below the trigger", Deadline::Zero, Deadline::Ahead, 0.1f, 0.1f, true, kAllButtons, 0.2f, 0.3f},
        {"triggers after their deadline", Deadline::Zero, Deadline::Passed, 1, 1, true, kAllButtons, 0.2f, 0.3f},
    };
    game_input::GamepadFilterRecord* record = placedRecord();
    ASSERT_NE(record, nullptr);
    // The record keeps the function that was in the entry before; the stub needs it to get the
    // layer's own reading.
    EXPECT_EQ(record->target, reinterpret_cast<void*>(layerGamepadState));
    EXPECT_EQ(record->buttonMask, game_input::kGamepadButtonMask);
    for (const StubCase& c : cases) {
        layerAnswers = c.layerAnswers;
        record->leftTriggerFloor = c.leftFloor;
        record->rightTriggerFloor = c.rightFloor;
        // Deadlines are worked out per case, just before the call, so that time spent on earlier
        // cases can't use them up.
        record->buttonDeadline = deadline(c.buttons);
        record->triggerDeadline = deadline(c.triggers);
        bool answered = false;
        const GamepadState seen = gameSees(answered);
        EXPECT_TRUE(answered) << c.name;
        EXPECT_EQ(seen.buttons, c.wantButtons) << c.name;
        EXPECT_FLOAT_EQ(seen.leftTrigger, c.wantLeft) << c.name;
        EXPECT_FLOAT_EQ(seen.rightTrigger, c.wantRight) << c.name;
        // The sticks must come through unchanged in every case, whichever deadline is ahead.
        EXPECT_FLOAT_EQ(seen.leftThumbstickX, kLayerPad.leftThumbstickX) << c.name;
        EXPECT_FLOAT_EQ(seen.rightThumbstickY, kLayerPad.rightThumbstickY) << c.name;
    }
    // The record outlives this test; zero deadlines make the stub pass everything again for the
    // next one.
    record->buttonDeadline = record->triggerDeadline = 0;
}

TEST(GamepadFilter, AReadingWithoutAStateIsLeftAsTheLayerLeftIt) {
    game_input::GamepadFilterRecord* record = placedRecord();
    ASSERT_NE(record, nullptr);
    // Both filters are armed with the strongest floors, so a stub that ignored the layer's false
    // would visibly change the buttons and triggers.
    record->buttonDeadline = record->triggerDeadline = deadline(Deadline::Ahead);
    record->leftTriggerFloor = record->rightTriggerFloor = 1;
    layerAnswers = false;
    bool answered = true;
    const GamepadState seen = gameSees(answered);
    layerAnswers = true;
    record->buttonDeadline = record->triggerDeadline = 0;
    EXPECT_FALSE(answered);
    // The values gameSees put in are still there: neither the layer nor the stub wrote to the
    // state.
    EXPECT_EQ(seen.buttons, 0xFFFF'FFFFu);
    EXPECT_FLOAT_EQ(seen.leftTrigger, -1);
}

TEST(GamepadFilter, TheKeptPadsRenewTheButtonDeadlineAndUnloadingClearsIt) {
    game_input::GamepadFilterRecord* record = placedRecord();
    ASSERT_NE(record, nullptr);
    // Takes the current tick and sets the deadline of the placed record from it; the very next
    // reading is already masked.
    game_input::keepGameInputButtons(GetTickCount64());
    bool answered = false;
    EXPECT_EQ(gameSees(answered).buttons, kAllButtons & game_input::kGamepadButtonMask);
    // Clearing works at once, without waiting for the deadline to run out: the next reading has
    // all 14 buttons again.
    game_input::clearGameInputDeadlines();
    EXPECT_EQ(record->buttonDeadline, 0u);
    EXPECT_EQ(gameSees(answered).buttons, kAllButtons);
}

// Were the stub taken as a target in its own right, readings would pass through two filters, or
// through one that calls itself without end. So the entry, the number of records and the recorded
// target must all stay as they were.
TEST(GamepadFilter, AStubAlreadyInTheEntryIsAdoptedNotStacked) {
    ASSERT_NE(placedRecord(), nullptr);
    void* stub = readingTable[gameinput::kGetGamepadState];
    const size_t records = game_input::gamepadFilters();
    EXPECT_TRUE(game_input::placeGamepadFilter(&readingTable[gameinput::kGetGamepadState]));
    EXPECT_EQ(readingTable[gameinput::kGetGamepadState], stub);
    EXPECT_EQ(game_input::gamepadFilters(), records);
    EXPECT_EQ(game_input::gamepadFilterAt(stub)->target, reinterpret_cast<void*>(layerGamepadState));
}

// Uses a local entry, not the shared table, so the refusal can't disturb the other tests. A
// refusal must also use up no record.
TEST(GamepadFilter, AnEntryWhoseTargetIsntReadableIsLeftAlone) {
    void* entry = sim_faultingAddress();
    const size_t records = game_input::gamepadFilters();
    EXPECT_FALSE(game_input::placeGamepadFilter(&entry));
    EXPECT_EQ(entry, sim_faultingAddress());
    EXPECT_EQ(game_input::gamepadFilters(), records);
}

// ---- finding GameInputCreate ---------------------------------------------------------------------

struct FakeGameInput {
    HMODULE module = nullptr;
    void* create = nullptr;
    void* trap = nullptr;
    int (*trapCalls)() = nullptr;
};

// Loads the DLL once, on first use, and keeps it for the run. If loading fails every pointer stays
// null, which the tests' first assertion catches.
const FakeGameInput& fake() {
    static const FakeGameInput loaded = [] {
        FakeGameInput f;
        f.module = fixtures::loadGameInput();
        if (!f.module) return f;
        f.create = fixtures::exported<void*>(f.module, "GameInputCreate");
        f.trap = fixtures::exported<void*>(f.module, "fakeTrap");
        f.trapCalls = fixtures::exported<int (*)()>(f.module, "fakeTrapCalls");
        return f;
    }();
    return loaded;
}

// A readable address that holds data and not code, for the search to refuse.
int dataWord = 7;

struct SearchCase {
    const char* name;
    // How the sim's image names the DLL: 1 through the import directory, 2 by name in a data
    // section only, 0 not at all.
    int form;
    // The address put in the import's slot, which the search must return unchanged when it accepts
    // it and must refuse otherwise.
    void* bound;
    bool found;
    const char* detail;
};

TEST(FindGameInputCreate, TakesTheImportOrATrueEntryFoundByNameAndRefusesFalseMatches) {
    const FakeGameInput& f = fake();
    ASSERT_TRUE(f.create && f.trap && f.trapCalls);
    sim_reset();
    auto* image = reinterpret_cast<uint8_t*>(getGameBase());
    // The form 2 cases differ only in the bound address, so each refusal comes from checking that
    // address: the wrong export of the right DLL, a function of another DLL, plain data, an
    // address within the game's own image, and null.
    const SearchCase cases[] = {
        {"the import directory", 1, f.create, true, "import directory rva 0x20000 size 0x28"},
        {"found by name", 2, f.create, true,
         "import directory rva 0x0 size 0x0; 0 descriptors, none named GameInput.dll; found by name: entry at rva "
         "0x20000, IAT rva 0x20160"},
        {"another export", 2, f.trap, false, "; it isn't GameInputCreate"},
        {"another module's function", 2, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                                                                  "GetCurrentProcessId")),
         false, "; it isn't GameInputCreate"},
        {"data", 2, &dataWord, false, "; it isn't GameInputCreate"},
        {"inside the image", 2, image + 0x1000, false, "IAT rva 0x20160"},
        {"not bound", 2, nullptr, false, "IAT rva 0x20160"},
        {"nowhere", 0, f.create, false,
         "import directory rva 0x0 size 0x0; 0 descriptors, none named GameInput.dll; the name GameInput.dll was "
         "not found in the image either"},
    };
    for (const SearchCase& c : cases) {
        ASSERT_EQ(sim_setGameInputImport(c.form, c.bound), 1) << c.name;
        std::string detail;
        void* create = game_input::findGameInputCreate(image, detail);
        EXPECT_EQ(create, c.found ? c.bound : nullptr) << c.name;
        // Looks for a part of the text only, so a case can give just the ending that tells its
        // reason.
        EXPECT_NE(detail.find(c.detail), std::string::npos) << c.name << ": " << detail;
    }
    // The trap was bound as a candidate above; a count of 0 shows that the search judged it
    // without calling it.
    EXPECT_EQ(f.trapCalls(), 0);
    sim_reset();
}

TEST(FindGameInputCreate, OnlyTheExportNamedGameInputCreateCountsAsIt) {
    const FakeGameInput& f = fake();
    ASSERT_TRUE(f.create && f.trap);
    EXPECT_TRUE(game_input::isGameInputCreate(f.create));
    EXPECT_FALSE(game_input::isGameInputCreate(f.trap));
    // One byte into the right function is still refused: the address must be the export's exact
    // start.
    EXPECT_FALSE(game_input::isGameInputCreate(static_cast<uint8_t*>(f.create) + 1));
    EXPECT_FALSE(game_input::isGameInputCreate(&dataWord));
    // An unreadable address, like null below, must give false and not a fault.
    EXPECT_FALSE(game_input::isGameInputCreate(sim_faultingAddress()));
    EXPECT_FALSE(game_input::isGameInputCreate(nullptr));
}

}  // namespace
