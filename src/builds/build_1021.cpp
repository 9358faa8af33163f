// Xbox Series 1.0.2.1, the build the program was made on.
//
// Index: identity; combat numbers; routine offsets; code checks; the modules' numbers; the first person
// camera; carry limits; the snow level; the maker.
#include <algorithm>
#include <iterator>

#include "builds/build_table.h"

namespace {

using engine::signature;

// ---- identity ----------------------------------------------------------------------------------

// RiriVode reports a build by its image's PE time stamp.
constexpr uint32_t kTimeDateStamp = 0x6AF783D4;
// Goes into the table together with the time stamp, through blankBuildTable, before any group of
// numbers is filled in.
constexpr const char* kName = "Xbox Series 1.0.2.1";
// The size is the image's extent once loaded, 184,995,840 bytes, and a multiple of the page size
// as the PE format wants. Every image offset in this table has to lie below it; the highest is
// kPedPoolPointer at 0xABB6918.
constexpr engine::ImageNumbers kImage = {.timeDateStamp = kTimeDateStamp, .sizeOfImage = 0x0B06D000};

// ---- combat numbers ----------------------------------------------------------------------------

// By the program's numbering, which is not sorted by the game's: the last three come after 161.
constexpr int32_t kCombatAttributes[engine::kCombatAttributeCount] = {
    7,  8,  15, 16, 17, 19, 23, 25, 38, 42, 43, 48, 50, 54, 61, 64, 65, 75,
    76, 78, 80, 90, 96, 102, 115, 122, 123, 124, 127, 144, 145, 161, 13, 22, 113};
// Read by position like the attributes above: position 3 holds 30. The engine's constant fixes the
// length, so one value too many doesn't compile, but one too few compiles and leaves a 0 at the
// end, which looks like a real number.
constexpr int32_t kCombatFloats[engine::kCombatFloatCount] = {7, 8, 12, 30, 44, 48, 50, 55, 61, 62, 69};
// The four kSetting arrays map each listed position to itself in this build. They go through the
// table all the same, so its users needn't assume that the two numberings agree.
constexpr int32_t kSetting1[engine::kSetting1Count] = {0, 1, 2, 3};
constexpr int32_t kSetting0[engine::kSetting0Count] = {0, 1, 2};
constexpr int32_t kSetting2[engine::kSetting2Count] = {0, 1, 2, 3};
constexpr int32_t kSetting3[engine::kSetting3Count] = {0, 1, 2};
constexpr int32_t kDownHealth = 20;
constexpr int32_t kInjuredCeiling = 100;
constexpr uint64_t kWantedLevelNative = 0xF6740262543ACD06ULL;

// ---- routine offsets (each also a code check's, but the task routines') -----------------------

constexpr uint32_t kPedRecordRoutine = 0x526E340;
constexpr uint32_t kLookRecordRoutine = 0xFE83B0;
constexpr uint32_t kRemoveCategoriesRoutine = 0x27AB720;
constexpr uint32_t kItemKeyRoutine = 0x1A67930;
constexpr uint32_t kFilesLoadedRoutine = 0x19E4DD0;
constexpr uint32_t kRequestRoutine = 0x7A0E80;
constexpr uint32_t kRemovePieceRoutine = 0x19E50C0;
constexpr uint32_t kCreateInventoryRoutine = 0x1AD8D40;
constexpr uint32_t kTieRoutine = 0x1AD8A60;
constexpr uint32_t kAddItemRoutine = 0x2772770;
constexpr uint32_t kStartBuildRoutine = 0x27993D0;
constexpr uint32_t kBuildCallbackA = 0x384FD20;
constexpr uint32_t kBuildCallbackB = 0x2FA9450;
constexpr uint32_t kBuildCallbackC = 0x2799220;
constexpr uint32_t kBuildCallbackD = 0x13B41F0;
// Serves in two places: as the empty callback of kMetaped and as walkHelperB of kWallet. A change
// here moves both, and it is checked in both lists.
constexpr uint32_t kEmptyCallback = 0x4380;
// The one entry of this group that is not treated as code: its check among the dressing checks has
// a null pointer and a length of 0.
constexpr uint32_t kPedPoolPointer = 0xABB6918;
constexpr uint32_t kModelLookupRoutine = 0xBF810;
constexpr uint32_t kReadLookRoutine = 0x5B56080;
constexpr uint32_t kOutfitHolderRoutine = 0x2778940;
constexpr uint32_t kPutLookRoutine = 0x19E4E60;
constexpr uint32_t kAddPartRoutine = 0x3D1E560;

// ---- code checks -------------------------------------------------------------------------------

constexpr unsigned char kPedRecordBytes[] = {0x56, 0x48, 0x83, 0xEC, 0x20, 0xE8};
// The arrays here hold the bytes expected at the start of the routine of the same name.
// signature() is given no length, so the array's own size decides how much is compared, 12 bytes
// for this one; adding a byte makes the check longer.
constexpr unsigned char kLookRecordBytes[] = {0x89, 0xC8, 0x25, 0x00, 0x00, 0x3E, 0x00, 0x3D, 0x00, 0x00, 0x06, 0x00};
constexpr unsigned char kRemoveCategoriesBytes[] = {0x41, 0x56, 0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x30,
                                                    0x48, 0x85, 0xC9, 0x74, 0x48, 0x83, 0x7A, 0x08, 0x00, 0x48,
                                                    0x89, 0xD7, 0x74, 0x3F, 0x8B, 0xA9, 0x9C, 0x00, 0x00, 0x00};
constexpr unsigned char kItemKeyBytes[] = {0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x28, 0x44, 0x89, 0xC0, 0x44,
                                           0x89, 0xC5, 0x89, 0x11, 0x44, 0x89, 0x49, 0x04, 0x66, 0xC7, 0x41, 0x09};
// Two lists use this array. The loader check takes all 21 bytes; the looks check passes the
// pointer with a length of its own, 14. Nothing ties that length to the array, so it must stay at
// or below 21 or the comparison would read past the end.
constexpr unsigned char kFilesLoadedBytes[] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x28, 0x48, 0x89, 0xCE, 0x48, 0x8D,
                                               0x7C, 0x24, 0x20, 0x48, 0x89, 0xF9, 0x48, 0x89, 0xF2, 0xE8};
// The looks check the files test by the bytes before its first call only.
constexpr size_t kFilesLoadedHeadLength = 14;
constexpr unsigned char kRequestBytes[] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x78, 0x4C, 0x89, 0xC8, 0x4C,
                                           0x8B, 0x8C, 0x24, 0xB8, 0x00, 0x00, 0x00, 0x48, 0x89, 0xCF,
                                           0x48, 0x8B, 0x8C, 0x24, 0xB0, 0x00, 0x00, 0x00};
constexpr unsigned char kRemovePieceBytes[] = {0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x28,
                                               0x44, 0x89, 0xC3, 0x89, 0xD6, 0x89, 0xCD, 0xE8};
constexpr unsigned char kCreateInventoryBytes[] = {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x89, 0xCE};
constexpr unsigned char kTieBytes[] = {0x41, 0xB0, 0x02, 0xE9, 0xA8, 0x03, 0x00, 0x00};
constexpr unsigned char kAddItemBytes[] = {0x55, 0x41, 0x57, 0x41, 0x56, 0x41, 0x55, 0x41,
                                           0x54, 0x56, 0x57, 0x53, 0x48, 0x81, 0xEC, 0xA8};
constexpr unsigned char kStartBuildBytes[] = {0x41, 0x56, 0x56, 0x57, 0x53, 0x48, 0x81,
                                              0xEC, 0x98, 0x00, 0x00, 0x00, 0x89, 0xCE};
constexpr unsigned char kCallbackABytes[] = {0x56, 0x57, 0x48, 0x83, 0xEC, 0x78, 0x44, 0x8B, 0x01, 0x49,
                                             0x81, 0xF8, 0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x84, 0xDA, 0x00,
                                             0x00, 0x00, 0x48, 0x8B, 0x15, 0xDB, 0x6B, 0x36, 0x07};
constexpr unsigned char kCallbackBBytes[] = {0x48, 0x85, 0xC9, 0x74, 0x0E, 0x8B, 0x02, 0x89, 0x01};
constexpr unsigned char kCallbackCBytes[] = {0x8B, 0x09, 0xE9, 0x99, 0x92, 0xFD, 0xFF};
constexpr unsigned char kCallbackDBytes[] = {0x48, 0x85, 0xC9, 0x74, 0x04, 0x8B, 0x02, 0x89, 0x01, 0xC3};
constexpr unsigned char kEmptyCallbackBytes[] = {0xC3};
constexpr unsigned char kModelLookupBytes[] = {0x56, 0x57, 0x55, 0x53, 0x48, 0x85, 0xC9, 0x74, 0x4B, 0x44, 0x8B, 0x15};
constexpr unsigned char kReadLookBytes[] = {0x56, 0x57, 0x55, 0x53, 0x48, 0x83, 0xEC, 0x28, 0x48,
                                            0x89, 0xCE, 0xC7, 0x41, 0x08, 0x00, 0x00, 0x03, 0xFF};
constexpr unsigned char kOutfitHolderBytes[] = {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x30, 0x48,
                                                0x8D, 0x74, 0x24, 0x28, 0x48, 0x89, 0xCA};
constexpr unsigned char kPutLookBytes[] = {0x56, 0x57, 0x53, 0x48, 0x81, 0xEC, 0x90, 0x00, 0x00,
                                           0x00, 0x48, 0x8B, 0xB4, 0x24, 0xD8, 0x00, 0x00, 0x00};

// The metaped places are kept in three lists, which become recordChecks, loaderChecks and
// dressingChecks of kMetaped, so each group can be tested apart from the others.
constexpr engine::Signature kMetapedRecordChecks[] = {
    signature(kPedRecordRoutine, kPedRecordBytes),
    signature(kLookRecordRoutine, kLookRecordBytes),
    signature(kRemoveCategoriesRoutine, kRemoveCategoriesBytes),
};
// Offset and bytes are paired by hand. The compiler accepts any pairing, so each entry must take
// both from the same routine.
constexpr engine::Signature kMetapedLoaderChecks[] = {
    signature(kItemKeyRoutine, kItemKeyBytes),
    signature(kFilesLoadedRoutine, kFilesLoadedBytes),
    signature(kRequestRoutine, kRequestBytes),
    signature(kRemovePieceRoutine, kRemovePieceBytes),
};
// The last entry names a place without contents, with null bytes and length 0. Code that walks
// this list has to look at the length before it touches the bytes.
constexpr engine::Signature kMetapedDressingChecks[] = {
    signature(kCreateInventoryRoutine, kCreateInventoryBytes),
    signature(kTieRoutine, kTieBytes),
    signature(kAddItemRoutine, kAddItemBytes),
    signature(kStartBuildRoutine, kStartBuildBytes),
    signature(kBuildCallbackA, kCallbackABytes),
    signature(kBuildCallbackB, kCallbackBBytes),
    signature(kBuildCallbackC, kCallbackCBytes),
    signature(kBuildCallbackD, kCallbackDBytes),
    signature(kEmptyCallback, kEmptyCallbackBytes),
    engine::Signature{kPedPoolPointer, nullptr, 0},
};
// The ped record and files-loaded routines are checked here as well as in the metaped lists, so
// this list can be judged without them. kLooks has no field for these two offsets; in this table
// they stand in kMetaped.
constexpr engine::Signature kLooksChecks[] = {
    signature(kPedRecordRoutine, kPedRecordBytes),
    signature(kModelLookupRoutine, kModelLookupBytes),
    signature(kReadLookRoutine, kReadLookBytes),
    signature(kOutfitHolderRoutine, kOutfitHolderBytes),
    signature(kPutLookRoutine, kPutLookBytes),
    engine::Signature{kFilesLoadedRoutine, kFilesLoadedBytes, kFilesLoadedHeadLength},
};

// The add-part routine's first 22 bytes are the build's own; we don't have them.
constexpr size_t kAddPartCheckLength = 22;

// The wallet's twelve and the payment path's three 12-byte checks: the build's own code bytes, which
// we don't have.
constexpr size_t kWalletCheckLength = 12;
// Each offset from here to kPaymentRoutine is used twice, in kWallet and in a check list. The
// shared name keeps the place that is used and the place that is checked the same.
constexpr uint32_t kCashBalanceRoutine = 0xB7C9E0;
constexpr uint32_t kBankBalanceRoutine = 0xB7C910;
constexpr uint32_t kStashBalanceRoutine = 0xB7C990;
constexpr uint32_t kTotalBalanceRoutine = 0xB7CA30;
constexpr uint32_t kHudMessageRoutine = 0xB7CA60;
constexpr uint32_t kHandleCheckRoutine = 0x129270;
constexpr uint32_t kLookupRoutine = 0x3338D40;
constexpr uint32_t kWalkRoutine = 0x2EB7360;
constexpr uint32_t kItemAccessorRoutine = 0x2EB6CA0;
constexpr uint32_t kWalkHelperA = 0x8D04C0;
constexpr uint32_t kInventoryByIdRoutine = 0x50AB0D0;
constexpr uint32_t kCharacterCashRoutine = 0xB7CA10;
constexpr uint32_t kPaymentRoutine = 0x11FC930;

// Each entry holds an offset and a length but no contents to compare. The empty callback is listed
// for its part as walkHelperB; its 12 bytes here reach beyond the single byte that the dressing
// check compares.
constexpr engine::Signature kWalletChecks[] = {
    engine::unknownBytes(kCashBalanceRoutine, kWalletCheckLength),
    engine::unknownBytes(kBankBalanceRoutine, kWalletCheckLength),
    engine::unknownBytes(kStashBalanceRoutine, kWalletCheckLength),
    engine::unknownBytes(kTotalBalanceRoutine, kWalletCheckLength),
    engine::unknownBytes(kHudMessageRoutine, kWalletCheckLength),
    engine::unknownBytes(kHandleCheckRoutine, kWalletCheckLength),
    engine::unknownBytes(kLookupRoutine, kWalletCheckLength),
    engine::unknownBytes(kWalkRoutine, kWalletCheckLength),
    engine::unknownBytes(kItemAccessorRoutine, kWalletCheckLength),
    engine::unknownBytes(kWalkHelperA, kWalletCheckLength),
    engine::unknownBytes(kEmptyCallback, kWalletCheckLength),
    engine::unknownBytes(kInventoryByIdRoutine, kWalletCheckLength),
};
// Kept apart from kWalletChecks, and stored in a field of its own, so that the payment path can be
// judged separately from the balances. The ped record routine is here because kWallet uses it as
// pedObjectRoutine.
constexpr engine::Signature kPaymentChecks[] = {
    engine::unknownBytes(kPedRecordRoutine, kWalletCheckLength),
    engine::unknownBytes(kCharacterCashRoutine, kWalletCheckLength),
    engine::unknownBytes(kPaymentRoutine, kWalletCheckLength),
};

// Pairs a check list with its length. The array comes in by reference, so N is deduced and can't
// drift from the list: kPaymentChecks gives 3. The result refers to the list and doesn't own it,
// so only lists that live as long as the program belong here, as the constexpr ones at namespace
// scope do.
template <size_t N>
constexpr engine::Signatures checks(const engine::Signature (&list)[N]) {
    return engine::Signatures{list, N};
}

// ---- the modules' numbers ----------------------------------------------------------------------

// The give-item task is of the vehicle creation's type.
constexpr uint64_t kVehicleTaskType = 0xB160382E3F59FF92ULL;

// Designated initializers must keep the order in which the struct declares its fields, and a field
// left out compiles silently with its default; this holds for every table below. With 8-byte
// pointers, scriptProgramFunction 0x20 is index 4 counted from 0, hence the fifth. descriptorEnd,
// 0x14, leaves the last 4 of a descriptor's 24 bytes. poolAddressMask keeps the low 56 bits.
// giveItemP3High and giveItemP4 have their low 32 bits clear.
constexpr engine::ScriptTaskNumbers kScriptTasks = {
    .holdRoutine = 0x381A110,
    .releaseRoutine = 0x205D410,
    .blockScriptThread = 0x1478,
    .blockPoolHolder = 0x1470,
    .scriptProgramFunction = 0x20,  // the fifth virtual function
    .programTableCount = 0x144,
    .programDescriptors = 0x148,
    .descriptorSize = 24,
    .descriptorFirst = 0x10,
    .descriptorEnd = 0x14,
    .tableEntries = 0x30,
    .typeEntrySize = 0x88,
    .typeEntryHash = 0x10,
    .holderFirstEntry = 0x1610,
    .holderEntrySize = 0x161C,
    .handleIndexShift = 4,
    .handleIndexMask = 0xFFFFFF,
    .poolAddressMask = 0x00FFFFFFFFFFFFFFULL,
    .recordSize = 64,
    .recordStatus = 0x12,
    .recordRefusal = 0x20,
    .recordEntity = 0x28,
    .finishedStatus = 5,
    .pedTaskType = 0x50C400F33D4A0D55ULL,
    .vehicleTaskType = kVehicleTaskType,
    .giveItemTaskType = kVehicleTaskType,
    .giveItemP3High = 0xFFFFFFFF00000000ULL,
    .giveItemP4 = 0xE4DF46D500000000ULL,
    .giveItemP5 = 1,
};

// The routine fields take the same constants as the three check lists, so an offset is changed in
// one place. The others are positions inside records, sizes, masks and arguments. Three entries of
// 40 bytes make 120 bytes of entries for a group. slotBits keeps the low 17 bits, and keyThirdByte
// covers bits 16 to 23; keyThirdByteSet lies inside that mask, so it can change or match that byte
// only.
constexpr engine::MetapedNumbers kMetaped = {
    .pedRecordRoutine = kPedRecordRoutine,
    .lookRecordRoutine = kLookRecordRoutine,
    .removeCategoriesRoutine = kRemoveCategoriesRoutine,
    .itemKeyRoutine = kItemKeyRoutine,
    .filesLoadedRoutine = kFilesLoadedRoutine,
    .requestRoutine = kRequestRoutine,
    .removePieceRoutine = kRemovePieceRoutine,
    .createInventoryRoutine = kCreateInventoryRoutine,
    .tieRoutine = kTieRoutine,
    .addItemRoutine = kAddItemRoutine,
    .startBuildRoutine = kStartBuildRoutine,
    .buildCallbackA = kBuildCallbackA,
    .buildCallbackB = kBuildCallbackB,
    .buildCallbackC = kBuildCallbackC,
    .buildCallbackD = kBuildCallbackD,
    .emptyCallback = kEmptyCallback,
    .pedPoolPointer = kPedPoolPointer,
    .pedModelRecord = 0x20,
    .pedLookId = 0x9C,
    .modelBodyWord = 0x264,
    .neutralBodyWord = 0xF6A70676,
    .lookCount = 0x160,
    .lookGroups = 0x168,
    .entriesPerGroup = 3,
    .entrySize = 40,
    .entryKeyArea = 8,
    .componentItem = 0x50,
    .componentCategory = 0x54,
    .keyAreaSize = 44,
    .lastKeyCandidate = 32,
    .keyMark = 0xFF,
    .removeCategoriesMode = 29,
    .inventoryKind = 2,
    .buildMode = 1,
    .holderFirst = 0x00,
    .holderRecordSize = 0x08,
    .holderSlotWords = 0x28,
    .slotBits = 0x1FFFF,
    .noInventory = 0xFFFF,
    .keyThirdByte = 0x00FF0000,
    .keyThirdByteSet = 0x000F0000,
    .recordChecks = checks(kMetapedRecordChecks),
    .loaderChecks = checks(kMetapedLoaderChecks),
    .dressingChecks = checks(kMetapedDressingChecks),
};

// The four routines here are all in kLooksChecks under the same constants. noModel has its low 22
// bits set, 4,194,303, so a value has to be compared with it before it is used as a model.
constexpr engine::LooksNumbers kLooks = {
    .modelLookupRoutine = kModelLookupRoutine,
    .readLookRoutine = kReadLookRoutine,
    .outfitHolderRoutine = kOutfitHolderRoutine,
    .putLookRoutine = kPutLookRoutine,
    .modelFiledUnder = 0x21C,
    .outfitRecord = 0x3D8,
    .noModel = 0x3FFFFF,
    .lookupMode = 1,  // the model lookup's third argument: its low byte 1, the rest 0
    .putOnMode = 2,
    .checks = checks(kLooksChecks),
};

// The list record: the count at 16, the entries from 40; the first 48 bytes must be readable.
constexpr engine::NearbyNumbers kNearby = {.listCount = 16, .listEntries = 40, .listHeaderSize = 48};

// The fields named Routine and the two catalog words are image offsets; the small decimal numbers
// are positions inside records. The catalog's two words lie side by side, 8 bytes apart. In a
// component the fitted count at 772 stands 4 bytes before the fitted items at 776.
// mostIndexEntries, 262,144, is a bound and not a position. This table carries a check for
// addPartRoutine alone, given as a place and a length of 22 without contents.
constexpr engine::VehicleModNumbers kVehicleMods = {
    .entityRoutine = 0x7BA630,
    .vehicleRoutine = 0xD35050,
    .modComponentRoutine = 0x4E681D0,
    .secondModComponentRoutine = 0x4E68150,
    .itemInSlotRoutine = 0x1244DC0,
    .kitSlotsRoutine = 0x3816DB0,
    .kitPartsRoutine = 0x3817190,
    .freeListRoutine = 0x4D9C130,
    .addPartRoutine = kAddPartRoutine,
    .catalogIndexWord = 0xAB83EB8,
    .catalogBlobWord = 0xAB83EC0,
    .objectEcs = 156,
    .componentKitHash = 736,
    .componentFittedCount = 772,
    .componentFitted = 776,
    .listRecordSize = 32,
    .listCount = 4,
    .listItems = 8,
    .indexCount = 20,
    .indexOffsets = 24,
    .mostIndexEntries = 0x40000,
    .entrySlotObject = 16,
    .slotObjectHash = 12,
    .entryModItem = 25,
    .entryItem = 32,
    .entryTagCount = 44,
    .entryTags = 80,
    .entryFirstTag = 112,
    .entryTagBase = 113,
    .paintTag = 3,
    .addPartCheck = engine::unknownBytes(kAddPartRoutine, kAddPartCheckLength),
};

// definitionBytes is the extent that takes in the other fields: the item at 32 plus a 4-byte word
// ends at 36. A field added beyond that needs a larger number here. markValue is 16 set bits.
constexpr engine::SirenNumbers kSiren = {
    .definitionClass = 0,
    .definitionMark = 8,
    .markValue = 0xFFFF,
    .definitionItem = 32,
    .definitionBytes = 36,
};

// recordWord is an offset in the image, the other three are offsets inside the record. The upper
// end of the range comes first, 4 bytes before the lower, so the two are easily swapped. writeFlag
// is at an odd offset, which suits a single byte and not a wider word.
constexpr engine::RelationshipNumbers kRelationship = {
    .recordWord = 0xA94B7A8,
    .rangeUpper = 0x188,
    .rangeLower = 0x18C,
    .writeFlag = 0x191,
};

// walkHelperB and pedObjectRoutine reuse kEmptyCallback and kPedRecordRoutine, so a new offset for
// either also reaches the metaped numbers. The context fields are indexes of words and not byte
// offsets: 0, 10, 11 and 12 all have to stay below walkContextWords, 14. The inventory and item
// fields, in contrast, are byte offsets.
constexpr engine::WalletNumbers kWallet = {
    .cashBalanceRoutine = kCashBalanceRoutine,
    .bankBalanceRoutine = kBankBalanceRoutine,
    .stashBalanceRoutine = kStashBalanceRoutine,
    .totalBalanceRoutine = kTotalBalanceRoutine,
    .hudMessageRoutine = kHudMessageRoutine,
    .handleCheckRoutine = kHandleCheckRoutine,
    .lookupRoutine = kLookupRoutine,
    .walkRoutine = kWalkRoutine,
    .itemAccessorRoutine = kItemAccessorRoutine,
    .walkHelperA = kWalkHelperA,
    .walkHelperB = kEmptyCallback,
    .inventoryByIdRoutine = kInventoryByIdRoutine,
    .pedObjectRoutine = kPedRecordRoutine,
    .characterCashRoutine = kCharacterCashRoutine,
    .paymentRoutine = kPaymentRoutine,
    .playerRecordWord = 0xAB56E38,
    .paymentCounterWord = 0xAB3CD80,
    .recordInventoryId = 0x9C,
    .inventoryHandleId = 0xC,
    .inventoryHandleWord = 0x10,
    .inventoryWallet = 0x198,
    .itemStack = 0x18,
    .itemDefinition = 0x38,
    .definitionTag = 8,
    .cashTag = 0x7C407083,
    .paymentKind = 0xBC9403C8,
    .kindKeys = {0x96F2DE61, 0x545AA73A, 0xA1768710},
    .walkContextWords = 14,
    .contextWalk = 0,
    .contextCollector = 10,
    .contextHelperA = 11,
    .contextHelperB = 12,
    .checks = checks(kWalletChecks),
    .paymentChecks = checks(kPaymentChecks),
};

// ---- the first person camera -------------------------------------------------------------------

constexpr uint32_t kCallInstruction = 0x4224457;
// The checks below are laid out around this routine and its call. The first starts 3 bytes before
// the call instruction and runs for 11: 3 before, the 5 of the call, and 3 after. The last lies
// 0x41 bytes into the callee. Those two places are written as plain numbers, so they don't follow
// if kCallInstruction or kCallee changes.
constexpr uint32_t kCallee = 0xAA00F0;
// The three places' bytes are the build's own and not known here: the call site (with the register
// moves around it), the callee's entry and its comparison of the mode with 2.
constexpr engine::Signature kFirstPersonChecks[] = {
    engine::unknownBytes(0x4224454, 11),
    engine::unknownBytes(kCallee, 22),
    engine::unknownBytes(0xAA0131, 7),
};

// An x86 near call is one opcode byte, 0xE8, and a 4-byte displacement counted from the next
// instruction, hence the + 1 and + 5. Here the displacement that leads to the callee is 0xAA00F0 -
// 0x422445C = -0x378436C, stored as 0xFC87BC94. updateSlot lies 0x28 bytes after componentClass,
// which is index 5 with 8-byte pointers. The fields from fieldMode to fieldUnnamedB4 follow each
// other in steps of 4 bytes; the flags run from 0xD0 up to 0xE8.
constexpr engine::FirstPersonNumbers kFirstPerson = {
    .componentClass = 0x65B7D70,
    .updateSlot = 0x65B7D98,
    .cameraUpdate = 0x42240E0,
    .callInstruction = kCallInstruction,
    .callDisplacement = kCallInstruction + 1,
    .callNext = kCallInstruction + 5,
    .callee = kCallee,
    .callOpcode = 0xE8,
    .fieldMode = 0x98,
    .fieldPrevious = 0x9C,
    .fieldUnnamedA0 = 0xA0,
    .fieldOverride = 0xA4,
    .fieldRequest = 0xA8,
    .fieldUnnamedAC = 0xAC,
    .fieldUnnamedB0 = 0xB0,
    .fieldUnnamedB4 = 0xB4,
    .fieldFlags = 0xD0,
    .flagsLength = 24,
    .firstPersonMode = 2,
    .checks = checks(kFirstPersonChecks),
};

// ---- carry limits ------------------------------------------------------------------------------

// The fourteen places' bytes are the build's own and not known here: the routine that hands an
// inventory id to the lookup (its start and its step to the record's part at + 0x190), the lookup's
// start, the game's reads and stores of the limit words, the weapon definition lookup and the reads
// that lead from a definition to its class, and six words of the game's data.
constexpr uint32_t kInventoryLookup = 0xB44D50;
// Used by both the check list and kCarry, like kInventoryLookup, so the routine that is checked is
// the one in the numbers.
constexpr uint32_t kDefinitionLookup = 0x81790;
// The second place lies 0x1E bytes after the first, beyond its 22 bytes, so the two don't overlap.
// The last entry goes through unknownDataBytes because it is data and not code; six words in 24
// bytes make 4 bytes a word.
constexpr engine::Signature kCarryChecks[] = {
    engine::unknownBytes(0x4AA1460, 22),       engine::unknownBytes(0x4AA147E, 7),
    engine::unknownBytes(kInventoryLookup, 14), engine::unknownBytes(0x1AAC8E4, 6),
    engine::unknownBytes(0x1AAC907, 6),        engine::unknownBytes(0x1AACA14, 6),
    engine::unknownBytes(0x1AACA37, 6),        engine::unknownBytes(0x1614BF8, 6),
    engine::unknownBytes(0x1614C39, 6),        engine::unknownBytes(0x1614CD4, 6),
    engine::unknownBytes(kDefinitionLookup, 16), engine::unknownBytes(0x1614B68, 4),
    engine::unknownBytes(0x1614BC0, 12),       engine::unknownDataBytes(0x616ED20, 24),
};

// fingerprintWords and fingerprint are paired by position: words 3 and 4 should hold 2, word 6
// holds 1, and words 7 and 8 hold 50. These indexes leave out longWord, handWord and thirdWord, so
// writing new limits there doesn't disturb the fingerprint. Each index has to stay below
// limitWords, 9. The class is reached in three steps: from the definition at 0x28, from the info
// at 0x10, from the holder at 0x30.
constexpr engine::CarryNumbers kCarry = {
    .managerWord = 0xA922BD8,
    .lookupRoutine = kInventoryLookup,
    .definitionRoutine = kDefinitionLookup,
    .limitBlock = 0x3C0,
    .limitWords = 9,
    .longWord = 1,
    .handWord = 2,
    .thirdWord = 5,
    .fingerprintWords = {3, 4, 6, 7, 8},
    .fingerprint = {2, 2, 1, 50, 50},
    .definitionInfo = 0x28,
    .infoClassHolder = 0x10,
    .holderClass = 0x30,
    .checks = checks(kCarryChecks),
};

// ---- the snow level ----------------------------------------------------------------------------

// The eight bytes of the routine that loads the snow level and the four of its load's displacement
// are the build's own and not known here: the binding then rests on the image's identity, these
// places being code, and the float's page being writable when it is written.
constexpr engine::Signature kSnowChecks[] = {
    engine::unknownBytes(0x1F6D020, 8),
    engine::unknownBytes(0x1F6D028, 4),
};

// The two checks are neighbours: the first covers 8 bytes from 0x1F6D020 and the second the 4 from
// 0x1F6D028, 12 bytes in a row.
constexpr engine::WeatherNumbers kWeather = {
    .snowLevelFloat = 0x0AB46408,
    .snowChecks = checks(kSnowChecks),
};

// The last three fields are pairs of start and end, not start and length: read as a length, the
// vehicle's 120 would run to 232, past the record's 216 bytes. So appearance takes 32 bytes,
// clothing the 12 right after it, and vehicle 8. typeOffset, 212, is the record's last 4-byte
// word, with the kind just before it.
constexpr engine::HeatNumbers kHeat = {
    .recordBytes = 216,
    .headerMost = 255,
    .firstCounter = 192,
    .secondCounter = 196,
    .counterMost = 255,
    .kindOffset = 208,
    .typeOffset = 212,
    .typeHash = 0x6B1418B5,
    .kindHashes = {0xDCE6E966, 0xB846A9F9, 0x79899614, 0x622EEB4E, 0x5D81EFFB, 0x9326A70C},
    .appearance = {16, 48},
    .clothing = {48, 60},
    .vehicle = {112, 120},
};
// Stops the build if the record outgrows the engine's limit or can't be split into whole 4-byte
// words; 216 bytes make 54.
static_assert(kHeat.recordBytes <= engine::kMostHeatRecordBytes && kHeat.recordBytes % 4 == 0);

// ---- the maker ---------------------------------------------------------------------------------

template <size_t N>
void copyInto(const int32_t (&from)[N], int32_t (&to)[N]) {
    // Built-in arrays can't be assigned, so the elements are copied. Both parameters share N, so a
    // source whose length differs from the table's array doesn't compile.
    std::copy(std::begin(from), std::end(from), std::begin(to));
}

}  // namespace

namespace engine {

// Starts from a blank table and writes this build's groups over it. A group that isn't assigned
// here keeps whatever blankBuildTable gave it, without a compile error. The check lists aren't
// duplicated with the numbers: the copies go on referring to the constants above.
BuildTable makeBuild1021() {
    BuildTable table = blankBuildTable(kTimeDateStamp, kName);
    table.image = kImage;
    table.scriptTasks = kScriptTasks;
    table.metaped = kMetaped;
    table.looks = kLooks;
    table.nearby = kNearby;
    table.vehicleMods = kVehicleMods;
    table.siren = kSiren;
    table.relationship = kRelationship;
    table.wallet = kWallet;
    table.firstPerson = kFirstPerson;
    table.carry = kCarry;
    table.weather = kWeather;
    table.heat = kHeat;
    // The matching lengths catch a mix-up only between arrays of different sizes, so each source
    // has to be matched to its field by name.
    copyInto(kCombatAttributes, table.combatAttributes);
    copyInto(kCombatFloats, table.combatFloats);
    copyInto(kSetting1, table.setting1Map);
    copyInto(kSetting0, table.setting0Map);
    copyInto(kSetting2, table.setting2Map);
    copyInto(kSetting3, table.setting3Map);
    table.downHealth = kDownHealth;
    table.injuredCeiling = kInjuredCeiling;
    table.wantedLevelNative = kWantedLevelNative;
    return table;
}

// The table is built on the first call and kept; the language makes that first call thread-safe.
// Later calls return the same object, so the reference can be held for as long as the program
// runs.
const BuildTable& build1021() {
    static const BuildTable table = makeBuild1021();
    return table;
}

}  // namespace engine
