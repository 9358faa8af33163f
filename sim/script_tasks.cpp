// The game's script tasks: what a plug-in reaches from a script thread's TLS slot (the script thread,
// its script program with the task-type tables, the task pool) and the two routines of the game image
// that hold and release a task, as x64 stubs in the stand-in image that jump into the sim.
//
// While the frame runs the scripts, the frame thread's TLS array (TEB + 0x58) is the sim's own copy of
// the real one with the game's TLS block in one more slot; the real entries are copied in before and
// back after, so the modules' own thread-local data stays where it was.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "internal.h"

namespace {

// The thread environment block's thread-local-storage pointer.
constexpr size_t kTebTlsPointer = 0x58;
constexpr size_t kTlsSlots = 128;
constexpr int kDefaultTlsSlot = 20;
// The game's TLS block and the records it leads to.
constexpr size_t kTlsBlockSize = 0x1480;
constexpr size_t kBlockScriptThread = 0x1478;
constexpr size_t kBlockPoolHolder = 0x1470;
constexpr size_t kHolderSize = 0x1620;
constexpr size_t kHolderFirstEntry = 0x1610;
constexpr size_t kHolderEntrySize = 0x161C;
constexpr size_t kProgramTableCount = 0x144;
constexpr size_t kProgramDescriptors = 0x148;
constexpr size_t kTableEntries = 0x30;
constexpr size_t kTypeEntrySize = 0x88;
constexpr size_t kTypeEntryHash = 0x10;
constexpr size_t kRecordStatus = 0x12;
constexpr size_t kRecordRefusal = 0x20;
constexpr size_t kRecordEntity = 0x28;
constexpr size_t kRecordSize = 64;
constexpr size_t kPoolEntrySize = 0x20;
constexpr size_t kPoolSlots = 1024;
// The pool entry's top byte carries flags of the game's; the record address is the rest.
constexpr uint64_t kPoolEntryFlags = 0x8100000000000000ULL;
constexpr uint32_t kHandleLowBits = 0x3;
constexpr uint8_t kRunning = 1;
constexpr uint8_t kFinished = 5;
constexpr uint64_t kRefused = 0x0000000100000001ULL;
// What a refused record shows in its entity words: something that names no entity.
constexpr uint64_t kStaleEntityWord = 0x00000001DEADBEEFULL;

// Where the stand-in image keeps what the script thread needs (the two routines' offsets are the
// game's; the virtual function and its table are ours, on the hold routine's page).
constexpr uint32_t kHoldRoutine = SIM_TASK_HOLD_ROUTINE;
constexpr uint32_t kReleaseRoutine = SIM_TASK_RELEASE_ROUTINE;
constexpr uint32_t kScriptProgramRoutine = 0x381A800;
constexpr uint32_t kReturnStub = 0x381A900;
constexpr uint32_t kVirtualTable = 0x381AC00;
constexpr int kVirtualSlots = 5;

// The task types of the script program: two tables, the second longer than one block of 1024.
constexpr uint64_t kPedTaskType = 0x50C400F33D4A0D55ULL;
constexpr uint64_t kVehicleTaskType = 0xB160382E3F59FF92ULL;
struct TableShape {
    uint32_t first;
    uint32_t entries;
};
constexpr TableShape kTables[] = {{1, 40}, {200, 1500}};
constexpr uint32_t kVehicleTypeIndex = 18;
constexpr uint32_t kPedTypeIndex = 1400;

enum class TaskKind { Ped, Vehicle, Item };

struct Task {
    bool used = false;
    TaskKind kind = TaskKind::Ped;
    bool held = false;
    bool done = false;
    uint64_t createdAt = 0;
    int frames = 0;
    int status = kFinished;
    bool refused = false;
    ModelKey model = 0;
    Vec3 position;
    float heading = 0;
    Entity ped;
    uint32_t item = 0;
    uint64_t mode = 0;
};

// What the next tasks do.
int outcomeFrames = 2;
int outcomeStatus = kFinished;
bool outcomeRefused = false;
bool holdGivesHandle = true;
// Another script's task in a record the game freed and handed on: it makes another model.
ModelKey madeModel = 0;
bool stubFaults[3] = {false, false, false};
int tlsSlot = kDefaultTlsSlot;

alignas(16) unsigned char tlsBlock[kTlsBlockSize];
alignas(16) uint64_t scriptThread[4];
alignas(16) unsigned char program[0x150];
alignas(16) unsigned char descriptors[std::size(kTables) * 24];
alignas(16) unsigned char tableObjects[std::size(kTables)][0x38];
std::vector<unsigned char> typeEntries[std::size(kTables)];
alignas(16) unsigned char holder[kHolderSize];
std::vector<unsigned char> poolEntries(kPoolSlots * kPoolEntrySize);
std::vector<unsigned char> records(kPoolSlots * kRecordSize);
std::vector<Task> tasks(kPoolSlots);
void* ownArray[kTlsSlots];
void** realArray = nullptr;
size_t realCount = 0;

template <typename T>
void put(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// GCC 12 takes the TEB read inside mingw's NtCurrentTeb for an access past a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
__attribute__((noinline)) void*** tlsArrayPointer() {
    return reinterpret_cast<void***>(reinterpret_cast<unsigned char*>(NtCurrentTeb()) + kTebTlsPointer);
}
#pragma GCC diagnostic pop

unsigned char* recordOf(size_t slot) { return records.data() + slot * kRecordSize; }

void faultIf(int stub) {
    if (stub >= 0 && stub < 3 && stubFaults[stub]) {
        const volatile unsigned char* page = static_cast<const volatile unsigned char*>(game_image::faultingPage());
        (void)*page;
    }
}

void* scriptProgramOf(void* thread) {
    faultIf(SIM_STUB_SCRIPT_PROGRAM);
    return thread == scriptThread ? program : nullptr;
}

size_t slotOfRecord(const void* record) {
    const auto* at = static_cast<const unsigned char*>(record);
    if (at < records.data() || at >= records.data() + records.size()) return kPoolSlots;
    return static_cast<size_t>(at - records.data()) / kRecordSize;
}

void holdTask(uint32_t* handleArea, void* task) {
    faultIf(SIM_STUB_TASK_HOLD);
    const size_t slot = slotOfRecord(task);
    if (!handleArea || slot >= kPoolSlots || !tasks[slot].used) return;
    // No handle: the task never started, and never ends.
    if (!holdGivesHandle) {
        tasks[slot].frames = -1;
        return;
    }
    tasks[slot].held = true;
    *handleArea = static_cast<uint32_t>(slot << 4) | kHandleLowBits;
}

void releaseTask(uint32_t* handleArea, void*) {
    faultIf(SIM_STUB_TASK_RELEASE);
    if (!handleArea || !*handleArea) return;
    const size_t slot = (*handleArea >> 4) & 0xFFFFFF;
    if (slot < kPoolSlots) tasks[slot].held = false;
}

void returnNothing() {}

// mov rax, imm64; jmp rax: the stub keeps the caller's arguments and return address for the target.
void writeJump(unsigned char* at, const void* target) {
    at[0] = 0x48;
    at[1] = 0xB8;
    put(at + 2, reinterpret_cast<uint64_t>(target));
    at[10] = 0xFF;
    at[11] = 0xE0;
}

void buildProgram() {
    std::memset(program, 0, sizeof program);
    put(program + kProgramTableCount, static_cast<uint32_t>(std::size(kTables)));
    put(program + kProgramDescriptors, reinterpret_cast<uint64_t>(descriptors));
    for (size_t i = 0; i < std::size(kTables); ++i) {
        std::vector<unsigned char>& entries = typeEntries[i];
        entries.assign(kTables[i].entries * kTypeEntrySize, 0);
        for (uint32_t k = 0; k < kTables[i].entries; ++k) {
            const uint32_t index = kTables[i].first + k;
            uint64_t hash = 0x7A5C000000000000ULL | index;
            if (index == kPedTypeIndex) hash = kPedTaskType;
            if (index == kVehicleTypeIndex) hash = kVehicleTaskType;
            put(entries.data() + k * kTypeEntrySize + kTypeEntryHash, hash);
        }
        std::memset(tableObjects[i], 0, sizeof tableObjects[i]);
        put(tableObjects[i] + kTableEntries, reinterpret_cast<uint64_t>(entries.data()));
        unsigned char* descriptor = descriptors + i * 24;
        std::memset(descriptor, 0, 24);
        put(descriptor, reinterpret_cast<uint64_t>(tableObjects[i]));
        put(descriptor + 0x10, kTables[i].first);
        put(descriptor + 0x14, kTables[i].first + kTables[i].entries);
    }
}

void clearTasks() {
    std::fill(tasks.begin(), tasks.end(), Task{});
    std::fill(records.begin(), records.end(), 0);
    for (size_t slot = 0; slot < kPoolSlots; ++slot)
        put(poolEntries.data() + slot * kPoolEntrySize, reinterpret_cast<uint64_t>(recordOf(slot)) | kPoolEntryFlags);
}

// A new task in the first unused slot of the pool: its record's address, 0 when the pool is full.
uint64_t startTask(const Task& shape) {
    for (size_t slot = 0; slot < kPoolSlots; ++slot) {
        if (tasks[slot].used) continue;
        Task& task = tasks[slot];
        task = shape;
        task.used = true;
        task.createdAt = scripts::frameIndex();
        task.frames = outcomeFrames;
        task.status = outcomeStatus;
        task.refused = outcomeRefused;
        unsigned char* record = recordOf(slot);
        std::memset(record, 0, kRecordSize);
        record[kRecordStatus] = kRunning;
        return reinterpret_cast<uint64_t>(record);
    }
    return 0;
}

void finish(size_t slot) {
    Task& task = tasks[slot];
    unsigned char* record = recordOf(slot);
    task.done = true;
    Entity made;
    if (task.status == kFinished && task.refused) {
        put(record + kRecordRefusal, kRefused);
        made = Entity{kStaleEntityWord, kStaleEntityWord};
    } else if (task.status == kFinished && task.kind == TaskKind::Item && weapons_sim::isWeapon(task.item)) {
        weapons_sim::giveFromTask(task.ped, task.item, task.mode);
    } else if (task.status == kFinished && task.kind == TaskKind::Item) {
        if (world::Body* body = world::find(task.ped)) body->items.push_back(task.item);
        wardrobe_sim::giveFromTask(task.ped, task.item);
    } else if (task.status == kFinished) {
        made = world::add(task.kind == TaskKind::Ped ? SIM_PED : SIM_VEHICLE, madeModel ? madeModel : task.model,
                          task.position, task.heading);
    }
    put(record + kRecordEntity, made.w0);
    put(record + kRecordEntity + 8, made.w1);
    record[kRecordStatus] = static_cast<uint8_t>(task.status);
}

}  // namespace

namespace script_tasks {

void layOut(unsigned char* base, uint32_t sizeOfImage) {
    if (!base || sizeOfImage < kVirtualTable + 0x100) return;
    const uint32_t pages[] = {kReleaseRoutine & ~0xFFFu, kHoldRoutine & ~0xFFFu};
    for (uint32_t page : pages)
        if (!VirtualAlloc(base + page, 0x1000, MEM_COMMIT, PAGE_READWRITE)) return;
    writeJump(base + kHoldRoutine, reinterpret_cast<const void*>(holdTask));
    writeJump(base + kReleaseRoutine, reinterpret_cast<const void*>(releaseTask));
    writeJump(base + kScriptProgramRoutine, reinterpret_cast<const void*>(scriptProgramOf));
    writeJump(base + kReturnStub, reinterpret_cast<const void*>(returnNothing));
    for (int i = 0; i < kVirtualSlots; ++i) {
        const uint32_t target = i == kVirtualSlots - 1 ? kScriptProgramRoutine : kReturnStub;
        put(base + kVirtualTable + 8 * i, reinterpret_cast<uint64_t>(base + target));
    }
    DWORD previous = 0;
    for (uint32_t page : pages) {
        VirtualProtect(base + page, 0x1000, PAGE_EXECUTE_READ, &previous);
        FlushInstructionCache(GetCurrentProcess(), base + page, 0x1000);
    }
    scriptThread[0] = reinterpret_cast<uint64_t>(base + kVirtualTable);
}

void enterScripts() {
    realArray = nullptr;
    void*** pointer = tlsArrayPointer();
    void** real = *pointer;
    if (!real || real == ownArray) return;
    // The array is the loader's block on the process heap; without its size nothing is swapped.
    const SIZE_T bytes = HeapSize(GetProcessHeap(), 0, real);
    if (bytes == static_cast<SIZE_T>(-1)) return;
    realCount = std::min<size_t>(bytes / sizeof(void*), kTlsSlots);
    std::fill(std::begin(ownArray), std::end(ownArray), nullptr);
    std::copy(real, real + realCount, ownArray);
    if (static_cast<size_t>(tlsSlot) < kTlsSlots && !ownArray[tlsSlot]) ownArray[tlsSlot] = tlsBlock;
    realArray = real;
    *pointer = ownArray;
}

void leaveScripts() {
    if (!realArray) return;
    void*** pointer = tlsArrayPointer();
    // A module loaded meanwhile may have given the thread a new array: that one stays.
    if (*pointer == ownArray) {
        for (size_t i = 0; i < realCount; ++i)
            if (ownArray[i] != tlsBlock) realArray[i] = ownArray[i];
        *pointer = realArray;
    }
    realArray = nullptr;
}

void beginFrame() {
    const uint64_t now = scripts::frameIndex();
    for (size_t slot = 0; slot < kPoolSlots; ++slot) {
        const Task& task = tasks[slot];
        if (task.used && !task.done && task.frames >= 0 && now - task.createdAt >= static_cast<uint64_t>(task.frames))
            finish(slot);
    }
}

uint64_t startCreation(bool vehicle, ModelKey model, const Vec3& position, float heading, uint32_t typeIndex) {
    if (typeIndex != (vehicle ? kVehicleTypeIndex : kPedTypeIndex)) return 0;
    Task shape;
    shape.kind = vehicle ? TaskKind::Vehicle : TaskKind::Ped;
    shape.model = model;
    shape.position = position;
    shape.heading = heading;
    return startTask(shape);
}

uint64_t startGiveItem(Entity ped, uint32_t item, uint64_t mode, uint32_t typeIndex) {
    if (typeIndex != kVehicleTypeIndex) return 0;
    Task shape;
    shape.kind = TaskKind::Item;
    shape.ped = ped;
    shape.item = item;
    shape.mode = mode;
    return startTask(shape);
}

void reset() {
    outcomeFrames = 2;
    outcomeStatus = kFinished;
    outcomeRefused = false;
    holdGivesHandle = true;
    madeModel = 0;
    std::fill(std::begin(stubFaults), std::end(stubFaults), false);
    tlsSlot = kDefaultTlsSlot;
    std::memset(tlsBlock, 0, sizeof tlsBlock);
    std::memset(holder, 0, sizeof holder);
    put(tlsBlock + kBlockScriptThread, reinterpret_cast<uint64_t>(scriptThread));
    put(tlsBlock + kBlockPoolHolder, reinterpret_cast<uint64_t>(holder));
    put(holder + kHolderFirstEntry, reinterpret_cast<uint64_t>(poolEntries.data()));
    put(holder + kHolderEntrySize, static_cast<uint32_t>(kPoolEntrySize));
    buildProgram();
    clearTasks();
}

}  // namespace script_tasks

SIM_API void sim_setScriptTaskOutcome(int frames, int status, int refused) {
    outcomeFrames = frames;
    outcomeStatus = status;
    outcomeRefused = refused != 0;
}
SIM_API void sim_setTaskHoldGivesHandle(int gives) { holdGivesHandle = gives != 0; }
SIM_API void sim_setScriptTaskMadeModel(ModelKey model) { madeModel = model; }
SIM_API void sim_setGameStubFault(int stub, int fault) {
    if (stub >= 0 && stub < 3) stubFaults[stub] = fault != 0;
}
SIM_API void sim_setScriptTlsSlot(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < kTlsSlots) tlsSlot = slot;
}
SIM_API int sim_scriptTaskCount(int heldOnly) {
    int count = 0;
    for (const Task& task : tasks)
        if (task.used && (!heldOnly || task.held)) ++count;
    return count;
}
SIM_API int sim_runningScriptTaskCount() {
    int count = 0;
    for (const Task& task : tasks)
        if (task.used && !task.done) ++count;
    return count;
}
SIM_API int sim_pedItemCount(Entity ped) {
    const world::Body* body = world::find(ped);
    return body ? static_cast<int>(body->items.size()) : 0;
}
