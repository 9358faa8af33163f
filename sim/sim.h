#pragma once
// Control API of the simulated hook and game: what tests, the demo runner and the bench use to
// drive a session and to read what the plug-in did. Exported by RiriVode.dll next to the hook's
// own calls (core/ririvode.h).
// Sections, in this order:
//   session
//   frames and the virtual clock
//   input
//   the game's window and the window in front
//   what the plug-in said
//   what the plug-in drew
//   the hook's and the game's identity
//   game memory: page protections and page queries
//   natives
//   world
//   game access: nativeExists asks, seats, aim, weapons and the model store
//   peds in a fight: maximum health, the game's verdicts, combat settings, wanted level
//   a ped's own traits: what the game made it beyond its place and health
//   the player's vitals, Focus and standing with the police
//   nearby lists, the camera and screen projection
//   what the typed wrappers read and change: body states, groups, blips, waypoint
//   the ground field: areas that stream in, water, ground that gives way, decks, road nodes
//   kinematic peds: gravity, ground, gait, jumps and forces
//   counters for the bench
//   the hook's own keys, for tests of odd answers
//   WinHTTP: scripted servers
//   the game's script tasks
//   a hook that won't reload
//   MetaPed dressing and model looks
//   the story characters' wardrobes
//   vehicle mods: the catalog, presets, kits and fitted parts
//   fuel, locks and the immobilizer
//   story characters: records, their peds, control, loading screens
//   how see-through an entity is drawn
//   police records, the relationship and the criminal profiles
//   the wallet: inventories, cash items, balances and payments
//   the game's camera update (first person)
//   the freecam's script cameras: types that don't render, a camera as the game keeps it
//   driving: the game's driving tasks, the driver's settings, a vehicle's height
//   carry limits
//   weapons: the registry, what peds carry, ammo and the give-item task's weapons
//   weather, timecycle modules, the snow level and the clock's pause
//   the world around the player: what the game keeps of the world natives
//   gunfire: line traces, the weapon in the hands, explosions, fires, forces and kills
//   loadouts: the game's removal by carry class
//   the mod shop: a slot's item, fitting, slots that refuse, tires
//   fitting mod items by native, and nitrous
//   vehicle physics: velocity, pushes, the ground, water, tilt, a broken speed, the game's timer
//   a vehicle's dirt
//   part definitions: the objects the add-part routine takes, where they lie, decoys
//   a vehicle's care: health values, dirt, damage, engine power, top speed, rotation
//   scenario tasks: a ped playing one of the game's scenarios, and the task log
//   animals: animal models, their moves, birds in flight
//   the task log: every order a ped was given through the task natives
//   the phone: a ped holding its phone up
//   the task log: every task a ped was given
//   a restart of the game
#include <windows.h>
#include <cstdint>

#include "core/types.h"

#if defined(RIRIVODE_BUILDING)
#define SIM_API extern "C" __declspec(dllexport)
#else
#define SIM_API extern "C" __declspec(dllimport)
#endif

// ---- session -------------------------------------------------------------------------------
// Unloads every plug-in, drops all scripts and handlers, empties the transcript and the world,
// and puts the clock step, build ids, exports and natives back to their defaults. Ignored when called
// from inside a frame.
SIM_API void sim_reset();
// The game and the machine as sim_reset leaves them, while the loaded plug-ins and the scripts they
// registered stay: a test area whose worker script runs for the whole executable starts each test
// from a fresh game without losing it (a script stopped can't be started again in the same copy).
SIM_API void sim_resetGame();
// The game folder: RiriVode.log is written there (appended, a line at a time). Defaults to the folder
// of the host executable, also after sim_reset.
SIM_API void sim_setGameFolder(const wchar_t* folder);
// LoadLibrary of a plug-in (DllMain runs), with its clock, heap, module-walk, foreground-window, keyboard and
// optional-export imports redirected to the sim. Null when it can't be loaded.
SIM_API HMODULE sim_loadPlugin(const wchar_t* path);
// Loads every *.asi of a folder in name order; the count loaded.
SIM_API int sim_loadPluginsFrom(const wchar_t* folder);
// FreeLibrary (DllMain detach runs); the module's scripts that are still registered are dropped.
SIM_API int sim_unloadPlugin(HMODULE module);
// Unloads every plug-in loaded through the sim, the last loaded first; the count unloaded.
SIM_API int sim_unloadAllPlugins();
// Waits up to ms of real time for an unloaded plug-in's image to leave the process (a thread of it may
// hold it a moment longer); 1 when it is gone. sim_reset waits so for every copy unloaded since the last.
SIM_API int sim_waitUntilUnmapped(HMODULE module, int ms);
// Reloads done for requestPluginReload: after the frame in which a plug-in asked, every loaded
// plug-in is unloaded and loaded again from its path, in load order.
SIM_API int sim_reloadCount();
// Applies the same import redirection to a module that is already loaded (unit tests use it on
// their own executable so that the product code they link runs on the virtual clock).
SIM_API void sim_redirectModule(HMODULE module);
// Stops scheduling a module's scripts (1) or lets them run again (0).
SIM_API void sim_pauseModule(HMODULE module, int paused);
// Stops scheduling one live script of the module (index in registration order: a plug-in's UI script
// 0, its worker 1) while the others run on (1), or lets it run again (0); 1 when there is that script.
// The game stalling a long job: the work queued behind it waits.
SIM_API int sim_holdScript(HMODULE module, int index, int hold);
// Number of live scripts, in all or (module != null) in one module.
SIM_API int sim_scriptCount(HMODULE module);
SIM_API int sim_keyboardHandlerCount();

// ---- frames and the virtual clock ---------------------------------------------------------
// Runs n frames: each advances the clock one step, clears the draw list and resumes every live
// script due in registration order until it calls scriptWait. A script waiting ms resumes on the
// first later frame whose clock is at least ms past its wait (0: the next frame); scripts registered
// during a frame start on the next one. Not from inside a script.
SIM_API void sim_runFrames(int n);
// Frames finished since the reset: inside a frame the running frame's index (the first frame is 0).
SIM_API uint64_t sim_frameIndex();
SIM_API void sim_setFrameStep(double seconds);  // default 1/60 s
SIM_API double sim_clockSeconds();
// Moves the clock by seconds (negative moves it back) without running a frame: a stall. Scripts'
// waits keep their length when the clock goes back.
SIM_API void sim_advanceClock(double seconds);
// The clock starts at one hour of 100-ns ticks (QueryPerformanceFrequency answers 10 MHz) and is not
// set back by sim_reset, so modules redirected for the whole process never see it jump back.

// ---- input -------------------------------------------------------------------------------
// Key messages reach the registered keyboard handlers from an input thread (not the scripts' thread),
// as the hook delivers them between frames. A key down then a key up message:
SIM_API void sim_tapKey(DWORD vk);
// One key message with the scan code from MapVirtualKeyW, the extended flag of the key, Alt from the
// keys held and wasDownBefore from whether the key is held (a second sim_keyDown is a repeat).
SIM_API void sim_keyDown(DWORD vk);
SIM_API void sim_keyUp(DWORD vk);
// The pad state that getPadState answers; connected 0 makes it answer 0.
SIM_API void sim_setPad(const PadReport* report, int connected);
SIM_API uint32_t sim_blockedInput();  // last blockGameInput mask
// XInput pad of a user index 0-3 as XInputGetState answers it, when a plug-in looks that up in an
// XInput DLL; connected 0 makes it answer ERROR_DEVICE_NOT_CONNECTED.
SIM_API void sim_setXInputPad(int user, const PadReport* report, int connected);
// Calls since the reset of the XInputGetState a plug-in looked up in the XInput DLL of this file name
// (xinput1_4.dll, xinput1_3.dll or xinput9_1_0.dll; any other name counts the others together).
SIM_API int sim_xinputCalls(const wchar_t* dllName);
// HID devices behind SetupAPI, hid.dll and the file calls: a device with these ids and top-level
// usage, input reports of that length, on a USB or Bluetooth interface path; its id (from 1).
SIM_API int sim_hidAddDevice(uint16_t vendor, uint16_t product, uint16_t usagePage, uint16_t usage,
                             uint16_t inputReportBytes, int bluetooth);
// The report the device sends once a frame to a read waiting on it (none while empty).
SIM_API void sim_hidSetReport(int device, const uint8_t* bytes, int length);
// Unplugged: reads in flight fail, later opens and reads fail, SetupAPI no longer lists it.
SIM_API void sim_hidUnplug(int device);
// A device that can't be opened for reading (hidden or held by another program); probing still works.
SIM_API void sim_hidSetReadable(int device, int readable);
// Asking for the device's attributes faults (1), as a driver's bad answer would, or works again (0).
SIM_API void sim_hidSetFaulting(int device, int faulting);
// Handles open on the device with read access now.
SIM_API int sim_hidOpenReaders(int device);
// WriteFile calls on device handles since the reset (refused).
SIM_API int sim_hidWrites();
// The last LoadLibraryW or LoadLibraryExW of a redirected module whose name ends with nameEnd (case
// ignored), as it was asked for, with its flags; null when none since the reset.
SIM_API const wchar_t* sim_lastLibraryLoad(const wchar_t* nameEnd, DWORD* flags);
// The hook's key (0 console, 1 plug-in reload) as getHookKey answers it; defaults VK_OEM_3, VK_F12.
SIM_API int sim_hookKey(int which);
// Puts the game's window (1) or another process's window, the desktop's, (0) in front.
SIM_API void sim_setGameInView(int inFront);
// The last value given to setPerfLog since the reset (0 when none).
SIM_API int sim_perfLogValue();

// ---- the game's window and the window in front ---------------------------------------------
// The game's window: a real window of this process with a 1920 x 1080 client, made by the first
// sim_reset, sim_loadPlugin or sim_redirectModule (on that thread) and kept for the process's life.
// sim_reset and sim_loadPlugin also make RiriVode's overlay over it (class "RiriVodeOverlay", shown);
// sim_redirectModule alone doesn't, so that unit tests of the overlay module can make their own.
// Null when wine has no display driver.
SIM_API HWND sim_gameWindow();
// The window that GetForegroundWindow answers in redirected modules (any window, or null for none):
// the game's window after a reset. gameInView answers whether it is the game's window.
SIM_API void sim_setForegroundWindow(HWND window);

// ---- what the plug-in said ----------------------------------------------------------------
SIM_API int sim_logCount();
SIM_API const char* sim_logLine(int index);
// Index of the first log line at or after `from` that contains `text`, -1 when none.
SIM_API int sim_findLog(const char* text, int from);
SIM_API int sim_notificationCount();
SIM_API const char* sim_notification(int index);
SIM_API void sim_clearTranscript();

// ---- what the plug-in drew ----------------------------------------------------------------
// Rectangles and images have their top left corner at (x, y). Text is drawn from y down, aligned at
// x; its size is the font's pixel height as a fraction of the window height (0.03 on a 720-pixel
// window: 21.6 pixels from the top of the tallest glyph to the bottom of the deepest). A '\n' starts
// another line. Textures are numbered from 1.
enum SimDrawKind { SIM_DRAW_RECT = 0, SIM_DRAW_TEXT = 1, SIM_DRAW_IMAGE = 2 };
struct SimDraw {
    int kind;
    float x, y, width, height;  // text: x, y only
    uint32_t rgba;              // rect, text
    float size;                 // text
    int align;                  // text
    int texture;                // image
    float opacity;              // image
    const char* text;           // text (UTF-8), else ""
};
// The draw list of the last finished frame.
SIM_API int sim_drawCount();
SIM_API const SimDraw* sim_draw(int index);
// Renders the last frame's draw list over a plain backdrop at width x height and writes the part of
// cropWidth x cropHeight pixels at left, top to a PNG file; 0 on failure or a part outside the frame.
SIM_API int sim_renderPngRegion(const wchar_t* path, int width, int height, int left, int top, int cropWidth,
                                int cropHeight);
SIM_API int sim_textureCount();

// ---- the hook's and the game's identity ---------------------------------------------------
SIM_API void sim_setGameVersion(uint32_t buildId);  // default 0x6AF783D4
SIM_API void sim_setHookVersion(uint32_t version);  // default 0x011100
// Makes GetProcAddress of an optional RiriVode export fail (available 0) in redirected modules.
SIM_API void sim_setExportAvailable(const char* name, int available);
// GetModuleHandleW calls of redirected modules with this module name (any case) since the reset.
SIM_API int sim_moduleLookups(const wchar_t* name);
// What redirected modules did since the reset to make their writes durable, one line per call in
// call order: "flush <file name>" for FlushFileBuffers, "move <from name> <to name> <flags in hex>"
// for MoveFileExW. Copies at most size - 1 bytes and a terminating 0 to out; the whole length.
SIM_API int sim_fileSyncCalls(char* out, int size);
// Game image stand-in: a PE header with this time stamp and size of image at getGameBase (defaults
// 0x6AF783D4, 0x0B06D000). The whole size is reserved; only the first 64 KB (the header and one
// .text section from 0x1000) and the pages of the game routines' stubs (the game's script tasks,
// below) are readable. Each image built lies at a base no earlier one had.
SIM_API void sim_setGameImage(uint32_t timeDateStamp, uint32_t sizeOfImage);
// No game image at all: getGameBase answers 0 until sim_setGameImage or sim_reset builds one.
SIM_API void sim_dropGameImage();
// A page that faults on any access (for fault guard tests).
SIM_API void* sim_faultingAddress();
// The game image's import of gameinput.dll's GameInputCreate, bound to `create` (a test loads the
// fixture gameinput.dll and passes its export, or any other address for a false match): form 1 an
// import descriptor in the import directory, form 2 the same descriptor and name in a read-only
// .rdata section that the import directory doesn't list (a packed game's), 0 none (the default).
// 1 when laid out; undone by sim_reset and sim_setGameImage.
SIM_API int sim_setGameInputImport(int form, const void* create);

// ---- game memory: page protections and page queries --------------------------------------
// Re-protects the 4 KB page at this offset of the game image with a Windows protection (PAGE_NOACCESS,
// PAGE_EXECUTE_READ | PAGE_GUARD, ...): a page of the committed first 64 KB or of a routine; 1 when
// done, 0 for an offset that is not a committed page's start or a protection Windows refuses.
// PAGE_NOCACHE and PAGE_WRITECOMBINE show in redirected modules' VirtualQuery answers for the first
// 64 KB, as on Windows. The image is rebuilt (read/write, its routines' pages execute/read) by
// sim_reset and sim_setGameImage.
SIM_API int sim_setGamePageProtection(uint32_t offset, uint32_t protect);
// Redirected modules' VirtualQuery answers the 4 KB page holding this address as committed read/write,
// whatever it is: as if a game thread took the page away just after the query, so a read that trusts
// the answer faults. Null (after a reset): every page answered as it is.
SIM_API void sim_setPageTakenAfterQuery(const void* page);
// VirtualQuery calls of redirected modules since the reset.
SIM_API int sim_virtualQueryCount();
// Counts from now on the VirtualQuery calls of redirected modules that ask about an address inside
// this module's image (null watches none); the count since the last watch.
SIM_API void sim_watchVirtualQueries(HMODULE module);
SIM_API int sim_watchedVirtualQueries();

// ---- natives -----------------------------------------------------------------------------
// nativeExists answers 0 for this hash and the call answers zeros (available 0).
SIM_API void sim_setNativeAvailable(uint64_t hash, int available);
// The next calls of this hash raise an access violation inside nativeCall (fault 1).
SIM_API void sim_setNativeFault(uint64_t hash, int fault);
SIM_API uint64_t sim_nativeCallCount();                 // all calls since reset
SIM_API uint64_t sim_nativeCallsOf(uint64_t hash);      // calls of one hash since reset
// Every hash called since reset with its calls, into the first max places of the two arrays (in no
// fixed order); answers how many hashes were called.
SIM_API int sim_calledNatives(uint64_t* hashes, uint64_t* calls, int max);
SIM_API int sim_unknownNativeCount();                   // distinct unknown hashes called
SIM_API uint64_t sim_unknownNative(int index);
SIM_API int sim_miscalledNativeCount();                 // calls of known hashes with a wrong word count
SIM_API uint64_t sim_miscalledNative(int index);        // the hash of the index-th such call (the first 1024)
// Calls of unknown hashes and of known ones with a wrong word count since the process started, and
// the hash of the last: sim_reset leaves both alone.
SIM_API uint64_t sim_wrongNativeCallsEver();
SIM_API uint64_t sim_lastWrongNative();
// The words pushed for the last call of a hash (count, and copies into words up to max).
SIM_API int sim_lastNativeArgs(uint64_t hash, uint64_t* words, int max);

// ---- world -------------------------------------------------------------------------------
// Headings are radians, 0 along +y and growing counter-clockwise (a heading h faces (-sin h, cos h)),
// as the game's heading native gives them; the player starts facing -x (a quarter turn). Rotations
// (the rotation natives, a vehicle's tilt, the camera) are degrees.
enum SimEntityType { SIM_PED = 1, SIM_VEHICLE = 2, SIM_OBJECT = 3 };
// The player ped exists only from frame n on (0: from the start), n as sim_frameIndex counts.
SIM_API void sim_setPlayerFromFrame(uint64_t frame);
SIM_API Entity sim_playerPed();  // null before the player exists
SIM_API Entity sim_addEntity(int type, ModelKey model, const Vec3* position, float heading);
// The entity goes with everything every area kept of it.
SIM_API int sim_removeEntity(Entity entity);
SIM_API int sim_entityExists(Entity entity);
// A seated ped is where its vehicle is.
SIM_API int sim_entityPosition(Entity entity, Vec3* out);
SIM_API int sim_setEntityPosition(Entity entity, const Vec3* position);
// 0 when the entity doesn't exist (health -1).
SIM_API int sim_entityType(Entity entity);
SIM_API ModelKey sim_entityModel(Entity entity);
SIM_API float sim_entityHeading(Entity entity);
SIM_API int sim_setEntityHeading(Entity entity, float heading);
SIM_API int sim_entityHealth(Entity entity);  // 200 when spawned
SIM_API int sim_setEntityHealth(Entity entity, int health);
SIM_API int sim_entityVisible(Entity entity);
SIM_API int sim_setEntityVisible(Entity entity, int visible);
// Live entities of a type (0: all), the player once it exists.
SIM_API int sim_entityCount(int type);
// Default 30, where the player stands. The ground probe finds it when it lies at or below the probe's
// start (so a NaN or minus infinity is found and written as it is, a height above the start isn't).
SIM_API void sim_setGroundHeight(float height);
SIM_API float sim_groundHeight();
// Every vehicle that appears from now on falls through the ground `frames` frames after it appeared
// and lies depthUnderGround metres under the ground at its spot from then on (the flat ground where
// the probe finds none); frames -1 (after a reset): vehicles stay where they are put.
SIM_API void sim_setVehicleSinking(float depthUnderGround, int frames);
SIM_API void sim_setGameTime(int hours, int minutes, int seconds);  // default 12:00:00
SIM_API int sim_gameTimeSeconds();                                   // seconds since midnight

// ---- game access: nativeExists asks, seats, aim, weapons and the model store ------------------
// How often nativeExists was asked about a hash since the reset.
SIM_API uint64_t sim_nativeExistsAsks(uint64_t hash);
// Seats a ped in a vehicle (seat -1 the driver, passenger seats from 0), moving whoever sat there
// out; a null vehicle takes the ped out, standing where its vehicle is. 0 when the ped, the vehicle
// or the seat isn't there.
SIM_API int sim_setPedInVehicle(Entity ped, Entity vehicle, int seat);
// The native that clears a ped's tasks at once (0x834CDF67555CB075) takes a seated ped out, standing
// where its vehicle is, unless the game holds it in its seat: keeps 1 (0 for every ped after a reset).
SIM_API int sim_setPedKeepsSeat(Entity ped, int keeps);
SIM_API Entity sim_pedVehicle(Entity ped);  // null on foot
SIM_API int sim_pedSeat(Entity ped);        // -2 on foot
// Passenger seats of a vehicle besides the driver's, 0 to 32 (3 when added).
SIM_API int sim_setVehicleSeats(Entity vehicle, int passengerSeats);
// What the player aims at (null: nothing); a target that stops existing reads as nothing.
SIM_API void sim_setPlayerAimTarget(Entity target);
// The weapon collections handed to a ped (their name hashes), oldest first.
SIM_API int sim_pedWeaponCollectionCount(Entity ped);
SIM_API uint32_t sim_pedWeaponCollection(Entity ped, int index);
// Makes a key a valid model of a type (SimEntityType; a boat is a vehicle) that loads loadFrames
// frames after its first request and stays loaded until released. Keys never added are invalid and
// never load; the player's model is valid and loaded from the start. 0 for key 0 or a bad type.
SIM_API int sim_addModel(ModelKey key, int type, int boat, int loadFrames);
// Makes a key invalid again, as in a build that lacks the model (the player's model stays).
SIM_API void sim_removeModel(ModelKey key);
SIM_API int sim_modelLoaded(ModelKey key);
// The side and home group (relationship group hashes) the game gives a model's new peds, as police
// models get the police side; 0 each (after sim_addModel) mixes them from the key. 0 for a key the
// store doesn't know.
SIM_API int sim_setModelGroups(ModelKey key, uint32_t side, uint32_t home);

// ---- peds in a fight: maximum health, the game's verdicts, combat settings, wanted level -------
// What the maximum health native answers for a ped (200 when spawned); 0 when no such ped.
SIM_API int sim_setEntityMaxHealth(Entity ped, int health);
// The maximum health the native answers for an entity; 0 when no such entity.
SIM_API int sim_entityMaxHealth(Entity entity);
// What the is-dead and ragdoll natives answer for a ped (0 when spawned); 0 when no such ped. Health
// (sim_setEntityHealth) is independent of both: only the game's own verdict makes a ped dead.
SIM_API int sim_setPedDead(Entity ped, int dead);
SIM_API int sim_setPedRagdoll(Entity ped, int ragdoll);
// The value the combat setting natives last gave a ped, which 0 to 3 by the settings' numbers;
// -1 when never set (or no such ped).
SIM_API int sim_pedCombatSetting(Entity ped, int which);
// A combat attribute by the game's number: 1 on, 0 off, -1 never set (or no such ped). The read
// native answers the ped's model's for one never set (sim_pedCombatAttributeOn).
SIM_API int sim_pedCombatAttribute(Entity ped, int number);
SIM_API int sim_setPedCombatAttribute(Entity ped, int number, int on);
// A combat float by the game's number: 1 with *out set, 0 when never set (the read native answers
// 0.0 then) or no such ped.
SIM_API int sim_pedCombatFloat(Entity ped, int number, float* out);
SIM_API int sim_setPedCombatFloat(Entity ped, int number, float value);
// ---- a ped's own traits: what the game made it beyond its place and health ----------------------
// A new ped takes its model's side and home group (SimBodyState), personality, brawling style,
// integer values by id (ids 0 to 39, some 0 or below; any other id reads 0), config flags 0 to 1115
// (raw values, about one in eight set to 1) and combat attributes 0 to 162 (about one in four on), so
// peds of two models differ. The natives read and write them; these read and set them too (0 for no
// such ped). The weapon-to-hold native answers the bare hands (0x5595784F) for a person, which the
// current-weapon native takes as emptying its hands; the in-melee native answers sim_setPedInMelee's.
SIM_API uint32_t sim_pedPersonality(Entity ped);
SIM_API int sim_setPedPersonality(Entity ped, uint32_t personality);
SIM_API uint32_t sim_pedBrawlingStyle(Entity ped);
SIM_API int sim_setPedBrawlingStyle(Entity ped, uint32_t style);
SIM_API int sim_pedValue(Entity ped, int id);
SIM_API int sim_setPedValue(Entity ped, int id, int value);
SIM_API int sim_pedConfigFlag(Entity ped, int id);
SIM_API int sim_setPedConfigFlag(Entity ped, int id, int value);
// The attribute as the read native answers it: what a native or a test set, else the model's.
SIM_API int sim_pedCombatAttributeOn(Entity ped, int number);
SIM_API int sim_setPedInMelee(Entity ped, int inMelee);
// The player's wanted level as the game's wanted level native answers it (0 after a reset).
SIM_API void sim_setWantedLevel(uint32_t level);

// ---- the player's vitals, Focus and standing with the police ------------------------------
constexpr int SIM_VITAL_COUNT = 6;
// What a ped keeps of its vitals and of the switches the player effects set. A new ped has vital 0
// and 2 to 5 at 100 of 100, no armour (vital 1's capacity 0), no profile, every switch 0, stamina 0,
// Focus off with an empty meter that 13 fills.
struct SimVitals {
    float capacity[SIM_VITAL_COUNT];
    float value[SIM_VITAL_COUNT];
    uint32_t armourProfile;  // the last profile hash applied, 0 none
    int32_t frozen;          // the switches as last set (the second argument word)
    int32_t policeIgnore;
    int32_t everyoneIgnores;
    int32_t neverWanted;
    float stamina;
    int32_t focusOn;
    float focus;
    float focusFull;
};
// 1 and the vitals of a live ped, 0 otherwise.
SIM_API int sim_pedVitals(Entity ped, SimVitals* out);
SIM_API int sim_setPedVitals(Entity ped, const SimVitals* vitals);
// The wanted-level cap (5 after a reset); setting the level never goes above it.
SIM_API uint32_t sim_wantedCap();
SIM_API void sim_setWantedCap(uint32_t cap);
// Whether the standard armour profile gives armour (1 after a reset).
SIM_API void sim_setArmourFromProfile(int gives);
// The game's scripts take invincibility off the player every this many seconds (3 after a reset; 0
// never).
SIM_API void sim_setGodModeReset(double seconds);
// Ties the ped to the other lead (Jason while the game's current player character is Lucia, else
// Lucia) and makes it that record's ped, as sim_setStoryPed does; null leaves the other lead absent.
SIM_API void sim_setOtherProtagonist(Entity ped);
// The ped the player controls from now on (the game's switch of the controlled ped).
SIM_API void sim_setPlayerPed(Entity ped);

// ---- nearby lists, the camera and screen projection ---------------------------------------
// The two list natives point their out-area at a record of the live peds (or vehicles) within 200 m
// of the centre, the centre left out, in slot order: the count at offset 16, 16-byte entries from
// offset 40. The layout the next calls give it (SIM_RECORD_READABLE after a reset): unreadable as a
// whole, or readable for its first 48 bytes only, the entries running into a no-access page.
enum SimNearbyRecord { SIM_RECORD_READABLE = 0, SIM_RECORD_UNREADABLE = 1, SIM_RECORD_ENTRIES_UNREADABLE = 2 };
SIM_API void sim_setNearbyRecord(int layout);
// The count field the record shows (-1, the default: the number of entries written); entries past
// those written read as null, up to 765 of them.
SIM_API void sim_setNearbyCount(int64_t count);
// The camera, gameplay and rendered alike: position, and rotation in degrees (x pitch, z yaw);
// a null argument keeps what was set. After a reset it stands 4 m behind the player's starting spot
// looking at its head.
SIM_API void sim_setCamera(const Vec3* position, const Vec3* rotationDegrees);
// The rendered camera's field of view in degrees (50 after a reset), answered as it is.
SIM_API void sim_setCameraFov(float degrees);
// With 1 the rotation natives answer radians, as some game builds do (0, degrees, after a reset).
SIM_API void sim_setCameraRadians(int radians);
// What the camera-settled native answers (1 after a reset).
SIM_API void sim_setCameraSettled(int settled);
// The game's screen projection: with projects 1 it writes x and y and answers 1 for every point,
// with 0 (after a reset) it answers 0 and writes nothing; with 2 it projects each point through the
// camera, as sim_projectPoint does.
enum SimProjection { SIM_PROJECT_NONE = 0, SIM_PROJECT_FIXED = 1, SIM_PROJECT_THROUGH_CAMERA = 2 };
SIM_API void sim_setScreenProjection(int projects, float x, float y);
// Where the point lies on the game window through the camera (its field of view vertical, the window
// 16:9): 1 with x and y as fractions when it is in front and on the screen, else 0.
SIM_API int sim_projectPoint(Vec3 point, float* x, float* y);

// ---- what the typed wrappers read and change: body states, groups, blips, waypoint ------------
// Flags of a body's state (SimBodyState::flags).
enum SimBodyFlag : uint32_t {
    SIM_IN_AIR = 1,         // both in-the-air natives answer 1
    SIM_SHOOTING = 2,
    SIM_FLEEING = 4,
    SIM_ANIMAL = 8,         // the is-human native answers 0
    SIM_DAMAGED = 16,       // the was-damaged native answers 1, until the damage is cleared
    SIM_FREE_AIMING = 32,   // on the player ped: the player free-aims
    SIM_INVINCIBLE = 64,    // set and cleared by the invincibility native
    SIM_MISSION = 128,      // marked as a mission entity
    SIM_NO_RAGDOLL = 256,   // the can-ragdoll native said no
};
// What a body keeps beyond its place and health; all zero for a new body, except the player, which
// is in its own group (sim_playerGroup) from the reset on, and a new ped's relationship and home
// groups, which are its model's (sim_pedPersonality's section).
struct SimBodyState {
    uint32_t flags;            // SimBodyFlag bits
    float speed;               // metres per second; the forward speed native sets a vehicle's, negative
                               // backwards (the speed native answers its size)
    int32_t moveMode;
    Entity damagedBy;          // who damaged it last (read while SIM_DAMAGED)
    Entity sees;               // the one entity it has in sight
    Entity combatTarget;       // set by the combat task, cleared by any other task or a clear
    Entity group;              // the group it is a member of, null when none
    uint32_t relationshipGroup;
    uint32_t homeGroup;
};
// 1 and the state for a live body, 0 otherwise.
SIM_API int sim_bodyState(Entity entity, SimBodyState* out);
SIM_API int sim_setBodyState(Entity entity, const SimBodyState* state);
// A fight the game runs of its own beside the ped's combat task: while on, the in-combat-with native
// answers 1 for (ped, target). 0 when either isn't there.
SIM_API int sim_setInCombatWith(Entity ped, Entity target, int on);
// The attacker damaged the victim: the was-damaged native answers 1, and the damaged-by native 1 for
// this attacker and every other one since, until the victim's damage is cleared. 0 when either isn't
// there.
SIM_API int sim_setDamagedBy(Entity victim, Entity attacker);
// The player's group handle, made at the reset.
SIM_API Entity sim_playerGroup();
// A minimap blip: ids count up from 1 after a reset; attaching one to an entity hands it a new id.
struct SimBlip {
    Vec3 position;      // where it was added or last moved to
    uint32_t style;     // the style it was added with
    uint32_t sprite;    // 0 until set
    uint32_t modifier;  // the last modifier added, 0 when none
    float scale;        // 1 until set
    Entity entity;      // what it is attached to, null when none
};
// 1 and the blip when it exists.
SIM_API int sim_blip(int id, SimBlip* out);
// The map waypoint at the position; null removes it (none after a reset).
SIM_API void sim_setWaypoint(const Vec3* position);

// ---- the ground field: areas that stream in, water, ground that gives way, decks, road nodes ---
// Outside every area the flat ground (sim_setGroundHeight) lies everywhere, always loaded. An area is a
// disc where the ground lies at its height instead (the last area added over a point wins). It
// streams in streamFrames frames after the first collision request inside it or the first frame the
// player is in it (-1: never, a spot off the map); until then the ground probe finds nothing there
// and the collision-loaded native answers 0 for an entity in it. Once in, the collision-loaded native
// answers reportsCollision. An area that doesn't hold lets whatever isn't frozen (or seated) fall through
// its ground at 15 m/s, though the probe still finds it. Water lies at waterSurface over its ground.
struct SimGroundArea {
    float x, y, radius;
    float height;
    int streamFrames;
    int holds;
    int reportsCollision;
    int water;
    float waterSurface;
};
// The new area's id (from 1).
SIM_API int sim_addGroundArea(const SimGroundArea* area);
// Changes an area in place (a roof that appears, a floor that gives way), keeping how far it has
// streamed; 0 for an id that names none.
SIM_API int sim_setGroundArea(int id, const SimGroundArea* area);
// Makes an area a deck (a bridge) over lower ground at lowerHeight: a probe that starts below the
// deck finds the lower ground, one from above the deck finds the deck. 0 for an id that names none.
SIM_API int sim_setGroundAreaDeck(int id, float lowerHeight);
// A road node of the game's road network (none after a reset): its position and its heading as the
// road node native gives it out (radians; a test may give degrees, as some builds' nodes carry). The
// native answers the node nearest its probe point (3D) within 100 m, through its vector and float
// outputs; none within reach answers 0 and leaves both alone.
SIM_API void sim_addRoadNode(const Vec3* position, float heading);
SIM_API void sim_clearRoadNodes();
// A model's box for the dimension native: the minimum and maximum corners around its origin (none
// after a reset: the native leaves both vectors as they were).
SIM_API void sim_setModelBox(ModelKey model, const Vec3* minimum, const Vec3* maximum);

// ---- kinematic peds: gravity, ground, gait, jumps and forces ---------------------------------
// A kinematic ped (none after a reset; the player too only when a test makes it one) is moved by the
// frame once its scripts have run, over the frame's step dt:
//   - forces: each force native call adds its vector (in the ped's own axes when it says so: x to its
//     right, y ahead) as an acceleration in m/s² for this frame (mass 1): velocity += force × dt;
//   - on the ground (not in the air and not moving up) the ped's gait drives it along its heading:
//     the horizontal velocity closes on gait speed × move rate by dt / 0.5 s of the gap each frame
//     (walk 1.6, run 4.5, sprint 7.0 m/s, still 0), and the vertical velocity is 0;
//   - in the air, or moving up, gravity takes 9.81 m/s² × dt off the vertical velocity;
//   - position += velocity × dt; the wall (when set) holds it on its side, taking out the velocity
//     into it; at or below the ground height while not moving up it stands on the ground, with no
//     vertical velocity;
//   - a jump pressed leaves the ground at the next step at 4 m/s up; the ped is jumping from the
//     press until it lands again. Both in-the-air natives answer whether it is off the ground, the
//     speed native answers the length of its velocity.
// A seated ped isn't moved.
enum SimGait { SIM_GAIT_STILL = 0, SIM_GAIT_WALK = 1, SIM_GAIT_RUN = 2, SIM_GAIT_SPRINT = 3 };
struct SimMotion {
    Vec3 velocity;   // m/s
    int gait;        // SimGait, which of the gait natives answers 1
    float moveRate;  // as the move rate native set it (1 after a reset)
    int jumping;
    int inAir;
    int kinematic;
};
// 0 when no such ped.
SIM_API int sim_setPedKinematic(Entity ped, int kinematic);
SIM_API int sim_pedMotion(Entity ped, SimMotion* out);
SIM_API int sim_setPedVelocity(Entity ped, const Vec3* velocity);
SIM_API int sim_setPedGait(Entity ped, int gait);
// The player presses jump (on the ground only; 0 otherwise).
SIM_API int sim_pedJump(Entity ped);
// A wall through the point, facing along the horizontal normal: kinematic peds stay on that side.
// Null removes it (none after a reset).
SIM_API void sim_setWall(const Vec3* point, const Vec3* normal);
// What one of the game's ped state tests answers for a ped (0 after a reset): the tests the movement
// controllers ask besides ragdoll (sim_setPedRagdoll) and dead (sim_setPedDead). 0 for a hash that is
// no such test, or no such ped.
SIM_API int sim_setPedStateTest(Entity ped, uint64_t hash, int on);

// ---- counters for the bench ---------------------------------------------------------------
struct SimFrameStats {
    // Real time spent in each script (registration order) last frame, read on the time stamp counter
    // (its rate taken against the performance counter over the run since the first frame: that
    // counter's wine call would add its own time to what it measured).
    double scriptMs[8];
    int scripts;
    uint32_t nativeCalls;     // last frame
    uint32_t drawCalls;       // last frame
    uint32_t heapAllocations; // malloc/calloc/realloc/new by redirected modules, last frame
    uint32_t heapFrees;       // free of a block by redirected modules, last frame
    // Real time and calls of the module walk (CreateToolhelp32Snapshot, Module32FirstW, Module32NextW)
    // by redirected modules, last frame: a share of the script times above.
    double toolhelpMs;
    uint32_t toolhelpCalls;
    // Real time each script (as scriptMs) spent inside the hook's calls last frame (the native,
    // drawing, log, notification and spawn calls, the switch into the script and its scriptWait): a
    // share of scriptMs, so scriptMs - hookMs is the plug-in's own work. The clock is read first and
    // last inside each call, so the call itself is all of it that counts as the plug-in's; nativeInit
    // and nativePush64 aren't timed, as reading the clock twice would cost more than they do.
    double hookMs[8];
    // The hook's calls each script (as scriptMs) made last frame whose time is in hookMs.
    uint32_t hookCalls[8];
};
SIM_API void sim_lastFrameStats(SimFrameStats* out);
// The heap blocks of 16 kB or more that redirected modules took (malloc, calloc, realloc, new) and
// haven't given back: what an unload leaves of them shows here.
SIM_API int sim_largeHeapBlocks();
// The heap allocations (malloc, calloc, realloc, new) redirected modules made, on any thread, since
// the frame running now began or, between frames, since the last one began: the difference around a
// call a test makes between frames is that call's when no other thread allocates meanwhile.
SIM_API uint32_t sim_heapAllocationsSoFar();

// ---- the hook's own keys, for tests of odd answers ------------------------------------------
// Sets what getHookKey answers for which (0 console, 1 plug-in reload) to any value, 0 and values out
// of range included, without the checks setHookKey makes.
SIM_API void sim_setHookKey(int which, int vk);
// setHookKey refuses every change (1) or takes them again (0); sim_reset takes them again.
SIM_API void sim_refuseHookKeys(int refused);

// ---- WinHTTP: scripted servers -----------------------------------------------------------
// Redirected modules' WinHTTP calls never reach the network: WinHttpConnect fails for a host that no
// script names (or whose script fails at connect), a path of a named host that has no script fails at
// the send, and a scripted path answers its reply. Hosts and paths are ASCII, matched exactly; the
// calls come from the plug-in's own threads. sim_reset drops every script and count below and ends a
// reply still waiting with a failure.
enum SimHttpStep {
    SIM_HTTP_NO_FAILURE = 0,
    SIM_HTTP_CONNECT = 1,       // WinHttpConnect
    SIM_HTTP_OPEN_REQUEST = 2,  // WinHttpOpenRequest
    SIM_HTTP_SEND = 3,          // WinHttpSendRequest
    SIM_HTTP_RECEIVE = 4,       // WinHttpReceiveResponse
    SIM_HTTP_STATUS = 5,        // WinHttpQueryHeaders of the status code
    SIM_HTTP_READ = 6,          // WinHttpReadData
};
// What sim_reset does to WinHTTP alone, for tests that keep their scripts running.
SIM_API void sim_clearHttp();
// The reply of a host and path: status, body (read in pieces of what the caller asks for) and a
// Location header (null for none).
SIM_API void sim_setHttpReply(const char* host, const char* path, int status, const char* body, const char* location);
// The step at which requests of a host and path fail (SIM_HTTP_NO_FAILURE: none).
SIM_API void sim_setHttpFailure(const char* host, const char* path, int step);
// The reply waits in WinHttpReceiveResponse: ms real milliseconds from the call, or with virtualClock
// 1 until the virtual clock is ms past where it was when the delay was set. A receive time-out below
// ms fails the receive at the time-out instead.
SIM_API void sim_setHttpDelay(const char* host, const char* path, int ms, int virtualClock);
// WinHttpOpen fails for this access type (WINHTTP_ACCESS_TYPE_*; -1, the default: for none).
SIM_API void sim_refuseHttpAccessType(int accessType);
// WinHttpOpenRequest calls of a host and path; with path null, WinHttpConnect calls of the host.
SIM_API int sim_httpRequestCount(const char* host, const char* path);
// Body bytes handed out by WinHttpReadData for a host and path.
SIM_API uint64_t sim_httpBytesRead(const char* host, const char* path);
// WinHttpOpen calls since the reset, refused ones included.
SIM_API int sim_httpSessionCount();
// WinHTTP handles handed out and not closed yet (kept over sim_reset).
SIM_API int sim_httpOpenHandles();
// What the last request passed (each field from its last call).
struct SimHttpSeen {
    char userAgent[256];   // WinHttpOpen, UTF-8
    char host[128];        // WinHttpConnect
    char path[256];        // WinHttpOpenRequest
    char verb[16];
    char headers[256];     // WinHttpSendRequest's extra headers
    uint32_t accessType;   // WinHttpOpen of the last session that opened
    uint32_t port;
    uint32_t requestFlags;       // WinHttpOpenRequest's flags
    uint32_t disabledFeatures;   // WINHTTP_OPTION_DISABLE_FEATURE bits set on the last request
    int32_t timeouts[4];         // WinHttpSetTimeouts: resolve, connect, send, receive (0: never set)
    int referrerOrAcceptTypes;   // 1 when WinHttpOpenRequest got a referrer or accept types
};
SIM_API void sim_httpLastSeen(SimHttpSeen* out);
// Waits (real time) until at least `sessions` WinHttpOpen calls happened since the reset and every
// thread that made one has ended: 1 then, 0 after timeoutMs.
SIM_API int sim_httpWait(int sessions, int timeoutMs);

// ---- the game's script tasks ---------------------------------------------------------------
// Each image of at least 0x381B000 bytes holds x64 stubs that jump into the sim: the task hold routine
// at 0x381A110 and the release routine at 0x205D410 (the offsets build 1.0.2.1 has them at), and the
// script thread's virtual table (at 0x381AC00) whose fifth function (at 0x381A800) answers the script
// program. While the frame runs the scripts, the frame thread's TLS array (TEB + 0x58) is a copy of
// its real one with the game's TLS block in one more slot (20 after a reset): the script thread at
// +0x1478, the task pool holder at +0x1470. The program's tables hold the ped task type at index 1400
// and the vehicle (and give-item) task type at 18. The create and give-item natives start a task
// whose record shows status 1 until its frames are up, and then the status given here: 5 finishes it
// (with the new entity, or the item given, or with the refusal word set and entity words that name
// nothing), 6 or more ends it without an entity. Frames below 0: it never ends. A released task that
// hasn't ended still ends later, as the game's do. Defaults after a reset: 2 frames, 5, not refused.
SIM_API void sim_setScriptTaskOutcome(int frames, int status, int refused);
// With 0 the hold routine writes no handle (1 after a reset): the task never started and never ends.
SIM_API void sim_setTaskHoldGivesHandle(int gives);
// Tasks make this model instead of the one asked for (0 after a reset: as asked), as another script's
// task does in a record the game freed and handed on.
SIM_API void sim_setScriptTaskMadeModel(ModelKey model);
enum SimGameStub { SIM_STUB_SCRIPT_PROGRAM = 0, SIM_STUB_TASK_HOLD = 1, SIM_STUB_TASK_RELEASE = 2 };
// The offsets of the task hold and release stubs in the stand-in image: build 1.0.2.1's.
enum SimTaskRoutine { SIM_TASK_HOLD_ROUTINE = 0x381A110, SIM_TASK_RELEASE_ROUTINE = 0x205D410 };
// With 1 the stub's routine raises an access violation each time it is called.
SIM_API void sim_setGameStubFault(int stub, int fault);
// The TLS slot of the game's block (0 to 127); a slot the thread's real array uses holds no block.
SIM_API void sim_setScriptTlsSlot(int slot);
// Tasks started since the reset (heldOnly 1: those held now), and those that haven't ended.
SIM_API int sim_scriptTaskCount(int heldOnly);
SIM_API int sim_runningScriptTaskCount();
// How many items give-item tasks handed to a ped.
SIM_API int sim_pedItemCount(Entity ped);
// With 0 no delete native removes the entity (1 when added); 0 when no such entity.
SIM_API int sim_setEntityDeletable(Entity entity, int deletable);
// The delete natives remove the entity only at the asks-th ask from now on, turning down the ones
// before it (1 when added: the first ask); 0 when no such entity.
SIM_API int sim_setEntityDeleteAsks(Entity entity, int asks);
// The next `times` vehicle creations are turned down both ways: the script task's create native
// answers no task, and RiriVode's spawnVehicle answers 0 (0 after a reset).
SIM_API void sim_refuseVehicleCreations(int times);
// The same for the next `times` ped creations: the create-ped native and RiriVode's spawnPed.
SIM_API void sim_refusePedCreations(int times);

// ---- a hook that won't reload ---------------------------------------------------------------
// With 1, requestPluginReload answers 0 and schedules nothing, as a hook that can't reload now;
// 0 (the default again after sim_reset) lets it reload as usual.
SIM_API void sim_setPluginReloadRefused(int refused);

// ---- MetaPed dressing and model looks --------------------------------------------------------
// Images large enough hold the routines of build 1.0.2.1 at its offsets (the ped record 0x526E340,
// look record 0xFE83B0, category removal 0x27AB720, item key 0x1A67930, files loaded 0x19E4DD0,
// request 0x7A0E80, piece removal 0x19E50C0, the dress sequence's 0x1AD8D40, 0x1AD8A60, 0x2772770,
// 0x27993D0 and its callbacks, model lookup 0xBF810, look reader 0x5B56080, outfit holder 0x2778940,
// put a look on 0x19E4E60), each starting with that build's bytes, and the ped pool pointer at
// 0xABB6918. Every ped the ped-record routine is asked about gets a record in the pool; a ped has no
// MetaPed look until given components here. A dress build finishes two frames after it started, and
// only when the records it was handed still hold what they held at the start.
// The routines of 1.0.2.1 that the stand-in image holds, by their offsets (the faults and call counts
// below name them so).
enum SimGameRoutine {
    SIM_ROUTINE_PED_RECORD = 0x526E340,
    SIM_ROUTINE_LOOK_RECORD = 0xFE83B0,
    SIM_ROUTINE_REMOVE_CATEGORIES = 0x27AB720,
    SIM_ROUTINE_ITEM_KEY = 0x1A67930,
    SIM_ROUTINE_FILES_LOADED = 0x19E4DD0,
    SIM_ROUTINE_REQUEST_FILES = 0x7A0E80,
    SIM_ROUTINE_REMOVE_PIECE = 0x19E50C0,
    SIM_ROUTINE_CREATE_INVENTORY = 0x1AD8D40,
    SIM_ROUTINE_TIE_INVENTORY = 0x1AD8A60,
    SIM_ROUTINE_ADD_INVENTORY_ITEM = 0x2772770,
    SIM_ROUTINE_START_BUILD = 0x27993D0,
    SIM_ROUTINE_MODEL_LOOKUP = 0xBF810,
    SIM_ROUTINE_READ_LOOK = 0x5B56080,
    SIM_ROUTINE_OUTFIT_HOLDER = 0x2778940,
    SIM_ROUTINE_PUT_LOOK_ON = 0x19E4E60,
};
// A ped's components as {category, item} pairs (count -1: no MetaPed look); 0 when it's no ped.
SIM_API int sim_setPedComponents(Entity ped, const uint32_t* categoryItemPairs, int count);
// The component count its look record reports (-1: the real count again).
SIM_API void sim_setPedComponentCount(Entity ped, int64_t count);
// Copies up to max pairs; the number the ped has.
SIM_API int sim_pedComponents(Entity ped, uint32_t* categoryItemPairs, int max);
// A piece the clothing loader knows (also a look key, category 0): its category, the bodies it's made
// for (bit 0 body 0, bit 1 body 1) and the requests its files need before they count as loaded.
SIM_API void sim_addMetapedItem(uint32_t item, uint32_t category, int bodies, int requestsNeeded);
SIM_API int sim_metapedItemRequests(uint32_t item);
// How the game takes a piece added above: its files are in loadFrames frames after the first request
// (0 at once), every request is refused (1), it shows on the ped settleFrames frames after it was put
// on (0 at once, -1 never, though the put-on native says yes), and it goes on beside what its
// category holds (1) rather than in its place.
SIM_API void sim_setMetapedItemGame(uint32_t item, int loadFrames, int refused, int settleFrames, int beside);
// A ped's pieces with their keys: key 0 the game's usual one for the item; hasKey 0 a piece the game
// keeps no key beside.
struct SimPedPiece {
    uint32_t category;
    uint32_t item;
    uint64_t key;
    uint32_t word;
    int32_t hasKey;
};
SIM_API int sim_setPedPieces(Entity ped, const SimPedPiece* pieces, int count);
// Copies up to max pieces (keys as put on, 0 the usual one); the number the ped has.
SIM_API int sim_pedPieces(Entity ped, SimPedPiece* out, int max);
// A model in the game's model list with its filed-under key and look keys.
SIM_API void sim_setModelLooks(ModelKey model, uint32_t filedUnder, const uint32_t* lookKeys, int count);
// Those looks of the model (by index) count as loaded before anyone asks for them, as the game keeps
// the looks of the peds around loaded; call it after sim_setModelLooks and sim_addMetapedItem, which
// starts an item unloaded again.
SIM_API void sim_setModelLooksReady(ModelKey model, const int* indices, int count);
SIM_API void sim_setModelBodyWord(ModelKey model, uint32_t word);
SIM_API void sim_changePedModel(Entity ped, ModelKey model);
// The put-on routine takes a look at its calls-th call from now (-1: never; 1 after a reset).
SIM_API void sim_setLookPutOnCalls(int calls);
// With 0 the outfit holder routine answers null, as for a look whose outfit the game hasn't made (1
// after a reset).
SIM_API void sim_setLookOutfitPresent(int present);
SIM_API uint32_t sim_pedWornLook(Entity ped);
// The pieces the game dresses a ped in when it puts the look of that key on: the ped's pieces become
// these whole, so pieces put on live before are gone (a look given no pieces leaves the ped's as they
// were).
SIM_API void sim_setLookPieces(uint32_t lookKey, const SimPedPiece* pieces, int count);
// The next `times` category removals are undone by the game one frame later.
SIM_API void sim_setCategoriesComeBack(int times);
// The game dressing the ped again on a schedule, as it does in interiors and cutscenes: every `frames`
// frames from now it puts back what category and piece removals took off the ped since its last
// putting back (0 stops it; a reset stops all).
SIM_API void sim_setClothesBackEvery(Entity ped, int frames);
// With 1 the piece removal leaves the item on: the game takes it off only with its whole category.
SIM_API void sim_setKeptOnPieceRemoval(uint32_t item, int kept);
// With 1 the routine at that offset raises an access violation each time it is called.
SIM_API void sim_setGameRoutineFault(uint32_t offset, int fault);
// Calls of the routine at that offset since the reset, and of all of them.
SIM_API int sim_gameRoutineCalls(uint32_t offset);
SIM_API int sim_gameRoutineCallTotal();
// Changes one byte of the image (a signature that isn't the build's); 1 when done.
SIM_API int sim_setGameByte(uint32_t offset, uint8_t value);
// With 0 the pool pointer holds null.
SIM_API void sim_setPedPoolPresent(int present);
// The pool slot holding the ped's record (a ped takes the first free slot when first asked about),
// -1 when it has none.
SIM_API int sim_pedPoolSlot(Entity ped);
// Empties the pool as the game's is when its peds are gone: no ped keeps a record or a look, and the
// next ped asked about takes slot 0. The slot words stay.
SIM_API void sim_emptyPedPool();
// The word the pool keeps for a slot: its bits above the slot bits (0x1FFFF) count the slot's reuses
// and are the high bits of the handles it gives out; a slot never reused holds 0 there, which makes
// the first slot's handle 0. After a reset every slot holds 0x2A << 17 | 0x1FFFF.
SIM_API void sim_setPedPoolSlotWord(int slot, uint32_t word);
// Dress builds finished on the ped, and those whose records no longer held what they were given.
SIM_API void sim_metapedBuilds(int* done, int* broken);
// The third argument of the last model lookup.
SIM_API uint64_t sim_lastModelLookupThird();
// The pieces a ped of the model wears when the game first dresses it (its own clothes), for peds made
// from now on; none until set.
SIM_API void sim_setModelPieces(ModelKey model, const SimPedPiece* pieces, int count);
// The next `times` dress builds (-1 every one) finish without the item, as the game leaves a piece out.
SIM_API void sim_setBuildLeavesOut(uint32_t item, int times);
// The next `times` times the piece goes on live (-1 every time), the game takes it off again `frames`
// frames later, as it drops live pieces after a rebuild.
SIM_API void sim_setLivePieceDropped(uint32_t item, int times, int frames);

// ---- the story characters' wardrobes ----------------------------------------------------------
// A ped's inventory (the id the game keeps in its object) may hold a tree the inventory natives walk:
// node 0 its root, made with the first node added; each node a type (a container's, an item's) or,
// under a wardrobe item, an entry's item hash with its worn mark. The worn-mark native
// (0x7AD89F2F8CBCEE1D) takes the item's handle followed by 16 zero bytes and answers 1. The sex test
// (0x8B7745B99260A055) answers 1 for a ped unless set otherwise; no character has a story outfit
// override until set.
// Adds a node under parent (0 the root); its index, -1 when the ped or the parent isn't there.
SIM_API int sim_addInventoryNode(Entity ped, int parent, uint32_t type, int worn);
// The node's worn mark (1 or 0), -1 for no such node.
SIM_API int sim_inventoryNodeWorn(Entity ped, int node);
// With 1 the worn-mark native answers yes for the node and leaves its mark.
SIM_API void sim_setInventoryNodeWornRefused(Entity ped, int node, int refused);
// The child count the node's record reports (-1: the real count).
SIM_API void sim_setInventoryChildCountShown(Entity ped, int node, int64_t count);
SIM_API void sim_clearInventoryTree(Entity ped);
SIM_API void sim_setPedMale(Entity ped, int male);
// A character's story outfit override, as a mission sets it (0 none); its set native
// (0x12E2F421D207632D) changes it as the game's does, 0 clearing it.
SIM_API void sim_setOutfitOverride(uint32_t character, uint32_t outfit);
SIM_API uint32_t sim_outfitOverride(uint32_t character);
// A worn mark the native changes reads so only `frames` frames later (0 after a reset: at once).
SIM_API void sim_setWornMarkDelay(int frames);
// With 1 a give-item task of the item ends without the item becoming a wardrobe entry (a give-item
// task of a clothing item otherwise adds it, not worn, to the ped's first wardrobe).
SIM_API void sim_setWardrobeGiveRefused(uint32_t item, int refused);
// Makes the item a phone case: a give-item task of it adds it under the inventory's root, found by the
// first-item native with the phone-case kind (0x851847C4) showFrames frames after the task ended (-1:
// never); marking one case worn takes the mark off the others, as the phone holds one.
SIM_API void sim_addPhoneCaseItem(uint32_t item, int showFrames);
// The phone case whose worn mark is on in the ped's inventory, 0 when none.
SIM_API uint32_t sim_pedPhoneCase(Entity ped);

// ---- vehicle mods: the catalog, presets, kits and fitted parts --------------------------------
// The game's mod item catalog, in catalog order, and what the game knows of each vehicle: its kit
// (kit hash, slots, the parts each slot offers), the parts fitted in the game's order and the presets
// it lists. A live vehicle starts with an empty kit, nothing fitted and no presets. The routines of
// the stand-in image and the natives about mod items read and change this one state.
struct SimModItem {
    uint32_t item;       // the item hash; 0 makes an empty entry (its offset 0 in the index)
    uint32_t slot;       // the slot hash its slot object carries; 0: the entry has no slot object
    int modItem;         // 1: a mod item
    uint32_t tagCount;   // the entry's tags: count, first tag and base, then the tag array
    uint8_t firstTag;
    uint8_t tagBase;
    uint32_t tags[8];
    int hasColour;       // the colour native answers 1 with red, green and blue
    int32_t red;
    int32_t green;
    int32_t blue;
    uint32_t paintKind;  // what the slot native answers for the item
};
SIM_API void sim_setModCatalog(const SimModItem* items, int count);
SIM_API void sim_setVehicleKit(Entity vehicle, uint32_t kitHash, const uint32_t* slots, int count);
SIM_API void sim_setVehicleKitParts(Entity vehicle, uint32_t slot, const uint32_t* parts, int count);
// Sets both the parts fitted and the items the list native reports.
SIM_API void sim_setVehicleFitted(Entity vehicle, const uint32_t* items, int count);
// The parts fitted now (at most max written); the count, 0 for no such vehicle.
SIM_API int sim_vehicleFitted(Entity vehicle, uint32_t* items, int max);
SIM_API void sim_setVehiclePresets(Entity vehicle, const uint32_t* presets, int count);
// A preset the game knows: applied to a vehicle, the list native reports exactly these items at once,
// and after `frames` frames (0: at once) its fitted parts become these items and its kit hash this one
// (0 keeps the kit).
SIM_API void sim_definePreset(uint32_t preset, uint32_t kitHash, const uint32_t* items, int count, int frames);
// The preset last applied to the vehicle, 0 when none.
SIM_API uint32_t sim_vehicleAppliedPreset(Entity vehicle);
// What the game does when the remove-mod-item native takes this item off the vehicle, for the next
// `times` removals (-1: every one): it fits the item again `frames` frames later, or with frames 0
// the removal doesn't take at all. The remove native otherwise takes the item off the parts and the
// listed items at once.
SIM_API void sim_setModItemReturn(Entity vehicle, uint32_t item, int frames, int times);
// The presets and mod items list natives point their out-area at a counted array of the game's: the
// entry count a uint64 at +16, the uint32 entries from +40, up to 2038 of them. The layout the next
// calls give it, by the nearby record's values (SIM_RECORD_READABLE after a reset): unreadable as a
// whole, or readable for its first 40 bytes only, the entries running into a no-access page.
SIM_API void sim_setModListRecord(int layout);
// Images large enough hold the vehicle mod routines of build 1.0.2.1 at its offsets, each a stub that
// goes on into the sim, faulting and counted by offset like the MetaPed routines
// (sim_setGameRoutineFault, sim_gameRoutineCalls), and the two data words of the mod catalog at
// 0xAB83EB8 (the index: entry count at +20, offsets at +24) and 0xAB83EC0 (the blob of entries, laid
// out from the catalog above). The objects a routine hands out show the vehicle's state at that moment:
// the ecs id at +156 of the entity and CVehicle objects, the kit hash at +736 of both mod components,
// the fitted count at +772 and the array of fitted catalog entries at +776 of the second (a fitted
// item the catalog lacks gets an entry of its own). The list routines hand out arrays of the game's
// that its free routine takes back; the add-part routine fits the entry's item.
enum SimModRoutine {
    SIM_ROUTINE_VEHICLE_ENTITY = 0x7BA630,
    SIM_ROUTINE_CVEHICLE = 0xD35050,
    SIM_ROUTINE_MOD_COMPONENT = 0x4E681D0,
    SIM_ROUTINE_SECOND_MOD_COMPONENT = 0x4E68150,
    SIM_ROUTINE_ITEM_IN_SLOT = 0x1244DC0,
    SIM_ROUTINE_KIT_SLOTS = 0x3816DB0,
    SIM_ROUTINE_KIT_PARTS = 0x3817190,
    SIM_ROUTINE_FREE_LIST = 0x4D9C130,
    SIM_ROUTINE_ADD_PART = 0x3D1E560,
};
// The objects the game has none of for a vehicle, so that their routines answer null (bits; 0 after
// the vehicle is made).
enum SimModObject {
    SIM_MOD_NO_ENTITY = 1,
    SIM_MOD_NO_CVEHICLE = 2,
    SIM_MOD_NO_MOD_COMPONENT = 4,
    SIM_MOD_NO_SECOND_MOD_COMPONENT = 8,
};
SIM_API void sim_setVehicleModObjectsMissing(Entity vehicle, int missing);
// The fitted count the second mod component shows (-1: the real one again); its array stays the real one.
SIM_API void sim_setVehicleFittedCountShown(Entity vehicle, int64_t count);
// The address the second mod component shows for its array of fitted entries (-1: the real one again).
SIM_API void sim_setVehicleFittedArrayShown(Entity vehicle, int64_t address);
// Item arrays the list routines handed out that the free routine hasn't taken back.
SIM_API int sim_modListArraysHeld();
// The list routines hand out this address as a list's item array, with the list's real count (null:
// arrays of their own again, as after a reset); the free routine takes back only arrays of its own.
SIM_API void sim_setModListItemsAt(const void* items);
// With 0 both data words of the mod catalog hold null (1 after a reset).
SIM_API void sim_setModCatalogWordsPresent(int present);
// The blob word points there instead of at the catalog's blob (null: at the catalog's again, as after
// a reset), so that the entries read lie in memory a test chose.
SIM_API void sim_setModCatalogBlobAt(const void* blob);

// ---- fuel, locks and the immobilizer ----------------------------------------------------------
// A vehicle's tank: its capacity and level as the tank native answers them (its first and second
// output), and the value the keep-full native last gave it. A new vehicle holds 60 of 60, not kept
// full. Nothing here burns fuel; while kept full (any value but 0.0) the level reads as the capacity
// and stays there when it stops being kept full. The fill native sets the level to its share (0.0 to
// 1.0) of the capacity.
struct SimTank {
    float capacity;
    float level;
    float keptFull;
};
// 0 when no such vehicle (also for the readers below).
SIM_API int sim_setVehicleTank(Entity vehicle, float capacity, float level);
SIM_API int sim_vehicleTank(Entity vehicle, SimTank* out);
// A vehicle's locks: the lock state the lock native last set (a new vehicle stands locked, 2) and the
// two immobilizer words as the two immobilizer natives last set them (1 each for a new vehicle:
// armed); it starts without the key item only while both words are 0.
struct SimVehicleLocks {
    int32_t lockState;
    int32_t immobilizer[2];
};
SIM_API int sim_vehicleLocks(Entity vehicle, SimVehicleLocks* out);
// The game locks the vehicle again (lock state 2, immobilizer armed) `seconds` after it was unlocked (a
// lock native call with 1), `times` times, as its own scripts do to a car that just appeared; an unlock
// while one is pending moves it to `seconds` after that unlock. 0 times: never again.
SIM_API int sim_setVehicleRelock(Entity vehicle, double seconds, int times);

// ---- story characters: records, their peds, control, loading screens --------------------------
// Jason 0x072B3FF4 and Lucia 0xD058819F each have a record, listed and valid, with no ped until one is
// tied or brought in; a brought-in ped appears 2 frames later beside the player (or on the set spot)
// with the spawn model (the default model when 0). Control given in mode 0 or 1 moves the player 2
// frames later; -1 never. After sim_reset the game's current player character is 0.
// Ties the ped to the character and makes it the record's ped; the game no longer ties the ped before
// to the character.
SIM_API void sim_setStoryPed(uint32_t character, Entity ped);
SIM_API Entity sim_storyPed(uint32_t character);  // null when the record has no live ped
SIM_API void sim_setStoryRecord(uint32_t character, int listed, int creatable, int valid, int down);
SIM_API int sim_storyRecordDown(uint32_t character);
SIM_API void sim_setStoryModels(uint32_t character, ModelKey defaultModel, ModelKey spawnModel);
// Frames a bring-in takes (-1: it never comes), where the ped appears (null: 2 m beside the player),
// and whether taking the character out of the world drops its ped.
SIM_API void sim_setStoryBringIn(uint32_t character, int frames, const Vec3* at, int dropsOnTakeOut);
SIM_API void sim_setControlFrames(int mode, int frames);
SIM_API void sim_setPlayerCharacter(uint32_t character);
// The game moves the player into the ped by itself.
SIM_API void sim_givePlayerPed(Entity ped);
// A loading screen or a character switch is up for the next n frames.
SIM_API void sim_setLoadingScreen(int frames);
SIM_API void sim_setCharacterSwitch(int frames);
SIM_API void sim_setReadyChecks(int readyCheck, int settleTest);
SIM_API int sim_setPedCharacter(Entity ped, uint32_t character);
SIM_API int sim_setPopulationType(Entity ped, uint32_t type);
SIM_API int sim_entityFrozen(Entity entity);
SIM_API int sim_entityCollision(Entity entity);
// Peds handed back to the game.
SIM_API uint64_t sim_handBackCount();
// For n frames after it appears the character's brought-in ped is put back where it appeared.
SIM_API void sim_setStoryDrift(uint32_t character, int frames);
// Script cameras: how many exist, whether they are rendered; CREATE_CAMERA refused (answers -1), and
// the game taking the view back (every camera inactive) n frames after one is made (-1 never).
SIM_API int sim_scriptCameraCount();
SIM_API int sim_renderingScriptCams();
SIM_API void sim_setScriptCameras(int refused, int dropAfterFrames);
// Every live entity (the player's too) into out, at most max; answers how many there are.
SIM_API int sim_liveEntities(Entity* out, int max);

// ---- how see-through an entity is drawn ---------------------------------------------------------
// The alpha the alpha native last set on an entity (0 to 255), or -1 while the game draws it with its
// own (from its creation, and again after the reset-alpha native); -1 for no such entity.
SIM_API int sim_entityAlpha(Entity entity);

// ---- police records, the relationship and the criminal profiles ------------------------------
// A police record of the game: 216 bytes laid out as the game keeps them (header 1, the word 1, the
// appearance words at 16, the clothing words at 48, the vehicle words at 112, both counters at 192,
// the kind hash of its heat level at 208 and the type hash at 212), in a region of private read/write
// memory of its own that the sim allocates below 8 GB, at `offset` bytes into the region (0 to
// 64 KB - 216). A decoy breaks one of the game's tests, so it must not count as a record.
enum SimPoliceDecoy {
    SIM_POLICE_RECORD = 0,
    SIM_DECOY_HEADER = 1,         // header 0
    SIM_DECOY_SECOND_WORD = 2,    // the word at 4 is 2
    SIM_DECOY_FIRST_COUNTER = 3,  // the first counter is 256
    SIM_DECOY_SECOND_COUNTER = 4, // the second counter is above the first
};
// The record's address, null when no region could be had. A test changes its words in place, as the
// game's threads do.
SIM_API uint32_t* sim_addPoliceRecord(int heatLevel, int decoy, uint32_t offset);
// The same in a region of regionBytes at exactly that address (a multiple of 64 KB); null when the
// address can't be had.
SIM_API uint32_t* sim_addPoliceRecordAt(uintptr_t region, uint32_t regionBytes, uint32_t offset, int heatLevel,
                                        int decoy);
// Frees the record's region (and every other record in it): 1 when it was the sim's.
SIM_API int sim_freePoliceRecord(const void* record);
// The identification words the sim gives a new record: word i of the record (4 to 29) holds
// 0x1D000000 + i.
SIM_API uint32_t sim_policeIdentWord(int word);
// The relationship as the game keeps it: the value the natives read and set, the grade last set and
// the record that holds the story range (its address is the word at 0xA94B7A8 of an image large
// enough). The set native takes the value clamped to the range the record holds at the time of the
// call; setValueCalls counts its calls, and the range and flag the record held during the last one
// are kept.
struct SimRelationship {
    float value;
    int32_t grade;
    int32_t upper;
    int32_t lower;
    uint8_t flag;
    int32_t upperAtSet;
    int32_t lowerAtSet;
    uint8_t flagAtSet;
    int32_t setValueCalls;
    int32_t setGradeCalls;
};
// After a reset: value 50, grade 1, the story range 0 to 100, flag 1.
SIM_API void sim_relationship(SimRelationship* out);
// The game's own change of the value (the story moving it).
SIM_API void sim_setRelationshipValue(float value);
// The story range and flag in the record, as the game writes them.
SIM_API void sim_setRelationshipRange(int32_t lower, int32_t upper, uint8_t flag);
// Jason's (0x257E5BAC) and Lucia's (0x2FE5AF54) criminal profile: the condition (3 Irredeemable),
// the score (the set native clamps it to -100..10) and the profile value the game derives from the
// score (7 above -11, 5 above -41, 4 above -71, else 2). After a reset: condition 0, score 0.
struct SimCriminalProfile {
    int32_t condition;
    float score;
    int32_t profileValue;
};
SIM_API int sim_criminalProfile(uint32_t character, SimCriminalProfile* out);
// The game's own change (the story moving it); 0 for another character id.
SIM_API int sim_setCriminalProfile(uint32_t character, int32_t condition, float score);

// ---- the wallet: inventories, cash items, balances and payments --------------------------------
// The game keeps money as cash items of three kinds in a character's inventory; each item's stack lives
// in the item's own memory, which the balance getters sum (for the player's inventory, the one the
// player record names). A payment the game takes moves its counter and raises the cash a few frames
// later (3 after sim_reset; -1 never). The routines below lie at build 1.0.2.1's offsets.
enum SimWalletRoutine : uint32_t {
    SIM_ROUTINE_CASH_BALANCE = 0xB7C9E0,
    SIM_ROUTINE_BANK_BALANCE = 0xB7C910,
    SIM_ROUTINE_STASH_BALANCE = 0xB7C990,
    SIM_ROUTINE_TOTAL_BALANCE = 0xB7CA30,
    SIM_ROUTINE_HUD_MONEY_MESSAGE = 0xB7CA60,
    SIM_ROUTINE_INVENTORY_HANDLE_CHECK = 0x129270,
    SIM_ROUTINE_CASH_LOOKUP = 0x3338D40,
    SIM_ROUTINE_INVENTORY_WALK = 0x2EB7360,
    SIM_ROUTINE_ITEM_ACCESSOR = 0x2EB6CA0,
    SIM_ROUTINE_WALK_HELPER_A = 0x8D04C0,
    SIM_ROUTINE_WALK_HELPER_B = 0x4380,  // the image's empty routine, which the MetaPed build uses too
    SIM_ROUTINE_INVENTORY_BY_ID = 0x50AB0D0,
    SIM_ROUTINE_CHARACTER_CASH = 0xB7CA10,
    SIM_ROUTINE_PAYMENT = 0x11FC930,
};
enum SimCashKind { SIM_CASH_WALLET = 0, SIM_CASH_BANK = 1, SIM_CASH_STASH = 2, SIM_CASH_KINDS = 3 };
// The ped's cash items of a kind (a null ped: the player's story character, whose inventory the player
// record then names), at most 12; the ped gets an inventory when it has none. 0 when it can't have one.
SIM_API int sim_setWalletStacks(Entity ped, int kind, const int64_t* stacks, int count);
// The stacks now, at most max into out; answers the item count.
SIM_API int sim_walletStacks(Entity ped, int kind, int64_t* out, int max);
// The type tag of one item's definition (a cash item's is 0x7C407083).
SIM_API void sim_setWalletItemTag(Entity ped, int kind, int index, uint32_t tag);
// The item's object (its page is its own, for sim_setPageTakenAfterQuery and VirtualProtect); null
// when there is no such item.
SIM_API void* sim_walletItemAt(Entity ped, int kind, int index);
// A game thread keeps the item's stack at what it holds now (kept 0: lets it go; a reset does too): it
// writes that amount back just after each VirtualQuery a redirected module makes about the item's
// page, so a stack written there reads back as the game's.
SIM_API void sim_setWalletStackKept(Entity ped, int kind, int index, int kept);
// The ped's object names the inventory of another (null: the player's story character): the
// inventory-id native and the game's lookup by the id in the object both lead there.
SIM_API void sim_shareInventory(Entity ped, Entity with);
// Frames from a payment taken to the cash rising (-1 never), and the game refusing payments.
SIM_API void sim_setWalletPayment(int frames, int refused);
SIM_API uint32_t sim_walletPaymentCounter();
// HUD money messages posted, and the last one's total, cash, stash and bank.
SIM_API int sim_walletHudMessages(int64_t last[4]);
// The game takes the amount from the player's wallet (a purchase): from the first item on, an emptied
// item gone.
SIM_API void sim_spendWalletCash(int64_t amount);
// The kind's getter keeps answering this amount whatever the items hold (-1: their sum again).
SIM_API void sim_setWalletBalanceReported(int kind, int64_t amount);
// The inventory natives find no inventory and no item.
SIM_API void sim_setInventoryNativesRefused(int refused);

// ---- the game's camera update (first person) --------------------------------------------------
// A thread of the game runs the camera update once a frame, before the scripts: through slot 5 of the
// camera class's table (RVA 0x65B7D70) it reaches the update (0x42240E0), whose call rel32 at
// 0x4224457 calls the callee (0xAA00F0) with the camera component in rcx. The callee turns the
// component's mode (+0x98) to 2 while its request (+0xA8) is 2, keeping the mode before in +0x9C,
// and back to that mode once the request is something else. A new component has mode 0 and request 0.
SIM_API uint64_t sim_cameraComponent();
SIM_API int32_t sim_cameraField(uint32_t offset);
// The game writing a field of the component.
SIM_API void sim_setCameraField(uint32_t offset, int32_t value);
// The game makes a new component and frees the old one.
SIM_API void sim_replaceCameraComponent();
// The component's page read-only (writes into it fault); the game's callee then leaves it as it is.
SIM_API void sim_setCameraComponentReadOnly(int readOnly);
// 0: the update doesn't run (the pause menu, a loading screen); 1 (after sim_reset): it does.
SIM_API void sim_setCameraUpdates(int running);
// 1: the thread runs the update back to back, as fast as it can, instead of once a frame.
SIM_API void sim_setCameraThreadFreeRunning(int on);
// Updates run since sim_reset, and the first argument the callee got last.
SIM_API int64_t sim_cameraUpdateCount();
SIM_API uint64_t sim_cameraCalleeArgument();
// The call's displacement as the image holds it now, and the one the game's own code has.
SIM_API int32_t sim_cameraCallDisplacement();
SIM_API int32_t sim_cameraGameDisplacement();
// Another program's hook of the call: a page of its own near the image that jumps on to the callee.
SIM_API uint64_t sim_otherCameraHook();
// Writes bytes of the image's camera code (within one page) as another program would; 1 when written.
SIM_API int sim_writeCameraCode(uint32_t offset, const uint8_t* bytes, int length);

// ---- the freecam's script cameras: types that don't render, a camera as the game keeps it ------
// A camera type the game makes but never renders (renders 0): setting such a camera active leaves it
// inactive and the view the game's own. Every type renders after a reset. While RENDER_SCRIPT_CAMS is
// on, the rendered camera's position is that of the script camera switched on last, while it is active.
SIM_API void sim_setCameraTypeRenders(uint32_t type, int renders);
struct SimScriptCamera {
    uint32_t type;
    Vec3 position;
    Vec3 rotation;  // as the plug-in set it, in the units it sent
    float fov;
    int active;
};
// The camera of that handle into out (when given): 0 when there is none.
SIM_API int sim_scriptCamera(int32_t handle, SimScriptCamera* out);

// ---- driving: the game's driving tasks, the driver's settings, a vehicle's height ------------
// A driver ped's task moves its vehicle once a frame after the scripts ran, while the ped sits in
// that vehicle's driver seat (leaving it ends the task): a car or boat to its point over x and y at
// the task's speed, stopping there (speed 0); a helicopter flies there at its height; landing, it
// goes over the spot at 10 m/s, then down at 5 m/s to the ground (speed 0 on the ground); a plane
// flies straight to its point; cruising drives on along the vehicle's heading. The vehicle turns to
// where it goes and the speed native answers the task's speed while it moves. Clearing the driver's
// tasks in its vehicle (0xE9500D321E10C3ED) ends the task; a vehicle once driven then rolls on at its
// speed along its heading (backwards for a negative one) as the forward speed native sets it. The
// height native answers the metres down to the ground the probe finds under it (the flat ground
// where it finds none).
enum SimDriveTask {
    SIM_DRIVE_NONE = 0,
    SIM_DRIVE_TO_COORD = 1,  // a car to a point
    SIM_DRIVE_WANDER = 2,    // a car around, no destination
    SIM_DRIVE_BOAT = 3,
    SIM_DRIVE_HELI = 4,
    SIM_DRIVE_HELI_LAND = 5,
    SIM_DRIVE_PLANE = 6,
};
// What the natives gave a ped: its running task (the point as the task took it; the speed and the
// style flags as the task or the later speed and style natives set them), its skill and its
// aggressiveness (-1 until set).
struct SimDriver {
    int task;  // SimDriveTask
    Entity vehicle;
    Vec3 target;
    float speed;
    uint32_t flags;
    float ability;
    float aggressiveness;
};
// 1 and what the ped was given; 0 when no such ped.
SIM_API int sim_driver(Entity ped, SimDriver* out);
// With 1 no task moves the vehicle (its speed reads 0), as a car whose way is blocked; 0 when no such
// vehicle.
SIM_API int sim_setVehicleStalled(Entity vehicle, int stalled);
// Calls of the native the boat, helicopter and plane missions want first (0x3465D18749B305EB) for it.
SIM_API int sim_vehiclePrepared(Entity vehicle);

// ---- carry limits ---------------------------------------------------------------------------------
// Each inventory the wallet knows (sim_setWalletStacks gives a ped one) has a record in the image's
// inventory manager with nine limit words: 0, long guns 2, handguns 2, then 2, 2, third 1, then 1,
// 50, 50. The long-gun limit native keeps the long-gun word to the eighth word.
enum {
    SIM_CARRY_WORDS = 9,
    SIM_ROUTINE_INVENTORY_LOOKUP = 0xB44D50,
    SIM_ROUTINE_WEAPON_DEFINITION = 0x81790,
};
// 1 and the ped's (Entity{}: the player's) nine limit words; 0 when it has no inventory.
SIM_API int sim_carryLimitBlock(Entity ped, uint32_t out[SIM_CARRY_WORDS]);
// Sets one of the ped's limit words, as the game or another mod might; 0 when no such ped or word.
SIM_API int sim_setCarryLimitWord(Entity ped, int index, uint32_t value);
// Changes the protection of the page of the ped's record (PAGE_READONLY takes it away from writes).
SIM_API int sim_setCarryRecordProtection(Entity ped, uint32_t protect);
// Gives the weapon a definition with this carry class (a registered weapon's class becomes it too); 0
// when the table of 32 definitions is full.
SIM_API int sim_setWeaponCarryClass(uint32_t hash, uint32_t carryClass);

// ---- weapons: the registry, what peds carry, ammo and the give-item task's weapons -------------
// A weapon the game knows: whether it takes it as a weapon, its group hash, its carry class (1 to 3
// are limited by the ped's capacities and given to its definition as sim_setWeaponCarryClass does;
// -1 or 0 none), its ammo type (0 none) and the most ammo
// (0: the game reads none). A give-item task of a registered weapon that ends well puts it on the
// ped when its class has room; a full class takes nothing unless the task's mode word is
// 0x0000000200000001, which puts away the class's oldest weapon to make room. The inventory's item
// count native (0x0368842118780FA2: inventory id, item, 0) counts the items of the inventory's owner:
// those a give-item task handed it and each weapon on its body or put away; a ped sharing the
// inventory (sim_shareInventory) finds them there, though its weapon natives see only its own body.
SIM_API void sim_addWeapon(uint32_t hash, int accepted, uint32_t group, int carryClass, uint32_t ammoType,
                           int maxAmmo);
// How many of a carry class (1 to 3) the ped holds: 1, 2 and 2 until set.
SIM_API void sim_setCarryCapacity(Entity ped, int carryClass, int capacity);
// Puts the weapon on the ped at once, past any capacity (a test's starting loadout).
SIM_API void sim_giveWeaponNow(Entity ped, uint32_t hash);
SIM_API int sim_pedCarriesWeapon(Entity ped, uint32_t hash);
// 1 when the ped put the weapon away to make room for another.
SIM_API int sim_pedHasStowedWeapon(Entity ped, uint32_t hash);
// The weapon in the ped's hands, 0 for none.
SIM_API uint32_t sim_pedCurrentWeapon(Entity ped);
SIM_API int sim_pedAmmo(Entity ped, uint32_t ammoType);

// ---- weather, timecycle modules, the snow level and the clock's pause ----------------------------
// The game starts on am_clear, settled (previous = next), not frozen, with no forced weather, no
// timecycle module, the wind and the rain level handed to the weather (-1) and the clock running.
// SET_WEATHER_TYPE settles the weather on the type at once, remapped to another type when the game
// remaps it, and not at all when the game hasn't loaded it; the timecycle native gives each module
// the same index each time (from 300 on). Build 1.0.2.1's image holds the snow level override float at
// SIM_SNOW_LEVEL_FLOAT (-1 at the start: the weather's own level, 0) and twelve bytes of the code that
// loads it at SIM_SNOW_CODE; the snow level native answers the override while it is 0 or more.
enum {
    SIM_SNOW_LEVEL_FLOAT = 0x0AB46408,
    SIM_SNOW_CODE = 0x1F6D020,
};
struct SimWeather {
    uint32_t previous;
    uint32_t next;
    int frozen;
    uint32_t persistent;
    uint32_t other;
    uint32_t module;    // the timecycle module in force, 0 none
    int32_t modifier;   // the game's current timecycle modifier index, -1 none
    float strength;
    float wind;
    float rainLevel;
    int lightning;      // strikes since the reset
    float snowOverride; // the float in the image (-1 when its page can't be read)
    int clockFrozen;
};
SIM_API void sim_weatherState(SimWeather* out);
// The game has the type loaded (1, every type after a reset) or not (0: setting it changes nothing).
SIM_API void sim_setWeatherTypeLoaded(uint32_t hash, int loaded);
// The game takes the type `from` as `to` (from == to: as itself again).
SIM_API void sim_setWeatherRemap(uint32_t from, uint32_t to);
// A mission or game script sends the weather towards this type: previous is what it was, next the type.
SIM_API void sim_scriptChangesWeather(uint32_t hash);
// The weather scripts force: the persistent one and the other (0 none).
SIM_API void sim_setForcedWeather(uint32_t persistent, uint32_t other);
// The game puts a modifier of its own in force (an interior, a cut scene): its index.
SIM_API void sim_replaceTimecycleModifier(int32_t index);
// ---- the world around the player: what the game keeps of the world natives ------------------
// What the world natives left set: the time scale (1.0 in a fresh game), the gravity level (0
// normal), whether the game creates ambient police, trains and boats (1 as a fresh game does), the
// pause map points revealed and the reveals finished since the reset. The per-frame natives (the
// densities, fleeing peds, the extra traffic) and the game's own area clears keep nothing: their
// calls and words are read through sim_nativeCallsOf and sim_lastNativeArgs.
struct SimWorldEffects {
    float timeScale;
    int gravity;
    int randomPolice;
    int randomTrains;
    int randomBoats;
    int revealedPoints;
    int revealsFinished;
};
SIM_API void sim_worldEffects(SimWorldEffects* out);
// The vehicle the player's-last-vehicle native answers while the player is on foot (it answers the
// current one while seated and remembers it); null: none.
SIM_API void sim_setPlayersLastVehicle(Entity vehicle);
// ---- gunfire: line traces, the weapon in the hands, explosions, fires, forces and kills ----------
// The game's one-at-a-time name hash (A-Z folded to lower case), by which it keys weapon groups.
SIM_API uint32_t sim_nameHash(const char* text);
// A line trace (0x5CE1AA79C886F927) stops at the nearest body on its line other than the one it leaves
// out (a ball of 2 m round a vehicle's position, 0.5 m round any other body's; a seated ped is its
// vehicle's to hit) or at the flat ground (sim_setGroundHeight). The game finishes it `frames` frames
// after it started (0 after a reset: at once). Each trace takes the first free of the game's 16 trace
// records, and the result native writes the hit flag, the point, the normal and the entity (null for
// the ground) as the record holds them whatever it answers: 1 while the game still traces (the record
// then holds its earlier trace's result), then 2 with this trace's, once; the record is free after
// that answer, or 2 frames after the trace finished unread. A handle of no record: 0, nothing written.
SIM_API void sim_setTraceDelay(int frames);
// Traces started since the reset.
SIM_API int sim_traceCount();
// The shooting flag of a body (SIM_SHOOTING); 0 when no such body.
SIM_API int sim_setPedShooting(Entity ped, int shooting);
// Puts a weapon the ped carries in its hands (the current-weapon native writes the bare hands,
// 0x5595784F, while it holds none); 0 when it doesn't carry it.
SIM_API int sim_setPedCurrentWeapon(Entity ped, uint32_t hash);
// Whether the no-reload native last set the ped's magazine bottomless.
SIM_API int sim_pedNoReload(Entity ped);
// The ped fires rounds from the weapon in its hands: its ammo of that type goes down by as many (not
// below 0), unless its magazine is bottomless. 0 when no such ped.
SIM_API int sim_fireRounds(Entity ped, int rounds);
// What the explosion native was asked, oldest first.
struct SimExplosion {
    Vec3 position;
    int32_t type;
    float size;
    int32_t audible;
};
SIM_API int sim_explosionCount();
SIM_API int sim_explosion(int index, SimExplosion* out);
// Where the script fire native started fires, oldest first.
SIM_API int sim_fireCount();
SIM_API int sim_fire(int index, Vec3* out);
// Every call of the force native on a live entity (any kind of body), oldest first.
struct SimForce {
    Entity entity;
    Vec3 force;
    int32_t inEntityFrame;
};
SIM_API int sim_forceCount();
SIM_API int sim_force(int index, SimForce* out);
// Every health of 0 or less the health native gave a live entity, with the entity it was credited to
// (its fourth and fifth words; null when none), oldest first.
struct SimKill {
    Entity victim;
    Entity credited;
};
SIM_API int sim_killCount();
SIM_API int sim_kill(int index, SimKill* out);
// ---- loadouts: the game's removal by carry class ----------------------------------------------
// _REMOVE_PED_WEAPONS_OF_TYPE (ped, class) takes the ped's carried weapons of that class off its body
// at the start of the next frame and keeps them in its inventory (sim_pedHasStowedWeapon); a give-item
// task of one puts it back. The game also takes along the weapons named here for a class, whatever
// their own class.
SIM_API void sim_setRemovalAlsoTakes(int carryClass, uint32_t hash);
// ---- the mod shop: a slot's item, fitting, slots that refuse, tires ----------------------------
// The item-in-slot native answers the item the vehicle's mod state has in the slot (0 empty; the slot
// hash itself when there is no such vehicle), and the fit native puts an item in its catalog slot.
// A slot of a vehicle that refuses: the fit native doesn't take the next fitNativeTimes fits there
// (-1: none ever), and with addRoutineTakes 0 the game's add-part routine doesn't take any either, so
// the slot keeps what it holds.
SIM_API void sim_setModSlotRefusal(Entity vehicle, uint32_t slot, int fitNativeTimes, int addRoutineTakes);
// Whether the vehicle's tires can burst (1 from the start, as the burst native last set it), -1 for
// no such vehicle; burst tires as bits 0 to 7, which the repair native clears one by one.
SIM_API int sim_vehicleTiresCanBurst(Entity vehicle);
SIM_API void sim_setVehicleTireBurst(Entity vehicle, int tire);
SIM_API uint32_t sim_vehicleTiresBurst(Entity vehicle);
// ---- fitting mod items by native, and nitrous -------------------------------------------------
// The fit native (0xF8D9720AB9633C40: vehicle, item, flag) puts the item in its catalog slot on the
// vehicle, in place of the part there, unless the vehicle refuses that slot: with refused 1 no item of
// the slot takes on it (slot 0: no item at all, as a vehicle without a mod component for the native),
// 0 lets them take again. The slot native (0x5F92584040AFFA8B) answers the item in a slot (0 empty), or
// the slot hash itself for a vehicle whose mod component is missing (SIM_MOD_NO_MOD_COMPONENT).
SIM_API void sim_setFitRefused(Entity vehicle, uint32_t slot, int refused);
// A vehicle has nitrous while a part is in the nitrous slot 0xCF237743 or it was given a capacity of its
// own (0x20040CD6E8318D64); the fill native sets its fill (0.0 to 1.0, full on a new vehicle) and, while
// the driver fires it, the fill drains a quarter a second.
struct SimNitrous {
    int has;
    float fill;
    int firing;
    float capacity;
};
// 1 and the vehicle's nitrous; 0 when no such vehicle.
SIM_API int sim_vehicleNitrous(Entity vehicle, SimNitrous* out);
// The driver fires the nitrous (1) or lets go of it (0).
SIM_API void sim_setNitrousFiring(Entity vehicle, int firing);
// ---- vehicle physics: velocity, pushes, the ground, water, tilt, a broken speed, the game's timer -
// The game's timer native answers the virtual clock in whole milliseconds, so a stall
// (sim_advanceClock) or a long frame step (sim_setFrameStep) is a hitch between two of its readings.
// A vehicle the game moves (none after a reset; a test makes one so) is stepped once a frame after
// the scripts ran, over the frame's step dt:
//   - each push of the flagged force native (0xACCB24C8CE258313) of type 1 adds its vector, in the
//     world's axes, to the velocity at the next step (a change of velocity in m/s: the vehicle aids'
//     kicks and downforce); other types do nothing;
//   - on the ground (at most 0.01 m above it) and not moving up, the ground takes the downward velocity
//     (groundTook, what the tyres were pressed with) and the vertical velocity is 0; otherwise gravity
//     takes 9.81 m/s² × dt off it;
//   - position += velocity × dt, never below the ground (the probe's ground, else the flat ground);
//     no friction and no brakes of its own, so only the plug-in slows it;
//   - both in-the-air natives answer whether it is above the ground and not under water; the speed
//     native answers the length of the velocity; the velocity natives read and set it, the forward
//     vector native answers its heading's, and the forward speed native sets it along the heading
//     (the vertical velocity kept).
// The in-water native answers for any vehicle whether it lies under a water area's surface. The
// upright native answers cos(pitch) × cos(roll) of the tilt set here (1 for a vehicle never tilted).
struct SimVehiclePhysics {
    Vec3 velocity;     // m/s
    float groundTook;  // m/s the ground took at the last step
    int pushes;        // type-1 pushes since it was made moving
    float pitch, roll; // degrees
};
// Makes a live vehicle one the game moves, at that velocity (null: no longer moved); 0 when no such
// vehicle.
SIM_API int sim_setVehicleMoving(Entity vehicle, const Vec3* velocity);
// 1 and the vehicle's physics (at rest until a test or a native moves it); 0 when there is no such vehicle.
SIM_API int sim_vehiclePhysics(Entity vehicle, SimVehiclePhysics* out);
SIM_API int sim_setVehicleTilt(Entity vehicle, float pitchDegrees, float rollDegrees);
// With broken 1 the speed native answers `reading` for the vehicle whatever it does (NaN, negative,
// 600, a stuck 0), as a game speed gone wrong; 0 answers its real speed again.
SIM_API int sim_setVehicleSpeedReading(Entity vehicle, int broken, float reading);
// ---- a vehicle's dirt -------------------------------------------------------------------------------
// The dirt native (0x116EA2F58A73CB9F: vehicle, float) sets a vehicle's dirt; a new vehicle is clean
// (0.0). 1 and the dirt; 0 when no such vehicle.
SIM_API int sim_vehicleDirt(Entity vehicle, float* out);
// ---- part definitions: the objects the add-part routine takes, where they lie, decoys ------------
// A part definition of the game is an object with a word at +0 that points into the image, the mark
// 0xFFFF at +8 and its item hash at +32. With SIM_DEFINITIONS_NONE (after a reset) the sim lays none
// out and the add-part routine takes any entry, as before. With SIM_DEFINITIONS_IN_CATALOG the
// catalog's entries (and the entries of fitted items the catalog lacks) are the definitions. With
// SIM_DEFINITIONS_APART the game keeps them in private read/write memory of a heap of its own, far from
// anything else in the process: each catalog item's definition is made there when the layout is set, any
// other item's on first use (the parts region, 1 MB at the heap's start), the fitted lists point at them, and the catalog's entries are no
// definitions. While definitions are laid out, the add-part routine handed an object that isn't one
// (a catalog entry with APART, a decoy) puts nothing on and counts it.
enum SimPartDefinitions { SIM_DEFINITIONS_NONE = 0, SIM_DEFINITIONS_IN_CATALOG = 1, SIM_DEFINITIONS_APART = 2 };
SIM_API void sim_setPartDefinitions(int layout);
// The heap's start with SIM_DEFINITIONS_APART (the parts region's base, an allocation of its own), else 0.
SIM_API uint64_t sim_partHeapStart();
// With APART: the definitions of these items lie instead in a region of their own at `offset` bytes
// from the heap's start (rounded down to 64 KB; negative: below it), after leadBytes of filler the
// game keeps there; the region's start, null when it can't be laid out there.
SIM_API void* sim_movePartDefinitions(const uint32_t* items, int count, int64_t offset, uint32_t leadBytes);
// With APART: an object in a 64 KB region of its own at `offset` from the heap's start that shows a
// definition of the item but isn't one: its mark wrong, its +0 word below the image, lying 8 bytes off
// the 16-byte grid, or whole but in read-only, executable or mapped (a page-file view) memory. Its
// address, null when it can't be laid out there.
enum SimDefinitionDecoy {
    SIM_DEFINITION_DECOY_NO_MARK = 0,
    SIM_DEFINITION_DECOY_CLASS_OUTSIDE = 1,
    SIM_DEFINITION_DECOY_UNALIGNED = 2,
    SIM_DEFINITION_DECOY_READ_ONLY = 3,
    SIM_DEFINITION_DECOY_EXECUTABLE = 4,
    SIM_DEFINITION_DECOY_MAPPED = 5,
};
SIM_API void* sim_addPartDefinitionDecoy(uint32_t item, int kind, int64_t offset);
// With APART: a 64 KB region at `offset` from the heap's start that the game takes away just after a
// query: no access, its first page answered as committed read/write (sim_setPageTakenAfterQuery).
SIM_API void* sim_takePartHeapPage(int64_t offset);
// Objects handed to the add-part routine that weren't definitions of the game, since the layout was set.
SIM_API int sim_partDefinitionForeignAdds();

// ---- a vehicle's care: health values, dirt, damage, engine power, top speed, rotation --------------
// Each vehicle starts with engine, body and tank health 1000, dirt 0, damage allowed, no extra
// engine power and no top speed change. The repair native (0x562E51A9867EED7D) puts the three health
// values back to 1000 and every tire whole; the three set natives and the dirt native set them, the
// three health natives answer them. The engine power native holds for the frame it was called in
// (as the game drops it after the frame); the top speed native keeps the last percentage. The
// rotation native answers (pitch, roll, heading) in degrees; setting it sets the tilt and heading.
struct SimVehicleCare {
    float engine, body, tank;  // health values
    float dirt;
    int canBeDamaged;          // as 0x17EEABE3B407ECE5 last set it
    float power;               // the engine power in effect in the last frame finished (1 stock)
    float topSpeedPercent;
    int topSpeedCalls;         // how often the top speed native was called
};
// 1 and the vehicle's care; 0 when there is no such vehicle.
SIM_API int sim_vehicleCare(Entity vehicle, SimVehicleCare* out);
// The game's damage: unless the vehicle is invincible or may not be damaged, each health value loses
// `amount`; tire 0 to 7 (-1 none) bursts unless its tires can't.
SIM_API void sim_damageVehicle(Entity vehicle, float amount, int tire);
// The number of the last call of this hash among all native calls since reset (what
// sim_nativeCallCount answered right after it), 0 when never called: the order calls came in.
SIM_API uint64_t sim_lastCallOf(uint64_t hash);

// ---- scenario tasks: a ped playing one of the game's scenarios, and the task log ---------------
// The game plays only the scenarios it knows (none after a reset: sim_addScenario names them by their
// 32-bit name hash). A start native (in place 0xEDD6EAB0ADB4ABC9, anchored at a point
// 0xCB50C32EB2E09E03) on a live ped starts a known scenario for ever, ending what the ped played
// before and its fight; an unknown one is refused and changes nothing. Either clear-tasks native, and
// any other task, ends it. Every start, refusal and end is a line of the task log, oldest first.
enum SimScenarioEvent { SIM_SCENARIO_STARTED = 1, SIM_SCENARIO_REFUSED = 2, SIM_SCENARIO_ENDED = 3 };
struct SimScenarioTask {
    int event;          // SimScenarioEvent
    Entity ped;
    uint32_t scenario;
    int anchored;       // 1: started at a point, 0: in place
    int enter;          // in place: 1 with the intro, 0 snapped into
    Vec3 at;            // anchored: the point (w as pushed)
    float heading;      // anchored: the heading it faces (radians)
    uint64_t by;        // the native that started, refused or ended it
    uint64_t frame;     // the frame it happened in
};
SIM_API void sim_addScenario(uint32_t scenario);
SIM_API int sim_scenarioLogCount();
// 1 and the line at the index, 0 past the end.
SIM_API int sim_scenarioLogLine(int index, SimScenarioTask* out);
// The scenario the ped plays now, 0 when none (or no such ped).
SIM_API uint32_t sim_pedScenario(Entity ped);
// ---- animals: animal models, their moves, birds in flight -----------------------------------------
// A model the game knows as an animal: a new ped of it is an animal from its creation on (SIM_ANIMAL:
// the animal native answers 1, the is-human native 0). A bird's model answers the flier native; the
// jump task makes a ped jump as sim_pedJump does, unless its model has no jump of its own. The fly
// task (ped, speed, point, land, 0) sends a kinematic bird straight at the point at 4 m/s for each
// unit of speed, gravity left out (it hovers there until the next task), unless its model won't
// fly; touching the ground, or a clear of its tasks, ends the flight. The damage native (target,
// damage, 0, attacker, 0, weapon) takes the damage off the health, the attacker's doing. The cry,
// bark, warning and lunge natives change nothing: the call log holds their words. A ped on foot
// under a water area's surface is in water (the in-water native). None after a reset.
enum SimAnimalModel {
    SIM_ANIMAL_MODEL = 1,
    SIM_ANIMAL_FLIES = 2,
    SIM_ANIMAL_NO_JUMP = 4,
    SIM_ANIMAL_WONT_FLY = 8,
};
// The model's SimAnimalModel bits (0: a person again).
SIM_API void sim_setModelAnimal(ModelKey model, int marks);
// ---- the task log: every order a ped was given through the task natives ------------------------
// Each call of a native that gives a live ped an order (combat, flee 0x9202831602BAE8A5, hands up
// 0x865806EF0D154CE6, cower 0x716F71EAC14E0161, wander 0xD8B095E444631F88, jump, stand still, going
// to an entity's offset, a scenario, either clear, either task lock, the seat native and the
// leave-vehicle request 0xC090DDB8AFB2AB20, which lets a seated ped out unless the game holds it in
// its seat) is a line of that ped's log, oldest first, after the native did what it does. Flee, hands
// up, cower and wander end the ped's fight and its scenario, as any other task does. Emptied with the
// natives at a reset.
struct SimPedTask {
    uint64_t native;
    uint64_t frame;     // the frame it was given in
    int words;          // how many words came after the ped's two (at most 16 kept)
    uint64_t word[16];  // those words, as pushed: whom it fights, goes to or flees from in the first two
};
SIM_API int sim_pedTaskCount(Entity ped);
// 1 and the line at the index of the ped's log, 0 past its end.
SIM_API int sim_pedTask(Entity ped, int index, SimPedTask* out);
// ---- the phone: a ped holding its phone up ----------------------------------------------------
// The phone-up native (ped, 0) answers 1 while the test holds the ped's phone up; no phone is up
// after a reset.
SIM_API void sim_setPhoneUp(Entity ped, int up);

// ---- a restart of the game -------------------------------------------------------------------
// The game as sim_resetGame leaves it, run anew: the plug-ins stay loaded, GetProcessTimes gives the
// game process a creation time a second later per restart (a copy loaded afterwards sees another run
// of the game), and the world hands out the handles of the session the last reset began again, in
// their order, to whatever it makes next. sim_reset forgets the restarts.
SIM_API void sim_restartGame();
