#include "game/script_tasks.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "builds/build_table.h"
#include "core/clock.h"
#include "core/guard.h"
#include "core/log.h"
#include "core/text.h"
#include "core/ririvode.h"
#include "game/entities.h"
#include "game/image_binding.h"
#include "game/memory.h"
#include "game/natives/ped.h"
#include "game/natives/vehicle.h"
#include "game/natives/weapon.h"
#include "game/story.h"

namespace {

// The thread environment block's thread-local-storage pointer: the thread's static TLS array.
constexpr uint64_t kTebTlsPointer = 0x58;
constexpr int kTlsSlotsProbed = 128;
constexpr int kAssumedTlsSlot = 16;
// The task path binds to 1.0.2.1 alone (the identity test), so its numbers are that build's.
const engine::ScriptTaskNumbers& taskNumbers() { return engine::build1021().scriptTasks; }
// Our own bounds on the walk of the script program's tables: past them a table is taken for garbage.
constexpr uint32_t kMostTables = 64;
constexpr uint32_t kMostTypeEntries = 200000;
constexpr uint32_t kTypeBlock = 1024;

constexpr int kCreateLooks = 300;
constexpr int kGiveItemFrames = 90;
constexpr int kGiveItemFramesLogged = 2;
// With this many given-up tasks watched a creation is refused before it starts a task: every task
// started is watched to its end, so nothing it makes late stays in the world.
constexpr size_t kMostLateTasks = 32;
// state.ini's list of the creation tasks held, under this run of the game's id: the copy after a hot
// reload takes them over, so that each is released and what it makes is deleted.
constexpr char kHeldKey[] = "creation_tasks_held";

using image_binding::kSwitchedOff;

using ScriptProgramFn = uint64_t (*)(uint64_t scriptThread);
using HoldFn = void (*)(uint32_t* handleArea, uint64_t task);
using ReleaseFn = void (*)(uint32_t* handleArea, uint64_t unused);

// The zeroed 32-byte area the hold routine writes the task's handle into.
struct HandleArea {
    uint32_t words[8] = {};
};

struct LateTask {
    uint64_t task = 0;
    HandleArea hold;  // its first word 0 when the task could not be held
    const char* what = "";
    // An unheld task's record can be freed and handed to another script's task, so what it yields
    // counts as ours only when it is the model asked for, and only for as long as a creation waits.
    ModelKey model = 0;
    int looksLeft = 0;
};

// A creation task held, as state.ini lists it.
struct HeldTask {
    uint32_t handle = 0;
    const char* what = "";
};

// The image bound, what was found in it and the tasks still watched: the two scripts', one at a time.
struct State {
    uint64_t imageStart = 0;
    uint64_t imageEnd = 0;
    // A fault in game code switches the task path off for the image it happened in (the base it had).
    uint64_t faultedImage = 0;
    int foundSlot = -1;
    struct {
        uint64_t program = 0;
        uint64_t hash = 0;
        uint32_t index = 0;
    } typeCache;
    std::vector<LateTask> lateTasks;
    std::vector<HeldTask> held;
};
State state;

// "ped" or "vehicle" by its letter in state.ini, and back.
const char* whatOf(char letter) { return letter == 'p' ? "ped" : "vehicle"; }

void saveHeld() {
    std::string text;
    if (!state.held.empty()) text = util::sessionId();
    for (const HeldTask& each : state.held) text += util::formatPlain(" %c%08X", each.what[0], each.handle);
    story::writeRuntimeText(kHeldKey, text);
}

void recordHeld(uint32_t handle, const char* what) {
    state.held.push_back(HeldTask{handle, what});
    saveHeld();
}

void forgetHeld(uint32_t handle) {
    if (std::erase_if(state.held, [handle](const HeldTask& each) { return each.handle == handle; })) saveHeld();
}

// Each game process has its image at one base: an image at another base is judged afresh.
bool switchedOff() { return state.faultedImage && state.faultedImage == state.imageStart; }

bool insideImage(uint64_t address, uint64_t length) {
    return state.imageStart && address >= state.imageStart && address < state.imageEnd &&
           length <= state.imageEnd - address;
}

std::string& reasonInto(std::string* error, std::string& own) { return error ? *error : own; }

// GCC 12 takes the TEB read inside mingw's __readgsqword for an access past a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
__attribute__((noinline)) uint64_t threadTlsArray() { return __readgsqword(kTebTlsPointer); }
#pragma GCC diagnostic pop

// A call into game code inside the fault guard; a fault switches the task path off with one line.
bool callGame(const char* routine, const std::function<void()>& work) {
    guard::Fault fault;
    if (guard::run(work, &fault)) return true;
    state.faultedImage = state.imageStart;
    util::log("spawn: the game faulted in %s (exception %08X at %p): script-task creation is off for this session",
              routine, fault.code, reinterpret_cast<void*>(fault.where));
    return false;
}

bool bindImageAt(uint64_t base, std::string& reason) {
    // Its routines are called: the build id alone isn't enough, the image must be that build's.
    if (!image_binding::identityMatches(base, &reason)) return false;
    state.imageStart = base;
    state.imageEnd = base + engine::build1021().image.sizeOfImage;
    return true;
}

// A failure leaves nothing bound, so that no routine of an image that isn't 1.0.2.1's is called.
bool bindGameImage(std::string& reason) {
    if (bindImageAt(getGameBase(), reason)) return true;
    state.imageStart = 0;
    state.imageEnd = 0;
    return false;
}

uint64_t probeTlsSlot(int slot) {
    const engine::ScriptTaskNumbers& numbers = taskNumbers();
    uint64_t block = 0, thread = 0, table = 0, function = 0;
    const uint64_t array = threadTlsArray();
    if (!array || !memory::readValue(array + 8 * static_cast<uint64_t>(slot), &block) || !block) return 0;
    if (!memory::readValue(block + numbers.blockScriptThread, &thread) || !thread || !memory::readValue(thread, &table))
        return 0;
    if (!insideImage(table, numbers.scriptProgramFunction + 8) ||
        !memory::readValue(table + numbers.scriptProgramFunction, &function))
        return 0;
    if (!insideImage(function, 1)) return 0;
    uint64_t program = 0;
    if (!callGame("the script thread's program function",
                  [&] { program = reinterpret_cast<ScriptProgramFn>(function)(thread); }))
        return 0;
    uint32_t tables = 0;
    uint64_t descriptors = 0;
    if (!program || !memory::readValue(program + numbers.programTableCount, &tables) || tables < 1 ||
        tables > kMostTables)
        return 0;
    if (!memory::readValue(program + numbers.programDescriptors, &descriptors) ||
        !guard::isReadableRange(descriptors, numbers.descriptorSize))
        return 0;
    return program;
}

bool isTaskRecord(uint64_t address) { return guard::isReadableRange(address, taskNumbers().recordSize); }

// A task record's status: 0 (not started) when there is no record or it can't be read.
uint8_t taskStatus(uint64_t record) {
    uint8_t status = 0;
    if (record) memory::readValue(record + taskNumbers().recordStatus, &status);
    return status;
}

bool taskFinished(uint8_t status) { return status == taskNumbers().finishedStatus; }
bool taskEnded(uint8_t status) { return status >= taskNumbers().finishedStatus; }

// What an ended task's record says: the game's refusal word and the entity it made.
void readTaskEnd(uint64_t record, uint64_t* refusal, Entity* made) {
    memory::readValue(record + taskNumbers().recordRefusal, refusal);
    memory::readValue(record + taskNumbers().recordEntity, made);
}

// The build test and the script program, or 0 with the reason.
uint64_t scriptProgramOrReason(std::string& reason) {
    if (!script_tasks::checkBuild(&reason)) return 0;
    const uint64_t program = script_tasks::findScriptProgram();
    if (!program) reason = switchedOff() ? kSwitchedOff : "no script program found on any TLS slot";
    return program;
}

// Holds the task through the game's routine; false when the routine faulted (or the path is off).
bool holdTask(uint64_t task, HandleArea* hold) {
    const uint64_t routine = state.imageStart + taskNumbers().holdRoutine;
    return !switchedOff() && insideImage(routine, 1) &&
           callGame("the task hold routine", [&] { reinterpret_cast<HoldFn>(routine)(hold->words, task); });
}

bool startCreation(bool vehicle, ModelKey model, const Vec3& position, float heading, Entity* out,
                   std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    *out = Entity{};
    const uint64_t program = scriptProgramOrReason(reason);
    if (!program) return false;
    const engine::ScriptTaskNumbers& numbers = taskNumbers();
    const uint32_t type = script_tasks::findTaskType(program, vehicle ? numbers.vehicleTaskType : numbers.pedTaskType);
    if (!type) {
        reason = vehicle ? "this script program has no vehicle task type" : "this script program has no ped task type";
        return false;
    }
    if (state.lateTasks.size() >= kMostLateTasks) {
        reason = util::format("%zu given-up tasks are still watched", state.lateTasks.size());
        return false;
    }
    const uint64_t task = vehicle ? natives::vehicle::createVehicleAsync(model, position, heading, type)
                                  : natives::ped::createPedAsync(model, position, heading, type);
    return script_tasks::awaitTask(task, model, out, vehicle ? "vehicle" : "ped", &reason);
}

void watchLate(uint64_t task, const HandleArea& hold, ModelKey model, const char* what) {
    state.lateTasks.push_back(LateTask{task, hold, what, model, kCreateLooks});
}

void release(HandleArea& hold) {
    const uint64_t routine = state.imageStart + taskNumbers().releaseRoutine;
    if (switchedOff() || !insideImage(routine, 1)) return;
    callGame("the task release routine", [&] { reinterpret_cast<ReleaseFn>(routine)(hold.words, 0); });
}

}  // namespace

namespace script_tasks {

bool checkBuild(std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    if (getGameVersion() != engine::build1021().id) {
        reason = "only build 1.0.2.1 is known";
        return false;
    }
    if (!bindGameImage(reason)) return false;
    if (switchedOff()) {
        reason = kSwitchedOff;
        return false;
    }
    return true;
}

uint64_t findScriptProgram() {
    if (!checkBuild(nullptr)) return 0;
    if (state.foundSlot >= 0) {
        if (const uint64_t program = probeTlsSlot(state.foundSlot)) return program;
    }
    for (int slot = 0; slot < kTlsSlotsProbed && !switchedOff(); ++slot) {
        if (slot == state.foundSlot) continue;
        const uint64_t program = probeTlsSlot(slot);
        if (!program) continue;
        util::log("spawn: the game's TLS slot is %d (RiriVode assumes %d)", slot, kAssumedTlsSlot);
        state.foundSlot = slot;
        return program;
    }
    return 0;
}

uint32_t findTaskType(uint64_t program, uint64_t typeHash) {
    if (program && program == state.typeCache.program && typeHash == state.typeCache.hash) return state.typeCache.index;
    const engine::ScriptTaskNumbers& numbers = taskNumbers();
    uint64_t descriptors = 0;
    uint32_t tables = 0;
    if (!memory::readValue(program + numbers.programDescriptors, &descriptors) ||
        !memory::readValue(program + numbers.programTableCount, &tables))
        return 0;
    std::vector<unsigned char> block;
    for (uint32_t i = 0; i < tables && i < kMostTables; ++i) {
        const uint64_t descriptor = descriptors + numbers.descriptorSize * i;
        uint64_t tableObject = 0, entries = 0;
        uint32_t first = 0, end = 0;
        if (!memory::readValue(descriptor, &tableObject) || !memory::readValue(descriptor + numbers.descriptorFirst, &first) ||
            !memory::readValue(descriptor + numbers.descriptorEnd, &end))
            break;
        if (!tableObject || !memory::readValue(tableObject + numbers.tableEntries, &entries)) continue;
        if (!entries || end <= first || end - first > kMostTypeEntries) continue;
        for (uint32_t at = 0; at < end - first; at += kTypeBlock) {
            const uint32_t count = std::min(kTypeBlock, end - first - at);
            const uint64_t address = entries + numbers.typeEntrySize * at;
            block.resize(count * numbers.typeEntrySize);
            if (!memory::readGuarded(address, block.data(), block.size())) break;
            for (uint32_t k = 0; k < count; ++k) {
                uint64_t hash = 0;
                std::memcpy(&hash, block.data() + numbers.typeEntrySize * k + numbers.typeEntryHash, sizeof hash);
                if (hash != typeHash) continue;
                state.typeCache.program = program;
                state.typeCache.hash = typeHash;
                state.typeCache.index = first + at + k;
                return state.typeCache.index;
            }
        }
    }
    return 0;
}

uint64_t taskByHandle(uint32_t handle) {
    const engine::ScriptTaskNumbers& numbers = taskNumbers();
    uint64_t block = 0, first = 0, entry = 0;
    uint32_t size = 0;
    const uint64_t array = threadTlsArray();
    if (state.foundSlot < 0 || !array ||
        !memory::readValue(array + 8 * static_cast<uint64_t>(state.foundSlot), &block) || !block)
        return 0;
    uint64_t holder = 0;
    if (!memory::readValue(block + numbers.blockPoolHolder, &holder) || !holder) return 0;
    if (!memory::readValue(holder + numbers.holderFirstEntry, &first) ||
        !memory::readValue(holder + numbers.holderEntrySize, &size) || !first)
        return 0;
    const uint64_t index = (handle >> numbers.handleIndexShift) & numbers.handleIndexMask;
    if (!memory::readValue(first + static_cast<uint64_t>(size) * index, &entry)) return 0;
    const uint64_t record = entry & numbers.poolAddressMask;
    return guard::isReadableRange(record, numbers.recordSize) ? record : 0;
}

bool awaitTask(uint64_t task, ModelKey model, Entity* out, const char* what, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    *out = Entity{};
    if (!isTaskRecord(task)) {
        reason = "the create native returned no task";
        return false;
    }
    HandleArea hold;
    // The task is running whether or not it could be held: what it makes later is watched for.
    if (!holdTask(task, &hold)) {
        watchLate(task, hold, model, what);
        reason = kSwitchedOff;
        return false;
    }
    if (hold.words[0] == 0) {
        watchLate(task, hold, model, what);
        reason = "couldn't hold the task (pin gave no handle)";
        return false;
    }
    recordHeld(hold.words[0], what);
    for (int look = 0; look < kCreateLooks; ++look) {
        if (look > 0) scriptWait(0);
        const uint64_t record = taskByHandle(hold.words[0]);
        if (!taskFinished(taskStatus(record))) continue;
        uint64_t refusal = 0;
        Entity made;
        readTaskEnd(record, &refusal, &made);
        release(hold);
        forgetHeld(hold.words[0]);
        if (refusal) {
            reason = "the game refused it";
            return false;
        }
        *out = made;
        if (made == Entity{}) {
            reason = "the task finished with no entity";
            return false;
        }
        return true;
    }
    reason = util::format("not done after %d frames", kCreateLooks);
    util::log("spawn: %s still running after %d frames (left pinned)", what, kCreateLooks);
    watchLate(task, hold, model, what);
    return false;
}

bool createPedTask(ModelKey model, const Vec3& position, float heading, Entity* out, std::string* error) {
    return startCreation(false, model, position, heading, out, error);
}

bool createVehicleTask(ModelKey model, const Vec3& position, float heading, Entity* out, std::string* error) {
    return startCreation(true, model, position, heading, out, error);
}

bool giveItem(const Entity& ped, uint32_t item, uint32_t quantity, std::string* error) {
    const engine::ScriptTaskNumbers& numbers = taskNumbers();
    return giveItemTask(ped, item, uint64_t{quantity} | numbers.giveItemP3High, numbers.giveItemP4, numbers.giveItemP5,
                        error);
}

bool giveItemTask(const Entity& ped, uint32_t item, uint64_t p3, uint64_t p4, uint64_t p5, std::string* error) {
    std::string own;
    std::string& reason = reasonInto(error, own);
    const uint64_t program = scriptProgramOrReason(reason);
    if (!program) return false;
    const uint32_t type = findTaskType(program, taskNumbers().giveItemTaskType);
    if (!type) {
        reason = "no task type for the report";
        return false;
    }
    const uint64_t task = natives::weapon::giveItemToPedAsync(ped, item, p3, p4, p5, type);
    if (!isTaskRecord(task)) {
        reason = "no task came back";
        return false;
    }
    HandleArea hold;
    if (!holdTask(task, &hold)) {
        reason = kSwitchedOff;
        return false;
    }
    // Without a handle nothing says the task ever started, so the item doesn't count as given.
    if (hold.words[0] == 0) {
        reason = "couldn't hold the task (pin gave no handle)";
        return false;
    }
    for (int frame = 0;; ++frame) {
        const uint8_t status = taskStatus(taskByHandle(hold.words[0]));
        if (frame < kGiveItemFramesLogged) util::log("give item %08X: frame %d status %u", item, frame, status);
        if (taskEnded(status)) {
            release(hold);
            if (taskFinished(status)) return true;
            reason = util::format("status %u", status);
            return false;
        }
        if (frame + 1 >= kGiveItemFrames) break;
        scriptWait(0);
    }
    reason = "still running";
    return true;
}

int tlsSlot() { return state.foundSlot; }

void takeLateEntities(std::vector<LateEntity>* out) {
    if (state.lateTasks.empty()) return;
    // Reading the records needs no game call; the release is made only while the path is on.
    const bool callable = checkBuild(nullptr);
    for (size_t i = 0; i < state.lateTasks.size();) {
        LateTask& late = state.lateTasks[i];
        const bool held = late.hold.words[0] != 0;
        // A task that couldn't be held is read where the create native left it: its record.
        const uint64_t record = held ? taskByHandle(late.hold.words[0]) : late.task;
        const uint8_t status = taskStatus(record);
        if (!taskEnded(status)) {
            if (!held && --late.looksLeft <= 0)
                state.lateTasks.erase(state.lateTasks.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
            continue;
        }
        uint64_t refusal = 0;
        Entity made;
        readTaskEnd(record, &refusal, &made);
        if (late.hold.words[0] && callable) release(late.hold);
        forgetHeld(late.hold.words[0]);
        const bool ours = held || (late.model != 0 && entities::entityModel(made) == late.model);
        if (taskFinished(status) && !refusal && made != Entity{} && ours && out)
            out->push_back(LateEntity{made, late.what});
        state.lateTasks.erase(state.lateTasks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

size_t lateTaskCount() { return state.lateTasks.size(); }

size_t takeOverHeldTasks() {
    const std::vector<std::string> words = util::split(story::readRuntimeText(kHeldKey, ""), ' ');
    // Handles of another run of the game name nothing of ours: its tasks went with it.
    if (words.empty() || words[0] != util::sessionId()) {
        if (!words.empty() && !words[0].empty()) story::writeRuntimeText(kHeldKey, "");
        return 0;
    }
    findScriptProgram();
    size_t taken = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i].size() != 9) continue;
        const uint32_t handle = static_cast<uint32_t>(std::strtoul(words[i].c_str() + 1, nullptr, 16));
        if (handle == 0) continue;
        HandleArea hold;
        hold.words[0] = handle;
        const char* what = whatOf(words[i][0]);
        state.lateTasks.push_back(LateTask{0, hold, what, 0, kCreateLooks});
        state.held.push_back(HeldTask{handle, what});
        ++taken;
    }
    return taken;
}

void resetState() { state = State{}; }

}  // namespace script_tasks
