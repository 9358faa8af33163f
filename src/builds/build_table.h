#pragma once
// The numbers that change from one game build to the next, one record per known build: how the build
// is known (the id RiriVode reports, its name, its image's PE time stamp and size of image); the
// game's number for each of the program's own combat attribute and combat float numbers, the values
// of four small combat settings, the health at which a ped is down and the wanted level native; and,
// grouped by the module that uses them, the offsets of the game routines the program calls, the
// data words and record offsets it reads, and the code checks (bytes at offsets of the image) that
// must hold before any of those routines is called.
//
// Owns nothing but the records' layout and their makers; each known build is one file in this folder.
// The engine module chooses the running build's record (game/engine_build.h); a module that binds to
// one build alone names that build's record (build1021()).
// Pure data: any thread.
#include <cstddef>
#include <cstdint>

namespace engine {

constexpr int kCombatAttributeCount = 35;
constexpr int kCombatFloatCount = 11;
constexpr int kSetting0Count = 3;
constexpr int kSetting1Count = 4;
constexpr int kSetting2Count = 4;
constexpr int kSetting3Count = 3;
// A number the build has none of.
constexpr int32_t kNoNumber = -1;

// One code check: the bytes the build has at an offset of its image, in memory order (none: the
// place only has to be readable for a pointer). A check whose bytes we don't have says so: then its
// length bytes only have to be readable there, and the caller rests on what else it can test.
struct Signature {
    uint32_t offset;
    const unsigned char* bytes;
    size_t length;
    bool bytesUnknown = false;
    bool inData = false;  // a check of data words, which need not lie in executable memory
};

// The check of the bytes of an array.
template <size_t N>
constexpr Signature signature(uint32_t offset, const unsigned char (&bytes)[N]) {
    return Signature{offset, bytes, N};
}

// The check of a place whose length bytes are the build's own but not known here.
constexpr Signature unknownBytes(uint32_t offset, size_t length) { return Signature{offset, nullptr, length, true}; }
// The same for data words of the image.
constexpr Signature unknownDataBytes(uint32_t offset, size_t length) {
    return Signature{offset, nullptr, length, true, true};
}

// Checks that are tested together, in order, before a group of routines is called.
struct Signatures {
    const Signature* list = nullptr;
    size_t count = 0;
};

// What the image's PE header says of the build.
struct ImageNumbers {
    uint32_t timeDateStamp = 0;
    uint32_t sizeOfImage = 0;
};

// game/script_tasks: the task routines, the script thread's TLS block, the script program's task type
// tables and the types looked up in them, the task pool, a task's record and the give-item words.
struct ScriptTaskNumbers {
    uint32_t holdRoutine = 0;
    uint32_t releaseRoutine = 0;
    uint64_t blockScriptThread = 0;      // in the TLS block: the script thread
    uint64_t blockPoolHolder = 0;        // in the TLS block: the task pool holder
    uint64_t scriptProgramFunction = 0;  // in the script thread's virtual table
    uint64_t programTableCount = 0;
    uint64_t programDescriptors = 0;
    uint64_t descriptorSize = 0;
    uint64_t descriptorFirst = 0;
    uint64_t descriptorEnd = 0;
    uint64_t tableEntries = 0;
    uint64_t typeEntrySize = 0;
    uint64_t typeEntryHash = 0;
    uint64_t holderFirstEntry = 0;
    uint64_t holderEntrySize = 0;
    uint32_t handleIndexShift = 0;  // a task handle's pool index: (handle >> shift) & mask
    uint32_t handleIndexMask = 0;
    uint64_t poolAddressMask = 0;   // the record's address in a pool entry
    uint64_t recordSize = 0;
    uint64_t recordStatus = 0;
    uint64_t recordRefusal = 0;
    uint64_t recordEntity = 0;
    uint8_t finishedStatus = 0;     // a status above it ends the task without an entity
    uint64_t pedTaskType = 0;       // the type hashes the task tables are searched for
    uint64_t vehicleTaskType = 0;
    uint64_t giveItemTaskType = 0;
    uint64_t giveItemP3High = 0;    // the give-item task's words: p3 is the quantity with this high half
    uint64_t giveItemP4 = 0;
    uint64_t giveItemP5 = 0;
};

// game/metaped: the MetaPed records, the clothing loader and the dress sequence. The ped record
// routine, the ped's model record and the files test serve game/looks as well.
struct MetapedNumbers {
    uint32_t pedRecordRoutine = 0;
    uint32_t lookRecordRoutine = 0;
    uint32_t removeCategoriesRoutine = 0;
    uint32_t itemKeyRoutine = 0;
    uint32_t filesLoadedRoutine = 0;
    uint32_t requestRoutine = 0;
    uint32_t removePieceRoutine = 0;
    uint32_t createInventoryRoutine = 0;
    uint32_t tieRoutine = 0;
    uint32_t addItemRoutine = 0;
    uint32_t startBuildRoutine = 0;
    uint32_t buildCallbackA = 0;
    uint32_t buildCallbackB = 0;
    uint32_t buildCallbackC = 0;
    uint32_t buildCallbackD = 0;
    uint32_t emptyCallback = 0;
    uint32_t pedPoolPointer = 0;  // a data word of the image: the ped pool's holder
    uint64_t pedModelRecord = 0;  // in the ped record
    uint64_t pedLookId = 0;
    uint64_t modelBodyWord = 0;   // in the model record
    uint32_t neutralBodyWord = 0;
    uint64_t lookCount = 0;       // in the look record
    uint64_t lookGroups = 0;
    uint64_t entriesPerGroup = 0;
    uint64_t entrySize = 0;
    uint64_t entryKeyArea = 0;
    uint64_t componentItem = 0;   // in a component record
    uint64_t componentCategory = 0;
    uint64_t keyAreaSize = 0;
    uint64_t lastKeyCandidate = 0;
    unsigned char keyMark = 0;
    uint32_t removeCategoriesMode = 0;
    uint64_t inventoryKind = 0;
    uint64_t buildMode = 0;
    uint64_t holderFirst = 0;     // in the ped pool's holder
    uint64_t holderRecordSize = 0;
    uint64_t holderSlotWords = 0;
    uint32_t slotBits = 0;
    uint32_t noInventory = 0;
    uint32_t keyThirdByte = 0;
    uint32_t keyThirdByteSet = 0;
    Signatures recordChecks;
    Signatures loaderChecks;
    Signatures dressingChecks;
};

// game/looks: the model lookup and the routines that read and put on a model's looks.
struct LooksNumbers {
    uint32_t modelLookupRoutine = 0;
    uint32_t readLookRoutine = 0;
    uint32_t outfitHolderRoutine = 0;
    uint32_t putLookRoutine = 0;
    uint64_t modelFiledUnder = 0;  // in the model record
    uint64_t outfitRecord = 0;     // in the outfit holder
    uint32_t noModel = 0;          // the model lookup's index of no model, and the mask of its index
    uint64_t lookupMode = 0;
    uint64_t putOnMode = 0;
    Signatures checks;
};

// game/nearby: the record the nearby-list natives point their out-area at.
struct NearbyNumbers {
    uint64_t listCount = 0;
    uint64_t listEntries = 0;
    uint64_t listHeaderSize = 0;  // readable before the count is read
};

// game/vmods: the vehicle mod routines, the mod catalog's two data words, the places in the game's
// objects and records that the module reads, and the add-part routine's check.
struct VehicleModNumbers {
    uint32_t entityRoutine = 0;        // (pointer to a copy of the Entity) -> the entity object
    uint32_t vehicleRoutine = 0;       // (pointer to a copy of the Entity) -> the CVehicle object
    uint32_t modComponentRoutine = 0;  // (ecs id) -> the mod component
    uint32_t secondModComponentRoutine = 0;  // (ecs id) -> the second mod component (modCompC1E)
    uint32_t itemInSlotRoutine = 0;    // (uint32* item, ecs id, slot hash)
    uint32_t kitSlotsRoutine = 0;      // (ecs id, list record*)
    uint32_t kitPartsRoutine = 0;      // (ecs id, slot hash, list record*)
    uint32_t freeListRoutine = 0;      // (a list record's item array)
    uint32_t addPartRoutine = 0;       // (modCompC1E, catalog entry, 0, true)
    uint32_t catalogIndexWord = 0;     // data words of the image: pointers to the catalog index and blob
    uint32_t catalogBlobWord = 0;
    uint64_t objectEcs = 0;            // in the CVehicle (or entity) object: the uint32 ecs id
    uint64_t componentKitHash = 0;     // in a mod component
    uint64_t componentFittedCount = 0;
    uint64_t componentFitted = 0;      // the array of fitted catalog entry pointers
    uint64_t listRecordSize = 0;       // the list record, zeroed before the call
    uint64_t listCount = 0;
    uint64_t listItems = 0;
    uint64_t indexCount = 0;           // in the catalog index
    uint64_t indexOffsets = 0;
    uint32_t mostIndexEntries = 0;     // a larger count is no catalog of this build
    uint64_t entrySlotObject = 0;      // in a catalog entry
    uint64_t slotObjectHash = 0;       // in the entry's slot object
    uint64_t entryModItem = 0;         // the byte that is 1 for a mod item
    uint64_t entryItem = 0;
    uint64_t entryTagCount = 0;
    uint64_t entryTags = 0;
    uint64_t entryFirstTag = 0;        // bytes
    uint64_t entryTagBase = 0;
    uint32_t paintTag = 0;             // the tag a paint item carries
    Signature addPartCheck{};
};

// vehicles/siren: a part definition as the add-part routine takes it (the siren has no routine or
// code check of its own: its part goes on through game/vmods' add-part routine and that one's check).
struct SirenNumbers {
    uint64_t definitionClass = 0;  // a 64-bit value that lies inside the image
    uint64_t definitionMark = 0;   // a uint16 that holds markValue
    uint16_t markValue = 0;
    uint64_t definitionItem = 0;   // the uint32 item hash
    uint64_t definitionBytes = 0;  // what a candidate needs from its start for the three
};

// player/relation: the data word of the image that holds the relationship record's address, and the
// story range and flag in that record.
struct RelationshipNumbers {
    uint32_t recordWord = 0;
    uint64_t rangeUpper = 0;  // int32
    uint64_t rangeLower = 0;  // int32
    uint64_t writeFlag = 0;   // uint8, 0 or 1
};

// player/wallet: the inventory, balance and payment routines, the two data words, the places in the
// game's records that the module reads and writes, the kinds' lookup keys and the code checks (the
// wallet's group, then the payment path's, tested apart).
struct WalletNumbers {
    uint32_t cashBalanceRoutine = 0;    // () -> int64
    uint32_t bankBalanceRoutine = 0;
    uint32_t stashBalanceRoutine = 0;
    uint32_t totalBalanceRoutine = 0;
    uint32_t hudMessageRoutine = 0;     // (total, cash, stash, bank)
    uint32_t handleCheckRoutine = 0;    // (uint32 handle id, uint64 handle word) -> nonzero when valid
    uint32_t lookupRoutine = 0;         // (uint32 key) -> address, 0 for a key it doesn't know
    uint32_t walkRoutine = 0;           // (inventory, looked-up address, walk context)
    uint32_t itemAccessorRoutine = 0;   // (item word, uint16 index, uint32 tag, uint32 extra) -> item or 0
    uint32_t walkHelperA = 0;           // the two routines the walk is handed in its context
    uint32_t walkHelperB = 0;
    uint32_t inventoryByIdRoutine = 0;  // (uint32 id) -> inventory or 0
    uint32_t pedObjectRoutine = 0;      // (Entity*) -> the ped's game object or 0
    uint32_t characterCashRoutine = 0;  // (inventory, int64* out) -> int64
    uint32_t paymentRoutine = 0;        // (wallet component, uint32* counter, tag, amount, kind, uint8* flag)
    uint32_t playerRecordWord = 0;      // data words of the image: the player record's pointer
    uint32_t paymentCounterWord = 0;    // and the uint32 a payment taken moves
    uint64_t recordInventoryId = 0;     // the uint32 inventory id, in the player record and a ped's object
    uint64_t inventoryHandleId = 0;     // in the inventory: its handle's uint32 and uint64
    uint64_t inventoryHandleWord = 0;
    uint64_t inventoryWallet = 0;       // the wallet component's pointer
    uint64_t itemStack = 0;             // in a cash item: its int64 stack and its definition's pointer
    uint64_t itemDefinition = 0;
    uint64_t definitionTag = 0;         // in the definition: the uint32 item type tag
    uint32_t cashTag = 0;
    uint32_t paymentKind = 0;           // the payment call's fifth argument
    uint32_t kindKeys[3] = {};          // the lookup keys of the wallet, the bank and the stash
    uint32_t walkContextWords = 0;      // the walk context's 64-bit words, and where it holds what
    uint32_t contextWalk = 0;
    uint32_t contextCollector = 0;
    uint32_t contextHelperA = 0;
    uint32_t contextHelperB = 0;
    Signatures checks;                  // before any routine of the wallet is called
    Signatures paymentChecks;           // before the payment path is
};

// camera/firstperson: the camera component's class, the camera update's call of the routine that
// gets the component, the component's fields, and the code checks tested before the call is changed.
struct FirstPersonNumbers {
    uint32_t componentClass = 0;    // the virtual table a live component's first 8 bytes point at
    uint32_t updateSlot = 0;        // the class's slot 5, which holds the camera update
    uint32_t cameraUpdate = 0;
    uint32_t callInstruction = 0;   // inside the camera update: a call rel32 of the callee
    uint32_t callDisplacement = 0;  // its 32-bit displacement, relative to the instruction after it
    uint32_t callNext = 0;
    uint32_t callee = 0;            // called with the component as its first argument
    unsigned char callOpcode = 0;
    uint64_t fieldMode = 0;         // in the component: 32-bit fields
    uint64_t fieldPrevious = 0;
    uint64_t fieldUnnamedA0 = 0;
    uint64_t fieldOverride = 0;
    uint64_t fieldRequest = 0;
    uint64_t fieldUnnamedAC = 0;
    uint64_t fieldUnnamedB0 = 0;
    uint64_t fieldUnnamedB4 = 0;
    uint64_t fieldFlags = 0;        // a run of bytes
    uint64_t flagsLength = 0;
    int32_t firstPersonMode = 0;    // the mode and request of the first-person view
    Signatures checks;              // the call site's first, then the callee's two
};

// game/carry: the inventory manager's data word and the inventory lookup, the limit block in the
// inventory record and the words of its fingerprint, the weapon definition lookup and the path from a
// definition to its carry class, and the code checks tested before any of them is used.
struct CarryNumbers {
    uint32_t managerWord = 0;         // a data word of the image: the inventory manager's pointer
    uint32_t lookupRoutine = 0;       // (manager, uint32 inventory id) -> the inventory record or 0
    uint32_t definitionRoutine = 0;   // (uint32 weapon hash) -> the weapon definition or 0
    uint64_t limitBlock = 0;          // in the inventory record: nine uint32 words
    uint32_t limitWords = 0;
    uint32_t longWord = 0;            // the words of the block, by index
    uint32_t handWord = 0;
    uint32_t thirdWord = 0;
    uint32_t fingerprintWords[5] = {};
    uint32_t fingerprint[5] = {};     // what those words hold in a character's inventory
    uint64_t definitionInfo = 0;      // in the definition: a pointer
    uint64_t infoClassHolder = 0;     // in that object: a pointer
    uint64_t holderClass = 0;         // in that object: the uint32 carry class
    Signatures checks;
};

// world/weather: the snow level override, a float of the game's data, and the checks of the code that
// loads it (its first two instructions, then that load's displacement, which points at the float).
struct WeatherNumbers {
    uint32_t snowLevelFloat = 0;
    Signatures snowChecks;
};

// player/heat: the police record, which the search finds in the game's private memory rather than at a
// place of the image: how much of it is copied and tested, its header and counter words with their
// bounds, where its kind and type hashes lie, the type hash and the kind hashes of heat levels 1 to 6,
// and the byte ranges of what the police know of the player.
constexpr int kHeatLevels = 6;
constexpr uint64_t kMostHeatRecordBytes = 256;  // the copy's room: recordBytes is at most this
struct HeatRange {
    uint64_t start = 0;
    uint64_t end = 0;
};
struct HeatNumbers {
    uint64_t recordBytes = 0;
    uint32_t headerMost = 0;      // the first word: 1 to this; the second: 1
    uint64_t firstCounter = 0;    // a uint32 up to counterMost
    uint64_t secondCounter = 0;   // a uint32 from 1 to the first counter
    uint32_t counterMost = 0;
    uint64_t kindOffset = 0;      // the uint32 kind hash, followed by
    uint64_t typeOffset = 0;      // the uint32 type hash
    uint32_t typeHash = 0;
    uint32_t kindHashes[kHeatLevels] = {};
    HeatRange appearance;         // wipeable ranges, by byte offsets
    HeatRange clothing;
    HeatRange vehicle;
};

struct BuildTable {
    uint32_t id = 0;  // as RiriVode's getGameVersion reports the build
    const char* name = "";
    ImageNumbers image;
    ScriptTaskNumbers scriptTasks;
    MetapedNumbers metaped;
    LooksNumbers looks;
    NearbyNumbers nearby;
    VehicleModNumbers vehicleMods;
    SirenNumbers siren;
    RelationshipNumbers relationship;
    WalletNumbers wallet;
    FirstPersonNumbers firstPerson;
    CarryNumbers carry;
    WeatherNumbers weather;
    HeatNumbers heat;
    int32_t combatAttributes[kCombatAttributeCount];  // by engine_build::CombatAttribute
    int32_t combatFloats[kCombatFloatCount];          // by engine_build::CombatFloat
    int32_t setting1Map[kSetting1Count];
    int32_t setting0Map[kSetting0Count];
    int32_t setting2Map[kSetting2Count];
    int32_t setting3Map[kSetting3Count];
    int32_t downHealth = 0;       // at or below: down
    int32_t injuredCeiling = 0;   // above: never down
    uint64_t wantedLevelNative = 0;  // 0: the build has none
};

// A table whose every map holds kNoNumber and whose every offset and check is missing: a build's
// maker writes its known numbers over it, so a number the build lacks is kNoNumber (or 0) without
// being written.
BuildTable blankBuildTable(uint32_t id, const char* name);

// Xbox Series 1.0.2.1, made afresh (a caller may change its copy).
BuildTable makeBuild1021();
// Xbox Series 1.0.2.1, made on first use, thread-safely, and kept read-only for the plug-in's life:
// the table of the modules bound to that build alone.
const BuildTable& build1021();

}  // namespace engine
