// First Person. Sections: state and numbers; game memory; binding; the catch stub and the call;
// the component and the request; switching; rows and settings; the lab.
#include "camera/firstperson.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/ririvode.h"
#include "core/settings_store.h"
#include "game/entities.h"
#include "game/give_back.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/patch.h"
#include "game/slots.h"
#include "game/travel_flags.h"
#include "ui/hotkeys.h"
#include "ui/layers.h"
#include "ui/menu.h"

namespace {

// ---- state and numbers -------------------------------------------------------------------------

// What the module keeps between frames: the UI script's, but for the stub's slot, which a game thread
// writes (read through slotValue).
struct State {
    const engine::BuildTable* table = nullptr;  // null: 1.0.2.1's
    bool settingsRead = false;
    bool on = false;
    bool inVehicles = false;
    image_binding::Binding binding{"first person"};
    std::string armFailure;  // English: why the call couldn't be changed the last time it was tried
    int32_t savedDisplacement = 0;
    uint8_t* stub = nullptr;
    bool armed = false;
    uint64_t component = 0;
    bool applied = false;
    int32_t savedRequest = -1;
    bool restoring = false;
    double restoreUntil = 0;
    double catchStartedAt = 0;
    double nextCatchAt = 0;
    bool warned = false;
};
State state;
[[maybe_unused]] const bool enrolled = image_binding::enrol(state.binding);

constexpr const char* kSettingKey = "first_person_vehicles";
constexpr double kRecheckSeconds = 3;
constexpr double kRetryArmingSeconds = 30;
constexpr double kQuietUpdateSeconds = 5;
constexpr double kRestoreWatchSeconds = 2;

// The stub: keeps the call's first argument in its slot, first word of the page after its code, and
// jumps on through the callee's address that follows the jump.
constexpr uint8_t kStubCode[] = {
    0x48, 0x89, 0x0D, 0xF9, 0x0F, 0x00, 0x00,  // mov [rip + 0xFF9], rcx: the slot, 0x1000 from the stub
    0xFF, 0x25, 0x00, 0x00, 0x00, 0x00,        // jmp [rip]
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // the callee's address
};
constexpr size_t kCalleeOperand = 13;
constexpr size_t kSlotOffset = guard::kPageSize;

const engine::BuildTable& table() { return state.table ? *state.table : engine::build1021(); }
const engine::FirstPersonNumbers& numbers() { return table().firstPerson; }
uint64_t gameAt(uint32_t offset) { return state.binding.base + offset; }

// A text kept in English and translated where it is shown; the call lists it in the translation reference.
constexpr const char* englishText(const char* text) { return text; }

// Why a camera call that isn't the game's own is left to whoever changed it.
const char* callChanged() {
    return englishText("another mod already changed the game's camera call (a first-person plugin?)");
}

// ---- game memory -------------------------------------------------------------------------------

bool readCallDisplacement(int32_t* out) { return memory::readValue(gameAt(numbers().callDisplacement), out); }

bool readField(uint64_t field, int32_t* out) { return memory::readValue(state.component + field, out); }

bool writeField(uint64_t field, int32_t value) {
    return memory::writeU32Guarded(reinterpret_cast<uint32_t*>(state.component + field), static_cast<uint32_t>(value));
}

// The stub's slot, stored by a game thread with one aligned 8-byte store: read whole, never torn.
uint64_t* slot() { return reinterpret_cast<uint64_t*>(state.stub + kSlotOffset); }
uint64_t slotValue() { return state.stub ? std::atomic_ref<uint64_t>(*slot()).load() : 0; }

bool isComponent(uint64_t address) {
    uint64_t classPointer = 0;
    return address > guard::kLowestAddress && memory::readValue(address, &classPointer) &&
           classPointer == gameAt(numbers().componentClass);
}

// ---- binding -----------------------------------------------------------------------------------

bool coversCallSite(const engine::Signature& check) {
    const uint32_t call = numbers().callInstruction;
    return check.offset <= call && call < check.offset + check.length;
}

// The call site's own bytes aren't known here, so it must at least still be what the build has: a
// call rel32 of the game's callee.
bool callSiteShaped() {
    const engine::FirstPersonNumbers& n = numbers();
    uint8_t opcode = 0;
    int32_t displacement = 0;
    return memory::readValue(gameAt(n.callInstruction), &opcode) && opcode == n.callOpcode &&
           readCallDisplacement(&displacement) &&
           gameAt(n.callNext) + static_cast<int64_t>(displacement) == gameAt(n.callee);
}

bool decideBinding(uint64_t base, std::string* reason) {
    if (!image_binding::headerMatches(base, reason, table().image)) return false;
    const engine::FirstPersonNumbers& n = numbers();
    for (size_t i = 0; i < n.checks.count; ++i) {
        const engine::Signature& check = n.checks.list[i];
        const bool callSite = coversCallSite(check);
        if (image_binding::signatureMatches(base, check) && (!callSite || callSiteShaped())) continue;
        if (callSite)
            *reason = callChanged();
        else
            *reason = util::format("the game's code at %08X isn't the expected one", check.offset);
        util::log("firstperson: locked: the bytes at RVA %08X don't match", check.offset);
        return false;
    }
    uint64_t update = 0;
    if (!memory::readValue(gameAt(n.updateSlot), &update) || update != gameAt(n.cameraUpdate)) {
        *reason = englishText("the camera class isn't where it was expected");
        util::log("firstperson: locked: vtable slot 5 is %llX", static_cast<unsigned long long>(update));
        return false;
    }
    if (!readCallDisplacement(&state.savedDisplacement)) {
        *reason = englishText("the game image can't be read");
        return false;
    }
    util::log("firstperson: bound (image %llX)", static_cast<unsigned long long>(base));
    return true;
}

// ---- the catch stub and the call ---------------------------------------------------------------

uint32_t* callDisplacement() { return reinterpret_cast<uint32_t*>(gameAt(numbers().callDisplacement)); }

// The displacement that takes the call to the stub.
int64_t stubDisplacement() {
    return static_cast<int64_t>(reinterpret_cast<uint64_t>(state.stub)) -
           static_cast<int64_t>(gameAt(numbers().callNext));
}

bool placeStub() {
    uint8_t code[sizeof kStubCode];
    std::copy(std::begin(kStubCode), std::end(kStubCode), code);
    const uint64_t callee = gameAt(numbers().callee);
    std::memcpy(code + kCalleeOperand, &callee, sizeof callee);
    state.stub = static_cast<uint8_t*>(patch::makeStubNear(gameAt(numbers().callInstruction), code, sizeof code, 1));
    return state.stub != nullptr;
}

// The binding's own verdict: nothing is written into an image it didn't bind or after a fault.
bool bound() { return image_binding::bind(state.binding, decideBinding); }

// A call whose give-back waits still goes to the stub: armed again, it is ours once more.
bool takeBackWaitingCall() {
    int32_t found = 0;
    uint32_t original = 0;
    if (!readCallDisplacement(&found) || found != static_cast<int32_t>(stubDisplacement()) ||
        !give_back::reclaim(callDisplacement(), &original))
        return false;
    std::atomic_ref<uint64_t>(*slot()).store(0);
    state.armed = true;
    util::log("firstperson: armed (stub %p)", static_cast<void*>(state.stub));
    return true;
}

bool arm() {
    if (state.armed) return true;
    if (!bound()) {
        state.armFailure = state.binding.reason;
        return false;
    }
    if (give_back::isWaiting(callDisplacement())) {
        if (takeBackWaitingCall()) return true;
        state.armFailure = englishText("the game's code can't be changed");
        return false;
    }
    if (!state.stub && !placeStub()) {
        state.armFailure = englishText("no memory near the game for the catch stub");
        return false;
    }
    const int64_t displacement = stubDisplacement();
    if (displacement < INT32_MIN || displacement > INT32_MAX) {
        state.armFailure = englishText("the catch stub is out of reach");
        return false;
    }
    // A call another program hooked since binding is theirs: ours written over it would break it, and
    // putting the game's back later would too.
    int32_t found = 0;
    if (!readCallDisplacement(&found) || found != state.savedDisplacement) {
        state.armFailure = callChanged();
        return false;
    }
    std::atomic_ref<uint64_t>(*slot()).store(0);
    if (!patch::writeCodeWord(callDisplacement(), static_cast<uint32_t>(displacement))) {
        state.armFailure = englishText("the game's code can't be changed");
        return false;
    }
    state.armed = true;
    util::log("firstperson: armed (stub %p)", static_cast<void*>(state.stub));
    return true;
}

// Gives the call back its own displacement, unless another program has changed the call since we did:
// then the site is its, and writing ours over it would break that program. Refused just now, it is
// tried again on later frames, after a fault too.
void restoreCallSite() {
    if (!state.armed) return;
    state.armed = false;
    give_back::Word call = give_back::word("firstperson", "the call site", callDisplacement(),
                                           static_cast<uint32_t>(state.savedDisplacement),
                                           static_cast<uint32_t>(stubDisplacement()));
    call.code = true;
    if (give_back::giveBack(call) == give_back::Result::Given) util::log("firstperson: call site restored");
}

// ---- the component and the request -------------------------------------------------------------

// The component's request as this module wrote it (`written`), to be given back as `original` while
// the component lives.
give_back::Result giveRequestBack(int32_t original, int32_t written) {
    give_back::Word request = give_back::word(
        "firstperson", "the camera request", reinterpret_cast<uint32_t*>(state.component + numbers().fieldRequest),
        static_cast<uint32_t>(original), static_cast<uint32_t>(written));
    request.fingerprint = [component = state.component] { return isComponent(component); };
    request.fingerprintLost = "the camera component is gone";
    return give_back::giveBack(request);
}

// What the request goes back to from first person: the value found before, or 0 when none is known.
int32_t requestBefore() {
    const int32_t firstPerson = numbers().firstPersonMode;
    return state.savedRequest >= 0 && state.savedRequest != firstPerson ? state.savedRequest : 0;
}

void fault(const char* step) {
    image_binding::switchOff(state.binding,
                             englishText("a game memory access failed; First Person is off until you restart"));
    if (state.applied && state.component) giveRequestBack(requestBefore(), numbers().firstPersonMode);
    state.on = false;
    state.applied = false;
    state.component = 0;
    restoreCallSite();
    util::log("firstperson: fault (%s): switched off for the session", step);
    util::notifyOnly("First Person: %s", i18n::translate(state.binding.reason).c_str());
}

void forgetComponent() {
    state.component = 0;
    state.applied = false;
    state.restoring = false;
}

void takeComponent(uint64_t caught) {
    const engine::FirstPersonNumbers& n = numbers();
    if (state.component)
        util::log("firstperson: the game replaced the camera component (%llX -> %llX)",
                  static_cast<unsigned long long>(state.component), static_cast<unsigned long long>(caught));
    state.component = caught;
    state.applied = false;
    state.restoring = false;
    int32_t request = -1;
    if (!readField(n.fieldRequest, &request)) request = -1;
    state.savedRequest = request == n.firstPersonMode ? -1 : request;
    state.warned = false;
    int32_t mode = -1;
    if (!readField(n.fieldMode, &mode)) mode = -1;
    util::log("firstperson: component %llX (mode %d, request %d)", static_cast<unsigned long long>(caught), mode,
              request);
}

uint64_t trackComponent(double now) {
    if (state.component && !isComponent(state.component)) {
        util::log("firstperson: component %llX gone, catching again", static_cast<unsigned long long>(state.component));
        forgetComponent();
    }
    if (state.armed) {
        const uint64_t caught = slotValue();
        if (isComponent(caught)) {
            restoreCallSite();
            state.nextCatchAt = now + kRecheckSeconds;
            if (caught != state.component) takeComponent(caught);
        } else if (!state.component && !state.warned && now - state.catchStartedAt > kQuietUpdateSeconds) {
            state.warned = true;
            util::log("firstperson: the camera update hasn't run for 5 s (pause menu, loading, cutscene?), still "
                      "waiting");
        }
    } else if (!state.component || now >= state.nextCatchAt) {
        if (arm()) {
            state.catchStartedAt = now;
        } else if (state.component) {
            state.nextCatchAt = now + kRetryArmingSeconds;
        } else {
            state.on = false;
            util::log("firstperson: can't catch the camera: %s", state.armFailure.c_str());
            util::notifyOnly("First Person: not available: %s", i18n::translate(state.armFailure).c_str());
        }
    }
    return state.component;
}

// "freecam", "vehicle", or empty while nothing pauses it.
const char* pauseReason() {
    if (freecam::isActive() || game::says(game::slots().ghostObserverOn)) return "freecam";
    if (!state.inVehicles && entities::playerVehicle() != Entity{}) return "vehicle";
    return "";
}

void release(double now) {
    if (!state.applied || !state.component) {
        state.applied = false;
        return;
    }
    state.applied = false;
    const engine::FirstPersonNumbers& n = numbers();
    int32_t request = 0;
    if (!readField(n.fieldRequest, &request)) return fault("read request");
    // Otherwise the game has changed it already.
    if (request != n.firstPersonMode) return;
    const int32_t value = requestBefore();
    const give_back::Result given = giveRequestBack(value, n.firstPersonMode);
    if (given == give_back::Result::Waiting) return fault("restore request");
    if (given == give_back::Result::Left) return;
    state.restoring = value != state.savedRequest;
    state.restoreUntil = now + kRestoreWatchSeconds;
}

// A request given back as 0 gets the unknown earlier value once the view has left first person.
void watchRestore(double now) {
    if (!isComponent(state.component)) {
        state.restoring = false;
        return;
    }
    const engine::FirstPersonNumbers& n = numbers();
    int32_t mode = 0;
    int32_t request = 0;
    if (!readField(n.fieldMode, &mode) || !readField(n.fieldRequest, &request)) return fault("read mode");
    if (mode == n.firstPersonMode && now < state.restoreUntil) return;
    if (request == 0 && giveRequestBack(state.savedRequest, 0) == give_back::Result::Waiting)
        return fault("write request");
    state.restoring = false;
}

void hold() {
    const engine::FirstPersonNumbers& n = numbers();
    state.restoring = false;
    int32_t request = 0;
    if (!readField(n.fieldRequest, &request)) return fault("read request");
    if (request != n.firstPersonMode) {
        if (!state.applied) state.savedRequest = request;
        if (!writeField(n.fieldRequest, n.firstPersonMode)) return fault("write request");
    }
    state.applied = true;
}

void readSettingsOnce() {
    if (state.settingsRead) return;
    state.settingsRead = true;
    util::Settings file;
    file.load(globals::iniPath());
    state.inVehicles = file.getInt(kSettingKey, 0) != 0;
}

}  // namespace

namespace firstperson {

// ---- switching ---------------------------------------------------------------------------------

void tick(double now) {
    readSettingsOnce();
    if (hotkeys::hotkeyPressed(hotkeys::kHotkeyFirstPerson)) set(!state.on);
    if (state.binding.faulted) return;
    if (state.restoring) watchRestore(now);
    if (state.binding.faulted || !state.on || !trackComponent(now)) return;
    if (*pauseReason()) return release(now);
    hold();
}

bool isOn() { return state.on; }

void set(bool on) {
    readSettingsOnce();
    if (on == state.on) return;
    std::string why;
    if (on && !supported(&why)) {
        util::notify("First Person: not available: %s", i18n::translate(why).c_str());
        return;
    }
    state.on = on;
    if (!on) {
        release(util::nowSeconds());
        restoreCallSite();
    }
    util::notify(on ? "First Person on" : "First Person off");
}

void switchOff() {
    release(util::nowSeconds());
    restoreCallSite();
    state.on = false;
}

void shutdown() {
    // Whatever the binding's state: a module switched off by a fault still gives back what it wrote.
    release(0);
    state.restoring = false;
    restoreCallSite();
    state.on = false;
}

bool supported(std::string* reason) {
    const bool yes = image_binding::bind(state.binding, decideBinding);
    if (reason) *reason = state.binding.reason;
    return yes;
}

std::string statusText() {
    if (!supported(nullptr)) return englishText("N/A");
    if (!state.on) return englishText("Off");
    if (!state.component) return englishText("Finding camera...");
    const std::string pause = pauseReason();
    if (pause == "freecam") return englishText("Paused (freecam)");
    if (pause == "vehicle") return englishText("Paused (in vehicle)");
    int32_t mode = 0;
    if (readField(numbers().fieldMode, &mode) && mode == numbers().firstPersonMode) return englishText("First person");
    return englishText("Switching...");
}

// ---- rows and settings -------------------------------------------------------------------------

menu::Menu& addRows(menu::Menu& page) {
    readSettingsOnce();
    std::string why;
    const bool usable = supported(&why);
    std::string description;
    if (!usable) {
        description = util::format("Not available: %s.", i18n::translate(why).c_str());
    } else {
        description = i18n::translate(
            "The game's own first-person view, which GTA VI has but doesn't offer: your character's eyes, with the "
            "game's own head hiding and aiming. Off goes back to the view you had. Pauses in the freecam and Ghost "
            "Observer, and in vehicles unless First Person In Vehicles is on. Hotkey: see Settings > Hotkeys. Game "
            "build 1.0.2.1 only.");
        const uint8_t layer = layers::layerKind();
        if (layer == layers::kLayerLarp)
            description += " " + i18n::translate("larp has its own first person (F7, and its F10 menu); use one of the "
                                                 "two: while larp's is on, this one can't turn it off.");
        else if (layer == layers::kLayerVodka)
            description += " " + i18n::translate("Vodka has its own first person (F7, and its F10 menu); use one of "
                                                 "the two: while Vodka's is on, this one can't turn it off.");
    }
    // The row flips the switch itself; set decides, so the switch goes back first.
    page.addToggle("First Person", &state.on, description, [] {
        const bool wanted = state.on;
        state.on = !wanted;
        set(wanted);
    });
    if (!usable) page.markUnavailable();
    page.addToggle("First Person In Vehicles", &state.inVehicles,
                   "Keep first person while you drive or ride. Off: vehicles use the normal camera and first person "
                   "comes back when you get out.",
                   saveSettings);
    if (!usable) page.markUnavailable();
    page.addInfo("First Person View",
                 "What the camera is doing: Off, First person, Paused (freecam or vehicle), or Finding camera for a "
                 "moment right after you switch it on.",
                 [] { return i18n::translate(statusText()); });
    if (!usable) page.markUnavailable();
    return page;
}

void saveSettings() {
    util::Settings file;
    file.load(globals::iniPath());
    file.setInt(kSettingKey, state.inVehicles ? 1 : 0);
    file.save(globals::iniPath(), QUORVANE_SETTINGS_FIRST_LINE);
}

// ---- the lab -----------------------------------------------------------------------------------

void labDump(const std::string& argument) {
    std::string why;
    const bool usable = supported(&why);
    util::log("lab: fp: supported %d%s%s, on %d, patched %d, component %llX, applied %d, saved %d, restoring %d, in "
              "vehicles %d",
              usable ? 1 : 0, usable ? "" : " (", usable ? "" : (why + ")").c_str(), state.on ? 1 : 0,
              state.armed || (state.stub && give_back::isWaiting(callDisplacement())) ? 1 : 0,
              static_cast<unsigned long long>(state.component), state.applied ? 1 : 0,
              state.savedRequest, state.restoring ? 1 : 0, state.inVehicles ? 1 : 0);
    if (argument == "on") {
        set(true);
    } else if (argument == "off") {
        set(false);
    } else if (argument == "catch") {
        if (!state.component && arm()) state.catchStartedAt = util::nowSeconds();
        util::log("lab: fp catch: armed %d, slot %llX", state.armed ? 1 : 0,
                  static_cast<unsigned long long>(slotValue()));
    }
    if (!state.component) return;
    const engine::FirstPersonNumbers& n = numbers();
    int32_t fields[8] = {};
    const uint64_t offsets[8] = {n.fieldMode,     n.fieldPrevious,  n.fieldUnnamedA0, n.fieldOverride,
                                 n.fieldRequest,  n.fieldUnnamedAC, n.fieldUnnamedB0, n.fieldUnnamedB4};
    bool read = true;
    for (int i = 0; i < 8 && read; ++i) read = readField(offsets[i], &fields[i]);
    if (read)
        util::log("lab: fp fields: mode %d, previous %d, +A0 %d, override %d, request %d, +AC %d, +B0 %d, +B4 %d",
                  fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]);
    uint8_t flags[64] = {};
    if (n.flagsLength > sizeof flags || !memory::readGuarded(state.component + n.fieldFlags, flags, n.flagsLength))
        return;
    std::string text;
    for (uint64_t i = 0; i < n.flagsLength; ++i) text += util::formatPlain("%02X ", flags[i]);
    util::log("lab: fp flags +D0..+E7: %s", text.c_str());
}

void bindTo(const engine::BuildTable& table) { state.table = &table; }

void resetState() { state = State{}; }

}  // namespace firstperson
