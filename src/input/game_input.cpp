// The game's GameInput. Sections: the gamepad stub; finding GameInputCreate; connecting and hooking
// the readings' tables; asking the game's pad; keyboard driving.
#include "input/game_input.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "core/guard.h"
#include "core/log.h"
#include "core/pe_image.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/memory.h"
#include "input/emulated_pad.h"
#include "input/keep_input.h"
#include "input/key_filters.h"
#include "input/pads.h"

namespace {

// GetGamepadState (reading, state) -> bool: the real call; when it answered true into a state, the
// buttons are ANDed with the record's mask while the button deadline lies ahead, and each trigger is
// at least its floor while the trigger deadline lies ahead. The record's address sits in rsi; the
// deadlines are compared unsigned (now < deadline), so a deadline of 0 passes every call through.
constexpr uint8_t kGamepadCode[] = {
    /* 00 */ 0x53,  // push rbx
    /* 01 */ 0x56,  // push rsi
    /* 02 */ 0x48, 0x83, 0xEC, 0x28,  // sub rsp,0x28
    /* 06 */ 0x48, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // mov rsi, <the record>
    /* 10 */ 0x48, 0x89, 0xD3,  // mov rbx,rdx
    /* 13 */ 0xFF, 0x16,  // call qword [rsi]
    /* 15 */ 0x89, 0x44, 0x24, 0x20,  // mov dword [rsp+0x20],eax
    /* 19 */ 0x84, 0xC0,  // test al,al
    /* 1B */ 0x74, 0x37,  // je +0x54
    /* 1D */ 0x48, 0x85, 0xDB,  // test rbx,rbx
    /* 20 */ 0x74, 0x32,  // je +0x54
    /* 22 */ 0xFF, 0x56, 0x10,  // call qword [rsi+0x10]
    /* 25 */ 0x48, 0x3B, 0x46, 0x08,  // cmp rax,qword [rsi+0x8]
    /* 29 */ 0x73, 0x05,  // jae +0x30
    /* 2B */ 0x8B, 0x4E, 0x18,  // mov ecx,dword [rsi+0x18]
    /* 2E */ 0x21, 0x0B,  // and dword [rbx],ecx
    /* 30 */ 0x48, 0x3B, 0x46, 0x20,  // cmp rax,qword [rsi+0x20]
    /* 34 */ 0x73, 0x1E,  // jae +0x54
    /* 36 */ 0xF3, 0x0F, 0x10, 0x43, 0x04,  // movss xmm0,dword [rbx+0x4]
    /* 3B */ 0xF3, 0x0F, 0x5F, 0x46, 0x28,  // maxss xmm0,dword [rsi+0x28]
    /* 40 */ 0xF3, 0x0F, 0x11, 0x43, 0x04,  // movss dword [rbx+0x4],xmm0
    /* 45 */ 0xF3, 0x0F, 0x10, 0x43, 0x08,  // movss xmm0,dword [rbx+0x8]
    /* 4A */ 0xF3, 0x0F, 0x5F, 0x46, 0x2C,  // maxss xmm0,dword [rsi+0x2c]
    /* 4F */ 0xF3, 0x0F, 0x11, 0x43, 0x08,  // movss dword [rbx+0x8],xmm0
    /* 54 */ 0x8B, 0x44, 0x24, 0x20,  // mov eax,dword [rsp+0x20]
    /* 58 */ 0x48, 0x83, 0xC4, 0x28,  // add rsp,0x28
    /* 5C */ 0x5E,  // pop rsi
    /* 5D */ 0x5B,  // pop rbx
    /* 5E */ 0xC3,  // ret
};
static_assert(offsetof(game_input::GamepadFilterRecord, buttonDeadline) == 0x08 &&
              offsetof(game_input::GamepadFilterRecord, tickCount64) == 0x10 &&
              offsetof(game_input::GamepadFilterRecord, buttonMask) == 0x18 &&
              offsetof(game_input::GamepadFilterRecord, tag) == 0x1C &&
              offsetof(game_input::GamepadFilterRecord, triggerDeadline) == 0x20 &&
              offsetof(game_input::GamepadFilterRecord, leftTriggerFloor) == 0x28 &&
              offsetof(game_input::GamepadFilterRecord, rightTriggerFloor) == 0x2C,
              "the gamepad stub reads its record at these offsets");

const patch::StubTemplate kGamepadStub = {kGamepadCode, sizeof kGamepadCode, 0x06 + 2};

constexpr uint64_t kStepEveryMs = 3000;
constexpr uint64_t kButtonHoldMs = 400;  // the buttons stay hidden this long after the last kept frame
constexpr uint64_t kTriggerHoldMs = 250;
constexpr uint64_t kDriverCheckMs = 250;
constexpr uint64_t kPadCheckMs = 100;
constexpr float kTriggerPressed = 0.5f;
constexpr float kTriggerRaised = 1.0f;
constexpr size_t kDetailLength = 255;
constexpr int kCheckKeys = 8;
constexpr char kImportName[] = "GameInput.dll";
constexpr char kCreateName[] = "GameInputCreate";
constexpr WORD kCreateOrdinal = 1;

// The connection: the game's IGameInput (never released) and the filters placed in its reading
// tables, whose stubs game threads call through; resetGameInputState leaves these.
void* gameInput = nullptr;
bool keyboardTablesDone = false;
bool gamepadTablesDone = false;
int keyboardTables = 0;
std::vector<game_input::GamepadFilterRecord*> gamepadRecords;
bool triggersRaised = false;  // in the records above

enum class Said : uint8_t { Nothing, NotMapped, Mapped };

// The step's timing and verdicts, and keyboard driving: the UI script's alone.
struct State {
    std::string detailText;
    bool givenUp = false;
    bool stepRan = false;
    bool questionsHandedDown = false;
    uint64_t nextStep = 0;

    // Keyboard driving.
    bool drivingGivenUp = false;
    bool driverChecked = false;
    uint64_t driverCheckedAt = 0;
    bool isDriver = false;
    bool padChecked = false;
    uint64_t padCheckedAt = 0;
    bool throttleNeeded = false;
    bool brakeNeeded = false;
    Said said = Said::Nothing;
};
State state;

bool equalNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// ---- finding GameInputCreate -----------------------------------------------------------------------

// The import descriptors' own answer: the address bound to GameInputCreate (ordinal 1 or by name, or
// the first entry of a descriptor without names), null when no descriptor names gameinput.dll.
void* fromImportDirectory(const uint8_t* image, int& descriptors) {
    void* create = nullptr;
    // A table that can't be read ends the search like the list's end: the data sections are next.
    pe_image::forEachImport(
        image,
        [&create](const pe_image::ImportSlot& slot) {
            if (!equalNoCase(slot.dll, kImportName)) return true;
            const bool unnamed = !slot.name && slot.ordinal == 0;
            if (!unnamed && slot.ordinal != kCreateOrdinal && !(slot.name && std::strcmp(slot.name, kCreateName) == 0))
                return true;
            create = slot.target;
            return false;
        },
        &descriptors);
    return create;
}

// An import descriptor found by the DLL's name in a readable, not executable section. The first
// entry of its address table is the answer when it is bound outside the image and is
// GameInputCreate; a false match is never taken, and the search goes on past it.
void* fromDataSections(const pe_image::Headers& headers, std::string& detail) {
    const uint64_t base = reinterpret_cast<uint64_t>(headers.base);
    const DWORD imageSize = pe_image::sizeOfImage(headers);
    bool nameSeen = false;
    pe_image::Section section;
    for (unsigned s = 0; pe_image::section(headers, s, &section); ++s) {
        const DWORD traits = section.characteristics;
        if (!(traits & IMAGE_SCN_MEM_READ) || (traits & IMAGE_SCN_MEM_EXECUTE)) continue;
        bool named = false;
        const std::vector<pe_image::NamedDescriptor> found =
            pe_image::descriptorsNaming(headers, section.virtualAddress, section.virtualSize, kImportName, &named);
        nameSeen = nameSeen || named;
        for (const pe_image::NamedDescriptor& descriptor : found) {
            detail += util::formatPlain("; found by name: entry at rva 0x%X, IAT rva 0x%X",
                                        static_cast<unsigned>(descriptor.rva),
                                        static_cast<unsigned>(descriptor.firstThunk));
            if (!descriptor.firstRead) continue;
            const uint64_t target = reinterpret_cast<uint64_t>(descriptor.first);
            if (target == 0 || (target >= base && target < base + imageSize) || static_cast<int64_t>(target) < 0)
                continue;
            if (!game_input::isGameInputCreate(descriptor.first)) {
                detail += "; it isn't GameInputCreate";
                continue;
            }
            return descriptor.first;
        }
    }
    if (!nameSeen) detail += "; the name GameInput.dll was not found in the image either";
    return nullptr;
}

// ---- connecting and hooking the readings' tables ---------------------------------------------------

void giveUp(const char* reason) {
    state.givenUp = true;
    util::log("pads: the game's GameInput couldn't be reached (%s; %s): the d-pad of a pad the layer reads from HID "
              "may also move the game while the menu is open, and a pad the layer doesn't read isn't emulated",
              reason, state.detailText.empty() ? "no detail" : state.detailText.c_str());
}

// True once the object exists; false to try again later (no game image yet) or after giving up.
bool connect() {
    const auto* image = reinterpret_cast<const uint8_t*>(getGameBase());
    if (!image) return false;
    void* create = nullptr;
    HRESULT result = E_FAIL;
    void* object = nullptr;
    bool found = false;
    const bool ran = guard::run([&] {
        create = game_input::findGameInputCreate(image, state.detailText);
        if (state.detailText.size() > kDetailLength) state.detailText.resize(kDetailLength);
        found = create != nullptr;
        if (found) result = reinterpret_cast<gameinput::CreateFn>(create)(&object);
    });
    if (!ran) {
        giveUp("a fault");
        return false;
    }
    if (!found) {
        giveUp("no gameinput.dll import");
        return false;
    }
    if (FAILED(result) || !object) {
        giveUp("GameInputCreate failed");
        return false;
    }
    gameInput = object;
    return true;
}

void* currentReading(uint32_t kind) {
    void* reading = nullptr;
    const auto getReading =
        reinterpret_cast<gameinput::GetCurrentReadingFn>(*gameinput::entryOf(gameInput, gameinput::kGetCurrentReading));
    if (FAILED(getReading(gameInput, kind, nullptr, &reading))) return nullptr;
    return reading;
}

void release(void* object) {
    reinterpret_cast<gameinput::ReleaseFn>(*gameinput::entryOf(object, gameinput::kRelease))(object);
}

void hookKeyboardTable(void* reading) {
    void** countEntry = gameinput::entryOf(reading, gameinput::kGetKeyCount);
    void** stateEntry = gameinput::entryOf(reading, gameinput::kGetKeyState);
    if (!guard::isReadableRange(countEntry, sizeof(void*)) || !guard::isReadableRange(stateEntry, sizeof(void*)))
        return;
    void* realKeyState = *stateEntry;
    if (const key_filters::KeyFilterRecord* ours = key_filters::keyFilterAt(realKeyState)) realKeyState = ours->target;
    key_filters::KeyMaskBlock*& block = keep_input::keyMaskBlock();
    const bool state = key_filters::placeKeyFilter(stateEntry, key_filters::kKeyStubReadingKeys, nullptr, block) != key_filters::Placed::Refused;
    const bool count =
        key_filters::placeKeyFilter(countEntry, key_filters::kKeyStubReadingKeyCount, realKeyState, block) != key_filters::Placed::Refused;
    if (state && count) ++keyboardTables;
}

// 1 once a reading of the kind was there (its table hooked or refused), 0 without one yet, -1 on a fault.
int hookReadingTables(uint32_t kind) {
    int answer = 0;
    const bool ran = guard::run([&] {
        void* reading = currentReading(kind);
        if (!reading) return;
        if (kind == gameinput::kKindKeyboard)
            hookKeyboardTable(reading);
        else
            game_input::placeGamepadFilter(gameinput::entryOf(reading, gameinput::kGetGamepadState));
        release(reading);
        answer = 1;
    });
    return ran ? answer : -1;
}

void hookKeyboardTables() {
    const int hooked = hookReadingTables(gameinput::kKindKeyboard);
    if (hooked == 0) return;
    keyboardTablesDone = true;
    if (hooked < 0)
        util::log("keyboard: a fault while filtering the game's GameInput keyboard: left alone");
    else if (keyboardTables > 0)
        util::log("keyboard: the game's own keyboard input (GameInput) leaves out the keys Quorvane keeps from it");
}

void hookGamepadTables() {
    const int hooked = hookReadingTables(gameinput::kKindGamepad);
    if (hooked == 0) return;
    gamepadTablesDone = true;
    const pads::Settings& chosen = pads::settings();
    if (hooked < 0)
        util::log("pads: a fault while filtering the game's GameInput: left alone");
    else if (!gamepadRecords.empty())
        util::log("pads: the game's own pad input (GameInput): %zu reading table(s) hooked%s%s", gamepadRecords.size(),
                  chosen.gameFilter ? "; keeps the d-pad, A and B from the game while the menu is open, for every "
                                      "pad and every way the layer reads it"
                                    : "",
                  chosen.keyboardDriving ? "; W and S as the throttle and brake in the driver's seat when the layer "
                                           "leaves them out"
                                         : "");
}

// ---- keyboard driving --------------------------------------------------------------------------------

void lowerTriggers() {
    if (!triggersRaised) return;
    for (game_input::GamepadFilterRecord* record : gamepadRecords) {
        record->triggerDeadline = 0;
        record->leftTriggerFloor = 0;
        record->rightTriggerFloor = 0;
    }
    triggersRaised = false;
}

void raiseTriggers(bool brake, bool throttle, uint64_t now) {
    for (game_input::GamepadFilterRecord* record : gamepadRecords) {
        // The floors first, then the deadline that lets the stub use them.
        record->leftTriggerFloor = brake ? kTriggerRaised : 0;
        record->rightTriggerFloor = throttle ? kTriggerRaised : 0;
        record->triggerDeadline = now + kTriggerHoldMs;
    }
    triggersRaised = true;
}

// The pad check: what the layer hands the game for the held keys. False when driving stops here.
bool checkGamePad(bool w, bool s) {
    gameinput::GamepadState pad{};
    const int answer = game_input::askGamePad(pad);
    if (answer < 0) {
        state.drivingGivenUp = true;
        lowerTriggers();
        util::log("keyboard: a fault asking the layer for its pad: W and S aren't added as the throttle and brake");
        return false;
    }
    if (answer == 0) {
        state.throttleNeeded = state.brakeNeeded = false;
        lowerTriggers();
        return false;
    }
    state.throttleNeeded = w && pad.rightTrigger < kTriggerPressed;
    state.brakeNeeded = s && pad.leftTrigger < kTriggerPressed;
    if ((state.throttleNeeded || state.brakeNeeded) && state.said != Said::NotMapped) {
        state.said = Said::NotMapped;
        util::log("keyboard: in the driver's seat the layer doesn't make %s the %s (its pad: LT %.2f, RT %.2f, left "
                  "stick Y %.2f): Quorvane adds it while the key is held (settings.ini keyboard_driving=0 turns this "
                  "off)",
                  w ? "W" : "S", w ? "throttle" : "brake", pad.leftTrigger, pad.rightTrigger, pad.leftThumbstickY);
    } else if (!state.throttleNeeded && !state.brakeNeeded && state.said == Said::Nothing) {
        state.said = Said::Mapped;
        util::log("keyboard: in the driver's seat the layer makes W and S the throttle and brake itself: nothing added");
    }
    return true;
}

}  // namespace

namespace game_input {

// ---- the gamepad stub --------------------------------------------------------------------------------


GamepadFilterRecord* gamepadFilterAt(const void* target) {
    return static_cast<GamepadFilterRecord*>(const_cast<void*>(patch::stubRecordAt(
        target, kGamepadStub, kGamepadFilterRecordTag, sizeof(GamepadFilterRecord), offsetof(GamepadFilterRecord, tag))));
}

bool placeGamepadFilter(void** entry) {
    if (!guard::isReadableRange(entry, sizeof *entry)) return false;
    void* target = *entry;
    GamepadFilterRecord* record = gamepadFilterAt(target);
    if (!record) {
        if (!patch::isReadableTarget(target)) return false;
        void* tickCount64 = patch::tickCount64Address();
        if (!tickCount64) return false;
        record = static_cast<GamepadFilterRecord*>(patch::allocateShared(sizeof(GamepadFilterRecord)));
        if (!record) return false;
        *record = GamepadFilterRecord{target, 0, tickCount64, kGamepadButtonMask, kGamepadFilterRecordTag, 0, 0, 0};
        if (!patch::placeStub(entry, kGamepadStub, record)) return false;
    }
    for (GamepadFilterRecord* known : gamepadRecords)
        if (known == record) return true;
    gamepadRecords.push_back(record);
    return true;
}

size_t gamepadFilters() { return gamepadRecords.size(); }

// ---- finding GameInputCreate -------------------------------------------------------------------------

void* findGameInputCreate(const uint8_t* image, std::string& detail) {
    detail.clear();
    pe_image::Headers headers;
    if (!pe_image::readHeaders(image, &headers)) return nullptr;
    const pe_image::Extent imports = pe_image::importDirectory(headers);
    detail = util::formatPlain("import directory rva 0x%X size 0x%X", static_cast<unsigned>(imports.rva),
                               static_cast<unsigned>(imports.size));
    int descriptors = 0;
    if (void* create = fromImportDirectory(image, descriptors)) return create;
    detail += util::formatPlain("; %d descriptors, none named GameInput.dll", descriptors);
    return fromDataSections(headers, detail);
}

bool isGameInputCreate(const void* target) {
    MEMORY_BASIC_INFORMATION region{};
    if (!target || VirtualQuery(target, &region, sizeof region) == 0) return false;
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (region.State != MEM_COMMIT || region.Type != MEM_IMAGE || !(region.Protect & kExecutable) ||
        (region.Protect & PAGE_GUARD))
        return false;
    const auto* module = static_cast<const uint8_t*>(region.AllocationBase);
    pe_image::Headers headers;
    if (!pe_image::readHeaders(module, &headers)) return false;
    const uint64_t rva = reinterpret_cast<uint64_t>(target) - reinterpret_cast<uint64_t>(module);
    if (rva >= pe_image::sizeOfImage(headers)) return false;
    pe_image::Section section;
    if (!pe_image::sectionHolding(headers, rva, &section) || !(section.characteristics & IMAGE_SCN_MEM_EXECUTE))
        return false;
    // The module's export of that name must be this very entry.
    uint32_t exported = 0;
    return pe_image::exportRva(module, kCreateName, &exported) && exported == rva;
}

// ---- connecting and hooking --------------------------------------------------------------------------

void gameInputStep() {
    if (!state.questionsHandedDown) {
        state.questionsHandedDown = true;
        // The emulated pad asks the game's GameInput whether the game saw a pad's presses.
        emulated_pad::setGameInputQuestions(emulated_pad::GameInputQuestions{gameInputConnected, gameInputGivenUp, gameInFront,
                                                 [](uint32_t& buttons) {
                                                     gameinput::GamepadState state{};
                                                     const int answer = askGamePad(state);
                                                     buttons = state.buttons;
                                                     return answer;
                                                 }});
    }
    if (state.givenUp) return;
    const pads::Settings& chosen = pads::settings();
    if (!pads::menuReadsPads() && !chosen.menuKeysOnly && !chosen.keyboardDriving) return;
    const uint64_t now = GetTickCount64();
    if (state.stepRan && now < state.nextStep) return;
    state.stepRan = true;
    state.nextStep = now + kStepEveryMs;
    if (!gameInput && !connect()) return;
    if (!keyboardTablesDone && chosen.menuKeysOnly) hookKeyboardTables();
    if (!gamepadTablesDone && ((chosen.gameFilter && pads::menuReadsPads()) || chosen.keyboardDriving)) hookGamepadTables();
}

bool gameInputConnected() { return gameInput != nullptr; }

bool gameInputGivenUp() { return state.givenUp; }

void resetGameInputState() { state = State{}; }

int gameInputKeyboardTables() { return keyboardTables; }

void keepGameInputButtons(uint64_t now) {
    if (!pads::settings().gameFilter) return;
    for (GamepadFilterRecord* record : gamepadRecords) record->buttonDeadline = now + kButtonHoldMs;
}

void clearGameInputDeadlines() {
    for (GamepadFilterRecord* record : gamepadRecords) {
        record->buttonDeadline = 0;
        record->triggerDeadline = 0;
    }
    triggersRaised = false;
}

// ---- asking the game's pad ---------------------------------------------------------------------------

int askGamePad(gameinput::GamepadState& state) {
    state = gameinput::GamepadState{};
    if (!gameInput) return 0;
    int answer = 0;
    const bool ran = guard::run([&] {
        void* reading = currentReading(gameinput::kKindGamepad);
        if (!reading) return;
        void* real = *gameinput::entryOf(reading, gameinput::kGetGamepadState);
        // Past our stub to what the layer hands over.
        if (const GamepadFilterRecord* ours = gamepadFilterAt(real)) real = ours->target;
        const bool got = reinterpret_cast<gameinput::GetGamepadStateFn>(real)(reading, &state);
        release(reading);
        if (!got) state = gameinput::GamepadState{};
        answer = got ? 1 : 0;
    });
    return ran ? answer : -1;
}

std::string gameKeyboardText() {
    void* reading = gameInput ? currentReading(gameinput::kKindKeyboard) : nullptr;
    if (!reading) return "no keyboard reading";
    gameinput::KeyState keys[256];
    const uint32_t count = reinterpret_cast<gameinput::GetKeyStateFn>(
        *gameinput::entryOf(reading, gameinput::kGetKeyState))(reading, 256, keys);
    release(reading);
    if (count == 0) return "no keys";
    std::string text;
    for (uint32_t i = 0; i < count && i < kCheckKeys; ++i) {
        const uint8_t vk = keys[i].virtualKey;
        if (!text.empty()) text += ' ';
        text += vk >= 'A' && vk <= 'Z' ? std::string(1, static_cast<char>(vk)) : util::formatPlain("0x%02X", vk);
    }
    return text;
}

std::string gamePadText() {
    void* reading = gameInput ? currentReading(gameinput::kKindGamepad) : nullptr;
    if (!reading) return "no pad reading";
    gameinput::GamepadState pad{};
    const bool got = reinterpret_cast<gameinput::GetGamepadStateFn>(
        *gameinput::entryOf(reading, gameinput::kGetGamepadState))(reading, &pad);
    release(reading);
    if (!got) return "no pad reading";
    return util::formatPlain("buttons 0x%04X, LT %.2f, RT %.2f, left stick %.2f %.2f", pad.buttons, pad.leftTrigger,
                             pad.rightTrigger, pad.leftThumbstickX, pad.leftThumbstickY);
}

// ---- keyboard driving --------------------------------------------------------------------------------

bool gameInFront() {
    HWND window = GetForegroundWindow();
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    return window && process == GetCurrentProcessId();
}

void keyboardDriving(bool w, bool s, uint64_t now) {
    if (!w && !s) {
        lowerTriggers();
        state.driverChecked = state.padChecked = false;
        return;
    }
    if (!state.driverChecked || now - state.driverCheckedAt >= kDriverCheckMs) {
        state.driverChecked = true;
        state.driverCheckedAt = now;
        state.isDriver = entities::playerIsDriver();
    }
    if (!state.isDriver) {
        lowerTriggers();
        return;
    }
    if (!state.padChecked || now - state.padCheckedAt >= kPadCheckMs) {
        state.padChecked = true;
        state.padCheckedAt = now;
        if (!checkGamePad(w, s)) return;
    }
    const bool brake = s && state.brakeNeeded;
    const bool throttle = w && state.throttleNeeded;
    if (brake || throttle)
        raiseTriggers(brake, throttle, now);
    else
        lowerTriggers();
}

void keyboardDrivingStep() {
    if (!pads::settings().keyboardDriving || state.drivingGivenUp || gamepadRecords.empty() || !gameInput) return;
    bool w = false;
    bool s = false;
    if (!keep_input::keptWholeKeyboardLastFrame() && gameInFront()) {
        w = (GetAsyncKeyState('W') & 0x8000) != 0;
        s = (GetAsyncKeyState('S') & 0x8000) != 0;
    }
    keyboardDriving(w, s, GetTickCount64());
}

}  // namespace game_input
